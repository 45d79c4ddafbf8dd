#!/usr/bin/env bash
# --classic is the program's Chinese whatever the environment and the catalog: the program with
# the marker catalog (QUARVELO_MARKER) under LANGUAGE=en shows screen for screen what the program
# shows with no language set, through the banner, the menu, the editor, a save and the quit,
# and writes the same map.txt; its --help and a usage error print the same bytes.
# Usage: marker_classic.sh path/to/quarvelo (QUARVELO_MARKER: path/to/quarvelo_marker)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
[ -x "${QUARVELO_MARKER:-}" ] || { echo "skipped: QUARVELO_MARKER is not set"; exit 77; }

# The marker program in English, as the user would start it.
english="$E2E_DIR/marker-english"
printf '#!/bin/sh\nLANGUAGE=en exec "%s" "$@"\n' "$(realpath "$QUARVELO_MARKER")" >"$english"
chmod +x "$english"

# One run through the classic program; its screens in $E2E_DIR/$2.screens, its map.txt beside.
classic_run() {
  local bin=$1 name=$2 shots="$E2E_DIR/$2.screens"
  : >"$shots"
  shot() { { echo "--- $1"; e2e_screen; } >>"$shots"; }
  rm -f "$E2E_WORK/map.txt"
  E2E_ARGS=--classic e2e_start "$bin" 180 52
  e2e_wait_for "退出游戏" 30
  e2e_idle
  shot menu
  e2e_keys s j
  e2e_wait_for "当前模块："
  e2e_idle
  shot editor
  e2e_keys Right d j
  e2e_idle
  shot placed
  e2e_keys p
  e2e_wait_for "请选择["
  shot dialog
  e2e_save mk
  e2e_wait_for "已保存！"
  e2e_wait_for "退出游戏"
  e2e_idle
  shot "menu again"
  e2e_keys w w j
  [ "$(e2e_wait_exit)" = 0 ] || e2e_fail "$name: exit status"
  shot quit
  cp "$E2E_WORK/map.txt" "$E2E_DIR/$name.map"
}

classic_run "$1" plain
classic_run "$english" marker
diff "$E2E_DIR/plain.screens" "$E2E_DIR/marker.screens" || e2e_fail "the classic screens differ under the marker catalog in English"
cmp "$E2E_DIR/plain.map" "$E2E_DIR/marker.map" || e2e_fail "map.txt differs under the marker catalog in English"

for words in "--classic --help" "--classic nosuchcommand" "--classic list --bad"; do
  bin=$1
  # shellcheck disable=SC2086
  e2e_run $words
  plain="$out|$err|$status"
  bin=$english
  # shellcheck disable=SC2086
  e2e_run $words
  [ "$out|$err|$status" = "$plain" ] || e2e_fail "quarvelo $words: the marker program in English printed
$out|$err|$status
instead of
$plain"
done
echo "ok: --classic shows and writes the same bytes under the marker catalog in English"
