#!/usr/bin/env bash
# The mouse in the editor, in a real terminal (the terminal's reports typed into the pane as
# the terminal would send them): the wheel steps the module, a left click places it, a drag
# paints terrain, a right click erases as k does; the saved map.txt holds exactly that. At
# 80 x 24 a click lands on the cell the small picture shows there. Mouse reports are on only
# while the editor edits: after the program ends the terminal is back as it was.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

# A report of the extended form: button code, then the terminal column and row counted from 0.
press() { e2e_type $'\e'"[<$1;$(($2 + 1));$(($3 + 1))M"; }
release() { e2e_type $'\e'"[<$1;$(($2 + 1));$(($3 + 1))m"; }
# The terminal cell of field cell x, y on the full editor screen.
col_of() { echo $((2 * $1 + 1)); }
row_of() { echo $(($1 + 2)); }


status_has() { e2e_row 43 | grep -qF -- "$1"; }
wait_status() { e2e_until "the status line to show '$1'" status_has "$1"; }

e2e_edit "$1" 180 46
[ "$(e2e_mouse_modes)" = 111 ] || e2e_fail "mouse reports not on in the editor: $(e2e_mouse_modes)"
press 65 0 0                                    # the wheel: module 1, steel
e2e_wait_for "当前模块：钢" 5
press 0 "$(col_of 5)" "$(row_of 3)"             # steel at 3,5 ...
press 32 "$(col_of 6)" "$(row_of 3)"            # ... dragged over 3,6 ...
press 32 "$(col_of 8)" "$(row_of 3)"            # ... to 3,8 (the cells between are not reported)
release 0 "$(col_of 8)" "$(row_of 3)"
press 32 "$(col_of 9)" "$(row_of 3)"            # motion after the release paints nothing
wait_status "3,8 "
press 2 "$(col_of 6)" "$(row_of 3)"             # a right click erases 3,6
release 2 "$(col_of 6)" "$(row_of 3)"
for _ in 1 2 3 4; do press 65 0 0; done          # the wheel on to module 5, player 1
e2e_wait_for "当前模块：1p" 5
press 0 "$(col_of 10)" "$(row_of 10)"           # player 1 at 10,10
release 0 "$(col_of 10)" "$(row_of 10)"
press 0 "$(col_of 12)" "$(row_of 10)"           # a second click: refused, and the status says so
release 0 "$(col_of 12)" "$(row_of 10)"
wait_status "1p 已放置"
press 64 0 0                                    # the wheel back: module 4
e2e_wait_for "当前模块：林" 5
e2e_keys p
e2e_wait_for "请选择[" 5
[ "$(e2e_mouse_modes)" = 000 ] || e2e_fail "mouse reports still on at the prompt: $(e2e_mouse_modes)"
e2e_keys 1 Enter
e2e_wait_for "请输入地图名：" 5
e2e_type m
e2e_keys Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status"
[ "$(e2e_mouse_modes)" = 000 ] || e2e_fail "mouse reports left on: $(e2e_mouse_modes)"

# Small: at 80 x 24 the field row x shows on line 4 + x - (first row shown), column 1 + y.
e2e_edit "$1" 80 24
press 65 0 0
e2e_wait_for "当前模块：钢" 5
press 0 11 6                                    # line 6 column 11: field cell 2,10
release 0 11 6
e2e_wait_for "行 2 列 10" 5
e2e_keys p 1 Enter s Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status"
[ "$(e2e_stty_after)" = "$(e2e_stty_before)" ] || e2e_fail "terminal settings changed"
[ "$(e2e_mouse_modes)" = 000 ] || e2e_fail "mouse reports left on: $(e2e_mouse_modes)"

python3 - "$E2E_WORK/map.txt" <<'PY' || e2e_fail "map.txt differs from the level the mouse made"
import sys
def record(name, terrain, play1=(0, 0, 0, 0, 0, 0, 0, 0)):
    lines = ["", name, " ".join(map(str, play1))] + ["0 0 0 0 0 0 0 0"] * 11 + ["0 0 0"] * 3
    cells = [0] * 3000
    for (x, y), code in terrain.items():
        cells[x * 75 + y] = code
    return "\r\n".join(lines) + "\r\n" + "".join(" %d" % v for v in cells)
want = record("m", {(3, 5): 1, (3, 8): 1}, (0, 0, 0, 0, 5, 10, 10, 1))
want += record("s", {(2, 10): 1})
got = open(sys.argv[1], "rb").read().decode()
if got != want:
    sys.exit(1)
PY
echo "ok: wheel, click, drag and right click in the editor; a click in the small picture"
