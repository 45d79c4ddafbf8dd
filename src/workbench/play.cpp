// The play on the screen: one session (the game, its clock, the keys, the banner at the end)
// drawn with the editor's table of kinds on the picture the window shows, as a mode over the
// editor or on a screen of its own. Each step draws the whole field into the console's screen;
// the console sends the terminal only the cells that changed.
#include "workbench/play.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "editor/kinds.h"
#include "editor/layout.h"
#include "storage/level_data.h"
#include "workbench/colours.h"
#include "workbench/mode.h"
#include "workbench/status.h"
#include "workbench/text_line.h"

namespace {

using game::Outcome;

constexpr int kEsc = 0x1B;
// After a stop (the program suspended, a slow terminal) the game goes on from now instead of
// running the lost steps back to back.
constexpr int kMostStepsAtOnce = 5;
constexpr int kMargin = 4;  // field rows kept in view around the players in a small picture

::CellKind tank_kind(int slot) {
  return slot == 0 ? ::CellKind::player1 : slot == 1 ? ::CellKind::player2 : ::CellKind::enemy;
}

struct Look {
  std::string_view full = "  ";
  char small = kEmptySmall;
  con::Colour colour = con::Colour::normal;
};

Look look_of(const KindLook& k) { return {k.glyph_utf8, k.small, k.colour}; }

Look cell_look(const game::Game& g, int row, int col) {
  const game::CellView v = game::game_cell(g, row, col);
  switch (v.kind) {
    case game::CellKind::terrain: {
      ::CellKind kind;
      return terrain_kind(v.terrain, kind) ? look_of(kind_look(kind)) : Look{};
    }
    case game::CellKind::body: return look_of(kind_look(tank_kind(v.slot)));
    case game::CellKind::base: return look_of(kind_look(base_kind(v.slot)));
    case game::CellKind::barrel: {
      const int d = std::clamp(v.dir, 0, 3);
      return {kBarrelGlyphs[d], kBarrelSmall[d], kind_look(tank_kind(v.slot)).colour};
    }
    case game::CellKind::shell: return {kShellGlyph, kShellSmall, kind_look(tank_kind(v.slot)).colour};
  }
  return {};
}

std::string lives_text(const game::Tank& t) { return t.alive ? std::to_string(t.lives) + " 命" : "无"; }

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
    con::set_key_events(true);
    schedule();
  }

  void leave() {
    con::wake_cancel();
    con::set_key_events(false);
  }

  // A key, an arrow, a key event or a tick.
  void input(const con::Input& in) {
    if (in.kind == con::Input::tick) {
      steps_due();
    } else if (in.kind == con::Input::key_event) {
      held_mode_ = true;
      if (!decided()) {
        play_event(in.stroke);
      } else if (in.stroke.action == con::KeyEvent::press) {
        banner_key(as_key(in.stroke));
      }
    } else if (in.kind == con::Input::key || in.kind == con::Input::arrow) {
      if (decided()) {
        banner_key(in);
      } else {
        play_input(in);
      }
    }
    schedule();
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
    }
    con::move_to(0, info_row);
    con::print(fit_columns(info_text(info_width), info_width));
    if (decided()) draw_banner(c, shown);
  }

 private:
  bool decided() const { return game_.outcome != Outcome::running || replay_done_; }
  bool running() const { return !paused_ && !decided() && !over_; }

  // The looks of the field's cells, worked out again only when the game stepped: a frame for a
  // key or a resize draws the same field.
  void look_again() {
    if (looked_step_ == game_.step) return;
    looked_step_ = game_.step;
    for (int row = 0; row < kRows; ++row) {
      full_lines_[row].clear();
      small_lines_[row].clear();
      for (int col = 0; col < kCols; ++col) {
        looks_[row][col] = cell_look(game_, row, col);
        full_lines_[row].append(looks_[row][col].full);
        small_lines_[row] += looks_[row][col].small;
      }
    }
  }

  void schedule() {
    if (running()) {
      con::wake_at(next_ms_);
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
    if (options_.record != nullptr) options_.record->end_step = static_cast<std::int32_t>(game_.step);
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

  void banner_key(const con::Input& in) {
    const bool enter = in.kind == con::Input::key && in.code == con::kEnter;
    const bool esc = in.kind == con::Input::key && (in.code == kEsc || in.code == 'q' || in.code == 'Q');
    if (next() == PlayNext::retry_or_leave) {
      if (!enter && !esc) return;
      retry_ = enter;
    }
    left_ = esc;
    over_ = true;
  }

  std::string time_text() const { return play_seconds(game_.step) + " 秒"; }

  std::string info_text(int width) const {
    std::string state = "1p " + lives_text(game_.tanks[0]) + "  2p " + lives_text(game_.tanks[1]) + "  敌人 " +
                        std::to_string(game::enemies_left(game_)) + "  时间 " + time_text();
    if (options_.replay != nullptr) state += "  回放";
    std::string keys;
    std::string short_keys;
    if (decided()) {
      keys = short_keys = "";
    } else if (paused_) {
      keys = short_keys = "暂停中：空格 继续，Esc 或 q 结束";
    } else if (options_.replay != nullptr) {
      keys = short_keys = "空格 暂停  Esc 或 q 结束";
    } else {
      keys = "1p：w a s d 移动，j 开火   2p：方向键 移动，Enter 或 0 开火   空格 暂停   Esc 或 q 结束";
      short_keys = "wasd j  方向键 0  空格 暂停  Esc 结束";
    }
    const std::string gap = "    ";
    if (con::text_width(state + gap + keys) <= width) return state + gap + keys;
    return state + "  " + short_keys;
  }

  void draw_banner(const Canvas& c, int shown) {
    std::string title = game_.outcome == Outcome::won    ? "胜利！"
                        : game_.outcome == Outcome::lost ? "失败"
                                                         : "回放结束";
    std::string hint;
    switch (next()) {
      case PlayNext::leave: hint = "按任意键返回"; break;
      case PlayNext::next_level: hint = "按任意键进入下一关"; break;
      case PlayNext::retry_or_leave: hint = "Enter 再试一次，Esc 离开"; break;
    }
    const std::string lines[] = {title, "用时 " + time_text(), hint};
    constexpr int kInner = 32;
    const std::string rule = "+" + std::string(kInner, '-') + "+";
    const int height = 5;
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
  bool replay_done_ = false;
  bool over_ = false;
  bool retry_ = false;
  bool left_ = false;
  int top_ = 0;
  std::int64_t looked_step_ = -1;
  Look looks_[kRows][kCols];
  std::string full_lines_[kRows], small_lines_[kRows];
};

// The play over the editor: it takes every input and every frame, the editor underneath
// unchanged until it closes.
class PlayMode : public Mode {
 public:
  PlayMode(const LevelData& level, Colours& colours)
      : session_(level, PlayOptions{}, colours.on()), colours_(colours) {}

  bool playable() const { return session_.playable(); }
  void begin() { session_.begin(); }

  bool key(ModeHost&, const con::Input& in) override {
    session_.input(in);
    if (session_.over()) close_me();
    return true;
  }

  bool mouse(ModeHost&, const con::MouseEvent&) override { return true; }

  void draw(ModeHost&, const Canvas& c) override {
    if (c.small) {
      session_.draw(c, c.field_line + c.shown_rows + 1, std::min(c.cols - 1, kStatusWidth));
    } else {
      session_.draw(c, layout::kStatusLine, kStatusWidth);
    }
  }

  void close(ModeHost&) override {
    session_.leave();
    // The editor's colours go by what its frames draw: every row is painted again.
    colours_.repaint_all();
  }

  bool owns_frames() const override { return true; }

 private:
  PlaySession session_;
  Colours& colours_;  // the editor's, painted again once the play is over
};

}  // namespace

std::string play_seconds(std::int64_t steps) {
  const std::int64_t ms = steps * game::kStepMs;
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%lld", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000 / 100));
  return text;
}

std::unique_ptr<Mode> play_mode(ModeHost& host, Colours& colours) {
  LevelData level;
  level_capture(level);
  auto mode = std::make_unique<PlayMode>(level, colours);
  if (!mode->playable()) {
    host.say("没有玩家坦克，无法试玩");
    return nullptr;
  }
  mode->begin();
  return mode;
}

PlayResult play_screen(const LevelData& level, const PlayOptions& options) {
  PlaySession session(level, options, options.colours);
  con::cls();
  session.begin();
  bool fresh = true;
  while (!session.over()) {
    HideCursor();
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
    if (fresh) {
      con::cls();
      fresh = false;
    }
    con::move_to(0, 0);
    con::print(fit_columns("--试玩--", std::min(cols - 1, width + 2)));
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
    session.draw(c, info_row, std::max(1, std::min(cols - 1, kStatusWidth)));
    // The banner is drawn over the field drawn just before it, so the screen's cells changed
    // even when the picture is the one shown: presented once more with nothing new, the poll
    // may wait instead of drawing the same picture again and again.
    const int end_row = std::min(info_row + 1, con::Screen::kRows - 1);
    gotoxy(0, end_row);
    gotoxy(0, end_row);
    con::Input in;
    if (!con::peek_input(in)) continue;
    con::take_input();
    if (in.kind == con::Input::resize) {
      fresh = true;
      continue;
    }
    session.input(in);
  }
  session.leave();
  con::cls();
  PlayResult result;
  result.game = session.game();
  result.retry = session.retry();
  result.left = session.left();
  return result;
}
