// The safekeeping of editor runs. A change is found by comparing the level state, after the
// frame's rebuild, with the copy last handed to the recovery writer: a compare of some 12 KB,
// made only in frames that handled a key. Writing is the writer thread's; a failure to write is
// remembered there and never shown on the editor's screen.
#include "workbench/safekeeping.h"

#include "workbench/frame_change.h"

#include <cstring>
#include <optional>

#include "console/platform.h"
#include "editor/level.h"
#include "editor/save_dialog.h"
#include "storage/recovery.h"

namespace {

// The name the recovery record is kept under: "未保存的关卡" in GBK.
constexpr const char kRecoveryName[] = "\xCE\xB4\xB1\xA3\xB4\xE6\xB5\xC4\xB9\xD8\xBF\xA8";

LevelData last_kept;  // the level as last handed over (or as the run began)
bool key_seen = false;
std::optional<LevelData> previous;
std::vector<RecoveredLevel> recovered;
bool in_run = false;  // between the start of a run and the end of its dialog

bool state_differs(const LevelData& kept) {
  return !(play1 == kept.play1) || !(play2 == kept.play2) ||
         std::memcmp(enemy, kept.enemy, sizeof enemy) != 0 || std::memcmp(jidi, kept.jidi, sizeof jidi) != 0 ||
         std::memcmp(map_down, kept.map_down, sizeof map_down) != 0;
}

}  // namespace

// A signal or a closed terminal ends the program: the level as it stands goes to the recovery
// file before it ends. On the program's own thread the level state holds still between two
// steps; on another thread only what was handed over already is waited for.
void on_ending(bool own_thread) {
  if (own_thread && in_run && state_differs(last_kept)) {
    level_capture(last_kept);
    recovery_writer().offer(save_dialog_file(), last_kept);
  }
  recovery_writer().flush();
}

void safekeeping_run_start() {
  recovery_clean_temporaries();
  recovered = recovery_orphans(save_dialog_file());
  last_kept.name = kRecoveryName;
  level_capture(last_kept);
  key_seen = false;
  in_run = true;
  con::set_ending_hook(on_ending);
}

void safekeeping_frame_may_change() { key_seen = true; }

void safekeeping_frame_end(const FrameChange& change) {
  if (!key_seen) return;
  key_seen = false;
  if (!change.level) return;
  level_capture(last_kept);
  recovery_writer().offer(save_dialog_file(), last_kept);
}

void safekeeping_run_end() {
  previous = LevelData{};
  level_capture(*previous);
  // The last change is in the file before the dialog asks, so answering 2 loses nothing.
  recovery_writer().flush();
}

const LevelData* previous_run_level() { return previous ? &*previous : nullptr; }

void safekeeping_dialog_end() {
  in_run = false;
  recovery_end_session(save_dialog_file());
}

const LevelData* recovered_level() { return recovered.empty() ? nullptr : &recovered.front().level; }

const std::vector<RecoveredLevel>& recovered_levels() { return recovered; }

std::string safekeeping_notice() {
  if (recovered.empty()) return "";
  const std::string when = recovery_time_text(recovered.front().changed).substr(5);  // no year
  const std::string how = "：o 或 quarvelo edit --recover";
  if (recovered.size() == 1) return "上次编辑未正常结束，关卡最后修改于 " + when + how;
  return std::to_string(recovered.size()) + " 次编辑未正常结束，最近修改于 " + when + how;
}

void safekeeping_level_opened(const LevelData* level) {
  for (auto it = recovered.begin(); it != recovered.end(); ++it) {
    if (&it->level != level) continue;
    // In this session's file first, so that at no moment is it in neither.
    level_capture(last_kept);
    recovery_writer().offer(save_dialog_file(), last_kept);
    recovery_writer().flush();
    if (!recovery_writer().last_failed()) recovery_discard(*it);
    return;
  }
}

void safekeeping_reset_for_test() {
  previous.reset();
  recovered.clear();
  key_seen = false;
  in_run = false;
}
