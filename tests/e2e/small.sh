#!/usr/bin/env bash
# The classic program in a terminal smaller than 176 x 44 shows the size notice in place of the
# screen, updated on every resize, while the program runs on; with room again the real screen
# returns in full. Without the switch, the notice stands only below 80 x 24.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

export QUARVELO_CLASSIC=1
e2e_start "$1" 100 30
e2e_wait_for "窗口太小" 10
e2e_row 0 | grep -qF "窗口太小：至少需要 176 列 × 44 行，当前 100 列 × 30 行" ||
  e2e_fail "notice at 100 x 30: '$(e2e_row 0)'"
e2e_resize 150 50
e2e_wait_for "当前 150 列 × 50 行" 5
e2e_resize 200 60
e2e_wait_for "退出游戏" 30
[ "$(e2e_model_row 0)" = "      --Quarvelo--" ] || e2e_fail "title line after growing"
[ "$(e2e_model_row 4)" = "     →开始游戏" ] || e2e_fail "entry 1 after growing"
# Keys still act while the notice is up: choose the third entry small, then grow to see it.
e2e_resize 176 43
e2e_wait_for "当前 176 列 × 43 行" 5
e2e_keys s s
e2e_idle
e2e_resize 176 44
e2e_wait_for "退出游戏" 5
e2e_wait_model_row 6 "     →退出游戏"  # the selection made while small
e2e_keys j
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"

# The editor at once: the notice is the same there.
unset QUARVELO_CLASSIC
E2E_ARGS=edit e2e_start "$1" 79 24
e2e_wait_for "窗口太小" 10
e2e_row 0 | grep -qF "窗口太小：至少需要 80 列 × 24 行，当前 79 列 × 24 行（Ctrl-C 退出）" ||
  e2e_fail "notice at 79 x 24: '$(e2e_row 0)'"
e2e_resize 80 24
e2e_wait_for "当前模块："
e2e_keys C-c
[ "$(e2e_wait_exit)" = 130 ] || e2e_fail "Ctrl-C did not end the program"
echo "ok: notice while small, screen back when large"
