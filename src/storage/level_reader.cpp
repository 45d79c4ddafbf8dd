// The level record reader's syntax, a state machine over the bytes as they come: a record is
// the 17 lines after the file's first, empty line. After a fault the reader looks at the shape
// of each line until the next record's head, so a fault inside a record costs that record alone
// however many lines it lost or gained. The quick ways through the common lines are in
// level_reader_fast.cpp, the checks of a whole record in level_checks.cpp.
#include "storage/level_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "level/level_format.h"
#include "storage/level_checks.h"

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 16;
constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// White space inside a line; a LF always ends the line.
bool is_blank(unsigned char b) { return b == ' ' || b == '\t' || b == '\v' || b == '\f' || b == '\r'; }
bool is_digit(unsigned char b) { return b >= '0' && b <= '9'; }

bool editor_terrain(std::int32_t code) {
  return code == kEmpty || code == kSteel || code == kBrick || code == kRiver || code == kForest;
}

}  // namespace

std::string hex_byte(unsigned char b) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string("\\x") + digits[b >> 4] + digits[b & 15];
}

std::string shown_bytes(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (b < 0x20 || b == 0x7F) {
        out += hex_byte(b);
      } else {
        out += static_cast<char>(b);
      }
      ++i;
      continue;
    }
    // A whole UTF-8 sequence of a printable character passes; anything else byte by byte.
    const std::size_t len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    bool whole = len > 0 && i + len <= text.size();
    for (std::size_t k = 1; whole && k < len; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (whole && len == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) whole = false;  // C1 controls
    if (whole && len == 3) {
      const auto t = static_cast<unsigned char>(text[i + 1]);
      whole = !(b == 0xE0 && t < 0xA0) && !(b == 0xED && t >= 0xA0);  // overlong, surrogates
    }
    if (whole && len == 4) {
      const auto t = static_cast<unsigned char>(text[i + 1]);
      whole = !(b == 0xF0 && t < 0x90) && !(b == 0xF4 && t >= 0x90);
    }
    if (whole) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      out += hex_byte(b);
      ++i;
    }
  }
  return out;
}

LevelReader::LevelReader(Source source, Sink sink)
    : source_(std::move(source)), sink_(std::move(sink)), buffer_(kBufferSize) {}

const std::string* LevelReader::record_name() const {
  return name_whole_ && out_ != nullptr ? &out_->level.name : nullptr;
}

std::size_t LevelReader::held_bytes() const {
  std::size_t held =
      buffer_.size() + pending_.capacity() * sizeof(Diagnostic) + skip_text_.capacity() + candidate_name_.capacity();
  for (const Diagnostic& d : pending_) held += d.text.capacity();
  return held;
}

int LevelReader::expected_values() const {
  if (rec_line_ == kTerrainLine) return kTerrainValues;
  return rec_line_ < kFirstBaseLine ? kTankValues : kBaseValues;
}

bool LevelReader::next(ReadLevel& out) {
  ready_ = false;
  out_ = &out;
  while (!ready_) {
    if (phase_ == Phase::done) return false;
    if (pos_ == len_) {
      const std::ptrdiff_t got = source_(buffer_.data(), buffer_.size());
      if (got < 0) {
        read_failed_ = true;
        phase_ = Phase::done;
        return false;
      }
      if (got == 0) {
        end_of_bytes(out);
        continue;
      }
      pos_ = 0;
      len_ = static_cast<std::size_t>(got);
    }
    const auto* base = reinterpret_cast<const unsigned char*>(buffer_.data());
    const unsigned char* p = base + pos_;
    const unsigned char* end = base + len_;
    while (p < end && !ready_) {
      std::int64_t cr_col = 0;
      if (phase_ == Phase::values && rec_line_ != kTerrainLine && sub_ == Sub::value_start &&
          count_ == 0 && !pending_cr_ && fast_line(p, end, expected_values(), cr_col)) {
        line_end(cr_col, true, out);
        continue;
      }
      if (phase_ == Phase::values && rec_line_ == kTerrainLine && !pending_cr_) {
        // Between two values of the terrain line: the common case goes the quick way.
        if (sub_ == Sub::in_value && *p == ' ') end_value(out);
        if (phase_ == Phase::values && sub_ == Sub::after_value) {
          fast_terrain(p, end, out);
          if (p == end) break;
        }
      }
      feed_byte(*p++, out);
    }
    pos_ = static_cast<std::size_t>(p - base);
  }
  return true;
}

void LevelReader::feed_byte(unsigned char b, ReadLevel& out) {
  if (b == '\r') {
    // It ends the line if a LF follows; otherwise it is white space like any other.
    if (pending_cr_) ordinary('\r', cr_col_, out);
    pending_cr_ = true;
    cr_col_ = col_++;
    return;
  }
  if (pending_cr_) {
    pending_cr_ = false;
    if (b == '\n') {
      line_end(cr_col_, true, out);
      return;
    }
    ordinary('\r', cr_col_, out);
  }
  if (b == '\n') {
    line_end(col_, false, out);
    return;
  }
  ordinary(b, col_++, out);
}

void LevelReader::ordinary(unsigned char b, std::int64_t col, ReadLevel& out) {
  switch (phase_) {
    case Phase::file_start:
      // A byte-order mark, which some editors put before UTF-8 text, stands for nothing.
      if (line_ == 1 && bom_ < 3 && col == bom_ + 1 && b == kByteOrderMark[bom_]) {
        if (++bom_ == 3) warn(1, 1, ReadFault::byte_order_mark);
        return;
      }
      // The first line should be empty; taken as the first record's name line instead.
      start_record(out);
      fail(line_, 1, ReadFault::no_blank_start);
      return;
    case Phase::record_start:
      if (blank_pending_) {
        warn(blank_line_, 1, ReadFault::extra_blank);
        blank_pending_ = false;
      }
      start_record(out);
      [[fallthrough]];
    case Phase::name:
      if (out.level.name.size() >= kNameMax) {
        fail(line_, col, ReadFault::name_too_long, static_cast<std::int64_t>(kNameMax));
        return;
      }
      if (is_blank(b) && name_blank_col_ == 0) name_blank_col_ = col;
      out.level.name += static_cast<char>(b);
      return;
    case Phase::values:
      value_byte(b, col, out);
      return;
    case Phase::skip:
      skip_byte(b);
      return;
    case Phase::done:
      return;
  }
}

void LevelReader::value_byte(unsigned char b, std::int64_t col, ReadLevel& out) {
  const bool blank = is_blank(b);
  switch (sub_) {
    case Sub::after_value:
      if (b == ' ') {
        blank_col_ = col;
        sub_ = Sub::value_start;
      } else if (blank) {
        fail(line_, col, ReadFault::separator, b);
      } else {
        // Only the terrain line starts here: each of its values follows a blank.
        fail(line_, col, ReadFault::terrain_space);
      }
      return;
    case Sub::value_start:
      if (blank) {
        if (b != ' ') {
          fail(line_, col, ReadFault::separator, b);
        } else if (count_ == 0 && rec_line_ != kTerrainLine) {
          fail(line_, col, ReadFault::leading_space);
        } else {
          fail(line_, col, ReadFault::one_space);
        }
        return;
      }
      if (count_ == expected_values()) {
        fail(line_, col, ReadFault::too_many_values, expected_values());
        return;
      }
      value_col_ = col;
      negative_ = b == '-';
      digits_ = 0;
      magnitude_ = 0;
      sub_ = Sub::in_value;
      if (b == '-' || b == '+') return;
      [[fallthrough]];
    case Sub::in_value:
      if (blank) {
        end_value(out);
        if (phase_ == Phase::values) value_byte(b, col, out);
        return;
      }
      if (!is_digit(b)) {
        fail(line_, value_col_, ReadFault::not_integer);
        return;
      }
      ++digits_;
      // Held just past the 32-bit range, which is all the range check needs.
      magnitude_ = std::min<std::int64_t>(magnitude_ * 10 + (b - '0'), std::int64_t{1} << 32);
      return;
  }
}

void LevelReader::end_value(ReadLevel& out) {
  if (digits_ == 0) {
    fail(line_, value_col_, ReadFault::not_integer);
    return;
  }
  const std::int64_t v = negative_ ? -magnitude_ : magnitude_;
  if (v < INT32_MIN || v > INT32_MAX) {
    fail(line_, value_col_, ReadFault::out_of_range);
    return;
  }
  const auto value = static_cast<std::int32_t>(v);
  if (rec_line_ == kTerrainLine) {
    (&out.level.map_down[0][0])[count_] = value;
    if (!editor_terrain(value)) {
      if (terrain_warnings_ < kTerrainWarningsShown) {
        pending_.push_back({false, line_, value_col_, ReadFault::terrain_code, value});
      } else if (terrain_warnings_ == kTerrainWarningsShown) {
        more_line_ = line_;
        more_col_ = value_col_;
      }
      ++terrain_warnings_;
    }
  } else {
    values_[count_] = value;
    value_cols_[count_] = value_col_;
  }
  ++count_;
  sub_ = Sub::after_value;
}

void LevelReader::line_end(std::int64_t col, bool crlf, ReadLevel& out) {
  // Columns count bytes, so the line end's offset follows from where its line started.
  term_ = line_start_ + col - 1;
  if (!crlf && !warned_lf_) {
    warned_lf_ = true;
    warn(line_, col, ReadFault::lf_only);
  }
  switch (phase_) {
    case Phase::file_start:
      if (bom_ > 0 && bom_ < 3) {
        // Only the start of a byte-order mark.
        start_record(out);
        fail(1, 1, ReadFault::no_blank_start);
        skip_line_end(col, crlf);
        break;
      }
      phase_ = Phase::record_start;
      break;
    case Phase::record_start:
      // An empty line where a name belongs.
      if (!blank_pending_) {
        blank_pending_ = true;
        blank_line_ = line_;
      }
      break;
    case Phase::name:
      if (name_blank_col_ != 0) pending_.push_back({false, line_, name_blank_col_, ReadFault::name_blank});
      if (utf8_not_gbk(out.level.name))
        pending_.push_back({false, line_, 1, ReadFault::name_utf8});
      name_whole_ = true;
      out.name_end = term_;
      rec_line_ = kFirstTankLine;
      start_line();
      phase_ = Phase::values;
      break;
    case Phase::values:
      finish_line(col, out);
      if (phase_ == Phase::skip) skip_line_end(col, crlf);  // the fault was at this line end
      break;
    case Phase::skip:
      skip_line_end(col, crlf);
      break;
    case Phase::done:
      break;
  }
  ++line_;
  col_ = 1;
  prev_term_ = term_;
  line_start_ = term_ + (crlf ? 2 : 1);
  if (resync_) resync(out);
}

// After an error: the record is unreadable to its end, wherever that is. Each line from here on
// is looked at for its shape only.
void LevelReader::begin_skip() {
  const bool in_values = phase_ == Phase::values;
  phase_ = Phase::skip;
  skip_ = SkipLine{};
  skip_.partial = true;
  skip_.words = in_values ? count_ : 0;
  skip_text_.clear();
  prev_shape_ = Shape::other;
}

void LevelReader::skip_byte(unsigned char b) {
  ++skip_.bytes;
  if (skip_.bytes <= kNameMax) skip_text_ += static_cast<char>(b);
  if (is_blank(b)) {
    skip_.in_word = false;
    skip_.blanks = true;
    skip_.numeric = skip_.numeric && b == ' ';
    return;
  }
  if (!skip_.in_word) ++skip_.words;
  skip_.in_word = true;
  skip_.numeric = skip_.numeric && (is_digit(b) || b == '-' || b == '+');
}

// The shape of the line that ends here decides whether the next record starts: a name line is
// one word after an empty line (the file's first) or after a terrain line. The record is read
// from that name on as any record is, so a record whose own lines are damaged too is still
// counted and its fault told. A line of many values is a terrain line even when some of them
// are missing, so a record whose terrain line is damaged still ends there.
void LevelReader::skip_line_end(std::int64_t col, bool crlf) {
  const Shape shape = skip_shape(col);
  if ((prev_shape_ == Shape::empty || prev_shape_ == Shape::terrain) && shape == Shape::word) {
    resync_ = true;
    candidate_name_ = skip_text_;
    candidate_line_ = line_;
    candidate_end_col_ = col;
    candidate_crlf_ = crlf;
    candidate_start_ = line_start_;
    candidate_prev_term_ = prev_term_;
  }
  prev_shape_ = shape;
  skip_ = SkipLine{};
  skip_text_.clear();
}

LevelReader::Shape LevelReader::skip_shape(std::int64_t col) const {
  if (skip_.words >= kCols) return Shape::terrain;
  // A line that the fault was found at the end of: empty when it ends where it starts.
  if (skip_.partial) return col == 1 ? Shape::empty : Shape::other;
  if (skip_.bytes == 0) return Shape::empty;
  if (skip_.words == 1 && !skip_.blanks && skip_.bytes <= kNameMax) return Shape::word;
  return Shape::other;
}

// The name line just looked at is the head of the next record: it is read from its name line
// as any record is.
void LevelReader::resync(ReadLevel& out) {
  resync_ = false;
  line_ = candidate_line_;
  line_start_ = candidate_start_;
  prev_term_ = candidate_prev_term_;
  start_record(out);
  out.level.name = candidate_name_;
  col_ = static_cast<std::int64_t>(candidate_name_.size()) + 1;
  line_end(candidate_end_col_, candidate_crlf_, out);
}

void LevelReader::end_of_bytes(ReadLevel& out) {
  if (pending_cr_) {
    // A CR at the very end: the line end it began lost its LF. It ends the last line without
    // starting another, so what is missing is placed just after it.
    pending_cr_ = false;
    const std::int64_t last_line = line_;
    line_end(cr_col_, true, out);
    line_ = last_line;
    col_ = cr_col_ + 1;
  }
  switch (phase_) {
    case Phase::file_start:
      if (bom_ > 0 && bom_ < 3) {
        // Only the start of a byte-order mark.
        start_record(out);
        fail(1, 1, ReadFault::no_blank_start);
      }
      break;
    case Phase::skip:
      // The last line, without a line end, is a record's name: that record was cut off there.
      if ((prev_shape_ == Shape::empty || prev_shape_ == Shape::terrain) && skip_shape(col_) == Shape::word) {
        const std::string name = skip_text_;
        start_record(out);
        out.level.name = name;
        fail(line_, col_, ReadFault::incomplete);
      }
      break;
    case Phase::done:
      break;
    case Phase::record_start:
      if (records_ > 0) {
        warn(terrain_end_line_, terrain_end_col_, ReadFault::extra_line_end);
      } else if (blank_pending_) {
        warn(blank_line_, 1, ReadFault::extra_blank);
      }
      break;
    case Phase::name:
      fail(line_, col_, ReadFault::incomplete);
      break;
    case Phase::values:
      if (rec_line_ == kTerrainLine && sub_ == Sub::in_value) end_value(out);
      if (phase_ != Phase::values) break;
      if (rec_line_ == kTerrainLine && count_ == kTerrainValues && sub_ == Sub::after_value) {
        out.end = line_start_ + col_ - 1;
        finish_record(out);
      } else if (rec_line_ == kTerrainLine && count_ == kTerrainValues) {
        fail(line_, blank_col_, ReadFault::trailing_space);
      } else {
        fail(line_, col_, ReadFault::incomplete);
      }
      break;
  }
  phase_ = Phase::done;
}

void LevelReader::start_record(ReadLevel& out) {
  ++records_;
  out.number = records_;
  out.line = line_;
  out.head = prev_term_;
  out.name_begin = line_start_;
  out.name_end = out.end = -1;
  out.level.name.clear();
  name_whole_ = false;
  phase_ = Phase::name;
  rec_line_ = 0;
  name_blank_col_ = 0;
  pending_.clear();
  terrain_warnings_ = 0;
}

void LevelReader::start_line() {
  count_ = 0;
  sub_ = rec_line_ == kTerrainLine ? Sub::after_value : Sub::value_start;
}

void LevelReader::finish_line(std::int64_t col, ReadLevel& out) {
  if (sub_ == Sub::in_value) {
    end_value(out);
    if (phase_ != Phase::values) return;
  }
  const int want = expected_values();
  if (sub_ == Sub::value_start && count_ == want) {
    fail(line_, blank_col_, ReadFault::trailing_space);
    return;
  }
  if (count_ < want) {
    fail(line_, col, ReadFault::value_count, count_, want);
    return;
  }
  if (rec_line_ < kFirstBaseLine) {
    const int i = rec_line_ - kFirstTankLine;
    tank& t = i == 0 ? out.level.play1 : i == 1 ? out.level.play2 : out.level.enemy[i - 2];
    for (int k = 0; k < kTankValues; ++k) t.*kTankLineOrder[k] = values_[k];
    std::copy(value_cols_, value_cols_ + kTankValues, places_.cols[rec_line_ - kFirstTankLine]);
  } else if (rec_line_ < kTerrainLine) {
    base& b = out.level.jidi[rec_line_ - kFirstBaseLine];
    for (int k = 0; k < kBaseValues; ++k) b.*kBaseLineOrder[k] = values_[k];
    std::copy(value_cols_, value_cols_ + kBaseValues, places_.cols[rec_line_ - kFirstTankLine]);
  } else {
    terrain_end_line_ = line_;
    terrain_end_col_ = col;
    out.end = term_;
    finish_record(out);
    return;
  }
  ++rec_line_;
  start_line();
}

// The record is whole: the warnings about what the editor never writes, in the order of their
// places in the file.
void LevelReader::finish_record(ReadLevel& out) {
  places_.name_line = out.line;
  record_warnings(out.level, places_, pending_);
  if (terrain_warnings_ > kTerrainWarningsShown)
    pending_.push_back({false, more_line_, more_col_, ReadFault::more_terrain, terrain_warnings_ - kTerrainWarningsShown});
  std::stable_sort(pending_.begin(), pending_.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  for (const Diagnostic& d : pending_) {
    ++warnings_;
    if (sink_) sink_(d);
  }
  pending_.clear();
  phase_ = Phase::record_start;
  blank_pending_ = false;
  ready_ = true;
}

void LevelReader::fail(std::int64_t line, std::int64_t col, ReadFault what, std::int64_t a, std::int64_t b) {
  ++errors_;
  if (sink_) sink_(Diagnostic{true, line, col, what, a, b});
  pending_.clear();
  terrain_warnings_ = 0;
  begin_skip();
}

void LevelReader::warn(std::int64_t line, std::int64_t col, ReadFault what) {
  ++warnings_;
  if (sink_) sink_(Diagnostic{false, line, col, what});
}

LevelReader::Source bytes_source(std::string_view bytes, std::size_t piece) {
  return [bytes, piece, at = std::size_t{0}](char* buf, std::size_t size) mutable -> std::ptrdiff_t {
    const std::size_t take = std::min({size, piece, bytes.size() - at});
    if (take > 0) std::memcpy(buf, bytes.data() + at, take);
    at += take;
    return static_cast<std::ptrdiff_t>(take);
  };
}

LevelReader::Source file_source(std::FILE* file) {
  return [file](char* buf, std::size_t size) -> std::ptrdiff_t {
    const std::size_t got = std::fread(buf, 1, size, file);
    if (got == 0 && std::ferror(file)) return -1;
    return static_cast<std::ptrdiff_t>(got);
  };
}

ReadAll read_all_levels(std::string_view bytes) {
  ReadAll all;
  LevelReader reader(bytes_source(bytes), [&](const Diagnostic& d) { all.diagnostics.push_back(d); });
  ReadLevel level;
  while (reader.next(level)) all.levels.push_back(level);
  all.records = reader.records();
  return all;
}
