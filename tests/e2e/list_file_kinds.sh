#!/usr/bin/env bash
# The level list's actions on files that are not plain: one that starts with a byte-order mark,
# where d of record 1 and its u give the file back byte for byte, the mark still first; and one
# with a hard link, whose other name keeps the old file, as the foot of the list says.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

python3 - "$E2E_WORK" "$E2E_DIR" <<'PY'
import sys
work, out = sys.argv[1], sys.argv[2]
import level_records
a, b = level_records.rec(b"alpha"), level_records.rec(b"beta")
open(f"{out}/original", "wb").write(b"\xef\xbb\xbf" + a + b)
open(f"{out}/removed", "wb").write(b"\xef\xbb\xbf" + b)
open(f"{work}/map.txt", "wb").write(b"\xef\xbb\xbf" + a + b)
PY
ln "$E2E_WORK/map.txt" "$E2E_WORK/other.txt"

same() { e2e_until "$3: $1 to be the $2 file" cmp -s "$E2E_WORK/$1" "$E2E_DIR/$2"; }

E2E_ARGS=edit e2e_start "$1" 180 50
e2e_wait_for "当前模块：" 10
e2e_keys o
e2e_wait_re "→ +1  alpha"
e2e_keys d
e2e_wait_for "按 y 删除" 5
e2e_keys y
e2e_wait_for "已删除第 1 个关卡 alpha（u 撤销）；注意：map.txt 的其他硬链接仍是改动前的内容" 5
same map.txt removed "d y"
same other.txt original "d y (the other name)"
e2e_keys u
e2e_wait_for "已撤销" 5
same map.txt original "u after d of record 1"
e2e_keys q p
e2e_wait_for "请选择[" 5
e2e_keys 2 Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status"
echo "ok: the list on a file with a byte-order mark and a hard link"
