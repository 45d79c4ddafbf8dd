// The name rule on its own: every way a name is refused, and the ends of what it lets through.
#include "storage/level_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

const char* refusal(const std::string& name) { return level_name_refusal(std::optional<std::string>(name)); }

TEST(LevelName, TheRuleAtItsEnds) {
  EXPECT_STREQ(level_name_refusal(std::nullopt), "名字中有无法保存的字符");
  EXPECT_STREQ(refusal(""), "名字不能为空");
  EXPECT_EQ(refusal("a"), nullptr);
  EXPECT_EQ(refusal(std::string(kLevelNameMax, 'a')), nullptr);
  EXPECT_STREQ(refusal(std::string(kLevelNameMax + 1, 'a')), "名字太长（最多 30 字节）");
  EXPECT_EQ(refusal("\xb9\xd8\xbf\xa8"), nullptr);  // GBK bytes
  // Every white space byte and NUL, at the start, inside and at the end.
  for (const char blank : {' ', '\t', '\n', '\v', '\f', '\r', '\0'}) {
    for (const std::string& name : {std::string(1, blank) + "ab", "a" + std::string(1, blank) + "b",
                                    "ab" + std::string(1, blank)})
      EXPECT_STREQ(refusal(name), "名字中不能有空白字符") << "byte " << int(blank) << " at " << name.find(blank);
  }
}

}  // namespace
