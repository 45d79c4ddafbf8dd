#!/usr/bin/env bash
# An installed program in a real terminal (tmux), started in an empty folder as a user starts it
# in the folder of their levels: with no title.txt there the built-in picture slides by, the
# menu follows, s s j quits with status 0, and the folder is still empty afterwards.
# Usage: run_installed.sh path/to/installed/quarvelo
set -euo pipefail
. "$(dirname "$0")/../e2e/lib.sh"

e2e_start "$1" 180 46
e2e_wait_for "■" 10  # only a picture, the built-in one here, draws steel in the banner
e2e_wait_for "退出游戏" 20
e2e_keys s s j
status=$(e2e_wait_exit 15)
[ "$status" = 0 ] || e2e_fail "exit status $status"
[ "$(e2e_model_row 6)" = "     →退出游戏" ] || e2e_fail "the arrow is not on the third entry"
left=$(ls -A "$E2E_WORK")
[ -z "$left" ] || e2e_fail "the program left files in the folder: $left"
echo "ok: built-in picture, menu, quit with status 0, nothing written"
