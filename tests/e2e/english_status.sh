#!/usr/bin/env bash
# The status line in English under LANGUAGE=en, in a real terminal at 80 x 24 and at 200 x 60:
# the reasons of refused keys (a step against the edge, a tank centre out of range, a player
# placed twice, k beside a centre), what lies under the cursor and the counts.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

english="$E2E_DIR/quarvelo-en"
printf '#!/bin/sh\nLANGUAGE=en exec %q "$@"\n' "$(realpath "$1")" >"$english"
chmod +x "$english"

for size in "80 24" "200 60"; do
  set -- "$1" $size
  E2E_ARGS=edit e2e_start "$english" "$2" "$3"
  e2e_wait_for "?=help" 10
  e2e_wait_for "0,0    empty" 5
  e2e_keys w
  e2e_wait_for "Already at the top row" 5
  e2e_keys 5 j
  e2e_wait_for "Tank centre: rows 2-38, columns 1-73" 5
  e2e_keys s s d j
  e2e_wait_for "2,1    1p centre" 5
  e2e_wait_for "1p --  enemies 0/10  bases -- -- --" 5
  e2e_keys j
  e2e_wait_for "Already placed: 1p" 5
  e2e_keys d k
  e2e_wait_for "2,2    1p body  Press k on the tank's centre" 5
  e2e_keys p
  e2e_wait_for "[" 5
  e2e_keys 2 Enter
  [ "$(e2e_wait_exit)" = 0 ] || e2e_fail "$2 x $3: exit status"
done
echo "ok: the status line's reasons, the cell under the cursor and the counts in English at 80 x 24 and 200 x 60"
