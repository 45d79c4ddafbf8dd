// Windows only: the system's own text for a Windows error, for the storage pieces that report
// a failed save or rewrite to the user.
#pragma once

#include <string>

// In the user's language, without its line end; "错误 N" when the system has no text for it.
std::string windows_reason(unsigned long error);
