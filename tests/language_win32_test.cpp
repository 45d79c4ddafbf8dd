// The language of the Windows program: the environment's variables first, as on POSIX systems
// (wine hands the Unix environment over), then the user's preferred interface languages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "catalog/language.h"

namespace {

using catalog::Language;

// The four variables cleared, then set as a case asks, for one test; given back afterwards.
class LanguageVariables {
 public:
  LanguageVariables() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      _putenv_s(name, "");  // an empty value removes the variable on Windows
    }
  }
  ~LanguageVariables() {
    for (std::size_t i = 0; i < std::size(kNames); ++i) _putenv_s(kNames[i], saved_[i] ? saved_[i]->c_str() : "");
  }
  void set(const char* name, const char* value) { _putenv_s(name, value); }

 private:
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

// The system's list is the display languages by their names ("en-US", "zh-CN"); it decides
// only when no variable says anything.
TEST(LanguageWin32, EnvironmentFirstThenTheUserInterfaceLanguages) {
  const std::vector<std::string> system = catalog::system_languages();
  std::string said;
  for (const std::string& name : system) said += name + " ";
  RecordProperty("system_languages", said);
  ASSERT_FALSE(system.empty());
  for (const std::string& name : system)
    EXPECT_TRUE(std::regex_match(name, std::regex("[a-z]{2,3}(-[A-Za-z0-9]+)*"))) << name;

  LanguageVariables variables;
  const Language by_system = catalog::language_from([](const char*) -> const char* { return nullptr; }, system);
  EXPECT_EQ(catalog::language_of_user(), by_system) << said;
  variables.set("LANGUAGE", "en");
  EXPECT_EQ(catalog::language_of_user(), Language::English);
  variables.set("LANG", "C.UTF-8");
  EXPECT_EQ(catalog::language_of_user(), Language::English);
  variables.set("LANGUAGE", "");
  EXPECT_EQ(catalog::language_of_user(), Language::Chinese);
  variables.set("LANG", "zh_CN.UTF-8");
  EXPECT_EQ(catalog::language_of_user(), Language::Chinese);
  variables.set("LANG", "en_US.UTF-8");
  EXPECT_EQ(catalog::language_of_user(), Language::English);
}

}  // namespace
