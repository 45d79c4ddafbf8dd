#!/usr/bin/env bash
# Copy and paste across two runs of the program in a real terminal (tmux). The first run puts
# steel and an enemy, copies a rectangle around them with the enemy module current, and leaves
# without saving; the copy is in the state folder. The second run shows the paste's outline at
# the cursor, follows the cursor with it, puts the copy, and saves: map.txt must hold exactly the
# pasted level, the enemy facing as it did.
# Usage: copy_paste.sh path/to/quarvelo
set -euo pipefail
. "$(dirname "$0")/lib.sh"

repeat() { local n=$1 key=$2; for _ in $(seq "$n"); do printf '%s ' "$key"; done; }
keys() { # shellcheck disable=SC2068
  e2e_keys $@
}
status_shows() { e2e_row 43 | grep -qF -- "$1"; }
status_has() { e2e_until "the status line to show '$1'" status_shows "$1"; }

e2e_edit "$1" 180 50
# Steel at (2,3); then the enemy module (7), an enemy at (5,5).
keys Right "$(repeat 2 s)" "$(repeat 3 d)" j
status_has "2,3 "
keys "$(repeat 6 Right)" "$(repeat 3 s)" "$(repeat 2 d)" j
status_has "敌 1/10"
# From (1,2) to (6,6): y copies, whatever the module.
keys "$(repeat 4 w)" "$(repeat 3 a)" v "$(repeat 5 s)" "$(repeat 4 d)"
status_has "6,6 "
keys y
status_has "已复制 6 行 5 列，单位 1 个：g 粘贴"
[ -s "$XDG_STATE_HOME/quarvelo/copy.txt" ] || e2e_fail "no copy in the state folder"
keys p
e2e_wait_for "请选择["
keys 2 Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status of the first run"

# The next run: the copy from the state folder, its top-left corner at (20,30), then (20,31).
e2e_edit "$1" 180 50
keys "$(repeat 20 s)" "$(repeat 30 d)"
status_has "20,30 "
keys g
status_has "粘贴 6x5"
# Field row r is line r + 2; field column c starts at screen column 1 + 2c.
[ "$(e2e_cols 22 63 2)" = ".." ] || e2e_fail "no outline at (20,31): '$(e2e_cols 22 63 2)'"
[ "$(e2e_cols 27 61 2)" = ".." ] || e2e_fail "no outline at (25,30): '$(e2e_cols 27 61 2)'"
[ "$(e2e_cols 22 71 2)" = "  " ] || e2e_fail "the outline reaches (20,35) before the move"
keys d
status_has "20,31 "
[ "$(e2e_cols 22 71 2)" = ".." ] || e2e_fail "the outline did not follow the cursor to (20,35)"
[ "$(e2e_cols 24 61 2)" = "  " ] || e2e_fail "the old left edge stays at (22,30)"
keys g
status_has "已粘贴 6 行 5 列，单位 1 个"
[ "$(e2e_cols 22 71 2)" = "  " ] || e2e_fail "the outline stays after the paste"

keys p
e2e_wait_for "请选择["
keys 1 Enter
e2e_wait_for "请输入地图名："
e2e_type "pasted"
keys Enter
e2e_wait_for "已保存！"
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status of the second run"

python3 - "$E2E_WORK/expected" <<'EOF'
import sys
field = [[0] * 75 for _ in range(40)]
field[21][32] = 1  # the steel, one row and one column from the corner
# The first enemy drawn faces up (1); pasted, it faces as it did.
lines = ["", "pasted", "0 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 0", "0 0 0 1 3 24 34 1"] + ["0 0 0 0 0 0 0 0"] * 9 + ["0 0 0"] * 3
record = "\r\n".join(lines) + "\r\n" + "".join(" %d" % v for row in field for v in row)
open(sys.argv[1], "wb").write(record.encode())
EOF
cmp "$E2E_WORK/map.txt" "$E2E_WORK/expected" || e2e_fail "map.txt is not the pasted level"
echo "ok: copied in one run, outlined and pasted in the next, saved as pasted"
