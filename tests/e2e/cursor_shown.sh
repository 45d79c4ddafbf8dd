#!/usr/bin/env bash
# The cursor shown behind the program's back (the show request written straight to its
# terminal, as another program or a reset would) is hidden again by the frame of the next key,
# in the menu and in the editor, with and without --classic.
# Usage: cursor_shown.sh path/to/quarvelo
set -euo pipefail
. "$(dirname "$0")/lib.sh"

cursor_is() { [ "$(e2e_cursor_flag)" = "$1" ]; }
row_changed() { [ "$(e2e_row "$1")" != "$2" ]; }

# Shows the cursor from outside, sends the key and waits until line $2 has changed: the frame
# that changed it began with the hide, so the cursor must be hidden by then ($3 names the place).
show_then_key() {
  local key=$1 line=$2 where=$3 before
  before=$(e2e_row "$line")
  printf '\033[?25h' >"$(e2e_tty)"
  e2e_until "$where: the cursor shown from outside" cursor_is 1
  e2e_keys "$key"
  e2e_until "$where: the frame of the key $key" row_changed "$line" "$before"
  cursor_is 0 || e2e_fail "$where: the cursor still visible after the key's frame"
}

for args in "" --classic; do
  what=${args:-the program}
  E2E_ARGS=$args e2e_start "$1" 200 60
  e2e_wait_for "退出游戏" 30
  cursor_is 0 || e2e_fail "$what: the cursor visible in the menu"
  # Only the program with its additions has a status line below the editor screen.
  if [ -n "$args" ]; then status_line=0; else status_line=1; fi
  show_then_key s 5 "$what, menu"   # the arrow to "编辑关卡"
  e2e_keys j
  e2e_wait_for "当前模块："
  show_then_key d 2 "$what, editor"  # the cursor mark one cell right
  show_then_key Right 5 "$what, editor's module"  # the module steps to steel
  [ "$(e2e_row 43 | grep -c '?=帮助')" = "$status_line" ] || e2e_fail "$what: not the program asked for"
  e2e_keys p 2 Enter
  e2e_wait_for "退出游戏"
  show_then_key s 6 "$what, menu again"
done
echo "ok: the cursor shown from outside is hidden by the next key's frame, in the menu and the editor"
