// Copy, cut and paste. A copy is taken from the level state as the last rebuild left it, so the
// terrain under a tank is empty and every base in it is on the level; a paste asks for each unit
// the reason that j would be refused with at its place (reasons.h, from the rule book), and
// rebuilds the unit layer so that the frame's end finds the level as it will stay. Each of them is one change for u, as it
// happens within the one key that asks for it.
#include "workbench/clipboard.h"

#include <algorithm>
#include <cstdint>

#include "catalog/catalog.h"
#include "console/console.h"
#include "editor/editor.h"
#include "level/kinds.h"
#include "level/level.h"
#include "level/level_data.h"
#include "level/rules.h"
#include "workbench/reasons.h"
#include "workbench/status.h"
#include "workbench/symmetry.h"
#include "workbench/tool_state.h"

namespace {

bool centred_in(const tank& t, int r0, int c0, int r1, int c1) {
  return t.live == 1 && t.x >= r0 && t.x <= r1 && t.y >= c0 && t.y <= c1;
}

bool based_in(const base& b, int r0, int c0, int r1, int c1) {
  return b.live == 1 && b.x >= r0 && b.x <= r1 && b.y >= c0 && b.y <= c1;
}

struct Rect {
  int r0, c0, r1, c1;
};

Rect ordered(int row0, int col0, int row1, int col1) {
  return {std::clamp(std::min(row0, row1), 0, kRows - 1), std::clamp(std::min(col0, col1), 0, kCols - 1),
          std::clamp(std::max(row0, row1), 0, kRows - 1), std::clamp(std::max(col0, col1), 0, kCols - 1)};
}

int units_of(const LevelCopy& copy) {
  int n = copy.play1.live + copy.play2.live;
  for (const tank& e : copy.enemy) n += e.live == 1;
  for (const base& b : copy.jidi) n += b.live == 1;
  return n;
}

void skip(PasteReport& report, const std::string& why) {
  for (auto& [reason, count] : report.skipped)
    if (reason == why) {
      ++count;
      return;
    }
  report.skipped.emplace_back(why, 1);
}

}  // namespace

int PasteReport::skipped_count() const {
  int n = 0;
  for (const auto& s : skipped) n += s.second;
  return n;
}

LevelCopy clipboard_take(int row0, int col0, int row1, int col1) {
  const Rect r = ordered(row0, col0, row1, col1);
  LevelCopy copy;
  copy.rows = r.r1 - r.r0 + 1;
  copy.cols = r.c1 - r.c0 + 1;
  for (int row = 0; row < copy.rows; ++row)
    for (int col = 0; col < copy.cols; ++col) copy.terrain[row][col] = map_down[r.r0 + row][r.c0 + col];
  auto moved = [&r](tank t) {
    t.x -= r.r0;
    t.y -= r.c0;
    return t;
  };
  if (centred_in(play1, r.r0, r.c0, r.r1, r.c1)) copy.play1 = moved(play1);
  if (centred_in(play2, r.r0, r.c0, r.r1, r.c1)) copy.play2 = moved(play2);
  int enemies = 0;
  for (const tank& e : enemy)
    if (centred_in(e, r.r0, r.c0, r.r1, r.c1)) copy.enemy[enemies++] = moved(e);
  for (int i = 0; i < kBases; ++i)
    if (based_in(jidi[i], r.r0, r.c0, r.r1, r.c1)) copy.jidi[i] = base{jidi[i].x - r.r0, jidi[i].y - r.c0, 1};
  return copy;
}

void clipboard_erase(int row0, int col0, int row1, int col1) {
  const Rect r = ordered(row0, col0, row1, col1);
  // What k erases on each cell of the rectangle: the units centred there and the terrain.
  if (centred_in(play1, r.r0, r.c0, r.r1, r.c1)) play1.live = 0;
  if (centred_in(play2, r.r0, r.c0, r.r1, r.c1)) play2.live = 0;
  for (tank& e : enemy)
    if (centred_in(e, r.r0, r.c0, r.r1, r.c1)) e.live = 0;
  for (base& b : jidi)
    if (based_in(b, r.r0, r.c0, r.r1, r.c1)) b.live = 0;
  for (int row = r.r0; row <= r.r1; ++row)
    for (int col = r.c0; col <= r.c1; ++col) map_down[row][col] = kEmpty;
}

PasteReport clipboard_put(const LevelCopy& copy, int row, int col) {
  PasteReport report;
  report.clipped = row + copy.rows > kRows || col + copy.cols > kCols;
  std::int32_t bases_before[kBases];
  for (int i = 0; i < kBases; ++i) bases_before[i] = jidi[i].live;
  // The terrain goes where no unit stands, as j puts it (the unit layer is the last rebuild's).
  for (int r = 0; r < copy.rows; ++r)
    for (int c = 0; c < copy.cols; ++c)
      if (rules::in_grid(row + r, col + c) && map_mid[row + r][col + c] == kNoUnit)
        map_down[row + r][col + c] = copy.terrain[r][c];

  // Each unit is asked of the same rules, in the same words, as j at its place would be; the
  // players first, then the enemies, then the bases, so that a base is not put where a pasted
  // tank stands.
  auto refused = [&report](int module, std::int64_t x, std::int64_t y) {
    const std::string why = unit_refusal(module, x, y);
    if (!why.empty()) skip(report, why);
    return !why.empty();
  };
  auto player = [&](const tank& t, tank& self, int module) {
    if (t.live != 1) return;
    const std::int64_t x = static_cast<std::int64_t>(row) + t.x, y = static_cast<std::int64_t>(col) + t.y;
    if (refused(module, x, y)) return;
    self.x = static_cast<std::int32_t>(x);
    self.y = static_cast<std::int32_t>(y);
    self.dir = 0;
    self.life = 5;
    self.live = 1;
    ++report.units;
  };
  player(copy.play1, play1, 5);
  player(copy.play2, play2, 6);
  for (const tank& t : copy.enemy) {
    if (t.live != 1) continue;
    const std::int64_t x = static_cast<std::int64_t>(row) + t.x, y = static_cast<std::int64_t>(col) + t.y;
    if (refused(7, x, y)) continue;
    for (tank& e : enemy) {
      if (e.live != 0) continue;
      e.x = static_cast<std::int32_t>(x);
      e.y = static_cast<std::int32_t>(y);
      e.life = 3;
      e.dir = t.dir;  // a copy faces as its original did
      e.live = 1;
      break;
    }
    ++report.units;
  }
  // The tanks in the unit layer, which the bases' rules look at.
  gengxin_bianji();
  for (int i = 0; i < kBases; ++i) {
    const base& b = copy.jidi[i];
    if (b.live != 1) continue;
    const std::int64_t x = static_cast<std::int64_t>(row) + b.x, y = static_cast<std::int64_t>(col) + b.y;
    // Under a tank or a base of a later kind the rebuild would take it off at once: it is left
    // out instead, with the reason j gives.
    if (refused(8 + i, x, y)) continue;
    jidi[i] = base{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 1};
    ++report.units;
  }
  gengxin_bianji();
  for (int i = 0; i < kBases; ++i)
    if (bases_before[i] == 1 && jidi[i].live == 0) report.covered.emplace_back(tr(kModuleNames[8 + i]));
  return report;
}

// While g is about to put: the copy's outline follows the cursor; a second g puts it, Esc lets
// it be, and v marks a new rectangle instead. Every other input goes on to the editing mode.
class PastePreview : public Mode {
 public:
  explicit PastePreview(Clipboard& clipboard) : clipboard_(clipboard) {}

  bool key(ModeHost&, const con::Input& in) override {
    if (in.kind != con::Input::key) return false;
    switch (in.code) {
      case kPasteKey:
        clipboard_.put();
        close_me();
        return true;
      case con::kEscape:
        clipboard_.cancel();
        close_me();
        return true;
      case 'v': case 'V':
        close_me();
        return false;
      default:
        return false;
    }
  }
  bool mouse(ModeHost&, const con::MouseEvent&) override { return false; }
  void draw(ModeHost&, const Canvas& c) override { clipboard_.draw(c); }
  void close(ModeHost&) override { clipboard_.end_preview(); }

 private:
  Clipboard& clipboard_;
};

Clipboard::Clipboard(ToolState& state, StatusLine& status, Symmetry& symmetry)
    : state_(state), status_(status), symmetry_(symmetry) {}

void Clipboard::say(const std::string& text) { status_.say(text); }

void Clipboard::run_start() { end_preview(); }

void Clipboard::end_preview() {
  state_.pasting = false;
  state_.paste_rows = state_.paste_cols = 0;
}

void Clipboard::take(bool cut) {
  copy_ = clipboard_take(state_.mark_row, state_.mark_col, gb_x, gb_y);
  if (cut) {
    clipboard_erase(state_.mark_row, state_.mark_col, gb_x, gb_y);
    // The erasing at the images of the rectangle's cells, as k erases each.
    if (symmetry_.on()) {
      const Rect r = ordered(state_.mark_row, state_.mark_col, gb_x, gb_y);
      for (int row = r.r0; row <= r.r1; ++row)
        for (int col = r.c0; col <= r.c1; ++col) symmetry_.mirror(row, col, CellEdit{CellEdit::erase});
    }
  }
  const std::string rows = std::to_string(copy_->rows), cols = std::to_string(copy_->cols);
  const int units = units_of(*copy_);
  const std::string n = std::to_string(units);
  std::string text;
  if (units == 0)
    // TRANSLATORS: slot status {1}=2 {2}=2
    text = cut ? trf("已剪切 {1} 行 {2} 列：g 粘贴", {rows, cols})
               // TRANSLATORS: slot status {1}=2 {2}=2
               : trf("已复制 {1} 行 {2} 列：g 粘贴", {rows, cols});
  else
    // TRANSLATORS: slot status {1}=2 {2}=2 {3}=2
    text = cut ? trn("已剪切 {1} 行 {2} 列，单位 {3} 个：g 粘贴", units, {rows, cols, n})
               // TRANSLATORS: slot status {1}=2 {2}=2 {3}=2
               : trn("已复制 {1} 行 {2} 列，单位 {3} 个：g 粘贴", units, {rows, cols, n});
  // The copy stays in this run where the state folder could not take it: said after what was
  // copied, where the line has room for it.
  // TRANSLATORS: after what was copied in the status line, for a copy the state folder did not take
  if (!level_copy_store(*copy_)) text += tr("（未能存入状态文件夹，只在本次运行中有效）");
  say(text);
}

bool Clipboard::take_key(int key, std::unique_ptr<Mode>& preview) {
  if (key == kCopyKey || key == kCutKey) {
    // TRANSLATORS: slot status
    say(key == kCopyKey ? tr("先按 v 标记矩形的一角，光标移到对角后按 y 复制")
                        // TRANSLATORS: slot status
                        : tr("先按 v 标记矩形的一角，光标移到对角后按 x 剪切"));
    return true;
  }
  if (key != kPasteKey) return false;
  // Until this run copies, the state folder's copy: a later run's, or another program's.
  CopyLoad found = CopyLoad::none;
  if (!copy_) copy_ = level_copy_load(found);
  if (!copy_) {
    // TRANSLATORS: slot status
    say(found == CopyLoad::damaged ? tr("保存的复制内容已损坏，无法粘贴：请重新复制")
                                   // TRANSLATORS: slot status
                                   : tr("还没有复制的内容：先用 v 标记矩形，再按 y 复制或 x 剪切"));
    return true;
  }
  state_.pasting = true;
  state_.paste_rows = copy_->rows;
  state_.paste_cols = copy_->cols;
  // TRANSLATORS: slot status {1}=2 {2}=2
  say(trf("粘贴 {1} 行 {2} 列，左上角在光标处：再按 g 粘贴，Esc 取消",
          {std::to_string(copy_->rows), std::to_string(copy_->cols)}));
  preview = std::make_unique<PastePreview>(*this);
  return true;
}

// What the paste put, made at the images too: the terrain of the cells it took, then the tanks
// it placed, then (with the tanks in the unit layer, which the bases' rules look at) the bases.
void Clipboard::mirror_put(const bool (&terrain)[kRows][kCols], const LevelData& before) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      if (!terrain[r][c]) continue;
      for (int m = 0; m < kTerrainModules; ++m)
        if (module_terrain(m) == map_down[r][c]) symmetry_.mirror(r, c, CellEdit{CellEdit::place, m});
    }
  auto placed = [](const tank& was, const tank& now) { return was.live != 1 && now.live == 1; };
  if (placed(before.play1, play1)) symmetry_.mirror(play1.x, play1.y, CellEdit{CellEdit::place, 5});
  if (placed(before.play2, play2)) symmetry_.mirror(play2.x, play2.y, CellEdit{CellEdit::place, 6});
  for (int i = 0; i < kEnemies; ++i)
    if (placed(before.enemy[i], enemy[i]))
      symmetry_.mirror(enemy[i].x, enemy[i].y, CellEdit{CellEdit::place, 7, enemy[i].dir});
  gengxin_bianji();
  for (int i = 0; i < kBases; ++i)
    if (before.jidi[i].live != 1 && jidi[i].live == 1) symmetry_.mirror(jidi[i].x, jidi[i].y, CellEdit{CellEdit::place, 8 + i});
  gengxin_bianji();
}

void Clipboard::put() {
  // The cells whose terrain the paste takes (no unit stands there), and the records before it,
  // for the images.
  static bool terrain[kRows][kCols];
  static LevelData before;
  const bool mirrored = symmetry_.on();
  if (mirrored) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        terrain[r][c] = r >= gb_x && r < gb_x + copy_->rows && c >= gb_y && c < gb_y + copy_->cols &&
                        map_mid[r][c] == kNoUnit;
    level_capture(before);
  }
  const PasteReport report = clipboard_put(*copy_, gb_x, gb_y);
  if (mirrored) mirror_put(terrain, before);
  const std::string rows = std::to_string(copy_->rows), cols = std::to_string(copy_->cols);
  // TRANSLATORS: slot status {1}=2 {2}=2
  std::string text = report.units == 0 ? trf("已粘贴 {1} 行 {2} 列", {rows, cols})
                                       // TRANSLATORS: slot status {1}=2 {2}=2 {3}=2
                                       : trn("已粘贴 {1} 行 {2} 列，单位 {3} 个", report.units,
                                             {rows, cols, std::to_string(report.units)});
  // TRANSLATORS: after what was pasted in the status line
  if (report.clipped) text += tr("，场地外的部分已截去");
  if (const int n = report.skipped_count(); n > 0) {
    // The reasons, each once, with how many units it kept out where that is more than one.
    std::string reasons;
    for (std::size_t i = 0; i < report.skipped.size(); ++i) {
      // TRANSLATORS: between two reasons in the status line
      if (i > 0) reasons += tr("，");
      const auto& [why, count] = report.skipped[i];
      // TRANSLATORS: a reason a pasted unit was left out, and how many it kept out
      reasons += count > 1 ? trn("{1} {2} 个", count, {why, std::to_string(count)}) : why;
    }
    // TRANSLATORS: after what was pasted in the status line: the units left out and why
    text += trn("；跳过 {1} 个：{2}", n, {std::to_string(n), reasons});
  }
  // TRANSLATORS: after what was pasted in the status line: a base the paste covered
  for (const std::string& name : report.covered) text += trf("；{1} 被覆盖，已移除", {name});
  say(text);
}

void Clipboard::cancel() {
  // TRANSLATORS: slot status
  say(tr("已取消粘贴"));
}

void Clipboard::draw(const Canvas& canvas) const {
  if (!state_.pasting || quit != 0) return;
  const int r0 = gb_x, c0 = gb_y;
  const int r_end = r0 + state_.paste_rows - 1, c_end = c0 + state_.paste_cols - 1;
  const int r1 = std::min(r_end, kRows - 1), c1 = std::min(c_end, kCols - 1);
  // As the mark's outline: on empty cells only, so nothing on them is hidden, and never over the
  // cursor. An edge that falls off the field is not drawn: the outline stays open there.
  auto mark = [&canvas](int row, int col) {
    if (row == gb_x && col == gb_y) return;
    if (map_mid[row][col] != kNoUnit || map_down[row][col] != kEmpty) return;
    int screen_row = 0, screen_col = 0;
    if (!canvas.cell_on_screen(row, col, screen_row, screen_col)) return;
    con::move_to(screen_col, screen_row);
    con::print(canvas.small ? "." : "..");
  };
  for (int c = c0; c <= c1; ++c) {
    mark(r0, c);
    if (r_end == r1 && r1 != r0) mark(r1, c);
  }
  for (int r = r0 + 1; r <= r1; ++r) {
    mark(r, c0);
    if (c_end == c1 && c1 != c0) mark(r, c1);
  }
}
