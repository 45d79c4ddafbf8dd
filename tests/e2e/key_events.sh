#!/usr/bin/env bash
# Key events with a terminal that makes them, played by a pseudo-terminal of our own (tmux makes
# none): the play asks, pushes the reports once the terminal answers, and pops them on leaving
# by Esc, on SIGTERM and on Ctrl-C (itself a key event then); a terminal that answers only the device attributes gets nothing pushed.
# In tmux the play keeps the keys' bytes (playtest.sh).
# Usage: key_events.sh path/to/quarvelo
set -euo pipefail
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The level file is made with level_records.py, beside this script.
PYTHONPATH="$(cd "$(dirname "$0")" && pwd)${PYTHONPATH:+:$PYTHONPATH}" python3 - "$bin" "$dir" <<'PY'
import os, pty, re, select, signal, sys, time, unicodedata
bin, work = sys.argv[1], sys.argv[2]
from level_records import rec
none = "0 0 0 0 0 0 0 0"
open(os.path.join(work, "map.txt"), "wb").write(
    rec(b"drive", ["0 0 0 1 5 30 10 1"] + [none] * 11, ["0 0 0", "0 0 0", "0 0 0"], [0] * 3000))
ASK, PUSH, POP = b"\x1b[?u\x1b[c", b"\x1b[>10u", b"\x1b[<u"

def fail(what, out):
    sys.exit("key_events: %s; the program wrote %r" % (what, out[-400:]))

class Term:
    """Just enough of a terminal to read what it shows: the cursor moves, line ends, backspaces
    and erasing the program uses, and glyphs two columns wide where every terminal draws them so."""
    def __init__(self, cols=300, rows=100):
        self.cols, self.rows, self.r, self.c, self.rest = cols, rows, 0, 0, b""
        self.grid = [[" "] * cols for _ in range(rows)]
    def lines(self):
        return ["".join(row) for row in self.grid]
    def csi(self, params, final):
        if params[:1] in ("?", ">", "<", "="): return
        nums = [int(x) if x.isdigit() else 0 for x in params.split(";")] if params else []
        arg = lambda k: nums[k] if len(nums) > k and nums[k] > 0 else 1
        if final in "Hf": self.r, self.c = min(self.rows, arg(0)) - 1, min(self.cols, arg(1)) - 1
        elif final == "G": self.c = min(self.cols, arg(0)) - 1
        elif final == "d": self.r = min(self.rows, arg(0)) - 1
        elif final == "A": self.r = max(0, self.r - arg(0))
        elif final == "B": self.r = min(self.rows - 1, self.r + arg(0))
        elif final == "C": self.c = min(self.cols - 1, self.c + arg(0))
        elif final == "D": self.c = max(0, self.c - arg(0))
        elif final == "J" and nums[:1] == [2]: self.grid = [[" "] * self.cols for _ in range(self.rows)]
        elif final == "K" and nums[:1] in ([], [0]): self.grid[self.r][self.c:] = [" "] * (self.cols - self.c)
    def feed(self, data):
        data, i = self.rest + data, 0
        while i < len(data):
            b = data[i]
            if b == 0x1b:
                if i + 1 >= len(data): break
                if data[i + 1] != ord("["):
                    if data[i + 1] == ord("M"): self.r = max(0, self.r - 1)
                    i += 2
                    continue
                j = i + 2
                while j < len(data) and not 0x40 <= data[j] <= 0x7e: j += 1
                if j >= len(data): break
                self.csi(data[i + 2:j].decode("latin-1"), chr(data[j]))
                i = j + 1
            elif b in (0x0d, 0x0a, 0x08) or b < 0x20 or b == 0x7f:
                if b == 0x0d: self.c = 0
                if b == 0x0a: self.r = min(self.rows - 1, self.r + 1)
                if b == 0x08: self.c = max(0, self.c - 1)
                i += 1
            else:
                n = 1 if b < 0xc0 else 2 if b < 0xe0 else 3 if b < 0xf0 else 4
                if i + n > len(data): break
                ch = data[i:i + n].decode("utf-8", "replace")
                i += n
                w = 2 if unicodedata.east_asian_width(ch) in "WF" else 1
                if self.c + w <= self.cols:
                    self.grid[self.r][self.c] = ch
                    if w == 2: self.grid[self.r][self.c + 1] = ""
                self.c = min(self.cols - 1, self.c + w)
        self.rest = data[i:]

class Run:
    def __init__(self, args=("play", "map.txt", "1")):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(work)
            env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
            env.update(LANG="C.UTF-8", TERM="xterm-256color")
            os.execve(bin, [bin, *args], env)
        os.write(self.fd, b"")
        self.out = b""
        self.term, self.fed = Term(), 0
    def read_until(self, want, limit=10):
        end = time.time() + limit
        while want not in self.out:
            left = end - time.time()
            if left <= 0: fail("no %r in time" % want, self.out)
            r, _, _ = select.select([self.fd], [], [], left)
            if r:
                try: self.out += os.read(self.fd, 65536)
                except OSError: fail("the program ended before %r" % want, self.out)
    def shown_time(self):
        """The play's time as the terminal shows it now (the play writes only what changed)."""
        self.term.feed(self.out[self.fed:])
        self.fed = len(self.out)
        found = re.findall(r"时间 ([0-9]+\.[0-9]) 秒", "\n".join(self.term.lines()))
        return float(found[-1]) if found else 0.0
    def read_until_time(self, seconds, limit=20):
        """Reads frames until the play's own clock shows `seconds`: steps of the play, however
        fast the machine runs it."""
        end = time.time() + limit
        while self.shown_time() < seconds - 1e-9:
            left = end - time.time()
            if left <= 0: fail("the play's time did not reach %.1f s" % seconds, self.out)
            r, _, _ = select.select([self.fd], [], [], left)
            if r:
                try: self.out += os.read(self.fd, 65536)
                except OSError: fail("the program ended before %.1f s" % seconds, self.out)
    def read_rest(self, limit=10):
        end = time.time() + limit
        while True:
            if time.time() > end:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
                fail("still running after %d s" % limit, self.out)
            r, _, _ = select.select([self.fd], [], [], 5)
            if not r: break
            try: data = os.read(self.fd, 65536)
            except OSError: break
            if not data: break
            self.out += data
        _, status = os.waitpid(self.pid, 0)
        return status

# A terminal that makes key events: pushed after the answer, w held moves in every step until
# its release and in none after it (the record says so), popped at Esc. How long w is held, and
# how long the play runs after the release, is counted on the play's own clock (the time it
# shows), so that a slow machine gives the same steps.
run = Run(("play", "--record", "rec.txt", "map.txt", "1"))
run.read_until(ASK)
if PUSH in run.out: fail("pushed before the answer", run.out)
os.write(run.fd, b"\x1b[?0u\x1b[?62;22c")
run.read_until(PUSH)
run.read_until("2p 无".encode())
os.write(run.fd, b"\x1b[119u")            # w pressed
run.read_until_time(run.shown_time() + 0.6)
os.write(run.fd, b"\x1b[119;1:3u")        # and released
run.read_until_time(run.shown_time() + 0.3)
os.write(run.fd, b"\x1b[27u")             # Esc
status = run.read_rest()
if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0: fail("status %d after Esc" % status, run.out)
if run.out.rfind(POP) < run.out.rfind(PUSH): fail("not popped after the play", run.out)
if run.out.count(POP) != 1: fail("popped %d times" % run.out.count(POP), run.out)
lines = [l.split() for l in open(os.path.join(work, "rec.txt"))]
ups = [int(l[0]) for l in lines if l[1:] == ["1p-up"]]
ends = [int(l[0]) for l in lines if l[1:] == ["end"]]
if len(ups) < 6 or ups != list(range(ups[0], ups[0] + len(ups))):
    fail("w held gave the steps %r" % ups, run.out)
if len(ends) != 1 or ends[0] < ups[-1] + 4:
    fail("w moved on after its release: steps %r, the play ended at %r" % (ups, ends), run.out)

# Ended by a signal while pushed: popped all the same.
run = Run()
run.read_until(ASK)
os.write(run.fd, b"\x1b[?0u\x1b[?62c")
run.read_until(PUSH)
os.kill(run.pid, signal.SIGTERM)
status = run.read_rest()
if run.out.rfind(POP) < run.out.rfind(PUSH): fail("not popped on SIGTERM", run.out)

# Ctrl-C comes as a key event while pushed: it still ends the program as the signal does, with
# the reports popped.
run = Run()
run.read_until(ASK)
os.write(run.fd, b"\x1b[?0u\x1b[?62c")
run.read_until(PUSH)
run.read_until("2p 无".encode())
os.write(run.fd, b"\x1b[99;5u")
status = run.read_rest()
if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 128 + signal.SIGINT:
    fail("status %d after Ctrl-C" % status, run.out)
if run.out.rfind(POP) < run.out.rfind(PUSH): fail("not popped on Ctrl-C", run.out)

# A terminal that answers only the device attributes: nothing pushed, nothing popped, and its
# answer types nothing into the play (Esc still ends it at once). The Escape may come in one
# read with the answer or in a read of its own: either way it is the Escape key.
run = Run()
run.read_until(ASK)
os.write(run.fd, b"\x1b[?62;22c")
run.read_until("2p 无".encode())
os.write(run.fd, b"\x1b")
status = run.read_rest()
if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0: fail("status %d after Esc" % status, run.out)
if PUSH in run.out or POP in run.out: fail("key events for a terminal that makes none", run.out)
PY
