// The recover command: which of the recovered levels of a level file to open or discard.
#include "shell/recover_command.h"

#include <vector>

#include "catalog/catalog.h"
#include "shell/level_lookup.h"
#include "shell/text_out.h"
#include "storage/level_list.h"
#include "storage/level_reader.h"
#include "storage/recovery.h"

namespace {

using text_out::Stream;

// The command that names this file: nothing after --recover for map.txt.
std::string file_words(const std::string& path) {
  return path == "map.txt" ? "" : " " + text_out::arg_text(path);
}

std::string row(std::size_t number, const RecoveredLevel& r) {
  ReadLevel read;
  read.level = r.level;
  const LevelSummary s = summarize(read);
  // TRANSLATORS: {1} is the number in the list, {2} when it was last changed, then the counts.
  return trf("  {1}  {2}  玩家 {3}  敌人 {4}  基地 {5}  钢 {6}  砖 {7}  河 {8}  林 {9}",
             {std::to_string(number), recovery_time_text(r.changed), std::to_string(s.players),
              std::to_string(s.enemies), std::to_string(s.bases), std::to_string(s.steel), std::to_string(s.brick),
              std::to_string(s.river), std::to_string(s.forest)}) +
         "\n";
}

}  // namespace

int recover_command(const std::string& path, const std::string& choice, bool discard, bool keep,
                    std::optional<RecoverChoice>& opened) {
  // N is a number from 1; what is not a number is a fault of the command line, whatever the
  // files hold.
  const bool digits = !choice.empty() && choice.find_first_not_of("0123456789") == std::string::npos;
  if (!choice.empty() && !digits) {
    say_err(trf("--recover=N 的 N 必须是从 1 起的数字，而不是 {1}", {text_out::arg_text(choice)}));
    return 2;
  }
  std::vector<RecoveredLevel> found = recovery_orphans(path);
  if (found.empty()) {
    say_err(trf("没有 {1} 的恢复文件", {text_out::arg_text(path)}));
    return 2;
  }
  std::size_t chosen = 0;  // from 1; 0 for none
  if (digits) {
    // More digits than any count of files has: beyond them all, as is 0.
    const std::size_t at = choice.find_first_not_of('0');
    const bool huge = at != std::string::npos && choice.size() - at > 9;
    chosen = huge ? found.size() + 1 : std::stoul(choice);
    if (chosen == 0 || chosen > found.size()) {
      say_err(trn("没有第 {1} 个恢复的关卡（共 {2} 个）", static_cast<long long>(found.size()),
                  {text_out::arg_text(choice), std::to_string(found.size())}));
      return 2;
    }
  }
  if (discard) {
    std::size_t gone = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
      if (chosen != 0 && i + 1 != chosen) continue;
      recovery_discard(found[i]);
      ++gone;
    }
    text_out::put(Stream::out, trn("已丢弃 {1} 个恢复的关卡", static_cast<long long>(gone), {std::to_string(gone)}) + "\n");
    return text_out::finish() ? 0 : 2;
  }
  if (chosen == 0 && found.size() > 1) {
    std::string list = trn("{1} 有 {2} 个恢复的关卡（最新的在前）：", static_cast<long long>(found.size()),
                           {text_out::arg_text(path), std::to_string(found.size())}) +
                       "\n";
    for (std::size_t i = 0; i < found.size(); ++i) list += row(i + 1, found[i]);
    // TRANSLATORS: {1} is empty for map.txt, else a blank and the file's name.
    list += trf("用 quarvelo edit --recover=N{1} 打开第 N 个，加 --discard 丢弃它", {file_words(path)}) + "\n";
    text_out::put(Stream::out, list);
    return text_out::finish() ? 0 : 2;
  }
  const std::size_t index = chosen == 0 ? 0 : chosen - 1;
  const RecoveredLevel& r = found[index];
  opened = RecoverChoice{r, index + 1, found.size()};
  if (keep) {
    // Kept in this session's file before its own goes, so that it is never in neither.
    recovery_writer().offer(path, r.level, r.origin);
    recovery_writer().flush();
    if (!recovery_writer().last_failed()) recovery_discard(r);
  }
  return -1;
}

RecoveryOpened recover_options(const std::string& path, const RecoverChoice& opened, WorkbenchOptions& bench) {
  const RecordOrigin& o = opened.level.origin;
  if (o.number > 0) bench.origin = LevelOrigin{path, o.number, o.name};
  return RecoveryOpened{opened.number, opened.count, opened.level.changed};
}
