// On POSIX systems the environment's variables are the user's whole choice of language.
#include "catalog/language.h"

namespace catalog {

std::vector<std::string> system_languages() { return {}; }

}  // namespace catalog
