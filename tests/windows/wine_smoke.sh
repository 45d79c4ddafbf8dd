#!/usr/bin/env bash
# The Windows program under wine in a real terminal (tmux), against the POSIX program: the same
# keys through menu, editor (steel, brick, forest, an erase, both players, the three bases), p,
# and a save under a Chinese name, in each; both exit with status 0, and their map.txt files are
# byte for byte the same and the level that was drawn; Ctrl-C gives the console back with the
# cursor shown. No enemy is placed: its facing comes from the C library's rand, whose sequence
# differs between the two C runtimes (tests/same_edits_test.cpp covers enemies with a chosen
# generator on both builds).
#
# Wine's console is not Windows' in three ways, handled here and not in the program:
# - it counts a Chinese character as one column, so text after one on the same line is shifted
#   and tmux shows blanks between Chinese characters: screens are compared with blanks removed;
# - it drops Escape and the function keys: the keys used here are letters, digits, Enter and
#   the right arrow only;
# - it starts reading keys only once the program has looked at its input (the back end does so
#   at start-up), and keys typed before that are lost: nothing is typed before the menu shows.
# Usage: wine_smoke.sh path/to/quarvelo.exe path/to/posix/quarvelo
# Needs wine and WINEPREFIX (a prepared prefix) in the environment; WINEDEBUG=-all is advised.
set -euo pipefail
. "$(dirname "$0")/../e2e/lib.sh"
exe=$(realpath "$1")
posix=$(realpath "$2")
: "${WINEPREFIX:?a wine prefix is needed}"
unset DISPLAY

# lib.sh starts a program by its path: the Windows one starts through wine.
cat >"$E2E_DIR/quarvelo-wine" <<EOF
#!/bin/sh
exec wine '$exe'
EOF
chmod +x "$E2E_DIR/quarvelo-wine"

# Waits until the screen, with every blank removed, shows TEXT (given without blanks).
wait_loose() {
  local deadline=$((SECONDS + ${2:-20}))
  while [ $SECONDS -le $deadline ]; do
    e2e_screen | tr -d ' ' | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  e2e_fail "waited for '$1' (blanks removed)"
}

# One whole session with the program at $1; map.txt is left in $E2E_DIR/$2.map.txt.
session() {
  rm -f "$E2E_WORK/map.txt"
  e2e_start "$1" 200 50
  wait_loose "→开始游戏" 40  # the banner first; wine's first start takes longest
  e2e_keys s
  wait_loose "→编辑关卡"
  e2e_keys j
  wait_loose "当前模块"
  # Module by module with the right arrow: steel at 0,1; brick at 3,1; river at 3,3; forest at
  # 3,4; the river erased; player 1 at 6,3; player 2 at 6,9; the enemy module stepped over;
  # the three bases at 14,9, 14,10 and 14,11.
  e2e_keys Right d j  Right s s s j  Right d d j  Right d j  a k  Right s s s j
  e2e_keys Right d d d d d d j  Right Right s s s s s s s s j  Right d j  Right d j
  e2e_keys p
  wait_loose "请选择["
  e2e_keys 1 Enter
  wait_loose "请输入地图名："
  e2e_type "关卡一"
  e2e_keys Enter
  wait_loose "已保存！"
  wait_loose "→编辑关卡"  # the dialog is over and the menu is back
  e2e_keys s
  wait_loose "→退出游戏"
  e2e_keys j
  local status
  status=$(e2e_wait_exit 20)
  [ "$status" = 0 ] || e2e_fail "$2: exit status $status"
  cp "$E2E_WORK/map.txt" "$E2E_DIR/$2.map.txt" || e2e_fail "$2: no map.txt"
}

# The record the keys above draw, from the layout of map.txt.
expected() {
  printf '\r\n%s\r\n' "$(printf '关卡一' | iconv -f UTF-8 -t GBK)"
  printf '0 0 0 0 5 6 3 1\r\n0 0 0 0 5 6 9 1\r\n'
  for _ in $(seq 10); do printf '0 0 0 0 0 0 0 0\r\n'; done
  printf '14 9 1\r\n14 10 1\r\n14 11 1\r\n'
  awk 'BEGIN { for (k = 0; k < 3000; k++) printf " %d", k == 1 ? 1 : k == 226 ? 2 : k == 229 ? 5 : 0 }'
}

session "$posix" posix
session "$E2E_DIR/quarvelo-wine" wine

# Ctrl-C in the editor: the console's control handler gives the console back, cursor shown.
# The status is not checked: wine ends such a process with 0, Windows with 0xC000013A.
e2e_start "$E2E_DIR/quarvelo-wine" 200 50
wait_loose "→开始游戏" 40
e2e_keys s
wait_loose "→编辑关卡"
e2e_keys j
wait_loose "当前模块"
[ "$(e2e_cursor_flag)" = 0 ] || e2e_fail "the cursor shows in the editor"
e2e_keys C-c
e2e_wait_exit 20 >/dev/null
[ "$(e2e_cursor_flag)" = 1 ] || e2e_fail "the cursor is still hidden after Ctrl-C"
expected >"$E2E_DIR/expected"
cmp "$E2E_DIR/posix.map.txt" "$E2E_DIR/expected" || e2e_fail "the POSIX program's map.txt"
cmp "$E2E_DIR/wine.map.txt" "$E2E_DIR/posix.map.txt" ||
  e2e_fail "the Windows program's map.txt differs from the POSIX program's"
echo "ok: the same $(wc -c <"$E2E_DIR/wine.map.txt") bytes of map.txt from both programs"
