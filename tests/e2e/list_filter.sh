#!/usr/bin/env bash
# The level list's filter and its picture in a real terminal (tmux): / typed at the list's foot
# keeps the records whose name holds the text, the marked one's small picture beside the list;
# a filter with no match shows none and opens nothing; Esc takes the filter off and a second Esc
# closes the list; the filtered row opens its record.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

python3 - "$E2E_WORK" <<'PY'
import sys
import level_records
def rec(name, code):  # the first row of the field all of one terrain
    return level_records.rec(name, terrain=[code if i < 75 else 0 for i in range(3000)])
open(f"{sys.argv[1]}/map.txt", "wb").write(rec(b"alpha", 1) + rec(b"beta", 2) + rec(b"gamma", 4))
PY

E2E_ARGS=edit e2e_start "$1" 180 50
e2e_wait_for "当前模块：" 10
e2e_keys o
e2e_wait_for "打开关卡" 5
# alpha marked: its steel row in the picture beside the list, at columns 76 on, line 2.
[ "$(e2e_cols 2 76 5)" = "#####" ] || e2e_fail "no picture of alpha: '$(e2e_cols 2 76 5)'"
e2e_keys /
e2e_wait_for "筛选（名字中的一段"
e2e_type "MM"
e2e_keys Enter
e2e_wait_for "筛选「MM」：1 个"
e2e_wait_re "→ +3  gamma"
! e2e_screen | grep -qF "alpha" || e2e_fail "alpha still listed"
[ "$(e2e_cols 2 76 5)" = "~~~~~" ] || e2e_fail "no picture of gamma: '$(e2e_cols 2 76 5)'"
# Typed again, the filter is there already: a letter more matches nothing.
e2e_keys /
e2e_wait_for "筛选（名字中的一段"
e2e_type "x"
e2e_keys Enter
e2e_wait_for "（没有名字含「MMx」的关卡）"
e2e_keys Enter
e2e_wait_for "（没有名字含「MMx」的关卡）"
e2e_keys Escape
e2e_wait_for "已清除筛选"
e2e_wait_re "1  alpha"
e2e_keys /
e2e_wait_for "筛选（名字中的一段"
e2e_type "et"
e2e_keys Enter
e2e_wait_re "→ +2  beta"
e2e_keys Enter
e2e_wait_for "beta #2"
[ "$(e2e_cols 2 3 4)" = "田田" ] || e2e_fail "beta not opened: '$(e2e_cols 2 3 4)'"
e2e_keys C-c
e2e_wait_exit >/dev/null
echo "ok: the list filtered by a part of the name, the marked level's picture beside it, Esc clearing, the filtered row opened"
