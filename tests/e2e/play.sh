#!/usr/bin/env bash
# quarvelo play --replay REPLAY --fast as a process: a replay of a level of our own played to
# its decision (the outcome, end step and state printed, status 0), a replay that ends first,
# LEVEL by name and FILE alone, and the faults: a bad replay by line and column, a level
# without a player tank, a missing file, a play on the screen without a terminal (status 2 each).
# Usage: play.sh path/to/quarvelo
set -euo pipefail
bin=$(realpath "$1")
. "$(dirname "$0")/lib.sh"
cd "$E2E_WORK"
export LANG=C.UTF-8
unset LC_ALL

fail() { e2e_fail "$@"; }

run() { e2e_run "$@"; }

expect() {  # status, stdout, stderr, what
  [ "$status" = "$1" ] || fail "$4: status $status, expected $1 (stderr: $err)"
  [ "$out" = "$2" ] || fail "$4: stdout '$out', expected '$2'"
  [ "$err" = "$3" ] || fail "$4: stderr '$err', expected '$3'"
}

# The level of the unit test's recorded play, as map.txt holds it (the tank line: three spares,
# dir, life, row, column, live), after an empty level; and the players' inputs of that play.
python3 - <<'PY'
from level_records import rec, tank
none = "0 0 0 0 0 0 0 0"
terrain = [0] * 3000
for c in range(75): terrain[18 * 75 + c] = 1 if 34 <= c <= 40 else 2
for c in range(5, 30): terrain[24 * 75 + c] = 4
for r in range(26, 30):
    for c in range(45, 60): terrain[r * 75 + c] = 5
tanks = [tank(34, 20, 5), tank(34, 54, 5), tank(6, 10, 3, 0), tank(6, 37, 3, 2), tank(6, 64, 3, 0)] + [none] * 7
battle = rec(b"battle", tanks, ["38 30 1", "38 44 1", "1 37 1"], terrain)
empty = rec(b"empty", [none] * 12, ["0 0 0"] * 3, [0] * 3000)
open("map.txt", "wb").write(empty + battle)
open("battle.txt", "wb").write(battle)
lines = ["quarvelo-replay 1"]
for step in range(1, 417):
    d1 = "up" if step % 30 < 24 else ("left" if (step // 30) % 2 else "right")
    d2 = "up" if step % 40 < 8 else ("right" if (step // 40) % 2 else "left")
    lines.append("%d 1p-%s" % (step, d1))
    if step % 3 == 0: lines.append("%d 1p-fire" % step)
    lines.append("%d 2p-%s" % (step, d2))
    if step % 2 == 0: lines.append("%d 2p-fire" % step)
open("won.txt", "w").write("\n".join(lines + ["416 end"]) + "\n")
open("short.txt", "w").write("\n".join(lines[:100] + ["60 end"]) + "\n")
open("bad.txt", "w").write("quarvelo-replay 1\n1 1p-up\n2 3p-up\n9 end\n")
# An escape sequence and a bell in a replay's bytes, where a message quotes them.
open("escape.txt", "wb").write(b"quarvelo-replay 1\n1 1p-\x1b[2J\x07up\n9 end\n")
# Version 2: the same play, saying its level (record 2 of map.txt, its digest), and one that
# says another digest.
import struct
def fnv(b):
    h = 14695981039346656037
    for c in b:
        h = ((h ^ c) * 1099511628211) % (1 << 64)
    return h
head = ["quarvelo-replay 2", "level-file map.txt", "level-record 2", "level-name battle",
        "level-digest %016x" % fnv(battle)]
open("won2.txt", "w").write("\n".join(head + lines[1:] + ["416 end"]) + "\n")
head[4] = "level-digest 0123456789abcdef"
open("other2.txt", "w").write("\n".join(head + lines[1:] + ["416 end"]) + "\n")
PY

won="结果：胜利：敌方基地被摧毁，结束于第 416 步（20.80 秒）
剩余：1p 4 命，2p 3 命，敌人 1
状态：aee6d71e27d5ee12"
run play --replay won.txt --fast map.txt 2
expect 0 "$won" "" "play the recorded win"
run play --fast --replay won.txt battle
expect 0 "$won" "" "play LEVEL by name"
run play --replay won.txt --fast battle.txt
expect 0 "$won" "" "play FILE alone: its first level"

run play --replay short.txt --fast map.txt -1
[ "$status" = 0 ] || fail "a replay that ends first: status $status ($err)"
[ "$(printf '%s\n' "$out" | head -1)" = "结果：中止，结束于第 60 步（3.00 秒）" ] || fail "a replay that ends first: $out"

run play --replay bad.txt --fast map.txt 2
expect 2 "" "bad.txt:3:3: 错误：未知的输入：3p-up" "a bad replay"
run play --replay escape.txt --fast map.txt 2
expect 2 "" 'escape.txt:2:3: 错误：未知的输入：1p-\x1B[2J\x07up' "a replay's control bytes, escaped"

# A replay that says its level plays it without FILE and LEVEL, and refuses another level.
run play --replay won2.txt --fast
expect 0 "$won" "" "a version 2 replay, its own level"
run play --replay won2.txt --fast battle.txt
expect 0 "$won" "" "a version 2 replay, the same record in another file"
run play --replay won2.txt --fast map.txt 1
expect 2 "" "quarvelo: won2.txt 录制于 map.txt 的第 2 个关卡 battle，而 map.txt 的第 1 个关卡 empty 与它不同（摘要不符），不回放" \
  "a version 2 replay on another level"
run play --replay other2.txt --fast
[ "$status" = 2 ] && [[ $err == *"与它不同（摘要不符），不回放" ]] || fail "a replay whose level changed: $status $err"

# A replay that is no file: a directory, a fifo, a device.
mkdir -p folder
rm -f fifo && mkfifo fifo
for what in folder fifo /dev/zero; do
  run play --replay "$what" --fast map.txt 2
  expect 2 "" "quarvelo: 无法读取 $what：不是普通文件（是目录、管道或设备）" "--replay $what"
done

# --record refuses what it must not write over, before any play: a level file given by a slip
# (left as it was), a replay without --force, a directory, a fifo, a device.
cp map.txt levels.txt
run play --record levels.txt map.txt 2
expect 2 "" "quarvelo: 无法写入 levels.txt：文件已存在，且不是回放文件，不覆盖它" "--record over a level file"
run play --record levels.txt --force map.txt 2
expect 2 "" "quarvelo: 无法写入 levels.txt：文件已存在，且不是回放文件，不覆盖它" "--record --force over a level file"
cmp -s map.txt levels.txt || fail "--record changed the level file"
run play --record won.txt map.txt 2
expect 2 "" "quarvelo: 无法写入 won.txt：已有这个回放文件（加 --force 覆盖它）" "--record over a replay"
for what in folder fifo /dev/null; do
  run play --record "$what" map.txt 2
  expect 2 "" "quarvelo: 无法写入 $what：不是普通文件（是目录、管道或设备）" "--record $what"
done
[ ! -e levels.txt.part ] && [ ! -e won.txt.part ] || fail "a refused recording left a file beside"
# Given a replay to write over but no terminal to play on, the replay stays and nothing is left.
cp won.txt keep.txt
run play --record won.txt --force map.txt 2
[ "$status" = 2 ] && [[ $err == *"需要在终端中运行"* ]] || fail "--record --force without a terminal: $status $err"
cmp -s won.txt keep.txt && [ ! -e won.txt.part ] || fail "--record without a terminal changed won.txt"
run play --force map.txt 2
[ "$status" = 2 ] || fail "play --force without --record: $status"
run play --replay won.txt --fast map.txt 1
expect 2 "" "quarvelo: 第 1 个关卡没有玩家坦克，无法游戏" "a level without a player tank"
run play --replay won.txt --fast map.txt 3
expect 2 "" "quarvelo: map.txt 中没有第 3 个关卡（共 2 个）" "a level that is not there"
run play --replay missing.txt --fast map.txt 2
[ "$status" = 2 ] && [[ $err == "quarvelo: 无法读取 missing.txt："* ]] || fail "a missing replay: $status $err"
run play --replay won.txt map.txt 2
[ "$status" = 2 ] && [[ $err == *"需要在终端中运行"* ]] || fail "play on the screen without a terminal: $status $err"
run play --fast map.txt 2
[ "$status" = 2 ] || fail "play --fast without --replay: $status"
run play --record out.txt --replay won.txt map.txt 2
[ "$status" = 2 ] || fail "play --record with --replay: $status"
run play --replay won.txt --fast map.txt 2 extra
[ "$status" = 2 ] || fail "play with three words: $status"
echo "ok: play"
