// On Windows the user's preferred interface languages (the display language, not the regional
// format of the thread's locale) decide when no variable of the environment names one.
#include <windows.h>

#include "catalog/language.h"

namespace catalog {

std::vector<std::string> system_languages() {
  ULONG count = 0, size = 0;
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0) return {};
  std::wstring names(size, L'\0');
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size)) return {};
  // A list of names such as "zh-CN", each ended by a NUL, the whole by a second one.
  std::vector<std::string> languages;
  for (std::size_t at = 0; at < names.size() && names[at] != L'\0';) {
    const std::size_t end = names.find(L'\0', at);
    std::string name;
    for (std::size_t i = at; i < end; ++i) name += names[i] < 0x80 ? static_cast<char>(names[i]) : '?';
    languages.push_back(name);
    at = end + 1;
  }
  return languages;
}

}  // namespace catalog
