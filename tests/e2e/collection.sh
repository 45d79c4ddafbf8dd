#!/usr/bin/env bash
# The commands that change the collection, as processes: rm, rename, mv and cp on a file with
# stale fields, a GBK name and a damaged record, map.txt and map.txt~ compared byte for byte
# after each; every refusal (no such LEVEL, a NAME the file cannot hold, a bad POSITION)
# status 2 with the file untouched; a link and the permissions kept; 50 appends racing the
# rewrites from another process all kept; a copy after a cut-off last record, a record put
# first after a byte-order mark, one between two damaged ones kept, a hard link's notice; and
# rm run in a terminal (tmux).
# Usage: collection.sh path/to/quarvelo
set -euo pipefail
bin=$(realpath "$1")
. "$(dirname "$0")/lib.sh"
cd "$E2E_WORK"
export LANG=C.UTF-8
unset LC_ALL

fail() { e2e_fail "$@"; }

run() { e2e_run "$@"; }

expect_status() { e2e_expect_status "$@"; }

# The records, each in a file of its own under parts/: A with a dead tank's stale fields, K
# with a GBK name, U damaged (a base line value that is no number), D and E plain; A2 is A
# renamed beta, C is A copied under the name copy (as the writer writes it, which for A is A's
# bytes), G is A copied under the name gamma.
mkdir parts
python3 - <<'PY'
import level_records
def rec(name, tanks=None, bases=None):  # every record over the same stripes of terrain
    return level_records.rec(name, tanks, bases, [k % 3 for k in range(3000)])
stale = ["0 0 0 0 5 10 10 1", "7 6 5 2 3 30 40 0"] + ["0 0 0 0 3 0 0 0"] * 10
parts = {
    "A": rec(b"alpha", stale), "A2": rec(b"beta", stale), "C": rec(b"copy", stale),
    "K": rec("关卡".encode("gbk")), "U": rec(b"broken", bases=["0 0 0", "0 x 0", "0 0 0"]),
    "D": rec(b"delta"), "E": rec(b"echo"), "G": rec(b"gamma", stale),
}
for k, v in parts.items():
    open("parts/" + k, "wb").write(v)
PY
# Writes the named parts, in order, to a file.
parts() {
  local to=$1
  shift
  : >"$to"
  for p in "$@"; do cat "parts/$p" >>"$to"; done
}
# map.txt holds exactly these parts.
expect_map() {
  parts "$E2E_DIR/want" "$@"
  cmp -s map.txt "$E2E_DIR/want" || fail "map.txt is not $* after: $last"
}
expect_kept() {
  parts "$E2E_DIR/want" "$@"
  cmp -s map.txt~ "$E2E_DIR/want" || fail "map.txt~ is not $* after: $last"
}

parts map.txt A K U D E
chmod 640 map.txt

last="rm 2"
run rm 2
expect_status 0 "$last"
[ "$out" = "已从 map.txt 删除了第 2 个关卡 关卡" ] || fail "rm said: $out"
expect_map A U D E
expect_kept A K U D E
[ "$(stat -c %a map.txt)" = 640 ] || fail "rm lost the permissions: $(stat -c %a map.txt)"

last="rename 1 beta"
run rename 1 beta
expect_status 0 "$last"
[ "$out" = "已把第 1 个关卡 alpha 改名为 beta" ] || fail "rename said: $out"
expect_map A2 U D E
expect_kept A U D E

last="mv -1 1"
run mv -1 1
expect_status 0 "$last"
[ "$out" = "已把第 4 个关卡 echo 移到第 1 个" ] || fail "mv said: $out"
expect_map E A2 U D
expect_kept A2 U D E

last="mv map.txt echo 2"
run mv map.txt echo 2
expect_status 0 "$last"
expect_map A2 E U D
expect_kept E A2 U D

last="cp beta copy"
run cp beta copy
expect_status 0 "$last"
[ "$out" = "已把第 1 个关卡 beta 复制到 map.txt #5：copy" ] || fail "cp said: $out"
expect_map A2 E U D C
expect_kept E A2 U D  # an append keeps no copy

# Refusals: status 2, one line on standard error, nothing changed.
while IFS='|' read -r words message; do
  last="$words"
  # shellcheck disable=SC2086
  eval "run $words"
  expect_status 2 "$words"
  [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "$words: more than one line: $err"
  printf '%s' "$err" | grep -qF -- "$message" || fail "$words: said '$err', expected '$message'"
  expect_map A2 E U D C
  expect_kept E A2 U D
done <<'CASES'
rm 9|map.txt 中没有第 9 个关卡（共 5 个）
rm nosuch|map.txt 中没有名为 nosuch 的关卡
rm 3|错误
rename 1 'a b'|名字中不能有空白字符：a b
rename 1 ''|名字不能为空
mv 1 -9|无法改写 map.txt：没有第 -9 个位置（共 5 个关卡）
mv 1 -6|没有第 -6 个位置（共 5 个关卡）
rename 1 0123456789012345678901234567890|名字太长（最多 30 字节）
rename 1 '😀'|名字中有无法保存的字符
rename 9 z|map.txt 中没有第 9 个关卡
mv 1 0|POSITION 应为关卡编号
mv 1 x|POSITION 应为关卡编号
mv 1 7|没有第 7 个位置（共 5 个关卡）
cp 9|map.txt 中没有第 9 个关卡
cp 1 'x y'|名字中不能有空白字符
rm|rm 需要 LEVEL
mv 1|mv 需要 LEVEL 和 POSITION
rm a b c|rm 只要 FILE 和 LEVEL
CASES
# An empty name is said to be empty, with nothing after it.
run rename 1 ''
[ "$err" = "quarvelo: 名字不能为空" ] || fail "rename 1 '' said '$err'"

# FILE holds exactly these parts.
expect_file() {
  local file=$1
  shift
  parts "$E2E_DIR/want" "$@"
  cmp -s "$file" "$E2E_DIR/want" || fail "$file is not $* after: $last"
}

# A copy is saved as the save dialog saves: after a record cut off at the end of the file it
# starts on a line of its own, and cp says so and the number it got.
parts cut.txt A K
head -c 700 parts/D >parts/Dcut
cat parts/Dcut >>cut.txt
printf '\r\n' >parts/CRLF
last="cp cut.txt 1 gamma"
run cp cut.txt 1 gamma
expect_status 0 "$last"
[ "$out" = "注意：cut.txt 的最后一条记录已损坏，新的记录另起一行保存
已把第 1 个关卡 alpha 复制到 cut.txt #4：gamma" ] || fail "cp after a cut-off record said: $out"
expect_file cut.txt A K Dcut CRLF G
run show --color=never cut.txt 4
expect_status 0 "show cut.txt 4 after the copy"

# Put first in a file that starts with a byte-order mark, a record goes after the mark (and
# after the list's d of record 1, its u puts it back there too).
printf '\357\273\277' >parts/BOM
parts bom.txt BOM A K D
last="mv bom.txt 3 1"
run mv bom.txt 3 1
expect_status 0 "$last"
expect_file bom.txt BOM D A K
run check bom.txt
# The mark's warning, and one for each of the two levels without a player tank.
[ "$out" = "bom.txt：3 个关卡（3 个可读），0 个错误，3 个警告" ] || fail "after $last: $out"

# A record between two damaged ones stays where it is: taken away, they would run together
# and nothing could be put back between them.
parts between.txt A U D U E
for words in "rm between.txt 3" "mv between.txt 3 1"; do
  last=$words
  # shellcheck disable=SC2086
  run $words
  expect_status 2 "$words"
  [ "$err" = "quarvelo: 无法改写 between.txt：第 3 个关卡在两个无法读取的关卡之间，不能移走" ] ||
    fail "$words said: $err"
  expect_file between.txt A U D U E
done

# A hard link keeps the old file under its other name, and the command says so.
parts hard.txt A K
ln hard.txt hard-other.txt
last="rm hard.txt 1"
run rm hard.txt 1
expect_status 0 "$last"
[ "$out" = "已从 hard.txt 删除了第 1 个关卡 alpha
注意：hard.txt 的其他硬链接仍是改动前的内容" ] || fail "rm of a file with a hard link said: $out"
expect_file hard.txt K
expect_file hard-other.txt A K

# A map.txt that is a link: the file it points to is rewritten, the link stays.
mkdir real
parts real/levels.txt A K D
ln -s real/levels.txt link.txt
last="rm link.txt 1"
run rm link.txt 1
expect_status 0 "$last"
[ -L link.txt ] || fail "the link was replaced"
parts "$E2E_DIR/want" K D
cmp -s real/levels.txt "$E2E_DIR/want" || fail "the linked file is not K D"
parts "$E2E_DIR/want" A K D
cmp -s real/levels.txt~ "$E2E_DIR/want" || fail "the linked file's ~ is not A K D"

# 50 appends from another process while this one keeps moving records: none is lost.
parts race.txt A K D
(for i in $(seq 50); do "$bin" cp race.txt 1 "n$i" >/dev/null || echo "append $i failed"; done) >"$E2E_DIR/appends" 2>&1 &
appender=$!
rewrites=0
while kill -0 "$appender" 2>/dev/null; do
  "$bin" mv race.txt 1 -1 >/dev/null 2>>"$E2E_DIR/rewrites" || echo "rewrite failed" >>"$E2E_DIR/rewrites"
  rewrites=$((rewrites + 1))
done
wait "$appender"
[ ! -s "$E2E_DIR/appends" ] || fail "appends failed: $(cat "$E2E_DIR/appends")"
[ ! -s "$E2E_DIR/rewrites" ] || fail "rewrites failed: $(cat "$E2E_DIR/rewrites")"
[ "$rewrites" -ge 5 ] || fail "only $rewrites rewrites ran beside the appends"
run check race.txt
expect_status 0 "check race.txt"
# Copies of the levels without a player tank warn so; how many the appends copied depends on
# the race.
[[ $out == "race.txt：53 个关卡（53 个可读），0 个错误，"*" 个警告" ]] || fail "after the race: $out"
for i in $(seq 50); do
  "$bin" show --color=never race.txt "n$i" >/dev/null 2>&1 || fail "append n$i lost"
done

# In a terminal: rm's line as the user sees it, and its status.
parts map.txt A K D
E2E_ARGS="rm 2" e2e_start "$bin" 80 24
e2e_wait_for "已从 map.txt 删除了"
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "rm in the terminal: status not 0"
[ "$(e2e_cols 0 0 40)" = "已从 map.txt 删除了第 2 个关卡 关卡     " ] || e2e_fail "rm's line: '$(e2e_cols 0 0 40)'"
expect_map A D
echo "collection: ok"
