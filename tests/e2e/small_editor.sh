#!/usr/bin/env bash
# The editor in the terminal sizes most people have, 80 x 24 and 120 x 40, and in one wider than
# the editor screen but too low for it, 200 x 30: a level with every
# kind of cell is drawn and saved there with the same keys as at 176 x 44, and the three saved
# records are the same bytes. The small picture shows every kind with a glyph of its own,
# keeps the cursor in view as it moves down the field, and shows the dialog below the field.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

edit_every_kind() {
  e2e_keys Right d j Right s s s j Right d d j Right d j      # steel, brick, river, forest
  e2e_keys Right s s s j Right d d d d d d j                  # player 1 at 6,4; player 2 at 6,10
  e2e_keys Right s s s s j                                    # an enemy at 10,10
  e2e_keys Right s s s s j Right d j Right d j                # the three bases, 14,10 to 14,12
}

save_as() {
  e2e_keys p
  e2e_wait_for "请选择[" 5
  e2e_save "$1"
  [ "$(e2e_wait_exit)" = 0 ] || e2e_fail "$1: exit status"
  mv "$E2E_WORK/map.txt" "$E2E_DIR/$1"
}

# The reference: the full screen, the classic program.
QUARVELO_CLASSIC=1 e2e_edit "$1" 176 44
edit_every_kind
save_as level

for size in "80 24" "120 40" "200 30"; do
  set -- "$1" $size
  e2e_edit "$1" "$2" "$3"
  edit_every_kind
  e2e_keys d  # off the last base, so that it shows
  e2e_wait_for "行 14 列 13" 5
  # Every kind with its own glyph, and the cursor as +.
  shown=$(e2e_screen)
  for glyph in '#' '=' '~' '%' '1' '2' 'E' 'A' 'B' 'C' '+'; do
    grep -q "^|.*[$glyph]" <<<"$shown" || e2e_fail "$2 x $3: no field cell shows '$glyph'"
  done
  grep -qF "当前模块：敌基地" <<<"$shown" || e2e_fail "$2 x $3: the current module is not shown"
  grep -qF "1p基地" <<<"$shown" || e2e_fail "$2 x $3: the legend is not shown"
  # Down to the bottom row of the field: the view follows the cursor.
  for _ in $(seq 30); do e2e_keys s; done
  e2e_wait_for "行 39 列 13"
  e2e_screen | grep -q '^|             +' || e2e_fail "$2 x $3: the cursor on row 39 is not in view"
  for _ in $(seq 25); do e2e_keys w; done
  save_as "level-$2"
  # The same record but for its name.
  cmp -s <(tail -c +$((${#2} + 11)) "$E2E_DIR/level-$2") <(tail -c +10 "$E2E_DIR/level") ||
    e2e_fail "$2 x $3: the saved record differs from the one the same keys make at 176 x 44"
done

# From the menu in a window wider than the editor screen and too low for it, and resized into
# another such window while editing: the small picture each time, and the program ends as usual.
e2e_start "$1" 250 40
e2e_wait_for "退出游戏" 30
e2e_keys s j
e2e_wait_for "当前模块：" 10
e2e_keys d
e2e_wait_for "行 0 列 1" 5
e2e_resize 1000 30
e2e_keys d
e2e_wait_for "行 0 列 2" 5
e2e_keys p
e2e_wait_for "请选择[" 5
e2e_keys 2 Enter
e2e_wait_for "退出游戏" 10
e2e_keys s j  # the arrow is back on the second entry
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "250 x 40, then 1000 x 30: exit status"
echo "ok: every kind drawn and saved at 80 x 24, 120 x 40 and 200 x 30, the same record as at 176 x 44; the menu at 250 x 40 and a resize to 1000 x 30"
