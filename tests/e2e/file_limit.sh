#!/usr/bin/env bash
# A save past the file-size limit (ulimit -f): the write fails as any failed write does, instead
# of the limit's signal ending the program in the middle of it. map.txt keeps its old bytes,
# the dialog says why and asks again, and the program goes on and ends normally.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

head -c 3000 /dev/zero | tr '\0' 'x' >"$E2E_WORK/map.txt"
cp "$E2E_WORK/map.txt" "$E2E_DIR/expected"
# 8 blocks of 1024 bytes: the record of about 6 200 bytes does not fit after the 3000.
cat >"$E2E_DIR/limited" <<EOF
#!/usr/bin/env bash
ulimit -f 8
exec '$(realpath "$1")' "\$@"
EOF
chmod +x "$E2E_DIR/limited"

e2e_edit "$E2E_DIR/limited" 200 60
e2e_keys p 1 Enter
e2e_wait_for "请输入地图名：" 5
e2e_type big
e2e_keys Enter
e2e_wait_for "保存失败：" 5
[ "$(e2e_row 46)" = "保存失败：文件太大" ] || e2e_fail "the reason: '$(e2e_row 46)'"
e2e_wait_for "请选择[" 5
cmp -s "$E2E_WORK/map.txt" "$E2E_DIR/expected" || e2e_fail "map.txt holds $(stat -c %s "$E2E_WORK/map.txt") bytes, not its old 3000"
e2e_keys 2 Enter
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"
[ "$(e2e_stty_after)" = "$(e2e_stty_before)" ] || e2e_fail "terminal settings changed"
cmp -s "$E2E_WORK/map.txt" "$E2E_DIR/expected" || e2e_fail "map.txt changed"
echo "ok: a save past the file-size limit fails cleanly and the program goes on"
