// The name rule: GBK bytes, at least one and at most kLevelNameMax, none of them white space
// or NUL (a blank would split the name line into a word and a rest the reader cannot tell
// from the name).
#include "storage/level_name.h"

#include <algorithm>

const char* level_name_refusal(const std::optional<std::string>& gbk) {
  if (!gbk) return "名字中有无法保存的字符";
  if (gbk->empty()) return "名字不能为空";
  if (gbk->size() > kLevelNameMax) return "名字太长（最多 30 字节）";
  const bool blank = std::any_of(gbk->begin(), gbk->end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\0';
  });
  if (blank) return "名字中不能有空白字符";
  return nullptr;
}
