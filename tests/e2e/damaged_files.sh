#!/usr/bin/env bash
# The commands on damaged and unusual level files, as processes: records around a damaged one
# keep their numbers, an unreadable record's name is listed, records that break the placing
# rules are refused by show and edit, record numbers past 32 bits, files that are no regular
# file, the end of the options, --color twice, and every command into a full disk.
# Usage: damaged_files.sh path/to/quarvelo
set -euo pipefail
bin=$(realpath "$1")
. "$(dirname "$0")/lib.sh"
cd "$E2E_WORK"
export LANG=C.UTF-8
unset LC_ALL NO_COLOR

fail() { e2e_fail "$@"; }

run() { e2e_run "$@"; }

expect_status() { e2e_expect_status "$@"; }

python3 - <<'PY'
import level_records
def rec(name, tanks=None, bases=None, steel=0):  # steel on one cell, by its grid index
    terrain = [0] * 3000
    terrain[steel] = 1
    return level_records.rec(name, tanks, bases, terrain)
short = ["0 0 0 0 0 0 0 0"] * 11
# Record 1 lost a tank line; 2, 3 and 4 are whole.
open("lost.txt", "wb").write(rec(b"one", short) + rec(b"two", steel=1) + rec(b"three", steel=2) + rec(b"four", steel=3))
far = ["0 0 0 0 5 2147483647 2147483647 1"] + ["0 0 0 0 0 0 0 0"] * 11
# Record 2 lost a tank line and record 3, right after it, has a broken first tank line.
broken = ["0 0 x 0 0 0 0 0"] + ["0 0 0 0 0 0 0 0"] * 11
open("chain.txt", "wb").write(rec(b"one") + rec(b"two", short) + rec(b"three", broken) + rec(b"four", steel=3))
open("far.txt", "wb").write(rec(b"far", far) + rec(b"base", bases=["40 0 1", "0 0 0", "0 0 0"]) +
                            rec(b"stale", ["0 0 0 0 5 2147483647 -2147483648 0"] + ["0 0 0 0 0 0 0 0"] * 11))
PY

run list lost.txt
expect_status 1 "list lost.txt"
[ "$(printf '%s\n' "$out" | awk 'NR > 1 {print $1, $2}' | tr '\n' ' ')" = "1 one（无法读取） 2 two 3 three 4 four " ] ||
  fail "list lost.txt: $out"
run show lost.txt 3 --color=never
expect_status 0 "show lost.txt 3"
[ "$(printf '%s\n' "$out" | sed -n 2p | cut -c1-8)" = "|    ■" ] || fail "show lost.txt 3 is not record 3: $out"
run check lost.txt
# The readable records have no player tank: a warning each, which the count takes in.
[ "$out" = "lost.txt：4 个关卡（3 个可读），1 个错误，3 个警告" ] || fail "check lost.txt: $out"

# Two damaged records in a row: both listed, each error told once.
run list chain.txt
expect_status 1 "list chain.txt"
[ "$(printf '%s\n' "$out" | awk 'NR > 1 {print $1, $2}' | tr '\n' ' ')" = "1 one 2 two（无法读取） 3 three（无法读取） 4 four " ] ||
  fail "list chain.txt: $out"
chain_errors="chain.txt:31:6: 错误：这一行有 3 个数，应为 8 个
chain.txt:36:5: 错误：这里应为一个十进制整数"
[ "$err" = "$chain_errors" ] || fail "list chain.txt errors: $err"
run check chain.txt
[ "$out" = "chain.txt：4 个关卡（2 个可读），2 个错误，2 个警告" ] &&
  [ "$err" = "chain.txt:2:1: 警告：没有玩家坦克，无法游戏
$chain_errors
chain.txt:52:1: 警告：没有玩家坦克，无法游戏" ] ||
  fail "check chain.txt: $out $err"

# Live units that placing never allows: refused, and nothing hangs or crashes.
for level in 1 2; do
  run show far.txt $level
  expect_status 2 "show far.txt $level"
  [[ $err == *"无法打开"* ]] || fail "show far.txt $level: $err"
  run edit far.txt $level
  expect_status 2 "edit far.txt $level"
done
run show far.txt stale --color=never
expect_status 0 "show of a dead tank's stale fields"

# Record numbers beyond 32 bits are no records.
run show lost.txt 4294967297
expect_status 2 "show 4294967297"
[ "$err" = "quarvelo: lost.txt 中没有第 4294967297 个关卡（共 4 个）" ] || fail "show 4294967297: $err"
run show lost.txt -4294967298
expect_status 2 "show -4294967298"

# What is no regular file is refused at once, with the reason.
mkfifo pipe
mkdir folder
for target in pipe folder /dev/zero; do
  for command in list check show edit; do
    if [ "$command" = show ]; then run show "$target" 1; else run "$command" "$target"; fi
    expect_status 2 "$command $target"
    [[ $err == *"不是普通文件"* ]] || fail "$command $target: $err"
  done
done

# "--" ends the options: a level named -1 shown by name.
cp lost.txt map.txt
python3 -c '
import sys
d = open("map.txt", "rb").read()
open("map.txt", "wb").write(d.replace(b"\r\nfour\r\n", b"\r\n-x\r\n"))'
run show --color=never -- -x
expect_status 0 "show -- -x"
run list -- map.txt
expect_status 1 "list -- map.txt"
# The words after "--" are the command's, after those it took before it, even once it has all it
# needs: a NAME, a LEVEL and a POSITION that start with "-".
python3 -c 'import level_records as r; open("dash.txt", "wb").write(r.rec(b"one") + r.rec(b"two"))'
while IFS='|' read -r words said; do
  # shellcheck disable=SC2086
  run $words
  expect_status 0 "$words"
  [ "$out" = "$said" ] || fail "$words said '$out' (stderr: $err)"
done <<'CASES'
rename dash.txt 1 -- -x|已把第 1 个关卡 one 改名为 -x
rename dash.txt -- -x --help|已把第 1 个关卡 -x 改名为 --help
cp dash.txt 2 -- --|已把第 2 个关卡 two 复制到 dash.txt #3：--
mv dash.txt 1 -- -1|已把第 1 个关卡 --help 移到第 3 个
rm dash.txt -- --|已从 dash.txt 删除了第 2 个关卡 --
CASES
run list dash.txt
[ "$(printf '%s\n' "$out" | awk 'NR > 1 {print $2}' | tr '\n' ' ')" = "two --help " ] || fail "dash.txt after the commands: $out"
# --color twice: the last one counts.
run show --color=never --color=always lost.txt 2
case "$out" in *$'\e'*) ;; *) fail "--color=never --color=always drew no colours" ;; esac
run show --color=always --color=never lost.txt 2
case "$out" in *$'\e'*) fail "--color=always --color=never drew colours" ;; esac

# Every command into a full disk: status 2.
for command in --help --version list check "show 2 --color=never"; do
  set +e
  # shellcheck disable=SC2086
  timeout 10 "$bin" $command >/dev/full 2>/dev/null
  status=$?
  set -e
  [ "$status" = 2 ] || fail "$command into a full disk: status $status"
done
echo ok
