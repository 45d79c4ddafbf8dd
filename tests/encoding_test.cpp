// GBK conversion at the edges: level names and GBK terminals.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "catalog/catalog.h"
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
  // GBK's user-defined areas and Unicode's private use characters: one platform's converter
  // maps them, the other's does not, so both refuse them and a name saves alike everywhere.
  EXPECT_FALSE(con::utf8_to_gbk("\xEE\x80\x80"));       // U+E000
  EXPECT_FALSE(con::utf8_to_gbk("a\xEF\xA3\xBF"));      // U+F8FF
  EXPECT_FALSE(con::gbk_to_utf8("\xAA\xA1"));           // user-defined area 1
  EXPECT_FALSE(con::gbk_to_utf8("\xA1\x40"));           // user-defined area 3
}

// Characters that GBK tables are known to map differently (dashes, tildes, dots, the euro at
// 0x80): both platforms must give these bytes, the ones of code page 936, so a name saves alike.
TEST(Encoding, LookAlikesConvertAlikeEverywhere) {
  const std::pair<const char*, const char*> cases[] = {
      {"€", "\x80"},       {"—", "\xA1\xAA"}, {"―", "\xA8\x44"}, {"·", "\xA1\xA4"},
      {"～", "\xA1\xAB"}, {"‖", "\xA1\xAC"}, {"∥", "\xA1\xCE"}, {"－", "\xA3\xAD"},
      {"￥", "\xA3\xA4"}, {"…", "\xA1\xAD"}, {"〇", "\xA9\x96"}, {"嗀", "\x86\xD8"},
  };
  for (const auto& [utf8, gbk] : cases) {
    EXPECT_EQ(con::utf8_to_gbk(utf8), std::optional<std::string>(gbk)) << utf8;
    EXPECT_EQ(con::gbk_to_utf8(gbk), std::optional<std::string>(utf8)) << utf8;
  }
  for (const char* missing : {"・", "〜", "−", "¥"})
    EXPECT_FALSE(con::utf8_to_gbk(missing)) << missing;
}

// The system errors users meet most read in the program's words; the others keep the system's
// text where it is in the program's language, and are said by their number where it is not (an
// English text from the system is never put in a Chinese line, nor a translated one in English).
TEST(Encoding, CommonSystemErrorsInTheProgramsWords) {
  const std::pair<int, std::string> cases[] = {
      {ENOENT, "没有这个文件或目录"}, {EACCES, "没有权限"},     {ENOSPC, "磁盘空间不足"},
      {EROFS, "文件系统只读"},         {EISDIR, "是一个目录"},   {EMLINK, "链接太多"},
      {EIO, "输入输出错误"},           {EMFILE, "打开的文件太多"}, {EEXIST, "文件已存在"}};
  for (const auto& [error, text] : cases) EXPECT_EQ(con::system_reason(error), text) << error;
  // An error without words of the program's own, whose system text is English here.
  ASSERT_STRNE(std::strerror(ESPIPE), "");
  EXPECT_EQ(con::reason_in_language(ESPIPE, "Illegal seek"), "错误 " + std::to_string(ESPIPE));
  EXPECT_EQ(con::reason_in_language(ESPIPE, "非法寻址"), "非法寻址");
  catalog::use(catalog::Language::English);
  EXPECT_EQ(con::reason_in_language(ESPIPE, "Illegal seek"), "Illegal seek");
  EXPECT_EQ(con::reason_in_language(ESPIPE, "非法寻址"), "error " + std::to_string(ESPIPE));
  EXPECT_EQ(con::system_reason(EIO), "input/output error");
  catalog::use(catalog::Language::Chinese);
}
