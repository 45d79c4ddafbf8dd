// Points the program's state folder (XDG_STATE_HOME; LOCALAPPDATA on Windows) at a folder of a
// test's own for as long as it lives, so that no copy, recovered level or previous run of
// another test is seen there; the variable is given back as it was.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

class StateFolder {
 public:
  explicit StateFolder(const std::filesystem::path& folder) {
    if (const char* was = std::getenv(kVariable)) before_ = was;
    set(folder.string());
  }
  ~StateFolder() {
    if (before_) {
      set(*before_);
    } else {
      unset();
    }
  }
  StateFolder(const StateFolder&) = delete;
  StateFolder& operator=(const StateFolder&) = delete;

 private:
#ifdef _WIN32
  static constexpr const char* kVariable = "LOCALAPPDATA";
  static void set(const std::string& value) { _putenv_s(kVariable, value.c_str()); }
  static void unset() { _putenv_s(kVariable, ""); }
#else
  static constexpr const char* kVariable = "XDG_STATE_HOME";
  static void set(const std::string& value) { setenv(kVariable, value.c_str(), 1); }
  static void unset() { unsetenv(kVariable); }
#endif
  std::optional<std::string> before_;
};
