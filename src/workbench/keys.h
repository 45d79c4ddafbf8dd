// The editor's keys in one table: for each key or group of keys, what the editing mode does with
// it and how each place that tells the user about it words it (the key help, the small picture's
// panel, the --help text, the manual page's item). Everything that dispatches or lists the keys
// reads this table; no other place keeps a copy of a key's text.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "console/console.h"

// Where the editing mode sends a key: the part of the workbench that does what it says.
enum class KeyAction : unsigned char {
  editor,     // the editor commands (key_bianji), with j and k mirrored while a symmetry is on
  tool,       // the painting tools (the brush's cursor keys, the mark, the fill), else the editor commands
  jump,       // the fast moves: the module digits, the up and down arrows, Home, End, the page keys
  symmetry,   // the next symmetry
  help,       // the key help
  history,    // undo and redo
  list,       // the level list
  play,       // the playtest
  clipboard,  // copy, cut and paste
};

struct KeyRow {
  KeyAction action = KeyAction::editor;
  // The keys: bytes (each character one key: letters, digits, Ctrl-R, Esc), arrows by their
  // code byte ('H' up, 'P' down, 'K' left, 'M' right), keys without a character by name.
  std::string_view bytes = {};
  std::string_view arrows = {};
  con::NamedKey named[4] = {};  // ended by NamedKey::none
  // The key help's line: the keys' column and what they do; none where the keys are told in
  // another row's line.
  const char* help_keys = nullptr;
  const char* help = nullptr;
  // The small picture's panel: which of its key lines holds the hint (-1 for none), and the hint.
  int panel_line = -1;
  const char* panel = nullptr;
  // The --help text's key lines: which line holds this row's part (-1 for none), and the part.
  int usage_line = -1;
  const char* usage = nullptr;
  // The headings of the manual page's items that tell these keys, as the page shows them.
  const char* manual[2] = {};
};

// Every row, in the key help's order.
std::span<const KeyRow> key_table();

// The row of an input of the editing mode, or null for a key that none names (it goes to the
// editor commands; a key without a character that none names does nothing).
const KeyRow* key_row(const con::Input& in);

// The panel's key line `line` (0 to kPanelKeyLines - 1, the last the clipboard's): its rows' hints in order.
inline constexpr int kPanelKeyLines = 5;
std::string key_panel_line(int line);
// The panel hint of the key `byte` alone ("g 粘贴").
std::string key_panel_hint(int byte);

// The key lines of the --help text, "编辑:  " and on, each with its newline.
std::string key_usage_text();
