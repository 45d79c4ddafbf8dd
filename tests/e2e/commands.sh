#!/usr/bin/env bash
# The commands as processes: list's columns by display width, check's diagnostics and exit
# status on good files, on each kind of bad file and on a file cut in the middle of a record,
# show's field with --color=never (and its colours, its small glyphs with --small and in an
# 80-column window), LEVEL by number, from the end and by name,
# the faults of the command line, --help and --version (also into a full disk).
# Usage: commands.sh path/to/quarvelo
set -euo pipefail
bin=$(realpath "$1")
. "$(dirname "$0")/lib.sh"
cd "$E2E_WORK"
export LANG=C.UTF-8
unset LC_ALL NO_COLOR

fail() { e2e_fail "$@"; }

run() { e2e_run "$@"; }

expect_status() { e2e_expect_status "$@"; }

# Level files made here: records of our own, written as the editor writes them.
python3 - <<'EOF'
from level_records import rec
terrain = [0] * 3000
for k in range(75):
    terrain[k] = 1            # row 0 steel
terrain[75 * 39 + 74] = 5     # forest in the last cell
terrain[75 * 20 + 10] = 2
terrain[75 * 20 + 11] = 4
tanks = ["0 0 0 0 5 10 10 1", "0 0 0 0 5 10 30 1", "0 0 0 3 3 30 40 1"] + ["0 0 0 0 3 0 0 0"] * 9
first = rec("关卡一".encode("gbk"), tanks, ["7 9 1", "39 74 1", "0 0 0"], terrain)
good = first + rec(b"lv") + rec("关卡一".encode("gbk"), terrain=[2] * 3000) + rec(b"x\xff")
open("map.txt", "wb").write(good)
open("cut.txt", "wb").write(first + rec(b"second")[:1000])
bad = bytearray(rec(b"a") + rec(b"b") + rec(b"c"))
open("bad.txt", "wb").write(bytes(bad).replace(b"\r\n0 0 0 0 0 0 0 0\r\n", b"\r\n0 0 0 0 0 0 0\r\n", 1))
open("warn.txt", "wb").write(rec(b"w", bases=["1 1 7", "0 0 0", "0 0 0"]) + b"\r\n")
EOF

# list: one line per record, columns right-aligned (numbers) and left-aligned (names) by display
# width, a Chinese character taking two columns; the superseded record marked; no escapes (the
# playability search is check's and the editor's list's, so list reads at the speed of the file).
run list
expect_status 0 list
printf '%s\n' "$out" | python3 -c '
import sys, unicodedata
def width(s): return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in s)
lines = [l for l in sys.stdin.read().split("\n") if l]
want = [["编号", "名称", "玩家", "敌人", "基地", "钢", "砖", "河", "林"],
        ["1", "关卡一", "2", "1", "2", "75", "1", "1", "1", "已被", "3", "号取代"],
        ["2", "lv", "0", "0", "0", "0", "0", "0", "0"],
        ["3", "关卡一", "0", "0", "0", "0", "3000", "0", "0"],
        ["4", "x\\xFF", "0", "0", "0", "0", "0", "0", "0"]]
assert [l.split() for l in lines] == want, lines
# Where each column ends (numbers) or starts (the name), in display columns.
def edges(line):
    out, col, start = [], 0, None
    for ch in line + " ":
        if ch == " ":
            if start is not None: out.append((start, col)); start = None
        elif start is None: start = col
        col += width(ch)
    return out
rows = [edges(l)[:9] for l in lines]
for i in range(9):
    key = [r[i][0] if i == 1 else r[i][1] for r in rows]
    assert len(set(key)) == 1, (i, key, lines)
' || fail "list columns: $out"
case "$out" in *$'\e'*) fail "escape bytes in list output" ;; esac

# check: nothing to say about the file's format; whether each level can be played, at its name
# line: a warning for each level without a player tank, a note for 2p's base in the corner,
# where no shell reaches. Warnings are counted, notes are not, and neither is an error.
run check
expect_status 0 check
[ "$out" = "map.txt：4 个关卡（4 个可读），0 个错误，3 个警告" ] || fail "check summary: $out"
[ "$err" = "map.txt:2:1: 注意：2p基地 (39,74) 没有敌人能打到：这一关不会因它被毁而失败
map.txt:19:1: 警告：没有玩家坦克，无法游戏
map.txt:36:1: 警告：没有玩家坦克，无法游戏
map.txt:53:1: 警告：没有玩家坦克，无法游戏" ] || fail "check of a good file said: $err"

# A file cut in the middle of its second record: the first still counts; the error at the end.
run check cut.txt
expect_status 1 "check cut.txt"
[ "$err" = "cut.txt:2:1: 注意：2p基地 (39,74) 没有敌人能打到：这一关不会因它被毁而失败
cut.txt:35:766: 错误：关卡记录不完整：文件在这里结束" ] || fail "check cut.txt: $err"
[ "$out" = "cut.txt：2 个关卡（1 个可读），1 个错误，0 个警告" ] || fail "check cut.txt summary: $out"
run list cut.txt
expect_status 1 "list cut.txt"
[ "$(printf '%s\n' "$out" | sed -n 2p | awk '{print $1, $2}')" = "1 关卡一" ] || fail "list cut.txt: $out"
# The unreadable record still shows its name, which was whole.
[ "$(printf '%s\n' "$out" | sed -n 3p)" = "   2  second（无法读取）" ] || fail "list cut.txt row 2: $out"

# A line with too few values in the first record: only that record is lost.
run check bad.txt
expect_status 1 "check bad.txt"
[ "$err" = "bad.txt:3:14: 错误：这一行有 7 个数，应为 8 个
bad.txt:19:1: 警告：没有玩家坦克，无法游戏
bad.txt:36:1: 警告：没有玩家坦克，无法游戏" ] || fail "check bad.txt: $err"
run show bad.txt 2 --color=never
expect_status 0 "show bad.txt 2"
run show bad.txt 1
expect_status 2 "show bad.txt 1"
[ "$err" = "bad.txt:3:14: 错误：这一行有 7 个数，应为 8 个" ] || fail "show of an unreadable record: $err"

# Warnings alone: status 0.
run check warn.txt
expect_status 0 "check warn.txt"
[ "$err" = $'warn.txt:15:5: 警告：live 为 7，应为 0 或 1\nwarn.txt:2:1: 警告：没有玩家坦克，无法游戏\nwarn.txt:18:6001: 警告：最后一个地形行之后多了换行' ] ||
  fail "check warn.txt: $err"

# Files that cannot be read at all.
run check missing.txt
expect_status 2 "check missing.txt"
[ "$err" = "quarvelo: 无法读取 missing.txt：没有这个文件或目录" ] || fail "missing: $err"
# A file the user may not read: the reason in the program's words as well (root reads anything).
if [ "$(id -u)" -ne 0 ]; then
  printf '\r\n' >locked.txt
  chmod 000 locked.txt
  run list locked.txt
  [ "$err" = "quarvelo: 无法读取 locked.txt：没有权限" ] || fail "locked: $err"
fi
mkdir folder.txt
run list folder.txt
expect_status 2 "list folder.txt"

# show --color=never: the field as the editor draws it, rules and borders, without the cursor.
run show 1 --color=never
expect_status 0 "show 1"
printf '%s\n' "$out" | python3 -c '
import sys
lines = [l for l in sys.stdin.read().split("\n") if l]
assert len(lines) == 43, len(lines)
assert lines[0] == "#" * 152 and lines[41] == "~" * 152
# Without colours the tanks look alike: a line after the field gives their centres.
assert lines[42] == "坦克中心（行,列）：1p (10,10)  2p (10,30)  敌 (30,40)", lines[42]
cells = lambda row: lines[row + 1][1:-1]
assert lines[1] == "|" + "■" * 75 + "|", lines[1]
# Players at (10, 10) and (10, 30): bodies rows 9 to 11, barrels above; base 0 at (7, 9).
assert cells(8) == "  " * 10 + "□" + "  " * 19 + "□" + "  " * 44, cells(8)
assert cells(7) == "  " * 9 + "1b" + "  " * 65, cells(7)
assert cells(9).startswith("  " * 9 + "□□□" + "  "), cells(9)
assert cells(20).startswith("  " * 10 + "田※"), cells(20)
assert cells(39).endswith("2b"), cells(39)   # base 1 stands over the forest
' || fail "show 1: $out"
case "$out" in *$'\e'*) fail "escape bytes with --color=never" ;; esac
run show map.txt 1 --color=always
case "$out" in *$'\e[90m'*) ;; *) fail "no colours with --color=always" ;; esac
NO_COLOR=1 run show 1
case "$out" in *$'\e'*) fail "escape bytes into a pipe" ;; esac
# --small: one column a cell, the players told apart by their glyphs, and the centres line as
# after the full field.
run show 1 --small --color=never
expect_status 0 "show --small"
printf '%s\n' "$out" | python3 -c '
import sys
lines = sys.stdin.read().split("\n")[:-1]
assert len(lines) == 43, len(lines)
assert lines[0] == lines[41] == "+" + "-" * 75 + "+", lines[0]
assert lines[42] == "坦克中心（行,列）：1p (10,10)  2p (10,30)  敌 (30,40)", lines[42]
assert lines[1] == "|" + "#" * 75 + "|", lines[1]
assert lines[8] == "|" + " " * 9 + "A" + " " * 65 + "|", lines[8]
assert lines[9][1:32] == " " * 10 + "1" + " " * 19 + "2", lines[9]
assert lines[10][1:33] == " " * 9 + "111" + " " * 17 + "222", lines[10]
assert lines[32][40:43] == "EEE" and lines[21][11:13] == "=~", (lines[32], lines[21])
assert lines[40][75] == "B", lines[40]
' || fail "show --small: $out"

# LEVEL: from the end, by name (the newest of that name), or nothing.
run show -1 --color=never
expect_status 0 "show -1"
run show 关卡一 --color=never
[ "$(printf '%s\n' "$out" | sed -n 2p)" = "|$(printf '田%.0s' $(seq 75))|" ] || fail "show by name: newest record"
run show 9
expect_status 2 "show 9"
[ "$err" = "quarvelo: map.txt 中没有第 9 个关卡（共 4 个）" ] || fail "show 9: $err"
run show -5
expect_status 2 "show -5"
run show 没有
expect_status 2 "show by a missing name"
[ "$err" = "quarvelo: map.txt 中没有名为 没有 的关卡" ] || fail "show 没有: $err"
run show 1 --color=sometimes
expect_status 2 "show --color=sometimes"

# The command line itself.
run frobnicate
expect_status 2 frobnicate
[ "$err" = "quarvelo: 未知的命令：frobnicate（quarvelo --help 显示用法）" ] || fail "unknown command: $err"
run list --frob
expect_status 2 "list --frob"
run show
expect_status 2 "show without LEVEL"
[ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "more than one line: $err"
run --help
expect_status 0 --help
for command in list check show edit; do
  [[ $out == *"quarvelo $command"* ]] || fail "--help does not name $command"
done
run --version
expect_status 0 --version
[[ $out == "quarvelo "[0-9]* ]] || fail "--version: $out"
set +e
"$bin" --help >/dev/full 2>"$E2E_DIR/err"
status=$?
set -e
[ "$status" != 0 ] || fail "--help into a full disk ended with status 0"
grep -q "无法写出到标准输出" "$E2E_DIR/err" || fail "--help into a full disk: no message"

# Under a GBK locale names are shown in GBK, and a name typed in GBK finds its record.
if locale -a 2>/dev/null | grep -qix 'zh_CN.gbk'; then
  LANG=zh_CN.GBK run list
  expect_status 0 "list under GBK"
  printf '%s\n' "$out" | sed -n 2p | grep -q "$(printf '关卡一' | iconv -f UTF-8 -t GBK)" || fail "list under GBK: $out"
  LANG=zh_CN.GBK run show "$(printf '关卡一' | iconv -f UTF-8 -t GBK)" --color=never
  expect_status 0 "show by a GBK name"
  [ "$(printf '%s\n' "$out" | sed -n 2p | iconv -f GBK -t UTF-8)" = "|$(printf '田%.0s' $(seq 75))|" ] || fail "show by a GBK name"
fi

# On a terminal show draws in colour, each glyph on its two columns.
e2e_start_command() {
  _e2e_new_session -x 180 -y 50 "cd '$E2E_WORK' && LANG=C.UTF-8 '$bin' $*; sleep 30"
}
e2e_start_command show 1
e2e_wait_for "~~~~~~~~~~"
[ "$(e2e_model_row 1)" = "|$(printf '■%.0s' $(seq 75))|" ] || e2e_fail "show on a terminal, row 0"
[ "$(e2e_model_row 21)" = "|                    田※$(printf ' %.0s' $(seq 126))|" ] || e2e_fail "show on a terminal, row 20"
# In an 80-column window the field comes in the small glyphs, one column a cell, in colour.
_e2e_new_session -x 80 -y 50 "cd '$E2E_WORK' && LANG=C.UTF-8 '$bin' show 1; sleep 30"
e2e_wait_for "+-----------"
[ "$(e2e_cols 0 0 80)" = "+$(printf -- '-%.0s' $(seq 75))+   " ] || e2e_fail "show at 80 columns, top border"
[ "$(e2e_cols 1 0 77)" = "|$(printf '#%.0s' $(seq 75))|" ] || e2e_fail "show at 80 columns, row 0"
[ "$(e2e_cols 9 11 21)" = "1$(printf ' %.0s' $(seq 19))2" ] || e2e_fail "show at 80 columns, the barrels"
[ "$(e2e_cols 10 10 3)" = "111" ] && [ "$(e2e_cols 31 40 3)" = "EEE" ] || e2e_fail "show at 80 columns, the tanks"
[ "$(e2e_cols 21 11 2)" = "=~" ] && [ "$(e2e_cols 40 75 1)" = "B" ] || e2e_fail "show at 80 columns, terrain and base"
[ "$(e2e_cols 41 0 77)" = "+$(printf -- '-%.0s' $(seq 75))+" ] || e2e_fail "show at 80 columns, bottom border"
[ -z "$(e2e_row 42)" ] || e2e_fail "show at 80 columns: a line after the field"
_e2e_tmux capture-pane -e -p -t e2e | sed -n 11p | grep -qF $'\e[33m111' || e2e_fail "show at 80 columns: player 1 not in its colour"
# --color for the editor: always colours the steel placed, never leaves it in the normal colour.
for mode in always never; do
  _e2e_new_session -x 180 -y 50 "cd '$E2E_WORK' && TERM=xterm-256color LANG=C.UTF-8 '$bin' edit --color=$mode; sleep 30"
  e2e_wait_for "当前模块："
  e2e_keys Right j d
  e2e_wait_for "当前模块：钢"
  e2e_until "the steel placed and the cursor past it" eval '[[ $(e2e_model_row 2) == "|■＋"* ]]'
  line=$(_e2e_tmux capture-pane -e -p -t e2e | sed -n 3p)
  if [ "$mode" = always ]; then
    [[ $line == *$'\e[90m'* ]] || e2e_fail "no colour with --color=always: $line"
  else
    [[ $line != *$'\e['*m* ]] || e2e_fail "colours with --color=never: $line"
  fi
done
echo "ok: commands"
