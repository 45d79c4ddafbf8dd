// Windows only: the program's UTF-8 texts as the UTF-16 that the Windows API takes, for the few
// places that hand text or paths to it directly.
#pragma once

#include <string>
#include <string_view>

namespace con {

// UTF-8 to UTF-16; an invalid sequence becomes U+FFFD.
std::wstring utf8_to_utf16(std::string_view utf8);

}  // namespace con
