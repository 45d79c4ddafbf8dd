// The play on the screen: one session (the game, its clock, the keys, the banner at the end)
// drawn with the editor's table of kinds on the picture the window shows, as a mode over the
// editor or on a screen of its own. Each step draws the whole field into the console's screen;
// the console sends the terminal only the cells that changed.
#include "workbench/play.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "console/console.h"
#include "level/kinds.h"
#include "level/layout.h"
#include "level/level_data.h"
#include "storage/level_list.h"
#include "workbench/colours.h"
#include "workbench/mode.h"
#include "workbench/status.h"
#include "workbench/text_line.h"

namespace {

using game::Outcome;

// After a delay (a slow terminal, a busy machine) the game goes on from now instead of running
// the lost steps back to back; after a stop of the program it waits for a key (notice_pauses).
constexpr int kMostStepsAtOnce = 5;
constexpr int kMargin = 4;  // field rows kept in view around the players in a small picture
// The editor screen's title stands centred on row 0, 12 columns wide; the side panel runs from
// kPanelLeft to the screen's last column but one.
constexpr int kTitleLeft = 70;
constexpr int kTitleWidth = 12;
constexpr int kPanelWidth = layout::kFullCols - 1 - layout::kPanelLeft;
// The small picture with its panel beside the field: the field and its borders, a gap, then
// the panel (as the editor's small picture lays it out).
constexpr int kSmallPanelLeft = kCols + 4;
constexpr int kSmallBesideCols = kCols + 2 + 2 + 28;
// The enemies' body without colours on the editor screen: the players keep the editor's glyph.
constexpr std::string_view kEnemyBodyPlain = "敌";
constexpr int kPanelRows = 9;  // the rows of the small picture's panel beside the field

::CellKind tank_kind(int slot) {
  return slot == 0 ? ::CellKind::player1 : slot == 1 ? ::CellKind::player2 : ::CellKind::enemy;
}

struct Look {
  std::string_view full = "  ";
  char small = kEmptySmall;
  con::Colour colour = con::Colour::normal;
};

Look look_of(const KindLook& k) { return {k.glyph_utf8, k.small, k.colour}; }

Look cell_look(const game::CellView& v, bool colours) {
  switch (v.kind) {
    case game::CellKind::terrain: {
      ::CellKind kind;
      return terrain_kind(v.terrain, kind) ? look_of(kind_look(kind)) : Look{};
    }
    case game::CellKind::body: {
      Look look = look_of(kind_look(tank_kind(v.slot)));
      if (!colours && v.slot >= game::kPlayers) look.full = kEnemyBodyPlain;
      return look;
    }
    case game::CellKind::base: return look_of(kind_look(base_kind(v.slot)));
    case game::CellKind::barrel: {
      const int d = std::clamp(v.dir, 0, 3);
      return {kBarrelGlyphs[d], kBarrelSmall[d], kind_look(tank_kind(v.slot)).colour};
    }
    case game::CellKind::shell: return {kShellGlyph, kShellSmall, kind_look(tank_kind(v.slot)).colour};
  }
  return {};
}

// A player's lives, or none left.
std::string lives_text(const game::Tank& t) {
  // TRANSLATORS: a player's lives on the play's line ("1p 5 命"), at most 7 columns
  return t.alive ? trn("{1} 命", t.lives, {std::to_string(t.lives)}) : tr("无");
}

// A base's state for the line below the field.
std::string base_text(const game::Game& g, int b) {
  const game::Base& base = g.bases[b];
  if (!base.present) return tr("无");
  if (!base.alive) return tr("被摧毁");
  return game::game_base_threatened(g, b) ? tr("受攻击") : tr("完好");
}

// Lines of `width` columns from (row, col) on: the texts, then blanks for `rows` rows in all.
void put_lines(int row, int col, int width, int rows, const std::vector<std::string>& lines) {
  if (width <= 0) return;
  for (int i = 0; i < rows; ++i) {
    con::move_to(col, row + i);
    const std::string text = i < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(i)] : std::string();
    con::print(fit_columns(text, width));
  }
}

// One play: the game, its clock and what the keys did to it.
class PlaySession {
 public:
  PlaySession(const LevelData& level, const PlayOptions& options, bool colours)
      : game_(game::game_start(level)), options_(options), colours_(colours) {
    if (options_.record != nullptr) *options_.record = game::Replay{};
  }

  bool playable() const { return game::game_playable(game_); }
  const game::Game& game() const { return game_; }
  bool over() const { return over_; }
  bool retry() const { return retry_; }
  bool left() const { return left_; }

  // Asks the terminal for key events: where it makes them, a direction is held from its press
  // to its release instead of for one step per press or repeat.
  void begin() {
    next_ms_ = con::now_ms() + game::kStepMs;
    resumes_seen_ = con::resumes();
    con::set_key_events(true);
    schedule();
  }

  void leave() {
    con::wake_cancel();
    con::set_key_events(false);
  }

  // A key, an arrow, a key event, a resize or a tick.
  void input(const con::Input& in) {
    notice_pauses();
    if (in.kind == con::Input::tick) {
      steps_due();
    } else if (in.kind == con::Input::key_event) {
      held_mode_ = true;
      if (decided()) {
        if (in.stroke.action == con::KeyEvent::press) banner_key(as_key(in.stroke));
      } else if (held_up_) {
        if (in.stroke.action == con::KeyEvent::press) go_on(as_key(in.stroke));
      } else {
        play_event(in.stroke);
      }
    } else if (in.kind == con::Input::key || in.kind == con::Input::arrow) {
      if (decided()) {
        banner_key(in);
      } else if (held_up_) {
        go_on(in);
      } else {
        play_input(in);
      }
    }
    if (decided() && decided_at_ < 0) decided_at_ = con::now_ms();
    schedule();
  }

  // The window changed, or the program came back from a stop: the play may pause by itself.
  void window_changed() {
    notice_pauses();
    schedule();
  }

  // The play's keys as lines for a panel beside the field, or as one line.
  std::vector<std::string> key_lines() const {
    if (decided()) return {};
    // Each line a text of the panel beside the field.
    // TRANSLATORS: slot play_panel
    const char* const end = tr("Esc 或 q 结束");
    // TRANSLATORS: slot play_panel
    const char* const pause = tr("空格 暂停");
    if (held_up_) {
      // TRANSLATORS: slot play_panel
      const char* const paused = tr("已暂停");
      // TRANSLATORS: slot play_panel
      return {paused, tr("按任意键继续"), end};
    }
    if (paused_) {
      // TRANSLATORS: slot play_panel
      const char* const paused = tr("暂停中");
      // TRANSLATORS: slot play_panel
      return {paused, tr("空格 继续"), end};
    }
    // TRANSLATORS: slot play_panel
    if (options_.replay != nullptr) return {tr("回放中"), pause, end};
    // TRANSLATORS: slot play_panel
    const char* const p1_moves = tr("1p：w a s d 移动");
    // TRANSLATORS: slot play_panel
    const char* const p1_fires = tr("    j 开火");
    // TRANSLATORS: slot play_panel
    const char* const p2_moves = tr("2p：方向键 移动");
    // TRANSLATORS: slot play_panel
    const char* const p2_fires = tr("    Enter 或 0 开火");
    return {p1_moves, p1_fires, p2_moves, p2_fires, pause, end};
  }
  std::string key_line() const {
    if (decided()) return "";
    // TRANSLATORS: slot play_keys
    if (held_up_) return tr("已暂停：按任意键继续，Esc 或 q 结束");
    // TRANSLATORS: slot play_keys
    if (paused_) return tr("暂停中：空格 继续，Esc 或 q 结束");
    // TRANSLATORS: slot play_keys
    if (options_.replay != nullptr) return tr("回放中：空格 暂停，Esc 或 q 结束");
    // TRANSLATORS: slot play_keys
    return tr("wasd j  方向键 0  空格 暂停  Esc 结束");
  }

  // The field on the canvas, the line of lives, time and keys on `info_row`, `info_width`
  // columns wide, and the banner once the play is decided.
  void draw(const Canvas& c, int info_row, int info_width) {
    const bool small = c.small;
    int first = 0, shown = kRows;
    if (small) {
      shown = std::clamp(c.shown_rows, 1, kRows);
      first = follow_players(shown);
    }
    look_again();
    for (int i = 0; i < shown; ++i) {
      const int row = first + i;
      const int screen_row = c.field_line + i;
      const Look* const looks = looks_[row];
      con::move_to(c.field_left, screen_row);
      con::print(small ? small_lines_[row] : full_lines_[row]);
      if (!colours_) continue;
      for (int col = 0; col < kCols;) {
        int end = col + 1;
        while (end < kCols && looks[end].colour == looks[col].colour) ++end;
        con::paint(screen_row, c.field_left + col * c.cell_width, (end - col) * c.cell_width, looks[col].colour);
        col = end;
      }
    }
    if (small) {
      // The borders say whether the field goes on above and below the rows shown.
      con::move_to(c.field_left, c.field_line - 1);
      con::print(first > 0 ? "^" : "-");
      con::move_to(c.field_left, c.field_line + shown);
      con::print(first + shown < kRows ? "v" : "-");
      mark_bases_out_of_view(c, first, shown);
    }
    con::move_to(0, info_row);
    con::print(fit_columns(info_text(info_width), info_width));
    if (decided()) draw_banner(c, shown);
  }

 private:
  bool decided() const { return game_.outcome != Outcome::running || replay_done_; }
  bool running() const { return !paused_ && !held_up_ && !decided() && !over_; }
  bool banner_quiet() const { return decided_at_ < 0 || con::now_ms() < decided_at_ + kBannerQuietMs; }

  static bool window_too_small() {
    int cols = 0, rows = 0;
    con::window_size(cols, rows);
    return cols < con::kSmallCols || rows < con::kSmallRows;
  }

  // A play stops by itself while the window is too small to show it and when the program came
  // back from a stop: no step is played unseen. It goes on with the first key after that.
  void notice_pauses() {
    const int resumes = con::resumes();
    const bool stopped = resumes != resumes_seen_;
    resumes_seen_ = resumes;
    if (decided() || over_) return;
    if (stopped || window_too_small()) {
      held_up_ = true;
      // A key held when it stopped may have been let go unseen.
      for (auto& held : held_) held.clear();
      pending_ = game::StepInput{};
    }
  }

  // The first key after the play paused by itself: it goes on, the key doing nothing else, or
  // it ends with Esc or q.
  void go_on(const con::Input& in) {
    if (window_too_small()) return;
    held_up_ = false;
    next_ms_ = con::now_ms() + game::kStepMs;
    const std::optional<game::Action> a = game::play_key(in.code, in.kind == con::Input::arrow);
    if (a && *a == game::Action::end) act(*a);
  }

  // The looks of the field's cells, worked out again only when the game stepped: a frame for a
  // key or a resize draws the same field.
  void look_again() {
    if (looked_step_ == game_.step) return;
    looked_step_ = game_.step;
    game::game_cells(game_, views_);
    for (int row = 0; row < kRows; ++row) {
      full_lines_[row].clear();
      small_lines_[row].clear();
      for (int col = 0; col < kCols; ++col) {
        looks_[row][col] = cell_look(views_[row][col], colours_);
        full_lines_[row].append(looks_[row][col].full);
        small_lines_[row] += looks_[row][col].small;
      }
    }
  }

  void schedule() {
    if (running()) {
      con::wake_at(next_ms_);
    } else if (decided() && !over_ && banner_quiet() && decided_at_ >= 0) {
      con::wake_at(decided_at_ + kBannerQuietMs);  // the banner's hint shows then
    } else {
      con::wake_cancel();
    }
  }

  void steps_due() {
    const std::int64_t now = con::now_ms();
    for (int n = 0; running() && now >= next_ms_ && n < kMostStepsAtOnce; ++n) {
      step();
      next_ms_ += game::kStepMs;
    }
    if (now >= next_ms_) next_ms_ = now + game::kStepMs;
  }

  void step() {
    game::StepInput in;
    const std::int32_t number = static_cast<std::int32_t>(game_.step + 1);
    if (options_.replay != nullptr) {
      const auto& entries = options_.replay->entries;
      while (replay_next_ < entries.size() && entries[replay_next_].step < number) ++replay_next_;
      for (; replay_next_ < entries.size() && entries[replay_next_].step == number; ++replay_next_)
        game::apply_action(in, entries[replay_next_].action);
    } else {
      // The directions held, the latest pressed of each player's, count in every step.
      for (const auto& held : held_)
        if (!held.empty()) game::apply_action(pending_, held.back());
      in = pending_;
      pending_ = game::StepInput{};
    }
    if (options_.record != nullptr) game::replay_record(*options_.record, number, in);
    game::game_step(game_, in);
    if (options_.record != nullptr) {
      options_.record->end_step = static_cast<std::int32_t>(game_.step);
      if (options_.recorded) options_.recorded();
    }
    if (options_.replay != nullptr && game_.outcome == Outcome::running && game_.step >= options_.replay->end_step)
      replay_done_ = true;
  }

  static bool direction(game::Action a) {
    return a != game::Action::p1_fire && a != game::Action::p2_fire && a < game::Action::pause;
  }
  static int player_of(game::Action a) { return a <= game::Action::p1_fire ? 0 : 1; }

  static con::Input as_key(const con::KeyEvent& e) {
    con::Input in;
    in.kind = e.arrow ? con::Input::arrow : con::Input::key;
    in.code = e.code;
    return in;
  }

  // A key event: a direction is held from its press to its release, fire and the other keys
  // act on their press.
  void play_event(const con::KeyEvent& e) {
    const std::optional<game::Action> a = game::play_key(e.code, e.arrow);
    if (!a) return;
    const bool dir = direction(*a);
    if (dir && options_.replay == nullptr) {
      std::vector<game::Action>& held = held_[player_of(*a)];
      const auto it = std::find(held.begin(), held.end(), *a);
      if (e.action == con::KeyEvent::release) {
        if (it != held.end()) held.erase(it);
        return;
      }
      if (e.action == con::KeyEvent::repeat && it != held.end()) return;  // held already
      if (it != held.end()) held.erase(it);
      held.push_back(*a);
    }
    if (e.action == con::KeyEvent::press) act(*a);
  }

  void play_input(const con::Input& in) {
    const std::optional<game::Action> a = game::play_key(in.code, in.kind == con::Input::arrow);
    if (!a) return;
    if (held_mode_ && in.kind == con::Input::arrow && direction(*a)) {
      // With key events, an arrow's press without modifiers comes in its plain form; its
      // repeats and its release come as events.
      con::KeyEvent e;
      e.code = in.code;
      e.arrow = true;
      play_event(e);
      return;
    }
    act(*a);
  }

  void act(game::Action a) {
    if (a == game::Action::end) {
      over_ = true;
      left_ = true;
    } else if (a == game::Action::pause) {
      paused_ = !paused_;
      if (!paused_) next_ms_ = con::now_ms() + game::kStepMs;
    } else if (options_.replay == nullptr && !paused_) {
      game::apply_action(pending_, a);
    }
  }

  PlayNext next() const {
    if (replay_done_) return PlayNext::leave;
    return game_.outcome == Outcome::won ? options_.won : options_.lost;
  }

  // The banner's keys: none while it is quiet (a player may still be firing), then Space,
  // Enter or Esc (q as Esc); every other key does nothing, so none of them reaches the editor.
  void banner_key(const con::Input& in) {
    if (banner_quiet()) return;
    const bool key = in.kind == con::Input::key;
    const bool enter = key && in.code == con::kEnter;
    const bool space = key && in.code == ' ';
    const bool esc = key && (in.code == con::kEscape || in.code == 'q' || in.code == 'Q');
    if (!enter && !space && !esc) return;
    if (next() == PlayNext::retry_or_leave) {
      retry_ = enter;
      left_ = !enter;
    } else {
      left_ = esc;
    }
    over_ = true;
  }

  std::string level_text() const {
    if (options_.level_number <= 0) return options_.level_name.empty() ? tr("未保存的关卡") : options_.level_name;
    return trf("第 {1} 关 {2}", {std::to_string(options_.level_number), options_.level_name});
  }

  // The lives, the enemies left, the time, each base's state and the level; then, where there
  // is room, whether the play is paused. Narrower, the same with less room between.
  std::string info_text(int width) const {
    const std::string p1 = lives_text(game_.tanks[0]), p2 = lives_text(game_.tanks[1]);
    const std::string enemies = std::to_string(game::enemies_left(game_));
    const std::string seconds = play_seconds(game_.step);
    const std::string b1 = base_text(game_, 0), b2 = base_text(game_, 1), b3 = base_text(game_, 2);
    const std::string level = level_text();
    // The wide form only where it fits; the narrow one fits 80 columns with the level's name
    // cut short, as fit_columns cuts what goes past the room.
    std::string line = trf("1p {1}  2p {2}  敌人 {3}  时间 {4} 秒  基地 1p {5} 2p {6} 敌 {7}  {8}",
                           {p1, p2, enemies, seconds, b1, b2, b3, level});
    if (con::text_width(line) > width) {
      // TRANSLATORS: slot play_line {1}=7 {2}=7 {3}=2 {4}=5 {5}=6 {6}=6 {7}=6 {8}=5
      line = trf("1p {1} 2p {2} 敌人 {3} {4} 秒 基地 1p {5} 2p {6} 敌 {7} {8}",
                 {p1, p2, enemies, seconds, b1, b2, b3, level});
    }
    const std::string more = decided() ? "" : key_line();
    if (!more.empty() && con::text_width(line + "    " + more) <= width) line += "    " + more;
    return line;
  }

  void draw_banner(const Canvas& c, int shown) {
    std::string title;
    if (game_.outcome == Outcome::won) {
      // TRANSLATORS: slot play_banner
      title = tr("胜利！");
    } else if (game_.outcome == Outcome::lost) {
      // TRANSLATORS: slot play_banner
      title = tr("失败");
    } else {
      // TRANSLATORS: slot play_banner
      title = tr("回放结束");
    }
    std::string hint;
    switch (next()) {
      // TRANSLATORS: slot play_banner
      case PlayNext::leave: hint = tr("空格或 Esc 返回"); break;
      // TRANSLATORS: slot play_banner
      case PlayNext::next_level: hint = tr("空格进入下一关，Esc 离开"); break;
      // TRANSLATORS: slot play_banner
      case PlayNext::retry_or_leave: hint = tr("Enter 再试一次，空格或 Esc 离开"); break;
    }
    if (banner_quiet()) hint.clear();  // no key is taken yet
    // TRANSLATORS: slot play_banner {1}=10
    const std::string lines[] = {title, play_end_text(game_), trf("用时 {1} 秒", {play_seconds(game_.step)}), hint};
    constexpr int kInner = 32;
    const std::string rule = "+" + std::string(kInner, '-') + "+";
    const int height = 6;
    const int field_width = kCols * c.cell_width;
    // Whole field cells, so that no glyph of the field is cut in half.
    int left = c.field_left + (field_width - (kInner + 2)) / 2;
    left -= (left - c.field_left) % c.cell_width;
    const int top = c.field_line + std::max(0, (shown - height) / 2);
    for (int i = 0; i < height; ++i) {
      std::string text;
      if (i == 0 || i == height - 1) {
        text = rule;
      } else {
        const std::string& inner = lines[i - 1];
        const int pad = std::max(0, (kInner - con::text_width(inner)) / 2);
        text = "|" + fit_columns(std::string(static_cast<std::size_t>(pad), ' ') + inner, kInner) + "|";
      }
      con::move_to(left, top + i);
      con::print(text);
      if (colours_) con::paint(top + i, left, kInner + 2, con::Colour::normal);
    }
  }

  // A player base under attack above or below the rows shown: its glyph between two marks on
  // that border at its column, so that the players know of it while they cannot see it.
  void mark_bases_out_of_view(const Canvas& c, int first, int shown) {
    for (int b = 0; b < game::kPlayers; ++b) {
      const game::Base& base = game_.bases[b];
      if (!game::game_base_threatened(game_, b)) continue;
      int row = -1;
      if (base.row < first) row = c.field_line - 1;
      if (base.row >= first + shown) row = c.field_line + shown;
      if (row < 0) continue;
      const KindLook& look = kind_look(base_kind(b));
      const int col = c.field_left + std::clamp(static_cast<int>(base.col), 1, kCols - 2) - 1;
      con::move_to(col, row);
      con::print(std::string("!") + look.small + "!");
      if (colours_) con::paint(row, col, 3, look.colour);
    }
  }

  // The first field row of a small picture of `shown` rows: the players kept in view, the
  // picture moving only when one of them comes near its edge.
  int follow_players(int shown) {
    int low = kRows, high = -1;
    for (int p = 0; p < game::kPlayers; ++p) {
      const game::Tank& t = game_.tanks[p];
      if (!t.alive) continue;
      low = std::min(low, static_cast<int>(t.row) - 1);
      high = std::max(high, static_cast<int>(t.row) + 1);
    }
    int top = std::clamp(top_, 0, kRows - shown);
    if (high >= 0) {
      const int margin = std::min(kMargin, std::max(0, (shown - (high - low + 1)) / 2));
      if (high - low + 1 > shown) {
        top = (low + high + 1 - shown) / 2;
      } else {
        if (low < top + margin) top = low - margin;
        if (high > top + shown - 1 - margin) top = high - shown + 1 + margin;
      }
    }
    top_ = std::clamp(top, 0, kRows - shown);
    return top_;
  }

  game::Game game_;
  PlayOptions options_;
  bool colours_ = false;
  game::StepInput pending_;
  // Key events came: the directions each player holds, in the order pressed.
  bool held_mode_ = false;
  std::vector<game::Action> held_[game::kPlayers];
  std::int64_t next_ms_ = 0;
  std::size_t replay_next_ = 0;
  bool paused_ = false;
  bool held_up_ = false;         // paused by itself (a small window, a stop) until a key
  int resumes_seen_ = 0;         // the console's count of comebacks from a stop
  std::int64_t decided_at_ = -1;  // when the banner showed
  bool replay_done_ = false;
  bool over_ = false;
  bool retry_ = false;
  bool left_ = false;
  int top_ = 0;
  std::int64_t looked_step_ = -1;
  game::CellView views_[kRows][kCols];
  Look looks_[kRows][kCols];
  std::string full_lines_[kRows], small_lines_[kRows];
};

// A play's frames, the same over the editor and on a screen of its own: each frame acts on
// its input, then draws the play's picture and presents it. t over the editor, quarvelo play
// and the menu's play all run their frames through frame().
class PlayFrames {
 public:
  PlayFrames(const LevelData& level, const PlayOptions& options, bool colours) : session_(level, options, colours) {}
  virtual ~PlayFrames() = default;

  bool playable() const { return session_.playable(); }
  void begin() { session_.begin(); }
  bool over() const { return session_.over(); }

  // One frame: the input read for it, if one came, acted on (a mouse event does nothing in a
  // play); then, unless that ended the play, the picture drawn and presented.
  void frame(const con::Input* in) {
    if (in != nullptr) {
      if (in->kind == con::Input::resize) {
        resized();
        session_.window_changed();
      } else if (in->kind != con::Input::mouse) {
        session_.input(*in);
      }
    }
    if (session_.over()) return;
    picture();
    con::frame_done();
  }

 protected:
  // The play's picture, whole, for this frame.
  virtual void picture() = 0;
  // The window's size changed: the next picture is drawn for the new one.
  virtual void resized() {}

  PlaySession session_;
};

// The play over the editor: it takes every input and every frame, the editor underneath
// unchanged (and not composed) until it closes.
class PlayMode final : public Mode, public PlayFrames {
 public:
  PlayMode(const LevelData& level, const PlayOptions& options, Colours& colours)
      : PlayFrames(level, options, colours.on()), colours_(colours) {}

  bool key(ModeHost&, const con::Input& in) override {
    session_.input(in);
    if (session_.over()) close_me();
    return true;
  }

  bool mouse(ModeHost&, const con::MouseEvent&) override { return true; }

  // The editor's title, panel and keys give way to the play's: nothing of the editor's keys
  // shows while they would do nothing.
  void draw(ModeHost&, const Canvas& c) override {
    if (c.small) {
      const int width = std::min(c.cols - 1, kStatusWidth);
      if (c.cols >= kSmallBesideCols && c.field_line == 1) {
        // The panel beside the field: its rows from the field's first on, as far as the
        // editor's panel goes.
        // TRANSLATORS: slot play_panel
        std::vector<std::string> lines = {tr("--试玩--")};
        for (const std::string& l : session_.key_lines()) lines.push_back(l);
        put_lines(c.field_line, kSmallPanelLeft, std::max(1, width - kSmallPanelLeft), kPanelRows, lines);
      } else {
        // TRANSLATORS: slot play_head {1}=46
        put_lines(0, 0, width, c.field_line - 1, {trf("--试玩--  {1}", {session_.key_line()})});
      }
      session_.draw(c, c.field_line + c.shown_rows + 1, width);
      con::move_to(0, c.field_line + c.shown_rows + 1);
    } else {
      con::move_to(kTitleLeft, 0);
      // TRANSLATORS: slot play_title
      con::print(fit_columns(tr("  --试玩--"), kTitleWidth));
      // The editor's keys on the two lines above the panel, then the panel.
      put_lines(0, layout::kPanelLeft, kPanelWidth, 2, {});
      put_lines(layout::kFieldTop, layout::kPanelLeft, kPanelWidth, 6, session_.key_lines());
      if (colours_.on())
        for (int r = 0; r < 6; ++r) con::paint(layout::kFieldTop + r, layout::kPanelLeft, kPanelWidth, con::Colour::normal);
      session_.draw(c, layout::kStatusLine, kStatusWidth);
      con::move_to(0, layout::kStatusLine);
    }
  }

  void resize(ModeHost&) override { session_.window_changed(); }

  void close(ModeHost&) override {
    session_.leave();
    // The editor's panel lines are shorter than the play's: what the play wrote past them goes.
    put_lines(layout::kFieldTop, layout::kPanelLeft, kPanelWidth, 6, {});
    // The editor's colours go by what its frames draw: every row is painted again.
    colours_.repaint_all();
  }

  bool owns_frames() const override { return true; }

  void own_frame(ModeHost& host, const Canvas& canvas, const con::Input* in) override {
    host_ = &host;
    canvas_ = &canvas;
    frame(in);
    if (over()) close_me();
  }

 private:
  void picture() override { draw(*host_, *canvas_); }

  Colours& colours_;  // the editor's, painted again once the play is over
  ModeHost* host_ = nullptr;
  const Canvas* canvas_ = nullptr;  // the editor's picture, which the play stands over
};

// The play on a screen of its own: the title, the field in its borders, the play's keys beside
// it where there is room, the line below it.
class ScreenPlay final : public PlayFrames {
 public:
  using PlayFrames::PlayFrames;

  PlayResult result() const {
    PlayResult r;
    r.game = session_.game();
    r.retry = session_.retry();
    r.left = session_.left();
    return r;
  }
  void leave() { session_.leave(); }

 private:
  void resized() override { fresh_ = true; }

  void picture() override {
    int cols = 0, rows = 0;
    con::window_size(cols, rows);
    Canvas c;
    c.cols = cols;
    c.rows = rows;
    const bool full = cols >= layout::kRuleWidth + 1 && rows >= layout::kFieldTop + kRows + 2;
    c.small = !full;
    c.cell_width = full ? layout::kCellWidth : 1;
    c.field_left = layout::kFieldLeft;
    c.field_line = layout::kFieldTop;
    c.first_row = 0;
    // A small picture: the title, the border, the rows that fit, the border, the line below.
    c.shown_rows = full ? kRows : std::clamp(rows - c.field_line - 2, 1, kRows);
    const int width = kCols * c.cell_width;
    if (fresh_) {
      // A new size: the picture is drawn again from a cleared screen.
      con::cls();
      fresh_ = false;
    }
    con::move_to(0, 0);
    if (full) {
      con::print(fit_columns(tr("--试玩--"), std::min(cols - 1, width + 2)));
      put_lines(c.field_line, layout::kPanelLeft, std::min(kPanelWidth, cols - 1 - layout::kPanelLeft), 6,
                session_.key_lines());
    } else {
      // TRANSLATORS: slot play_head {1}=46
      con::print(fit_columns(trf("--试玩--  {1}", {session_.key_line()}), std::max(1, cols - 1)));
    }
    const std::string rule = "+" + std::string(static_cast<std::size_t>(width), '-') + "+";
    con::move_to(0, c.field_line - 1);
    con::print(rule);
    con::move_to(0, c.field_line + c.shown_rows);
    con::print(rule);
    for (int i = 0; i < c.shown_rows; ++i) {
      con::move_to(0, c.field_line + i);
      con::print("|");
      con::move_to(c.field_left + width, c.field_line + i);
      con::print("|");
    }
    const int info_row = c.field_line + c.shown_rows + 1;
    session_.draw(c, info_row, std::max(1, std::min(cols - 1, kStatusWidth)));
    // The output position stays in the window: one past its last row would scroll the
    // terminal, and the next frame would draw it all again.
    con::move_to(0, std::min({info_row + 1, rows - 1, con::Screen::kRows - 1}));
  }

  bool fresh_ = true;
};

}  // namespace

std::string play_end_text(const game::Game& g) {
  switch (game::game_end_reason(g)) {
    // TRANSLATORS: slot play_banner
    case game::EndReason::base1_lost: return tr("失败：1p 的基地被摧毁");
    // TRANSLATORS: slot play_banner
    case game::EndReason::base2_lost: return tr("失败：2p 的基地被摧毁");
    // TRANSLATORS: slot play_banner
    case game::EndReason::no_players: return tr("失败：没有玩家坦克了");
    // TRANSLATORS: slot play_banner
    case game::EndReason::enemy_base_lost: return tr("胜利：敌方基地被摧毁");
    // TRANSLATORS: slot play_banner
    case game::EndReason::enemies_gone: return tr("胜利：敌人全部被消灭");
    case game::EndReason::none: break;
  }
  return "";
}

std::string play_seconds(std::int64_t steps) {
  const std::int64_t ms = steps * game::kStepMs;
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%lld", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000 / 100));
  return text;
}

std::string play_summary_text(const game::Game& g) {
  return trf("1p {1}，2p {2}，敌人 {3}",
             {lives_text(g.tanks[0]), lives_text(g.tanks[1]), std::to_string(game::enemies_left(g))});
}

std::string replay_fault_text(const game::ReplayError& e) {
  using game::ReplayFault;
  const std::string_view v = e.value;
  switch (e.fault) {
    case ReplayFault::none: break;
    case ReplayFault::not_a_replay: return trf("不是回放文件：第一行应为 “{1}”", {game::kReplayHeader});
    case ReplayFault::unsupported_version: return trf("不支持的回放版本：{1}", {v});
    case ReplayFault::input_after_end: return tr("end 之后还有输入");
    case ReplayFault::not_a_step_or_level:
      return tr("应为步数（非负整数）或关卡行（level-file、level-record、level-name、level-digest）");
    case ReplayFault::repeated_level_line: return trf("重复的 {1} 行", {v});
    case ReplayFault::control_byte: return trf("{1} 中不能有控制字节", {v});
    case ReplayFault::bad_level_record: return tr("level-record 应为关卡的序号（正整数）");
    case ReplayFault::bad_level_digest: return tr("level-digest 应为 16 位十六进制数");
    case ReplayFault::missing_level_line: return trf("输入之前缺少 {1} 行", {v});
    case ReplayFault::not_a_step: return tr("应为步数（非负整数）");
    case ReplayFault::step_too_large: return trf("步数太大（最大 {1}）", {"2147483647"});
    case ReplayFault::no_blank_after_step: return tr("步数后应为空格");
    case ReplayFault::no_input_after_step: return tr("步数后缺少输入");
    case ReplayFault::more_after_input: return tr("输入后有多余的内容");
    case ReplayFault::unknown_input: return trf("未知的输入：{1}", {v});
    case ReplayFault::step_goes_back: return trf("步数小于上一行的 {1}", {v});
    case ReplayFault::step_zero: return tr("输入的步数从 1 开始");
    case ReplayFault::repeated_input: return tr("同一步中重复的输入");
    case ReplayFault::direction_twice: return trf("同一步中 {1} 已有方向", {v});
    case ReplayFault::no_end_line: return tr("回放缺少最后的 “步数 end” 行");
  }
  return "";
}

std::unique_ptr<Mode> play_mode(const std::optional<LevelOrigin>& origin, Colours& colours) {
  LevelData level;
  level_capture(level);
  PlayOptions options;
  if (origin) {
    options.level_number = origin->record;
    options.level_name = name_text(origin->name);
  }
  auto mode = std::make_unique<PlayMode>(level, options, colours);
  if (!mode->playable()) return nullptr;
  mode->begin();
  return mode;
}

PlayResult play_screen(const LevelData& level, const PlayOptions& options) {
  ScreenPlay play(level, options, options.colours);
  con::cls();
  play.begin();
  while (!play.over()) {
    HideCursor();
    con::Input in;
    const bool got = con::peek_input(in);
    if (got) con::take_input();
    play.frame(got ? &in : nullptr);
  }
  play.leave();
  con::cls();
  return play.result();
}
