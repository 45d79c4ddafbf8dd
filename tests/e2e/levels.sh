#!/usr/bin/env bash
# Levels come back, in a real terminal (tmux):
# 1. records made by the editor (stale fields of erased and earlier tanks included) are opened
#    with `quarvelo edit map.txt N` and saved again: the new record's 16 lines after its name
#    are record N's, byte for byte;
# 2. `o` in the editor opens a record from the list, which saves back the same way;
# 3. after kill -9 in the editor, `quarvelo edit --recover` opens the level as it was at the
#    last change: saved, it is the record of the same keys saved normally.
# Usage: levels.sh path/to/quarvelo
set -euo pipefail
bin=$(realpath "$1")
. "$(dirname "$0")/lib.sh"
export XDG_STATE_HOME="$E2E_DIR/state" LANG=C.UTF-8  # the script counts characters, not bytes

# The 16 lines after the name of record N (1 the first, -1 the last) of map.txt.
record_body() {
  python3 - "$E2E_WORK/map.txt" "$1" <<'EOF'
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")[1:]
records = [lines[i:i + 17] for i in range(0, len(lines), 17)]
sys.stdout.buffer.write(b"\r\n".join(records[int(sys.argv[2]) - (int(sys.argv[2]) > 0)][1:]))
EOF
}
records() { python3 -c 'import sys; print((open(sys.argv[1], "rb").read().count(b"\r\n") - 0) // 17)' "$E2E_WORK/map.txt"; }

wait_exit_ok() {
  local status
  status=$(e2e_wait_exit 20)
  [ "$status" = 0 ] || e2e_fail "the program ended with status $status"
}

save_as() {
  e2e_wait_for "请选择["
  e2e_save "$1"
}

right() { for _ in $(seq "$1"); do e2e_keys Right; done; }
keys() { for k in "$@"; do e2e_keys "$k"; done; }

# --- Records made by the editor. The program with its menu: two runs in one process, so the
# second record keeps the first run's player tank as a stale record.
E2E_ARGS="" e2e_start "$bin" 180 52
e2e_wait_for "编辑关卡" 20
e2e_keys s
e2e_wait_model_row 5 "     →编辑关卡"
e2e_keys j
e2e_wait_for "当前模块："
right 1; keys j d j                  # steel at (0,0) and (0,1)
right 4; keys s s s d d j            # player 1 at (3,3)
right 2; for _ in $(seq 10); do e2e_keys d; done; keys j    # an enemy at (3,13)
for _ in $(seq 10); do e2e_keys s; done; keys j             # an enemy at (13,13)
right 1; keys s j                    # base 0 at (14,13), under the enemy: off the level
e2e_wait_for "当前模块：1p基地"
keys p
save_as first
e2e_wait_for "已保存！"
e2e_wait_model_row 5 "     →编辑关卡"
keys j
e2e_wait_for "当前模块："
right 2; keys j p                    # brick at (0,0)
save_as second
e2e_wait_for "已保存！"
e2e_wait_model_row 5 "     →编辑关卡"
keys s
e2e_wait_model_row 6 "     →退出游戏"
keys j
wait_exit_ok

# A record of `quarvelo edit`: a player and an enemy placed and erased again.
e2e_edit "$bin" 180 52
right 6; keys s s d j k              # player 2 at (2,1), erased
right 1; for _ in $(seq 5); do e2e_keys d; done; keys j k   # an enemy at (2,6), erased
e2e_wait_for "当前模块：敌"
keys p
save_as third
wait_exit_ok
[ "$(records)" = 3 ] || e2e_fail "map.txt holds $(records) records, not 3"
[ "$(record_body 2 | head -1)" = $'0 0 0 0 5 3 3 0\r' ] || e2e_fail "no stale player 1 in record 2"

# --- 1. Each record opened by number and saved again.
for n in 1 2 3 -1; do
  before=$(records)
  target=$n
  [ "$n" -gt 0 ] || target=$((before + n + 1))
  E2E_ARGS="map.txt $n" e2e_edit "$bin" 180 52
  # The editor at once, on that level: cursor top-left, module 0.
  [ "$(e2e_model_row 7 | sed 's/.*|//')" = "↑" ] || e2e_fail "module pointer not at module 0"
  keys p
  save_as "again$n"
  wait_exit_ok
  [ "$(records)" = $((before + 1)) ] || e2e_fail "edit $n: no record appended"
  cmp <(record_body "$target") <(record_body -1) || e2e_fail "edit map.txt $n: the record differs"
done

# --- 2. 'o' opens the first record from the list. Every session so far ended through its
# dialog, which took its recovery file away: nothing recovered heads the list.
[ -z "$(ls "$XDG_STATE_HOME"/quarvelo/ 2>/dev/null)" ] || e2e_fail "recovery files left by sessions that ended: $(ls "$XDG_STATE_HOME"/quarvelo/)"
E2E_ARGS="map.txt" e2e_edit "$bin" 180 52
keys o
e2e_wait_for "打开关卡"
first_marked() { row=$(e2e_model_row 4); [ "${row:0:15}" = "|→     1  first" ]; }
e2e_until "the first record marked" first_marked
keys j
e2e_wait_for "当前模块："
# Steel at (0,1) beside the cursor, player 1's barrel at (1,3) and its body.
row=$(e2e_model_row 2)
[ "${row:0:3}" = "|＋■" ] || e2e_fail "the opened level's row 0"
row=$(e2e_model_row 4)
[ "${row:0:8}" = "|    □□□" ] || e2e_fail "the opened level's row 2"
keys p
save_as opened
wait_exit_ok
cmp <(record_body 1) <(record_body -1) || e2e_fail "the level opened with o differs from record 1"

# --- 3. kill -9 in the middle of editing, then --recover.
edit_keys() {
  right 1; keys j s j                # steel at (0,0) and (1,0)
  right 6; keys s s s d d d d j      # an enemy at (4,4)
  right 3; keys d j                  # base 2 at (4,5), under the enemy
  e2e_wait_for "当前模块：敌基地"
}
e2e_edit "$bin" 180 52
edit_keys
keys p
save_as reference
wait_exit_ok

e2e_edit "$bin" 180 52
edit_keys
# The last change reaches the recovery file on its own thread: wait for it, then kill.
recovery=$(ls "$XDG_STATE_HOME"/quarvelo/*.txt)
e2e_until "the last change in the recovery file" grep -q $'^4 5 0\r$' "$recovery"
kill -9 "$(e2e_pid)"
e2e_wait_exit >/dev/null
E2E_ARGS="--recover" e2e_edit "$bin" 180 52
keys p
save_as recovered
wait_exit_ok
cmp <(record_body -2) <(record_body -1) || e2e_fail "the recovered level differs from the one saved normally"

# Nothing to recover for another file: one line, status 2.
set +e
"$bin" edit --recover "$E2E_WORK/other.txt" 2>"$E2E_DIR/err"
status=$?
set -e
[ "$status" = 2 ] && [ "$(wc -l <"$E2E_DIR/err")" = 1 ] || e2e_fail "--recover with nothing to recover: $status $(cat "$E2E_DIR/err")"
echo "ok: levels round-trip, open and recover ($(records) records)"
