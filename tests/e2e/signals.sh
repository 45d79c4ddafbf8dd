#!/usr/bin/env bash
# Ways out by signal in a real terminal: Ctrl-C at the menu and SIGTERM during the title's
# pauses both give the terminal back as it was (settings, cursor) and end with 128 + signal.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

e2e_start "$1" 200 60
e2e_wait_for "退出游戏" 30
e2e_keys C-c
status=$(e2e_wait_exit)
[ "$status" = 130 ] || e2e_fail "Ctrl-C: exit status $status"
[ "$(e2e_stty_after)" = "$(e2e_stty_before)" ] || e2e_fail "Ctrl-C: terminal settings changed"
[ "$(e2e_cursor_flag)" = 1 ] || e2e_fail "Ctrl-C: cursor not visible"
[ "$(e2e_cursor)" = "0,7" ] || e2e_fail "Ctrl-C: cursor at $(e2e_cursor), not below the menu"

e2e_start "$1" 200 60
sleep 1  # inside the title banner, which only pauses
e2e_signal TERM
status=$(e2e_wait_exit 5)
[ "$status" = 143 ] || e2e_fail "SIGTERM: exit status $status"
[ "$(e2e_stty_after)" = "$(e2e_stty_before)" ] || e2e_fail "SIGTERM: terminal settings changed"
[ "$(e2e_cursor_flag)" = 1 ] || e2e_fail "SIGTERM: cursor not visible"
echo "ok: Ctrl-C and SIGTERM give the terminal back"
