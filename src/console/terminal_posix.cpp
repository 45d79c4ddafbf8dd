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

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <string>

#include "console/backend.h"
#include "console/encoding.h"
#include "console/key_decoder.h"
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

// Attributes reset, autowrap on, cursor visible: how a shell expects to find the terminal.
constexpr char kGiveBack[] = "\x1b[0m\x1b[?7h\x1b[?25h";

// The terminal as found, and what the signal handlers may touch. Static, because handlers and
// exit hooks reach it without any object.
struct TtyState {
  termios saved{};
  volatile sig_atomic_t taken = 0;  // our settings are in force
  int wake_read = -1, wake_write = -1;  // the self-pipe that wakes the loop on a signal
  volatile sig_atomic_t quit_signal = 0;
  volatile sig_atomic_t stop = 0, resumed = 0, resized = 0;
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
  write_all(kGiveBack, sizeof kGiveBack - 1);
  tcsetattr(STDIN_FILENO, when, &tty.saved);
}

void on_signal(int sig) {
  const int saved_errno = errno;
  switch (sig) {
    case SIGINT:
    case SIGTERM:
    case SIGHUP:
      if (tty.quit_signal != 0) {
        // Asked twice and the loop has not reacted: leave from here.
        give_back(TCSANOW);
        _exit(128 + sig);
      }
      tty.quit_signal = sig;
      break;
    case SIGTSTP: tty.stop = 1; break;
    case SIGCONT: tty.resumed = 1; break;
    case SIGWINCH: tty.resized = 1; break;
    default: break;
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

void install_handlers() {
  struct sigaction sa{};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH}) sigaction(sig, &sa, nullptr);
  sa.sa_handler = on_fatal_signal;
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
}

bool take_raw() {
  termios t = tty.saved;
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~OPOST;
  // ISIG stays: Ctrl-C and Ctrl-Z act as in any full-screen program.
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
  t.c_cflag &= ~(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSADRAIN, &t) != 0) return false;
  tty.taken = 1;
  return true;
}

// Echoed, edited line input as a shell has it; the line end echoes as CR LF.
void take_line_mode(bool utf8) {
  termios t = tty.saved;
  t.c_iflag |= ICRNL;
  t.c_iflag &= ~(INLCR | IGNCR);
  if (utf8) {
    t.c_iflag |= IUTF8;
  } else {
    t.c_iflag &= ~IUTF8;
  }
  t.c_oflag |= OPOST | ONLCR;
  t.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
  tty.taken = 1;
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

class PosixTerminal : public Backend {
 public:
  PosixTerminal(Charset charset, int cols, int rows)
      : charset_(charset), presenter_(charset, cols, rows) {}

  void present(const Screen& screen, bool hide_cursor) override {
    last_screen_ = &screen;
    if (hide_cursor) cursor_hidden_ = true;
    write_all(presenter_.frame(screen, hide_cursor));
  }

  bool key_waiting() override {
    react();
    if (keys_.empty()) take_input(0);
    return !keys_.empty();
  }

  int read_key() override {
    const int key = static_cast<unsigned char>(keys_.front());
    keys_.pop_front();
    return key;
  }

  void wait_idle() override {
    react();
    if (!keys_.empty()) return;
    take_input(decoder_.pending() ? ms_until(sequence_deadline()) : -1);
  }

  void pause(int ms) override {
    // Only the self-pipe is watched: keys typed now stay queued for the loops that read them.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      react();
      const int left = ms_until(end);
      if (Clock::now() >= end) return;
      pollfd fd{tty.wake_read, POLLIN, 0};
      if (poll(&fd, 1, left) > 0) drain_wake();
    }
  }

  bool read_line(std::string& line) override {
    react();
    if (last_screen_ != nullptr) write_all(presenter_.place_cursor(*last_screen_));
    in_line_mode_ = true;
    take_line_mode(charset_ == Charset::utf8);
    std::string raw;
    bool ended = false;  // end of input before a line end
    while (raw.empty() || raw.back() != '\n') {
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {tty.wake_read, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents & POLLIN) {
        drain_wake();
        react();
      }
      if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[512];
      const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n < 0) hang_up();
      if (n == 0) {
        ended = true;
        break;
      }
      raw.append(buf, static_cast<std::size_t>(n));
    }
    in_line_mode_ = false;
    take_raw();
    const bool newline = !raw.empty() && raw.back() == '\n';
    presenter_.after_echo(newline);
    while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r')) raw.pop_back();
    if (ended && raw.empty()) return false;
    line = charset_ == Charset::gbk ? from_gbk(raw) : raw;
    return true;
  }

  void assume_unknown() { presenter_.assume_unknown(); }

  // The program has returned: its last screen stays, the shell starts on the line below.
  void leave() { write_all(presenter_.leave()); }

 private:
  static std::string from_gbk(const std::string& raw) {
    if (auto utf8 = gbk_to_utf8(raw)) return *utf8;
    std::string ascii;  // not valid GBK: keep what is plainly ASCII
    for (char c : raw) ascii += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return ascii;
  }

  static void drain_wake() {
    char buf[64];
    while (::read(tty.wake_read, buf, sizeof buf) > 0) {
    }
  }

  // When an unfinished sequence stops waiting for its rest.
  Clock::time_point sequence_deadline() const {
    return sequence_at_ + std::chrono::milliseconds(decoder_.lone_escape() ? kEscapeWaitMs : kSequenceWaitMs);
  }

  // Reads whatever the terminal has sent, waiting up to timeout_ms (-1: until something
  // happens), and decodes it into key bytes.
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
        std::string keys;
        decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), keys);
        keys_.insert(keys_.end(), keys.begin(), keys.end());
        if (decoder_.pending()) sequence_at_ = Clock::now();
      }
    }
    if (decoder_.pending() && Clock::now() >= sequence_deadline()) {
      std::string keys;
      decoder_.timeout(keys);
      keys_.insert(keys_.end(), keys.begin(), keys.end());
    }
  }

  // Does what the signal handlers recorded.
  void react() {
    if (tty.quit_signal != 0) quit(tty.quit_signal);
    if (tty.stop) {
      tty.stop = 0;
      write_all(presenter_.leave());
      give_back(TCSADRAIN);
      kill(getpid(), SIGSTOP);
      tty.resumed = 1;  // running again
    }
    bool back_at_prompt = false;
    if (tty.resumed) {
      tty.resumed = 0;
      // Whatever ran while we were stopped may have changed the settings and the screen.
      if (in_line_mode_) {
        take_line_mode(charset_ == Charset::utf8);
        back_at_prompt = true;
      } else {
        take_raw();
      }
      write_all(cursor_hidden_ ? "\x1b[0m\x1b[?7l\x1b[?25l" : "\x1b[0m\x1b[?7l");
      tty.resized = 1;
    }
    if (tty.resized) {
      tty.resized = 0;
      int cols = 0, rows = 0;
      terminal_size(cols, rows);
      presenter_.resize(cols, rows);
      if (last_screen_ == nullptr) return;
      if (!in_line_mode_) {
        write_all(presenter_.frame(*last_screen_, false));
      } else if (back_at_prompt) {
        repaint_at_prompt();
      }
      // Otherwise, in a prompt the echo owns the line; the repaint waits for the line to end.
    }
  }

  // Back from a stop at a prompt: what ran meanwhile drew over the screen, so the screen and
  // the prompt are drawn again and the cursor put where the echo goes on (what was typed of the
  // line before the stop stays in the line, unseen). The presenter's moves count on output
  // processing being off, so it is off while they are written; the input settings stay.
  void repaint_at_prompt() {
    termios t{};
    if (tcgetattr(STDIN_FILENO, &t) != 0) return;
    t.c_oflag &= ~OPOST;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
    write_all(presenter_.frame(*last_screen_, false));
    write_all(presenter_.place_cursor(*last_screen_));
    t.c_oflag |= OPOST;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
  }

  [[noreturn]] void quit(int sig) {
    write_all(presenter_.leave());
    give_back(TCSAFLUSH);
    _exit(128 + sig);
  }

  [[noreturn]] void hang_up() {
    give_back(TCSANOW);
    _exit(128 + SIGHUP);
  }

  Charset charset_;
  Presenter presenter_;
  KeyDecoder decoder_;
  std::deque<char> keys_;
  Clock::time_point sequence_at_{};  // when the last bytes of an unfinished sequence came
  const Screen* last_screen_ = nullptr;
  bool cursor_hidden_ = false;
  bool in_line_mode_ = false;
};

PosixTerminal* active = nullptr;

void give_back_at_exit() {
  if (active != nullptr && tty.taken) active->leave();
  give_back(TCSAFLUSH);
}

void give_back_on_terminate() {
  give_back(TCSAFLUSH);
  std::fputs("quarvelo: 内部错误，程序中止\n", stderr);
  std::abort();
}

Charset locale_charset() {
  const char* codeset = nl_langinfo(CODESET);
  if (std::strcmp(codeset, "UTF-8") == 0) return Charset::utf8;
  if (std::strcmp(codeset, "GBK") == 0 || std::strcmp(codeset, "GB18030") == 0 ||
      std::strcmp(codeset, "GB2312") == 0)
    return Charset::gbk;
  std::fprintf(stderr, "quarvelo: 警告：当前语言环境的字符集（%s）既不是 UTF-8 也不是 GBK，按 UTF-8 输出\n",
               codeset);
  return Charset::utf8;
}

}  // namespace

int run_on_platform(int (*program)()) {
  std::setlocale(LC_ALL, "");
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || tcgetattr(STDIN_FILENO, &tty.saved) != 0) {
    std::fputs("quarvelo: 需要在终端中运行\n", stderr);
    return 2;
  }
  const Charset charset = locale_charset();
  int wake[2];
  if (pipe(wake) != 0) {
    std::perror("quarvelo: pipe");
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
    std::fputs("quarvelo: 需要在终端中运行\n", stderr);
    return 2;
  }
  // Attributes reset and autowrap off; the screen is not cleared: the first screens are drawn
  // over what the terminal shows, which stays where they write nothing until the first clear.
  write_all(std::string("\x1b[0m\x1b[?7l"));

  int cols = 0, rows = 0;
  terminal_size(cols, rows);
  static PosixTerminal* terminal = new PosixTerminal(charset, cols, rows);  // outlives exit hooks
  terminal->assume_unknown();
  start_over_shown_screen();
  active = terminal;
  set_backend(terminal);
  const int status = program();
  present();
  terminal->leave();
  give_back(TCSAFLUSH);
  active = nullptr;
  set_backend(nullptr);
  return status;
}

}  // namespace con
