// The recovery of editor runs. A change is found by comparing the level state, after the
// frame's rebuild, with the copy last handed to the recovery writer: a compare of some 12 KB,
// made only in frames that handled a key. Writing is the writer thread's; a failure to write is
// remembered there and never shown on the editor's screen.
#include "workbench/level_recovery.h"

#include "workbench/frame_change.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "catalog/catalog.h"
#include "level/level.h"
#include "storage/recovery.h"

namespace {

// The name the recovery record is kept under: "未保存的关卡" in GBK.
constexpr const char kRecoveryName[] = "\xCE\xB4\xB1\xA3\xB4\xE6\xB5\xC4\xB9\xD8\xBF\xA8";

bool state_differs(const LevelData& kept) {
  return !(play1 == kept.play1) || !(play2 == kept.play2) ||
         std::memcmp(enemy, kept.enemy, sizeof enemy) != 0 || std::memcmp(jidi, kept.jidi, sizeof jidi) != 0 ||
         std::memcmp(map_down, kept.map_down, sizeof map_down) != 0;
}

}  // namespace

LevelRecovery::LevelRecovery(std::string level_file) : level_file_(std::move(level_file)) {}

// The hook must not outlive what it writes from.
LevelRecovery::~LevelRecovery() { con::clear_ending_hook(this); }

// The level as it stands goes to the recovery file before the program ends. On the program's
// own thread the level state holds still between two steps; on another thread only what was
// handed over already is waited for.
void LevelRecovery::on_ending(bool own_thread) {
  if (own_thread && in_run_ && state_differs(last_kept_)) {
    level_capture(last_kept_);
    recovery_writer().offer(level_file_, last_kept_, origin_);
  }
  recovery_writer().flush();
}

void LevelRecovery::run_start() {
  recovery_clean_temporaries();
  recovered_ = recovery_orphans(level_file_);
  last_kept_.name = kRecoveryName;
  level_capture(last_kept_);
  key_seen_ = false;
  in_run_ = true;
  // `edit --recover` has put its level into this session's file already.
  holds_recovered_ = has_file_ = opened_.has_value();
  let_go_ = false;
  con::set_ending_hook(this);
}

void LevelRecovery::opened_recovered(const RecoveryOpened& opened) { opened_ = opened; }

void LevelRecovery::set_origin(const std::optional<LevelOrigin>& origin) {
  RecordOrigin o;
  if (origin && origin->file == level_file_) o = RecordOrigin{origin->record, origin->name};
  if (o == origin_) return;
  origin_ = o;
  // Once this run has a file, it names the new origin at once, not only with the next change.
  if (in_run_ && has_file_ && !state_differs(last_kept_)) recovery_writer().offer(level_file_, last_kept_, origin_);
}

void LevelRecovery::input_read() { key_seen_ = true; }

void LevelRecovery::frame_end(const FrameChange& change) {
  if (!key_seen_) return;
  key_seen_ = false;
  if (!change.level) return;
  level_capture(last_kept_);
  recovery_writer().offer(level_file_, last_kept_, origin_);
  has_file_ = true;
}

void LevelRecovery::run_end() {
  previous_ = LevelData{};
  level_capture(*previous_);
  // The last change is in the file before the dialog asks, so answering 2 loses nothing.
  recovery_writer().flush();
}

void LevelRecovery::dialog_end() {
  in_run_ = false;
  opened_.reset();
  if (holds_recovered_ && !let_go_) {
    recovery_writer().keep_session(level_file_);
  } else {
    recovery_end_session(level_file_);
  }
  holds_recovered_ = let_go_ = false;
}

// Each notice says how to get the levels back: o, or the command that opens one.
std::string LevelRecovery::notice() const {
  // The month, day and time ("01-05 04:37:09"): no year.
  auto when = [](std::int64_t changed) { return recovery_time_text(changed).substr(5); };
  if (opened_) {
    // What the run opened; the others that are left follow.
    const std::string last = when(opened_->changed);
    const bool others = !recovered_.empty();
    if (opened_->count == 1) {
      // TRANSLATORS: slot status_notice {1}=14
      if (!others) return trf("已打开恢复的关卡，最后修改于 {1}", {last});
      // TRANSLATORS: slot status_notice {1}=14
      return trf("已打开恢复的关卡，最后修改于 {1}；其余的：o 或 quarvelo edit --recover", {last});
    }
    const std::string number = std::to_string(opened_->number), count = std::to_string(opened_->count);
    // TRANSLATORS: slot status_notice {1}=3 {2}=3 {3}=14
    if (!others) return trf("已打开第 {1} 个恢复的关卡（共 {2} 个），最后修改于 {3}", {number, count, last});
    // TRANSLATORS: slot status_notice {1}=3 {2}=3 {3}=14
    return trf("已打开第 {1} 个恢复的关卡（共 {2} 个），最后修改于 {3}；其余的：o 或 quarvelo edit --recover",
               {number, count, last});
  }
  if (recovered_.empty()) return "";
  // Kept levels are no crash's: the notice says so only where every level is one.
  const bool any_kept = std::any_of(recovered_.begin(), recovered_.end(), [](const RecoveredLevel& r) { return r.kept; });
  const std::string last = when(recovered_.front().changed);
  const auto n = static_cast<long long>(recovered_.size());
  const std::string count = std::to_string(n);
  if (any_kept) {
    // TRANSLATORS: slot status_notice {1}=14
    if (n == 1) return trf("有保留的恢复关卡，最后修改于 {1}：o 或 quarvelo edit --recover", {last});
    // TRANSLATORS: slot status_notice {1}=3 {2}=14
    return trn("有 {1} 个恢复的关卡，最近修改于 {2}：o 或 quarvelo edit --recover", n, {count, last});
  }
  // TRANSLATORS: slot status_notice {1}=14
  if (n == 1) return trf("上次编辑未正常结束，关卡最后修改于 {1}：o 或 quarvelo edit --recover", {last});
  // TRANSLATORS: slot status_notice {1}=3 {2}=14
  return trn("{1} 次编辑未正常结束，最近修改于 {2}：o 或 quarvelo edit --recover", n, {count, last});
}

std::optional<LevelOrigin> LevelRecovery::level_opened(const LevelData* level) {
  for (auto it = recovered_.begin(); it != recovered_.end(); ++it) {
    if (&it->level != level) continue;
    // In this session's file first, so that at no moment is it in neither.
    origin_ = it->origin;
    holds_recovered_ = true;
    level_capture(last_kept_);
    recovery_writer().offer(level_file_, last_kept_, origin_);
    has_file_ = true;
    recovery_writer().flush();
    if (!recovery_writer().last_failed()) recovery_discard(*it);
    if (it->origin.number == 0) return std::nullopt;
    return LevelOrigin{level_file_, it->origin.number, it->origin.name};
  }
  return std::nullopt;
}
