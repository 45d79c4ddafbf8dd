#!/usr/bin/env bash
# `quarvelo edit` goes straight into the editor: what the shell showed before (here a screen
# full of text) is gone, beside and below the editor screen too.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

python3 -c 'print(("shell-text " * 20 + "\n") * 60, end="")' >"$E2E_DIR/before"
E2E_ARGS=edit e2e_start "$1" 200 60
e2e_wait_for "当前模块：" 10
e2e_screen | grep -qF "shell-text" && e2e_fail "the shell's text is still on the screen"
e2e_keys p
e2e_wait_for "请选择[" 5
e2e_keys 2 Enter
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "exit status"
echo "ok: edit clears what the shell showed"
