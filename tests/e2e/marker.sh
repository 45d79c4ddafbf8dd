#!/usr/bin/env bash
# The default program in English with the marker catalog (QUARVELO_MARKER), LANGUAGE=en, in tmux
# at 80 x 24 and 200 x 60: the menu, the editor, its help, a refusal, a play, the list, a save,
# the menu's play, then list, check on a damaged file, show, --help and a usage error. Every
# text through the catalog shows as a marker; the test lists each line still Chinese (level
# names and the field's glyphs aside) and fails when there is any.
# Usage: marker.sh path/to/quarvelo (QUARVELO_MARKER: path/to/quarvelo_marker)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
[ -x "${QUARVELO_MARKER:-}" ] || { echo "skipped: QUARVELO_MARKER is not set"; exit 77; }

english="$E2E_DIR/marker-english"
printf '#!/bin/sh\nLANGUAGE=en exec "%s" "$@"\n' "$(realpath "$QUARVELO_MARKER")" >"$english"
chmod +x "$english"
shots="$E2E_DIR/screens"
: >"$shots"
shot() { { echo "--- $1"; e2e_screen; } >>"$shots"; }
# Each step: the keys, then the screen once the program waits for the next (a play waits with a
# time limit: its clock runs).
step() {
  local what=$1
  shift
  [ $# -gt 0 ] && e2e_keys "$@"
  e2e_idle
  shot "$what"
}

for size in "80 24" "200 60"; do
  # shellcheck disable=SC2086
  set -- $size
  rm -f "$E2E_WORK/map.txt"
  e2e_start "$english" "$1" "$2"
  e2e_settled
  shot "menu $size"
  step "editor" s j
  step "help" ?
  step "help closed" Space
  step "refusal" 8 j j
  step "player" 5 s s d j
  step "mark" v
  step "mark dropped" Escape
  step "play" t
  step "play ended" q
  step "list" o
  step "list closed" Escape
  step "dialog" p
  e2e_keys 1 Enter
  e2e_settled
  shot "name prompt"
  e2e_type mk
  step "saved" Enter
  step "menu's play" w j
  step "play left" Escape
  step "menu again" Escape
done

printf 'broken' >"$E2E_WORK/damaged.txt"
bin=$english
cd "$E2E_WORK"
for words in "list" "check damaged.txt" "show 1" "list nosuch.txt" "--help" "nosuchcommand" "rm 9"; do
  # shellcheck disable=SC2086
  e2e_run $words
  { echo "--- quarvelo $words"; echo "$out"; echo "$err"; } >>"$shots"
done

found=0
left=$(python3 "$here/chinese_left.py" "$shots" -- mk) || found=$?
if [ "$found" = 1 ]; then
  echo "Chinese left in English (every line once):" >&2
  echo "$left" >&2
  exit 1
fi
[ "$found" = 0 ] || e2e_fail "the scan for Chinese failed ($found)"
echo "ok: no Chinese left on the screens and in the output in English"
