#!/usr/bin/env bash
# The painting tools and the status line in a real terminal (tmux). Player 1 placed and a
# second placement refused with its message on the status line; a steel brush stroke across the
# tank, which keeps its cells; a brick rectangle, outlined while marked; the brick area filled
# with forest; then saved, and map.txt must hold exactly that level. Last, the same plain keys
# with and without QUARVELO_CLASSIC=1 in a terminal of exactly 176 x 44: the 43 lines of the
# editor screen are the same, and only the line below differs.
# Usage: tools.sh path/to/quarvelo
set -euo pipefail
. "$(dirname "$0")/lib.sh"

repeat() { local n=$1 key=$2; for _ in $(seq "$n"); do printf '%s ' "$key"; done; }
# Sends keys by name; the words of "$@" are split so repeat's output can be passed along.
keys() { # shellcheck disable=SC2068
  e2e_keys $@
}

status_shows() { e2e_row 43 | grep -qF -- "$1"; }
status_has() { e2e_until "the status line to show '$1'" status_shows "$1"; }

e2e_edit "$1" 180 50
status_has "0,0  "; status_has "-- --  敌 0/10  基地 -- -- --"
[[ "$(e2e_row 43)" == *"?=帮助" ]] || e2e_fail "no help hint at the end of the status line"

# Player 1 at (11,12), then once more: refused, and the line says why.
keys "$(repeat 5 Right)" "$(repeat 11 s)" "$(repeat 12 d)" j
status_has "1p --  敌"
keys j
status_has "1p 已放置"

# Round to steel (module 1) with the right arrow, which erases nothing; the brush from (11,5),
# which it paints as it is turned on, along row 10 cells: the cells of the tank's body keep it.
keys "$(repeat 7 Right)" "$(repeat 7 a)" b
status_has "画笔开"
keys "$(repeat 10 d)" b
status_has "11,15 "
status_has "画笔已关"

# Brick (module 2): a rectangle from (20,30) to (23,35), outlined while marked.
keys Right "$(repeat 9 s)" "$(repeat 15 d)" v "$(repeat 3 s)" "$(repeat 5 d)"
status_has "23,35 "
status_has "选框 20,30"
[ "$(e2e_cols 22 61 2)" = "[]" ] || e2e_fail "the marked corner is not at columns 61-62 of line 22"
[ "$(e2e_cols 22 63 2)" = "::" ] || e2e_fail "the outline is not at columns 63-64 of line 22"
[ "$(e2e_cols 24 61 2)" = "::" ] || e2e_fail "the outline is not at columns 61-62 of line 24"
keys j
status_has "已填充 24 格"
[ "$(e2e_cols 22 61 2)" = "田" ] || e2e_fail "no brick at the marked corner after j"

# Forest (module 4): the brick area filled from its corner under the cursor.
keys Right Right f
status_has "已填充 24 格"
[ "$(e2e_cols 25 61 2)" = "◎ " ] || e2e_fail "no forest at (23,30) after the fill"

# The help over the field until the next key, which does nothing else.
e2e_keys '?'
e2e_wait_for "编辑器的按键"
e2e_keys d
help_gone() { ! e2e_screen | grep -qF "编辑器的按键"; }
e2e_until "the help to go after a key" help_gone
status_has "23,35 "

e2e_keys p
e2e_wait_for "请选择["
[ "$(e2e_row 43)" = "1.保存  2.不保存" ] || e2e_fail "choice line: '$(e2e_row 43)'"
[ "$(e2e_row 44)" = "请选择[ ]" ] || e2e_fail "choice prompt: '$(e2e_row 44)'"
e2e_keys 1 Enter
e2e_wait_for "请输入地图名："
e2e_type "tools"
e2e_keys Enter
e2e_wait_for "已保存！"
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status"

python3 - "$E2E_WORK/expected" <<'EOF'
import sys
field = [[0] * 75 for _ in range(40)]
for col in list(range(5, 11)) + [14, 15]:
    field[11][col] = 1                     # the brush stroke, but the tank's cells
for row in range(20, 24):
    for col in range(30, 36):
        field[row][col] = 5                # the rectangle, filled with forest
lines = ["", "tools", "0 0 0 0 5 11 12 1"] + ["0 0 0 0 0 0 0 0"] * 11 + ["0 0 0"] * 3
record = "\r\n".join(lines) + "\r\n" + "".join(" %d" % v for row in field for v in row)
open(sys.argv[1], "wb").write(record.encode())
EOF
cmp "$E2E_WORK/map.txt" "$E2E_WORK/expected" || e2e_fail "map.txt is not the painted level"

# The same plain keys in both modes at exactly 176 x 44, the status line on the bottom line.
plain_keys=(Right d d s s j w w w a a a j Right Right Right Right s s s d d j j s k)
run_plain() {
  e2e_edit "$1" 176 44
  for key in "${plain_keys[@]}"; do e2e_keys "$key"; done
  e2e_idle  # the last key, k, shows nowhere on the editor screen
  [ "$(e2e_cols 6 5 2)" = "＋" ] || e2e_fail "cursor: '$(e2e_cols 6 5 2)'"
  [ "$(e2e_cols 5 152 16)" = "当前模块：1p    " ] || e2e_fail "module: '$(e2e_cols 5 152 16)'"
  e2e_screen | sed -n '1,43p' >"$E2E_DIR/$2"
  e2e_row 43 >"$E2E_DIR/$2.status"
  e2e_keys C-c
  e2e_wait_exit >/dev/null
}
QUARVELO_CLASSIC=1 run_plain "$1" classic
run_plain "$1" added
cmp -s "$E2E_DIR/classic" "$E2E_DIR/added" || {
  diff "$E2E_DIR/classic" "$E2E_DIR/added" >&2 || true
  e2e_fail "the editor screen differs with the additions on"
}
[ -z "$(cat "$E2E_DIR/classic.status")" ] || e2e_fail "a status line in the classic program"
grep -qF "1p --  敌" "$E2E_DIR/added.status" || e2e_fail "status: $(cat "$E2E_DIR/added.status")"
grep -qF "请在坦克中心按 k" "$E2E_DIR/added.status" || e2e_fail "no reason for k: $(cat "$E2E_DIR/added.status")"
echo "ok: brush, rectangle and fill saved as painted; the status line answers; the editor screen unchanged"
