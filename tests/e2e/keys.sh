#!/usr/bin/env bash
# Escape sequences that never end, in a real terminal: after "ESC [" with nothing more (what
# Alt and '[' sends) and after a lone ESC, the next key still counts once the wait for the rest
# is over; Escape and a key sent together are both keys; a whole arrow sequence still is an arrow.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

# Waits until the menu arrow stands on entry $1 (1 to 3).
expect_arrow() {
  for _ in $(seq 100); do
    [[ "$(e2e_model_row $((3 + $1)))" == "     →"* ]] && return 0
    sleep 0.05
  done
  e2e_fail "the arrow is not on entry $1"
}

e2e_start "$1" 200 60
e2e_wait_for "退出游戏" 30
expect_arrow 1
# The time with nothing after these bytes is the input under test: the next key is sent once
# the program has read them and its wait for the rest is over (it waits for input without a
# time limit again), however long that takes here.
e2e_keys -H 1b 5b  # ESC [ and then nothing
e2e_settled
e2e_type s
expect_arrow 2
e2e_keys -H 1b     # a lone ESC: the Escape key, which the menu ignores
e2e_settled
e2e_type s
expect_arrow 3
e2e_keys Up
expect_arrow 2
e2e_keys Down
expect_arrow 3
# Escape and a key in one write, as Escape typed quickly before the key, or Alt and the key,
# send them: the Escape key (ignored) and then the key, which counts.
e2e_keys -H 1b 77  # ESC w
expect_arrow 2
e2e_keys -H 1b 1b 5b 42  # Escape, then the down arrow
expect_arrow 3
e2e_type j
status=$(e2e_wait_exit 15)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "ok: keys after an unfinished sequence, after a lone ESC and right after ESC count; arrows still work"
