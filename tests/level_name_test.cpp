// The name rule on its own: every way a name is refused, and the ends of what it lets through.
#include "storage/level_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "editor/storage_words.h"

namespace {

// The refusal as the user reads it; nullptr when the name may be stored.
const char* refusal(const std::optional<std::string>& name) {
  static std::string said;
  const StorageFault fault = level_name_refusal(name);
  if (fault == StorageFault::none) return nullptr;
  said = storage_text(fault);
  return said.c_str();
}

TEST(LevelName, TheRuleAtItsEnds) {
  EXPECT_STREQ(refusal(std::nullopt), "名字中有无法保存的字符");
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
