#!/usr/bin/env bash
# Suspended and resumed in a real terminal, as a job of an interactive shell: Ctrl-Z and `fg` in
# the editor and at the choice prompt. While stopped the shell has the terminal,
# with the cursor visible; after resuming, the screen comes back in full over whatever was
# drawn meanwhile, the cursor is hidden again (at the prompt: where the answer's echo goes), and
# keys and answers act. Then, started without job control (where the system discards a stop),
# Ctrl-Z leaves the program running: it is never frozen.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

# Whether field row 0 starts with $1.
row0_starts() { [[ $(e2e_model_row 2) == "$1"* ]]; }

E2E_ARGS=edit e2e_start_in_shell "$1" 200 60
e2e_wait_for "当前模块："
e2e_keys Right j d  # steel at row 0 column 0, the cursor one cell on
e2e_until "the edit before stopping" row0_starts "|■＋"

# The process state, from the third field of /proc/PID/stat (T: stopped).
state() { sed 's/.*) //' "/proc/$(e2e_pid)/stat" | cut -d ' ' -f 1; }
stopped() { [ "$(state)" = T ]; }
screen_is() { [ "$(e2e_screen)" = "$1" ]; }

# Stops the program, checks the terminal while it is stopped, draws over the screen as a shell
# would, resumes it and waits for the screen as it was before ($1 names the moment; $2 is "keys"
# for Ctrl-Z and fg at the shell, "signals" for SIGTSTP and SIGCONT; $3 the mouse modes after).
stop_and_resume() {
  local before tty
  before=$(e2e_screen)
  if [ "$2" = keys ]; then e2e_keys C-z; else e2e_signal TSTP; fi
  e2e_until "$1: the program to stop" stopped
  tty=$(e2e_tty)
  # The shell has the terminal now (its own line editor sets it as it likes), and says so.
  e2e_wait_for "Stopped" 5
  [ "$(e2e_cursor_flag)" = 1 ] || e2e_fail "$1, stopped: cursor not visible"
  [ "$(e2e_mouse_modes)" = 000 ] || e2e_fail "$1, stopped: mouse reports on: $(e2e_mouse_modes)"
  printf '\033[H\033[2J$ jobs\r\n[1]+  Stopped\r\n' >"$tty"
  if [ "$2" = keys ]; then
    e2e_type fg
    e2e_keys Enter
  else
    e2e_signal CONT
  fi
  e2e_until "$1, resumed: the screen to come back in full" screen_is "$before"
  [ "$(e2e_cursor_flag)" = 0 ] || e2e_fail "$1, resumed: cursor visible"
  [ "$(e2e_mouse_modes)" = "$3" ] || e2e_fail "$1, resumed: mouse modes $(e2e_mouse_modes), not $3"
}

stop_and_resume editor keys 111

e2e_keys d j d  # steel two cells on, the cursor past it
e2e_until "resumed: keys to act" row0_starts "|■  ■＋"
e2e_keys p
e2e_wait_for "请选择[" 5
at_answer() { [ "$(e2e_cursor)" = "7,44" ]; }
e2e_until "the cursor between the brackets" at_answer
stop_and_resume "choice prompt" keys 000
[ "$(e2e_cursor)" = "7,44" ] || e2e_fail "choice prompt, resumed: cursor at $(e2e_cursor), not between the brackets"
e2e_keys 2 Enter
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"
[ "$(e2e_stty_after)" = "$(e2e_stty_before)" ] || e2e_fail "terminal settings changed"

# Without job control: the stop is discarded and the program goes on, its screen drawn again.
e2e_edit "$1" 200 60
before=$(e2e_screen)
# Ctrl-Z, then a key: once the key has acted (the next module), the Ctrl-Z before it has been
# taken, and the key after that one (back to module 0) gives the screen as before.
e2e_keys C-z Right
e2e_wait_for "当前模块：钢"
[ "$(state)" != T ] || e2e_fail "without job control: the program is stopped for good"
e2e_keys Left
e2e_until "without job control: the screen as before" screen_is "$before"
[ "$(e2e_cursor_flag)" = 0 ] || e2e_fail "without job control: cursor visible"
e2e_keys Right j p
e2e_wait_for "请选择[" 5
e2e_keys 2 Enter
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "without job control: exit status $status"
[ "$(e2e_stty_after)" = "$(e2e_stty_before)" ] || e2e_fail "without job control: terminal settings changed"
echo "ok: stopped and resumed in the editor and at the choice prompt; never frozen without job control"
