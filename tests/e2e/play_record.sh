#!/usr/bin/env bash
# quarvelo play in a real terminal (tmux), as a job of an interactive shell: the recording is
# written as the play goes, so a play ended by SIGTERM or a closed terminal replays up to where
# it was and one killed outright leaves its lines in REPLAY.part; the play pauses by itself
# after Ctrl-Z and fg and while the window is too small, until the first key after; the status
# line names the level and the bases.
# Usage: play_record.sh path/to/quarvelo
set -euo pipefail
bin=$(realpath "$1")
. "$(dirname "$0")/lib.sh"

# A level that a play does not end by itself: 1p, its base, and an enemy boxed in steel far
# off, from which no shell of its reaches 1p; second in the file, so its number shows.
python3 - "$E2E_WORK/map.txt" <<'PY'
import sys
from level_records import rec, tank
none = "0 0 0 0 0 0 0 0"
boxed = [0] * 3000
for c in range(58, 63): boxed[3 * 75 + c] = boxed[7 * 75 + c] = 1
for r in range(3, 8): boxed[r * 75 + 58] = boxed[r * 75 + 62] = 1
empty = rec(b"empty", [none] * 12, ["0 0 0"] * 3, [0] * 3000)
boxed_in = rec(b"boxed", [tank(20, 10, 5), none, tank(5, 60, 3, 2)] + [none] * 9, ["30 10 1", "0 0 0", "0 0 0"], boxed)
open(sys.argv[1], "wb").write(empty + boxed_in)
PY

state() { sed 's/.*) //' "/proc/$(e2e_pid)/stat" | cut -d ' ' -f 1; }
stopped() { [ "$(state)" = T ]; }
running() { [ "$(state)" != T ]; }
# The time the status line shows, e.g. "1.3".
shown_time() { e2e_screen | sed -n 's/.*时间 \([0-9.]*\) 秒.*/\1/p' | head -1; }
time_past() { awk -v t="$(shown_time)" -v min="$1" 'BEGIN { exit !(t != "" && t + 0 > min + 0) }'; }
# A whole replay: its head says the level, its last line is "STEP end".
whole_replay() {
  [ "$(head -1 "$1")" = "quarvelo-replay 2" ] && grep -qx "level-record 2" "$1" &&
    grep -qx "level-name boxed" "$1" && tail -1 "$1" | grep -qE '^[0-9]+ end$'
}

E2E_ARGS="play --record rec.txt map.txt 2" e2e_start_in_shell "$bin" 200 60
e2e_wait_for "基地 1p 完好 2p 无 敌 无" 10
e2e_wait_for "第 2 关 boxed"
e2e_screen | grep -qF "1p：w a s d 移动" || e2e_fail "the play's keys are not beside the field"
# The head is in the file as soon as the play starts.
e2e_until "the recording's head" grep -qx "quarvelo-replay 2" "$E2E_WORK/rec.txt.part"
e2e_keys d d j
e2e_until "the inputs written as they come" grep -q " 1p-fire$" "$E2E_WORK/rec.txt.part"

# Stopped (Ctrl-Z) and brought back (fg): paused until a key, the clock held meanwhile.
e2e_keys C-z
e2e_until "the play to stop" stopped
e2e_wait_for "Stopped" 5
e2e_type fg
e2e_keys Enter
e2e_until "the play to run again" running
e2e_wait_for "已暂停：按任意键继续"
held=$(shown_time)
e2e_keys x
e2e_until "the play to go on after the key" time_past "$held"
e2e_screen | grep -qF "已暂停" && e2e_fail "still paused after a key"

# Too small: the notice, and a pause that outlasts it until a key.
e2e_resize 60 20
e2e_wait_for "窗口太小"
e2e_resize 200 60
e2e_wait_for "已暂停：按任意键继续"
held=$(shown_time)
e2e_keys x
e2e_until "the play to go on after the key" time_past "$held"

# SIGTERM: the recording is whole in rec.txt, and replays to where the play was.
e2e_signal TERM
status=$(e2e_wait_exit)
[ "$status" = 143 ] || e2e_fail "SIGTERM: status $status"
[ ! -e "$E2E_WORK/rec.txt.part" ] || e2e_fail "rec.txt.part left after SIGTERM"
whole_replay "$E2E_WORK/rec.txt" || e2e_fail "rec.txt after SIGTERM: $(cat "$E2E_WORK/rec.txt")"
fast=$(cd "$E2E_WORK" && "$bin" play --replay rec.txt --fast) || e2e_fail "replaying rec.txt failed"
[[ $fast == "结果：中止，结束于第 "* ]] || e2e_fail "rec.txt replayed: $fast"
cp "$E2E_WORK/rec.txt" "$E2E_DIR/kept.txt"

# The terminal closed (SIGHUP): the same.
E2E_ARGS="play --record hup.txt map.txt 2" e2e_start "$bin" 200 60
e2e_wait_for "时间" 10
e2e_keys w j
e2e_until "the inputs written as they come" grep -q " 1p-fire$" "$E2E_WORK/hup.txt.part"
e2e_signal HUP
e2e_until "the program to end" test ! -e "/proc/$(e2e_pid)"
[ ! -e "$E2E_WORK/hup.txt.part" ] || e2e_fail "hup.txt.part left after SIGHUP"
whole_replay "$E2E_WORK/hup.txt" || e2e_fail "hup.txt after SIGHUP: $(cat "$E2E_WORK/hup.txt")"
grep -q " 1p-fire$" "$E2E_WORK/hup.txt" || e2e_fail "hup.txt lost its inputs"

# Killed outright, over the replay there (--force): rec.txt stays as it was, and the lines
# written so far are in rec.txt.part, which replays as a play cut off at its last input.
E2E_ARGS="play --record rec.txt --force map.txt 2" e2e_start_in_shell "$bin" 200 60
e2e_wait_for "时间" 10
e2e_keys w j
e2e_until "the inputs written as they come" grep -q " 1p-fire$" "$E2E_WORK/rec.txt.part"
e2e_signal KILL
e2e_wait_exit >/dev/null
cmp -s "$E2E_WORK/rec.txt" "$E2E_DIR/kept.txt" || e2e_fail "a killed recording changed rec.txt"
cut_off=$(cd "$E2E_WORK" && "$bin" play --replay rec.txt.part --fast) || e2e_fail "replaying rec.txt.part failed"
[[ $cut_off == "结果：中止，结束于第 "* ]] || e2e_fail "rec.txt.part replayed: $cut_off"
# The next recording beside it is refused until it is moved away.
(cd "$E2E_WORK" && "$bin" play --record rec.txt --force map.txt 2 2>"$E2E_DIR/err") && e2e_fail "recorded beside a .part"
grep -qF "rec.txt.part 已存在" "$E2E_DIR/err" || e2e_fail "refused beside a .part: $(cat "$E2E_DIR/err")"
echo "ok: play_record"
