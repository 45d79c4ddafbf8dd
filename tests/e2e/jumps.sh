#!/usr/bin/env bash
# Moving fast and painting symmetrically in a real terminal (tmux): End, Home, Page Down to the
# bottom edge and Page Up, the up and down arrows (the capital letters H and P do nothing), a
# number key choosing 1p, m for the left-right symmetry, and j placing 1p with 2p opposite;
# the status line names what is under the cursor. Saved, map.txt holds exactly that level.
# Usage: jumps.sh path/to/quarvelo
set -euo pipefail
. "$(dirname "$0")/lib.sh"

status_shows() { e2e_row 43 | grep -qF -- "$1"; }
status_has() { e2e_until "the status line to show '$1'" status_shows "$1"; }

e2e_edit "$1" 180 50
status_has "0,0    空地  "
e2e_keys End
status_has "0,74 "
e2e_keys Home
status_has "0,0 "
e2e_keys NPage
status_has "10,0 "
e2e_keys NPage NPage NPage
status_has "39,0 "
e2e_keys NPage
status_has "光标已在最下一行"
e2e_keys PPage
status_has "29,0 "
e2e_keys Up Up Down
status_has "28,0 "
e2e_keys H
status_has "按键 H 没有作用"
e2e_keys P
status_has "完成请按小写 p"
status_has "28,0 "
e2e_keys d d d d d d d d d d 5 m
status_has "左右对称"
[ "$(e2e_cols 5 152 16)" = "当前模块：1p    " ] || e2e_fail "module: '$(e2e_cols 5 152 16)'"
e2e_keys j
status_has "1p 2p  敌"
e2e_keys a
status_has "28,9   1p 的车身  左右对称"
e2e_keys p
e2e_wait_for "请选择["
e2e_save "jumps"
e2e_wait_for "已保存！"
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status"

python3 - "$E2E_WORK/expected" <<'PY'
import sys
lines = ["", "jumps", "0 0 0 0 5 28 10 1", "0 0 0 0 5 28 64 1"] + ["0 0 0 0 0 0 0 0"] * 10 + ["0 0 0"] * 3
record = "\r\n".join(lines) + "\r\n" + " 0" * 3000
open(sys.argv[1], "wb").write(record.encode())
PY
cmp "$E2E_WORK/map.txt" "$E2E_WORK/expected" || e2e_fail "map.txt is not the level placed"
echo "ok: Home, End, the page keys and the up and down arrows move; H and P do not; j placed 1p and, mirrored, 2p"
