// The level reader's fast paths: the lines the editor writes, taken whole instead of byte by
// byte. The terrain line, nearly all of a file, goes eight (or four) one-digit values at a time;
// a tank or base line as one piece when all of it is in the buffer. Whatever they do not take
// whole goes to the byte-by-byte reader, which also finds every fault.
#include <bit>
#include <cstring>

#include "storage/level_reader.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUARVELO_READER_SSE2 1
#if defined(__GNUC__) || defined(__clang__)
#include <immintrin.h>
#define QUARVELO_READER_AVX2 1
#endif
#endif

namespace {
bool is_digit(unsigned char b) { return b >= '0' && b <= '9'; }
bool ends_value(unsigned char b) { return b == ' ' || b == '\r' || b == '\n'; }

#ifdef QUARVELO_READER_AVX2
// The processors that have them take sixteen values at a time: the same test as the eight below
// on 32 bytes. Returns how many values it stored.
__attribute__((target("avx2"))) int terrain_avx2(const unsigned char*& p, const unsigned char* end,
                                                 std::int32_t* cells, int room) {
  const __m256i pattern = _mm256_set1_epi16(0x3020);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i six = _mm256_set1_epi16(6);
  const __m256i three = _mm256_set1_epi16(3);
  int stored = 0;
  while (end - p >= 33 && stored + 16 <= room) {
    const __m256i t = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), pattern);
    const __m256i d = _mm256_srli_epi16(t, 8);
    const __m256i blanks = _mm256_cmpeq_epi16(_mm256_slli_epi16(t, 8), zero);
    const __m256i codes = _mm256_andnot_si256(_mm256_cmpeq_epi16(d, three), _mm256_cmpgt_epi16(six, d));
    if (_mm256_movemask_epi8(_mm256_and_si256(blanks, codes)) != -1 || !ends_value(p[32])) break;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + stored),
                        _mm256_cvtepu16_epi32(_mm256_castsi256_si128(d)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells + stored + 8),
                        _mm256_cvtepu16_epi32(_mm256_extracti128_si256(d, 1)));
    stored += 16;
    p += 32;
  }
  return stored;
}

bool has_avx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif
}  // namespace

// Values " d d d d ..." of one digit each, every one a code the editor writes, followed by the
// blank, CR or LF that ends the last of them: stored eight (or four) at a time. Anything else is
// left to the byte-by-byte path, which also finds every fault.
void LevelReader::fast_terrain(const unsigned char*& p, const unsigned char* end, ReadLevel& out) {
  if constexpr (std::endian::native != std::endian::little) return;
  std::int32_t* cells = &out.level.map_down[0][0];
#ifdef QUARVELO_READER_AVX2
  if (has_avx2()) {
    const int stored = terrain_avx2(p, end, cells + count_, kTerrainValues - count_);
    count_ += stored;
    col_ += 2 * stored;
  }
#endif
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
// from the start of the line. Taken whole, its `want` values are held and the column of its CR
// is in `cr_col`, for the caller to end the line.
bool LevelReader::fast_line(const unsigned char*& p, const unsigned char* end, int want, std::int64_t& cr_col) {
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
    cr_col = col_ + (q - p);
    p = q + 2;
    return true;
  }
}
