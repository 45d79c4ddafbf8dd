// The editor in colours: after each frame's drawing, the field's cells are coloured by what
// they show (steel, brick, river, forest, player 1, player 2, enemies, each base) and the
// legend beside the field the same way. Only colours change: every glyph stays where the editor
// screen wrote it. Off unless the additions are installed and the terminal takes colours.
#pragma once

#include <cstdint>

#include "console/screen.h"
#include "level/kinds.h"
#include "level/level.h"

struct FrameChange;

// When the editor is drawn in colours: automatic (the terminal shows colours and NO_COLOR is
// unset or empty), always, or never.
enum class ColourMode { automatic, always, never };

// What `mode` and the terminal give now: whether a picture is drawn in colours.
bool colours_wanted(ColourMode mode);

// The colour of each kind of cell; none for the cursor mark, blanks and anything else.
con::Colour colour_of(CellKind kind);

// The colours of one editor's field: the mode the command line chose, whether the current run
// is in colours, whose tank each tank cell is, and which field rows were painted as they show.
class Colours {
 public:
  explicit Colours(ColourMode mode = ColourMode::automatic) : mode_(mode) {}

  // The editor-run steps: run_start decides for the run; frame_end paints the frame just drawn.
  void run_start();
  // The frame's change, before anything draws: the owners of tank cells are worked out again
  // when a tank record changed.
  void frame_change(const FrameChange& change);
  void frame_end();

  // Every field row is painted again at the next frame's end, whatever it shows: after
  // something that painted the field itself (the playtest).
  void repaint_all();

  // The current editor run is drawn in colours.
  bool on() const { return on_; }

  // The kind that the field cell (row, col) shows by the level state as it stands after a
  // rebuild, for a tank cell by whose tank the rebuild put there last; false for the cursor
  // cell, an empty cell and codes that show nothing.
  bool cell_kind(int row, int col, CellKind& kind);

  // The colour the field cell (row, col) gets by the level state as it stands after a rebuild:
  // which unit or terrain it holds, and for a tank cell whose tank it is. The cursor cell and
  // empty cells get the normal colour.
  con::Colour field_cell(int row, int col);

 private:
  void work_out_owners();
  void refresh_owners();
  void paint_row(const con::Screen& screen, int row) const;

  ColourMode mode_;
  bool on_ = false;  // the current editor run is in colours
  // The tank records the owners were worked out from, and whether they were.
  bool owners_known_ = false;
  bool owners_changed_ = false;  // worked out again since the last frame was painted
  bool change_given_ = false;    // the workbench told this frame's change
  tank players_[2]{};
  tank enemies_[kEnemies]{};
  std::uint8_t owners_[kRows][kCols]{};  // who a tank cell belongs to
  // Each field row's screen row version right after it was last painted; painted: since the
  // run began.
  bool painted_[kRows]{};
  std::uint32_t painted_version_[kRows]{};
};
