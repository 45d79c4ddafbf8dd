#!/usr/bin/env bash
# The commands and the menu in English: --help chosen by the environment (LANGUAGE, LANG) and
# Chinese under zh, C, none or --classic; a usage error, list and check on a damaged file, rm,
# rename, mv, cp, export and their refusals, with their counts in English plurals, also in a GBK
# locale (ASCII sentences, the names in GBK); then in a real
# terminal of 80 x 24 with LANGUAGE=en, --help and the main menu.
# What a reader or a rewrite says in its own words (a diagnostic after file:line:col:, a system
# error's reason) is not checked here beyond its place in the line.
# Usage: english.sh path/to/quarvelo
set -euo pipefail
bin=$(realpath "$1")
. "$(dirname "$0")/lib.sh"
cd "$E2E_WORK"
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES NO_COLOR QUARVELO_CLASSIC

fail() { e2e_fail "$@"; }
# The program run with the environment's words before its own: en_run 'LANGUAGE=en' list ...
en_run() {
  local settings=$1
  shift
  set +e
  # shellcheck disable=SC2086
  timeout 60 env $settings "$bin" "$@" >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null
  status=$?
  set -e
  out=$(cat "$E2E_DIR/out")
  err=$(cat "$E2E_DIR/err")
}
run() { en_run LANGUAGE=en "$@"; }
expect() { [ "$2" = "$3" ] || fail "$1:"$'\n'"got:  $2"$'\n'"want: $3"; }

# --help: the language each environment gives, by the first line.
while IFS='|' read -r settings words first; do
  # shellcheck disable=SC2086
  en_run "$settings" $words
  expect "status of '$settings $words'" "$status" 0
  expect "first line of --help under '$settings $words'" "$(head -n 1 <<<"$out")" "$first"
done <<'EOF'
LANGUAGE=en|--help|Usage: quarvelo [--classic] [--no-mouse] [--color=never|always|auto]
LANGUAGE=fr:en LANG=zh_CN.UTF-8|--help|Usage: quarvelo [--classic] [--no-mouse] [--color=never|always|auto]
LANGUAGE=fr|--help|Usage: quarvelo [--classic] [--no-mouse] [--color=never|always|auto]
LANG=en_US.UTF-8|--help|Usage: quarvelo [--classic] [--no-mouse] [--color=never|always|auto]
LC_MESSAGES=en_GB.UTF-8 LANG=zh_CN.UTF-8|--help|Usage: quarvelo [--classic] [--no-mouse] [--color=never|always|auto]
LANGUAGE=zh_CN:en LANG=en_US.UTF-8|--help|用法: quarvelo [--classic] [--no-mouse] [--color=never|always|auto]
LANG=zh_CN.UTF-8|--help|用法: quarvelo [--classic] [--no-mouse] [--color=never|always|auto]
LANG=C.UTF-8|--help|用法: quarvelo [--classic] [--no-mouse] [--color=never|always|auto]
LANG=|--help|用法: quarvelo [--classic] [--no-mouse] [--color=never|always|auto]
LANGUAGE=en|--classic --help|用法: quarvelo [--classic] [--no-mouse] [--color=never|always|auto]
LANGUAGE=en QUARVELO_CLASSIC=1|--help|用法: quarvelo [--classic] [--no-mouse] [--color=never|always|auto]
EOF

# The English --help: the shell's paragraphs in ASCII, each line of them within 80 columns (the
# command lines at the top may be longer, as in Chinese); the editor's key lines come from the
# key table and are checked with it.
run --help
printf '%s\n' "$out" | python3 -c '
import sys
lines = sys.stdin.read().rstrip("\n").split("\n")
assert lines[0].startswith("Usage: quarvelo"), lines[0]
keys_from = next(i for i, l in enumerate(lines) if l.startswith("Menu:")) + 1
keys_to = next(i for i, l in enumerate(lines) if l.startswith("Files:"))
ours = lines[:keys_from] + lines[keys_to:]
for l in ours:
    assert l.isascii(), "not English: " + l
synopsis = [l for l in ours if l.lstrip().startswith("quarvelo ") or l.startswith("Usage:")]
for l in ours:
    assert l in synopsis or len(l) <= 80, "wider than 80 columns: " + l
for heading in ["Commands:", "Options:"]:
    assert heading in lines, heading
assert lines[-1] == "                  (Windows: %LOCALAPPDATA%\\quarvelo\\)", lines[-1]
' || fail "the English --help:"$'\n'"$out"

# Usage errors: one line, the hint to --help, status 2.
while IFS='|' read -r words message; do
  # shellcheck disable=SC2086
  run $words
  expect "status of $words" "$status" 2
  expect "error of $words" "$err" "quarvelo: $message (see quarvelo --help)"
done <<'EOF'
frobnicate|Unknown command: frobnicate
list --bogus|Unknown option: --bogus
show|show needs LEVEL, a level number or name
rm a b c|rm takes only FILE and LEVEL
mv map.txt 1 0|POSITION must be a level number (1 the first, -1 the last), not 0
show --color=red 1|--color must be never, always or auto, not red
export 1 out.gif|OUT must end in .png or .svg, not out.gif
export --scale 99 1 out.png|--scale must be a whole number from 1 to 64 (pixels a cell), not 99
EOF

# Level files of our own: three levels, and the same with a line short in the first record.
python3 - <<'EOF'
from level_records import rec, tank, NO_TANK
tanks = [tank(10, 10, 5), NO_TANK] + [NO_TANK] * 10
good = rec(b"alpha", tanks) + rec(b"beta") + rec(b"gamma", tanks)
open("map.txt", "wb").write(good)
open("bad.txt", "wb").write(good.replace(b"\r\n0 0 0 0 0 0 0 0\r\n", b"\r\n0 0 0 0 0 0 0\r\n", 1))
open("one.txt", "wb").write(rec(b"solo", tanks))
# More errors than check lists: 203 records, each with a short line.
open("many.txt", "wb").write(rec(b"m", ["0 0 0"] + [NO_TANK] * 11) * 203)
EOF

# list: the heads in English, the unreadable record marked, its diagnostic on standard error.
run list bad.txt
expect "status of list bad.txt" "$status" 1
expect "list bad.txt" "$out" "No.  Name                Players  Enemies  Bases  Steel  Brick  River  Forest
  1  alpha (unreadable)
  2  beta                      0        0      0      0      0      0       0
  3  gamma                     1        0      0      0      0      0       0"
[[ $err =~ ^bad\.txt:[0-9]+:[0-9]+:\ [^$'\n']+$ ]] || fail "list bad.txt: the diagnostic is not in its file:line:col: form: $err"
run list map.txt
[ "$(sed -n 2p <<<"$out")" = "  1  alpha        1        0      0      0      0      0       0" ] ||
  fail "list map.txt: $out"

# check: the summary with its counts in English, singular and plural.
run check bad.txt
expect "status of check bad.txt" "$status" 1
expect "check bad.txt" "$out" "bad.txt: 3 levels (2 readable), 1 error, 1 warning"
[ "$(grep -c '^bad\.txt:[0-9]*:[0-9]*: ' <<<"$err")" = 2 ] || fail "check bad.txt diagnostics: $err"
run check one.txt
expect "check one.txt" "$out" "one.txt: 1 level (1 readable), 0 errors, 0 warnings"
run check many.txt
expect "check many.txt" "$out" "many.txt: 203 levels (0 readable), 203 errors, 0 warnings"
expect "the last line of check many.txt" "$(tail -n 1 <<<"$err")" \
  "many.txt: 3 errors not listed (check --all lists them all)"

# The files and levels that are not there.
run show 9
expect "show 9" "$err" "quarvelo: map.txt has no level 9 (it has 3 levels)"
run show one.txt 2
expect "show one.txt 2" "$err" "quarvelo: one.txt has no level 2 (it has 1 level)"
run rm delta
expect "rm delta" "$err" "quarvelo: map.txt has no level named delta"
run list missing.txt
[[ $err == "quarvelo: Cannot read missing.txt: "* ]] || fail "list missing.txt: $err"
run edit --recover
expect "edit --recover without recovery files" "$err" "quarvelo: There are no recovery files of map.txt"

# The collection's edits and what they say.
cp map.txt before.txt
run rm 2
expect "status of rm 2" "$status" 0
expect "rm 2" "$out" "Removed level 2 beta from map.txt"
run rename 1 first
expect "rename 1 first" "$out" "Renamed level 1 alpha to first"
run mv 1 -1
expect "mv 1 -1" "$out" "Moved level 1 first to position 2"
run mv 1 -5
expect "status of mv 1 -5" "$status" 2
# Why the rewrite refused is the rewrite's to word: in English, naming the position.
[[ $err =~ ^quarvelo:\ Cannot\ rewrite\ map\.txt:\ .*-5 && -z ${err//[ -~]/} ]] ||
  fail "mv 1 -5: $err"
run cp 1 copy
expect "cp 1 copy" "$out" "Copied level 1 gamma to map.txt #3: copy"
run export --all all.svg
expect "status of export --all" "$status" 0
[[ $out == "Drew 3 levels to all.svg ("*" x "*" pixels)" ]] || fail "export --all: $out"
run export one.txt 1 one.svg
expect "export one.txt 1" "$out" "Drew level 1 solo to one.svg (600 x 320 pixels)"

# English in a GBK locale: the sentences are ASCII, the level's name is the locale's GBK bytes.
if locale -a 2>/dev/null | grep -qix 'zh_CN.gbk'; then
  python3 -c 'from level_records import rec; open("cn.txt", "wb").write(rec("关卡".encode("gbk")) + rec(b"b"))'
  en_run "LANGUAGE=en LANG=zh_CN.gbk" rm cn.txt 1
  expect "rm in English in a GBK locale" "$(iconv -f GBK -t UTF-8 <<<"$out")" "Removed level 1 关卡 from cn.txt"
  en_run "LANGUAGE=en LANG=zh_CN.gbk" check cn.txt
  expect "check in English in a GBK locale" "$out" "cn.txt: 1 level (1 readable), 0 errors, 1 warning"
fi

# The same commands in Chinese where nothing names English, and under --classic.
cp before.txt map.txt
en_run "LANGUAGE=" rm 2
expect "rm 2 in Chinese" "$out" "已从 map.txt 删除了第 2 个关卡 beta"
en_run "LANGUAGE=en" check --classic one.txt
expect "check --classic under LANGUAGE=en" "$out" "one.txt：1 个关卡（1 个可读），0 个错误，0 个警告"
en_run "LANGUAGE=en" --classic --color
expect "a fault the parser finds, with --classic" "$err" "quarvelo: 选项缺少它的值（quarvelo --help 显示用法）"
run --color
expect "the same without --classic" "$err" "quarvelo: An option is missing its value (see quarvelo --help)"

# In a terminal of 80 x 24: --help, its last lines on the screen in English.
E2E_LANGUAGE=en E2E_ARGS=--help e2e_start "$bin" 80 24
e2e_wait_for "(Windows: %LOCALAPPDATA%\\quarvelo\\)"
[ "$(e2e_wait_exit)" = 0 ] || fail "--help in a terminal: exit status"
e2e_screen | grep -q "^Files: title.txt  the title picture" || fail "--help in a terminal: no Files line"

# The main menu in English, drawn in its columns, moved and left.
expect_menu() {
  local want got entry marker
  want=$'      --Quarvelo--\n\n\n      --Choose----'
  for entry in 1 2 3; do
    marker="  "
    [ "$entry" = "$1" ] && marker="→"
    want+=$'\n'"     $marker$(sed -n "${entry}p" <<<$'Start game\nEdit level\nQuit')"
  done
  E2E_TIMEOUT=30 e2e_until "the English menu with entry $1 chosen" eval '[ "$(e2e_model_rows 0 6)" = "$want" ]'
}
E2E_LANGUAGE=en e2e_start "$bin" 80 24
expect_menu 1
[ "$(e2e_cols 4 7 10)" = "Start game" ] || fail "entry 1 not at columns 7-16: '$(e2e_cols 4 7 10)'"
e2e_keys s
expect_menu 2
e2e_keys s
expect_menu 3
e2e_keys j
[ "$(e2e_wait_exit)" = 0 ] || fail "the English menu: exit status"

# The same under LANG=en_US.UTF-8 alone, and Chinese with --classic whatever LANGUAGE says.
e2e_start "$bin" 80 24 en_US.UTF-8
expect_menu 1
e2e_keys w j
[ "$(e2e_wait_exit)" = 0 ] || fail "the menu under LANG=en_US.UTF-8: exit status"
E2E_LANGUAGE=en E2E_ARGS=--classic e2e_start "$bin" 200 60
e2e_wait_for "退出游戏" 30
[ "$(e2e_model_row 3)" = "      --请选择----" ] || fail "--classic under LANGUAGE=en: $(e2e_model_row 3)"
e2e_keys w j
[ "$(e2e_wait_exit)" = 0 ] || fail "the classic menu: exit status"
echo "ok: --help, usage errors, list, check, rm, rename, mv, cp and export in English; the menu at 80 x 24"
