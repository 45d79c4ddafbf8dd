// The presenter: diffs the model's screen against what the terminal shows and plans the
// bytes. Cursor moves are chosen by length among relative moves, backspace, CR/LF (output
// post-processing is off, so LF only moves down) and absolute moves. A glyph that terminals
// may draw one or two columns wide is written, while the terminal's width for it is not known,
// as: blank at its second column, the glyph at its first, and the cursor column taken as
// unknown afterwards; once known, as the glyph alone (wide) or the glyph and a blank (narrow). Colours are foreground colours
// set with SGR right before the glyph that needs them; a blank's colour never shows.
#include "console/presenter.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "catalog/catalog.h"
#include "console/encoding.h"
#include "console/key_decoder.h"

namespace con {
namespace {

// A cell value no model cell ever has: the terminal's content there is not known.
constexpr Cell kUnknown{U'\0', Cell::narrow};
constexpr Cell kBlank{};

std::string csi(int n, char final_byte) {
  std::string s = "\x1b[";
  if (n != 1) s += std::to_string(n);
  s += final_byte;
  return s;
}

std::string cup(int r, int c) {
  if (r == 0 && c == 0) return "\x1b[H";
  std::string s = "\x1b[";
  s += std::to_string(r + 1);
  if (c != 0) {
    s += ';';
    s += std::to_string(c + 1);
  }
  s += 'H';
  return s;
}

int digits(int n) {
  int d = 1;
  for (; n >= 10; n /= 10) ++d;
  return d;
}

// The lengths of csi(n, final) and cup(r, c).
int csi_length(int n) { return 3 + (n != 1 ? digits(n) : 0); }
int cup_length(int r, int c) {
  if (r == 0 && c == 0) return 3;
  return 3 + digits(r + 1) + (c != 0 ? 1 + digits(c + 1) : 0);
}

// The SGR sequence that makes the terminal write in `colour`: the normal colour by a reset,
// which is shortest (only foreground colours are ever set), the others by their usual codes.
std::string sgr(Colour colour) {
  const int n = static_cast<int>(colour);
  if (n == 0) return "\x1b[m";
  return "\x1b[" + std::to_string(n < 8 ? 30 + n : 90 + n - 8) + "m";
}

}  // namespace

Presenter::Presenter(Charset charset, int cols, int rows) : charset_(charset) {
  resize(cols, rows);
  clear_needed_ = false;  // the caller cleared the terminal
  cur_row_ = cur_col_ = 0;
}

void Presenter::assume_unknown() {
  std::fill(front_.begin(), front_.end(), kUnknown);
  cur_row_ = cur_col_ = -1;
}

void Presenter::resize(int cols, int rows) {
  cols_ = std::max(cols, 1);
  rows_ = std::max(rows, 1);
  vis_cols_ = std::min(cols_, Screen::kCols);
  vis_rows_ = std::min(rows_, Screen::kRows);
  front_.assign(static_cast<std::size_t>(vis_cols_) * vis_rows_, kBlank);
  row_unknown_.assign(vis_rows_, false);
  top_ = 0;
  notice_shown_ = false;
  forget();
}

void Presenter::forget() {
  clear_needed_ = true;
  compare_all_ = true;
  notice_shown_ = false;
  cur_row_ = cur_col_ = -1;
}

// Only this presenter sets colours; the back end only ever resets attributes (when it takes the
// terminal back after a stop), which every clear that follows also does.
void Presenter::use_colour(Colour colour, std::string& out) {
  if (colour_ == colour) return;
  out += sgr(colour);
  colour_ = colour;
}

void Presenter::clear_front() {
  std::fill(front_.begin(), front_.end(), kBlank);
  std::fill(row_unknown_.begin(), row_unknown_.end(), false);
}

void Presenter::scroll_front(int lines) {
  const std::size_t shift = static_cast<std::size_t>(lines) * vis_cols_;
  std::move(front_.begin() + shift, front_.end(), front_.begin());
  std::fill(front_.end() - shift, front_.end(), kBlank);
  std::move(row_unknown_.begin() + lines, row_unknown_.end(), row_unknown_.begin());
  std::fill(row_unknown_.end() - lines, row_unknown_.end(), false);
}

void Presenter::set_min_size(int cols, int rows) {
  min_cols_ = cols;
  min_rows_ = rows;
}

std::string too_small_notice(int min_cols, int min_rows, int cols, int rows) {
  return trf("窗口太小：至少需要 {1} 列 × {2} 行，当前 {3} 列 × {4} 行（Ctrl-C 退出）",
             {std::to_string(min_cols), std::to_string(min_rows), std::to_string(cols), std::to_string(rows)});
}

std::string Presenter::notice() const { return too_small_notice(min_cols_, min_rows_, cols_, rows_); }

std::string Presenter::frame(const Screen& screen, bool hide_cursor) {
  static constexpr char kHide[] = "\x1b[?25l";
  if (hide_cursor) hide_wanted_ = true;
  std::string out;
  if (!hide_wanted_) {
    draw(screen, out);
    return out;
  }
  // Whatever else writes to the terminal (another program, a reset) may have shown the cursor
  // without our knowing: every frame that writes anything hides it again first. A frame with
  // nothing to draw writes nothing, unless the cursor is known to be showing.
  out = kHide;
  draw(screen, out);
  if (out.size() == std::size(kHide) - 1 && cursor_hidden_) out.clear();
  cursor_hidden_ = true;
  return out;
}

void Presenter::draw(const Screen& screen, std::string& out) {
  if (too_small()) {
    if (!notice_shown_) {
      std::string text = notice();
      if (charset_ == Charset::gbk) text = utf8_to_gbk(text).value_or(text);
      use_colour(Colour::normal, out);
      out += "\x1b[H\x1b[2J" + text;
      forget();  // the real screen comes back in full once there is room
      notice_shown_ = true;
    }
    return;
  }

  const int top = std::max(0, screen.row() - vis_rows_ + 1);
  if (top > top_ && top - top_ < vis_rows_ && !clear_needed_) {
    // The output went below the last line: scroll the terminal as far, keep what it shows.
    const int lines = top - top_;
    if (cur_row_ != vis_rows_ - 1 || cur_col_ < 0) {
      out += cup(vis_rows_ - 1, 0);
      cur_col_ = 0;
    }
    out.append(static_cast<std::size_t>(lines), '\n');
    cur_row_ = vis_rows_ - 1;
    scroll_front(lines);
    compare_all_ = true;
  } else if (top != top_) {
    clear_needed_ = true;
  }
  top_ = top;

  if (clear_needed_) {
    // What a clear leaves takes no colour of ours, and the terminal may have been reset since.
    use_colour(Colour::normal, out);
    out += "\x1b[H\x1b[2J";
    clear_front();
    cur_row_ = cur_col_ = 0;
    clear_needed_ = false;
    compare_all_ = true;
  }
  // The rows to look at, from the end nearer the cursor: a frame then starts where the last
  // one ended (a status line below the field, say) and makes one long move instead of two.
  int first_row = vis_rows_, last_row = -1;
  for (int r = 0; r < vis_rows_; ++r) {
    if (!compare_all_ && !row_unknown_[r] && !screen.row_dirty(top_ + r)) continue;
    first_row = std::min(first_row, r);
    last_row = r;
  }
  const bool upwards = cur_row_ >= 0 && last_row - cur_row_ < cur_row_ - first_row;
  for (int i = 0; i <= last_row - first_row; ++i) {
    const int r = upwards ? last_row - i : first_row + i;
    if (!compare_all_ && !row_unknown_[r] && !screen.row_dirty(top_ + r)) continue;
    if (row_unknown_[r]) {
      move_to(r, 0, out);
      use_colour(Colour::normal, out);
      out += "\x1b[2K";
      std::fill(&front(r, 0), &front(r, 0) + vis_cols_, kBlank);
      row_unknown_[r] = false;
    }
    draw_row(screen, r, out);
  }
  compare_all_ = false;
  if (!hide_wanted_) cursor_to_output(screen, out);
}

// The first column from `from` on where the terminal's row r differs from want_, or
// vis_cols_.
int Presenter::first_difference(int r, int from) {
  const Cell* shown = &front(r, 0);
  int c = from;
  while (c < vis_cols_ && same_cell(want_[c], shown[c])) ++c;
  return c;
}

// The row as the terminal should show it: the model's cells, with a wide glyph that would
// stand across the right edge left out.
void Presenter::draw_row(const Screen& screen, int r, std::string& out) {
  want_.resize(vis_cols_);
  start_.resize(vis_cols_);
  const Cell* const cells = &screen.at(top_ + r, 0);
  const Cell* const shown = &front(r, 0);
  // The wanted cells differ from the terminal's only where the model's cells do (an unwritten
  // cell wants what the terminal shows), and most of a changed row is as it was.
  int lo = 0, hi = vis_cols_ - 1;
  while (lo <= hi && same_cell(cells[lo], shown[lo])) ++lo;
  if (lo > hi) return;
  while (same_cell(cells[hi], shown[hi])) --hi;
  std::copy(cells, cells + vis_cols_, want_.begin());
  int first = vis_cols_, last = -1;
  for (int c = lo; c <= hi; ++c) {
    // Nothing was written there yet: the terminal keeps what it shows.
    if (same_cell(cells[c], kUnwritten)) want_[c] = shown[c];
    if (!same_cell(want_[c], shown[c])) {
      if (first == vis_cols_) first = c;
      last = c;
    }
  }
  if (want_[vis_cols_ - 1].kind == Cell::lead) {
    want_[vis_cols_ - 1] = kBlank;
    if (!same_cell(kBlank, shown[vis_cols_ - 1])) {
      first = std::min(first, vis_cols_ - 1);
      last = vis_cols_ - 1;
    }
  }
  // Where each glyph starts, glyph by glyph from the left edge, as the glyphs' columns depend
  // on all before them. Before the first changed cell the row is the model's, whose glyphs
  // are whole (a lead is always followed by its tail): the count starts at a glyph before it,
  // as far back as the writes of three rounds can spoil cells (each pass a glyph and the cell
  // in front of it).
  int from = std::max(0, lo - 24);
  while (from > 0 && want_[from].kind == Cell::tail) --from;
  for (int c = from, next = from; c < vis_cols_; ++c) {
    if (c == next) {
      start_[c] = c;
      next = c + (want_[c].kind == Cell::lead ? 2 : 1);
    } else {
      start_[c] = c - 1;
    }
  }
  if (first == vis_cols_) return;

  // Glyphs of sure width first, left to right, so the cursor can be carried from one to the
  // next; then the glyphs of unsure width, after which the cursor column is not known. A write
  // can spoil a neighbouring glyph (half of a wide glyph overwritten: the cell just before it,
  // or the cell after it, which widens the scan), which the next pass repairs; two passes
  // settle any row, the third is a safety net. A round runs while the terminal's row differs
  // from the wanted one, and then writes every cell that differs. Each pass looks only from
  // the glyph at the first difference to the last one, or as far as a write spoiled cells: no
  // glyph outside differs, so none there is written.
  scan_end_ = last + 1;
  // The first difference again after writes from the glyph at `first` on, which spoil no cell
  // before the one in front of that glyph.
  const auto again = [&] {
    if (first < vis_cols_) first = first_difference(r, std::max(0, start_[first] - 1));
  };
  for (int round = 0; round < 3 && first < vis_cols_; ++round) {
    for (bool sure_pass : {true, false}) {
      if (!sure_pass) again();
      if (first == vis_cols_) continue;
      for (int c = start_[first]; c < vis_cols_ && c < scan_end_;) {
        const int width = want_[c].kind == Cell::lead ? 2 : 1;
        bool differs = false;
        for (int i = 0; i < width; ++i) differs |= !same_cell(want_[c + i], front(r, c + i));
        // Most cells of a changed row are as the terminal shows them: only a differing glyph
        // needs its width looked up.
        if (differs && (width == 1 || glyph(want_[c].ch, true).sure) == sure_pass)
          write_unit(want_, r, c, out);
        c += width;
      }
    }
    again();
  }
}

// The terminal erases the whole of a wide glyph when either half is overwritten: what
// remains of one that [c, c + width) cuts into is no longer known.
void Presenter::mark_overwritten(int r, int c, int width) {
  if (front(r, c).kind == Cell::tail && c > 0) front(r, c - 1) = kUnknown;
  const int last = c + width - 1;
  if (front(r, last).kind == Cell::lead && last + 1 < vis_cols_) {
    front(r, last + 1) = kUnknown;
    scan_end_ = std::max(scan_end_, last + 2);
  }
}

void Presenter::write_unit(const std::vector<Cell>& want, int r, int c, std::string& out) {
  if (want[c].kind == Cell::narrow) {
    move_to(r, c, out);
    use_colour(want[c].colour, out);
    out += glyph(want[c].ch, false).bytes;
    mark_overwritten(r, c, 1);
    front(r, c) = want[c];
    cur_col_ = c + 1 < vis_cols_ ? c + 1 : -1;
    return;
  }
  const Glyph& g = glyph(want[c].ch, true);
  if (!g.sure) {
    // The blank at the second column first: a narrow terminal leaves it standing, a wide one
    // covers it with the glyph. Written after the glyph it would erase half of it.
    move_to(r, c + 1, out);
    out += ' ';
    mark_overwritten(r, c + 1, 1);
    front(r, c + 1) = kBlank;
    cur_col_ = c + 2 < vis_cols_ ? c + 2 : -1;
  }
  move_to(r, c, out);
  use_colour(want[c].colour, out);
  out += g.bytes;
  mark_overwritten(r, c, 2);
  front(r, c) = want[c];
  front(r, c + 1) = want[c + 1];
  cur_col_ = g.sure && c + 2 < vis_cols_ ? c + 2 : -1;
}

// Appends the bytes of the cells [from, to) of row r as the terminal shows them, as a way of
// moving the cursor right; false when they are not all of sure width and known.
bool Presenter::reemit(int r, int from, int to, std::string& out) {
  for (int c = from; c < to;) {
    const Cell& cell = front(r, c);
    if (cell == kUnknown || cell.kind == Cell::tail) return false;
    // Written again in another colour than its own, the glyph would change.
    if (cell.colour != colour_) return false;
    const int width = cell.kind == Cell::lead ? 2 : 1;
    if (c + width > to) return false;
    const Glyph& g = glyph(cell.ch, width == 2);
    if (!g.sure) return false;
    out += g.bytes;
    if (out.size() > 9) return false;  // longer than an escape sequence would be
    c += width;
  }
  return true;
}

// The candidate moves are weighed by their lengths and only the one chosen is written out:
// of equal lengths, the first considered.
void Presenter::move_to(int r, int c, std::string& out) {
  if (cur_row_ == r && cur_col_ == c) return;
  const int absolute = cup_length(r, c);
  if (cur_row_ < 0) {
    out += cup(r, c);
    cur_row_ = r;
    cur_col_ = c;
    return;
  }
  enum class V { none, newlines, down, reverse_index, up, row } vertical = V::none;
  int vertical_length = 0;
  const int dr = r - cur_row_;
  const auto vertical_if_shorter = [&](V v, int length) {
    if (length < vertical_length) vertical = v, vertical_length = length;
  };
  if (dr > 0) {
    vertical = V::newlines, vertical_length = dr;
    vertical_if_shorter(V::down, csi_length(dr));
  } else if (dr < 0) {
    if (dr == -1) vertical = V::reverse_index, vertical_length = 2;
    else vertical = V::up, vertical_length = csi_length(-dr);
  }
  if (dr != 0) vertical_if_shorter(V::row, csi_length(r + 1));

  enum class A { none, column, left, backspaces, right, again, home, home_right, home_again } across = A::column;
  int across_length = csi_length(c + 1);
  const auto across_if_shorter = [&](A a, int length) {
    if (length < across_length) across = a, across_length = length;
  };
  const int dc = c - cur_col_;
  std::string again, home_again;
  if (cur_col_ >= 0) {
    if (dc == 0) across = A::none, across_length = 0;
    if (dc < 0) {
      across_if_shorter(A::left, csi_length(-dc));
      if (-dc <= 4) across_if_shorter(A::backspaces, -dc);
    }
    // The glyphs again are at least one byte a column.
    if (dc > 0) {
      across_if_shorter(A::right, csi_length(dc));
      if (across_length > dc && reemit(r, cur_col_, c, again)) across_if_shorter(A::again, static_cast<int>(again.size()));
    }
  }
  if (c == 0) {
    across_if_shorter(A::home, 1);
  } else {
    across_if_shorter(A::home_right, 1 + csi_length(c));
    home_again = "\r";
    if (across_length > 1 + c && reemit(r, 0, c, home_again))
      across_if_shorter(A::home_again, static_cast<int>(home_again.size()));
  }

  if (vertical_length + across_length < absolute) {
    switch (vertical) {
      case V::none: break;
      case V::newlines: out.append(static_cast<std::size_t>(dr), '\n'); break;
      case V::down: out += csi(dr, 'B'); break;
      case V::reverse_index: out += "\x1bM"; break;
      case V::up: out += csi(-dr, 'A'); break;
      case V::row: out += csi(r + 1, 'd'); break;
    }
    switch (across) {
      case A::none: break;
      case A::column: out += csi(c + 1, 'G'); break;
      case A::left: out += csi(-dc, 'D'); break;
      case A::backspaces: out.append(static_cast<std::size_t>(-dc), '\b'); break;
      case A::right: out += csi(dc, 'C'); break;
      case A::again: out += again; break;
      case A::home: out += '\r'; break;
      case A::home_right: out += '\r'; out += csi(c, 'C'); break;
      case A::home_again: out += home_again; break;
    }
  } else {
    out += cup(r, c);
  }
  cur_row_ = r;
  cur_col_ = c;
}

void Presenter::cursor_to_output(const Screen& screen, std::string& out) {
  if (too_small()) return;
  const int r = std::clamp(screen.row() - top_, 0, vis_rows_ - 1);
  move_to(r, std::min(screen.col(), vis_cols_ - 1), out);
}

std::string Presenter::place_cursor(const Screen& screen) {
  std::string out;
  if (too_small()) return out;
  cursor_to_output(screen, out);
  use_colour(Colour::normal, out);
  return out;
}

void Presenter::after_echo(bool newline) {
  cursor_may_show();
  if (too_small() || cur_row_ < 0) {
    forget();
    return;
  }
  const int r = cur_row_;
  row_unknown_[r] = true;
  cur_col_ = -1;
  if (!newline) return;
  if (r == vis_rows_ - 1) {
    // The echoed line end scrolled the terminal by one line.
    scroll_front(1);
    ++top_;
  } else {
    cur_row_ = r + 1;
  }
  cur_col_ = 0;
}

std::string Presenter::leave() {
  int last = -1;
  if (too_small()) {
    last = 0;  // the notice
  } else {
    for (int r = vis_rows_ - 1; r >= 0 && last < 0; --r)
      for (int c = 0; c < vis_cols_; ++c)
        if (front(r, c) != kBlank) {
          last = r;
          break;
        }
  }
  if (last + 1 < rows_) return cup(last + 1, 0);
  return cup(rows_ - 1, 0) + "\n";  // the bottom line is taken: scroll one line up
}

AmbiguousWidth probed_width(const CursorReport& before, const CursorReport& after, int glyphs) {
  if (after.row != before.row || glyphs <= 0) return AmbiguousWidth::unknown;
  const int moved = after.col - before.col;
  return moved == glyphs       ? AmbiguousWidth::narrow
         : moved == 2 * glyphs ? AmbiguousWidth::wide
                               : AmbiguousWidth::unknown;
}

void Presenter::set_ambiguous_width(AmbiguousWidth width) {
  ambiguous_ = width;
  glyphs_.clear();  // the probed glyphs' bytes and sureness change
}

const Presenter::Glyph& Presenter::glyph(char32_t ch, bool wide) {
  auto found = glyphs_.find(ch);
  if (found != glyphs_.end()) return found->second;
  const bool probed = wide && ambiguous_ != AmbiguousWidth::unknown &&
                      std::char_traits<char32_t>::find(kProbedGlyphs, std::size(kProbedGlyphs) - 1, ch) != nullptr;
  Glyph g{std::string(), !wide || glyph_always_wide(ch) || probed};
  if (ch < 0x80) {
    g.bytes = static_cast<char>(ch);
  } else if (ch < 0xA0) {
    g = {"??", true};  // C1 control codes would act on the terminal: never send them
  } else {
    append_utf8(g.bytes, ch);
    if (charset_ == Charset::gbk) {
      auto gbk = utf8_to_gbk(g.bytes);
      g = gbk ? Glyph{*gbk, g.sure} : Glyph{"??", true};
    }
    // A narrow terminal's cursor stops after one column: the blank fills the second.
    if (probed && ambiguous_ == AmbiguousWidth::narrow && g.bytes != "??") g.bytes += ' ';
  }
  return glyphs_.emplace(ch, std::move(g)).first->second;
}

}  // namespace con
