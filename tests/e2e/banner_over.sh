#!/usr/bin/env bash
# The banner is drawn over what the terminal showed when the program started: until the clear
# after the hold, the cells that no frame writes keep the shell's text (the columns right of
# the 74 that a frame covers, the lines below its 25, and the two columns at the end of a line
# whose picture holds a value drawn as nothing); after the clear only the menu is left.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

# A picture of zeros with a 1 at row 0, column 37, and row 3 all 2s, which are drawn as
# nothing: line 3 of every frame takes no columns.
python3 - "$E2E_WORK/title.txt" <<'PY'
import sys
cells = [[0] * 75 for _ in range(40)]
cells[0][37] = 1
cells[3] = [2] * 75
open(sys.argv[1], "w").write("\n".join(" ".join(map(str, row)) for row in cells) + "\n")
PY
# The terminal full of the shell's text before the program starts: every line 'xxxx...'.
for r in $(seq 0 44); do printf '%s\n' "$(printf "x%.0s" $(seq 180))"; done >"$E2E_DIR/before"

e2e_start "$1" 180 46
e2e_wait_for "■" 10
xs() { printf "x%.0s" $(seq "$1"); }
# Right of the frame's 74 columns on line 0 (where the picture's 1 slides), all of line 3, and
# below the frame's 25 lines.
[ "$(e2e_cols 0 74 106)" = "$(xs 106)" ] || e2e_fail "line 0 right of the frame: '$(e2e_row 0)'"
[ "$(e2e_row 3)" = "$(xs 180)" ] || e2e_fail "line 3, which no frame writes: '$(e2e_row 3)'"
[ "$(e2e_cols 1 0 74)" = "$(printf '%74s' '')" ] || e2e_fail "line 1 of the frame is not blank"
[ "$(e2e_row 30)" = "$(xs 180)" ] || e2e_fail "line 30 below the frame: '$(e2e_row 30)'"
e2e_wait_for "退出游戏" 15
for r in $(seq 7 45); do
  [ -z "$(e2e_row "$r")" ] || e2e_fail "line $r still shows something after the clear"
done
[ "$(e2e_row 0)" = "      --Quarvelo--" ] || e2e_fail "menu title: '$(e2e_row 0)'"
echo "ok: the banner drawn over the shell's text, cleared after the hold"
