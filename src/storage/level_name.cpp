// The name rule: GBK bytes, at least one and at most kLevelNameMax, none of them white space
// or NUL (a blank would split the name line into a word and a rest the reader cannot tell
// from the name).
#include "storage/level_name.h"

#include <algorithm>

StorageFault level_name_refusal(const std::optional<std::string>& gbk) {
  if (!gbk) return StorageFault::name_unsavable;
  if (gbk->empty()) return StorageFault::name_empty;
  if (gbk->size() > kLevelNameMax) return StorageFault::name_too_long;
  const bool blank = std::any_of(gbk->begin(), gbk->end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\0';
  });
  if (blank) return StorageFault::name_blank;
  return StorageFault::none;
}
