#!/usr/bin/env bash
# The Windows program under wine in a real terminal (tmux), against the POSIX program: the same
# keys through menu, editor (steel, brick, forest, an erase, both players, two enemies, the
# three bases), p, and a save under a Chinese name, in each; keys without a character other
# than the arrows (Delete, Insert, Home, End, the page keys, function keys) typed in the menu
# and the editor do nothing in either; both exit with status 0, and their map.txt files are
# byte for byte the same and the level that was drawn, the enemies facing 1 and 3 as the first
# two of a fresh process do on both builds.
# The editor in consoles of 100 x 30 and 200 x 60: the small picture and the full screen, each at
# the window's top, as the POSIX program draws them in terminals of those sizes; --classic in
# 100 x 30 shows the notice.
# Then the Windows program run from a stand-in shell (console_host.exe) that filled its console
# first: the banner is drawn over the shell's lines, which stay where no frame writes until the
# clear; on quitting, the shell's buffer holds its own lines, the menu below them and the
# shell's next line below that; after Ctrl-C it holds the shell's lines alone, the cursor shown.
#
# Wine's console is not Windows' in these ways, handled here and not in the program:
# - it counts a Chinese character as one column, so text after one on the same line is shifted
#   and tmux shows blanks between Chinese characters: screens are compared with blanks removed;
# - it gives Escape without its character and Home and End as keys of no known code (ESC [ H and
#   ESC [ F, sent literally, as Home and End), and its key records have a release right after
#   each press; it sends no mouse records (a terminal's mouse reports come as keys);
# - it draws a Chinese character and the blank after it three columns wide in tmux, so a line
#   that fills the window runs past its edge (the sizes part turns tmux's wrapping off);
# - it starts reading keys only once the program has looked at its input (the back end does so
#   at start-up), and keys typed before that are lost: nothing is typed before the menu shows;
# - what tmux shows is wine's drawing of the active buffer, so for the shell's buffer after the
#   program the stand-in shell saves what the buffer itself holds, and that is compared.
# The four runs (the two sessions, the stand-in shell quitting and its Ctrl-C) go at once, each
# in a terminal of its own, as most of their time is spent waiting through the title banner.
# Usage: wine_smoke.sh path/to/quarvelo.exe path/to/posix/quarvelo path/to/console_host.exe
# Needs wine and WINEPREFIX (a prepared prefix) in the environment; WINEDEBUG=-all is advised.
set -euo pipefail
. "$(dirname "$0")/../e2e/lib.sh"
: "${WINEPREFIX:?a wine prefix is needed}"
unset DISPLAY

# The record the keys of a session draw, from the layout of map.txt.
expected() {
  printf '\r\n%s\r\n' "$(printf '关卡一' | iconv -f UTF-8 -t GBK)"
  printf '0 0 0 0 5 6 3 1\r\n0 0 0 0 5 6 9 1\r\n'
  printf '0 0 0 1 3 10 9 1\r\n0 0 0 3 3 10 11 1\r\n'
  for _ in $(seq 8); do printf '0 0 0 0 0 0 0 0\r\n'; done
  printf '14 9 1\r\n14 10 1\r\n14 11 1\r\n'
  awk 'BEGIN { for (k = 0; k < 3000; k++) printf " %d", k == 1 ? 1 : k == 226 ? 2 : k == 229 ? 5 : 0 }'
}

if [ "${1:-}" != --part ]; then
  parts="posix wine host-quit host-ctrl-c sizes records language"
  pids=()
  for part in $parts; do
    bash "$0" --part "$part" "$E2E_DIR" "$@" >"$E2E_DIR/$part.log" 2>&1 &
    pids+=("$!")
  done
  failed=0
  set -- $parts
  for pid in "${pids[@]}"; do
    if ! wait "$pid"; then
      failed=1
      echo "--- $1:" >&2
      cat "$E2E_DIR/$1.log" >&2
    fi
    shift
  done
  [ $failed = 0 ] || exit 1
  cat "$E2E_DIR"/*.log
  expected >"$E2E_DIR/expected"
  cmp "$E2E_DIR/posix.map.txt" "$E2E_DIR/expected" || e2e_fail "the POSIX program's map.txt"
  cmp "$E2E_DIR/wine.map.txt" "$E2E_DIR/posix.map.txt" ||
    e2e_fail "the Windows program's map.txt differs from the POSIX program's"
  echo "ok: the same $(wc -c <"$E2E_DIR/wine.map.txt") bytes of map.txt from both programs"
  exit 0
fi

# One run: --part NAME RESULTS-DIR EXE POSIX HOST; a session leaves its map.txt in RESULTS-DIR.
part=$2
results=$3
exe=$(realpath "$4")
posix=$(realpath "$5")
host=$(realpath "$6")

# lib.sh starts a program by its path: the Windows one starts through wine.
cat >"$E2E_DIR/quarvelo-wine" <<EOF
#!/bin/sh
exec wine '$exe' "\$@"
EOF
chmod +x "$E2E_DIR/quarvelo-wine"

# The Windows program run by console_input.exe (beside the stand-in shell), which gives the
# console a buffer of 9001 lines and writes the input records of the files put in
# $E2E_DIR/records into it; records_start COLS ROWS ARGUMENTS... starts it afresh.
input_exe=$(dirname "$host")/console_input.exe
cat >"$E2E_DIR/quarvelo-input" <<EOF
#!/bin/sh
exec wine '$input_exe' '$(winepath -w "$E2E_DIR/records")' '$exe' "\$@"
EOF
chmod +x "$E2E_DIR/quarvelo-input"
records_start() {
  local cols=$1 rows=$2
  shift 2
  rm -rf "$E2E_DIR/records"
  mkdir "$E2E_DIR/records"
  inject_n=0
  # Wine draws a Chinese character and its blank (it counts the character one column wide)
  # three columns wide in tmux, so a line that fills the window runs past its edge: tmux must
  # not wrap it, or the status line, the last, would scroll the whole window up.
  printf '\033[?7l' >"$E2E_DIR/before"
  E2E_ARGS="$*" e2e_start "$E2E_DIR/quarvelo-input" "$cols" "$rows"
  rm "$E2E_DIR/before"
}
# The records given, one an argument, written into the console's input; back once taken.
inject() {
  inject_n=$((inject_n + 1))
  printf '%s\n' "$@" >"$E2E_DIR/records/$inject_n.tmp"
  mv "$E2E_DIR/records/$inject_n.tmp" "$E2E_DIR/records/$inject_n.txt"
  e2e_until "the records of $inject_n.txt taken" test ! -e "$E2E_DIR/records/$inject_n.txt"
}

# Waits until the screen, with every blank removed, shows TEXT (given without blanks).
wait_loose() {
  local deadline=$((SECONDS + ${2:-20}))
  while [ $SECONDS -le $deadline ]; do
    e2e_screen | tr -d ' ' | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  e2e_fail "waited for '$1' (blanks removed)"
}

# Keys without a character that must do nothing: on Windows Delete comes as 0xE0 'S', F7 to
# F10 as 0x00 'A' to 'D', the others with other code bytes. In the editor Home, End and the page
# keys move the cursor, so there only the others are typed.
editor_inert_keys() {
  e2e_keys DC IC F1 F7 F8 F9 F10 F12
}
inert_keys() {
  editor_inert_keys
  e2e_keys PPage NPage Home End
  e2e_type $'\e[H\e[F'
}

# One whole session with the program at $1; map.txt is left in $results/$2.map.txt.
session() {
  rm -f "$E2E_WORK/map.txt"
  e2e_start "$1" 200 50
  wait_loose "→开始游戏" 40  # the banner first; wine's first start takes longest
  inert_keys  # Delete taken for S would move the arrow, and s j would then quit
  e2e_keys s
  wait_loose "→编辑关卡"
  e2e_keys j
  wait_loose "当前模块"
  editor_inert_keys  # Delete taken for S would move the cursor down, and every cell below with it
  # Module by module with the right arrow: steel at 0,1; brick at 3,1; river at 3,3; forest at
  # 3,4; the river erased; player 1 at 6,3; player 2 at 6,9; enemies at 10,9 and 10,11; the
  # three bases at 14,9, 14,10 and 14,11.
  e2e_keys Right d j  Right s s s j  Right d d j  Right d j  a k  Right s s s j
  e2e_keys Right d d d d d d j  Right s s s s j d d j  Right a a s s s s j  Right d j  Right d j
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
  cp "$E2E_WORK/map.txt" "$results/$2.map.txt" || e2e_fail "$2: no map.txt"
  echo "ok: the $2 session"
}

case $part in
  posix) session "$posix" posix; exit 0 ;;
  wine) session "$E2E_DIR/quarvelo-wine" wine; exit 0 ;;
esac

# The language: wine hands the Unix environment to the program, so LANGUAGE=en gives the
# English editor; without it the C.UTF-8 locale that lib.sh starts the program in gives the
# Chinese one (with no variable at all, wine's interface language, en-US where the Unix locale
# names no language, would decide).
if [ "$part" = language ]; then
  printf '#!/bin/sh\nLANGUAGE=en exec wine "%s" "$@"\n' "$exe" >"$E2E_DIR/quarvelo-wine-en"
  chmod +x "$E2E_DIR/quarvelo-wine-en"
  for run in "quarvelo-wine-en Place:j Module:1pHQ Choose[ English" "quarvelo-wine 画点:j 1p基地 请选择[ Chinese"; do
    read -r wrapper panel module prompt language <<<"$run"
    E2E_ARGS=edit e2e_start "$E2E_DIR/$wrapper" 200 50
    wait_loose "$panel" 40
    # Keys sent before the program first looks at its input are lost under wine; 8 (the first
    # base's module) may be sent again, choosing the same module. Wine draws the Chinese panel's
    # label partly over (it counts a Chinese character one column), so the name alone is looked
    # for there.
    for _ in $(seq 10); do
      e2e_keys 8
      e2e_screen | tr -d ' ' | grep -qF -- "$module" && break
      sleep 0.5
    done
    wait_loose "$module"
    e2e_keys p
    wait_loose "$prompt"
    e2e_keys 2 Enter
    status=$(e2e_wait_exit 20)
    [ "$status" = 0 ] || e2e_fail "the $language editor: exit status $status"
    echo "ok: the Windows program's editor in $language"
  done
  exit 0
fi

# The console's window decides the picture, as the terminal does for the POSIX program: in
# 100 x 30 and 120 x 30 the small editor, in 200 x 60 the full one, each over a buffer of 9001
# lines and from the window's first line, nothing wrapped and nothing scrolled out of view. The lines above the status line are compared with the
# POSIX program's, blanks removed (wine shifts text after Chinese); the status line only for its
# start, as under wine its Chinese may run past the window's edge.
editor_lines() { e2e_screen | head -n "$1" | tr -d ' '; }
if [ "$part" = sizes ]; then
  for size in "100 30 29" "120 30 29" "200 60 43"; do
    read -r cols rows status_row <<<"$size"
    E2E_ARGS=edit e2e_start "$posix" "$cols" "$rows"
    e2e_wait_re "^0,0 " 20
    [ "$(e2e_row "$status_row" | cut -c1-4)" = "0,0 " ] || e2e_fail "the POSIX status line in $cols x $rows"
    want=$(editor_lines "$status_row")
    records_start "$cols" "$rows" edit
    e2e_wait_re "^0,0 " 40
    [ "$(tr -d '\r' <"$E2E_DIR/records/buffer.txt")" = "$cols 9001 $cols $rows" ] ||
      e2e_fail "the console's buffer and window: $(cat "$E2E_DIR/records/buffer.txt")"
    got=$(editor_lines "$status_row")
    [ "$got" = "$want" ] || e2e_fail "the editor in $cols x $rows, blanks removed, is not the POSIX program's:"$'\n'"$want"
    [ "$(e2e_row "$status_row" | cut -c1-4)" = "0,0 " ] || e2e_fail "the status line in $cols x $rows"
    for r in $(seq $((status_row + 2)) $((rows - 1))); do
      [ -z "$(e2e_row "$r")" ] || e2e_fail "line $r below the editor in $cols x $rows shows something"
    done
    echo "ok: the editor in a console of $cols x $rows over 9001 lines, as the POSIX program draws it there"
  done
  # The program as it was specified: below its full screen, the notice.
  E2E_ARGS=--classic e2e_start "$E2E_DIR/quarvelo-wine" 100 30
  wait_loose "窗口太小：至少需要176列×44行，当前100列×30行" 40
  echo "ok: the notice of --classic in a console of 100 x 30"
  exit 0
fi

# The column of the first field cell showing tank N (its three cells in a row), -1 for none.
tank_col() {
  e2e_screen | head -29 | python3 -c '
import sys
for line in sys.stdin:
    at = line[:77].find(sys.argv[1] * 3)
    if at >= 0:
        print(at)
        sys.exit()
print(-1)' "$1"
}
tank_past() { [ "$(tank_col "$1")" -ge "$2" ]; }
cols_are() { [ "$(e2e_cols "$1" "$2" "$3")" = "$4" ]; }
row_has() { e2e_row "$1" | grep -qF -- "$2"; }
# The first line that shows TEXT, from 0.
row_of() { echo $(($(e2e_screen | grep -nF -- "$1" | head -1 | cut -d: -f1) - 1)); }

# Mouse and key records as Windows' console makes them, in 120 x 30 over 9001 lines: the wheel
# both ways steps the module, a press, two drags and the release paint steel, a right click
# erases; in the play, both players' directions held at once move both tanks step after step
# until their release; in the list, the wheel moves the mark and clicks mark and open a level;
# the window resized and moved within the buffer while the editor waits is drawn anew; after
# Ctrl-C the console's input mode is the one the program found.
if [ "$part" = records ]; then
  # Two levels for the list: alpha with steel at line 0, column 0; beta at line 1, columns 1 and 2.
  python3 - "$E2E_WORK/map.txt" <<'EOF'
import sys
import level_records as L
alpha, beta = [0] * 3000, [0] * 3000
alpha[0] = beta[76] = beta[77] = 1
open(sys.argv[1], "wb").write(L.rec(b"alpha", terrain=alpha) + L.rec(b"beta", terrain=beta))
EOF
  records_start 120 30 edit
  e2e_wait_re "^0,0 " 40
  # Screen cell 3, 4 is the field's column 2, line 3. Two turns of the wheel towards the user
  # step the module from nothing to brick, a click places it; one turn away steps back to steel,
  # which a press, two drags and the release paint.
  wheel_down="mouse 3 4 ff880000 4" wheel_up="mouse 3 4 780000 4"
  inject "$wheel_down" "$wheel_down" "mouse 3 4 1 0" "mouse 3 4 0 0"
  inject "$wheel_up" "mouse 5 4 1 0" "mouse 6 4 1 1" "mouse 8 4 1 1" "mouse 8 4 0 0"
  e2e_until "brick placed, steel painted on line 3" cols_are 4 0 9 "|  = ## +"
  inject "mouse 5 4 2 0" "mouse 5 4 0 0"
  e2e_until "steel erased by the right click" cols_are 4 0 9 "|  = +# #"
  echo "ok: the mouse's records: the wheel both ways, painting, erasing"
  # Player 1 at line 13, player 2 at line 19, by keys: the module steps to 1p, then 2p.
  e2e_keys Right Right Right Right s s s s s s s s s s j
  e2e_until "player 1 placed" tank_past 1 0
  e2e_keys Right s s s s s s j
  e2e_until "player 2 placed" tank_past 2 0
  e2e_keys t
  wait_loose "1p5命"
  one=$(tank_col 1) two=$(tank_col 2)
  # d (1p right) and the right arrow (2p right) pressed, and not released yet: both tanks go on
  # moving (one press alone would be one step).
  inject "key 44 64 1" "key 27 0 1 100"
  e2e_until "player 1 moving on while d is held" tank_past 1 $((one + 6))
  e2e_until "player 2 moving on while the right arrow is held" tank_past 2 $((two + 6))
  # d released: player 2, still held, is the clock that shows player 1 stopped; then the other
  # way round.
  inject "key 44 64 0"
  e2e_until "player 2 moving on" tank_past 2 $(($(tank_col 2) + 3))
  one=$(tank_col 1)
  e2e_until "player 2 moving on" tank_past 2 $(($(tank_col 2) + 6))
  [ "$(tank_col 1)" = "$one" ] || e2e_fail "player 1 moved on after d's release"
  inject "key 27 0 0 100" "key 44 64 1"
  e2e_until "player 1 moving on" tank_past 1 $(($(tank_col 1) + 3))
  two=$(tank_col 2)
  e2e_until "player 1 moving on" tank_past 1 $(($(tank_col 1) + 6))
  [ "$(tank_col 2)" = "$two" ] || e2e_fail "player 2 moved on after the right arrow's release"
  inject "key 44 64 0"
  echo "ok: both players' directions held at once, until their release"
  e2e_keys q
  e2e_wait_re "^[0-9]+,[0-9]+ " 20
  # The list: the wheel moves its mark down and up, a click marks a row, a click on the marked
  # row opens its level.
  e2e_keys o
  e2e_wait_for "beta" 20
  alpha=$(row_of alpha) beta=$(row_of beta)
  [ "$(e2e_row "$alpha" | grep -c "→")$(e2e_row "$beta" | grep -c "→")" = 10 ] ||
    e2e_fail "the list's mark not on alpha"
  inject "mouse 10 $beta ff880000 4"
  e2e_until "the list's mark on beta after the wheel" row_has "$beta" "→"
  inject "mouse 10 $beta 780000 4"
  e2e_until "the list's mark back on alpha after the wheel" row_has "$alpha" "→"
  inject "mouse 10 $beta 1 0" "mouse 10 $beta 0 0"
  e2e_until "the list's mark on beta after a click" row_has "$beta" "→"
  inject "mouse 10 $beta 1 0" "mouse 10 $beta 0 0"
  e2e_until "beta open after a click on its marked row" cols_are 2 0 4 "| ##"
  echo "ok: the list's wheel and clicks"
  # The window made 100 columns wide, moved down the buffer, then as it was: each time the
  # picture for its size at its top, with no event (wine's console sends none for a window).
  # Last, as wine's drawing in tmux is not always right after the window changed.
  title_first() { e2e_row 0 | tr -d ' ' | grep -q '^--制图工具--当前模块'; }
  border_first() { e2e_row 0 | grep -q '^+-----'; }
  inject "window 0 0 99 29"
  e2e_until "the title on the first line of 100 x 30" title_first
  inject "window 0 100 99 129"
  e2e_until "the title on the first line of 100 x 30, moved down" title_first
  inject "window 0 0 119 29"
  e2e_until "the field's border on the first line of 120 x 30" border_first
  echo "ok: the window resized and moved, the picture drawn anew for it"
  e2e_keys C-c
  e2e_until "the program ended" test -f "$E2E_DIR/records/modes.txt"
  read -r before after _ < <(tr -d '\r' <"$E2E_DIR/records/modes.txt")
  [ "$before" = "$after" ] || e2e_fail "the console's input mode was $before, after Ctrl-C $after"
  echo "ok: the console's input mode $before given back after Ctrl-C"
  exit 0
fi

# The stand-in shell prints 30 lines "host N xxx...x" (150 x) and "host> ", runs the program,
# then prints "host: status N" and saves its buffer in $E2E_DIR/buffer.txt.
cat >"$E2E_DIR/quarvelo-host" <<EOF
#!/bin/sh
exec wine '$host' '$(winepath -w "$E2E_DIR/buffer.txt")' '$(winepath -w "$exe")'
EOF
chmod +x "$E2E_DIR/quarvelo-host"
host_lines() {
  for i in $(seq 30); do printf 'host %d %s\n' "$i" "$(printf 'x%.0s' $(seq 150))"; done
}
# The saved buffer after the shell's 30 lines, blanks removed.
buffer_after_host() { tail -n +31 "$E2E_DIR/buffer.txt" | tr -d ' '; }
check_host_lines() {
  [ -f "$E2E_DIR/buffer.txt" ] || e2e_fail "the stand-in shell saved no buffer"
  head -30 "$E2E_DIR/buffer.txt" | cmp -s - <(host_lines) ||
    e2e_fail "the shell's lines changed:"$'\n'"$(head -30 "$E2E_DIR/buffer.txt")"
}

if [ "$part" = host-quit ]; then
rm -f "$E2E_DIR/buffer.txt"
e2e_start "$E2E_DIR/quarvelo-host" 200 50
e2e_wait_for "■" 40
# The frames cover lines 0 to 24, columns 0 to 73; the shell's lines stay around them.
[ "$(e2e_cols 0 74 83)" = "$(printf 'x%.0s' $(seq 83))" ] ||
  e2e_fail "right of the first frame on line 0: '$(e2e_cols 0 74 83)'"
[ "$(e2e_row 27)" = "$(host_lines | sed -n 28p)" ] || e2e_fail "line 27, below the frames"
wait_loose "→开始游戏" 20
for r in $(seq 7 40); do
  [ -z "$(e2e_row "$r")" ] || e2e_fail "line $r still shows something after the clear"
done
e2e_keys w
wait_loose "→退出游戏"
e2e_keys j
e2e_wait_exit 20 >/dev/null
check_host_lines
want=$(printf '%s\n' 'host>' '--Quarvelo--' '' '' '--请选择----' '开始游戏' '编辑关卡' '→退出游戏' \
  'host:status0')
[ "$(buffer_after_host)" = "$want" ] ||
  e2e_fail "the shell's buffer after quitting, blanks removed:"$'\n'"$(buffer_after_host)"
echo "ok: the shell's buffer given back, with the last menu after quitting"
exit 0
fi

# Ctrl-C in the editor: the console's control handler gives the shell's buffer back as it was,
# cursor shown. The status is not checked: wine ends such a process with 0, Windows with
# 0xC000013A.
rm -f "$E2E_DIR/buffer.txt"
e2e_start "$E2E_DIR/quarvelo-host" 200 50
wait_loose "→开始游戏" 40
e2e_keys s
wait_loose "→编辑关卡"
e2e_keys j
wait_loose "当前模块"
[ "$(e2e_cursor_flag)" = 0 ] || e2e_fail "the cursor shows in the editor"
e2e_keys C-c
e2e_wait_exit 20 >/dev/null
[ "$(e2e_cursor_flag)" = 1 ] || e2e_fail "the cursor is still hidden after Ctrl-C"
check_host_lines
buffer_after_host | tr -d '\n' | grep -qx 'host>host:status[0-9]*' ||
  e2e_fail "the shell's buffer after Ctrl-C, blanks removed:"$'\n'"$(buffer_after_host)"
echo "ok: the shell's buffer given back unchanged after Ctrl-C"
