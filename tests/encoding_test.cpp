// GBK conversion at the edges: level names and GBK terminals.
#include <gtest/gtest.h>

#include "console/encoding.h"

TEST(Encoding, Utf8ToGbkAndBack) {
  auto gbk = con::utf8_to_gbk("关卡1");
  ASSERT_TRUE(gbk);
  EXPECT_EQ(*gbk, "\xB9\xD8\xBF\xA8" "1");
  auto back = con::gbk_to_utf8(*gbk);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, "关卡1");
}

TEST(Encoding, RefusesWhatGbkCannotHold) {
  EXPECT_FALSE(con::utf8_to_gbk("a\xF0\x9F\x98\x80"));  // an emoji
  EXPECT_FALSE(con::utf8_to_gbk("\xE5\x85"));           // truncated UTF-8
  EXPECT_FALSE(con::gbk_to_utf8("\xB9"));               // truncated GBK
}
