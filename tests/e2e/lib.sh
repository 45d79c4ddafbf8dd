# Shared helpers for the end-to-end tests: the built program in a tmux window of a given size
# and locale, run in a fresh temporary folder; keys in, the screen read back by columns.
# Source it from a test script (it is no test itself), then:
#   e2e_start BIN COLS ROWS [LOCALE]   start (LOCALE defaults to C.UTF-8, LANGUAGE is $E2E_LANGUAGE
#                                       or unset; $E2E_WORK is the cwd;
#                                       a file $E2E_DIR/before, when there, is printed first;
#                                       the words of $E2E_ARGS, if any, follow the program's name)
#   e2e_edit BIN COLS ROWS [LOCALE]    e2e_start of `BIN edit` (the words of $E2E_ARGS follow
#                                       `edit`), then wait for the editor's screen: no banner, no menu
#   e2e_keys KEY...                     tmux send-keys (key names such as Down, C-c, Enter)
#   e2e_type TEXT                       the text typed literally
#   e2e_wait_for TEXT [SECONDS]         wait until the screen shows TEXT (a fixed string)
#   e2e_wait_row N TEXT [SECONDS]       wait until line N is TEXT (trailing blanks removed)
#   e2e_wait_re REGEX [SECONDS]         wait until the screen matches REGEX (extended, grep -E)
#   e2e_wait_model_row N TEXT [SECONDS]  wait until e2e_model_row N is TEXT
#   e2e_until WHAT COMMAND...           run COMMAND every 50 ms until it succeeds; after
#                                       $E2E_TIMEOUT seconds (default 15) fail, naming WHAT
#   e2e_idle                            wait until the program has read every key sent so far
#                                       and waits for the next one (for keys that show nothing)
#   e2e_settled                         e2e_idle, and the wait has no time limit: no escape
#                                       sequence waits for its rest (the wait for it is over)
#   e2e_expect_row N TEXT [WHAT]        fail unless line N is TEXT now
#   e2e_save NAME                       at the choice prompt: answer 1, then NAME at the name prompt
#   e2e_row N                           line N as tmux shows it, trailing blanks removed
#   e2e_cols N START WIDTH              terminal columns [START, START + WIDTH) of line N
#   e2e_model_row N                     line N as the program wrote it (see below)
#   e2e_model_rows FIRST LAST           lines FIRST to LAST so, one per line, from one capture
#   e2e_wait_exit [SECONDS]             wait for the program to end; prints its exit status
#   e2e_cursor_flag                     1 when the terminal cursor is visible
#   e2e_cursor                          the terminal cursor as "column,line"
#   e2e_mouse_modes                     the terminal's mouse modes as tmux keeps them: any reports,
#                                       button-held motion, the extended form ("111": all on)
#   e2e_resize COLS ROWS, e2e_signal SIG, e2e_stty_before, e2e_stty_after, e2e_fail MESSAGE
#   e2e_pid                             the program's process id
#   e2e_tty                             the terminal device the program runs on
#   e2e_empty_record NAME [STEEL]       the map.txt record of a level with nothing placed (but
#                                       steel at grid index STEEL, row * 75 + column, if given)
# tmux draws ambiguous-width glyphs (■ □ ※ ◎ ↑ →) one column wide; the program pads each
# with a blank at its second column, so e2e_model_row folds such a glyph and its pad back into
# one glyph, and the line reads exactly as the program printed it.

# The scripts' level files are made with level_records.py, beside this file.
export PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"

E2E_SOCK="quarvelo-e2e-$$"
E2E_DIR=$(mktemp -d)
E2E_WORK="$E2E_DIR/work"
mkdir -p "$E2E_WORK"
# The program's recovery files stay in the test's own folder, never in the user's.
export XDG_STATE_HOME="$E2E_DIR/state"
# The language is the test's to choose (the program's Chinese unless a test names another), not
# the one of whoever runs the tests.
unset LANGUAGE

_e2e_tmux() { LANG=C.UTF-8 tmux -u -L "$E2E_SOCK" -f /dev/null "$@"; }

# A new session in place of the last one: a server whose last session was just killed may still
# be going away and refuse the new one ("server exited unexpectedly"), so it is tried again.
_e2e_new_session() {
  local _
  for _ in $(seq 40); do
    _e2e_tmux kill-session -t e2e 2>/dev/null || true
    _e2e_tmux new-session -d -s e2e "$@" 2>/dev/null && return 0
    sleep 0.05
  done
  _e2e_tmux new-session -d -s e2e "$@"
}

# For the commands run as processes, without a terminal and never for long (a wait would be a
# fault): e2e_run WORDS... runs "$bin" with them, its standard output in $out, standard error in
# $err and exit status in $status; e2e_expect_status STATUS WHAT fails unless it was STATUS.
e2e_run() {
  set +e
  timeout 60 "$bin" "$@" >"$E2E_DIR/out" 2>"$E2E_DIR/err" </dev/null
  status=$?
  set -e
  out=$(cat "$E2E_DIR/out")
  err=$(cat "$E2E_DIR/err")
}
e2e_expect_status() { [ "$status" = "$1" ] || e2e_fail "quarvelo $2: status $status, expected $1 (stderr: $err)"; }

e2e_cleanup() {
  _e2e_tmux kill-server 2>/dev/null || true
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

e2e_screen() { _e2e_tmux capture-pane -p -t e2e; }

e2e_fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  e2e_screen >&2 || true
  exit 1
}

e2e_start() {
  local bin locale
  bin=$(realpath "$1")
  locale=${4:-C.UTF-8}
  _e2e_tmux kill-session -t e2e 2>/dev/null || true
  rm -f "$E2E_DIR/pid" "$E2E_DIR/status" "$E2E_DIR/stty.before" "$E2E_DIR/stty.after"
  cat >"$E2E_DIR/run.sh" <<EOF
cd '$E2E_WORK'
stty -g >'$E2E_DIR/stty.before'
[ -f '$E2E_DIR/before' ] && cat '$E2E_DIR/before'
bash -c 'echo \$\$ >"$E2E_DIR/pid"; exec env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u LANGUAGE ${E2E_LANGUAGE:+LANGUAGE=$E2E_LANGUAGE} LANG="$locale" "$bin" ${E2E_ARGS:-}'
echo \$? >'$E2E_DIR/status.part'
stty -g >'$E2E_DIR/stty.after'
mv '$E2E_DIR/status.part' '$E2E_DIR/status'
exec sleep 3600
EOF
  _e2e_new_session -x "$2" -y "$3" "bash '$E2E_DIR/run.sh'"
  for _ in $(seq 100); do
    [ -s "$E2E_DIR/pid" ] && return 0
    sleep 0.05
  done
  e2e_fail "the program did not start"
}

# As e2e_start, but the program is a job of an interactive shell with job control, as a user
# starts it: Ctrl-Z (e2e_keys C-z) stops it, and `fg` typed at the shell's prompt brings it back.
# The shell records the program's status and the terminal settings once the job has ended.
e2e_start_in_shell() {
  local bin locale
  bin=$(realpath "$1")
  locale=${4:-C.UTF-8}
  _e2e_tmux kill-session -t e2e 2>/dev/null || true
  rm -f "$E2E_DIR/pid" "$E2E_DIR/status" "$E2E_DIR/stty.before" "$E2E_DIR/stty.after"
  cat >"$E2E_DIR/rc" <<EOF
PS1='$ '
HISTFILE=/dev/null
cd '$E2E_WORK'
record_end() {
  local status=\$?
  if [ -s '$E2E_DIR/pid' ] && [ -z "\$(jobs -p)" ] && [ ! -f '$E2E_DIR/status' ]; then
    stty -g >'$E2E_DIR/stty.after'
    echo \$status >'$E2E_DIR/status'
  fi
}
PROMPT_COMMAND=record_end
EOF
  _e2e_new_session -x "$2" -y "$3" "bash --rcfile '$E2E_DIR/rc' --noprofile -i"
  # The typed command line is cleared off the screen first, so the program starts on a blank one.
  _e2e_tmux send-keys -t e2e -l "printf '\\033[H\\033[2J'; stty -g >'$E2E_DIR/stty.before'; bash -c 'echo \$\$ >$E2E_DIR/pid; exec env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u LANGUAGE ${E2E_LANGUAGE:+LANGUAGE=$E2E_LANGUAGE} LANG=$locale $bin ${E2E_ARGS:-}'"
  _e2e_tmux send-keys -t e2e Enter
  for _ in $(seq 100); do
    [ -s "$E2E_DIR/pid" ] && return 0
    sleep 0.05
  done
  e2e_fail "the program did not start"
}

e2e_edit() {
  E2E_ARGS="edit ${E2E_ARGS:-}" e2e_start "$@"
  e2e_wait_for "当前模块："
}

e2e_keys() { _e2e_tmux send-keys -t e2e "$@"; }
e2e_type() { _e2e_tmux send-keys -t e2e -l "$1"; }

e2e_wait_for() {
  local deadline=$((SECONDS + ${2:-15}))
  while [ $SECONDS -le $deadline ]; do
    e2e_screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  e2e_fail "waited for '$1'"
}

e2e_until() {
  local what=$1 deadline=$((SECONDS + ${E2E_TIMEOUT:-15}))
  shift
  until "$@"; do
    [ $SECONDS -le $deadline ] || e2e_fail "waited for $what"
    sleep 0.05
  done
}

_e2e_row_is() { [ "$(e2e_row "$1")" = "$2" ]; }
e2e_wait_row() { E2E_TIMEOUT=${3:-${E2E_TIMEOUT:-15}} e2e_until "line $1 to be '$2'" _e2e_row_is "$1" "$2"; }

e2e_screen_matches() { e2e_screen | grep -qE -- "$1"; }
e2e_wait_re() { E2E_TIMEOUT=${2:-${E2E_TIMEOUT:-15}} e2e_until "/$1/" e2e_screen_matches "$1"; }

_e2e_model_row_is() { [ "$(e2e_model_row "$1")" = "$2" ]; }
e2e_wait_model_row() {
  E2E_TIMEOUT=${3:-${E2E_TIMEOUT:-15}} e2e_until "line $1 to read '$2'" _e2e_model_row_is "$1" "$2"
}

e2e_expect_row() {
  local got
  got=$(e2e_row "$1")
  [ "$got" = "$2" ] || e2e_fail "${3:+$3: }line $1 is '$got', expected '$2'"
}

# Idle: nothing typed is left unread on the program's terminal, and the program sleeps in its
# wait for input (not in a pause, not writing), seen twice in a row. The round trip to tmux
# first lets it write what send-keys gave it. Settled ($1 = settled): idle, in a wait without a
# time limit, as the system call it sleeps in shows (poll with -1, or ppoll without a time),
# so that no escape sequence is left waiting for its rest. The unread count is taken first: a
# key is unread until the program has woken from its wait and read it, so a wait seen after
# that is a later one.
_e2e_idle_now() {
  python3 - "$(e2e_tty)" "$(e2e_pid)" "${1:-}" <<'PY'
import array, fcntl, os, platform, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
unread = array.array("i", [0])
fcntl.ioctl(fd, termios.FIONREAD, unread)
with open(f"/proc/{sys.argv[2]}/stat") as f:
    state = f.read().rsplit(")", 1)[1].split()[0]
with open(f"/proc/{sys.argv[2]}/wchan") as f:
    wchan = f.read()
idle = unread[0] == 0 and state == "S" and ("poll" in wchan or "select" in wchan)
if idle and sys.argv[3] == "settled":
    with open(f"/proc/{sys.argv[2]}/syscall") as f:
        call = f.read().split()
    # poll(fds, n, timeout) and ppoll(fds, n, timespec *, ...), by their numbers here
    poll, ppoll = {"x86_64": (7, 271), "aarch64": (None, 73)}.get(platform.machine(), (None, None))
    number = int(call[0]) if call and call[0].isdigit() else -1
    idle = (number == poll and int(call[3], 16) & 0xFFFFFFFF == 0xFFFFFFFF) or \
           (number == ppoll and int(call[3], 16) == 0)
sys.exit(0 if idle else 1)
PY
}
_e2e_idle_twice() { _e2e_idle_now "${1:-}" && sleep 0.05 && _e2e_idle_now "${1:-}"; }
e2e_idle() {
  _e2e_tmux display-message -p -t e2e '' >/dev/null
  e2e_until "the program to take every key and wait" _e2e_idle_twice
}
e2e_settled() {
  _e2e_tmux display-message -p -t e2e '' >/dev/null
  e2e_until "the program to take every key and wait without a time limit" _e2e_idle_twice settled
}

e2e_save() {
  e2e_keys 1 Enter
  e2e_wait_for "请输入地图名："
  e2e_type "$1"
  e2e_keys Enter
}

e2e_row() { e2e_screen | sed -n "$(($1 + 1))p" | sed 's/ *$//'; }

# Terminal columns of a line, with tmux's widths: East Asian wide and fullwidth glyphs two
# columns, everything else one. Columns past the end of the line read as blanks.
e2e_cols() {
  e2e_row "$1" | python3 -c '
import sys, unicodedata
start, width = int(sys.argv[1]), int(sys.argv[2])
col, out = 0, ""
for ch in sys.stdin.read().rstrip("\n"):
    w = 2 if unicodedata.east_asian_width(ch) in "WF" else 1
    if col >= start and col + w <= start + width:
        out += ch
    col += w
print(out + " " * max(0, start + width - max(col, start)))
' "$2" "$3"
}

e2e_model_row() { e2e_model_rows "$1" "$1"; }

e2e_model_rows() {
  e2e_screen | sed -n "$(($1 + 1)),$(($2 + 1))p" | python3 -c '
import sys, unicodedata
for line in sys.stdin.read().split("\n")[:-1]:
    line, out, i = line.rstrip(" "), "", 0
    while i < len(line):
        ch = line[i]
        out += ch
        narrow_glyph = ord(ch) >= 0x80 and unicodedata.east_asian_width(ch) not in "WF"
        i += 2 if narrow_glyph and line[i + 1:i + 2] == " " else 1
    print(out.rstrip(" "))
'
}

e2e_wait_exit() {
  local deadline=$((SECONDS + ${1:-15}))
  while [ $SECONDS -le $deadline ]; do
    if [ -f "$E2E_DIR/status" ]; then
      cat "$E2E_DIR/status"
      return 0
    fi
    sleep 0.05
  done
  e2e_fail "the program did not end"
}

e2e_cursor_flag() { _e2e_tmux display-message -p -t e2e '#{cursor_flag}'; }
e2e_mouse_modes() { _e2e_tmux display-message -p -t e2e '#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}'; }
e2e_cursor() { _e2e_tmux display-message -p -t e2e '#{cursor_x},#{cursor_y}'; }
e2e_resize() { _e2e_tmux resize-window -t e2e -x "$1" -y "$2"; }
e2e_signal() { kill -s "$1" "$(cat "$E2E_DIR/pid")"; }
e2e_pid() { cat "$E2E_DIR/pid"; }
e2e_tty() { _e2e_tmux display-message -p -t e2e '#{pane_tty}'; }

e2e_empty_record() {
  printf '\r\n%s\r\n' "$1"
  for _ in $(seq 12); do printf '0 0 0 0 0 0 0 0\r\n'; done
  for _ in $(seq 3); do printf '0 0 0\r\n'; done
  awk -v steel="${2:--1}" 'BEGIN { for (k = 0; k < 3000; k++) printf " %d", (k == steel) }'
}
e2e_stty_before() { cat "$E2E_DIR/stty.before"; }
e2e_stty_after() { cat "$E2E_DIR/stty.after"; }
