#!/usr/bin/env bash
# The title banner in a real terminal, started in a folder holding the shipped title.txt: the
# held last frame shows picture columns 38 to 74 of rows 0 to 24 by columns; keys typed while it
# slides are not echoed over it and reach the menu afterwards; then the screen is cleared and
# only the menu is left.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

cp "$(dirname "$0")/../../title.txt" "$E2E_WORK/title.txt"

# True when the screen capture on stdin, read by columns, shows the last frame of title.txt:
# picture columns 38 to 74 of rows 0 to 24, a 0 as two blanks, a 1 as the glyph and its pad
# (tmux draws the glyph one column wide).
hold_matches() {
  python3 -c '
import sys, unicodedata
picture = [line.split() for line in open(sys.argv[1])]
screen = sys.stdin.read().split("\n")
def columns(line):
    out = ""
    for ch in line:
        out += ch + (" " if unicodedata.east_asian_width(ch) in "WF" else "")
    return out.ljust(74)[:74]
for r in range(25):
    want = "".join("■ " if v == "1" else "  " for v in picture[r][38:75])
    if columns(screen[r] if r < len(screen) else "") != want:
        sys.exit(1)
' "$E2E_WORK/title.txt"
}

e2e_start "$1" 180 46
e2e_wait_for "■" 10
# Typed during the slide: down, down, choose "退出游戏". Raw mode is on, so nothing is echoed.
e2e_type "ssj"
# The hold lasts two seconds: everything about it is read from the one capture that shows it,
# as a busy machine may take that long for a capture per line.
held=""
for _ in $(seq 200); do
  held=$(e2e_screen)
  hold_matches <<<"$held" && break
  held=""
  sleep 0.05
done
[ -n "$held" ] || e2e_fail "the last frame of the shipped picture is not on the screen"
for r in $(seq 25 45); do
  [ -z "$(sed -n "$((r + 1))p" <<<"$held" | sed 's/ *$//')" ] || e2e_fail "line $r is not blank during the hold"
done
if grep -qF "退出游戏" <<<"$held"; then e2e_fail "the menu showed before the hold was over"; fi

status=$(e2e_wait_exit 15)
[ "$status" = 0 ] || e2e_fail "exit status $status, the typed keys did not reach the menu"
[ "$(e2e_model_row 0)" = "      --Quarvelo--" ] || e2e_fail "menu title: '$(e2e_model_row 0)'"
[ "$(e2e_model_row 6)" = "     →退出游戏" ] || e2e_fail "the arrow is not on the third entry"
for r in $(seq 7 45); do
  [ -z "$(e2e_row "$r")" ] || e2e_fail "line $r still shows something after the clear"
done
echo "ok: shipped picture held on the screen, then the menu, with the keys typed meanwhile"
