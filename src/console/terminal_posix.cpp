// The POSIX terminal back end: raw key input, presenting the model's screen as a diff, pauses,
// echoed prompts, and giving the terminal back as it was found on every way out. The only code
// that knows there is a terminal; the bytes themselves are planned by presenter.cpp and the
// keys decoded by key_decoder.cpp.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "console/backend.h"
#include "console/console.h"
#include "console/encoding.h"
#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "console/platform.h"
#include "console/presenter.h"

namespace con {
namespace {

using Clock = std::chrono::steady_clock;

// A lone ESC with nothing after it for this long is the Escape key itself. The rest of a longer
// sequence gets more time, as a slow link may split one, but not for ever: what never ends is
// dropped and the keys after it count again.
constexpr int kEscapeWaitMs = 30;
constexpr int kSequenceWaitMs = 500;

// How long the terminal has to answer the width question (see PosixTerminal::ask_width): an
// answer over a slow link may take a few hundred ms; what comes later is not taken as one.
constexpr int kWidthAnswerMs = 1000;

// Attributes reset, autowrap on, cursor visible, no mouse reports: how a shell expects to find
// the terminal.
constexpr char kGiveBack[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1006l\x1b[?1002l\x1b[?1000l";
// Mouse reports: presses and releases, motion while a button is held, in the extended form that
// has no limit on the column.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
// Key events: the question whether the terminal reports keys with their event type, followed
// by a device attributes request that every terminal answers, so that an answer to the latter
// alone says no at once. Pushed, the reports ask for event types (2: presses, repeats and
// releases apart) and for every key as an escape code (8), so that a letter's press and its
// release come in the same form; popped, the terminal's own reports come back.
constexpr char kKeyEventsAsk[] = "\x1b[?u\x1b[c";
constexpr char kKeyEventsPush[] = "\x1b[>10u";
constexpr char kKeyEventsPop[] = "\x1b[<u";

// The terminal as found, and what the signal handlers may touch. Static, because handlers and
// exit hooks reach it without any object.
struct TtyState {
  termios saved{};
  volatile sig_atomic_t taken = 0;  // our settings are in force
  int wake_read = -1, wake_write = -1;  // the self-pipe that wakes the loop on a signal
  volatile sig_atomic_t quit_signal = 0;
  volatile sig_atomic_t stop = 0, resumed = 0, resized = 0;
  volatile sig_atomic_t keys_pushed = 0;  // the key event reports are pushed on the terminal
};
TtyState tty;

void write_all(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone; nothing more can be shown
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void write_all(const std::string& s) { write_all(s.data(), s.size()); }

// Gives the terminal back; runs once however many ways out call it. Only async-signal-safe
// calls, so a fatal signal's handler may use it too.
void give_back(int when) {
  if (!tty.taken) return;
  tty.taken = 0;
  if (tty.keys_pushed) {
    tty.keys_pushed = 0;
    write_all(kKeyEventsPop, sizeof kKeyEventsPop - 1);
  }
  write_all(kGiveBack, sizeof kGiveBack - 1);
  tcsetattr(STDIN_FILENO, when, &tty.saved);
}

void on_signal(int sig) {
  const int saved_errno = errno;
  switch (sig) {
    case SIGTSTP: tty.stop = 1; break;
    case SIGCONT: tty.resumed = 1; break;
    case SIGWINCH: tty.resized = 1; break;
    default:
      // Every other signal handled here would end the program: the loop ends it with the
      // terminal given back.
      if (tty.quit_signal != 0) {
        // Asked twice and the loop has not reacted: leave from here.
        give_back(TCSANOW);
        _exit(128 + sig);
      }
      tty.quit_signal = sig;
      break;
  }
  const char byte = 0;
  [[maybe_unused]] ssize_t n = ::write(tty.wake_write, &byte, 1);
  errno = saved_errno;
}

void on_fatal_signal(int sig) {
  give_back(TCSANOW);
  signal(sig, SIG_DFL);
  raise(sig);
}

// The signals whose default action ends a program (a core dump aside) and that are not the sign
// of a fault in it: each ends the program the same way, with the terminal given back.
constexpr int kEndingSignals[] = {
    SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGVTALRM,
    SIGPROF, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

void install_handlers() {
  struct sigaction sa{};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTSTP, SIGCONT, SIGWINCH}) sigaction(sig, &sa, nullptr);
  for (int sig : kEndingSignals) sigaction(sig, &sa, nullptr);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaction(sig, &sa, nullptr);
#endif
  // A write past the file-size limit fails with EFBIG instead of ending the program, so a
  // save over the limit fails as any other failed write does.
  signal(SIGXFSZ, SIG_IGN);
  sa.sa_handler = on_fatal_signal;
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS}) sigaction(sig, &sa, nullptr);
}

bool take_raw() {
  termios t = tty.saved;
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~OPOST;
  // ISIG stays: Ctrl-C and Ctrl-Z act as in any full-screen program.
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
  // Keys typed in the same burst as Ctrl-Z stay queued for when the program goes on; the
  // terminal would otherwise throw them away with the stop.
  t.c_lflag |= NOFLSH;
  t.c_cflag &= ~(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSADRAIN, &t) != 0) return false;
  tty.taken = 1;
  return true;
}

void terminal_size(int& cols, int& rows) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols = ws.ws_col;
    rows = ws.ws_row;
  } else {
    cols = 80;
    rows = 24;
  }
}

int ms_until(Clock::time_point t) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count()) + 1;
}

// The warning about a locale the program cannot write in, said when the program starts and
// again once the terminal is given back, as the screens cover the first one at once.
char locale_warning[256] = "";

void say_locale_warning_again() {
  if (locale_warning[0] == '\0') return;
  [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, locale_warning, std::strlen(locale_warning));
}

// Whether `bytes` is one valid UTF-8 character.
std::optional<std::string> utf8_char(std::string_view bytes) {
  std::string_view rest = bytes;
  const char32_t ch = decode_utf8(rest);
  if (!rest.empty() || (ch == U'\uFFFD' && bytes != "\xEF\xBF\xBD")) return std::nullopt;
  return std::string(bytes);
}

class PosixTerminal : public Backend {
 public:
  // gb18030: the locale's character set is GB18030, whose four-byte characters GBK lacks.
  PosixTerminal(Charset charset, bool gb18030, int cols, int rows)
      : charset_(charset), gb18030_(gb18030), presenter_(charset, cols, rows) {}

  // Asks the terminal how wide it draws the probed glyphs, without waiting for the answer: the
  // cursor's position is requested before and after writing them all at the cursor, and the
  // cells are blanked again (the cursor stands where the shell would write next, so they were
  // blank). The frames use the placement that suits both widths until the two answers come,
  // as they do from any terminal that answers before a person can type; a terminal that does
  // not answer keeps that placement.
  void ask_width() {
    std::string glyphs;
    for (const char32_t* g = kProbedGlyphs; *g != U'\0'; ++g) append_utf8(glyphs, *g);
    if (charset_ == Charset::gbk) glyphs = utf8_to_gbk(glyphs).value_or("");
    if (glyphs.empty()) return;
    probe_glyphs_ = static_cast<int>(std::size(kProbedGlyphs) - 1);
    write_all("\x1b" "7\x1b[6n" + glyphs + "\x1b[6n\x1b" "8" + std::string(2 * probe_glyphs_, ' ') + "\x1b" "8");
    probe_ = Probe::asked;
    probe_until_ = Clock::now() + std::chrono::milliseconds(kWidthAnswerMs);
  }

  void present(const Screen& screen, bool hide_cursor) override {
    model_ = &screen;
    write_all(presenter_.frame(screen, hide_cursor));
  }

  void window_size(int& cols, int& rows) const override {
    cols = presenter_.cols();
    rows = presenter_.rows();
  }

  void preset_line(const std::string& utf8) override { preset_ = utf8; }

  int resumes() const override { return resumes_; }
  bool take_resize() override {
    react();
    const bool resized = resized_;
    resized_ = false;
    return resized;
  }

  void set_min_size(int cols, int rows) override { presenter_.set_min_size(cols, rows); }

  bool take_dropped_key() override {
    NamedKey which;
    return take_dropped(which);
  }
  bool take_dropped(NamedKey& which) override {
    if (keys_.empty() && mouse_.empty() && events_.empty()) decode_keys();
    if (dropped_keys_.empty() || !keys_.empty()) return false;
    which = dropped_keys_.front();
    dropped_keys_.pop_front();
    return true;
  }

  bool key_waiting() override {
    react();
    decode_keys();
    if (keys_.empty() && mouse_.empty() && events_.empty()) {
      take_input(0);
      decode_keys();
    }
    return !keys_.empty();
  }

  void set_mouse(bool on) override {
    mouse_on_ = on;
    // Events not taken by now belong to what has ended; the next run must not act on them.
    if (!on) mouse_.clear();
    write_all(on ? kMouseOn : kMouseOff);
  }

  // On: asks, and pushes the reports once the terminal says it makes them; until then, and for
  // ever with a terminal that only answers the device attributes, keys come as key bytes.
  void set_key_events(bool on) override {
    if (on == (key_events_ != KeyEvents::off)) return;
    if (on) {
      key_events_ = KeyEvents::asked;
      write_all(kKeyEventsAsk);
      return;
    }
    key_events_ = KeyEvents::off;
    // Events not taken by now belong to the play that ended.
    events_.clear();
    if (tty.keys_pushed) {
      tty.keys_pushed = 0;
      write_all(kKeyEventsPop);
    }
  }

  bool take_key_event(KeyEvent& event) override {
    react();
    if (keys_.empty() && mouse_.empty() && events_.empty()) decode_keys();
    if (!keys_.empty() || !mouse_.empty() || events_.empty()) return false;
    event = events_.front();
    events_.pop_front();
    return true;
  }

  bool take_mouse(MouseEvent& event) override {
    react();
    // Nothing is decoded past a key event not taken yet, so that what came after it stays after.
    if (keys_.empty() && mouse_.empty() && events_.empty()) decode_keys();
    if (!keys_.empty() || mouse_.empty()) return false;
    event = mouse_.front();
    mouse_.pop_front();
    return true;
  }

  int read_key() override {
    const int key = static_cast<unsigned char>(keys_.front());
    keys_.pop_front();
    return key;
  }

  void wait_idle() override {
    react();
    decode_keys();
    if (!keys_.empty() || !mouse_.empty() || !events_.empty()) return;
    take_input(decoder_.pending() ? ms_until(sequence_deadline()) : -1);
    decode_keys();
  }

  void wait_idle_for(int ms) override {
    react();
    decode_keys();
    if (!keys_.empty() || !mouse_.empty() || !events_.empty()) return;
    take_input(decoder_.pending() ? std::min(ms, ms_until(sequence_deadline())) : ms);
    decode_keys();
  }

  void pause(int ms) override {
    // Only the self-pipe is watched: keys typed now stay queued for the loops that read them.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      react();
      const int left = ms_until(end);
      if (Clock::now() >= end) return;
      if (probe_ == Probe::asked && Clock::now() <= probe_until_) {
        // The terminal's answer is taken in as it comes, for its time to count; keys typed
        // meanwhile stay queued with it.
        take_input(std::min(left, ms_until(probe_until_)));
        continue;
      }
      pollfd fd{tty.wake_read, POLLIN, 0};
      if (poll(&fd, 1, left) > 0) drain_wake();
    }
  }

  // The line input reads the same typed bytes as the key loops, in raw mode as they do, and
  // echoes them itself: what was typed ahead is read first, what follows the line end stays.
  bool read_line(std::string& line) override {
    react();
    if (model_ != nullptr) write_all(presenter_.place_cursor(*model_));
    // Keys decoded and not read yet go back in front of the typed bytes; an unfinished escape
    // sequence is of no use to a line.
    input_.insert(0, std::string(keys_.begin(), keys_.end()));
    keys_.clear();
    decoder_ = KeyDecoder();
    // A preset text comes first, as if typed just before, in the terminal's encoding.
    if (!preset_.empty()) {
      const std::optional<std::string> typed =
          charset_ == Charset::utf8 ? std::optional<std::string>(preset_) : utf8_to_gbk(preset_);
      if (typed) input_.insert(0, *typed);
      preset_.clear();
    }
    // The line takes the typed bytes raw, an answer still among them included (it drops escape
    // sequences): the width is not learnt then.
    probe_done(AmbiguousWidth::unknown);
    const int start_col = model_ != nullptr ? model_->col() : 0;
    const LineEditor::Decode decode =
        charset_ == Charset::utf8 ? utf8_char : gb18030_ ? gb18030_to_utf8 : gbk_to_utf8;
    editor_.emplace(charset_ == Charset::gbk, decode, start_col);
    LineEditor::Result result = LineEditor::Result::more;
    for (;;) {
      std::string echo;
      result = editor_->take(input_, echo);
      if (!presenter_.too_small()) write_all(echo);
      if (result != LineEditor::Result::more) break;
      take_input(-1);
    }
    line = editor_->line();
    editor_.reset();
    presenter_.after_echo(result == LineEditor::Result::line);
    return result == LineEditor::Result::line || !line.empty();
  }

  // A terminal that calls itself dumb, or no terminal at all, gets no escape sequences for colour.
  bool has_colours() const override {
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0 && isatty(STDOUT_FILENO);
  }

  void assume_unknown() { presenter_.assume_unknown(); }

  // The program has returned: its last screen stays, the shell starts on the line below.
  void leave() { write_all(presenter_.leave()); }

 private:
  static void drain_wake() {
    char buf[64];
    while (::read(tty.wake_read, buf, sizeof buf) > 0) {
    }
  }

  // When an unfinished sequence stops waiting for its rest.
  Clock::time_point sequence_deadline() const {
    return sequence_at_ + std::chrono::milliseconds(decoder_.lone_escape() ? kEscapeWaitMs : kSequenceWaitMs);
  }

  // Decodes typed bytes into keys until one key or mouse event is ready: bytes beyond it stay
  // as they were typed, for a line input that may read them next. A mouse event is placed on
  // the screen's cells, the window showing them from the presenter's top row.
  void decode_keys() {
    std::size_t used = 0;
    std::string keys;
    std::vector<MouseEvent> mouse;
    std::vector<CursorReport> reports;
    std::vector<KeyEvent> events;
    while (keys.empty() && mouse.empty() && events.empty() && used < input_.size()) {
      decoder_.feed(std::string_view(input_).substr(used, 1), keys, &mouse, &reports, &events);
      ++used;
      if (decoder_.pending()) sequence_at_ = Clock::now();
      for (const CursorReport& r : reports) take_report(r, decoded_ + used);
      reports.clear();
      if (decoder_.take_keyboard_answer() && key_events_ == KeyEvents::asked) {
        key_events_ = KeyEvents::on;
        tty.keys_pushed = 1;
        write_all(kKeyEventsPush);
      }
      // The device attributes come after the keyboard's answer: alone, they say no.
      if (decoder_.take_device_answer() && key_events_ == KeyEvents::asked) key_events_ = KeyEvents::unanswered;
    }
    decoded_ += used;
    input_.erase(0, used);
    if (keys.empty() && decoder_.pending() && Clock::now() >= sequence_deadline()) decoder_.timeout(keys);
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    decoder_.take_dropped_keys(dropped_names_);
    dropped_keys_.insert(dropped_keys_.end(), dropped_names_.begin(), dropped_names_.end());
    dropped_names_.clear();
    for (MouseEvent& e : mouse) {
      e.row += presenter_.top();
      // Reports while the mouse is off (sent before it was turned off) are dropped.
      if (mouse_on_) mouse_.push_back(e);
    }
    for (const KeyEvent& e : events) {
      // With every key an escape code, Ctrl-C and the like come as events, not as signals:
      // they do what the terminal would have done.
      if (e.action == KeyEvent::press && !e.arrow) signal_key(e.code);
      // Reports sent before the reports were popped are dropped.
      if (key_events_ == KeyEvents::on) events_.push_back(e);
    }
  }

  static void signal_key(int code) {
    const auto is = [code](int index) {
      const cc_t c = tty.saved.c_cc[index];
      return c != _POSIX_VDISABLE && code == c;
    };
    if (!(tty.saved.c_lflag & ISIG)) return;
    if (is(VINTR)) raise(SIGINT);
    if (is(VQUIT)) raise(SIGQUIT);
    if (is(VSUSP)) raise(SIGTSTP);
  }

  // Reads whatever the terminal has sent into the typed bytes, waiting up to timeout_ms (-1:
  // until something happens).
  void take_input(int timeout_ms) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {tty.wake_read, POLLIN, 0}};
    const int ready = poll(fds, 2, timeout_ms);
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      drain_wake();
      react();
    }
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buf[4096];
      const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) hang_up();
      if (n > 0) {
        // Bytes read after the answer's time was up came after it, too.
        if (probe_ == Probe::asked && in_time_ == kNoLimit && Clock::now() > probe_until_) in_time_ = received_;
        received_ += static_cast<std::uint64_t>(n);
        input_.append(buf, static_cast<std::size_t>(n));
      }
    }
  }

  // A cursor position report, whose last byte is typed byte number `end` (counted from the
  // start): while the width question waits, the first is where the cursor stood before the
  // probed glyphs and the second where it stood after them, on the same row. Any other report
  // (or Shift and F3, which looks like one) is no key and is dropped.
  void take_report(const CursorReport& r, std::uint64_t end) {
    if (probe_ != Probe::asked) return;
    if (end > in_time_) {
      probe_done(AmbiguousWidth::unknown);
      return;
    }
    if (!probe_before_) {
      probe_before_ = r;
      return;
    }
    probe_done(probed_width(*probe_before_, r, probe_glyphs_));
  }

  void probe_done(AmbiguousWidth width) {
    if (probe_ != Probe::asked) return;
    probe_ = Probe::done;
    if (width != AmbiguousWidth::unknown) presenter_.set_ambiguous_width(width);
  }

  // Does what the signal handlers recorded.
  void react() {
    if (tty.quit_signal != 0) quit(tty.quit_signal);
    if (tty.stop) {
      tty.stop = 0;
      write_all(presenter_.leave());
      give_back(TCSADRAIN);
      // The stop the terminal asked for, done by the system's own default action: where the
      // system discards it (no job control, an orphaned process group) the program goes on.
      signal(SIGTSTP, SIG_DFL);
      raise(SIGTSTP);
      struct sigaction sa{};
      sa.sa_handler = on_signal;
      sigemptyset(&sa.sa_mask);
      sa.sa_flags = SA_RESTART;
      sigaction(SIGTSTP, &sa, nullptr);
      tty.resumed = 1;  // running again
    }
    if (tty.resumed) {
      tty.resumed = 0;
      ++resumes_;
      // Whatever ran while we were stopped may have changed the settings and the screen.
      take_raw();
      write_all("\x1b[0m\x1b[?7l");
      presenter_.cursor_may_show();  // the next frame hides it again
      if (mouse_on_) write_all(kMouseOn);
      if (key_events_ == KeyEvents::on) {
        tty.keys_pushed = 1;
        write_all(kKeyEventsPush);
      }
      tty.resized = 1;
    }
    if (tty.resized) {
      tty.resized = 0;
      int cols = 0, rows = 0;
      terminal_size(cols, rows);
      presenter_.resize(cols, rows);
      // The program hears of it as an input, and may compose a picture for the new size.
      resized_ = true;
      if (model_ == nullptr) return;
      write_all(presenter_.frame(*model_, false));
      if (editor_) {
        // At a prompt: the prompt and what was typed of the line so far, drawn again.
        write_all(presenter_.place_cursor(*model_));
        if (!presenter_.too_small()) write_all(editor_->echo_again());
      }
    }
  }

  [[noreturn]] void quit(int sig) {
    write_all(presenter_.leave());
    give_back(TCSAFLUSH);
    say_locale_warning_again();
    con::run_ending_hook(true);
    _exit(128 + sig);
  }

  [[noreturn]] void hang_up() {
    give_back(TCSANOW);
    con::run_ending_hook(true);
    _exit(128 + SIGHUP);
  }

  Charset charset_;
  bool gb18030_;
  Presenter presenter_;
  KeyDecoder decoder_;
  std::string input_;  // typed bytes that no key loop or prompt has used yet
  std::deque<char> keys_;
  std::deque<MouseEvent> mouse_;  // mouse events decoded and not taken yet
  bool mouse_on_ = false;
  std::deque<KeyEvent> events_;  // key events decoded and not taken yet
  // The key event reports: not wanted, asked for and not answered yet, pushed, or not made by
  // this terminal.
  enum class KeyEvents { off, asked, on, unanswered } key_events_ = KeyEvents::off;
  std::optional<LineEditor> editor_;  // the line being typed at a prompt
  Clock::time_point sequence_at_{};  // when the last bytes of an unfinished sequence came
  const Screen* model_ = nullptr;  // the console's screen, as last presented
  bool resized_ = false;           // the window's size changed and the program has not heard
  std::deque<NamedKey> dropped_keys_;  // keys without a character decoded and not told of yet
  std::vector<NamedKey> dropped_names_;  // the decoder's, on their way there
  int resumes_ = 0;                // times the program came back from a stop
  std::string preset_;             // the next line's text, typed in advance
  // The width question: asked at start, done once answered, given up or too late.
  enum class Probe { none, asked, done } probe_ = Probe::none;
  int probe_glyphs_ = 0;
  std::optional<CursorReport> probe_before_;
  Clock::time_point probe_until_{};
  static constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};
  std::uint64_t received_ = 0;         // typed bytes read so far
  std::uint64_t decoded_ = 0;          // of those, the ones decoded
  std::uint64_t in_time_ = kNoLimit;   // the bytes read before the answer's time was up
};

PosixTerminal* active = nullptr;

void give_back_at_exit() {
  if (active != nullptr && tty.taken) active->leave();
  give_back(TCSAFLUSH);
}

void give_back_on_terminate() {
  give_back(TCSAFLUSH);
  std::fprintf(stderr, "quarvelo: %s\n", tr("内部错误，程序中止"));
  std::abort();
}

// The locale that LC_CTYPE names in the environment, as setlocale looks for it.
const char* ctype_locale_name() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// Takes the environment's locale; false when the one that gives the character set is not
// installed, and the program is left with the plain C locale's.
bool take_locale() {
  if (std::setlocale(LC_ALL, "") != nullptr) return true;
  // Another category may name the missing locale: the character set still comes from LC_CTYPE.
  return std::setlocale(LC_CTYPE, "") != nullptr;
}

Charset locale_charset(bool installed, bool& gb18030) {
  if (!installed) {
    gb18030 = false;
    std::snprintf(locale_warning, sizeof locale_warning, "quarvelo: %s\n",
                  trf("警告：语言环境 {1} 没有安装，按 UTF-8 输出", {std::string(ctype_locale_name()).substr(0, 120)}).c_str());
    std::fputs(locale_warning, stderr);
    return Charset::utf8;
  }
  const char* codeset = nl_langinfo(CODESET);
  gb18030 = std::strcmp(codeset, "GB18030") == 0;
  if (std::strcmp(codeset, "UTF-8") == 0) return Charset::utf8;
  if (std::strcmp(codeset, "GBK") == 0 || gb18030 || std::strcmp(codeset, "GB2312") == 0)
    return Charset::gbk;
  std::snprintf(locale_warning, sizeof locale_warning, "quarvelo: %s\n",
                trf("警告：当前语言环境的字符集（{1}）既不是 UTF-8 也不是 GBK，按 UTF-8 输出", {codeset}).c_str());
  std::fputs(locale_warning, stderr);
  return Charset::utf8;
}

}  // namespace

int run_on_platform(const std::function<int()>& program) {
  const bool locale_installed = take_locale();
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || tcgetattr(STDIN_FILENO, &tty.saved) != 0) {
    std::fprintf(stderr, "quarvelo: %s\n", tr("需要在终端中运行"));
    return 2;
  }
  bool gb18030 = false;
  const Charset charset = locale_charset(locale_installed, gb18030);
  int wake[2];
  if (pipe(wake) != 0) {
    std::fputs(("quarvelo: " + trf("无法创建管道：{1}", {system_reason(errno)}) + "\n").c_str(), stderr);
    return 2;
  }
  for (int fd : wake) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  tty.wake_read = wake[0];
  tty.wake_write = wake[1];
  install_handlers();
  std::atexit(give_back_at_exit);
  std::set_terminate(give_back_on_terminate);
  if (!take_raw()) {
    std::fprintf(stderr, "quarvelo: %s\n", tr("需要在终端中运行"));
    return 2;
  }
  // Attributes reset and autowrap off; the screen is not cleared: the first screens are drawn
  // over what the terminal shows, which stays where they write nothing until the first clear.
  write_all(std::string("\x1b[0m\x1b[?7l"));

  int cols = 0, rows = 0;
  terminal_size(cols, rows);
  static PosixTerminal* terminal = new PosixTerminal(charset, gb18030, cols, rows);  // outlives exit hooks
  terminal->assume_unknown();
  if (terminal->has_colours()) terminal->ask_width();  // a terminal that takes escape sequences
  start_over_shown_screen();
  active = terminal;
  set_backend(terminal);
  const int status = program();
  present();
  terminal->leave();
  give_back(TCSAFLUSH);
  say_locale_warning_again();
  active = nullptr;
  set_backend(nullptr);
  return status;
}

}  // namespace con
