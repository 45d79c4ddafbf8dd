// Command text on POSIX: the locale's code set decides the encoding (GBK, GB18030 or UTF-8);
// the words of the command line are the locale's bytes, paths are used as they are.
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "catalog/catalog.h"
#include "console/encoding.h"
#include "shell/text_out.h"
#include "storage/level_list.h"

namespace text_out {
namespace {

// The locale's code set, as far as the commands tell them apart: GBK (or GB2312, whose bytes
// are GBK's), GB18030 (GBK and its four-byte characters), or anything else, taken as UTF-8.
enum class Codeset { utf8, gbk, gb18030 };

Codeset locale_codeset() {
  static const Codeset codeset = [] {
    // A category naming a locale that is not installed keeps the others from being set:
    // the character set still comes from LC_CTYPE.
    if (std::setlocale(LC_ALL, "") == nullptr) std::setlocale(LC_CTYPE, "");
    const char* name = nl_langinfo(CODESET);
    if (std::strcmp(name, "GB18030") == 0) return Codeset::gb18030;
    if (std::strcmp(name, "GBK") == 0 || std::strcmp(name, "GB2312") == 0) return Codeset::gbk;
    return Codeset::utf8;
  }();
  return codeset;
}

bool locale_is_gbk() { return locale_codeset() != Codeset::utf8; }

// A word of the locale's bytes as UTF-8; nothing when the bytes are not whole characters of the
// locale's code set.
std::optional<std::string> locale_to_utf8(std::string_view bytes) {
  switch (locale_codeset()) {
    case Codeset::gb18030:
      // Read as GBK where the bytes are GBK, so that they convert back to the same bytes.
      if (std::optional<std::string> text = con::gbk_to_utf8(bytes)) return text;
      return con::gb18030_to_utf8(bytes);
    case Codeset::gbk: return con::gbk_to_utf8(bytes);
    case Codeset::utf8: break;
  }
  return std::string(bytes);
}

std::FILE* file_of(Stream s) { return s == Stream::out ? stdout : stderr; }

constexpr std::size_t kHeldPiece = std::size_t{1} << 16;
struct Gathered {
  bool on = false;
  std::string bytes;
};
Gathered gathered[2];

Gathered& gathered_of(Stream s) { return gathered[s == Stream::out ? 0 : 1]; }

void write_gathered(Stream s) {
  Gathered& g = gathered_of(s);
  if (!g.bytes.empty()) std::fwrite(g.bytes.data(), 1, g.bytes.size(), file_of(s));
  g.bytes.clear();
}

}  // namespace

void hold(Stream stream) { gathered_of(stream).on = true; }

void release(Stream stream) {
  write_gathered(stream);
  gathered_of(stream).on = false;
  std::fflush(file_of(stream));
}

void put(Stream stream, std::string_view utf8) {
  std::string bytes(utf8);
  if (locale_is_gbk()) {
    // GBK's bytes are GB18030's too; a text with a character GBK lacks (a word echoed in a
    // message) is still the terminal's own in a GB18030 locale.
    std::optional<std::string> encoded = con::utf8_to_gbk(utf8);
    if (!encoded && locale_codeset() == Codeset::gb18030) encoded = con::utf8_to_gb18030(utf8);
    if (encoded) bytes = std::move(*encoded);
  }
  if (Gathered& g = gathered_of(stream); g.on) {
    g.bytes += bytes;
    if (g.bytes.size() >= kHeldPiece) write_gathered(stream);
    return;
  }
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
  if (!locale_is_gbk()) return std::string(arg);
  // Bytes that are no character of the locale are shown as \xFF, as names in a file are.
  if (std::optional<std::string> text = locale_to_utf8(arg)) return *text;
  return name_text(arg);
}

// The word's characters in GBK, whatever the locale's code set: bytes that are no whole
// character of it, and characters GBK lacks (GB18030's four-byte ones), give nothing.
std::optional<std::string> arg_gbk(std::string_view arg) {
  const std::optional<std::string> utf8 = locale_to_utf8(arg);
  if (!utf8) return std::nullopt;
  return con::utf8_to_gbk(*utf8);
}

std::string last_reason() { return con::system_reason(errno); }

bool finish() {
  write_gathered(Stream::out);
  const bool ok = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (!ok) {
    const std::string why = errno != 0 ? last_reason() : tr("写入失败");
    put(Stream::err, "quarvelo: " + trf("无法写出到标准输出：{1}", {why}) + "\n");
  }
  return ok;
}

}  // namespace text_out
