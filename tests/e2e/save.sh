#!/usr/bin/env bash
# Saving from the editor in a real terminal (tmux): edit, finish, answer 1 and a Chinese name,
# then map.txt must hold the record byte for byte; a second save appends a second record.
# Usage: save.sh path/to/quarvelo
set -euo pipefail
. "$(dirname "$0")/lib.sh"

e2e_edit "$1" 180 52
e2e_keys Right d j p
e2e_wait_for "请选择["
e2e_expect_row 43 "1.保存  2.不保存"
e2e_expect_row 44 "请选择[ ]"
e2e_keys 1 Enter
e2e_wait_for "请输入地图名："
e2e_expect_row 44 "请选择[1]"
e2e_type "关卡一"
e2e_keys Enter
e2e_wait_for "已保存！"
e2e_expect_row 45 "请输入地图名：关卡一"
e2e_expect_row 46 "已保存！"
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status after the first save"

name=$(printf '关卡一' | iconv -f UTF-8 -t GBK)
e2e_empty_record "$name" 1 >"$E2E_DIR/expected"
cmp "$E2E_WORK/map.txt" "$E2E_DIR/expected" || e2e_fail "map.txt after the first save"

# Edit again, finish at once, save under another name.
e2e_edit "$1" 180 52
e2e_keys p
e2e_wait_for "请选择["
e2e_keys "1 second" Enter
e2e_wait_for "已保存！"
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status after the second save"
e2e_empty_record second >>"$E2E_DIR/expected"
cmp "$E2E_WORK/map.txt" "$E2E_DIR/expected" || e2e_fail "map.txt after the second save"
[ "$(e2e_stty_after)" = "$(e2e_stty_before)" ] || e2e_fail "terminal settings changed"

# edit FILE saves into FILE, with the additions and without; map.txt stays as it was.
cp "$E2E_WORK/map.txt" "$E2E_DIR/map.before"
e2e_empty_record first >"$E2E_WORK/other.txt"
cp "$E2E_WORK/other.txt" "$E2E_DIR/other.expected"
for args in "--classic other.txt" "other.txt"; do
  E2E_ARGS="$args" e2e_edit "$1" 180 52
  e2e_keys p
  e2e_wait_for "请选择["
  e2e_keys "1 kept" Enter
  e2e_wait_for "已保存！"
  [ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status after edit $args"
  e2e_empty_record kept >>"$E2E_DIR/other.expected"
  cmp "$E2E_WORK/other.txt" "$E2E_DIR/other.expected" || e2e_fail "other.txt after edit $args"
  cmp "$E2E_WORK/map.txt" "$E2E_DIR/map.before" || e2e_fail "map.txt after edit $args"
done
# With the additions the command says where the level went once the terminal is given back.
e2e_wait_for "已保存到 other.txt #3"
echo "ok: two saves, $(wc -c <"$E2E_WORK/map.txt") bytes in map.txt; edit FILE saved into FILE"
