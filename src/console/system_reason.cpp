// The program's own words for the system errors a user meets most, on every platform: the
// system's texts for them are English in most installations, inside lines that are Chinese; in
// English they are the catalog's, so that no line mixes the two languages.
#include <cerrno>
#include <string>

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
    case EEXIST: return tr("文件已存在");
    case EINTR: return tr("被信号中断");
    case EBUSY: return tr("设备或资源忙");
    case EIO: return tr("输入输出错误");
    case EFBIG: return tr("文件太大");
    case ENAMETOOLONG: return tr("文件名太长");
    case ELOOP: return tr("符号链接的层数太多");
    case EINVAL: return tr("参数无效");
    case ENOMEM: return tr("内存不足");
    case EMFILE: return tr("打开的文件太多");
    case ENFILE: return tr("系统中打开的文件太多");
    case EXDEV: return tr("不能跨文件系统链接");
    case ETXTBSY: return tr("文件正忙");
#ifdef EDQUOT
    case EDQUOT: return tr("超出磁盘配额");
#endif
    default: return nullptr;
  }
}

std::string reason_in_language(int error, const char* system_text) {
  // The system's own text is English in most installations and translated in others: it stands
  // in a line of the program's language only when it is in that language too (as far as a text
  // of plain ASCII is English and one of other characters is not).
  bool ascii = true;
  for (const char* c = system_text; *c != '\0'; ++c) ascii = ascii && static_cast<unsigned char>(*c) < 0x80;
  const bool english = catalog::current() == catalog::Language::English;
  if (*system_text != '\0' && ascii == english) return system_text;
  return trf("错误 {1}", {std::to_string(error)});
}

}  // namespace con
