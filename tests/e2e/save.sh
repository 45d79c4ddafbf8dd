#!/usr/bin/env bash
# Saving from the editor in a real terminal (tmux): edit, finish, answer 1 and a Chinese name,
# then map.txt must hold the record byte for byte; a second save appends a second record.
# Usage: save.sh path/to/quarvelo
set -euo pipefail
bin=$(realpath "$1")
work=$(mktemp -d)
sock="quarvelo-save-$$"
tmux_() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() { tmux_ kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  tmux_ capture-pane -p -t q >&2 || true
  exit 1
}

# Waits until the screen shows the text somewhere (grep -E pattern).
wait_for() {
  for _ in $(seq 300); do
    tmux_ capture-pane -p -t q 2>/dev/null | grep -qE -- "$1" && return 0
    sleep 0.05
  done
  fail "waited for '$1'"
}

# The text that the screen shows on a line (counted from 0), trailing blanks removed.
line() { tmux_ capture-pane -p -t q | sed -n "$(($1 + 1))p" | sed 's/ *$//'; }

expect_line() {
  local got
  got=$(line "$1")
  [ "$got" = "$2" ] || fail "line $1 is '$got', expected '$2'"
}

# The record of an empty level under a GBK name, with steel (code 1) at grid index $2 if given.
record() {
  printf '\r\n%s\r\n' "$1"
  for _ in $(seq 12); do printf '0 0 0 0 0 0 0 0\r\n'; done
  for _ in $(seq 3); do printf '0 0 0\r\n'; done
  awk -v steel="${2:--1}" 'BEGIN { for (k = 0; k < 3000; k++) printf " %d", (k == steel) }'
}

tmux_ new-session -d -s q -x 180 -y 52 "cd '$work' && LANG=C.UTF-8 LC_ALL=C.UTF-8 '$bin'"
wait_for "编辑关卡"
tmux_ send-keys -t q s
sleep 0.2
tmux_ send-keys -t q j
wait_for "当前模块："
tmux_ send-keys -t q Right d j p
wait_for "请选择\\["
expect_line 43 "1.保存  2.不保存"
expect_line 44 "请选择[ ]"
tmux_ send-keys -t q 1 Enter
wait_for "请输入地图名："
expect_line 44 "请选择[1]"
tmux_ send-keys -t q -l "关卡一"
tmux_ send-keys -t q Enter
wait_for "已保存！"
expect_line 45 "请输入地图名：关卡一"
expect_line 46 "已保存！"
# The screen was cleared and the menu is back with its arrow on the editor entry (an ambiguous
# glyph like the arrow may be drawn one column wide, then a blank pads its cell).
wait_for "→ ?编辑关卡"
expect_line 43 ""

name=$(printf '关卡一' | iconv -f UTF-8 -t GBK)
record "$name" 1 >"$work/expected"
cmp "$work/map.txt" "$work/expected" || fail "map.txt after the first save"

# The arrow is still on the editor entry: edit again, finish at once, save under another name.
tmux_ send-keys -t q j
wait_for "当前模块："
tmux_ send-keys -t q p
wait_for "请选择\\["
tmux_ send-keys -t q "1 second" Enter
wait_for "已保存！"
wait_for "→ ?编辑关卡"
record second >>"$work/expected"
cmp "$work/map.txt" "$work/expected" || fail "map.txt after the second save"

tmux_ send-keys -t q s
sleep 0.2
tmux_ send-keys -t q j
for _ in $(seq 100); do
  tmux_ has-session -t q 2>/dev/null || break
  sleep 0.05
done
echo "ok: two saves, $(wc -c <"$work/map.txt") bytes in map.txt"
