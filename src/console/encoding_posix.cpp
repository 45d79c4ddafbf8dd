// GBK conversion with iconv, and the system's error texts from the locale's code set.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/encoding.h"

#include "catalog/catalog.h"

namespace con {
namespace {

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Why iconv_open failed, when it was for want of resources. glibc reports a converter it
// could not load as a conversion it does not know (EINVAL), whatever kept it from loading, so
// the one shortage that leads there, file descriptors, is asked for directly. 0 when the
// system simply has no such conversion.
int shortage(int error) {
  if (error != EINVAL) return error;
  const int fd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return 0;
  }
  return errno == EMFILE || errno == ENFILE || errno == ENOMEM ? errno : 0;
}

std::optional<std::string> convert(const char* to, const char* from, std::string_view in,
                                   std::string* system_failure) {
  // ASCII is the same bytes in UTF-8 and GBK: nothing to load, nothing that can fail.
  if (is_ascii(in)) return std::string(in);
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    const int error = shortage(errno);
    if (error != 0 && system_failure != nullptr) *system_failure = system_reason(error);
    return std::nullopt;
  }
  std::string out(in.size() * 2 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  bool ok = true;
  while (src_left > 0) {
    if (iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) {
      const std::size_t used = out.size() - dst_left;
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dst_left = out.size() - used;
      continue;
    }
    ok = false;  // EILSEQ or a truncated sequence (EINVAL)
    break;
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(out.size() - dst_left);
  return out;
}

}  // namespace

std::optional<std::string> utf8_to_gbk(std::string_view utf8) {
  return convert("GBK", "UTF-8", utf8, nullptr);
}

std::optional<std::string> utf8_to_gbk_checked(std::string_view utf8, std::string& system_failure) {
  return convert("GBK", "UTF-8", utf8, &system_failure);
}

std::optional<std::string> gbk_to_utf8(std::string_view gbk) {
  return convert("UTF-8", "GBK", gbk, nullptr);
}

// strerror's text is in the locale's code set; the console model takes UTF-8.
std::string system_reason(int error) {
  if (const char* own = own_reason(error)) return own;
  const char* text = std::strerror(error);
  const char* codeset = nl_langinfo(CODESET);
  if (std::strcmp(codeset, "UTF-8") == 0 || is_ascii(text)) return reason_in_language(error, text);
  std::string out;
  iconv_t cd = iconv_open("UTF-8", codeset);
  if (cd != reinterpret_cast<iconv_t>(-1)) {
    std::string in = text;
    out.resize(in.size() * 4 + 4);
    char* src = in.data();
    std::size_t src_left = in.size();
    char* dst = out.data();
    std::size_t dst_left = out.size();
    const bool ok = iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (ok) {
      out.resize(out.size() - dst_left);
      return reason_in_language(error, out.c_str());
    }
  }
  return trf("错误 {1}", {std::to_string(error)});
}

std::optional<std::string> gb18030_to_utf8(std::string_view gb18030) {
  return convert("UTF-8", "GB18030", gb18030, nullptr);
}

std::optional<std::string> utf8_to_gb18030(std::string_view utf8) {
  return convert("GB18030", "UTF-8", utf8, nullptr);
}

}  // namespace con
