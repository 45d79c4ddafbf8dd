// What a record's name line can hold: the one rule for every way a name comes in (the save
// dialog's prompt, the commands that rename or copy a record).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "storage/storage_reason.h"

// The GBK bytes a name may take: 15 Chinese characters.
inline constexpr std::size_t kLevelNameMax = 30;

// Why `gbk` cannot be a record's name (one of the name_ faults); StorageFault::none when it can.
// `gbk` is the name as it would be stored, or nothing when it has a character GBK lacks.
StorageFault level_name_refusal(const std::optional<std::string>& gbk);
