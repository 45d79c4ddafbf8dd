#!/usr/bin/env bash
# Keys sent in bursts (one send-keys of many keys, as a paste, a fast typist or a script sends
# them) reach the prompts exactly as keys sent one at a time do: from the editor into the choice
# prompt, from the choice prompt into the name prompt, from the name prompt into the menu, and
# two whole editor runs with their dialogs in a single burst. The screen and map.txt are checked
# after each.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

open_editor() {
  e2e_wait_for "当前模块：" 5
}

# The menu is part of what is tested: started with it, through the banner.
e2e_start "$1" 200 60
e2e_wait_for "退出游戏" 30
e2e_keys s j
open_editor

# 1. Editor to the choice prompt and on: finish, answer 1, all in one burst.
e2e_keys Right j p 1 Enter
e2e_wait_for "请输入地图名：" 5
e2e_expect_row 43 "1.保存  2.不保存" "editor burst"
e2e_expect_row 44 "请选择[1]" "editor burst"
e2e_type one
e2e_keys Enter
e2e_wait_for "已保存！" 5
e2e_expect_row 45 "请输入地图名：one" "editor burst"
e2e_empty_record one 0 >"$E2E_DIR/expected"
e2e_wait_for "→ 编辑关卡" 5
cmp -s "$E2E_WORK/map.txt" "$E2E_DIR/expected" || e2e_fail "map.txt after the editor burst"

# 2. At the choice prompt: Enter Enter 1 Enter, and the name with its Enter, in one burst. Each
# line end moves one line down; the answer is echoed where it was typed.
e2e_keys j
open_editor
e2e_keys p
e2e_wait_for "请选择[" 5
e2e_keys Enter Enter 1 Enter t w o Enter
e2e_wait_for "已保存！" 5
e2e_expect_row 44 "请选择[ ]" "choice burst"
e2e_expect_row 45 "" "choice burst"
e2e_expect_row 46 "1" "choice burst"
e2e_expect_row 47 "请输入地图名：two" "choice burst"
e2e_expect_row 48 "已保存！" "choice burst"
e2e_empty_record two >>"$E2E_DIR/expected"
e2e_wait_for "→ 编辑关卡" 5
cmp -s "$E2E_WORK/map.txt" "$E2E_DIR/expected" || e2e_fail "map.txt after the choice burst"

# 3. At the name prompt: the name, then menu keys (into the one-second confirmation) in one
# burst: the menu acts on them afterwards, and nothing else does.
e2e_keys j
open_editor
e2e_keys p 1 Enter
e2e_wait_for "请输入地图名：" 5
e2e_keys t h r e e Enter s
e2e_wait_for "→ 退出游戏" 5
e2e_empty_record three >>"$E2E_DIR/expected"
cmp -s "$E2E_WORK/map.txt" "$E2E_DIR/expected" || e2e_fail "map.txt after the name burst"
for r in $(seq 7 59); do
  [ -z "$(e2e_row "$r")" ] || e2e_fail "name burst: line $r shows something under the menu"
done

# 4. Two whole editor runs with their dialogs, one saved and one not, then quit: one burst.
e2e_keys w j Right d j p 1 Space f o u r Enter j p 2 Enter s j
status=$(e2e_wait_exit 15)
[ "$status" = 0 ] || e2e_fail "two runs in one burst: exit status $status"
e2e_empty_record four 1 >>"$E2E_DIR/expected"
cmp -s "$E2E_WORK/map.txt" "$E2E_DIR/expected" || e2e_fail "map.txt after two runs in one burst"
[ "$(e2e_stty_after)" = "$(e2e_stty_before)" ] || e2e_fail "terminal settings changed"
echo "ok: bursts of keys reach the prompts as keys one at a time do"
