#!/usr/bin/env bash
# The level editor in a real terminal (tmux): entered from the menu with s and j; steel, brick,
# river and forest drawn, both players placed (the second one refused at a squared distance of
# 16 and placed at 25), an enemy and player 1's base placed, with the modules stepped by the
# right arrow. All 43 lines are read back by columns and compared with the lines worked out
# here. Then p, answer 2 at the choice prompt: no map.txt, the screen cleared and the menu back
# with its arrow on "编辑关卡".
# Usage: editor.sh path/to/quarvelo
set -euo pipefail
. "$(dirname "$0")/lib.sh"
# The classic program: this test also checks that nothing shows below the screen.
export QUARVELO_CLASSIC=1

# The editor screen as tmux shows it after the edits below, one line per screen line, trailing
# blanks removed. Every field cell takes two terminal columns: tmux draws ■ □ ※ ◎ one column
# wide and the program pads each with a blank, 田 and ＋ are two columns wide themselves.
expected_screen() {
  python3 - <<'EOF'
EMPTY, STEEL, BRICK, RIVER, FOREST, TANK, BASE1, CURSOR = "  ", "■ ", "田", "※ ", "◎ ", "□ ", "1b", "＋"
field = [[EMPTY] * 75 for _ in range(40)]
for (row, col), cell in {(0, 0): STEEL, (0, 1): STEEL, (0, 2): STEEL, (1, 2): BRICK, (1, 1): BRICK,
                         (2, 1): RIVER, (3, 1): FOREST, (30, 40): BASE1}.items():
    field[row][col] = cell
def tank(row, col, barrel):
    for r in range(row - 1, row + 2):
        for c in range(col - 1, col + 2):
            field[r][c] = TANK
    field[barrel[0]][barrel[1]] = TANK
tank(10, 10, (8, 10))  # player 1: the barrel above
tank(10, 15, (8, 15))  # player 2
# The enemy's facing is the first value of the unseeded generator (41, 18467, ...):
# 41 % 4 = 1, the barrel above.
tank(20, 30, (18, 30))
field[30][41] = CURSOR
panel = ["画点:j", "去点:k", "完成:p", "当前模块：1p基地", "  ■ 田※ ◎ 1p2p敌1b2b3b", " " * 16 + "↑"]
print(" " * 70 + "--制图工具--" + " " * 70 + "切换模块:方向键")
print("#" * 152 + "控制光标:W,S,A,D")
for row in range(40):
    print(("|" + "".join(field[row]) + "|" + (panel[row] if row < len(panel) else "")).rstrip())
print("~" * 152)
EOF
}

screen_lines() { e2e_screen | sed -n '1,43p' | sed 's/ *$//'; }

e2e_start "$1" 200 60
e2e_wait_for "退出游戏" 30
e2e_keys s
e2e_keys j
e2e_wait_for "当前模块："

e2e_keys Right j d j d j                       # steel at (0,0), (0,1), (0,2)
e2e_keys Right s j a j                         # brick at (1,2), (1,1)
e2e_keys Right s j                             # river at (2,1)
e2e_keys Right s j                             # forest at (3,1)
e2e_keys Right s s s s s s s d d d d d d d d d j  # player 1 at (10,10)
e2e_keys Right d d d d j                       # player 2 at (10,14): too close, refused
e2e_keys d j                                   # player 2 at (10,15)
e2e_keys Right s s s s s s s s s s d d d d d d d d d d d d d d d j  # an enemy at (20,30)
e2e_keys Right s s s s s s s s s s d d d d d d d d d d j d          # base 1 at (30,40)

want=$(expected_screen)
for _ in $(seq 200); do
  [ "$(screen_lines)" = "$want" ] && break
  sleep 0.05
done
if [ "$(screen_lines)" != "$want" ]; then
  diff <(echo "$want") <(screen_lines) >&2 || true
  e2e_fail "the editor screen differs from the expected lines (diff above: < expected, > shown)"
fi
# A few cells by their terminal columns: field cell (x, y) is at columns 2y+1 and 2y+2 of line
# x+2, and the side panel starts at column 152.
[ "$(e2e_cols 20 61 2)" = "□ " ] || e2e_fail "enemy barrel not at columns 61-62 of line 20"
[ "$(e2e_cols 32 81 2)" = "1b" ] || e2e_fail "base marker not at columns 81-82 of line 32"
[ "$(e2e_cols 32 83 2)" = "＋" ] || e2e_fail "cursor mark not at columns 83-84 of line 32"
[ "$(e2e_cols 3 5 2)" = "田" ] || e2e_fail "brick not at columns 5-6 of line 3"
[ "$(e2e_cols 5 152 16)" = "当前模块：1p基地" ] || e2e_fail "module name: '$(e2e_cols 5 152 16)'"
[ "$(e2e_cols 7 168 2)" = "↑ " ] || e2e_fail "module pointer not at columns 168-169 of line 7"
for r in $(seq 43 59); do
  [ -z "$(e2e_row "$r")" ] || e2e_fail "line $r is not blank under the editor screen"
done

e2e_keys p
e2e_wait_for "请选择["
[ "$(e2e_row 43)" = "1.保存  2.不保存" ] || e2e_fail "choice line: '$(e2e_row 43)'"
[ "$(e2e_row 44)" = "请选择[ ]" ] || e2e_fail "choice prompt: '$(e2e_row 44)'"
screen_lines | diff <(echo "$want") - >/dev/null || e2e_fail "the last frame changed under the prompt"
e2e_keys 2 Enter

want_menu=$(printf '      --Quarvelo--\n\n\n      --请选择----\n       开始游戏\n     →编辑关卡\n       退出游戏')
for _ in $(seq 100); do
  got=$(e2e_model_rows 0 6)
  [ "$got" = "$want_menu" ] && break
  sleep 0.05
done
[ "$got" = "$want_menu" ] || e2e_fail "menu with the arrow on the second entry; got:"$'\n'"$got"
for r in $(seq 7 59); do
  [ -z "$(e2e_row "$r")" ] || e2e_fail "line $r still shows something after the clear"
done
[ ! -e "$E2E_WORK/map.txt" ] || e2e_fail "answer 2 touched map.txt"

e2e_keys s j
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: edited by columns, p, answer 2, menu back on the editor entry"
