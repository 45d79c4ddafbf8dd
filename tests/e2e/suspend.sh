#!/usr/bin/env bash
# Suspended (SIGTSTP) and resumed (SIGCONT) in a real terminal, in the editor and at the choice
# prompt: while stopped the terminal is as it was found, with the cursor visible; after resuming,
# the screen comes back in full over whatever was drawn meanwhile, the cursor is hidden again
# (at the prompt: where the answer's echo goes), and keys and answers act.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

e2e_start "$1" 200 60
sleep 5  # idle through most of the banner instead of polling the screen
e2e_wait_for "退出游戏" 30
e2e_keys s
sleep 0.2
e2e_keys j
e2e_wait_for "当前模块：" 5
e2e_keys Right j d  # steel at row 0 column 0, the cursor one cell on
for _ in $(seq 100); do
  [[ $(e2e_model_row 2) == "|■＋"* ]] && break
  sleep 0.05
done
[[ $(e2e_model_row 2) == "|■＋"* ]] || e2e_fail "the edit before stopping"

# The process state, from the third field of /proc/PID/stat (T: stopped).
state() { sed 's/.*) //' "/proc/$(e2e_pid)/stat" | cut -d ' ' -f 1; }

# Stops the program, checks the terminal while it is stopped, draws over the screen as a shell
# would, resumes it and waits for the screen as it was before ($1 names the moment).
stop_and_resume() {
  local before tty
  before=$(e2e_screen)
  e2e_signal TSTP
  for _ in $(seq 100); do
    [ "$(state)" = T ] && break
    sleep 0.05
  done
  [ "$(state)" = T ] || e2e_fail "$1: the program did not stop"
  tty=$(e2e_tty)
  [ "$(stty -g <"$tty")" = "$(e2e_stty_before)" ] || e2e_fail "$1, stopped: terminal settings not given back"
  [ "$(e2e_cursor_flag)" = 1 ] || e2e_fail "$1, stopped: cursor not visible"
  printf '\033[H\033[2J$ jobs\r\n[1]+  Stopped\r\n' >"$tty"
  e2e_signal CONT
  for _ in $(seq 100); do
    [ "$(e2e_screen)" = "$before" ] && break
    sleep 0.05
  done
  [ "$(e2e_screen)" = "$before" ] || e2e_fail "$1, resumed: the screen did not come back in full"
  [ "$(e2e_cursor_flag)" = 0 ] || e2e_fail "$1, resumed: cursor visible"
}

stop_and_resume editor

e2e_keys d j d  # steel two cells on, the cursor past it
for _ in $(seq 100); do
  [[ $(e2e_model_row 2) == "|■  ■＋"* ]] && break
  sleep 0.05
done
[[ $(e2e_model_row 2) == "|■  ■＋"* ]] || e2e_fail "resumed: keys do not act"
e2e_keys p
e2e_wait_for "请选择[" 5
sleep 0.2
stop_and_resume "choice prompt"
[ "$(e2e_cursor)" = "7,44" ] || e2e_fail "choice prompt, resumed: cursor at $(e2e_cursor), not between the brackets"
e2e_keys 2 Enter
e2e_wait_for "退出游戏" 5
e2e_keys s
sleep 0.2
e2e_keys j
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"
[ "$(e2e_stty_after)" = "$(e2e_stty_before)" ] || e2e_fail "terminal settings changed"
echo "ok: stopped and resumed in the editor and at the choice prompt"
