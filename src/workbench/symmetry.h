// Symmetric painting: with a symmetry on (m steps off, left-right, top-bottom, both), every
// placement and erasure made at a cell is made at that cell's mirror images too, each as j or k
// makes it there, under the same placing rules. A player's tank or base mirrors as the other
// player's (with both, at the cell opposite through the centre only, there being two players);
// the enemy base has no mirror, there being one. A mirrored placement that the rules refuse is
// left out, and the status line says so. All of it happens within the one input that asked for
// it, so it is one change for u.
#pragma once

#include <string>

#include "workbench/tool_state.h"

// One edit made at a cell, to be made at the cell's mirror images as well.
struct CellEdit {
  enum Kind : unsigned char { place, erase };
  Kind kind = place;
  int module = 0;  // place: the module placed there (0 to 10), as j places it
  int facing = 0;  // place of an enemy tank (module 7): the way it faces, 0 down 1 up 2 left 3 right
};

// A mirror image of a cell: where it is, and how an edit there differs from the original.
struct MirrorImage {
  int row = 0, col = 0;
  bool flips_cols = false;  // left and right exchanged
  bool flips_rows = false;  // up and down exchanged
};

// The images of (row, col) under `kind` (none while off), up to three. The cell itself is
// among them where it lies on an axis (column 37 left-right); callers skip it.
int symmetry_images(SymmetryKind kind, int row, int col, MirrorImage (&out)[3]);

// The module that mirrors `module` at an image: the other player's tank or base, the same
// terrain or enemy; -1 where it has no mirror (the enemy base; a player's tank or base at the
// images of both that are not opposite through the centre).
int symmetry_module(SymmetryKind kind, int module, const MirrorImage& image);

// The facing of a mirrored enemy: left and right, up and down exchanged as the image flips.
int symmetry_facing(int facing, const MirrorImage& image);

// The name of a symmetry for the status line and the panel ("左右对称"); "" for off.
const char* symmetry_name(SymmetryKind kind);

class Symmetry {
 public:
  explicit Symmetry(ToolState& state) : state_(state) {}

  // A new editor run: off.
  void run_start();

  // m steps to the next symmetry (true); every other key is left (false).
  bool take_key(int key);

  SymmetryKind kind() const { return state_.symmetry; }
  bool on() const { return state_.symmetry != SymmetryKind::off; }

  // An input begins: nothing left out, nothing erased at the images yet.
  void input_start();

  // Makes `edit`, just made at (row, col), at the cell's mirror images too, each by the editor
  // commands themselves at that cell (the cursor and the module set there for it and put back):
  // a placement the placing rules refuse there is left out and counted, an erasure erases what
  // is centred there. Nothing while off. This is the one way every edit is mirrored: j, k, the
  // brush, the rectangle, the fill, the mouse, and a paste.
  void mirror(int row, int col, const CellEdit& edit);

  // j (and the mouse's click) with a symmetry: places the current module at the cursor as j
  // does and, where the rules allow it there, at the images too. Exactly fangzhi while off.
  void place_at_cursor();
  // k (and the mouse's right click): erases at the cursor and at its images.
  void erase_at_cursor();

  // The editor keys that place or erase (j, k, K and the left arrow's K), with a symmetry on:
  // true when the key was handled whole here, false when it goes on to the editor commands
  // (K, whose images were erased here first). Nothing while off.
  bool take_command(int key, bool arrow);

  // What the input's mirroring left out or erased, in words for the status line; "" for
  // nothing to tell.
  std::string note() const;
  int left_out() const { return left_out_; }

  // Beside the editor screen's field, below the legend (a panel row the editor screen leaves
  // empty): the symmetry while one is on and `shown`, blanks once it goes. Nothing is drawn
  // there while no symmetry was ever on, so the editor screen stays the editor's own.
  void draw_panel(bool shown);

 private:
  ToolState& state_;
  bool on_panel_ = false;  // the panel shows the symmetry's name
  int left_out_ = 0;
  std::string first_reason_;  // why the first one was left out
  std::string erased_;        // what the images' erasures took, "1p、砖"
  int erased_count_ = 0;      // at how many cells
};
