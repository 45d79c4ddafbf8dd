#!/usr/bin/env bash
# The main menu in a real terminal: drawn by columns, moved by arrows and letters, left with
# Enter on "退出游戏": status 0, the menu still on the screen, cursor visible below it, terminal
# settings as before.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

menu_rows() {
  local selection=$1
  for entry in 1 2 3; do
    local marker="  "
    [ "$entry" = "$selection" ] && marker="→"
    printf '     %s%s\n' "$marker" "$(sed -n "${entry}p" <<<$'开始游戏\n编辑关卡\n退出游戏')"
  done
}

# Waits until the arrow stands on the given entry, then checks all seven lines.
expect_menu() {
  local want got
  want=$(printf '      --Quarvelo--\n\n\n      --请选择----\n%s' "$(menu_rows "$1")")
  for _ in $(seq 100); do
    got=$(e2e_model_rows 0 6)
    [ "$got" = "$want" ] && return 0
    sleep 0.05
  done
  e2e_fail "menu with entry $1 selected; got:"$'\n'"$got"
}

e2e_start "$1" 200 60
e2e_wait_for "退出游戏" 30
expect_menu 1
# By columns: the arrow at column 5 with its pad at 6, the entry text from column 7.
[ "$(e2e_cols 4 5 2)" = "→ " ] || e2e_fail "arrow not at columns 5-6: '$(e2e_cols 4 5 2)'"
[ "$(e2e_cols 4 7 8)" = "开始游戏" ] || e2e_fail "entry 1 not at columns 7-14"
[ "$(e2e_cols 5 5 2)" = "  " ] || e2e_fail "entry 2 marker not blank"
[ "$(e2e_cols 3 6 16)" = "--请选择----    " ] || e2e_fail "heading columns: '$(e2e_cols 3 6 16)'"

e2e_keys Down
expect_menu 2
e2e_keys Up
expect_menu 1
e2e_keys s
expect_menu 2
e2e_keys s
expect_menu 3
# Enter chooses as j does: the terminal sends CR for it, which raw mode must not turn into LF.
e2e_keys Enter
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"
expect_menu 3
[ "$(e2e_cursor_flag)" = 1 ] || e2e_fail "cursor not visible after exit"
[ "$(e2e_cursor)" = "0,7" ] || e2e_fail "cursor at $(e2e_cursor), not at the start of line 7"
[ "$(e2e_stty_after)" = "$(e2e_stty_before)" ] || e2e_fail "terminal settings changed"
echo "ok: menu drawn, moved, left with status 0"
