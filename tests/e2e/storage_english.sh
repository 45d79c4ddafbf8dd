#!/usr/bin/env bash
# What storage reports, in English under an English environment and in Chinese without one: the
# checker's and the lister's findings on a damaged file (in the FILE:LINE:COLUMN: form), the
# refusals of a rewrite and of a name, and the placing fault of a level that cannot be shown.
# Usage: storage_english.sh path/to/quarvelo
set -euo pipefail
bin=$(realpath "$1")
. "$(dirname "$0")/lib.sh"
cd "$E2E_WORK"
unset LC_ALL LC_MESSAGES NO_COLOR

fail() { e2e_fail "$@"; }
run() { e2e_run "$@"; }
expect_status() { e2e_expect_status "$@"; }
# Fails unless stderr holds LINE as a whole line.
expect_line() {
  printf '%s\n' "$err" | grep -qxF -- "$2" || fail "$1: no line '$2' in: $err"
}

python3 - <<'PY'
import level_records
short = ["0 0 0 0 0 0 0 0"] * 11
broken = ["0 0 x 0 0 0 0 0"] + ["0 0 0 0 0 0 0 0"] * 11
odd = [0] * 3000
for i in range(12):
    odd[i] = 9
# Record 2 lost a tank line, record 3 has a word for a number, record 4 has twelve terrain codes
# the editor never writes, record 5 a base outside the field.
open("chain.txt", "wb").write(level_records.rec(b"one") + level_records.rec(b"two", short) +
                              level_records.rec(b"three", broken) + level_records.rec(b"four", terrain=odd) +
                              level_records.rec(b"five", bases=["40 0 1", "0 0 0", "0 0 0"]))
open("map.txt", "wb").write(level_records.rec(b"a") + level_records.rec(b"b"))
PY

# The same findings in both languages, line for line.
export LANG=C.UTF-8
unset LANGUAGE
run check chain.txt
chinese=$err
expect_line "check in Chinese" "chain.txt:31:6: 错误：这一行有 3 个数，应为 8 个"
expect_line "check in Chinese" "chain.txt:36:5: 错误：这里应为一个十进制整数"
expect_line "check in Chinese" "chain.txt:68:22: 警告：这个关卡的地形中还有 2 个这样的代码"
export LANGUAGE=en
run check chain.txt
expect_line "check in English" "chain.txt:31:6: error: This line has 3 numbers; it should have 8"
expect_line "check in English" "chain.txt:36:5: error: Expected a decimal integer here"
expect_line "check in English" "chain.txt:68:2: warning: Terrain code 9 is not one the editor uses (0, 1, 2, 4, 5)"
expect_line "check in English" "chain.txt:68:22: warning: 2 more such codes in this level's terrain"
[ "$(printf '%s\n' "$err" | wc -l)" = "$(printf '%s\n' "$chinese" | wc -l)" ] ||
  fail "check: the English findings are not the Chinese ones: $err"
# None of the reader's own findings is left in Chinese.
if printf '%s\n' "$err" | grep -E '^chain\.txt:[0-9]+:[0-9]+: (error|warning): ' | grep -qP '[^\x00-\x7F]'; then
  fail "check in English: Chinese in a finding: $err"
fi
printf '%s\n' "$err" | grep -qF '错误：' && fail "check in English: a Chinese kind of finding: $err"
run list chain.txt
expect_status 1 "list chain.txt"
expect_line "list in English" "chain.txt:31:6: error: This line has 3 numbers; it should have 8"

# A level that breaks the placing rules, refused with the unit and its place.
run show chain.txt 5 --color=never
expect_status 2 "show chain.txt 5"
[[ $err == *"Base 0 (row 40, column 0) is outside the field"* ]] || fail "show chain.txt 5: $err"

# The rewrite's and the name rule's refusals; the file stays as it was.
before=$(sha256sum map.txt)
run mv 1 7
expect_status 2 "mv 1 7"
[[ $err == *"There is no position 7 (the file has 2 levels)"* ]] || fail "mv 1 7: $err"
run rename 1 'a b'
expect_status 2 "rename 1 'a b'"
[[ $err == *"The name cannot contain white space: a b"* ]] || fail "rename 1 'a b': $err"
run rename 1 0123456789012345678901234567890
[[ $err == *"The name is too long (30 bytes at most)"* ]] || fail "rename of a long name: $err"
[ "$(sha256sum map.txt)" = "$before" ] || fail "a refused command changed map.txt"

# LANG alone names the language too; C gives the Chinese.
unset LANGUAGE
LANG=en_US.UTF-8 run mv 1 7
[[ $err == *"There is no position 7 (the file has 2 levels)"* ]] || fail "LANG=en_US.UTF-8 mv 1 7: $err"
LANG=C run mv 1 7
[[ $err == *"没有第 7 个位置（共 2 个关卡）"* ]] || fail "LANG=C mv 1 7: $err"
echo ok
