// The safekeeping of editor runs. A change is found by comparing the level state, after the
// frame's rebuild, with the copy last handed to the recovery writer: a compare of some 12 KB,
// made only in frames that handled a key. Writing is the writer thread's; a failure to write is
// remembered there and never shown on the editor's screen.
#include "workbench/safekeeping.h"

#include <cstring>
#include <optional>

#include "editor/level.h"
#include "editor/save_dialog.h"
#include "storage/recovery.h"

namespace {

// The name the recovery record is kept under: "未保存的关卡" in GBK.
constexpr const char kRecoveryName[] = "\xCE\xB4\xB1\xA3\xB4\xE6\xB5\xC4\xB9\xD8\xBF\xA8";

LevelData last_kept;  // the level as last handed over (or as the run began)
bool key_seen = false;
std::optional<LevelData> previous;
std::optional<LevelData> recovered;

bool state_differs(const LevelData& kept) {
  return !(play1 == kept.play1) || !(play2 == kept.play2) ||
         std::memcmp(enemy, kept.enemy, sizeof enemy) != 0 || std::memcmp(jidi, kept.jidi, sizeof jidi) != 0 ||
         std::memcmp(map_down, kept.map_down, sizeof map_down) != 0;
}

}  // namespace

void safekeeping_run_start() {
  recovered = recovery_load(save_dialog_file());
  last_kept.name = kRecoveryName;
  level_capture(last_kept);
  key_seen = false;
}

void safekeeping_frame_may_change() { key_seen = true; }

void safekeeping_frame_end() {
  if (!key_seen) return;
  key_seen = false;
  if (!state_differs(last_kept)) return;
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

const LevelData* recovered_level() { return recovered ? &*recovered : nullptr; }

void safekeeping_reset_for_test() {
  previous.reset();
  recovered.reset();
  key_seen = false;
}
