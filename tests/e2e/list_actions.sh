#!/usr/bin/env bash
# The level list's actions and the save dialog's replace, in a real terminal, with map.txt
# compared byte for byte after each: d and y remove the marked record, u puts it back as it was;
# J and K move it down and up; r renames it, starting from its name; and a level opened from a
# record is saved back over it with 3, the name prompt starting with its name, and the edit
# command says where; the level follows its record as the list renumbers the file, and u works
# in the list opened again.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

# Three records, alpha, beta and gamma, each with a different number of steel cells, and the
# files the actions must give, built independently of the program.
python3 - "$E2E_WORK" "$E2E_DIR" <<'PY'
import sys
work, out = sys.argv[1], sys.argv[2]
import level_records
def rec(name, steel):  # steel on the first `steel` cells
    return level_records.rec(name, terrain=[1 if i < steel else 0 for i in range(3000)])
a, b, g = rec(b"alpha", 1), rec(b"beta", 2), rec(b"gamma", 3)
files = {
    "original": a + b + g,
    "removed": a + g,
    "moved": a + g + b,
    "renamed": a + rec(b"delta", 2) + g,
    # beta opened, steel put on cell 2 as well (its third), saved over record 2
    "replaced": a + rec(b"beta", 3) + g,
}
for k, v in files.items():
    open(f"{out}/{k}", "wb").write(v)
open(f"{work}/map.txt", "wb").write(files["original"])
PY

same() { e2e_until "$2: map.txt to be the $1 file" cmp -s "$E2E_WORK/map.txt" "$E2E_DIR/$1"; }

E2E_ARGS=edit e2e_start "$1" 180 50
e2e_wait_for "当前模块：" 10
e2e_keys o
e2e_wait_for "打开关卡" 5
e2e_keys s
e2e_wait_re "→ +2  beta"

# d asks; n keeps; d y removes; u puts it back.
e2e_keys d
e2e_wait_for "按 y 删除" 5
e2e_keys n
e2e_wait_for "没有删除" 5
same original "n after d"
e2e_keys d y
e2e_wait_for "已删除第 2 个关卡 beta" 5
same removed "d y"
cmp -s "$E2E_WORK/map.txt~" "$E2E_DIR/original" || e2e_fail "map.txt~ is not the file before the removal"
e2e_keys u
e2e_wait_for "已撤销" 5
same original "u after the removal"

# J moves beta down, u takes it back, K moves gamma up (the arrow stays on beta, now third).
e2e_wait_re "→ +2  beta"
e2e_keys J
e2e_wait_for "已移到第 3 个" 5
same moved "J"
e2e_wait_re "→ +3  beta"
e2e_keys u
e2e_wait_for "已撤销" 5
same original "u after J"
e2e_keys s K
e2e_wait_for "已移到第 2 个" 5
same moved "s K (gamma up)"
e2e_keys u
e2e_wait_for "已撤销" 5
same original "u after K"

# r reads a new name at the foot of the list, starting with the record's name; Ctrl-U clears it.
e2e_keys w r
e2e_wait_for "新名字（回车确定，空行取消）：beta" 5
e2e_keys C-u
e2e_type delta
e2e_keys Enter
e2e_wait_for "已改名为 delta" 5
same renamed "r"
e2e_keys u
e2e_wait_for "已撤销" 5
same original "u after r"
e2e_keys q p
e2e_wait_for "请选择[" 5
e2e_keys 2 Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status of the first run"

# A record opened by edit: its name and number on the status line; 3 replaces it, the name
# prompt offering "beta", and the command says where the level went.
E2E_ARGS="edit map.txt beta" e2e_start "$1" 180 50
e2e_wait_for "当前模块：" 10
e2e_wait_for "beta #2" 5
e2e_keys Right d d j p
e2e_wait_for "3.替换 beta #2" 5
e2e_keys 3 Enter
e2e_wait_for "请输入地图名：beta" 5
e2e_keys Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status of the replacing run"
e2e_wait_for "已保存到 map.txt #2" 5
same replaced "3 (replace)"
# The record in front of the one being edited removed: gamma #3 becomes gamma #2; the list
# closed and opened again, u puts the record back and gamma is #3 again, which 3 replaces.
cp "$E2E_DIR/original" "$E2E_WORK/map.txt"
E2E_ARGS="edit map.txt gamma" e2e_start "$1" 180 50
e2e_wait_for "gamma #3" 10
e2e_keys o
e2e_wait_for "打开关卡" 5
e2e_keys d y
e2e_wait_for "已删除第 1 个关卡 alpha" 5
e2e_wait_for "gamma #2" 5
e2e_keys q o
e2e_wait_for "打开关卡" 5
e2e_keys u
e2e_wait_for "已撤销" 5
same original "u in the list opened again"
e2e_wait_for "gamma #3" 5
e2e_keys q p
e2e_wait_for "3.替换 gamma #3" 5
e2e_keys 3 Enter
e2e_wait_for "请输入地图名：gamma" 5
e2e_keys Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status of the run that followed its record"
e2e_wait_for "已保存到 map.txt #3" 5
same original "3 (replace) after the record's number changed and changed back"
echo "ok: list actions, each undone, and the replace, with map.txt byte for byte"
