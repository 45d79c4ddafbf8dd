// The playability check (game/reach.h) in the program's words: each finding as a sentence, as
// the check command's diagnostic lines, as the mark the level lists show, and as the notice that
// t gives on the status line before it plays a level with a warning.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/catalog.h"
#include "game/reach.h"
#include "level/level_data.h"
#include "workbench/mode.h"

// The findings of a level; none for a level the placing rules refuse (it is neither opened
// nor played).
game::ReachReport playable_report(const LevelData& level);

// A finding as a sentence: "1p (30,37) 到不了任何能打到敌人或敌基地的位置".
std::string finding_text(const game::ReachFinding& f);

// The check command's line for a finding of the record whose name is on line `line` of `file`:
// "FILE:LINE:1: 警告：…", or "注意：" for a note.
std::string finding_diagnostic(std::string_view file, std::int64_t line, const game::ReachFinding& f);

// The level lists' mark for a level with a playability warning (check says which), or "", in
// the user's language.
// TRANSLATORS: the level lists' mark beside a level that check warns about
inline constexpr std::string_view kPlayableMark = tr_mark("有警告");
std::string playable_mark(const game::ReachReport& report);

// t on a level with a warning plays it only when pressed again: the first t says the first
// warning on the status line instead. Once said, t plays that level as often as asked, until
// the level changes.
class PlayNotice {
 public:
  // True when t is held back, with the notice said to `host`, for the level as it stands.
  bool holds_back(ModeHost& host);
  // A new editor run: nothing said yet.
  void reset() { noticed_.reset(); }

 private:
  std::optional<LevelData> noticed_;  // the level whose warning was said
};
