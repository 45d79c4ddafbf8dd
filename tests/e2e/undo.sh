#!/usr/bin/env bash
# Undo and redo in a real terminal (tmux): steel at (1,2), then an enemy at (2,2) whose body
# takes that cell; u, u leave the field empty with the cursor back on (1,2), and the level saved
# then is the empty level. In a second editor run the same two placements, u, u and Ctrl-R
# twice: both are back, the cursor on the enemy, and the saved record holds the enemy alone.
# Usage: undo.sh path/to/quarvelo
set -euo pipefail
. "$(dirname "$0")/lib.sh"

# Field rows 0 to 4 (lines 2 to 6) as tmux shows them up to the right border.
field_top() { for r in 2 3 4 5 6; do e2e_cols "$r" 0 152; done; }
blank_row() { printf '|%150s|' ''; }

wait_field() {
  local want=$1
  for _ in $(seq 200); do
    [ "$(field_top)" = "$want" ] && return 0
    sleep 0.05
  done
  diff <(echo "$want") <(field_top) >&2 || true
  e2e_fail "$2 (diff above: < expected, > shown)"
}

save_as() {
  e2e_keys p
  e2e_wait_for "请选择["
  e2e_keys 1 Enter
  e2e_wait_for "请输入地图名："
  e2e_type "$1"
  e2e_keys Enter
  e2e_wait_for "已保存！"
  e2e_wait_for "退出游戏"
}

place_both() {
  e2e_keys Right s d d j                              # steel at (1,2)
  e2e_keys Right Right Right Right Right Right s j    # an enemy at (2,2)
}

# Started with the menu: the second run is in the same process, so that its undo must stop at
# its own start, and its enemy takes the process's second facing.
e2e_start "$1" 200 60
e2e_wait_for "退出游戏" 30
e2e_keys s j
e2e_wait_for "当前模块："

place_both
e2e_wait_for "当前模块：敌"
e2e_keys u u
# Only the cursor mark on (1,2), columns 5 and 6 of line 3.
empty_with_cursor=$(blank_row; echo; printf '|    ＋%144s|\n' ''; blank_row; echo; blank_row; echo; blank_row)
wait_field "$empty_with_cursor" "after u u: an empty field with the cursor on (1,2)"
save_as lv
[ -f "$E2E_WORK/map.txt" ] || e2e_fail "no map.txt after the save"
cmp -s "$E2E_WORK/map.txt" <(e2e_empty_record lv) || e2e_fail "the record after u u is not the empty level"

e2e_keys j
e2e_wait_for "当前模块："
place_both
e2e_wait_for "当前模块：敌"
e2e_keys u u
wait_field "$empty_with_cursor" "second run, after u u"
e2e_keys C-r C-r
# The enemy (this process's second facing, 18467 % 4 = 3: the barrel on the right) with the
# cursor on its centre; the steel it covered is gone.
enemy_back=$(blank_row; echo
  printf '|  □ □ □ %142s|\n' ''
  printf '|  □ ＋□ □ %140s|\n' ''
  printf '|  □ □ □ %142s|\n' ''
  blank_row)
wait_field "$enemy_back" "after Ctrl-R Ctrl-R: the enemy back, the cursor on it"
save_as lv2
want_second=$(
  printf '\r\nlv2\r\n'
  for _ in 1 2; do printf '0 0 0 0 0 0 0 0\r\n'; done
  printf '0 0 0 3 3 2 2 1\r\n'
  for _ in $(seq 9); do printf '0 0 0 0 0 0 0 0\r\n'; done
  for _ in $(seq 3); do printf '0 0 0\r\n'; done
  for _ in $(seq 3000); do printf ' 0'; done)
cmp -s "$E2E_WORK/map.txt" <(e2e_empty_record lv; printf '%s' "$want_second") ||
  e2e_fail "the record after Ctrl-R Ctrl-R is not the level with the enemy"

e2e_keys s j
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: u u gave back the empty level, Ctrl-R twice both placements, saved byte for byte"
