// The editor's additions as one value: the options the command line chose, the stack of modes
// over the editing mode, and the picture the window shows (the editor screen, or the small
// picture of a smaller window). The command line builds one and installs it for every later
// editor run; the classic program builds none, and then every run is exactly its own steps.
//
// Each input of a frame is read once, whole, and handed down: the top mode first, then the
// modes below it, then the editing additions (undo, the tools, the mouse, the keys that open
// modes); one that none takes reaches the editor commands as the bytes arrived.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "editor/editor_run.h"
#include "editor/save_dialog.h"
#include "workbench/clipboard.h"
#include "workbench/colours.h"
#include "workbench/frame_change.h"
#include "workbench/history.h"
#include "workbench/keys.h"
#include "workbench/mode.h"
#include "workbench/mouse.h"
#include "workbench/picker.h"
#include "workbench/playable.h"
#include "workbench/level_recovery.h"
#include "workbench/save_choices.h"
#include "workbench/small_view.h"
#include "workbench/status.h"
#include "workbench/symmetry.h"
#include "workbench/tool_state.h"
#include "workbench/tools.h"

struct WorkbenchOptions {
  std::string level_file = "map.txt";  // the level file the list reads, recovery follows and saves go to
  bool mouse = true;
  ColourMode colours = ColourMode::automatic;
  // The record the first editor run opens with (edit FILE LEVEL); later runs start on a new
  // level of their own.
  std::optional<LevelOrigin> origin;
};

class Workbench final : public ModeHost, public EditorAdditions, public SaveDialogAdditions {
 public:
  explicit Workbench(WorkbenchOptions options);
  ~Workbench();
  Workbench(const Workbench&) = delete;
  Workbench& operator=(const Workbench&) = delete;

  // Joins this workbench to every later editor run, and lets the console show the editor in a
  // window from 80 x 24 up.
  void install();

  const WorkbenchOptions& options() const { return options_; }

  // Puts a mode on top of the stack; it takes the inputs from the next one on.
  void open(std::unique_ptr<Mode> mode);
  bool any_mode_open() const { return !modes_.empty(); }
  // The top mode, or null.
  Mode* top() const { return modes_.empty() ? nullptr : modes_.back().get(); }

  // The message of the last input, on the status line.
  void say(std::string_view text) override;
  const std::string& level_file() const override { return options_.level_file; }

  // Where the level being edited came from, shown on the status line ("beta #2"); none for a
  // level of its own.
  void set_origin(std::optional<LevelOrigin> origin) override;
  const std::optional<LevelOrigin>& level_origin() const override { return origin_; }

  // The additions.
  History& history() { return history_; }
  StatusLine& status() { return status_; }
  Tools& tools() { return tools_; }
  // The symmetry: its mirror() makes an edit at the mirror images of a cell.
  Symmetry& symmetry() { return symmetry_; }
  Clipboard& clipboard() { return clipboard_; }
  Colours& colours() { return colours_; }
  SmallView& small_view() { return small_view_; }
  LevelRecovery& recovery() { return recovery_; }
  SaveChoices& save_choices() { return save_choices_; }

  // The picture the last frame showed: where the field was and the room over it.
  const Canvas& canvas() const { return canvas_; }

  // This frame may change the level (it read an input): its end compares the level for the
  // history, the recovery file and the colours.
  void input_read();

  // The steps of an editor run (editor_run.h).
  void run_start() override;
  bool offer_input() override;
  bool frame_drawn() override;
  void frame_end() override;
  void run_end() override;
  void dialog_end() override;

  // The save dialog's steps (save_dialog.h): the save choices for the level being edited, back
  // to the editing after a failed save, and the question before a recovered level is thrown
  // away.
  std::string more_choices() override;
  bool takes_choice(std::int32_t answer) override;
  PresetName initial_name() override;
  std::string before_save(std::int32_t answer, const std::string& name_gbk) override;
  bool save_other(std::int32_t answer, const std::string& name_gbk, std::string& reason) override;
  std::string saved(std::int32_t answer, std::int64_t record) override;
  void save_failed() override;
  bool edit_again(std::int32_t answer) override;
  void leaving() override;

 private:
  bool dispatch(const con::Input& in);
  // The editing mode's input: a key goes where its row of the key table (keys.h) sends it.
  bool editing_key(const con::Input& in);
  bool run_key_action(KeyAction action, const con::Input& in);
  bool editor_command(const con::Input& in);
  void close_finished_modes();
  // What the additions draw at a frame's end, before it presents itself.
  void compose_frame_end();
  void choose_canvas();

  WorkbenchOptions options_;
  // The additions, each after those it uses.
  ToolState tool_state_;
  History history_;
  StatusLine status_{tool_state_};
  Symmetry symmetry_{tool_state_};
  Tools tools_{tool_state_, history_, status_, symmetry_};
  Clipboard clipboard_{tool_state_, status_, symmetry_};
  Mouse mouse_;
  Colours colours_{options_.colours};
  SmallView small_view_{status_, colours_};
  LevelRecovery recovery_{options_.level_file};
  SaveChoices save_choices_{options_.level_file};
  ListChanges list_changes_;  // what the level list changed in this run, for its u
  PlayNotice play_notice_;    // t's notice of a level with a playability warning
  LevelWatch watch_;         // the level as the last frame left it
  bool input_seen_ = false;  // the frame read an input: its end compares
  std::optional<LevelOrigin> origin_;
  bool first_run_ = true;
  std::vector<std::unique_ptr<Mode>> modes_;
  Canvas canvas_;
  // An arrow's prefix came alone and went to the editor commands: the byte after it is theirs in
  // the next frame as well, as an arrow's code byte.
  bool arrow_code_follows_ = false;
  // The mode on top owns the frames and drew this one whole.
  bool frame_drawn_ = false;
  // The window is below the smallest picture and the console shows its notice.
  bool too_small_ = false;
};
