#!/usr/bin/env bash
# Keys typed in the same burst as Ctrl-Z are not lost: started without job control the stop is
# discarded, and the keys before it in the burst still act (a terminal's stop character throws
# away the input waiting before it, unless the program asks it not to).
set -euo pipefail
. "$(dirname "$0")/lib.sh"

E2E_ARGS=edit e2e_start "$1" 200 60
e2e_wait_for "当前模块：" 10
e2e_keys Right j d C-z
for _ in $(seq 100); do
  [[ $(e2e_model_row 2) == "|■＋"* ]] && break
  sleep 0.05
done
[[ $(e2e_model_row 2) == "|■＋"* ]] || e2e_fail "the keys before Ctrl-Z were lost: $(e2e_model_row 2)"
e2e_keys p
e2e_wait_for "请选择[" 5
e2e_keys 2 Enter
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"
[ "$(e2e_stty_after)" = "$(e2e_stty_before)" ] || e2e_fail "terminal settings changed"
echo "ok: the keys before Ctrl-Z in one burst act"
