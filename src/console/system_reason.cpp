// The program's own words for the system errors a user meets most, on every platform: the
// system's texts for them are English in most installations, inside lines that are Chinese.
#include <cerrno>

#include "console/encoding.h"

namespace con {

const char* own_reason(int error) {
  switch (error) {
    case ENOENT: return "没有这个文件或目录";
    case EACCES: return "没有权限";
    case EPERM: return "不允许这样操作";
    case ENOSPC: return "磁盘空间不足";
    case EROFS: return "文件系统只读";
    case EISDIR: return "是一个目录";
    case ENOTDIR: return "不是一个目录";
    case EMLINK: return "链接太多";
    default: return nullptr;
  }
}

}  // namespace con
