// The level record reader: every record of a level file back as a level, field for field as the
// writer wrote it, with diagnostics in the form compilers use for what it cannot read (errors)
// and for what the editor never writes (warnings). It streams: it holds one buffer of bytes and
// one record whatever the size of the file, so a file of any length reads in time linear in it.
// An error costs its own record only: the reader finds the next record by the shape of the
// lines (a terrain line ends a record; a record starts with an empty line or a terrain line,
// then a one-word name line), so every record keeps the number it was written with, and one
// whose own lines are damaged too is still counted, with its fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "level/level_data.h"
#include "level/level_format.h"
#include "storage/level_checks.h"

// What the reader found, with the values named for each; the layers that speak to the user word
// it (editor/storage_words.h).
enum class ReadFault : std::uint8_t {
  worded,           // a reader of other files (the replays) has its words in `text`
  // Errors.
  no_blank_start,   // the file does not start with an empty line
  name_too_long,    // a name line longer than `a` bytes
  separator,        // byte `a` where a space belongs
  terrain_space,    // a terrain value without its space before it
  leading_space,    // a space at the start of a line
  one_space,        // more than one space between values
  too_many_values,  // more than `a` values on a line
  not_integer,      // no decimal integer where a value belongs
  out_of_range,     // a value beyond 32 bits
  incomplete,       // the file ends inside a record
  trailing_space,   // a space at the end of a line
  value_count,      // `a` values on a line that wants `b`
  // Warnings.
  byte_order_mark,  // a UTF-8 byte-order mark at the start (skipped)
  extra_blank,      // an empty line more
  terrain_code,     // terrain code `a` that the editor never writes
  more_terrain,     // `a` more such codes in the record
  lf_only,          // a line end of LF alone
  name_blank,       // white space in the name
  name_utf8,        // a name in UTF-8, not GBK
  extra_line_end,   // a line end more after the last terrain line
  live_value,       // a live field of `a`, neither 0 nor 1
  centre_range,     // a live tank's centre (row `a`, column `b`) outside the placing range
  players_close,    // the two players' tanks too close: the distance squared is `a`
};

struct Diagnostic {
  Diagnostic() = default;
  Diagnostic(bool error, std::int64_t line, std::int64_t column, ReadFault what, std::int64_t a = 0, std::int64_t b = 0)
      : error(error), line(line), column(column), what(what), a(a), b(b) {}

  bool error = false;     // an error makes its record unreadable; a warning does not
  std::int64_t line = 0;  // from 1
  std::int64_t column = 0;  // from 1, in bytes
  ReadFault what = ReadFault::worded;
  std::int64_t a = 0, b = 0;  // the values the fault names
  std::string text;           // ReadFault::worded: the message, UTF-8
  bool operator==(const Diagnostic&) const = default;
};

// UTF-8 text that may hold bytes of a file, safe to show on a terminal: control bytes (a tab
// and a line end too) and bytes that are no UTF-8 written as \xNN, as the reader's own
// messages write a byte they cannot take.
std::string shown_bytes(std::string_view text);

// A byte as the messages write one they cannot take: \xAB.
std::string hex_byte(unsigned char b);

struct ReadLevel {
  std::int64_t number = 0;  // 1 for the file's first record; unreadable records are counted too
  std::int64_t line = 0;  // the line of its name
  // Where its bytes lie, as offsets from the start of the bytes read: the line end before its
  // name line, its name line's first byte and line end, and the end of its terrain line (its
  // line end, or the end of the bytes). A line end is a LF, or the CR of a CR LF.
  std::int64_t head = -1, name_begin = -1, name_end = -1, end = -1;
  LevelData level;
};

class LevelReader {
 public:
  // Puts up to `size` bytes into `buf`: how many, 0 at the end of the bytes, -1 when reading
  // failed.
  using Source = std::function<std::ptrdiff_t(char* buf, std::size_t size)>;
  using Sink = std::function<void(const Diagnostic&)>;

  // The largest name line read; a longer one is an error, so that no line costs more memory.
  static constexpr std::size_t kNameMax = 4096;
  // Terrain warnings given one by one in a record; the rest are counted in one more line.
  static constexpr int kTerrainWarningsShown = 10;

  LevelReader(Source source, Sink sink);

  // The next readable record; false at the end of the bytes or when reading failed. The
  // diagnostics up to it have gone to the sink.
  bool next(ReadLevel& out);

  bool read_failed() const { return read_failed_; }
  std::int64_t records() const { return records_; }  // met so far, readable or not
  std::int64_t errors() const { return errors_; }
  std::int64_t warnings() const { return warnings_; }
  // While the sink takes a record's error: the record's name when its name line was read whole,
  // or null.
  const std::string* record_name() const;
  // What the reader holds in memory now, beside the record it fills: for the bound on it.
  std::size_t held_bytes() const;

 private:
  enum class Phase { file_start, record_start, name, values, skip, done };
  enum class Sub { value_start, in_value, after_value };
  // The shape of a line read while looking for the next record.
  enum class Shape { empty, word, terrain, other };

  void feed_byte(unsigned char b, ReadLevel& out);
  void ordinary(unsigned char b, std::int64_t col, ReadLevel& out);
  void value_byte(unsigned char b, std::int64_t col, ReadLevel& out);
  void end_value(ReadLevel& out);
  void line_end(std::int64_t col, bool crlf, ReadLevel& out);
  void begin_skip();
  void skip_byte(unsigned char b);
  void skip_line_end(std::int64_t col, bool crlf);
  Shape skip_shape(std::int64_t col) const;
  void resync(ReadLevel& out);
  void end_of_bytes(ReadLevel& out);
  void start_record(ReadLevel& out);
  void start_line();
  void finish_line(std::int64_t col, ReadLevel& out);
  void finish_record(ReadLevel& out);
  void fail(std::int64_t line, std::int64_t col, ReadFault what, std::int64_t a = 0, std::int64_t b = 0);
  void warn(std::int64_t line, std::int64_t col, ReadFault what);
  bool fast_line(const unsigned char*& p, const unsigned char* end, int want, std::int64_t& cr_col);
  void fast_terrain(const unsigned char*& p, const unsigned char* end, ReadLevel& out);
  int expected_values() const;

  Source source_;
  Sink sink_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0, len_ = 0;
  bool read_failed_ = false;
  bool ready_ = false;  // a record was completed by the last bytes fed

  std::int64_t records_ = 0, errors_ = 0, warnings_ = 0;
  bool warned_lf_ = false;
  int bom_ = 0;  // bytes of a UTF-8 byte-order mark met at the start
  const ReadLevel* out_ = nullptr;  // the record being filled
  bool name_whole_ = false;  // its name line was read to its end

  Phase phase_ = Phase::file_start;
  std::int64_t line_ = 1, col_ = 1;  // where the next byte is
  // Offsets: the first byte of the line being read, the line end of the one before it, and the
  // line end that line_end() is at.
  std::int64_t line_start_ = 0, prev_term_ = -1, term_ = -1;
  bool pending_cr_ = false;  // a CR was read; a LF next makes both one line end
  std::int64_t cr_col_ = 0;
  std::int64_t terrain_end_line_ = 0, terrain_end_col_ = 0;  // the last terrain line's end
  bool blank_pending_ = false;  // empty lines where a name belongs, from blank_line_ on
  std::int64_t blank_line_ = 0;

  // The record being read.
  int rec_line_ = 0;  // 0 the name line, then the tank, base and terrain lines
  std::int64_t name_blank_col_ = 0;  // the first white space in the name, or 0
  Sub sub_ = Sub::value_start;
  int count_ = 0;  // values completed on this line
  std::int64_t value_col_ = 0, blank_col_ = 0;
  bool negative_ = false;
  int digits_ = 0;
  std::int64_t magnitude_ = 0;
  std::int32_t values_[8] = {};
  std::int64_t value_cols_[8] = {};
  RecordPlaces places_;  // where each value of the record's lines is
  std::vector<Diagnostic> pending_;  // the record's warnings, given once it is whole
  int terrain_warnings_ = 0;
  std::int64_t more_line_ = 0, more_col_ = 0;  // the first terrain warning not given alone

  // Looking for the next record after an error: the line being read and the lines before it.
  struct SkipLine {
    bool partial = false;  // the fault was in this line: only its count of words tells
    std::size_t bytes = 0;
    std::int64_t words = 0;
    bool in_word = false, blanks = false, numeric = true;
  } skip_;
  Shape prev_shape_ = Shape::other;
  std::string skip_text_;  // the line's first bytes: a name to read again
  // The name line of the next record, found while looking: read again from it.
  std::string candidate_name_;
  std::int64_t candidate_line_ = 0, candidate_end_col_ = 0;
  std::int64_t candidate_start_ = 0, candidate_prev_term_ = -1;
  bool candidate_crlf_ = false;
  bool resync_ = false;  // a record was found; read it from its name line
};

// A source over bytes held in memory, handed out in pieces of at most `piece` bytes.
LevelReader::Source bytes_source(std::string_view bytes, std::size_t piece = 1 << 16);

// Opens a level file for reading, in binary; `path` is in the platform's own form (the
// locale's bytes on POSIX, UTF-8 on Windows). Null, with errno set, when it cannot be opened;
// null with `*not_regular` set when something other than a regular file (a directory, a fifo,
// a device) has that name. The open never waits.
std::FILE* open_read(const std::string& path, bool* not_regular = nullptr);

// A source over an open file.
LevelReader::Source file_source(std::FILE* file);

// Every readable record and every diagnostic of bytes held in memory.
struct ReadAll {
  std::vector<ReadLevel> levels;
  std::vector<Diagnostic> diagnostics;
  std::int64_t records = 0;
};
ReadAll read_all_levels(std::string_view bytes);
