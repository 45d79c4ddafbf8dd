// The words for what storage reports: its reasons (storage/storage_reason.h), the level
// reader's findings (storage/level_reader.h) and the placing faults (storage/level_checks.h),
// as whole sentences in the user's language. The one place that words them, for the save
// dialog, the additions and the commands alike.
#pragma once

#include <string>
#include <string_view>

#include "storage/level_checks.h"
#include "storage/level_reader.h"
#include "storage/storage_reason.h"

// The reason as a sentence, without a line end; empty for StorageFault::none.
std::string storage_text(const StorageReason& reason);
std::string storage_text(StorageFault fault);

// The reader's finding alone, as a sentence.
std::string read_fault_text(const Diagnostic& d);

// "FILE:LINE:COLUMN: 错误：…" or "…: 警告：…" (in English "…: error: …", "…: warning: …"), the form
// compilers give, without a line end.
std::string diagnostic_text(std::string_view file, const Diagnostic& d);

// Which unit breaks which placing rule, as a sentence.
std::string placing_text(const PlacingFault& fault);
