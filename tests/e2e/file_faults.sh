#!/usr/bin/env bash
# Files that are not what they should be, in a real terminal: a title.txt that is a fifo with
# no writer, a save past the file-size limit (ulimit -f 8, a 3000-byte map.txt) and a map.txt
# that is a fifo. Start-up goes on with the built-in picture, each save fails with its reason
# and the choice prompt comes again, map.txt keeps every byte, and the program quits normally.
# Usage: file_faults.sh path/to/quarvelo
set -euo pipefail
bin=$(realpath "$1")
. "$(dirname "$0")/lib.sh"

expect_row() {
  local got
  got=$(e2e_row "$1")
  [ "$got" = "$2" ] || e2e_fail "line $1 is '$got', expected '$2'"
}

mkfifo "$E2E_WORK/title.txt"
{ printf '\r\nkept'; head -c 2994 /dev/zero | tr '\0' 0; } >"$E2E_WORK/map.txt"
cp "$E2E_WORK/map.txt" "$E2E_DIR/expected"
printf '#!/usr/bin/env bash\nulimit -f 8\nexec %q\n' "$bin" >"$E2E_DIR/limited"
chmod +x "$E2E_DIR/limited"

e2e_start "$E2E_DIR/limited" 180 60
e2e_wait_for "编辑关卡" 15  # the banner takes about six seconds
e2e_keys s
sleep 0.2
e2e_keys j
e2e_wait_for "当前模块："
e2e_keys p
e2e_wait_for "请选择["
e2e_type 1
e2e_keys Enter
e2e_wait_for "请输入地图名："
e2e_type big
e2e_keys Enter
e2e_wait_for "保存失败："
expect_row 45 "请输入地图名：big"
expect_row 46 "保存失败：File too large"
expect_row 47 "1.保存  2.不保存"
expect_row 48 "请选择[ ]"
cmp "$E2E_WORK/map.txt" "$E2E_DIR/expected" || e2e_fail "map.txt changed past the file-size limit"

# map.txt a fifo with a reader that never reads.
rm "$E2E_WORK/map.txt"
mkfifo "$E2E_WORK/map.txt"
exec 3<>"$E2E_WORK/map.txt"
e2e_type "1 n2"
e2e_keys Enter
e2e_wait_for "不是普通文件"
expect_row 49 "请输入地图名："
expect_row 50 "保存失败：map.txt 不是普通文件"
expect_row 51 "1.保存  2.不保存"
expect_row 52 "请选择[ ]"
exec 3<&-
[ -p "$E2E_WORK/map.txt" ] || e2e_fail "map.txt is no longer the fifo"

e2e_type 2
e2e_keys Enter
e2e_wait_for "退出游戏"
e2e_keys s
sleep 0.2
e2e_keys j
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: title.txt fifo, file-size limit, map.txt fifo"
