#!/usr/bin/env bash
# Ways out by signal in a real terminal, as a table of signal x moment: SIGINT (typed as
# Ctrl-C), SIGTERM and SIGHUP during the title banner, in the menu, in the editor, at the choice
# prompt, at the name prompt, in the middle of writing a record, and while another program's
# save holds the lock; every other signal that ends a program by default (SIGQUIT typed as
# Ctrl-\\, SIGUSR1, ...) in the editor and at the name prompt. Every way out gives the terminal back as it was (settings, cursor
# visible, mouse reports off), ends with 128 + signal, and leaves map.txt holding only whole records: the one it
# held before, plus the new one whole when the signal came in the middle of writing it.
# The cases run at once, each in a tmux server of its own; the slow-save program
# ($QUARVELO_SLOW_SAVE, built next to the program) writes its records slowly enough to be hit.
# Usage: signals.sh path/to/quarvelo
set -euo pipefail

signals="INT TERM HUP"
moments="banner menu editor choice name save lock"
other_signals="QUIT USR1 USR2 ALRM PIPE XCPU VTALRM PROF IO PWR"
other_moments="editor name"

# Whether the table has the case of signal $1 at moment $2.
has_case() {
  case " $signals " in *" $1 "*) return 0 ;; esac
  case " $other_moments " in *" $2 "*) return 0 ;; esac
  return 1
}

if [ "${1:-}" != --case ]; then
  bin=$(realpath "$1")
  slow=${QUARVELO_SLOW_SAVE:-$(dirname "$bin")/tests/quarvelo_slow_save}
  [ -x "$slow" ] || { echo "FAIL: no slow-save program at $slow" >&2; exit 1; }
  logs=$(mktemp -d)
  trap 'rm -rf "$logs"' EXIT
  for sig in $signals $other_signals; do
    for moment in $moments; do
      has_case "$sig" "$moment" || continue
      bash "$0" --case "$bin" "$slow" "$sig" "$moment" >"$logs/$sig.$moment" 2>&1 &
    done
  done
  failed=0
  for job in $(jobs -p); do wait "$job" || failed=1; done
  printf '%-8s' moment; for sig in $signals $other_signals; do printf '%-7s' "$sig"; done; echo
  for moment in $moments; do
    printf '%-8s' "$moment"
    for sig in $signals $other_signals; do
      if ! has_case "$sig" "$moment"; then
        printf '%-7s' -
      elif grep -q '^ok$' "$logs/$sig.$moment"; then
        printf '%-7s' ok
      else
        printf '%-7s' FAIL
      fi
    done
    echo
  done
  if [ $failed -ne 0 ]; then
    for log in "$logs"/*; do
      grep -q '^ok$' "$log" || { echo "--- ${log##*/}:"; cat "$log"; }
    done
    exit 1
  fi
  exit 0
fi

# One case: --case BIN SLOW SIG MOMENT
bin=$2 slow=$3 sig=$4 moment=$5
. "$(dirname "$0")/lib.sh"

e2e_empty_record old >"$E2E_WORK/map.txt"
old_size=$(stat -c %s "$E2E_WORK/map.txt")
e2e_empty_record new >"$E2E_DIR/new"
new_size=$(stat -c %s "$E2E_DIR/new")
cp "$E2E_WORK/map.txt" "$E2E_DIR/expected"

[ "$moment" = save ] && bin=$slow
case $moment in
  banner)
    e2e_start "$bin" 200 60
    e2e_wait_for "■" 10  # the banner has begun; it ends about six seconds after the start
    ;;
  menu)
    e2e_start "$bin" 200 60
    e2e_wait_for "退出游戏" 30
    ;;
  *) e2e_edit "$bin" 200 60 ;;  # the editor at once
esac
case $moment in
  choice | name | save | lock)
    e2e_keys p
    e2e_wait_for "请选择[" 5
    ;;&
  name | save | lock)
    e2e_keys 1 Enter
    e2e_wait_for "请输入地图名：" 5
    ;;&
  lock)
    # Another program's save: this script holds the lock on map.txt until it ends.
    exec 9<"$E2E_WORK/map.txt"
    flock 9
    ;;&
  save | lock)
    e2e_type new
    e2e_keys Enter
    ;;
esac
case $moment in
  save)
    # Send the signal once part of the record, and not all of it, is in the file.
    for _ in $(seq 500); do
      size=$(stat -c %s "$E2E_WORK/map.txt")
      [ "$size" -gt "$old_size" ] && break
      sleep 0.01
    done
    [ "$size" -gt "$old_size" ] && [ "$size" -lt $((old_size + new_size)) ] ||
      e2e_fail "not in the middle of the write: map.txt has $size bytes"
    cat "$E2E_DIR/new" >>"$E2E_DIR/expected"
    ;;
  lock)
    # Waiting for the lock: the program holds map.txt open for its save.
    holds_map() { [ "$(realpath "/proc/$(e2e_pid)/fd"/* 2>/dev/null | grep -cxF "$E2E_WORK/map.txt")" -gt 0 ]; }
    e2e_until "the save to open map.txt" holds_map
    ;;
esac

case $sig in
  INT) e2e_keys C-c ;;
  QUIT) e2e_type $'\x1c' ;;  # the byte Ctrl-\ sends
  *) e2e_signal "$sig" ;;
esac
status=$(e2e_wait_exit 5)
want=$((128 + $(kill -l "$sig")))
[ "$status" = "$want" ] || e2e_fail "exit status $status, not $want"
[ "$(e2e_stty_after)" = "$(e2e_stty_before)" ] || e2e_fail "terminal settings changed"
[ "$(e2e_cursor_flag)" = 1 ] || e2e_fail "cursor not visible"
# The editor's mouse reports (any motion, button motion, the extended form) are off again.
[ "$(e2e_mouse_modes)" = 000 ] || e2e_fail "mouse reports left on: $(e2e_mouse_modes)"
if [ "$moment" = menu ]; then
  [ "$(e2e_cursor)" = "0,7" ] || e2e_fail "cursor at $(e2e_cursor), not below the menu"
fi
cmp -s "$E2E_WORK/map.txt" "$E2E_DIR/expected" ||
  e2e_fail "map.txt holds $(stat -c %s "$E2E_WORK/map.txt") bytes, not the $(stat -c %s "$E2E_DIR/expected") of whole records"
echo ok
