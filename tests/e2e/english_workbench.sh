#!/usr/bin/env bash
# The editor's own texts in English under LANGUAGE=en, in a real terminal at 80 x 24 and at
# 200 x 60: the key help fills the 80 x 24 window and is whole at both sizes, the level list
# and its prompts, and the tools' messages in the status line.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

# The program started with LANGUAGE=en (the locale stays C.UTF-8: it only picks the encoding).
english="$E2E_DIR/quarvelo-en"
printf '#!/bin/sh\nLANGUAGE=en exec %q "$@"\n' "$(realpath "$1")" >"$english"
chmod +x "$english"

{ e2e_empty_record alpha; e2e_empty_record beta; } >"$E2E_WORK/map.txt"

for size in "80 24" "200 60"; do
  set -- "$1" $size
  E2E_ARGS=edit e2e_start "$english" "$2" "$3"
  e2e_wait_for "?=" 10
  # The key help: every line of the box, the last one on the window's last row at 80 x 24.
  e2e_keys '?'
  e2e_wait_for "Editor keys (any key closes this help)" 5
  shown=$(e2e_screen)
  for text in "Move the cursor (capitals and up/down arrows too)" \
              "Module: 0-4 terrain, 5/6 1p/2p, 7 enemy, 8/9 base" \
              "b, j fill, f: terrain only (empty, steel, brick, river, forest)"; do
    grep -qF -- "$text" <<<"$shown" || e2e_fail "$2 x $3: the help lacks '$text'"
  done
  if [ "$2" = 80 ]; then
    # The box over the small picture, from its first row to its last.
    [ "$(grep -c -- '+-\{66\}+' <<<"$shown")" = 3 ] || e2e_fail "80 x 24: the help's box has not its three rules"
    e2e_row 0 | grep -q -- '+-\{66\}+' || e2e_fail "80 x 24: the help's box does not start on the first row"
    e2e_row 23 | grep -q -- '+-\{66\}+' || e2e_fail "80 x 24: the help's box does not end on the last row"
  fi
  e2e_keys x
  # The level list, its filter prompt, and back.
  e2e_keys o
  e2e_wait_for "map.txt: 2 levels" 5
  e2e_wait_for " Open: w/s pick j open / filter" 5
  e2e_keys /
  e2e_wait_for "Filter (part of a name; Enter applies, empty line clears):" 5
  e2e_type be
  e2e_keys Enter
  e2e_wait_for 'Filter "be": 1 level (Esc clears)' 5
  e2e_keys Escape
  e2e_wait_for "Filter cleared" 5
  e2e_keys Escape
  # The tools: the brush on steel, a mark, the symmetry, undo with nothing to undo.
  e2e_keys u
  e2e_wait_for "Nothing to undo" 5
  e2e_keys 1 b
  e2e_wait_for "Brush on: each cell the cursor reaches takes the terrain" 5
  e2e_keys b v
  e2e_wait_for "Corner marked: j fill, y copy, x cut; v or Esc cancels" 5
  e2e_keys Escape g
  e2e_wait_for "Nothing copied yet: mark a rectangle with v, then y or x" 5
  e2e_keys m
  e2e_wait_for "Sym L/R: placing and erasing mirror too" 5
  e2e_keys p
  e2e_wait_for "[" 5
  e2e_keys 2 Enter
  [ "$(e2e_wait_exit)" = 0 ] || e2e_fail "$2 x $3: exit status"
done
echo "ok: the key help, the level list and its filter, and the tools' messages in English at 80 x 24 and 200 x 60"
