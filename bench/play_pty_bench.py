#!/usr/bin/env python3
"""Terminal figures of the play in the editor, in a 200 x 60 pseudo-terminal: bytes written per
50 ms step and CPU while the enemies move (1p idle), while 1p is held moving as a key repeat
holds it (a key every 40 ms), and CPU while the play is paused; then, at each of 200 x 60,
176 x 44, 120 x 40 and 80 x 24, the bytes per step and the whole-screen clears while the
enemies move. The level: three enemies, two players, a row of brick and steel, a river and a
forest. Then the peak memory (resident set) of the menu's "开始游戏" on a level file of
10 000 such levels, the first played and left. Prints figures; asserts nothing.

Usage: bench/play_pty_bench.py [path/to/quarvelo]   (default build/quarvelo)
"""
import fcntl
import os
import pty
import select
import struct
import sys
import tempfile
import termios
import time

BINARY = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build/quarvelo")
TICK = os.sysconf("SC_CLK_TCK")


def level_file(folder, copies=1):
    def rec(name, tanks, bases, terrain):
        return (b"\r\n" + name + b"\r\n" + b"".join(t.encode() + b"\r\n" for t in tanks)
                + b"".join(b.encode() + b"\r\n" for b in bases) + "".join(" %d" % v for v in terrain).encode())

    def tank(row, col, life, dir=0):
        return "0 0 0 %d %d %d %d 1" % (dir, life, row, col)

    none = "0 0 0 0 0 0 0 0"
    terrain = [0] * 3000
    for c in range(75):
        terrain[18 * 75 + c] = 1 if 34 <= c <= 40 else 2
    for c in range(5, 30):
        terrain[24 * 75 + c] = 4
    for r in range(26, 30):
        for c in range(45, 60):
            terrain[r * 75 + c] = 5
    tanks = [tank(34, 20, 5), tank(34, 54, 5), tank(6, 10, 3, 0), tank(6, 37, 3, 2), tank(6, 64, 3, 3)] + [none] * 7
    path = os.path.join(folder, "map.txt")
    with open(path, "wb") as f:
        f.write(rec(b"battle", tanks, ["38 30 1", "38 44 1", "1 37 1"], terrain) * copies)
    return path


class Program:
    def __init__(self, args, cols=200, rows=60, copies=1):
        folder = tempfile.mkdtemp()
        level_file(folder, copies)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(folder)
            env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
            env["LANG"] = "C.UTF-8"
            env["XDG_STATE_HOME"] = os.path.join(folder, "state")
            if env.get("TERM", "dumb") in ("", "dumb"):
                env["TERM"] = "xterm"
            os.execve(BINARY, [BINARY] + args, env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.seen = b""

    def read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return b""
        chunk = os.read(self.fd, 1 << 16)
        self.seen += chunk
        return chunk

    def wait_for(self, text, timeout=20):
        deadline = time.time() + timeout
        while text.encode() not in self.seen:
            if time.time() > deadline:
                raise SystemExit("waited for %r" % text)
            self.read(0.1)
        self.seen = b""

    def cpu_s(self):
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK

    def measure(self, seconds, key=None, every=0.04):
        """Bytes written and CPU seconds over `seconds`, typing `key` every `every` s if given."""
        cpu0, start, written = self.cpu_s(), time.monotonic(), 0
        self.clears = 0
        next_key = start
        while time.monotonic() - start < seconds:
            now = time.monotonic()
            if key is not None and now >= next_key:
                os.write(self.fd, key)
                next_key += every
            wait = max(0.0, min(next_key - now if key else 0.1, 0.1))
            chunk = self.read(wait)
            written += len(chunk)
            self.clears += chunk.count(b"\x1b[2J")
        return written, self.cpu_s() - cpu0, time.monotonic() - start

    def send(self, data):
        os.write(self.fd, data)


def report(name, written, cpu, elapsed):
    steps = elapsed * 1000 / 50
    print("%-44s %7.0f bytes/step  CPU %5.2f %%  (%d bytes, %.2f s CPU in %.1f s)"
          % (name, written / steps, 100 * cpu / elapsed, written, cpu, elapsed))


def main():
    p = Program(["edit", "map.txt", "1"])
    p.wait_for("?=帮助")
    p.send(b"t")
    p.wait_for("时间")
    report("running, enemies moving, 1p idle", *p.measure(10))
    p.send(b" ")
    p.wait_for("暂停中")
    report("paused", *p.measure(10))
    p.send(b" ")
    total = [0, 0.0, 0.0]
    for key in (b"d", b"a") * 4:
        for i, v in enumerate(p.measure(2.5, key)):
            total[i] += v
    report("running, 1p held moving (a key every 40 ms)", *total)
    p.send(b"\x1b")
    time.sleep(0.3)
    p.send(b"p")
    p.wait_for("请选择[")
    p.send(b"2\r")
    os.waitpid(p.pid, 0)

    # The same play at the sizes a window is likely to have, over the editor (t) and on a
    # screen of its own (quarvelo play): a step's bytes should be those of the cells that
    # changed, whatever the size.
    for cols, rows in ((200, 60), (176, 44), (120, 40), (80, 24)):
        for how in ("t", "play"):
            if how == "t":
                p = Program(["edit", "map.txt", "1"], cols, rows)
                p.wait_for("1p")
                p.send(b"t")
            else:
                p = Program(["play", "map.txt", "1"], cols, rows)
            p.wait_for(" 秒")
            written, cpu, elapsed = p.measure(4)
            report("%d x %d, %s, running, 1p idle" % (cols, rows, how), written, cpu, elapsed)
            print("%-44s %7d" % ("  whole-screen clears in %.1f s" % elapsed, p.clears))
            p.send(b"\x1b")
            if how == "t":
                time.sleep(0.3)
                p.send(b"p")
                p.wait_for("请选择[")
                p.send(b"2\r")
            os.waitpid(p.pid, 0)  # Esc ends quarvelo play at once

    # The menu's play on 10 000 levels: the first one played, left with Esc, then the program
    # quits from the menu.
    p = Program([], copies=10000)
    p.wait_for("退出游戏", 60)
    p.send(b"\r")
    p.wait_for("时间", 60)
    p.send(b"\x1b")
    p.wait_for("退出游戏", 60)
    p.send(b"ss\r")
    while True:
        try:
            p.read(0.1)
        except OSError:  # the terminal is gone with the program
            pass
        pid, _, usage = os.wait4(p.pid, os.WNOHANG)
        if pid == p.pid:
            break
    print("%-44s %7.1f MB peak RSS" % ("menu play, 10 000 levels in the file", usage.ru_maxrss / 1024))


if __name__ == "__main__":
    main()
