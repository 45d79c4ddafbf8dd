// Command text on Windows: UTF-16 to a console, whatever its code page; the system's code page
// to a file or pipe. The words of the command line arrive as UTF-8 (main takes them in UTF-16).
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "catalog/catalog.h"
#include "console/encoding.h"
#include "console/utf16.h"
#include "shell/text_out.h"

namespace text_out {
namespace {

HANDLE handle_of(Stream s) { return GetStdHandle(s == Stream::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }

// What a held stream gathers: UTF-16 for a console, the code page's bytes for a file or pipe.
constexpr std::size_t kHeldPiece = std::size_t{1} << 16;
// One per stream. put() fills wide or bytes by whether the stream is a console at that moment, and
// write_gathered() empties both.
struct Gathered {
  bool on = false;
  std::wstring wide;
  std::string bytes;
};
Gathered gathered[2];

Gathered& gathered_of(Stream s) { return gathered[s == Stream::out ? 0 : 1]; }
std::FILE* file_of(Stream s) { return s == Stream::out ? stdout : stderr; }

// Leaves the hold on, so put() can call it each time a piece is full and go on gathering.
void write_gathered(Stream s) {
  Gathered& g = gathered_of(s);
  if (!g.wide.empty()) {
    // WriteConsoleW goes past stdio's buffer: text still waiting there has to go out first, or it
    // would appear after this.
    std::fflush(file_of(s));
    DWORD done = 0;
    WriteConsoleW(handle_of(s), g.wide.data(), static_cast<DWORD>(g.wide.size()), &done, nullptr);
  }
  if (!g.bytes.empty()) std::fwrite(g.bytes.data(), 1, g.bytes.size(), file_of(s));
  g.wide.clear();
  g.bytes.clear();
}

}  // namespace

void hold(Stream stream) { gathered_of(stream).on = true; }

void release(Stream stream) {
  // The gathered bytes go through fwrite, so they must be handed to stdio before the flush below
  // can push them out.
  write_gathered(stream);
  gathered_of(stream).on = false;
  std::fflush(file_of(stream));
}

void put(Stream stream, std::string_view utf8) {
  std::FILE* file = stream == Stream::out ? stdout : stderr;
  const std::wstring wide = con::utf8_to_utf16(utf8);
  Gathered& g = gathered_of(stream);
  if (is_terminal(stream)) {
    if (g.on) {
      g.wide += wide;
      // The size counts UTF-16 units of two bytes, so 32768 of them make the 64 KiB piece.
      if (g.wide.size() >= kHeldPiece / 2) write_gathered(stream);
      return;
    }
    std::fflush(file);
    DWORD done = 0;
    WriteConsoleW(handle_of(stream), wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
    return;
  }
  const int len = static_cast<int>(wide.size());
  // With no buffer the call only returns the bytes needed. The length is given, so no ending NUL
  // is counted; empty text gives 0 and skips the second call.
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), len, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), len, bytes.data(), n, nullptr, nullptr);
  if (g.on) {
    g.bytes += bytes;
    if (g.bytes.size() >= kHeldPiece) write_gathered(stream);
    return;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), file);
}

bool is_terminal(Stream stream) {
  DWORD mode = 0;
  // The call succeeds only on a console handle, so a file or pipe gives false.
  return GetConsoleMode(handle_of(stream), &mode) != 0;
}

bool terminal_takes_sequences() {
  DWORD mode = 0;
  HANDLE out = handle_of(Stream::out);
  if (!GetConsoleMode(out, &mode)) return false;
  // The flag is added to the current mode to keep the other settings; a console that does not know
  // it refuses, which gives false.
  return SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

int terminal_columns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(handle_of(Stream::out), &info)) return 0;
  // Both edges are inclusive: a window from column 0 to 79 is 80 wide.
  return info.srWindow.Right - info.srWindow.Left + 1;
}

std::string arg_text(std::string_view arg) { return std::string(arg); }

std::optional<std::string> arg_gbk(std::string_view arg) { return con::utf8_to_gbk(arg); }

std::string last_reason() { return con::system_reason(errno); }

bool finish() {
  // Gathered bytes must reach stdio first, so that the flush and the error flag cover them too;
  // ferror also remembers earlier failed writes.
  write_gathered(Stream::out);
  const bool ok = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (!ok) put(Stream::err, "quarvelo: " + trf("无法写出到标准输出：{1}", {last_reason()}) + "\n");
  return ok;
}

}  // namespace text_out
