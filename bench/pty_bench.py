#!/usr/bin/env python3
"""Terminal figures of the built program in a 200 x 60 pseudo-terminal: idle CPU in the menu
and in the editor, bytes written for one menu move and per editor cursor step (on the empty
field, and then over a row of steel), the time from a key press to the first byte of the
screen's answer, and how long the title banner takes beyond its 5.8 s of pauses. The terminal
says it is an xterm unless TERM names another (not "dumb"), so the editor is in colours unless
NO_COLOR says otherwise. Prints figures; asserts nothing.

Usage: bench/pty_bench.py [path/to/quarvelo]   (default build/quarvelo)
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

BINARY = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build/quarvelo")
QUIET_S = 0.05  # a screen answer is complete after this long without output


class Program:
    def __init__(self):
        self.started = time.monotonic()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(tempfile.mkdtemp())
            env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
            env["LANG"] = "C.UTF-8"
            if env.get("TERM", "dumb") in ("", "dumb"):
                env["TERM"] = "xterm"
            os.execve(BINARY, [BINARY], env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 60, 200, 0, 0))
        self.seen = b""

    def read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return b""
        chunk = os.read(self.fd, 1 << 16)
        self.seen += chunk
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


if __name__ == "__main__":
    main()
