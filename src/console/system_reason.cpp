// The program's own words for the system errors a user meets most, on every platform: the
// system's texts for them are English in most installations, inside lines that are Chinese; in
// English they are the catalog's, so that no line mixes the two languages.
#include <cerrno>

#include "catalog/catalog.h"
#include "console/encoding.h"

namespace con {

const char* own_reason(int error) {
  switch (error) {
    case ENOENT: return tr("没有这个文件或目录");
    case EACCES: return tr("没有权限");
    case EPERM: return tr("不允许这样操作");
    case ENOSPC: return tr("磁盘空间不足");
    case EROFS: return tr("文件系统只读");
    case EISDIR: return tr("是一个目录");
    case ENOTDIR: return tr("不是一个目录");
    case EMLINK: return tr("链接太多");
    default: return nullptr;
  }
}

}  // namespace con
