// Which file operations the appends of this process use: the system's, or a test's.
#include "storage/file_ops.h"

#include <atomic>

namespace {

std::atomic<FileOps*> in_use{nullptr};

}  // namespace

void use_file_ops(FileOps* ops) { in_use = ops; }

FileOps& file_ops() {
  FileOps* ops = in_use.load();
  return ops != nullptr ? *ops : system_file_ops();
}
