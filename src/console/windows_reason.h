// Windows only: the words for a Windows error, for the messages that report a failed save,
// rewrite or picture to the user; the Windows counterpart of con::system_reason.
#pragma once

#include <string>

namespace con {

// In the program's language, without its line end: the program's own words for the common
// errors, else the system's text (in the program's language where the system has it), else
// "错误 N".
std::string windows_reason(unsigned long error);

}  // namespace con
