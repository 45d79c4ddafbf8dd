// Text of the commands on standard output and standard error, in the terminal's encoding, and
// the command line's words and paths in the platform's own form. The only code of the commands
// that knows the platform.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace text_out {

enum class Stream { out, err };

// Writes UTF-8 text, encoded for where the stream goes (a GBK terminal gets GBK).
void put(Stream stream, std::string_view utf8);

// The stream is a terminal (a console on Windows).
bool is_terminal(Stream stream);

// Standard output is a terminal that takes the usual sequences (colours, column moves); on
// Windows this turns the console's handling of them on.
bool terminal_takes_sequences();

// The columns of the terminal standard output goes to; 0 when it is no terminal or does not say.
int terminal_columns();

// A word of the command line, as UTF-8 for messages.
std::string arg_text(std::string_view arg);

// A word of the command line as the GBK bytes of a level name; nothing when it has a
// character GBK lacks.
std::optional<std::string> arg_gbk(std::string_view arg);

// Why the last call failed (errno), as UTF-8 text in the user's language.
std::string last_reason();

// Flushes standard output; false, after a message on standard error, when anything written to
// it was lost (a full disk, a closed pipe).
bool finish();

// From hold() to release(), what is put to the stream is gathered and written in pieces of
// 64 KiB, each line encoded as put() encodes it, instead of in one write a line (standard error
// has no buffer; a terminal's standard output one of a line): for commands that may write a
// great many lines. release() writes what is left; finish() releases standard output first.
void hold(Stream stream);
void release(Stream stream);

// Holds the stream while it lives.
class Held {
 public:
  explicit Held(Stream stream) : stream_(stream) { hold(stream_); }
  ~Held() { release(stream_); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  Stream stream_;
};

}  // namespace text_out
