// The editor in colours: after each frame's drawing, the field's cells are coloured by what
// they show (steel, brick, river, forest, player 1, player 2, enemies, each base) and the
// legend beside the field the same way. Only colours change: every glyph stays where the editor
// screen wrote it. Off unless the additions are installed and the terminal takes colours.
#pragma once

#include "console/screen.h"
#include "editor/kinds.h"

// When the editor is drawn in colours: automatic (the terminal shows colours and NO_COLOR is
// unset or empty), always, or never. Automatic until the command line says otherwise.
enum class ColourMode { automatic, always, never };
void colours_set_mode(ColourMode mode);

// What the mode and the terminal give now.
bool colours_wanted();

// The editor-run steps: colours_run_start decides for the run; colours_frame_end paints the
// frame just drawn.
void colours_run_start();
struct FrameChange;
// The frame's change, before anything draws: the owners of tank cells are worked out again
// when a tank record changed.
void colours_frame_change(const FrameChange& change);
void colours_frame_end();

// Every field row is painted again at the next frame's end, whatever it shows: after something
// that painted the field itself (the playtest).
void colours_repaint_all();

// The current editor run is drawn in colours.
bool colours_on();

// The colour of each kind of cell; none for the cursor mark, blanks and anything else.
con::Colour colour_of(CellKind kind);

// The kind that the field cell (row, col) shows by the level state as it stands after a rebuild,
// for a tank cell by whose tank the rebuild put there last; false for the cursor cell, an empty
// cell and codes that show nothing.
bool colours_cell_kind(int row, int col, CellKind& kind);

// The colour the field cell (row, col) gets by the level state as it stands after a rebuild:
// which unit or terrain it holds, and for a tank cell whose tank it is. The cursor cell and
// empty cells get the normal colour.
con::Colour colours_field_cell(int row, int col);

// Forgets what the last frames painted and puts the mode back to automatic, for tests.
void colours_reset_for_test();
