// Symmetric painting. A mirrored edit is made by the editor commands themselves (fangzhi and
// qingchu) with the cursor and the module set to the image for the moment, and asked first of
// the same rule book as the status line's reasons, so a mirrored placement follows exactly the
// rules a placement there with j follows.
#include "workbench/symmetry.h"

#include "catalog/catalog.h"
#include "console/console.h"
#include "editor/editor.h"
#include "level/kinds.h"
#include "level/layout.h"
#include "level/level.h"
#include "workbench/reasons.h"
#include "workbench/text_line.h"

namespace {

constexpr int kPlayer1Module = 5, kPlayer2Module = 6, kEnemyModule = 7;
constexpr int kBase1Module = 8, kBase2Module = 9, kEnemyBaseModule = 10;
// Erasures at more images than this (a cut's) are counted, not named.
constexpr int kErasedNamed = 3;

// The cursor, the module and the editor commands' answer as they were, put back when the edit
// at an image is done: the answer the status line words stays the one at the cursor.
class AtImage {
 public:
  AtImage(int row, int col, int module) : row_(gb_x), col_(gb_y), module_(mod), answer_(bianji_answer) {
    gb_x = row;
    gb_y = col;
    mod = module;
  }
  ~AtImage() {
    gb_x = row_;
    gb_y = col_;
    mod = module_;
    bianji_answer = answer_;
  }
  AtImage(const AtImage&) = delete;
  AtImage& operator=(const AtImage&) = delete;

 private:
  int row_, col_, module_;
  rules::Answer answer_;
};

int first_free_enemy() {
  for (int i = 0; i < kEnemies; ++i)
    if (enemy[i].live == 0) return i;
  return -1;
}

}  // namespace

int symmetry_images(SymmetryKind kind, int row, int col, MirrorImage (&out)[3]) {
  const MirrorImage lr{row, kCols - 1 - col, true, false};
  const MirrorImage tb{kRows - 1 - row, col, false, true};
  const MirrorImage opposite{kRows - 1 - row, kCols - 1 - col, true, true};
  MirrorImage candidates[3];
  int count = 0;
  switch (kind) {
    case SymmetryKind::off: return 0;
    case SymmetryKind::left_right: candidates[count++] = lr; break;
    case SymmetryKind::top_bottom: candidates[count++] = tb; break;
    case SymmetryKind::both:
      candidates[count++] = lr;
      candidates[count++] = tb;
      candidates[count++] = opposite;
      break;
  }
  // A cell on the middle column is its own left-right image, and its top-bottom image is then
  // the opposite one: each cell is kept once, the opposite image (which mirrors the players)
  // over the others.
  int n = 0;
  for (int i = 0; i < count; ++i) {
    bool again = false;
    for (int j = i + 1; j < count; ++j)
      again = again || (candidates[j].row == candidates[i].row && candidates[j].col == candidates[i].col);
    if (!again) out[n++] = candidates[i];
  }
  return n;
}

int symmetry_module(SymmetryKind kind, int module, const MirrorImage& image) {
  const bool players_mirror = kind != SymmetryKind::both || (image.flips_cols && image.flips_rows);
  switch (module) {
    case kPlayer1Module: return players_mirror ? kPlayer2Module : -1;
    case kPlayer2Module: return players_mirror ? kPlayer1Module : -1;
    case kBase1Module: return players_mirror ? kBase2Module : -1;
    case kBase2Module: return players_mirror ? kBase1Module : -1;
    case kEnemyBaseModule: return -1;
    default: return module >= 0 && module < kModules ? module : -1;
  }
}

int symmetry_facing(int facing, const MirrorImage& image) {
  if (image.flips_cols && (facing == 2 || facing == 3)) return facing == 2 ? 3 : 2;
  if (image.flips_rows && (facing == 0 || facing == 1)) return facing == 0 ? 1 : 0;
  return facing;
}

const char* symmetry_name(SymmetryKind kind) {
  switch (kind) {
    case SymmetryKind::off: return "";
    // TRANSLATORS: slot symmetry_name
    case SymmetryKind::left_right: return tr("左右对称");
    // TRANSLATORS: slot symmetry_name
    case SymmetryKind::top_bottom: return tr("上下对称");
    // TRANSLATORS: slot symmetry_name
    case SymmetryKind::both: return tr("四向对称");
  }
  return "";
}

void Symmetry::run_start() {
  state_.symmetry = SymmetryKind::off;
  on_panel_ = false;  // the run starts on a cleared screen
  input_start();
}

bool Symmetry::take_key(int key) {
  if (key != 'm') return false;
  switch (state_.symmetry) {
    case SymmetryKind::off: state_.symmetry = SymmetryKind::left_right; break;
    case SymmetryKind::left_right: state_.symmetry = SymmetryKind::top_bottom; break;
    case SymmetryKind::top_bottom: state_.symmetry = SymmetryKind::both; break;
    case SymmetryKind::both: state_.symmetry = SymmetryKind::off; break;
  }
  return true;
}

void Symmetry::input_start() {
  left_out_ = 0;
  first_reason_.clear();
  erased_.clear();
  erased_count_ = 0;
}

void Symmetry::mirror(int row, int col, const CellEdit& edit) {
  MirrorImage images[3];
  const int n = symmetry_images(state_.symmetry, row, col, images);
  for (int i = 0; i < n; ++i) {
    const MirrorImage& image = images[i];
    const bool itself = image.row == row && image.col == col;
    if (edit.kind == CellEdit::erase) {
      if (itself) continue;
      AtImage at(image.row, image.col, mod);
      const std::string what = erase_summary();
      // TRANSLATORS: between two things erased, in "对称处已删除{1}"
      if (!what.empty() && ++erased_count_ <= kErasedNamed) erased_ += (erased_.empty() ? "" : tr("、")) + what;
      qingchu();
      continue;
    }
    const int module = symmetry_module(state_.symmetry, edit.module, image);
    if (module < 0) continue;
    std::string why;
    if (itself) {
      // A cell is its own image: the edit there is the original. The other player's tank or
      // base would stand on the same cell, which the rules cannot want.
      if (module == edit.module) continue;
      // TRANSLATORS: slot status_part
      why = tr("对称位置与原处重合");
    } else {
      why = placing_rule_refusal(image.row, image.col, module);
    }
    if (!why.empty()) {
      if (left_out_++ == 0) first_reason_ = why;
      continue;
    }
    AtImage at(image.row, image.col, module);
    const int slot = module == kEnemyModule ? first_free_enemy() : -1;
    fangzhi();
    // The enemy faces the mirrored way, so that the level is as symmetric as its tanks.
    if (slot >= 0 && enemy[slot].live == 1) enemy[slot].dir = symmetry_facing(edit.facing, image);
  }
}

void Symmetry::place_at_cursor() {
  if (!on()) {
    fangzhi();
    return;
  }
  // The images follow a placement the rules allow at the cursor (the answer fangzhi acted on):
  // one they refuse there is mirrored nowhere.
  const int slot = mod == kEnemyModule ? first_free_enemy() : -1;
  fangzhi();
  if (bianji_answer.refused()) return;
  mirror(gb_x, gb_y, CellEdit{CellEdit::place, mod, slot >= 0 ? enemy[slot].dir : 0});
}

void Symmetry::erase_at_cursor() {
  const int row = gb_x, col = gb_y;
  qingchu();
  mirror(row, col, CellEdit{CellEdit::erase});
}

bool Symmetry::take_command(int key, bool arrow) {
  if (!on()) return false;
  if (!arrow && (key == 'j' || key == 'J')) {
    place_at_cursor();
    return true;
  }
  if (!arrow && key == 'k') {
    erase_at_cursor();
    return true;
  }
  if (key != 'K') return false;
  // K and the left arrow erase as k does, then step the module back. The images are erased
  // now; a K goes on to the editor commands in this frame, and so the arrow, whose code byte
  // they would only read in the next frame, is handled here whole.
  if (!arrow) {
    mirror(gb_x, gb_y, CellEdit{CellEdit::erase});
    return false;
  }
  erase_at_cursor();
  mod = mod == 0 ? kModules - 1 : mod - 1;
  return true;
}

std::string Symmetry::note() const {
  std::string text;
  if (left_out_ > 0) {
    const std::string n = std::to_string(left_out_);
    // TRANSLATORS: slot status {1}=38
    text = left_out_ == 1 ? trf("对称处未放置：{1}", {first_reason_})
                          // TRANSLATORS: slot status {1}=2 {2}=38
                          : trn("对称处 {1} 处未放置：{2}", left_out_, {n, first_reason_});
  }
  if (!erased_.empty()) {
    // TRANSLATORS: between two notes in the status line
    if (!text.empty()) text += tr("；");
    // TRANSLATORS: slot status {1}=30
    text += erased_count_ <= kErasedNamed ? trf("对称处已删除{1}", {erased_})
                                          // TRANSLATORS: slot status {1}=2
                                          : trn("对称处已删除 {1} 格上的东西", erased_count_, {std::to_string(erased_count_)});
  }
  return text;
}

void Symmetry::draw_panel(bool shown) {
  constexpr int kPanelRow = layout::kLegendFieldRow + 3;  // two rows below the module pointer
  constexpr int kWidth = 8;
  const bool show = shown && on();
  if (!show && !on_panel_) return;
  con::move_to(layout::kPanelLeft, layout::field_screen_row(kPanelRow));
  con::print(fit_columns(show ? symmetry_name(state_.symmetry) : "", kWidth));
  on_panel_ = show;
}
