// The words of the playability check: who a finding is about, where it stands ("(row,column)",
// as the field's cells are named everywhere), and what is wrong, in one sentence each.
#include "workbench/playable.h"

#include "storage/level_checks.h"

namespace {

using game::Finding;

std::string cell_text(const game::ReachFinding& f) {
  return "(" + std::to_string(f.row) + "," + std::to_string(f.col) + ")";
}

std::string tank_text(int slot) {
  if (slot == 0) return "1p";
  if (slot == 1) return "2p";
  return "敌人 " + std::to_string(slot - game::kPlayers + 1);
}

std::string base_text(int index) { return index == 0 ? "1p基地" : index == 1 ? "2p基地" : "敌基地"; }

}  // namespace

game::ReachReport playable_report(const LevelData& level) {
  if (placing_fault(level)) return {};
  return game::reach_check(level);
}

std::string finding_text(const game::ReachFinding& f) {
  switch (f.what) {
    case Finding::no_player: return "没有玩家坦克，无法游戏";
    case Finding::player_no_target:
      return tank_text(f.unit) + " " + cell_text(f) + " 到不了任何能打到敌人或敌基地的位置";
    case Finding::enemy_base_unhittable: return base_text(f.unit) + " " + cell_text(f) + " 没有玩家坦克能打到";
    case Finding::enemy_stuck: return tank_text(f.unit) + " " + cell_text(f) + " 被围住了，永远无法移动";
    case Finding::enemy_unhittable:
      return tank_text(f.unit) + " " + cell_text(f) + " 没有玩家坦克能打到，敌基地也打不到：这一关无法取胜";
    case Finding::player_base_safe:
      return base_text(f.unit) + " " + cell_text(f) + " 没有敌人能打到：这一关不会因它被毁而失败";
  }
  return {};
}

std::string finding_diagnostic(std::string_view file, std::int64_t line, const game::ReachFinding& f) {
  return std::string(file) + ":" + std::to_string(line) + ":1: " + (f.note() ? "注意：" : "警告：") + finding_text(f);
}

std::string playable_mark(const game::ReachReport& report) {
  return report.warnings() > 0 ? std::string(kPlayableMark) : std::string();
}

bool PlayNotice::holds_back(ModeHost& host) {
  LevelData level;
  level_capture(level);
  const game::ReachReport report = playable_report(level);
  // A level without a player tank is refused by the play itself, in its own words.
  const game::ReachFinding* first = nullptr;
  int warnings = 0;
  for (int i = 0; i < report.count; ++i) {
    const game::ReachFinding& f = report.findings[i];
    if (f.note() || f.what == Finding::no_player) continue;
    if (first == nullptr) first = &f;
    ++warnings;
  }
  if (first == nullptr) {
    noticed_.reset();
    return false;
  }
  if (noticed_ && *noticed_ == level) return false;
  noticed_ = level;
  std::string text = "再按 t 仍然试玩：" + finding_text(*first);
  if (warnings > 1) text += "（另有 " + std::to_string(warnings - 1) + " 条警告）";
  host.say(text);
  return true;
}
