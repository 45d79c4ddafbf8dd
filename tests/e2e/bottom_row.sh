#!/usr/bin/env bash
# A terminal exactly 176 x 44: the editor fills it and the choice prompt scrolls it, so the
# program's last line is the terminal's bottom row. Ended there by Ctrl-C, it leaves the cursor
# at the start of a fresh line below that text, with the text itself still in view.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

e2e_edit "$1" 176 44
e2e_keys p
e2e_wait_for "请选择[" 5
[ "$(e2e_row 43)" = "请选择[ ]" ] || e2e_fail "the prompt is not on the bottom row: '$(e2e_row 43)'"
e2e_keys C-c
status=$(e2e_wait_exit 5)
[ "$status" = 130 ] || e2e_fail "exit status $status"
[ "$(e2e_row 42)" = "请选择[ ]" ] || e2e_fail "the last line drawn is not right above the cursor: '$(e2e_row 42)'"
[ "$(e2e_cursor)" = "0,43" ] || e2e_fail "cursor at $(e2e_cursor), not at the start of the bottom row"
[ -z "$(e2e_row 43)" ] || e2e_fail "the bottom row is not free: '$(e2e_row 43)'"
[ "$(e2e_stty_after)" = "$(e2e_stty_before)" ] || e2e_fail "terminal settings changed"
echo "ok: ended on the bottom row, the shell starts on a line of its own"
