#!/usr/bin/env python3
"""Terminal figures of the built program in a 200 x 60 pseudo-terminal: idle CPU in the menu
and in the editor, bytes written for one menu move and per editor cursor step (on the empty
field, and then over a row of steel), the time from a key press to the first byte of the
screen's answer, and how long the title banner takes beyond its 5.8 s of pauses. Then bytes per
step right and down on an empty field and on a field of terrain stripes, for the program, the
classic program (--classic) and a curses program drawing the same screens (bench/curses_screens,
fed the screens the program showed), each where the terminal answers the width question as a
terminal drawing ambiguous glyphs narrow, as one drawing them wide, and not at all.

The pseudo-terminal is read through a small terminal model that keeps what it shows, answers
cursor position requests and gives the screens for the curses program; the screens of every
kind of answer are compared cell for cell. The terminal says it is an xterm-256color unless TERM
names another (not "dumb"), so the editor is in colours unless NO_COLOR says otherwise. Prints
figures; asserts nothing.

Usage: bench/pty_bench.py [path/to/quarvelo [path/to/curses_screens]]
       (default build/quarvelo and build/bench/curses_screens)
"""
import fcntl
import os
import pty
import select
import statistics
import struct
import sys
import tempfile
import termios
import time
import unicodedata

BINARY = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build/quarvelo")
CURSES = os.path.realpath(sys.argv[2] if len(sys.argv) > 2 else "build/bench/curses_screens")
QUIET_S = 0.05  # a screen answer is complete after this long without output
COLS, ROWS = 200, 60


class Terminal:
    """What a terminal of COLS x ROWS shows, autowrap off, from the bytes written to it: text,
    a foreground colour per cell (0 normal, 1-7, 8-15 bright) and the cursor. Ambiguous-width
    glyphs take one column, or two when `wide`; `answers`: cursor position requests are
    answered (the answers are returned by feed)."""

    def __init__(self, wide=False, answers=True):
        self.wide, self.answers = wide, answers
        self.text = [[" "] * COLS for _ in range(ROWS)]
        self.fg = [[0] * COLS for _ in range(ROWS)]
        self.row = self.col = 0
        self.colour = 0
        self.saved = (0, 0)
        self.pending = b""
        self.requests = 0

    def width(self, ch):
        kind = unicodedata.east_asian_width(ch)
        return 2 if kind in "WF" or (kind == "A" and self.wide) else 1

    def put(self, ch):
        w = self.width(ch)
        if self.col + w > COLS:
            return
        line, fg = self.text[self.row], self.fg[self.row]
        for c in range(self.col, self.col + w):  # half of a wide glyph erases all of it
            if line[c] == "":
                line[c - 1] = " "
            if c + 1 < COLS and line[c + 1] == "" and c + 1 >= self.col + w:
                line[c + 1] = " "
        line[self.col], fg[self.col] = ch, self.colour
        if w == 2:
            line[self.col + 1], fg[self.col + 1] = "", self.colour
        self.col = min(COLS - 1, self.col + w)

    def csi(self, params, final):
        private = params.startswith("?")
        nums = [int(n) if n else 0 for n in params.lstrip("?").split(";")] if params.lstrip("?") else []
        n = nums[0] if nums and nums[0] else 1
        if private:
            return b""
        if final == "A": self.row = max(0, self.row - n)
        elif final == "B": self.row = min(ROWS - 1, self.row + n)
        elif final == "C": self.col = min(COLS - 1, self.col + n)
        elif final == "D": self.col = max(0, self.col - n)
        elif final == "G": self.col = min(COLS - 1, n - 1)
        elif final == "d": self.row = min(ROWS - 1, n - 1)
        elif final == "H":
            self.row = min(ROWS - 1, n - 1)
            self.col = min(COLS - 1, (nums[1] if len(nums) > 1 and nums[1] else 1) - 1)
        elif final == "J":
            self.text = [[" "] * COLS for _ in range(ROWS)]
            self.fg = [[0] * COLS for _ in range(ROWS)]
        elif final == "K":
            self.text[self.row], self.fg[self.row] = [" "] * COLS, [0] * COLS
        elif final == "X":
            for c in range(self.col, min(COLS, self.col + n)):
                self.text[self.row][c], self.fg[self.row][c] = " ", 0
        elif final == "m":
            for v in nums or [0]:
                if v in (0, 39): self.colour = 0
                elif 30 <= v <= 37: self.colour = v - 30
                elif 90 <= v <= 97: self.colour = v - 90 + 8
        elif final == "n" and params == "6":
            self.requests += 1
            if self.answers:
                return f"\x1b[{self.row + 1};{self.col + 1}R".encode()
        return b""

    def feed(self, data):
        data = self.pending + data
        self.pending = b""
        answer = b""
        i = 0
        while i < len(data):
            b = data[i]
            if b == 0x1B:
                if i + 1 >= len(data):
                    self.pending = data[i:]
                    break
                nxt = data[i + 1]
                if nxt == ord("["):
                    j = i + 2
                    while j < len(data) and not 0x40 <= data[j] <= 0x7E:
                        j += 1
                    if j >= len(data):
                        self.pending = data[i:]
                        break
                    answer += self.csi(data[i + 2:j].decode(), chr(data[j]))
                    i = j + 1
                    continue
                if nxt == ord("7"): self.saved = (self.row, self.col)
                elif nxt == ord("8"): self.row, self.col = self.saved
                elif nxt == ord("M"): self.row = max(0, self.row - 1)
                i += 2
                continue
            if b == 0x0D: self.col = 0
            elif b == 0x0A: self.row = min(ROWS - 1, self.row + 1)
            elif b == 0x08: self.col = max(0, self.col - 1)
            elif b >= 0x20:
                n = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                if i + n > len(data):
                    self.pending = data[i:]
                    break
                self.put(data[i:i + n].decode("utf-8", "replace"))
                i += n
                continue
            i += 1
        return answer

    def picture(self):
        """The screen as a person sees it, whatever the glyphs' widths: the second column of a
        two-column glyph as a blank, and a blank's colour, which does not show, left out."""
        return tuple(tuple((ch or " ", f if ch.strip() else 0) for ch, f in zip(line, fg))
                     for line, fg in zip(self.text, self.fg))

    def screen(self):
        """The screen as curses_screens reads it."""
        out = ["screen"]
        for line, fg in zip(self.text, self.fg):
            out.append("".join(line).rstrip())
            out.append("".join("%x" % fg[c] for c in range(COLS)))
        return "\n".join(out) + "\n"


class Program:
    def __init__(self, argv=None, folder=None, terminal=None):
        self.started = time.monotonic()
        self.term = terminal or Terminal()
        argv = argv or [BINARY]
        folder = folder or tempfile.mkdtemp()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(folder)
            env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
            env["LANG"] = "C.UTF-8"
            if env.get("TERM", "dumb") in ("", "dumb"):
                env["TERM"] = "xterm-256color"
            os.execve(argv[0], argv, env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        self.seen = b""

    def read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return b""
        try:
            chunk = os.read(self.fd, 1 << 16)
        except OSError:  # the program has ended
            return b""
        self.seen += chunk
        answer = self.term.feed(chunk)
        if answer:
            os.write(self.fd, answer)
        return chunk

    def wait_for(self, text, timeout=40):
        deadline = time.time() + timeout
        while text.encode() not in self.seen:
            if time.time() > deadline:
                sys.exit(f"timed out waiting for {text!r}")
            self.read(0.1)
        seen_at = time.monotonic()
        self.settle()
        return seen_at

    def settle(self):
        while self.read(QUIET_S * 4):
            pass

    def key(self, byte):
        """Sends one key; returns (seconds to the first byte of the answer, bytes in all)."""
        start = time.perf_counter()
        os.write(self.fd, byte)
        first = self.read(2.0)
        latency = time.perf_counter() - start
        total = len(first)
        while True:
            more = self.read(QUIET_S)
            if not more:
                break
            total += len(more)
        return latency, total

    def cpu_seconds(self):
        fields = open(f"/proc/{self.pid}/stat").read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def wakeups(self):
        for line in open(f"/proc/{self.pid}/status"):
            if line.startswith("voluntary_ctxt_switches"):
                return int(line.split()[1])
        return 0

    def idle(self, seconds=3.0):
        """CPU share of one core and wake-ups while no key is pressed."""
        cpu, wake = self.cpu_seconds(), self.wakeups()
        written = 0
        end = time.time() + seconds
        while time.time() < end:
            written += len(self.read(end - time.time()))
        return (self.cpu_seconds() - cpu) / seconds * 100, self.wakeups() - wake, written

    def quit(self):
        os.kill(self.pid, 15)
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def describe(name, values, unit):
    values = sorted(values)
    p95 = values[min(len(values) - 1, int(round(0.95 * (len(values) - 1))))]
    print(f"{name:42s} median {statistics.median(values):8.2f} {unit}   p95 {p95:8.2f} {unit}"
          f"   min {values[0]:.2f}   max {values[-1]:.2f}   (n={len(values)})")


def stripes_file(folder):
    """map.txt with one level: horizontal stripes of steel, brick, river, forest and empty
    ground, a row each, steel first."""
    zero_tank, zero_base = "0 0 0 0 0 0 0 0\r\n", "0 0 0\r\n"
    kinds = [1, 2, 4, 5, 0]
    terrain = "".join(f" {kinds[k // 75 % 5]}" for k in range(3000))
    with open(os.path.join(folder, "map.txt"), "w", newline="") as f:
        f.write("\r\nstripes\r\n" + zero_tank * 12 + zero_base * 3 + terrain)


STEPS_RIGHT, STEPS_DOWN = 30, 20


def editor_steps(argv_tail, field, terminal):
    """Bytes for each step right then down in `quarvelo edit`, and the screen after each."""
    folder = tempfile.mkdtemp()
    args = [BINARY, "edit"] + argv_tail
    if field == "stripes":
        stripes_file(folder)
        args += ["map.txt", "1"]
    p = Program(args, folder, terminal)
    p.wait_for("当前模块")
    screens, pictures = [p.term.screen()], [p.term.picture()]
    right, down = [], []
    for i in range(STEPS_RIGHT + STEPS_DOWN):
        size = p.key(b"d" if i < STEPS_RIGHT else b"s")[1]
        (right if i < STEPS_RIGHT else down).append(size)
        screens.append(p.term.screen())
        pictures.append(p.term.picture())
    p.quit()
    return right, down, screens, pictures


def curses_steps(screens):
    """Bytes the curses program writes for each step between the same screens."""
    with tempfile.NamedTemporaryFile("w", suffix=".screens", delete=False) as f:
        f.write("".join(screens))
    p = Program([CURSES, f.name], terminal=Terminal())
    deadline = time.time() + 10
    while not p.seen and time.time() < deadline:
        p.read(0.1)
    p.settle()
    sizes = [p.key(b"x")[1] for _ in range(len(screens) - 1)]
    os.write(p.fd, b"x")  # the key after the last screen ends it
    os.waitpid(p.pid, 0)
    os.close(p.fd)
    os.unlink(f.name)
    return sizes[:STEPS_RIGHT], sizes[STEPS_RIGHT:]


def compare_programs():
    print()
    print(f"bytes per step, {STEPS_RIGHT} steps right then {STEPS_DOWN} down from the top-left cell (median, mean)")
    answers = [("answered narrow", False, True), ("answered wide", True, True), ("no answer", False, False)]
    for field in ("empty", "stripes"):
        for name, tail in (("program", []), ("classic", ["--classic"])):
            pictures = {}
            for answer, wide, answers_requests in answers:
                terminal = Terminal(wide, answers_requests)
                right, down, screens, pictures[answer] = editor_steps(tail, field, terminal)
                print(f"  {field:8s} {name:8s} {answer:16s} right {statistics.median(right):5.1f} "
                      f"{statistics.mean(right):6.2f}   down {statistics.median(down):5.1f} "
                      f"{statistics.mean(down):6.2f}   (asked the position {terminal.requests} times)")
                if answer == "answered narrow":
                    c_right, c_down = curses_steps(screens)
                    print(f"  {field:8s} {'curses':8s} {'same screens':16s} right {statistics.median(c_right):5.1f} "
                          f"{statistics.mean(c_right):6.2f}   down {statistics.median(c_down):5.1f} "
                          f"{statistics.mean(c_down):6.2f}")
                    print(f"  {field:8s} {name:8s} {'/ curses (mean)':16s} right "
                          f"{statistics.mean(right) / statistics.mean(c_right):5.2f}        down "
                          f"{statistics.mean(down) / statistics.mean(c_down):5.2f}")
            same = all(pictures[a] == pictures["no answer"] for a in pictures)
            print(f"  {field:8s} {name:8s} every step's picture the same for every answer: {'yes' if same else 'NO'}")


def main():
    term = os.environ.get("TERM", "")
    print(f"{'terminal':42s} TERM={term if term not in ('', 'dumb') else 'xterm'}"
          f" NO_COLOR={os.environ.get('NO_COLOR', '(unset)')!r}")
    p = Program()
    menu_at = p.wait_for("退出游戏")
    # The banner pauses 38 x 100 ms and holds 2000 ms: whatever the start takes beyond those
    # 5800 ms is start-up, reading the picture, drawing and presenting.
    banner_ms = (menu_at - p.started) * 1000
    print(f"{'banner: start to menu':42s} {banner_ms:.1f} ms, {banner_ms - 5800:.1f} ms beyond the pauses,"
          f" CPU {p.cpu_seconds() * 1000:.0f} ms")
    cpu, wake, written = p.idle()
    print(f"{'menu idle 3 s':42s} CPU {cpu:.3f} % of a core, {wake} wake-ups, {written} bytes written")

    moves, latencies = [], []
    for i in range(60):
        latency, size = p.key(b"s" if i % 2 == 0 else b"w")
        moves.append(size)
        latencies.append(latency * 1000)
    describe("menu: bytes for one move", moves, "B")
    describe("menu: key to first byte", latencies, "ms")

    # Into the editor: the arrow is back on entry 1 after the even number of moves.
    p.key(b"s")
    p.key(b"j")
    p.wait_for("当前模块")
    cpu, wake, written = p.idle()
    print(f"{'editor idle 3 s':42s} CPU {cpu:.3f} % of a core, {wake} wake-ups, {written} bytes written")

    right, down, latencies = [], [], []
    for _ in range(60):
        latency, size = p.key(b"d")
        right.append(size)
        latencies.append(latency * 1000)
    for _ in range(30):
        latency, size = p.key(b"s")
        down.append(size)
        latencies.append(latency * 1000)
    describe("editor: bytes per cursor step right", right, "B")
    describe("editor: bytes per cursor step down", down, "B")
    describe("editor: key to first byte", latencies, "ms")

    # Steel (the right arrow steps the module to it) laid from the cursor leftwards, then the
    # cursor steps right over it: each step redraws a steel cell, in steel's colour.
    p.key(b"\x1b[C")
    for _ in range(40):
        p.key(b"j")
        p.key(b"a")
    over = [p.key(b"d")[1] for _ in range(30)]
    describe("editor: bytes per step right over steel", over, "B")
    p.quit()
    compare_programs()


if __name__ == "__main__":
    main()
