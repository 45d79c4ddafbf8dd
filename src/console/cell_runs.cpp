// The changed stretches of one screen row, written as UTF-16 runs (see cell_runs.h).
#include "console/cell_runs.h"

namespace con {
namespace {

// Unchanged columns worth rewriting to join two runs: cheaper than one more positioning.
constexpr int kJoinGap = 4;

void append_utf16(std::u16string& out, char32_t ch) {
  if (ch < 0x10000) {
    out += static_cast<char16_t>(ch);
  } else {
    ch -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (ch >> 10));
    out += static_cast<char16_t>(0xDC00 + (ch & 0x3FF));
  }
}

// Columns of the glyph unit that starts at c (a tail never starts one).
int unit_width(const Cell* row, int c) { return row[c].kind == Cell::lead ? 2 : 1; }

void append_unit(std::u16string& out, const Cell& cell, const GlyphAdvance& advance) {
  append_utf16(out, cell.ch);
  if (cell.kind == Cell::narrow) return;
  const int moved = glyph_always_wide(cell.ch) ? advance.wide : advance.other;
  for (int i = moved; i < 2; ++i) out += u' ';
}

}  // namespace

std::vector<CellRun> changed_runs(const Cell* want, const Cell* shown, int width,
                                  const GlyphAdvance& advance) {
  std::vector<CellRun> runs;
  int run_end = -1;  // first column after the open run; -1 while none is open
  // The screen keeps every tail right after its lead, so stepping unit by unit from column 0
  // lands on the start of each glyph.
  for (int c = 0; c < width;) {
    const int w = unit_width(want, c);
    if (c + w > width) break;
    if (want[c] == kUnwritten) {
      run_end = -1;  // what the console shows there stays, so no run goes across it
      c += w;
      continue;
    }
    bool changed = false;
    for (int i = c; i < c + w; ++i) changed = changed || !(want[i] == shown[i]);
    if (changed) {
      if (run_end < 0 || c - run_end > kJoinGap) {
        runs.push_back(CellRun{c, {}});
      } else {
        // Rewrite the unchanged columns in between as they are.
        for (int g = run_end; g < c; g += unit_width(want, g))
          append_unit(runs.back().text, want[g], advance);
      }
      append_unit(runs.back().text, want[c], advance);
      run_end = c + w;
    }
    c += w;
  }
  return runs;
}

std::u16string row_text(const Cell* row, int width, const GlyphAdvance& advance) {
  std::u16string text;
  std::size_t keep = 0;
  for (int c = 0; c < width;) {
    const int w = unit_width(row, c);
    if (c + w > width) break;
    if (row[c] == kUnwritten) {
      text += u' ';
    } else {
      append_unit(text, row[c], advance);
      if (row[c].ch != U' ') keep = text.size();
    }
    c += w;
  }
  text.resize(keep);
  return text;
}

}  // namespace con
