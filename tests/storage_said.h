// Storage's reasons as the user reads them, for the tests' comparisons and failure messages.
#pragma once

#include <ostream>

#include "editor/storage_words.h"
#include "storage/storage_reason.h"

inline std::ostream& operator<<(std::ostream& out, const StorageReason& reason) {
  return out << storage_text(reason);
}
