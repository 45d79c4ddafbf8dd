// Copy, cut and paste of a rectangle of the level. With a rectangle marked (v), y copies it and
// x cuts it; g shows where the copy would go, its top-left corner at the cursor, and a second g
// puts it there, under the placing rules, while Esc lets it be. The copy lasts for the program's
// run and is kept in the state folder, so it pastes into any level, in a later run too.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/level_copy.h"
#include "workbench/mode.h"

class StatusLine;
class Symmetry;
struct LevelData;
struct ToolState;

inline constexpr int kCopyKey = 'y';
inline constexpr int kCutKey = 'x';
inline constexpr int kPasteKey = 'g';

// What a paste did: the units it placed, those it left out and why (each reason in the program's
// words, with how many it left out for it, in the order met), whether part of the copy fell off
// the field, and the bases of the level that what it placed covered.
struct PasteReport {
  int units = 0;
  std::vector<std::pair<std::string, int>> skipped;
  bool clipped = false;
  std::vector<std::string> covered;
  int skipped_count() const;
};

// The rectangle between two corners (in either order) of the level state as a copy.
LevelCopy clipboard_take(int row0, int col0, int row1, int col1);
// Erases what a cut of that rectangle takes: the units centred in it and its terrain.
void clipboard_erase(int row0, int col0, int row1, int col1);
// Puts `copy` into the level state with its top-left corner at (row, col): its terrain where no
// unit stands, then each of its units that the placing rules let in. What falls off the field is
// left out. The unit layer is rebuilt.
PasteReport clipboard_put(const LevelCopy& copy, int row, int col);

class Clipboard {
 public:
  // The preview's size goes to `state`, for the status line; messages go to `status`; a paste
  // and a cut's erasing are made at the mirror images of `symmetry` too.
  Clipboard(ToolState& state, StatusLine& status, Symmetry& symmetry);

  // A new editor run: no preview.
  void run_start();
  // y or x while a rectangle is marked: the rectangle from the marked corner to the cursor.
  void take(bool cut);
  // Offered each key of the editing mode: g (which returns the preview's mode in `preview`,
  // when there is a copy to put), and y and x with nothing marked, which only say how.
  bool take_key(int key, std::unique_ptr<Mode>& preview);
  // The copy as it stands, or none.
  const std::optional<LevelCopy>& copy() const { return copy_; }

 private:
  friend class PastePreview;
  void put();
  void cancel();
  void end_preview();
  void draw(const Canvas& canvas) const;
  void say(const std::string& text);

  void mirror_put(const bool (&terrain)[kRows][kCols], const LevelData& before);

  ToolState& state_;
  StatusLine& status_;
  Symmetry& symmetry_;
  // This run's copy, once it has one (copied, or read from the state folder); it stands before
  // whatever the folder holds later.
  std::optional<LevelCopy> copy_;
};
