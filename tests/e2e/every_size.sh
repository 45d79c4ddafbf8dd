#!/usr/bin/env bash
# Every addition at the sizes terminals open at, 80 x 24 and 120 x 40: the help over the small
# picture, closed by an arrow whose next key still acts; the level list in its box, with more
# records than the window holds, moved by keys and by the wheel, a record opened by Enter and one by two
# clicks, and the record shown the one opened; the rectangle's outline; a message read whole
# and "?=帮助" on the status line.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

press() { e2e_type $'\e'"[<$1;$(($2 + 1));$(($3 + 1))M"; }

# 25 records, lv01 to lv25; record n has steel on the first n cells of field row 0.
python3 - "$E2E_WORK/map.txt" <<'PY'
import sys
out = b"\r\n"
for n in range(1, 26):
    out += b"lv%02d\r\n" % n
    out += b"0 0 0 0 0 0 0 0\r\n" * 12 + b"0 0 0\r\n" * 3
    cells = ["1" if i < n else "0" for i in range(3000)]
    out += ("".join(" " + c for c in cells)).encode()
    if n < 25:
        out += b"\r\n"
open(sys.argv[1], "wb").write(out)
PY
cp "$E2E_WORK/map.txt" "$E2E_DIR/map.before"

# The screen line that holds `text`, counted from 0.
line_of() { e2e_screen | grep -nF -- "$1" | head -1 | cut -d: -f1 | awk '{print $1 - 1}'; }
wait_re() { e2e_until "$size: /$1/" e2e_screen_matches "$1"; }
status_row() { e2e_screen | grep -E '^ ?[0-9]+,[0-9]+ ' | tail -1; }
status_shows() { status_row | grep -qF -- "$1"; }
wait_status() { e2e_until "$size: the status line to show '$1'" status_shows "$1"; }

for size in "80 24" "120 40"; do
  set -- "$1" $size
  # No recovered level from the size before: the list starts with the file's records.
  rm -rf "${XDG_STATE_HOME:?}/quarvelo"
  E2E_ARGS=edit e2e_start "$1" "$2" "$3"
  e2e_wait_for "当前模块：" 10
  size="$2 x $3"
  status_row | grep -q '?=帮助$' || e2e_fail "$size: no '?=帮助' at the end of the status line: '$(status_row)'"

  # A message read whole.
  e2e_keys w
  wait_status "0,0    空地  光标已在最上一行"

  # The help; an arrow closes it and the key after it acts.
  e2e_keys '?'
  e2e_wait_for "编辑器的按键" 5
  e2e_keys Right d
  wait_status "0,1 "
  e2e_screen | grep -qF "编辑器的按键" && e2e_fail "$size: the help is still shown"
  [[ $(e2e_screen) == *"当前模块：空"* ]] || e2e_fail "$size: the arrow that closed the help did more"

  # The list: longer than the window; the wheel and s move the mark; Enter opens lv04.
  e2e_keys o
  e2e_wait_for "打开关卡" 5
  # Its box is closed above and below by edges as wide as its sides.
  edge="+$(printf '%*s' $(($2 - 3)) '' | tr ' ' -)+"
  [ "$(e2e_row 0)" = "$edge" ] && [ "$(e2e_row $(($3 - 1)))" = "$edge" ] ||
    e2e_fail "$size: the list's box has no edges: '$(e2e_row 0)' '$(e2e_row $(($3 - 1)))'"
  shown=$(e2e_screen | grep -cE '^\|.* lv[0-9][0-9] ')
  [ "$shown" -ge 10 ] || e2e_fail "$size: the list shows $shown records"
  e2e_screen | grep -qF "lv25" && [ "$3" -lt 30 ] && e2e_fail "$size: 25 records cannot all fit"
  press 65 0 0
  press 65 0 0
  e2e_keys s
  wait_re "→ +4  lv04"
  e2e_keys Enter
  for _ in $(seq 100); do e2e_screen | grep -qF "打开关卡" || break; sleep 0.05; done
  e2e_screen | grep -qF "打开关卡" && e2e_fail "$size: the list did not close"
  row=$(e2e_screen | grep -E '^\|[#+ ]' | head -1)
  [[ $row == "|#+##  "* ]] || e2e_fail "$size: lv04 is not the level shown: '$row'"

  # Two clicks on lv05: the first marks it, the second opens it.
  e2e_keys o
  e2e_wait_for "打开关卡" 5
  l=$(line_of "    5  lv05")
  press 0 20 "$l"
  wait_re "→ +5  lv05"
  press 0 20 "$l"
  for _ in $(seq 100); do e2e_screen | grep -qF "打开关卡" || break; sleep 0.05; done
  row=$(e2e_screen | grep -E '^\|[#+ ]' | head -1)
  [[ $row == "|#+###  "* ]] || e2e_fail "$size: lv05 is not the level shown after two clicks: '$row'"

  # The rectangle's outline, from (1,1) to (4,4), on the empty module.
  e2e_keys s v d d d s s s
  wait_status "4,4 "
  outlined=$(e2e_screen | grep -cE '^\| ?[:@]|^\|.?.?:')
  [ "$outlined" -ge 3 ] || e2e_fail "$size: no outline ($outlined rows)"
  e2e_keys Escape
  wait_status "已取消选框"

  e2e_keys p
  e2e_wait_for "请选择[" 5
  e2e_keys 2 Enter
  [ "$(e2e_wait_exit)" = 0 ] || e2e_fail "$size: exit status"
  [ "$(e2e_stty_after)" = "$(e2e_stty_before)" ] || e2e_fail "$size: terminal settings changed"
  cmp -s "$E2E_WORK/map.txt" "$E2E_DIR/map.before" || e2e_fail "$size: the list changed map.txt"
done
echo "ok: help, list, outline and status line at 80 x 24 and 120 x 40"
