// The fast moves: the cursor set directly, within the grid, as the editor commands keep it.
#include "workbench/jumps.h"

#include <algorithm>

#include "console/console.h"
#include "level/level.h"
#include "level/rules.h"
#include "workbench/reasons.h"
#include "workbench/status.h"
#include "workbench/tools.h"

bool jumps_take(const con::Input& in, Tools& tools, StatusLine& status) {
  if (in.kind == con::Input::key && in.code >= '0' && in.code <= '9') {
    mod = in.code - '0';
    return true;
  }
  int row = gb_x, col = gb_y;
  // The cursor step whose answer a move against the edge shares: the same words as w, s, a and d.
  rules::Step like = rules::Step::up;
  if (in.kind == con::Input::arrow && (in.code == 'H' || in.code == 'P')) {
    row += in.code == 'H' ? -1 : 1;
    like = in.code == 'H' ? rules::Step::up : rules::Step::down;
  } else if (in.kind == con::Input::dropped) {
    switch (in.named) {
      case con::NamedKey::home: col = 0; like = rules::Step::left; break;
      case con::NamedKey::end: col = kCols - 1; like = rules::Step::right; break;
      case con::NamedKey::page_up: row -= kPageRows; like = rules::Step::up; break;
      case con::NamedKey::page_down: row += kPageRows; like = rules::Step::down; break;
      case con::NamedKey::none: return false;
    }
  } else {
    return false;
  }
  row = std::clamp(row, 0, kRows - 1);
  if (row == gb_x && col == gb_y) {
    status.say(refusal_text(rules::moving(gb_x, gb_y, like)));
    return true;
  }
  const int from_row = gb_x, from_col = gb_y;
  gb_x = row;
  gb_y = col;
  tools.moved_from(from_row, from_col);
  return true;
}
