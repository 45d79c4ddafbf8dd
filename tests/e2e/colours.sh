#!/usr/bin/env bash
# Colours in a real terminal: at 176 x 44 a level with every kind of cell shows each kind in its
# colour (tmux reports them in capture-pane -e), and the 43 lines of the editor screen have the
# same characters as in the classic program. In a pseudo-terminal, the bytes the program writes
# hold colours only when the terminal has them: none with NO_COLOR set, with TERM=dumb, or in
# the classic program; NO_COLOR set but empty changes nothing. The play on the screen (the play
# command, the menu's first entry) follows --color and NO_COLOR the same way.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

# From the top-left corner: steel, brick, river and forest side by side on row 0; player 1,
# player 2 and an enemy on row 5; the three bases on row 15; the cursor left off them all.
keys=(Right j d Right j d Right j d Right j
  s s s s s d d d d d d Right j
  d d d d d d d d d d Right j
  d d d d d d d d d d Right j
  s s s s s s s s s s Right j d d Right j d d Right j d d)
run() {
  e2e_edit "$1" 176 44
  for key in "${keys[@]}"; do e2e_keys "$key"; done
  e2e_idle
  [ "$(e2e_cols 17 71 2)" = "＋" ] || e2e_fail "the cursor did not get to its place"
  e2e_screen | sed -n '1,43p' >"$E2E_DIR/$2"
  _e2e_tmux capture-pane -p -e -t e2e | sed -n '1,43p' >"$E2E_DIR/$2.sgr"
  e2e_keys C-c
  e2e_wait_exit >/dev/null
}
QUARVELO_CLASSIC=1 run "$1" classic
run "$1" coloured
cmp -s "$E2E_DIR/classic" "$E2E_DIR/coloured" || {
  diff "$E2E_DIR/classic" "$E2E_DIR/coloured" >&2 || true
  e2e_fail "the editor screen's characters differ in colours"
}

python3 - "$E2E_DIR/coloured.sgr" "$E2E_DIR/classic.sgr" <<'PY'
import sys
coloured = open(sys.argv[1], encoding="utf-8").read().split("\n")
classic = open(sys.argv[2], encoding="utf-8").read()
esc = "\x1b["
wanted = [  # screen line, colour code, glyph
    (2, 90, "■"), (2, 31, "田"), (2, 94, "※"), (2, 32, "◎"),
    (7, 33, "□"), (7, 36, "□"), (7, 35, "□"),
    (17, 33, "1b"), (17, 36, "2b"), (17, 35, "3b"),
    (6, 90, "■"), (6, 33, "1p"), (6, 36, "2p"), (6, 35, "敌"),  # the legend
]
faults = [f"line {l}: no {g} in colour {c}" for l, c, g in wanted if f"{esc}{c}m{g}" not in coloured[l]]
if "\x1b[" in classic:
    faults.append("the classic program's screen has attributes")
if faults:
    sys.exit("FAIL: " + "; ".join(faults))
PY

cd "$E2E_WORK"
python3 - "$(realpath "$1")" <<'PY'
import fcntl, os, pty, re, select, struct, sys, termios, time

binary = sys.argv[1]
# The editor at once, steel placed at the corner and the cursor stepped off it; then Ctrl-C.
steps = [(b"\x1b[C", "当前模块"), (b"j", None), (b"d", None), (b"\x03", None)]
cases = {  # name: (changes to the environment, colours expected)
    "xterm": ({"TERM": "xterm"}, True),
    "NO_COLOR empty": ({"TERM": "xterm", "NO_COLOR": ""}, True),
    "NO_COLOR=1": ({"TERM": "xterm", "NO_COLOR": "1"}, False),
    "TERM=dumb": ({"TERM": "dumb"}, False),
    "classic": ({"TERM": "xterm", "QUARVELO_CLASSIC": "1"}, False),
}
runs = {}
for name, (change, _) in cases.items():
    pid, fd = pty.fork()
    if pid == 0:
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "NO_COLOR"}
        env["LANG"] = "C.UTF-8"
        env.update(change)
        os.execve(binary, [binary, "edit"], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 60, 200, 0, 0))
    runs[name] = {"pid": pid, "fd": fd, "out": b"", "steps": list(steps), "next_at": None}

deadline = time.time() + 60
while any(r["fd"] is not None for r in runs.values()) and time.time() < deadline:
    fds = [r["fd"] for r in runs.values() if r["fd"] is not None]
    ready, _, _ = select.select(fds, [], [], 0.05)
    for r in runs.values():
        if r["fd"] in ready:
            try:
                chunk = os.read(r["fd"], 65536)
            except OSError:
                chunk = b""
            if not chunk:
                os.close(r["fd"])
                r["fd"] = None
                continue
            r["out"] += chunk
        if r["fd"] is None or not r["steps"]:
            continue
        keys, marker = r["steps"][0]
        if marker is not None and marker.encode() not in r["out"]:
            continue
        if r["next_at"] is None:
            r["next_at"] = time.time() + 0.2  # the screen settles, then the key
        if time.time() >= r["next_at"]:
            os.write(r["fd"], keys)
            r["steps"].pop(0)
            r["next_at"] = None

faults = []
colour_sgr = re.compile(rb"\x1b\[(3[0-7]|9[0-7])m")
for name, (_, want) in cases.items():
    r = runs[name]
    if r["fd"] is not None:
        os.kill(r["pid"], 9)
        faults.append(f"{name}: did not end")
    os.waitpid(r["pid"], 0)
    has = colour_sgr.search(r["out"]) is not None
    if has != want:
        faults.append(f"{name}: colours {'written' if has else 'missing'}")
    if want and b"\x1b[90m" not in r["out"]:
        faults.append(f"{name}: no steel colour")
    # Given back: the last colour sent is followed by a reset of the attributes.
    last_colour = max((m.end() for m in colour_sgr.finditer(r["out"])), default=0)
    if b"\x1b[0m" not in r["out"][last_colour:]:
        faults.append(f"{name}: attributes not reset at the end")
if faults:
    sys.exit("FAIL: " + "; ".join(faults))
PY
# The play on the screen: a level with terrain and both players, left with q at once; from the
# menu, its first entry played and then the last one taken.
python3 - "$(realpath "$1")" <<'PY'
import fcntl, os, pty, re, select, struct, sys, termios, time

binary = sys.argv[1]
terrain = [0] * 3000
for c in range(75):
    terrain[18 * 75 + c] = 1 + c % 4  # steel, brick, river and forest by turns
tanks = ["0 0 0 0 5 34 20 1", "0 0 0 0 5 34 54 1"] + ["0 0 0 0 0 0 0 0"] * 10
record = ("\r\nfield\r\n" + "".join(t + "\r\n" for t in tanks) + "0 0 0\r\n" * 3
          + "".join(" %d" % v for v in terrain))
open("play.txt", "wb").write(record.encode())
open("map.txt", "wb").write(record.encode())

play = [("--试玩--", b"q")]
menu = [("退出游戏", b"j"), ("--试玩--", b"q"), ("退出游戏", b"ss"), (None, b"j")]
cases = {  # name: (arguments, changes to the environment, steps, colours expected)
    "play": (["play", "play.txt"], {}, play, True),
    "play --color=never": (["--color=never", "play", "play.txt"], {}, play, False),
    "play, NO_COLOR=1": (["play", "play.txt"], {"NO_COLOR": "1"}, play, False),
    "play --color=always, NO_COLOR=1": (["--color=always", "play", "play.txt"], {"NO_COLOR": "1"}, play, True),
    "menu": ([], {}, menu, True),
    "menu --color=never": (["--color=never"], {}, menu, False),
}
faults = []
colour_sgr = re.compile(rb"\x1b\[(3[0-7]|9[0-7])m")
for name, (args, change, steps, want) in cases.items():
    pid, fd = pty.fork()
    if pid == 0:
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "NO_COLOR"}
        env.update(LANG="C.UTF-8", TERM="xterm")
        env.update(change)
        os.execve(binary, [binary] + args, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 60, 200, 0, 0))
    out, since, steps, next_at = b"", 0, list(steps), None
    deadline = time.time() + 30
    while fd is not None and time.time() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                os.close(fd)
                fd = None
                break
            out += chunk
        if not steps:
            continue
        marker, keys = steps[0]
        # Each marker is looked for in what came after the last keys, so that a screen shown
        # again is waited for again.
        if marker is not None and marker.encode() not in out[since:]:
            continue
        if next_at is None:
            next_at = time.time() + 0.2  # the screen settles, then the keys
        if time.time() >= next_at:
            os.write(fd, keys)
            since = len(out)
            steps.pop(0)
            next_at = None
    if fd is not None:
        os.kill(pid, 9)
        os.close(fd)
        faults.append(f"{name}: did not end ({len(steps)} steps left)")
    os.waitpid(pid, 0)
    start = out.find("--试玩--".encode())
    if start < 0:
        faults.append(f"{name}: the play was not shown")
        continue
    has = colour_sgr.search(out, start) is not None
    if has != want:
        faults.append(f"{name}: colours {'written' if has else 'missing'} in the play")
if faults:
    sys.exit("FAIL: " + "; ".join(faults))
PY
echo "ok: every kind in its colour, the same characters as the classic program, colours only where the terminal has them, in the editor and in the play"
