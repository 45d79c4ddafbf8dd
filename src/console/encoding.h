// Conversion between the program's UTF-8 texts and GBK, the code page of level names and of
// GBK terminals. The only place that knows how the platform converts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace con {

// UTF-8 to GBK; nothing when the text is not valid UTF-8 or holds a character GBK lacks.
std::optional<std::string> utf8_to_gbk(std::string_view utf8);

// GBK to UTF-8; nothing when the bytes are not valid GBK.
std::optional<std::string> gbk_to_utf8(std::string_view gbk);

// GB18030 (GBK and its four-byte sequences) to UTF-8; nothing when the bytes are not valid.
std::optional<std::string> gb18030_to_utf8(std::string_view gb18030);

}  // namespace con
