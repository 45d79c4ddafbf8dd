#!/usr/bin/env bash
# Files that are not regular files, in a real terminal: a title.txt that is a fifo with no
# writer, and a map.txt that is a fifo whose reader reads nothing. Start-up goes on at once with
# the built-in picture; the save fails with its reason, the fifo stays as it was and the choice
# prompt comes again, offering to go back to the editor too; once map.txt is gone the next save
# creates it.
# Usage: file_faults.sh path/to/quarvelo
set -euo pipefail
bin=$(realpath "$1")
. "$(dirname "$0")/lib.sh"

mkfifo "$E2E_WORK/title.txt"
mkfifo "$E2E_WORK/map.txt"
exec 3<>"$E2E_WORK/map.txt"  # a reader (and writer) that never reads

e2e_start "$bin" 180 52
e2e_wait_for "编辑关卡" 15  # the banner takes about six seconds
e2e_keys s
e2e_wait_model_row 5 "     →编辑关卡"
e2e_keys j
e2e_wait_for "当前模块："
e2e_keys p
e2e_wait_for "请选择["
e2e_type 1
e2e_keys Enter
e2e_wait_for "请输入地图名："
e2e_type n2
e2e_keys Enter
e2e_wait_for "保存失败："
e2e_expect_row 45 "请输入地图名：n2"
e2e_expect_row 46 "保存失败：map.txt 不是普通文件"
e2e_expect_row 47 "1.保存  2.不保存  3.返回编辑"
e2e_expect_row 48 "请选择[ ]"
exec 3<&-
[ -p "$E2E_WORK/map.txt" ] || e2e_fail "map.txt is no longer the fifo"

rm "$E2E_WORK/map.txt"
e2e_type "1 ok"
e2e_keys Enter
e2e_wait_for "已保存！"
e2e_wait_for "退出游戏"
e2e_empty_record ok >"$E2E_DIR/expected"
cmp -s "$E2E_WORK/map.txt" "$E2E_DIR/expected" || e2e_fail "map.txt after the second save"
e2e_keys s
e2e_wait_model_row 6 "     →退出游戏"
e2e_keys j
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: a fifo for title.txt and for map.txt"
