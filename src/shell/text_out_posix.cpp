// Command text on POSIX: the locale's code set decides the encoding (GBK or UTF-8); the words
// of the command line are the locale's bytes, paths are used as they are.
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "console/encoding.h"
#include "shell/text_out.h"

namespace text_out {
namespace {

bool locale_is_gbk() {
  static const bool gbk = [] {
    // A program starts in the "C" locale, whose code set says nothing of the user's, so the
    // environment's locale is taken before asking.
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    return std::strcmp(codeset, "GBK") == 0 || std::strcmp(codeset, "GB18030") == 0 ||
           std::strcmp(codeset, "GB2312") == 0;
  }();
  return gbk;
}

std::FILE* file_of(Stream s) { return s == Stream::out ? stdout : stderr; }

}  // namespace

void put(Stream stream, std::string_view utf8) {
  std::string bytes(utf8);
  // When the conversion gives nothing, the UTF-8 bytes go out unchanged, so the message is not
  // lost.
  if (locale_is_gbk()) bytes = con::utf8_to_gbk(utf8).value_or(bytes);
  std::fwrite(bytes.data(), 1, bytes.size(), file_of(stream));
}

bool is_terminal(Stream stream) { return isatty(stream == Stream::out ? STDOUT_FILENO : STDERR_FILENO) == 1; }

bool terminal_takes_sequences() {
  const char* term = std::getenv("TERM");
  return is_terminal(Stream::out) && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

int terminal_columns() {
  struct winsize size {};
  // The call fails on a pipe or file, and a terminal without a known size reports 0 columns;
  // either way the result is 0.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

std::string arg_text(std::string_view arg) {
  if (locale_is_gbk()) return con::gbk_to_utf8(arg).value_or(std::string(arg));
  return std::string(arg);
}

std::optional<std::string> arg_gbk(std::string_view arg) {
  // These bytes are already in the locale's encoding and pass unchecked, so only the UTF-8 path
  // below can return nothing.
  if (locale_is_gbk()) return std::string(arg);
  return con::utf8_to_gbk(arg);
}

std::string last_reason() {
  const std::string text = std::strerror(errno);
  return locale_is_gbk() ? con::gbk_to_utf8(text).value_or(text) : text;
}

bool finish() {
  // ferror catches a write that failed earlier, after which a flush with nothing left to send can
  // succeed.
  const bool ok = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (!ok) {
    // The reason is read before put, whose own write could change errno.
    const std::string why = errno != 0 ? last_reason() : "写入失败";
    put(Stream::err, "quarvelo: 无法写出到标准输出：" + why + "\n");
  }
  return ok;
}

}  // namespace text_out
