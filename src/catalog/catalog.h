// The message catalog: every text the user sees is written in the sources as the program's own
// Chinese sentence and looked up here for the language the user reads. The Chinese program needs
// no lookup (its ids are its texts), so its bytes cannot change; English comes from po/en.po,
// compiled into the program at build time.
//
// Sentences are whole, with numbered placeholders {1}, {2}, …, so that a translation can put
// the values where its grammar wants them; a text that depends on a count has plural forms.
// The extraction (scripts/update_catalog) knows tr, trf, trn, tr_mark, trc and tr_mark_in as the
// marking functions.
//
// A text shown in a place of fixed room says so to the translators, on the line before it:
//   // TRANSLATORS: slot status {1}=20
// names the place (a row of tests/catalog_rooms_test.cpp gives its room at 80 and 176 columns)
// and the widest value, in columns, of each placeholder; the test measures id and translation.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace catalog {

enum class Language { Chinese, English };

// The language every later lookup uses; the command line sets it once, at the start.
void use(Language language);
Language current();

// The text in the current language. The result lives as long as the program.
const char* tr(const char* id);

// The text with {N} replaced by the N-th value (from 1); a {N} without a value stays as it is.
std::string trf(const char* id, std::initializer_list<std::string_view> values);

// The form of the text for the count n (English: one and other), then its placeholders as trf's.
std::string trn(const char* id, long long n, std::initializer_list<std::string_view> values);

// Marks a text for the catalog where it is stored (a table's entry) to be looked up later by tr.
constexpr const char* tr_mark(const char* id) { return id; }

// The text as the given context uses it (the catalog's msgctxt): for a short text that other
// places translate otherwise ("敌" as a legend's two columns and as a module's name).
const char* trc(const char* context, const char* id);
// Marks a text stored in a table for trc with its context.
constexpr const char* tr_mark_in(const char* /*context*/, const char* id) { return id; }

// The placeholders of a text, as the sorted digits of the numbers it uses (each once): the catalog's checks compare a
// translation's with its id's.
std::string placeholders(std::string_view text);

// The lookup of one compiled catalog (the bytes msgfmt writes), without the current language:
// the tests and the marker build hand their own catalogs to it. nullptr when the id is absent.
class Compiled {
 public:
  Compiled(const unsigned char* bytes, std::size_t size);
  bool valid() const { return count_ != 0; }
  std::size_t size() const { return count_; }
  // The translation of id; form picks the plural form (0 for a text without plurals).
  const char* find(const char* id, int form = 0) const;

 private:
  std::string_view string_at(std::size_t table, std::size_t index) const;
  const unsigned char* bytes_;
  std::size_t size_;
  std::size_t count_ = 0;
  std::size_t originals_ = 0;
  std::size_t translations_ = 0;
  bool swapped_ = false;
};

// Hands the lookups a different compiled catalog for English (the marker catalog of the tests);
// nullptr goes back to the one built in.
void use_english_catalog(const Compiled* compiled);

}  // namespace catalog

// The marking functions, short as the texts they wrap are read often.
using catalog::tr;
using catalog::trf;
using catalog::trn;
using catalog::tr_mark;
using catalog::tr_mark_in;
using catalog::trc;
