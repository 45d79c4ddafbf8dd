#!/usr/bin/env bash
# Recovery that never overwrites a crash, in a real terminal (tmux):
# 1. two editors on one map.txt, killed with kill -9 at random moments after some changes of
#    their own: `quarvelo edit --recover` lists both levels, --recover=N opens one, the other
#    is then opened alone; saved, map.txt holds both; no temporary file is left;
# 2. SIGTERM (and Ctrl-C, and the terminal closed) right after a change: the change is in the
#    recovery file every time, even from the program whose recovery files take a quarter of a
#    second to be written ($QUARVELO_SLOW_SAVE); `--recover --discard` throws it away;
# 3. a recovered level waits for the user: --recover=0 and --recover=x are refused with nothing
#    thrown away; --recover=1 says on the status line that it opened the recovered level; answered 2, the dialog
#    asks before it throws the level away, and a key other than y keeps it for the next run;
#    a save that fails offers to go back to the editor, which comes back whole.
# Usage: recovery.sh path/to/quarvelo
set -euo pipefail
bin=$(realpath "$1")
. "$(dirname "$0")/lib.sh"
export XDG_STATE_HOME="$E2E_DIR/state" LANG=C.UTF-8
state="$XDG_STATE_HOME/quarvelo"

# The second editor, in a tmux session of its own.
start_second() {
  rm -f "$E2E_DIR/pid2"
  cat >"$E2E_DIR/run2.sh" <<EOF
cd '$E2E_WORK'
bash -c 'echo \$\$ >"$E2E_DIR/pid2"; exec env -u LC_ALL -u LC_CTYPE LANG=C.UTF-8 "$bin" edit'
exec sleep 3600
EOF
  _e2e_tmux kill-session -t e2e2 2>/dev/null || true
  _e2e_tmux new-session -d -s e2e2 -x 180 -y 52 "bash '$E2E_DIR/run2.sh'"
}
# The program run from the folder of map.txt, outside the terminal.
here() { (cd "$E2E_WORK" && "$bin" "$@"); }
keys2() { _e2e_tmux send-keys -t e2e2 "$@"; }
wait_for2() {
  for _ in $(seq 300); do
    _e2e_tmux capture-pane -p -t e2e2 | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  e2e_fail "the second editor never showed '$1'"
}
# A random pause of up to $1 hundredths of a second.
pause_random() { sleep "0.$(printf '%02d' $((RANDOM % $1)))"; }
kill_and_wait() {
  local pid=$1
  kill -9 "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.05; done
  e2e_fail "process $pid did not end"
}

# --- 1. Two editors on one file, killed at random moments.
rounds=4
for round in $(seq $rounds); do
  E2E_ARGS="edit" e2e_start "$bin" 180 52
  start_second
  e2e_wait_for "当前模块："
  wait_for2 "当前模块："
  # The first editor draws steel along row 0, the second brick along row 2.
  e2e_keys Right
  keys2 Right Right s s
  e2e_wait_for "当前模块：钢"
  wait_for2 "当前模块：砖"
  e2e_keys j d
  keys2 j d
  # The first change of each is on its screen (and so made); more follow, then the kills
  # come at random moments, in random order, while the editors may still be handling them.
  e2e_wait_for "|■ ＋"
  wait_for2 "田＋"
  for _ in $(seq $((RANDOM % 6))); do e2e_keys j d; done
  for _ in $(seq $((RANDOM % 6))); do keys2 j d; done
  pause_random 30
  if [ $((RANDOM % 2)) = 0 ]; then
    kill_and_wait "$(e2e_pid)"; pause_random 20; kill_and_wait "$(cat "$E2E_DIR/pid2")"
  else
    kill_and_wait "$(cat "$E2E_DIR/pid2")"; pause_random 20; kill_and_wait "$(e2e_pid)"
  fi
  here edit --recover >"$E2E_DIR/list" || e2e_fail "--recover with two levels: status $?"
  grep -qF "map.txt 有 2 个恢复的关卡" "$E2E_DIR/list" || e2e_fail "round $round: not two levels: $(cat "$E2E_DIR/list")"
  grep -qE "钢 [1-9][0-9]*  砖 0  " "$E2E_DIR/list" || e2e_fail "round $round: the steel level is missing: $(cat "$E2E_DIR/list")"
  grep -qE "钢 0  砖 [1-9][0-9]*  " "$E2E_DIR/list" || e2e_fail "round $round: the brick level is missing: $(cat "$E2E_DIR/list")"
  [ $round = $rounds ] && break
  here edit --recover --discard >"$E2E_DIR/out" || e2e_fail "--discard: status $?"
  grep -qF "已丢弃 2 个恢复的关卡" "$E2E_DIR/out" || e2e_fail "--discard said: $(cat "$E2E_DIR/out")"
done

# The last round's two levels, opened one after the other and saved.
E2E_ARGS="edit --recover=2" e2e_start "$bin" 180 52
e2e_wait_for "当前模块："
e2e_keys p
e2e_wait_for "请选择["
e2e_keys 1 Enter
e2e_wait_for "请输入地图名："
e2e_type second
e2e_keys Enter
[ "$(e2e_wait_exit 20)" = 0 ] || e2e_fail "the editor on --recover=2 did not end well"
E2E_ARGS="edit --recover" e2e_start "$bin" 180 52   # one left: opened at once
e2e_wait_for "当前模块："
e2e_keys p
e2e_wait_for "请选择["
e2e_keys 1 Enter
e2e_wait_for "请输入地图名："
e2e_type first
e2e_keys Enter
[ "$(e2e_wait_exit 20)" = 0 ] || e2e_fail "the editor on --recover did not end well"
here list >"$E2E_DIR/saved" || e2e_fail "list: status $?"
[ "$(grep -cE '^ *[12] ' "$E2E_DIR/saved")" = 2 ] || e2e_fail "map.txt does not hold two records: $(cat "$E2E_DIR/saved")"
set +e
here edit --recover 2>/dev/null
status=$?
set -e
[ "$status" = 2 ] || e2e_fail "both levels were opened, yet --recover finds more (status $status)"
leftover=$(ls "$state")
[ -z "$leftover" ] || e2e_fail "files left in the state folder: $leftover"

# --- 2. A signal right after a change never loses it.
slow=${QUARVELO_SLOW_SAVE:-$(dirname "$bin")/tests/quarvelo_slow_save}
tries=0
for how in $(printf 'TERM %.0s' $(seq 20)) INT INT INT HUP HUP HUP; do
  tries=$((tries + 1))
  E2E_ARGS="edit" e2e_start "$([ $((tries % 2)) = 0 ] && echo "$slow" || echo "$bin")" 180 52
  e2e_wait_for "当前模块："
  e2e_keys Right
  e2e_wait_for "当前模块：钢"
  e2e_keys j d
  # The moment the change is on the screen, the program is ended.
  for _ in $(seq 400); do
    e2e_screen | grep -qF "|■ ＋" && break
  done
  case $how in
    INT) e2e_keys C-c ;;
    HUP) _e2e_tmux kill-session -t e2e ;;
    *) e2e_signal "$how" ;;
  esac
  pid=$(e2e_pid)
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && e2e_fail "SIG$how did not end the program"
  record=$(ls "$state"/*.txt 2>/dev/null || true)
  [ -n "$record" ] || e2e_fail "try $tries (SIG$how): no recovery file"
  terrain=$(tail -n 1 "$record" | cut -c1-4)
  [ "$terrain" = " 1 0" ] || e2e_fail "try $tries (SIG$how): the change was lost (terrain starts '$terrain')"
  if [ $tries = 1 ]; then
    set +e
    here edit --recover=2 2>"$E2E_DIR/err"
    status=$?
    set -e
    [ "$status" = 2 ] && grep -qF "没有第 2 个恢复的关卡（共 1 个）" "$E2E_DIR/err" ||
      e2e_fail "--recover=2 of one: $status $(cat "$E2E_DIR/err")"
  fi
  here edit --recover --discard >/dev/null || e2e_fail "--discard after try $tries"
done
# --- 3. A recovered level waits for the user.
E2E_ARGS="edit" e2e_start "$bin" 180 52
e2e_wait_for "当前模块："
e2e_keys Right
e2e_wait_for "当前模块：钢"
e2e_keys j d
e2e_wait_for "|■ ＋"
records() { ls "$state"/*.txt 2>/dev/null | wc -l; }
# The copy is written on a thread of its own: a kill is only a crash after a change once the
# copy holds that change.
kept_change() { [ "$(records)" = 1 ] && [ "$(tail -n 1 "$state"/*.txt | cut -c1-4)" = " 1 0" ]; }
e2e_until "the recovery file to hold the steel" kept_change
kill_and_wait "$(e2e_pid)"
[ "$(records)" = 1 ] || e2e_fail "the killed editor left $(records) recovery files"
for choice in 0 x; do
  set +e
  here edit --recover=$choice --discard >/dev/null 2>"$E2E_DIR/err"
  status=$?
  set -e
  [ "$status" = 2 ] || e2e_fail "--recover=$choice --discard: status $status"
  [ "$(records)" = 1 ] || e2e_fail "--recover=$choice --discard threw the level away"
done
grep -qF "没有第 0 个" "$E2E_DIR/err" && e2e_fail "--recover=x was taken for a number: $(cat "$E2E_DIR/err")"
grep -qF "必须是从 1 起的数字，而不是 x" "$E2E_DIR/err" || e2e_fail "--recover=x said: $(cat "$E2E_DIR/err")"
set +e
here edit --recover=0 2>"$E2E_DIR/err"
status=$?
set -e
[ "$status" = 2 ] && grep -qF "没有第 0 个恢复的关卡（共 1 个）" "$E2E_DIR/err" ||
  e2e_fail "--recover=0: status $status, $(cat "$E2E_DIR/err")"

# Opened, answered 2 and kept with another key: still there for the next run, which says so.
E2E_ARGS="edit --recover=1" e2e_start "$bin" 180 52
e2e_wait_for "已打开恢复的关卡，最后修改于"
e2e_screen | grep -qF "未正常结束" && e2e_fail "the opened level is called a crash"
e2e_keys p
e2e_wait_for "请选择["
e2e_keys 2 Enter
e2e_wait_for "不保存将丢弃恢复的关卡？按 y 丢弃，其他键保留"
e2e_keys n
[ "$(e2e_wait_exit 20)" = 0 ] || e2e_fail "keeping the recovered level did not end well"
[ "$(records)" = 1 ] || e2e_fail "the kept level's file is gone"
E2E_ARGS="edit" e2e_start "$bin" 180 52
e2e_wait_for "有保留的恢复关卡，最后修改于"
e2e_keys p
e2e_wait_for "请选择["
e2e_keys 2 Enter
[ "$(e2e_wait_exit 20)" = 0 ] || e2e_fail "the editor beside a kept level did not end well"

# A save that fails, back to the editor and on: the kept level opened, map.txt turned into a
# folder under it; then thrown away with y.
E2E_ARGS="edit --recover" e2e_start "$bin" 180 52
e2e_wait_for "已打开恢复的关卡"
mv "$E2E_WORK/map.txt" "$E2E_WORK/map.txt.kept"
mkdir "$E2E_WORK/map.txt"
e2e_keys p
e2e_wait_for "请选择["
e2e_keys 1 Enter
e2e_wait_for "请输入地图名："
e2e_type back
e2e_keys Enter
e2e_wait_for "3.返回编辑"
e2e_screen | grep -qF "保存失败：" || e2e_fail "the failed save said nothing"
e2e_keys 3 Enter
e2e_wait_for "关卡还没有保存：p 再次保存"
e2e_screen | grep -qE "保存失败|请选择" && e2e_fail "the dialog's lines stayed on the editor screen"
e2e_keys d
e2e_wait_for "|■ ＋"   # the level as it was: the steel under the cursor, seen once it moves
[ "$(records)" = 1 ] || e2e_fail "the recovery file went while the level was back in the editor"
rmdir "$E2E_WORK/map.txt"
mv "$E2E_WORK/map.txt.kept" "$E2E_WORK/map.txt"
e2e_keys p
e2e_wait_for "请选择["
e2e_keys 2 Enter
e2e_wait_for "不保存将丢弃恢复的关卡？"
e2e_keys y
[ "$(e2e_wait_exit 20)" = 0 ] || e2e_fail "throwing the recovered level away did not end well"
leftover=$(ls "$state")
[ -z "$leftover" ] || e2e_fail "files left after y: $leftover"

echo "ok: $rounds rounds of two editors killed at random, $tries signals right after a change, a recovered level kept and thrown away"
