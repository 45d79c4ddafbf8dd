#!/usr/bin/env bash
# Whether a level can be played, as the user meets it: check's warning at the record's name line
# with its status, list's mark, and in a real terminal (tmux) t's notice on the status line
# before the play, which the second t starts.
# Usage: playable.sh path/to/quarvelo
set -euo pipefail
bin=$(realpath "$1")
. "$(dirname "$0")/lib.sh"
cd "$E2E_WORK"
export LANG=C.UTF-8
unset LC_ALL NO_COLOR

# Record 1: 1p shut in a box of steel, an enemy outside. Record 2: the same box of brick, which
# 1p shoots its way out of.
python3 - <<'PY'
from level_records import rec, tank, NO_TANK
def boxed(code):
    terrain = [0] * 3000
    for c in range(32, 43):
        terrain[75 * 26 + c] = terrain[75 * 34 + c] = code
    for r in range(26, 35):
        terrain[75 * r + 32] = terrain[75 * r + 42] = code
    return terrain
tanks = [tank(30, 37, 5), NO_TANK, tank(5, 10, 3)] + [NO_TANK] * 9
open("map.txt", "wb").write(rec(b"steel", tanks, terrain=boxed(1)) + rec(b"brick", tanks, terrain=boxed(2)))
PY

e2e_run check
expect() { [ "$1" = "$2" ] || e2e_fail "$3: '$1', expected '$2'"; }
expect "$status" 0 "check's status with warnings alone"
expect "$err" "map.txt:2:1: 警告：1p (30,37) 到不了任何能打到敌人或敌基地的位置" "check"
expect "$out" "map.txt：2 个关卡（2 个可读），0 个错误，1 个警告" "check's summary"
e2e_run list
printf '%s' "$out" | grep -qF "有警告" && e2e_fail "list ran the playability search: $out"

E2E_ARGS="edit map.txt 1" e2e_start "$bin" 200 60
e2e_wait_for "?=帮助"
e2e_keys t
e2e_wait_for "再按 t 仍然试玩：1p (30,37) 到不了任何能打到敌人或敌基地的位置"
e2e_screen | grep -qF "时间" && e2e_fail "the play started at the first t"
e2e_keys t
e2e_wait_for "1p 5 命  2p 无  敌人 1"
e2e_keys Escape
e2e_wait_for "?=帮助"
# The level unchanged: t plays at once.
e2e_keys t
e2e_wait_for "1p 5 命  2p 无  敌人 1"
e2e_keys Escape
e2e_wait_for "?=帮助"
