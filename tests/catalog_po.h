// A reader of the catalog's source files (po/en.po, po/quarvelo.pot) for the catalog's tests:
// each entry's comments for translators, its id, its plural id and its translations.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct PoEntry {
  std::vector<std::string> comments;  // the "#." lines, without the mark
  bool fuzzy = false;
  std::string context;  // msgctxt, empty for none
  std::string id, plural_id;
  std::vector<std::string> forms;  // msgstr, or msgstr[0], msgstr[1], ...
  int line = 0;
};

// A quoted po string's contents with its escapes undone.
inline std::string po_unquote(const std::string& quoted) {
  std::string out;
  const std::size_t begin = quoted.find('"'), end = quoted.rfind('"');
  for (std::size_t i = begin + 1; i < end; ++i) {
    if (quoted[i] != '\\' || i + 1 >= end) {
      out += quoted[i];
      continue;
    }
    const char c = quoted[++i];
    out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
  }
  return out;
}

inline std::vector<PoEntry> read_po(const std::string& path) {
  std::ifstream in(path);
  std::vector<PoEntry> entries;
  PoEntry entry;
  std::string* target = nullptr;
  bool started = false;
  const auto finish = [&] {
    if (started && !entry.id.empty()) entries.push_back(entry);
    entry = PoEntry{};
    target = nullptr;
    started = false;
  };
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty()) {
      finish();
    } else if (line.rfind("#.", 0) == 0) {
      entry.comments.push_back(line.size() > 3 ? line.substr(3) : "");
    } else if (line.rfind("#,", 0) == 0) {
      if (line.find("fuzzy") != std::string::npos) entry.fuzzy = true;
    } else if (line[0] == '#') {
    } else if (line.rfind("msgctxt", 0) == 0) {
      if (started) finish();
      started = true;
      target = &entry.context;
      *target = po_unquote(line);
    } else if (line.rfind("msgid_plural", 0) == 0) {
      target = &entry.plural_id;
      *target = po_unquote(line);
    } else if (line.rfind("msgid", 0) == 0) {
      if (started && !entry.id.empty()) finish();
      started = true;
      entry.line = number;
      target = &entry.id;
      *target = po_unquote(line);
    } else if (line.rfind("msgstr", 0) == 0) {
      entry.forms.push_back(po_unquote(line));
      target = &entry.forms.back();
    } else if (line[0] == '"' && target) {
      *target += po_unquote(line);
    }
  }
  finish();
  return entries;
}
