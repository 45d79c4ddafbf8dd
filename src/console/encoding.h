// Conversion between the program's UTF-8 texts and GBK, the code page of level names and of
// GBK terminals. The only place that knows how the platform converts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace con {

// UTF-8 to GBK; nothing when the text is not valid UTF-8 or holds a character GBK lacks, or
// when the system could not convert at all.
std::optional<std::string> utf8_to_gbk(std::string_view utf8);

// The same, telling the two failures apart: when the system could not convert at all for want
// of resources (no file descriptor left to load its converter, say), `system_failure` holds
// its reason as UTF-8 text in the user's language; it stays empty for a text that cannot be
// GBK.
std::optional<std::string> utf8_to_gbk_checked(std::string_view utf8, std::string& system_failure);

// GBK to UTF-8; nothing when the bytes are not valid GBK, or the system could not convert.
std::optional<std::string> gbk_to_utf8(std::string_view gbk);

// GB18030 (GBK and its four-byte sequences) to UTF-8; nothing when the bytes are not valid.
std::optional<std::string> gb18030_to_utf8(std::string_view gb18030);

// UTF-8 to GB18030, for a GB18030 terminal; nothing when the text is not valid UTF-8.
std::optional<std::string> utf8_to_gb18030(std::string_view utf8);

// Why a system call failed, for an errno value, as UTF-8 in the user's language: the program's
// own words for the common errors (own_reason), the system's text for the others. Every message
// that reports a system error takes its reason from here.
std::string system_reason(int error);

// The program's own words for the system errors users meet most (no such file, no permission,
// a full disk, a read-only file system, ...); nullptr for the others.
const char* own_reason(int error);
// The system's text for `error` when it is in the program's language, else the error's number in
// the program's words.
std::string reason_in_language(int error, const char* system_text);

}  // namespace con
