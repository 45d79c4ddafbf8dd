// The choice of the interface language from the names the environment gives.
#include "catalog/language.h"

#include <cstdlib>
#include <optional>
#include <string_view>

namespace catalog {

namespace {

// A language name such as zh_CN.UTF-8, zh-Hans, en_US or fr: its language part decides.
bool names_language(std::string_view name, std::string_view language) {
  if (name.substr(0, language.size()) != language) return false;
  if (name.size() == language.size()) return true;
  const char next = name[language.size()];
  return next == '_' || next == '-' || next == '.' || next == '@';
}

// The language we have for one preference, if we have it.
std::optional<Language> language_we_have(std::string_view name) {
  if (names_language(name, "zh")) return Language::Chinese;
  if (names_language(name, "en")) return Language::English;
  return std::nullopt;
}

// A locale's name: the C and POSIX locales are the program's own texts.
Language language_of_locale(std::string_view locale) {
  if (names_language(locale, "C") || names_language(locale, "POSIX")) return Language::Chinese;
  return language_we_have(locale).value_or(Language::English);
}

// A list of preferences: the first we have wins (C and POSIX name the program's own texts); a
// list of others only falls back to English.
Language language_of_list(std::string_view list) {
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string_view name = list.substr(0, colon);
    if (names_language(name, "C") || names_language(name, "POSIX")) return Language::Chinese;
    if (const auto language = language_we_have(name)) return *language;
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return Language::English;
}

}  // namespace

Language language_from(const std::function<const char*(const char*)>& variable,
                       const std::vector<std::string>& system_languages) {
  const auto set = [&](const char* name) -> std::string_view {
    const char* value = variable(name);
    return value ? value : "";
  };
  const std::string_view list = set("LANGUAGE");
  // A list of nothing but separators says no more than an empty one.
  if (list.find_first_not_of(':') != std::string_view::npos) return language_of_list(list);
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const std::string_view locale = set(name); !locale.empty()) return language_of_locale(locale);
  for (const std::string& name : system_languages)
    if (const auto language = language_we_have(name)) return *language;
  return system_languages.empty() ? Language::Chinese : Language::English;
}

Language language_of_user() {
  return language_from([](const char* name) { return std::getenv(name); }, system_languages());
}

}  // namespace catalog
