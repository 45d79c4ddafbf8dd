// The words of the playability check: who a finding is about, where it stands ("(row,column)",
// as the field's cells are named everywhere), and what is wrong, in one sentence each.
#include "workbench/playable.h"

#include "catalog/catalog.h"
#include "storage/level_checks.h"
#include "workbench/reasons.h"

namespace {

using game::Finding;

std::string cell_text(const game::ReachFinding& f) {
  return "(" + std::to_string(f.row) + "," + std::to_string(f.col) + ")";
}

std::string tank_text(int slot) {
  if (slot == 0) return "1p";
  if (slot == 1) return "2p";
  // TRANSLATORS: who a finding of the playability check is about: an enemy tank, counted from 1
  return trf("敌人 {1}", {std::to_string(slot - game::kPlayers + 1)});
}

}  // namespace

game::ReachReport playable_report(const LevelData& level) {
  if (placing_fault(level)) return {};
  return game::reach_check(level);
}

std::string finding_text(const game::ReachFinding& f) {
  // {1} is who (1p, 2p, an enemy tank or a base), {2} where it stands: "(row,column)".
  switch (f.what) {
    // TRANSLATORS: slot status_finding
    case Finding::no_player: return tr("没有玩家坦克，无法游戏");
    case Finding::player_no_target:
      // TRANSLATORS: slot status_finding {1}=10 {2}=7
      return trf("{1} {2} 到不了任何能打到敌人或敌基地的位置", {tank_text(f.unit), cell_text(f)});
    // TRANSLATORS: slot status_finding {1}=10 {2}=7
    case Finding::enemy_base_unhittable: return trf("{1} {2} 没有玩家坦克能打到", {base_name(f.unit), cell_text(f)});
    // TRANSLATORS: slot status_finding {1}=10 {2}=7
    case Finding::enemy_stuck: return trf("{1} {2} 被围住了，永远无法移动", {tank_text(f.unit), cell_text(f)});
    case Finding::enemy_unhittable:
      // TRANSLATORS: slot status_finding {1}=10 {2}=7
      return trf("{1} {2} 没有玩家坦克能打到，敌基地也打不到：这一关无法取胜", {tank_text(f.unit), cell_text(f)});
    case Finding::player_base_safe:
      // TRANSLATORS: slot status_finding {1}=10 {2}=7
      return trf("{1} {2} 没有敌人能打到：这一关不会因它被毁而失败", {base_name(f.unit), cell_text(f)});
  }
  return {};
}

std::string finding_diagnostic(std::string_view file, std::int64_t line, const game::ReachFinding& f) {
  const std::string at = std::to_string(line);
  // TRANSLATORS: a diagnostic line of the check command: {1} the file, {2} the line, {3} the finding
  if (f.note()) return trf("{1}:{2}:1: 注意：{3}", {file, at, finding_text(f)});
  // TRANSLATORS: a diagnostic line of the check command: {1} the file, {2} the line, {3} the finding
  return trf("{1}:{2}:1: 警告：{3}", {file, at, finding_text(f)});
}

std::string playable_mark(const game::ReachReport& report) {
  return report.warnings() > 0 ? std::string(tr(kPlayableMark.data())) : std::string();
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
  const std::string finding = finding_text(*first);
  const int more = warnings - 1;
  // TRANSLATORS: slot status_notice {1}=90
  if (more == 0) host.say(trf("再按 t 仍然试玩：{1}", {finding}));
  // TRANSLATORS: slot status_notice {1}=90 {2}=1
  else host.say(trn("再按 t 仍然试玩：{1}（另有 {2} 条警告）", more, {finding, std::to_string(more)}));
  return true;
}
