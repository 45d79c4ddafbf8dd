#!/usr/bin/env bash
# A file of many faults: check lists the first 200 diagnostics and then says how many more it
# found, errors and warnings apart, with the way to see them all; check --all lists every one;
# the summary and the exit status are the same either way. list stops listing the errors on
# standard error after 200 as well, while its table keeps every record.
# Usage: many_diagnostics.sh path/to/quarvelo
set -euo pipefail
bin=$(realpath "$1")
. "$(dirname "$0")/lib.sh"
cd "$E2E_WORK"
export LANG=C.UTF-8
unset LC_ALL

fail() { e2e_fail "$@"; }

python3 - <<'EOF'
from level_records import NO_TANK, rec, tank
# A broken record: one value short on its first tank line (an error); a record with a base
# whose live is 7 (a warning), and a player and an enemy in the open, so that the playability
# check finds nothing to add.
broken = lambda i: rec(b"b%d" % i).replace(b"\r\n0 0 0 0 0 0 0 0\r\n", b"\r\n0 0 0 0 0 0 0\r\n", 1)
players = [tank(30, 37, 5), NO_TANK, tank(5, 10, 3)] + [NO_TANK] * 9
warned = lambda i: rec(b"w%d" % i, tanks=players, bases=["1 1 7", "0 0 0", "0 0 0"])
open("errors.txt", "wb").write(b"".join(broken(i) for i in range(205)) + warned(0))
open("exactly.txt", "wb").write(b"".join(broken(i) for i in range(200)))
open("warnings.txt", "wb").write(b"".join(warned(i) for i in range(203)))
# Levels without a player tank: one playability warning each, counted past 200 as the rest are.
open("unplayable.txt", "wb").write(b"".join(rec(b"u%d" % i) for i in range(203)))
EOF

lines() { if [ -z "$1" ]; then echo 0; else printf '%s\n' "$1" | wc -l; fi; }

# 205 errors and a warning: 200 lines, then the rest counted.
e2e_run check errors.txt
e2e_expect_status 1 "check errors.txt"
[ "$(lines "$err")" = 201 ] || fail "check errors.txt: $(lines "$err") lines on standard error"
[ "$(printf '%s\n' "$err" | sed -n 200p)" = "errors.txt:3386:14: 错误：这一行有 7 个数，应为 8 个" ] ||
  fail "the 200th diagnostic: $(printf '%s\n' "$err" | sed -n 200p)"
[ "$(printf '%s\n' "$err" | tail -n 1)" = "errors.txt: 还有 5 个错误和 1 个警告未列出（check --all 列出全部）" ] ||
  fail "the count of the rest: $(printf '%s\n' "$err" | tail -n 1)"
[ "$out" = "errors.txt：206 个关卡（1 个可读），205 个错误，1 个警告" ] || fail "check errors.txt summary: $out"
summary=$out

# --all: every one, nothing counted, the same summary and status.
e2e_run check --all errors.txt
e2e_expect_status 1 "check --all errors.txt"
[ "$(lines "$err")" = 206 ] || fail "check --all errors.txt: $(lines "$err") lines on standard error"
case "$err" in *还有*) fail "check --all counted some: $(printf '%s\n' "$err" | tail -n 1)" ;; esac
[ "$(printf '%s\n' "$err" | tail -n 1)" = "errors.txt:3500:5: 警告：live 为 7，应为 0 或 1" ] ||
  fail "the last of --all: $(printf '%s\n' "$err" | tail -n 1)"
[ "$out" = "$summary" ] || fail "check --all summary: $out"

# Exactly 200: all of them, and nothing more to say.
e2e_run check exactly.txt
e2e_expect_status 1 "check exactly.txt"
[ "$(lines "$err")" = 200 ] || fail "check exactly.txt: $(lines "$err") lines"
case "$err" in *还有*) fail "check exactly.txt counted some" ;; esac

# Warnings alone past 200: counted as warnings, and the status stays 0.
e2e_run check warnings.txt
e2e_expect_status 0 "check warnings.txt"
[ "$(printf '%s\n' "$err" | tail -n 1)" = "warnings.txt: 还有 3 个警告未列出（check --all 列出全部）" ] ||
  fail "check warnings.txt: $(printf '%s\n' "$err" | tail -n 1)"

# The playability warnings are diagnostics like the others: the first 200, then counted.
e2e_run check unplayable.txt
e2e_expect_status 0 "check unplayable.txt"
[ "$(lines "$err")" = 201 ] || fail "check unplayable.txt: $(lines "$err") lines on standard error"
[ "$(printf '%s\n' "$err" | tail -n 1)" = "unplayable.txt: 还有 3 个警告未列出（check --all 列出全部）" ] ||
  fail "check unplayable.txt: $(printf '%s\n' "$err" | tail -n 1)"

# list: the errors on standard error stop at 200 too; the table has every record.
e2e_run list errors.txt
e2e_expect_status 1 "list errors.txt"
[ "$(lines "$err")" = 201 ] || fail "list errors.txt: $(lines "$err") lines on standard error"
[ "$(printf '%s\n' "$err" | tail -n 1)" = "errors.txt: 还有 5 个错误未列出（check --all 列出全部）" ] ||
  fail "list's count of the rest: $(printf '%s\n' "$err" | tail -n 1)"
[ "$(lines "$out")" = 207 ] || fail "list errors.txt: $(lines "$out") lines in the table"

# Standard output and standard error into one file: the diagnostics come first, whole, then the
# summary, as when each line was written at once.
"$bin" check errors.txt >both.txt 2>&1 || true
[ "$(tail -n 1 both.txt)" = "$summary" ] || fail "check into one file ends with: $(tail -n 1 both.txt)"
[ "$(sed -n 201p both.txt)" = "errors.txt: 还有 5 个错误和 1 个警告未列出（check --all 列出全部）" ] ||
  fail "check into one file, line 201: $(sed -n 201p both.txt)"
# A table of more rows than list keeps (8 MB of them): the file is read a second time for them,
# and the rows are the same, the superseded record marked.
python3 - <<'PY'
from level_records import rec
# Short damaged records: a head, a tank line, then a line of 3 values where a tank line belongs.
open("huge.txt", "wb").write(rec(b"same") + b"\r\nb\r\n0 0 0 0 0 0 0 0\r\n0 0 0\r\n" * 200000 + rec(b"same"))
PY
"$bin" list huge.txt >huge.out 2>huge.err && fail "list huge.txt: status 0" || true
[ "$(wc -l <huge.out)" = 200003 ] || fail "list huge.txt: $(wc -l <huge.out) lines"
[ "$(sed -n 2p huge.out | tr -s ' ')" = " 1 same 0 0 0 0 0 0 0 已被 200002 号取代" ] ||
  fail "list huge.txt, the first row: $(sed -n 2p huge.out)"
[ "$(sed -n 3p huge.out | tr -s ' ')" = " 2 b（无法读取）" ] || fail "list huge.txt, the second row: $(sed -n 3p huge.out)"
[ "$(tail -n 1 huge.out | tr -s ' ')" = "200002 same 0 0 0 0 0 0 0" ] || fail "list huge.txt, the last row: $(tail -n 1 huge.out)"
[ "$(tail -n 1 huge.err)" = "huge.txt: 还有 199800 个错误未列出（check --all 列出全部）" ] ||
  fail "list huge.txt: $(tail -n 1 huge.err)"
echo "ok: many_diagnostics"
