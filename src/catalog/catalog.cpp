// The lookup of the message catalog: the compiled English catalog is the file msgfmt writes
// (a table of ids sorted by their bytes and a table of translations), embedded in the program.
#include "catalog/catalog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace catalog {

// The English catalog built into the program (generated from po/en.po at build time).
extern const unsigned char kEnglishBytes[];
extern const std::size_t kEnglishSize;

namespace {

Language language_in_use = Language::Chinese;
const Compiled* english_override = nullptr;

const Compiled& built_in_english() {
  static const Compiled compiled(kEnglishBytes, kEnglishSize);
  return compiled;
}

const Compiled& english() { return english_override ? *english_override : built_in_english(); }

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;

std::uint32_t word_at(const unsigned char* bytes, std::size_t at, bool swapped) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes + at, 4);
  if (swapped) v = (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
  return v;
}

// The English plural rule: one, and every other count.
int english_form(long long n) { return n == 1 ? 0 : 1; }

std::string fill(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' &&
        text[i + 2] == '}') {
      const std::size_t n = static_cast<std::size_t>(text[i + 1] - '1');
      if (n < values.size()) {
        out += *(values.begin() + n);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

Compiled::Compiled(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {
  if (size < 28) return;
  std::uint32_t magic = 0;
  std::memcpy(&magic, bytes, 4);
  if (magic != kMagic && magic != kMagicSwapped) return;
  swapped_ = magic == kMagicSwapped;
  const std::size_t count = word_at(bytes, 8, swapped_);
  const std::size_t originals = word_at(bytes, 12, swapped_);
  const std::size_t translations = word_at(bytes, 16, swapped_);
  if (originals > size || translations > size || count > (size - originals) / 8 ||
      count > (size - translations) / 8)
    return;
  originals_ = originals;
  translations_ = translations;
  count_ = count;
  // Every string must lie inside the bytes and end with the NUL the format puts after it, so
  // that the lookups below may read it as a C string.
  for (std::size_t i = 0; i < count; ++i)
    for (const std::size_t table : {originals_, translations_}) {
      const std::size_t length = word_at(bytes, table + 8 * i, swapped_);
      const std::size_t at = word_at(bytes, table + 8 * i + 4, swapped_);
      if (at > size || length >= size - at || bytes[at + length] != '\0') {
        count_ = 0;
        return;
      }
    }
}

std::string_view Compiled::string_at(std::size_t table, std::size_t index) const {
  const std::size_t length = word_at(bytes_, table + 8 * index, swapped_);
  const std::size_t at = word_at(bytes_, table + 8 * index + 4, swapped_);
  return {reinterpret_cast<const char*>(bytes_ + at), length};
}

const char* Compiled::find(const char* id, int form) const {
  // The ids are sorted by their bytes up to the first NUL (a plural entry's id is its singular,
  // a NUL and its plural); a binary search over them finds the entry.
  std::size_t low = 0, high = count_;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    const char* original = string_at(originals_, mid).data();
    const int order = std::strcmp(original, id);
    if (order == 0) {
      const std::string_view forms = string_at(translations_, mid);
      // The forms are separated by NULs; a form the entry lacks falls back to its first.
      std::size_t start = 0;
      for (int f = 0; f < form; ++f) {
        const std::size_t nul = forms.find('\0', start);
        if (nul == std::string_view::npos) {
          start = 0;
          break;
        }
        start = nul + 1;
      }
      const char* text = forms.data() + start;
      return *text != '\0' ? text : nullptr;
    }
    if (order < 0)
      low = mid + 1;
    else
      high = mid;
  }
  return nullptr;
}

void use(Language language) { language_in_use = language; }
Language current() { return language_in_use; }
void use_english_catalog(const Compiled* compiled) { english_override = compiled; }

const char* tr(const char* id) {
  if (language_in_use == Language::Chinese || *id == '\0') return id;
  const char* text = english().find(id);
  return text ? text : id;
}

const char* trc(const char* context, const char* id) {
  if (language_in_use == Language::Chinese || *id == '\0') return id;
  // The catalog keeps such a text under its context, a byte 4 and the id.
  const std::string key = std::string(context) + '\x04' + id;
  const char* text = english().find(key.c_str());
  return text ? text : id;
}

std::string trf(const char* id, std::initializer_list<std::string_view> values) {
  return fill(tr(id), values);
}

std::string trn(const char* id, long long n, std::initializer_list<std::string_view> values) {
  if (language_in_use == Language::Chinese) return fill(id, values);
  const char* text = english().find(id, english_form(n));
  return fill(text ? text : id, values);
}

std::string placeholders(std::string_view text) {
  std::string found;
  for (std::size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == '{' && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '}')
      found += text[i + 1];
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace catalog
