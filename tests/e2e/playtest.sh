#!/usr/bin/env bash
# The play in a real terminal (tmux): t in the editor, moves and shots, Esc, then a save gives
# map.txt the same bytes as the same editing saved without the play; the menu's first entry
# plays the levels of map.txt one after the other, each won here by a shot; a play recorded
# with quarvelo play --record replays to the same end, fast and on the screen; the classic
# program has none of it. tmux makes no key events: the keys' bytes hold as they are, and the
# question about key events shows nothing.
# Usage: playtest.sh path/to/quarvelo
set -euo pipefail
bin=$1
. "$(dirname "$0")/lib.sh"

# The same editing each time: steel in the corner, 1p at row 10 column 9, an enemy at row 4;
# with `play`, a play between placing them and finishing.
edit_and_save() {
  local play=$1 out=$2
  rm -f "$E2E_WORK/map.txt"
  E2E_ARGS="edit" e2e_start "$bin" 200 60
  e2e_wait_for "?=帮助"
  e2e_keys Right j d j Right Right Right Right
  for _ in $(seq 10); do e2e_keys s; done
  for _ in $(seq 8); do e2e_keys d; done
  e2e_keys j Right Right
  for _ in $(seq 6); do e2e_keys w; done
  e2e_keys j
  e2e_wait_for "4,9 "
  if [ "$play" = 1 ]; then
    e2e_keys t
    e2e_wait_for "1p 5 命  2p 无  敌人 1"
    e2e_keys w j d d j a Enter
    e2e_wait_for "时间 1."
    # tmux makes no key events: the question about them and its answer leave no trace.
    e2e_screen | grep -qF "[?" && e2e_fail "the terminal's answer shows in the play"
    e2e_keys Escape
    e2e_wait_for "?=帮助"
    e2e_screen | grep -qF "时间" && e2e_fail "the play's line stayed after Esc"
    e2e_wait_for "4,9 "
  fi
  e2e_keys p
  e2e_wait_for "请选择["
  e2e_keys 1 Enter
  e2e_wait_for "请输入地图名："
  e2e_type "a"
  e2e_keys Enter
  status=$(e2e_wait_exit)
  [ "$status" = 0 ] || e2e_fail "edit ended with status $status"
  cp "$E2E_WORK/map.txt" "$out"
}

edit_and_save 1 "$E2E_DIR/with-play.txt"
edit_and_save 0 "$E2E_DIR/without-play.txt"
cmp "$E2E_DIR/with-play.txt" "$E2E_DIR/without-play.txt" || e2e_fail "map.txt differs after a play"

# Two levels, each won by one shot of 1p at the enemy base right in front of its barrel, however
# late the shot comes: in the first, an enemy tank stands far off in a ring of steel, from which
# no shell of its can reach 1p (the test must not race it); the second has no enemy tank.
python3 - "$E2E_WORK/map.txt" <<'PY'
import sys
from level_records import rec, tank
none = "0 0 0 0 0 0 0 0"
boxed = [0] * 3000
for c in range(58, 63): boxed[3 * 75 + c] = boxed[7 * 75 + c] = 1
for r in range(3, 8): boxed[r * 75 + 58] = boxed[r * 75 + 62] = 1
one = rec(b"one", [tank(20, 10, 5), none, tank(5, 60, 3, 2)] + [none] * 9, ["0 0 0", "0 0 0", "17 10 1"], boxed)
two = rec(b"two", [tank(20, 10, 5)] + [none] * 11, ["0 0 0", "0 0 0", "17 10 1"], [0] * 3000)
open(sys.argv[1], "wb").write(one + two)
PY
E2E_ARGS="" e2e_start "$bin" 200 60
e2e_wait_for "退出游戏" 30
e2e_keys Enter
e2e_wait_for "1p 5 命  2p 无  敌人 1"
e2e_keys j
e2e_wait_for "胜利：敌方基地被摧毁"
e2e_wait_for "空格进入下一关，Esc 离开"
e2e_keys Space
e2e_wait_for "1p 5 命  2p 无  敌人 0"
e2e_keys j
e2e_wait_for "胜利！"
e2e_wait_for "空格或 Esc 返回"
e2e_keys Space
e2e_wait_for "退出游戏"
e2e_keys s s Enter
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "the program ended with status $status"

# quarvelo play --record: a play won by the keyboard, written down; played back fast and on
# the screen, it ends the same way.
E2E_ARGS="play --record rec.txt map.txt 1" e2e_start "$bin" 200 60
e2e_wait_for "1p 5 命  2p 无  敌人 1"
e2e_keys j
e2e_wait_for "胜利！"
e2e_wait_for "空格或 Esc 返回"
e2e_keys Space
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "play --record ended with status $status"
shown=$(e2e_screen | grep -F "结果：")
fast=$(cd "$E2E_WORK" && "$bin" play --replay rec.txt --fast map.txt 1 | head -1)
[ "$shown" = "$fast" ] || e2e_fail "the recorded play: '$shown', replayed fast: '$fast'"
E2E_ARGS="play --replay rec.txt map.txt 1" e2e_start "$bin" 200 60
e2e_wait_for "胜利！"
e2e_wait_for "空格或 Esc 返回"
e2e_keys Escape
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "play --replay ended with status $status"
[ "$(e2e_screen | grep -F "结果：")" = "$fast" ] || e2e_fail "replayed on the screen: $(e2e_screen | grep -F "结果：")"

# The classic program: the first entry resets and the menu stays; t in the editor is no key.
E2E_ARGS="--classic" e2e_start "$bin" 200 60
e2e_wait_for "退出游戏" 30
e2e_keys Enter s
e2e_wait_for "→ 编辑关卡"
e2e_screen | grep -qF -- "--试玩--" && e2e_fail "the classic menu played"
e2e_keys s Enter
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "the classic program ended with status $status"
E2E_ARGS="edit --classic" e2e_start "$bin" 200 60
e2e_wait_for "控制光标"
e2e_keys Right Right Right Right Right s d j t w p
e2e_wait_for "请选择["
e2e_screen | grep -qF "时间" && e2e_fail "t played in the classic editor"
e2e_keys 2 Enter
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "the classic editor ended with status $status"
echo "ok: playtest"
