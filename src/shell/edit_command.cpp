// The edit command: finds what the editor opens, sets up the additions for it and runs the
// editor on the platform's console; where the level was saved is said once the terminal is back.
#include "shell/edit_command.h"

#include <memory>
#include <optional>

#include "catalog/catalog.h"
#include "console/console.h"
#include "console/platform.h"
#include "editor/editor_run.h"
#include "level/level.h"
#include "level/level_data.h"
#include "shell/level_lookup.h"
#include "shell/recover_command.h"
#include "shell/text_out.h"
#include "storage/level_reader.h"

using text_out::Stream;

// The edit command's program: the editor on `level`, or on an empty level for none, saving
// to `file`.
namespace {

int edit_program(const std::optional<LevelData>& level, const std::string& file) {
  // Straight into the editor: what the shell showed goes first, as the banner's end clears it
  // in the program, so none of it stays beside or below the editor screen.
  con::cls();
  if (level) {
    level_restore(*level);
  } else {
    origin();
  }
  bianji_level(file);
  return 0;
}

}  // namespace

int run_edit(std::vector<std::string> args, bool recover, const std::string& recover_choice, bool discard,
             bool classic, WorkbenchOptions bench) {
  if (discard && !recover) return usage_error(tr("--discard 只能与 --recover 一起使用"));
  std::string path = "map.txt";
  std::optional<std::string> level;
  std::optional<LevelData> edit_level;  // the level the editor opens, or none for an empty one
  std::optional<RecoveryOpened> recovered;  // which recovered level that is, if one
  if (args.size() == 2) {
    path = args[0];
    level = args[1];
  } else if (args.size() == 1) {
    // One word: the file when there is one of that name (or when the level is the recovered
    // one), else the level.
    if (recover || exists_as_file(args[0])) {
      path = args[0];
    } else {
      level = args[0];
    }
  }
  if (recover && level) return usage_error(tr("--recover 与 LEVEL 不能一起使用"));
  if (recover) {
    std::optional<RecoverChoice> opened;
    if (const int status = recover_command(path, recover_choice, discard, !classic, opened); status >= 0)
      return status;
    edit_level = opened->level.level;
    recovered = recover_options(path, *opened, bench);
  } else if (level) {
    ReadLevel r;
    if (const int status = find_level(path, level_arg(*level), r); status != 0) return status;
    edit_level = r.level;
    bench.origin = LevelOrigin{path, r.number, r.level.name};
  } else if (exists_as_file(path)) {
    if (!file_readable(path)) return 2;
  }
  bench.level_file = path;
  // It lives until the command ends: its save choices say where the level went.
  std::unique_ptr<Workbench> workbench;
  if (!classic) {
    workbench = std::make_unique<Workbench>(std::move(bench));
    if (recovered) workbench->recovery().opened_recovered(*recovered);
    workbench->install();
  }
  const int status = con::run_on_platform([&] { return edit_program(edit_level, path); });
  // Once the terminal is given back: where the level went, for the shell's record.
  if (workbench && status == 0 && !workbench->save_choices().saved_where().empty()) {
    text_out::put(Stream::out,
                  trf("已保存到 {1}", {text_out::arg_text(workbench->save_choices().saved_where())}) + "\n");
    if (!text_out::finish()) return 2;
  }
  return status;
}

