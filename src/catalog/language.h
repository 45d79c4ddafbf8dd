// Which language the user reads: from the environment's variables, in the order programs on
// these systems look them up, and on Windows from the user's preferred interface languages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalog/catalog.h"

namespace catalog {

// LANGUAGE (a colon-separated list of preferences) counts whatever the locale is; then the
// first non-empty of LC_ALL, LC_MESSAGES and LANG. Chinese, the C and POSIX locales and no
// setting at all give Chinese; English and every language we have no texts for give English.
// system_languages are the platform's own preferences, asked only when no variable says any.
Language language_from(const std::function<const char*(const char*)>& variable,
                       const std::vector<std::string>& system_languages);

// The process's: its environment, and the user's interface languages where the system has them.
Language language_of_user();

// The platform's preferred interface languages, best first (empty where it has none).
std::vector<std::string> system_languages();

}  // namespace catalog
