// The level record reader, a state machine over the bytes as they come: a record is the 17
// lines after the file's first, empty line, so a fault inside a record costs that record alone
// and the reader goes on with the next. The terrain line, nearly all of a file, is taken four
// one-digit values at a time where it has the editor's own codes.
#include "storage/level_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "storage/level_format.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUARVELO_READER_SSE2 1
#endif

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 16;

// White space inside a line; a LF always ends the line.
bool is_blank(unsigned char b) { return b == ' ' || b == '\t' || b == '\v' || b == '\f' || b == '\r'; }
bool is_digit(unsigned char b) { return b >= '0' && b <= '9'; }

bool editor_terrain(std::int32_t code) {
  return code == kEmpty || code == kSteel || code == kBrick || code == kRiver || code == kForest;
}

std::string hex_byte(unsigned char b) {
  static const char digits[] = "0123456789ABCDEF";
  return std::string("\\x") + digits[b >> 4] + digits[b & 15];
}

std::string separator_message(unsigned char b) {
  return "这里应为一个空格，而不是 " + hex_byte(b);
}

std::string n(std::int64_t v) { return std::to_string(v); }

}  // namespace

std::string diagnostic_text(std::string_view file, const Diagnostic& d) {
  std::string out(file);
  out += ':' + n(d.line) + ':' + n(d.column) + ": ";
  out += d.error ? "错误：" : "警告：";
  out += d.message;
  return out;
}

LevelReader::LevelReader(Source source, Sink sink)
    : source_(std::move(source)), sink_(std::move(sink)), buffer_(kBufferSize) {}

std::size_t LevelReader::held_bytes() const {
  std::size_t held = buffer_.size() + pending_.capacity() * sizeof(Diagnostic);
  for (const Diagnostic& d : pending_) held += d.message.capacity();
  return held;
}

int LevelReader::expected_values() const {
  if (rec_line_ == kTerrainLine) return kTerrainValues;
  return rec_line_ < kFirstBaseLine ? kTankValues : kBaseValues;
}

bool LevelReader::next(ReadLevel& out) {
  ready_ = false;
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
      if (phase_ == Phase::values && rec_line_ != kTerrainLine && sub_ == Sub::value_start &&
          count_ == 0 && !pending_cr_ && fast_line(p, end, out)) {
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

// Values " d d d d ..." of one digit each, every one a code the editor writes, followed by the
// blank, CR or LF that ends the last of them: stored eight (or four) at a time. Anything else is
// left to the byte-by-byte path, which also finds every fault.
void LevelReader::fast_terrain(const unsigned char*& p, const unsigned char* end, ReadLevel& out) {
  if constexpr (std::endian::native != std::endian::little) return;
  std::int32_t* cells = &out.level.map_down[0][0];
  auto ends_value = [](unsigned char b) { return b == ' ' || b == '\r' || b == '\n'; };
#ifdef QUARVELO_READER_SSE2
  // Each 16-bit lane is a blank and a digit; as a number, 0x3020 apart from the digit's value
  // times 256.
  const __m128i pattern = _mm_set1_epi16(0x3020);
  const __m128i zero = _mm_setzero_si128();
  const __m128i six = _mm_set1_epi16(6);
  const __m128i three = _mm_set1_epi16(3);
  while (end - p >= 17 && count_ + 8 <= kTerrainValues) {
    const __m128i t = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), pattern);
    const __m128i d = _mm_srli_epi16(t, 8);
    const __m128i blanks = _mm_cmpeq_epi16(_mm_slli_epi16(t, 8), zero);
    const __m128i codes = _mm_andnot_si128(_mm_cmpeq_epi16(d, three), _mm_cmplt_epi16(d, six));
    if (_mm_movemask_epi8(_mm_and_si128(blanks, codes)) != 0xFFFF || !ends_value(p[16])) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + count_), _mm_unpacklo_epi16(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + count_ + 4), _mm_unpackhi_epi16(d, zero));
    count_ += 8;
    p += 16;
    col_ += 16;
  }
#endif
  while (end - p >= 9 && count_ + 4 <= kTerrainValues) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    const std::uint64_t t = x ^ 0x3020302030203020ull;  // blanks to 0, digits to their values
    if (t & 0x00FF00FF00FF00FFull) break;                 // a byte where a blank belongs
    const std::uint64_t d = t >> 8;                       // the four values, one per 16 bits
    if ((d + 0x007A007A007A007Aull) & 0xFF80FF80FF80FF80ull) break;  // not 0 to 5
    const std::uint64_t three = d ^ 0x0003000300030003ull;
    if ((three - 0x0001000100010001ull) & ~three & 0x8000800080008000ull) break;  // a 3
    if (!ends_value(p[8])) break;
    cells[count_] = static_cast<std::int32_t>(d & 0xFF);
    cells[count_ + 1] = static_cast<std::int32_t>((d >> 16) & 0xFF);
    cells[count_ + 2] = static_cast<std::int32_t>((d >> 32) & 0xFF);
    cells[count_ + 3] = static_cast<std::int32_t>((d >> 48) & 0xFF);
    count_ += 4;
    p += 8;
    col_ += 8;
  }
}

// A whole tank or base line as the writer writes it, when all of it and its CR LF are in the
// buffer: values of up to nine digits, each after one blank. Anything else (a sign, a longer
// value, another separator, a line cut by the buffer's end) is left to the byte-by-byte path,
// from the start of the line.
bool LevelReader::fast_line(const unsigned char*& p, const unsigned char* end, ReadLevel& out) {
  const int want = expected_values();
  const unsigned char* q = p;
  for (int k = 0;;) {
    const unsigned char* first = q;
    std::int32_t v = 0;
    while (q < end && is_digit(*q) && q - first < 9) v = v * 10 + (*q++ - '0');
    if (q == first || q + 1 >= end || is_digit(*q)) return false;
    values_[k] = v;
    value_cols_[k] = col_ + (first - p);
    ++k;
    if (*q == ' ' && k < want) {
      ++q;
      continue;
    }
    if (*q != '\r' || q[1] != '\n' || k != want) return false;
    count_ = want;
    sub_ = Sub::after_value;
    const std::int64_t cr_col = col_ + (q - p);
    p = q + 2;
    line_end(cr_col, true, out);
    return true;
  }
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
      // The first line should be empty; taken as the first record's name line instead.
      start_record(out);
      fail(line_, 1, "文件应以一个空行开始");
      return;
    case Phase::record_start:
      if (blank_pending_) {
        warn(blank_line_, 1, "多余的空行");
        blank_pending_ = false;
      }
      start_record(out);
      [[fallthrough]];
    case Phase::name:
      if (out.level.name.size() >= kNameMax) {
        fail(line_, col, "关卡名太长（超过 " + n(kNameMax) + " 字节）");
        return;
      }
      if (is_blank(b) && name_blank_col_ == 0) name_blank_col_ = col;
      out.level.name += static_cast<char>(b);
      return;
    case Phase::values:
      value_byte(b, col, out);
      return;
    case Phase::skip:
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
        fail(line_, col, separator_message(b));
      } else {
        // Only the terrain line starts here: each of its values follows a blank.
        fail(line_, col, "地形行的每个数前应有一个空格");
      }
      return;
    case Sub::value_start:
      if (blank) {
        if (b != ' ') {
          fail(line_, col, separator_message(b));
        } else if (count_ == 0 && rec_line_ != kTerrainLine) {
          fail(line_, col, "行首不应有空格");
        } else {
          fail(line_, col, "数之间只能有一个空格");
        }
        return;
      }
      if (count_ == expected_values()) {
        fail(line_, col, "这一行的数多于 " + n(expected_values()) + " 个");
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
        fail(line_, value_col_, "这里应为一个十进制整数");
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
    fail(line_, value_col_, "这里应为一个十进制整数");
    return;
  }
  const std::int64_t v = negative_ ? -magnitude_ : magnitude_;
  if (v < INT32_MIN || v > INT32_MAX) {
    fail(line_, value_col_, "数值超出 32 位整数的范围");
    return;
  }
  const auto value = static_cast<std::int32_t>(v);
  if (rec_line_ == kTerrainLine) {
    (&out.level.map_down[0][0])[count_] = value;
    if (!editor_terrain(value)) {
      if (terrain_warnings_ < kTerrainWarningsShown) {
        pending_.push_back({false, line_, value_col_,
                            "地形代码 " + n(value) + " 不是编辑器使用的代码（0、1、2、4、5）"});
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
  if (!crlf && !warned_lf_) {
    warned_lf_ = true;
    warn(line_, col, "行尾只有 LF，缺少 CR（按 LF 行尾读取）");
  }
  switch (phase_) {
    case Phase::file_start:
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
      if (name_blank_col_ != 0) pending_.push_back({false, line_, name_blank_col_, "关卡名中有空白字符"});
      rec_line_ = kFirstTankLine;
      start_line();
      phase_ = Phase::values;
      break;
    case Phase::values:
      finish_line(col, out);
      if (phase_ == Phase::skip) skip_line_end(col);  // the fault was at this line end
      break;
    case Phase::skip:
      skip_line_end(col);
      break;
    case Phase::done:
      break;
  }
  ++line_;
  col_ = 1;
}

// In an unreadable record, the line ends count on to its end.
void LevelReader::skip_line_end(std::int64_t col) {
  if (rec_line_ == kTerrainLine) {
    phase_ = Phase::record_start;
    terrain_end_line_ = line_;
    terrain_end_col_ = col;
  } else {
    ++rec_line_;
  }
}

void LevelReader::end_of_bytes(ReadLevel& out) {
  if (pending_cr_) {
    // A CR at the very end: the line end it began lost its LF.
    pending_cr_ = false;
    line_end(cr_col_, true, out);
  }
  switch (phase_) {
    case Phase::file_start:
    case Phase::skip:
    case Phase::done:
      break;
    case Phase::record_start:
      if (records_ > 0) {
        warn(terrain_end_line_, terrain_end_col_, "最后一个地形行之后多了换行");
      } else if (blank_pending_) {
        warn(blank_line_, 1, "多余的空行");
      }
      break;
    case Phase::name:
      fail(line_, col_, "关卡记录不完整：文件在这里结束");
      break;
    case Phase::values:
      if (rec_line_ == kTerrainLine && sub_ == Sub::in_value) end_value(out);
      if (phase_ != Phase::values) break;
      if (rec_line_ == kTerrainLine && count_ == kTerrainValues && sub_ == Sub::after_value) {
        finish_record(out);
      } else if (rec_line_ == kTerrainLine && count_ == kTerrainValues) {
        fail(line_, blank_col_, "行尾多了一个空格");
      } else {
        fail(line_, col_, "关卡记录不完整：文件在这里结束");
      }
      break;
  }
  phase_ = Phase::done;
}

void LevelReader::start_record(ReadLevel& out) {
  ++records_;
  out.number = records_;
  out.line = line_;
  out.level.name.clear();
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
    fail(line_, blank_col_, "行尾多了一个空格");
    return;
  }
  if (count_ < want) {
    fail(line_, col, "这一行有 " + n(count_) + " 个数，应为 " + n(want) + " 个");
    return;
  }
  if (rec_line_ < kFirstBaseLine) {
    const int i = rec_line_ - kFirstTankLine;
    tank& t = i == 0 ? out.level.play1 : i == 1 ? out.level.play2 : out.level.enemy[i - 2];
    for (int k = 0; k < kTankValues; ++k) t.*kTankLineOrder[k] = values_[k];
    std::copy(value_cols_, value_cols_ + kTankValues, cols_[rec_line_ - kFirstTankLine]);
  } else if (rec_line_ < kTerrainLine) {
    base& b = out.level.jidi[rec_line_ - kFirstBaseLine];
    for (int k = 0; k < kBaseValues; ++k) b.*kBaseLineOrder[k] = values_[k];
    std::copy(value_cols_, value_cols_ + kBaseValues, cols_[rec_line_ - kFirstTankLine]);
  } else {
    terrain_end_line_ = line_;
    terrain_end_col_ = col;
    finish_record(out);
    return;
  }
  ++rec_line_;
  start_line();
}

// The record is whole: the warnings about what the editor never writes, in the order of their
// places in the file.
void LevelReader::finish_record(ReadLevel& out) {
  const LevelData& lv = out.level;
  auto at = [&](int record_line, int k) {
    return std::pair{out.line + record_line, cols_[record_line - kFirstTankLine][k]};
  };
  auto add = [&](std::pair<std::int64_t, std::int64_t> place, std::string message) {
    pending_.push_back({false, place.first, place.second, std::move(message)});
  };
  const tank* tanks[kTankLines] = {&lv.play1, &lv.play2};
  for (int i = 0; i < kEnemies; ++i) tanks[2 + i] = &lv.enemy[i];
  for (int i = 0; i < kTankLines; ++i) {
    const tank& t = *tanks[i];
    const int record_line = kFirstTankLine + i;
    if (t.live != 0 && t.live != 1) {
      add(at(record_line, kTankLineLive), "live 为 " + n(t.live) + "，应为 0 或 1");
    } else if (t.live == 1 && (t.x < 2 || t.x > kRows - 2 || t.y < 1 || t.y > kCols - 2)) {
      add(at(record_line, kTankLineX), "坦克中心（行 " + n(t.x) + "，列 " + n(t.y) +
                                           "）不在可放置的范围内（行 2 到 38，列 1 到 73）");
    }
  }
  if (lv.play1.live == 1 && lv.play2.live == 1) {
    const std::int64_t dx = std::int64_t{lv.play1.x} - lv.play2.x;
    const std::int64_t dy = std::int64_t{lv.play1.y} - lv.play2.y;
    if (dx >= -4 && dx <= 4 && dy >= -4 && dy <= 4 && dx * dx + dy * dy <= 16)
      add(at(kFirstTankLine + 1, kTankLineX),
          "两个玩家坦克相距太近（距离的平方为 " + n(dx * dx + dy * dy) + "，应大于 16）");
  }
  for (int i = 0; i < kBases; ++i) {
    const base& b = lv.jidi[i];
    if (b.live != 0 && b.live != 1)
      add(at(kFirstBaseLine + i, kBaseLineLive), "live 为 " + n(b.live) + "，应为 0 或 1");
  }
  if (terrain_warnings_ > kTerrainWarningsShown)
    add({more_line_, more_col_}, "这个关卡的地形中还有 " + n(terrain_warnings_ - kTerrainWarningsShown) +
                                     " 个这样的代码");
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

void LevelReader::fail(std::int64_t line, std::int64_t col, std::string message) {
  ++errors_;
  if (sink_) sink_(Diagnostic{true, line, col, std::move(message)});
  pending_.clear();
  terrain_warnings_ = 0;
  phase_ = Phase::skip;
}

void LevelReader::warn(std::int64_t line, std::int64_t col, std::string message) {
  ++warnings_;
  if (sink_) sink_(Diagnostic{false, line, col, std::move(message)});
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
