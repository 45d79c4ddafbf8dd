// The workbench: one value for the additions, joined to an editor run and its save dialog by
// implementing what each lets additions do. Each frame it reads at most one input, whole, and
// hands it down the stack of modes to the editing additions; the bytes of one that nothing takes
// stay for the editor commands. After the frame it draws what the additions show: the status
// line, then the small picture where the window is smaller than the editor screen, then the
// modes, lowest first, then the colours.
#include "workbench/workbench.h"

#include <utility>

#include "catalog/catalog.h"
#include "editor/editor.h"
#include "editor/editor_run.h"
#include "editor/save_dialog.h"
#include "level/layout.h"
#include "level/level.h"
#include "storage/level_list.h"
#include "workbench/help.h"
#include "workbench/history.h"
#include "workbench/jumps.h"
#include "workbench/keys.h"
#include "workbench/level_recovery.h"
#include "workbench/mark.h"
#include "workbench/mouse.h"
#include "workbench/picker.h"
#include "workbench/play.h"
#include "workbench/save_choices.h"
#include "workbench/small_view.h"
#include "workbench/status.h"
#include "workbench/tools.h"

Workbench::Workbench(WorkbenchOptions options)
    : options_(std::move(options)), mouse_(options_.mouse, status_, history_, symmetry_) {}

Workbench::~Workbench() {
  if (editor_additions == this) {
    editor_additions = nullptr;
    // A run left without its end (a test's script ran dry): gotoxy presents again.
    con::set_frames_present_themselves(false);
  }
  if (save_dialog_additions == this) save_dialog_additions = nullptr;
}

void Workbench::install() {
  editor_additions = this;
  con::set_min_window(con::kSmallCols, con::kSmallRows);
  save_dialog_additions = this;
}

void Workbench::open(std::unique_ptr<Mode> mode) { modes_.push_back(std::move(mode)); }

void Workbench::say(std::string_view text) { status_.say(text); }

void Workbench::set_origin(std::optional<LevelOrigin> origin) {
  origin_ = std::move(origin);
  recovery_.set_origin(origin_);
  status_.set_label(origin_ ? name_text(origin_->name) + " #" + std::to_string(origin_->record) : std::string());
}

void Workbench::run_start() {
  modes_.clear();
  arrow_code_follows_ = false;
  frame_drawn_ = false;
  con::set_frames_present_themselves(true);
  // The run starts on a settled level, as every later frame finds it: the unit layer built and
  // what the rebuild writes back written (a level put in before the run may have terrain under
  // a tank or a covered base). After the reset of a classic run this changes nothing.
  gengxin_bianji();
  history_.run_start();
  list_changes_ = ListChanges{};
  play_notice_.reset();
  recovery_.run_start();
  watch_.start();
  input_seen_ = false;
  status_.start();
  if (const std::string notice = recovery_.notice(); !notice.empty()) status_.say(notice);
  set_origin(first_run_ ? options_.origin : std::nullopt);
  first_run_ = false;
  tools_.start();
  clipboard_.run_start();
  symmetry_.run_start();
  mouse_.run_start();
  colours_.run_start();
  choose_canvas();
}

void Workbench::input_read() {
  input_seen_ = true;
  history_.input_read();
  recovery_.input_read();
}

void Workbench::choose_canvas() {
  int cols = 0, rows = 0;
  con::window_size(cols, rows);
  too_small_ = cols < con::kSmallCols || rows < con::kSmallRows;
  Canvas c;
  c.cols = cols;
  c.rows = rows;
  if (cols >= layout::kFullCols && rows >= layout::kFullRows) {
    c.small = false;
    c.top = layout::kFieldTop;
    c.left = layout::kFieldLeft;
    c.height = kRows;
    c.width = kCols * layout::kCellWidth;
    c.first_row = 0;
    c.shown_rows = kRows;
    c.field_line = layout::kFieldTop;
    c.field_left = layout::kFieldLeft;
    c.cell_width = layout::kCellWidth;
  } else {
    // The small picture places the field when it is drawn; until then, the whole window.
    c.small = true;
    c.top = 0;
    c.left = 0;
    c.height = rows;
    c.width = cols;
    c.first_row = canvas_.small ? canvas_.first_row : 0;
    c.shown_rows = canvas_.small ? canvas_.shown_rows : 0;
    c.field_line = canvas_.field_line;
    c.field_left = 1;
    c.cell_width = 1;
  }
  canvas_ = c;
}

bool Workbench::offer_input() {
  if (arrow_code_follows_) {
    // The byte after a prefix that came alone: the editor commands read it as an arrow's code.
    arrow_code_follows_ = false;
    input_read();
    return false;
  }
  Mode* const owner = top() != nullptr && top()->owns_frames() ? top() : nullptr;
  con::Input in;
  if (!con::peek_input(in)) {
    if (owner == nullptr) return false;
    // Woken without an input: the owner's frame all the same.
    owner->own_frame(*this, canvas_, nullptr);
    frame_drawn_ = !owner->closing();
    close_finished_modes();
    return true;
  }
  if (in.kind == con::Input::resize) {
    con::take_input();
    choose_canvas();
    for (auto& m : modes_) m->resize(*this);
    return true;
  }
  if (owner != nullptr) {
    // The level is not touched: nothing for the history or the recovery to look at. The
    // owner's frame is the whole frame, unless its input closed it: then the editor's picture
    // comes back in this same frame.
    con::take_input();
    owner->own_frame(*this, canvas_, &in);
    frame_drawn_ = !owner->closing();
    close_finished_modes();
    return true;
  }
  if (in.kind == con::Input::tick) {
    // A wake that no mode waits for any more.
    con::take_input();
    return true;
  }
  // Whoever handles the input, the frame's end compares the level for everyone.
  input_read();
  if (too_small_) {
    // The window shows only the notice: nothing may change unseen. Ctrl-C still ends the
    // program, as a signal.
    con::take_input();
    return true;
  }
  symmetry_.input_start();
  const bool taken = dispatch(in);
  // What the mirror images left out or erased follows the input's own message.
  if (const std::string note = symmetry_.note(); !note.empty()) status_.add_note(note);
  if (taken) {
    con::take_input();
  } else if (in.kind == con::Input::key && in.code == con::kArrowPrefix) {
    // A prefix alone still makes the next byte an arrow's code byte for the editor commands.
    arrow_code_follows_ = true;
  }
  close_finished_modes();
  return taken;
}

bool Workbench::dispatch(const con::Input& in) {
  for (std::size_t i = modes_.size(); i-- > 0;) {
    Mode& m = *modes_[i];
    const bool took = in.kind == con::Input::mouse ? m.mouse(*this, in.event) : m.key(*this, in);
    if (took) return true;
  }
  return editing_key(in);
}

void Workbench::close_finished_modes() {
  for (std::size_t i = modes_.size(); i-- > 0;) {
    if (!modes_[i]->closing()) continue;
    std::unique_ptr<Mode> closed = std::move(modes_[i]);
    modes_.erase(modes_.begin() + static_cast<std::ptrdiff_t>(i));
    closed->close(*this);
  }
}

bool Workbench::editing_key(const con::Input& in) {
  if (in.kind == con::Input::mouse) return mouse_.take(in.event, canvas_);
  // A key event only ever belongs to the play that asked for them.
  if (in.kind == con::Input::key_event) return true;
  // Every input that reaches the editing mode starts with an empty message, which whoever
  // takes it fills with what it did, or why it did nothing.
  status_.begin_key();
  if (const KeyRow* row = key_row(in)) return run_key_action(row->action, in);
  if (in.kind == con::Input::dropped) {
    // Delete, a function key: the editor commands never see it; the user hears why.
    // TRANSLATORS: slot status
    say(tr("此键没有作用"));
    return true;
  }
  return editor_command(in);
}

bool Workbench::run_key_action(KeyAction action, const con::Input& in) {
  const int key = in.code;
  switch (action) {
    case KeyAction::editor: return editor_command(in);
    case KeyAction::tool:
      if (!tools_.take_key(key)) return editor_command(in);
      if (tools_.marked()) open(mark_mode(tools_, clipboard_));
      return true;
    case KeyAction::jump: return jumps_take(in, tools_, status_);
    case KeyAction::symmetry:
      symmetry_.take_key(key);
      // TRANSLATORS: slot status {1}=8
      say(symmetry_.on() ? trf("{1}：放置和删除也在对称处", {symmetry_name(symmetry_.kind())})
                         // TRANSLATORS: slot status
                         : tr("对称已关"));
      return true;
    case KeyAction::help: open(help_mode()); return true;
    case KeyAction::history:
      history_.take_key(key);
      say(history_event_text(history_.last_event()));
      return true;
    case KeyAction::list: open(list_mode(options_.level_file, recovery_, list_changes_)); return true;
    case KeyAction::play:
      if (play_notice_.holds_back(*this)) return true;
      if (std::unique_ptr<Mode> play = play_mode(level_origin(), colours_))
        open(std::move(play));
      else
        say(tr("没有玩家坦克，无法试玩"));
      return true;
    case KeyAction::clipboard: {
      std::unique_ptr<Mode> preview;
      clipboard_.take_key(key, preview);
      if (preview) open(std::move(preview));
      return true;
    }
  }
  return editor_command(in);
}

bool Workbench::editor_command(const con::Input& in) {
  const bool arrow = in.kind == con::Input::arrow;
  // The key goes to the editor commands: the status line words their answer to it once they
  // have acted.
  status_.explain(in.code, arrow);
  // With a symmetry on, j and k (and K's erasing) act at the mirror images too.
  if (symmetry_.take_command(in.code, arrow)) return true;
  // A prefix alone is left for key_bianji, which reads the byte after it as an arrow's code.
  if (in.kind == con::Input::key && in.code == con::kArrowPrefix) return false;
  // The editor commands act on the key's bytes in this frame: an arrow's prefix names no
  // command, its code byte does.
  bianji_key(static_cast<char>(in.code));
  return true;
}

bool Workbench::frame_drawn() {
  const bool drawn = frame_drawn_;
  frame_drawn_ = false;
  return drawn;
}

void Workbench::frame_end() {
  compose_frame_end();
  // The frame is done, and presents itself, unless the editor commands read only an arrow's
  // prefix that came alone: they read the byte after it in the next frame, and that one presents.
  if (!arrow_code_follows_) con::frame_done();
}

void Workbench::compose_frame_end() {
  const FrameChange change = input_seen_ ? watch_.take() : FrameChange{};
  input_seen_ = false;
  history_.frame_end(change);
  recovery_.frame_end(change);
  colours_.frame_change(change);
  choose_canvas();
  // The save dialog comes next and starts below the screen; nothing more is drawn.
  if (quit != 0) return;
  if (too_small_) return;
  status_.frame_end();
  if (canvas_.small) {
    small_view_.draw(canvas_, 0);
  } else {
    status_.draw(layout::kStatusLine, kStatusWidth);
    symmetry_.draw_panel(!(top() != nullptr && top()->owns_frames()));
  }
  for (auto& m : modes_) m->draw(*this, canvas_);
  // The colours last: they go by what the frame finally shows.
  if (!canvas_.small && !(top() != nullptr && top()->owns_frames())) colours_.frame_end();
  con::move_to(0, canvas_.small ? canvas_.field_line + canvas_.shown_rows + 1 : layout::kStatusLine);
}

void Workbench::run_end() {
  for (auto& m : modes_) m->close(*this);
  modes_.clear();
  // The save dialog presents where it prompts.
  con::set_frames_present_themselves(false);
  recovery_.run_end();
  mouse_.run_end();
  save_choices_.dialog_start();
  choose_canvas();
  if (canvas_.small && !too_small_) {
    // The dialog follows the small picture on the status line's row, with room below it.
    small_view_.draw(canvas_, 4);
    con::move_to(0, canvas_.field_line + canvas_.shown_rows + 1);
  } else {
    status_.blank();
  }
}

void Workbench::dialog_end() {
  // The history lasted through the dialog, for a return to the editing.
  history_.run_end();
  recovery_.dialog_end();
}

std::string Workbench::more_choices() { return save_choices_.more_choices(origin_); }

bool Workbench::takes_choice(std::int32_t answer) { return save_choices_.takes_choice(origin_, answer); }

PresetName Workbench::initial_name() { return save_choices_.initial_name(origin_); }

std::string Workbench::before_save(std::int32_t answer, const std::string& name_gbk) {
  return save_choices_.before_save(answer, name_gbk);
}

bool Workbench::save_other(std::int32_t answer, const std::string& name_gbk, std::string& reason) {
  return save_choices_.save_other(origin_, answer, name_gbk, reason);
}

std::string Workbench::saved(std::int32_t answer, std::int64_t record) {
  std::string note = save_choices_.saved(origin_, answer, record);
  recovery_.let_go();
  return note;
}

void Workbench::save_failed() { save_choices_.save_failed(); }

// Back to the editing after a failed save, on the level, the cursor, the module and the undo
// history as the dialog found them: the editor screen is drawn anew over a cleared screen (the
// dialog's lines go), its frames run up to the finish key, and the dialog then asks again.
bool Workbench::edit_again(std::int32_t answer) {
  if (!save_choices_.goes_back(origin_, answer)) return false;
  // What is left of the answer's line answers nothing in the editor.
  con::line_reading().unread.clear();
  con::cls();
  quit = 0;
  arrow_code_follows_ = false;
  frame_drawn_ = false;
  con::set_frames_present_themselves(true);
  status_.start();
  // TRANSLATORS: slot status
  status_.say(tr("关卡还没有保存：p 再次保存"));
  mouse_.run_start();
  colours_.run_start();
  choose_canvas();
  while (quit == 0) editor_frame();
  run_end();
  return true;
}

// Leaving without saving a run that opened a recovered level: asked once more, one key, and
// only `y` throws the level away; whatever else keeps its recovery file for a later run.
void Workbench::leaving() {
  if (!recovery_.holds_recovered()) return;
  if (!con::line_reading().at_line_start) con::print("\n");
  // TRANSLATORS: slot dialog_line
  con::print(tr("不保存将丢弃恢复的关卡？按 y 丢弃，其他键保留"));
  con::line_reading().at_line_start = false;
  const int col = con::screen().col(), row = con::screen().row();
  con::Input in;
  for (;;) {
    // Presented: the question first, then nothing new, and the poll after that waits.
    gotoxy(col, row);
    if (!con::peek_input(in)) continue;
    con::take_input();
    if (in.kind == con::Input::key || in.kind == con::Input::arrow || in.kind == con::Input::dropped) break;
  }
  if (in.kind == con::Input::key && in.code == 'y') recovery_.let_go();
}
