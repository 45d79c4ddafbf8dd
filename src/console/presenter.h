// Decides the bytes that bring a terminal from what it shows now to what the console model's
// screen holds: only the cells that differ, with the cheapest cursor moves, and every two-column
// glyph landing on its two columns whether the terminal draws ambiguous-width glyphs narrow
// or wide (written directly once the terminal has said how it draws them, placed so that
// either width lands right until then). Colours are diffed like glyphs: a colour is sent only where the next glyph written
// needs another than the terminal's current one, and a screen with no colours gets none.
// Pure: it returns bytes and never touches a terminal itself.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "console/screen.h"

namespace con {

enum class Charset { utf8, gbk };

// How the terminal draws the ambiguous-width glyphs of kProbedGlyphs: not known, one column
// or two.
enum class AmbiguousWidth { unknown, narrow, wide };

// The ambiguous-width glyphs the program's screens use, which the back end asks the terminal
// about; every other ambiguous glyph (in a typed name, say) keeps the placement that suits both
// widths.
inline constexpr char32_t kProbedGlyphs[] = U"■□※◎↑→";

struct CursorReport;

// What the cursor positions before and after writing `glyphs` probed glyphs say of their
// width: one column each, two each, or not known (another row, a width between, a cursor
// stopped at the right edge).
AmbiguousWidth probed_width(const CursorReport& before, const CursorReport& after, int glyphs);

// The notice that stands in for the screen in a window smaller than cols x rows.
std::string too_small_notice(int min_cols, int min_rows, int cols, int rows);

class Presenter {
 public:
  // The smallest terminal the program's screens fit in.
  static constexpr int kMinCols = 176;
  static constexpr int kMinRows = 44;

  // The terminal is taken as blank (the caller cleared it), with autowrap off and attributes
  // in their reset state.
  Presenter(Charset charset, int cols, int rows);

  // The terminal was not cleared: what it shows is not known, and stays wherever the screen's
  // cells are unwritten (see kUnwritten) until the screen is cleared or the terminal resized.
  void assume_unknown();

  // The terminal has a new size; what it shows is forgotten and the next frame repaints it.
  void resize(int cols, int rows);

  // What the terminal shows is unknown (after a stop and resume): the next frame clears and
  // repaints it in full.
  void forget();

  // The bytes that make the terminal show `screen` (the rows [top, top + rows)); empty when
  // it already does. hide_cursor: the cursor is to be hidden from now on; once it is, every
  // frame that writes anything starts with the hide request, as something else may have shown
  // the cursor since.
  std::string frame(const Screen& screen, bool hide_cursor);

  // Something else has shown the cursor (a shell while the program was stopped): a cursor that
  // is to be hidden is hidden again by the next frame, even one with nothing to draw.
  void cursor_may_show() { cursor_hidden_ = false; }

  // The terminal has said how wide it draws the glyphs of kProbedGlyphs; from now on they are
  // written directly (a narrow terminal gets the glyph and a blank).
  void set_ambiguous_width(AmbiguousWidth width);
  AmbiguousWidth ambiguous_width() const { return ambiguous_; }

  // The bytes that put the terminal cursor at the screen's output position, in the normal
  // colour, for an echoed line input to start there. Call right after frame().
  std::string place_cursor(const Screen& screen);

  // The terminal has echoed a line at the output position (newline: it echoed the line end,
  // too). The rows it touched are repainted by the next frame, and the cursor hidden again.
  void after_echo(bool newline);

  // The bytes that leave the cursor at column 0 of the line below the last non-blank line,
  // so that whatever runs next starts below the screen as last drawn.
  std::string leave();

  // The size below which the notice stands in for the screen (kMinCols x kMinRows unless set).
  void set_min_size(int cols, int rows);

  bool too_small() const { return cols_ < min_cols_ || rows_ < min_rows_; }
  // Smaller than the program's screens, though perhaps not too small.
  bool below_full() const { return cols_ < kMinCols || rows_ < kMinRows; }
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  int top() const { return top_; }

 private:
  struct Glyph {
    std::string bytes;
    bool sure;  // the terminal advances the cursor by the model's width, on every terminal
  };

  Cell& front(int r, int c) { return front_[static_cast<std::size_t>(r) * vis_cols_ + c]; }
  void clear_front();
  void scroll_front(int lines);
  void draw(const Screen& screen, std::string& out);
  void draw_row(const Screen& screen, int r, std::string& out);
  void write_unit(const std::vector<Cell>& want, int r, int c, std::string& out);
  int first_difference(int r, int from);
  void use_colour(Colour colour, std::string& out);
  void mark_overwritten(int r, int c, int width);
  void move_to(int r, int c, std::string& out);
  void cursor_to_output(const Screen& screen, std::string& out);
  bool reemit(int r, int from, int to, std::string& out);
  const Glyph& glyph(char32_t ch, bool wide);
  std::string notice() const;

  Charset charset_;
  int cols_ = 0, rows_ = 0;          // the terminal
  int min_cols_ = kMinCols, min_rows_ = kMinRows;
  int vis_cols_ = 0, vis_rows_ = 0;  // the part of it that shows model cells
  int top_ = 0;                      // model row shown on the terminal's first row
  std::vector<Cell> front_;          // what the terminal shows, cell by cell
  std::vector<bool> row_unknown_;    // rows written behind our back: erase and repaint
  bool clear_needed_ = false;        // the whole terminal must be cleared and repainted
  bool compare_all_ = true;          // the screen's dirty flags do not cover every change
  bool notice_shown_ = false;
  int cur_row_ = 0, cur_col_ = 0;    // the terminal cursor; -1 where it is not known
  bool hide_wanted_ = false;          // the program hides the cursor
  bool cursor_hidden_ = false;        // no one is known to have shown it since it was hidden
  AmbiguousWidth ambiguous_ = AmbiguousWidth::unknown;
  Colour colour_ = Colour::normal;   // what the terminal writes glyphs in now
  std::vector<Cell> want_;           // the row being drawn, as the terminal should show it
  std::vector<int> start_;           // the column where the glyph at each of its columns starts
  int scan_end_ = 0;                 // draw_row: a write spoiled cells up to here
  std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace con
