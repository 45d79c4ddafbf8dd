// The message catalog's core: lookups in a compiled catalog (tests/catalog/fixture.po, compiled
// by msgfmt at build time), the filling of placeholders, damaged catalogs, and the choice of the
// language from the environment.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/language.h"
#include "catalog_po.h"

namespace catalog {
extern const unsigned char kFixtureBytes[];
extern const std::size_t kFixtureBytesSize;
}  // namespace catalog

namespace {

using catalog::Compiled;
using catalog::Language;

// English from the given catalog for one test; Chinese and the built-in catalog afterwards.
struct EnglishFrom {
  explicit EnglishFrom(const Compiled* compiled) {
    catalog::use_english_catalog(compiled);
    catalog::use(Language::English);
  }
  ~EnglishFrom() {
    catalog::use(Language::Chinese);
    catalog::use_english_catalog(nullptr);
  }
};

const Compiled& fixture() {
  static const Compiled compiled(catalog::kFixtureBytes, catalog::kFixtureBytesSize);
  return compiled;
}

// A catalog in msgfmt's format written here, for what msgfmt never writes (an empty
// translation) and for damage: the header, the table of ids, the table of translations, then
// the strings, each followed by its NUL.
std::vector<unsigned char> compiled_bytes(const std::vector<std::pair<std::string, std::string>>& sorted) {
  const std::uint32_t n = static_cast<std::uint32_t>(sorted.size());
  std::vector<std::uint32_t> words = {0x950412de, 0, n, 28, 28 + 8 * n, 0, 28 + 16 * n};
  std::string strings;
  std::vector<std::uint32_t> originals, translations;
  const std::uint32_t base = 28 + 16 * n;
  for (const auto& [id, text] : sorted) {
    originals.insert(originals.end(), {static_cast<std::uint32_t>(id.size()), base + static_cast<std::uint32_t>(strings.size())});
    strings += id + '\0';
  }
  for (const auto& [id, text] : sorted) {
    translations.insert(translations.end(), {static_cast<std::uint32_t>(text.size()), base + static_cast<std::uint32_t>(strings.size())});
    strings += text + '\0';
  }
  words.insert(words.end(), originals.begin(), originals.end());
  words.insert(words.end(), translations.begin(), translations.end());
  std::vector<unsigned char> bytes(words.size() * 4);
  std::memcpy(bytes.data(), words.data(), bytes.size());
  bytes.insert(bytes.end(), strings.begin(), strings.end());
  return bytes;
}

TEST(Catalog, FixtureCompiledByMsgfmtIsValid) {
  EXPECT_TRUE(fixture().valid());
  EXPECT_EQ(fixture().size(), 9u);  // the header and eight translated texts; msgfmt leaves out the untranslated
}

TEST(Catalog, LookupsInEnglish) {
  EnglishFrom english(&fixture());
  struct Case {
    const char* id;
    const char* expected;
  };
  const Case cases[] = {
      {"保存", "Save"},
      {"龟", "Tortoise"},                       // the id of the highest bytes
      {"A", "First"},                           // the id of the lowest bytes (after the header's)
      {"离 {1} 太近", "Too close to {1}"},       // tr leaves the placeholders alone
      {"未译", "未译"},                          // untranslated: the id itself
      {"不在其中", "不在其中"},                    // absent
      {"保", "保"},                              // a prefix of an id is not the id
      {"保存 ", "保存 "},                        // nor is a longer text
      {"", ""},                                  // the header's id is never a text
  };
  for (const Case& c : cases) EXPECT_STREQ(tr(c.id), c.expected) << c.id;
}

// A text under a context is another entry than the same text without one.
TEST(Catalog, TextsUnderAContext) {
  EnglishFrom english(&fixture());
  EXPECT_STREQ(trc("legend", "敌"), "En");
  EXPECT_STREQ(tr("敌"), "enemy");
  EXPECT_STREQ(trc("other", "敌"), "敌");
  EXPECT_STREQ(trc("legend", "保存"), "保存");
  catalog::use(Language::Chinese);
  const char* id = "敌";
  EXPECT_EQ(trc("legend", id), id);
}

TEST(Catalog, EmptyTranslationFallsBackToTheId) {
  const std::vector<unsigned char> bytes = compiled_bytes({{"B", "Bee"}, {"空", ""}});
  const Compiled compiled(bytes.data(), bytes.size());
  ASSERT_TRUE(compiled.valid());
  EXPECT_EQ(compiled.find("空"), nullptr);
  EnglishFrom english(&compiled);
  EXPECT_STREQ(tr("空"), "空");
  EXPECT_STREQ(tr("B"), "Bee");
}

TEST(Catalog, ChineseNeedsNoLookup) {
  catalog::use_english_catalog(&fixture());
  catalog::use(Language::Chinese);
  const char* id = "保存";
  EXPECT_EQ(tr(id), id);  // the very pointer: no lookup, no copy
  EXPECT_EQ(trf("离 {1} 太近", {"基地 A"}), "离 基地 A 太近");
  EXPECT_EQ(trn("{1} 格", 1, {"1"}), "1 格");
  EXPECT_EQ(trn("{1} 格", 12, {"12"}), "12 格");
  catalog::use_english_catalog(nullptr);
}

TEST(Catalog, PluralFormsByCount) {
  EnglishFrom english(&fixture());
  const std::map<long long, std::string> expected = {
      {0, "0 cells"}, {1, "1 cell"}, {2, "2 cells"}, {11, "11 cells"}, {-1, "-1 cells"}, {1000000, "1000000 cells"}};
  for (const auto& [n, text] : expected) EXPECT_EQ(trn("{1} 格", n, {std::to_string(n)}), text) << n;
  // A text without plural forms gives its one form for every count; an absent one its id.
  EXPECT_EQ(trn("离 {1} 太近", 2, {"A"}), "Too close to A");
  EXPECT_EQ(trn("{1} 块", 2, {"2"}), "2 块");
}

TEST(Catalog, PlaceholdersAreFilled) {
  EnglishFrom english(&fixture());
  struct Case {
    const char* id;
    std::vector<std::string> values;
    const char* expected;
  };
  const Case cases[] = {
      {"{2} 在 {1} 之后", {}, "{2} 在 {1} 之后"},                // absent text: the id, filled
      {"{1} 在 {2} 之后", {"A", "B"}, "B comes before A"},      // {2} before {1}
      {"{1} 和 {1}", {"x"}, "x 和 x"},                          // {1} twice
      {"{1} 与 {2}", {"x"}, "x 与 {2}"},                        // a missing value stays {2}
      {"{1}{2}{3}{4}{5}{6}{7}{8}{9}", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "123456789"},
      {"{0} {10} {} {a} {1 } { 1} {{1}} {1", {"v"}, "{0} {10} {} {a} {1 } { 1} {v} {1"},  // only {1} is one
      {"{1}", {"{2}"}, "{2}"},                                  // a value is not filled again
      {"末尾 {", {"v"}, "末尾 {"},
      {"", {"v"}, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    switch (c.values.size()) {
      case 0: out = trf(c.id, {}); break;
      case 1: out = trf(c.id, {c.values[0]}); break;
      case 2: out = trf(c.id, {c.values[0], c.values[1]}); break;
      default:
        out = trf(c.id, {c.values[0], c.values[1], c.values[2], c.values[3], c.values[4], c.values[5],
                         c.values[6], c.values[7], c.values[8]});
    }
    EXPECT_EQ(out, c.expected) << c.id;
  }
  EXPECT_EQ(trf("离 {1} 太近", {"base A"}), "Too close to base A");
}

TEST(Catalog, PlaceholdersOfAText) {
  const std::map<std::string, std::string> cases = {
      {"", ""}, {"无", ""}, {"{1}", "1"}, {"{2} {1} {2}", "12"}, {"{3}{1}", "13"}, {"{0}{10}{a}", ""}, {"{9", ""}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(catalog::placeholders(text), expected) << text;
}

// A damaged catalog is no catalog: valid() says so and every lookup gives the id back, without
// reading outside the bytes (the sanitizer build watches that).
TEST(Catalog, DamagedCatalogGivesTheIds) {
  const std::vector<unsigned char> good(catalog::kFixtureBytes, catalog::kFixtureBytes + catalog::kFixtureBytesSize);
  const auto word = [](std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
  };
  std::uint32_t originals = 0, translations = 0;
  std::memcpy(&originals, good.data() + 12, 4);
  std::memcpy(&translations, good.data() + 16, 4);
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"header cut short", std::vector<unsigned char>(good.begin(), good.begin() + 20)});
  cases.push_back({"strings cut short", std::vector<unsigned char>(good.begin(), good.end() - 3)});
  cases.push_back({"tables cut short", std::vector<unsigned char>(good.begin(), good.begin() + translations + 8)});
  {
    Case c{"bad magic", good};
    c.bytes[0] ^= 0xff;
    cases.push_back(c);
  }
  {
    Case c{"count too large", good};
    word(c.bytes, 8, 0x10000000);
    cases.push_back(c);
  }
  {
    Case c{"table of ids past the end", good};
    word(c.bytes, 12, static_cast<std::uint32_t>(good.size() - 4));
    cases.push_back(c);
  }
  {
    Case c{"string's offset past the end", good};
    word(c.bytes, originals + 8 + 4, 0xfffffff0);
    cases.push_back(c);
  }
  {
    Case c{"string's length past the end", good};
    word(c.bytes, translations + 8, 0xfffffff0);
    cases.push_back(c);
  }
  {
    Case c{"string without its NUL", good};
    std::uint32_t length = 0;
    std::memcpy(&length, good.data() + originals + 8, 4);
    word(c.bytes, originals + 8, length - 1);
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    const Compiled compiled(c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(compiled.valid()) << c.name;
    EXPECT_EQ(compiled.find("保存"), nullptr) << c.name;
    EnglishFrom english(&compiled);
    EXPECT_STREQ(tr("保存"), "保存") << c.name;
    EXPECT_EQ(trn("{1} 格", 2, {"2"}), "2 格") << c.name;
  }
}

// The same catalog with its words in the other byte order, as a machine of that order writes it.
TEST(Catalog, OtherByteOrderIsRead) {
  std::vector<unsigned char> bytes = compiled_bytes({{"B", "Bee"}, {"C", "Sea"}});
  for (std::size_t at = 0; at + 4 <= 28 + 16 * 2; at += 4) std::swap(bytes[at], bytes[at + 3]), std::swap(bytes[at + 1], bytes[at + 2]);
  const Compiled compiled(bytes.data(), bytes.size());
  ASSERT_TRUE(compiled.valid());
  EXPECT_STREQ(compiled.find("C"), "Sea");
}

// The language from the environment's variables, and on Windows the user's interface languages.
TEST(Catalog, LanguageFromTheEnvironment) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    std::vector<std::string> system;
    Language expected;
  };
  const Language zh = Language::Chinese, en = Language::English;
  const Case cases[] = {
      {{}, {}, zh},                                                   // nothing set
      {{{"LANGUAGE", "en"}}, {}, en},
      {{{"LANGUAGE", "en"}, {"LANG", "C.UTF-8"}}, {}, en},          // LANGUAGE counts whatever the locale
      {{{"LANGUAGE", "en"}, {"LC_ALL", "zh_CN.UTF-8"}}, {}, en},
      {{{"LANGUAGE", "fr:zh"}}, {}, zh},                            // the first we have
      {{{"LANGUAGE", "fr:en:zh"}}, {}, en},
      {{{"LANGUAGE", "fr:de"}, {"LANG", "zh_CN.UTF-8"}}, {}, en},   // none we have: English
      {{{"LANGUAGE", "::en"}}, {}, en},
      {{{"LANGUAGE", ":"}, {"LANG", "en_US.UTF-8"}}, {}, en},       // separators only: not set
      {{{"LANGUAGE", ":"}}, {}, zh},
      {{{"LANGUAGE", ""}, {"LANG", "en_US.UTF-8"}}, {}, en},
      {{{"LANGUAGE", "C"}, {"LANG", "en_US.UTF-8"}}, {}, zh},       // C: the program's own texts
      {{{"LANGUAGE", "zh_TW:en"}}, {}, zh},
      {{{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, {}, en},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, {}, en},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "en_US.UTF-8"}}, {}, en},
      {{{"LC_MESSAGES", "zh_CN.GBK"}, {"LANG", "en_US.UTF-8"}}, {}, zh},
      {{{"LANG", "C"}}, {}, zh},
      {{{"LANG", "POSIX"}}, {}, zh},
      {{{"LANG", "C.UTF-8"}}, {"en-US"}, zh},                       // a variable outranks the system
      {{{"LC_ALL", "C.utf8"}}, {}, zh},
      {{{"LANG", "zh_TW.UTF-8"}}, {}, zh},
      {{{"LANG", "zh-Hans"}}, {}, zh},
      {{{"LANG", "zh"}}, {}, zh},
      {{{"LANG", "zha"}}, {}, en},                                  // Zhuang, not Chinese
      {{{"LANG", "Cy"}}, {}, en},
      {{{"LANG", "en_US.UTF-8"}}, {}, en},
      {{{"LANG", "en"}}, {}, en},
      {{{"LANG", "de_DE"}}, {}, en},
      {{{"LANG", "de_DE.UTF-8@euro"}}, {}, en},
      {{}, {"zh-CN"}, zh},
      {{}, {"zh-Hans-CN", "en-US"}, zh},
      {{}, {"en-US"}, en},
      {{}, {"fr-FR", "zh-CN"}, zh},
      {{}, {"fr-FR"}, en},
      {{{"LANG", ""}}, {"en-GB"}, en},
  };
  for (const Case& c : cases) {
    const auto variable = [&](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    };
    std::string said;
    for (const auto& [name, value] : c.env) said += name + "=" + value + " ";
    for (const std::string& s : c.system) said += "[" + s + "] ";
    EXPECT_EQ(catalog::language_from(variable, c.system), c.expected) << said;
  }
}

}  // namespace

namespace {

// Every English text of po/en.po has the placeholders of its id, and the program's own compiled
// catalog gives it: filled with sample values, no {N} is left over.
TEST(CatalogEntries, EveryTranslationKeepsItsPlaceholdersAndFormats) {
  const std::vector<PoEntry> entries = read_po(QUARVELO_SOURCE_DIR "/po/en.po");
  catalog::use(Language::English);
  int translated = 0;
  for (const PoEntry& entry : entries) {
    const std::string where = "po/en.po:" + std::to_string(entry.line) + ": ";
    const std::string wanted = catalog::placeholders(entry.id);
    if (!entry.plural_id.empty())
      EXPECT_EQ(catalog::placeholders(entry.plural_id), wanted) << where << "the plural id's placeholders";
    bool all = !entry.forms.empty();
    for (const std::string& form : entry.forms) {
      all = all && !form.empty();
      if (form.empty()) continue;
      EXPECT_EQ(catalog::placeholders(form), wanted) << where << form;
    }
    if (!all || entry.fuzzy) continue;
    ++translated;
    const std::initializer_list<std::string_view> samples = {"v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9"};
    std::vector<std::string> filled;
    if (entry.plural_id.empty()) {
      const char* text = entry.context.empty() ? tr(entry.id.c_str()) : trc(entry.context.c_str(), entry.id.c_str());
      filled.push_back(trf(text, samples));
      EXPECT_EQ(std::string(text), entry.forms[0]) << where << "not in the compiled catalog";
    } else {
      filled.push_back(trn(entry.id.c_str(), 1, samples));
      filled.push_back(trn(entry.id.c_str(), 2, samples));
      EXPECT_EQ(filled[0], trf(entry.forms[0].c_str(), samples)) << where << "the compiled singular";
      EXPECT_EQ(filled[1], trf(entry.forms.back().c_str(), samples)) << where << "the compiled plural";
    }
    for (const std::string& text : filled) {
      EXPECT_EQ(catalog::placeholders(text), "") << where << text;
      for (const char digit : wanted)
        EXPECT_NE(text.find(std::string("v") + digit), std::string::npos) << where << "{" << digit << "} is not in " << text;
    }
  }
  catalog::use(Language::Chinese);
  RecordProperty("translated_texts", translated);
}

}  // namespace

#include <cerrno>

#include "console/encoding.h"
#include "console/presenter.h"

namespace {

// The console's own words in either language: the system errors' reasons and the notice of a
// window too small, with no Chinese left in English.
TEST(CatalogConsole, OwnWordsInBothLanguages) {
  struct Case {
    std::string chinese, english;
  };
  const Case cases[] = {
      {con::system_reason(ENOENT), "no such file or folder"},
      {con::system_reason(ENOSPC), "no space left on the disk"},
      {con::too_small_notice(176, 44, 80, 24), "Window too small: needs 176 x 44, now 80 x 24 (Ctrl-C quits)"},
  };
  EXPECT_EQ(cases[0].chinese, "没有这个文件或目录");
  EXPECT_EQ(cases[2].chinese, "窗口太小：至少需要 176 列 × 44 行，当前 80 列 × 24 行（Ctrl-C 退出）");
  catalog::use(Language::English);
  EXPECT_EQ(con::system_reason(ENOENT), cases[0].english);
  EXPECT_EQ(con::system_reason(ENOSPC), cases[1].english);
  EXPECT_EQ(con::too_small_notice(176, 44, 80, 24), cases[2].english);
  catalog::use(Language::Chinese);
}

}  // namespace
