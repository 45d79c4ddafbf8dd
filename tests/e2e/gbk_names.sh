#!/usr/bin/env bash
# The name that rename and cp give a record, under zh_CN.GBK and zh_CN.GB18030 locales: the one
# name rule of the save prompt, with its words, so bytes that are no character (a lone 0xFF, half
# a character), a four-byte GB18030 character that GBK lacks, a name over 30 bytes, an empty one
# and one with a blank are refused with status 2 and the file left as it was; a GBK name is
# stored as its GBK bytes. Skipped (status 77) when the locales cannot be made here.
set -euo pipefail
bin=$(realpath "$1")

for charset in GBK GB18030; do
  if ! locale -a 2>/dev/null | grep -qix "zh_CN.$charset"; then
    if [ "$(id -u)" -ne 0 ] || ! localedef -i zh_CN -f "$charset" "zh_CN.$charset" 2>/dev/null; then
      echo "SKIP: no zh_CN.$charset locale, and it cannot be made here (localedef needs root and the locales package)"
      exit 77
    fi
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

PYTHONPATH="$(dirname "$(realpath "$0")")" python3 - "$bin" <<'PY'
import os, subprocess, sys
from level_records import rec

binary = sys.argv[1]
before = rec(b"alpha") + rec(b"beta")

def fail(message):
    print("FAIL:", message)
    sys.exit(1)

def run(lang, *args):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
    env["LC_ALL"] = lang
    p = subprocess.run([binary, *args], env=env, capture_output=True, timeout=20)
    return p.returncode, p.stdout, p.stderr

gbk = lambda s: s.encode("gbk")
four = "\U00020000".encode("gb18030")
assert len(four) == 4

unsaveable = "名字中有无法保存的字符"
refused = [
    (b"\xff", unsaveable),
    (b"\xc4", unsaveable),            # the first half of a character
    (b"ab" + gbk("关")[:1], unsaveable),
    (four, unsaveable),
    (b"\x949\xfc6", unsaveable),      # the same kind of character, spelt as its bytes
    (b"a" * 31, "名字太长（最多 30 字节）"),
    (gbk("关卡") * 8, "名字太长（最多 30 字节）"),
    (b"", "名字不能为空"),
    (b"a b", "名字中不能有空白字符"),
]
for charset in ("GBK", "GB18030"):
    lang = "zh_CN." + charset
    for name, why in refused:
        for command in (["rename", "map.txt", "2"], ["cp", "map.txt", "1"]):
            open("map.txt", "wb").write(before)
            status, out, err = run(lang, *command, name)
            case = f"{lang}: {command[0]} {name!r}"
            if status != 2:
                fail(f"{case}: status {status}, stdout {out!r}")
            text = err.decode(charset.lower(), errors="replace")
            if not text.startswith("quarvelo: " + why):
                fail(f"{case}: stderr {text!r}")
            if open("map.txt", "rb").read() != before:
                fail(f"{case}: the file changed")
    # A GBK name is stored as its bytes, by both commands.
    open("map.txt", "wb").write(before)
    status, out, err = run(lang, "rename", "map.txt", "2", gbk("第二关"))
    if status != 0 or open("map.txt", "rb").read() != rec(b"alpha") + rec(gbk("第二关")):
        fail(f"{lang}: rename to a GBK name: status {status}, stderr {err!r}")
    status, out, err = run(lang, "cp", "map.txt", "1", gbk("关卡"))
    if status != 0 or open("map.txt", "rb").read() != rec(b"alpha") + rec(gbk("第二关")) + rec(gbk("关卡")):
        fail(f"{lang}: cp under a GBK name: status {status}, stderr {err!r}")
    if gbk("关卡") not in out:
        fail(f"{lang}: cp did not say the name in the locale's bytes: {out!r}")
# The message shows a byte that is no character as the list shows one in a name.
status, out, err = run("zh_CN.GBK", "rename", "map.txt", "2", b"x\xff")
if err.decode("gbk") != "quarvelo: " + unsaveable + "：x\\xFF\n":
    fail(f"the refused word is not shown as x\\xFF: {err!r}")
# Under GB18030 the refused four-byte character is shown as itself, in the terminal's bytes.
status, out, err = run("zh_CN.GB18030", "cp", "map.txt", "1", four)
if err != ("quarvelo: " + unsaveable + "：\U00020000\n").encode("gb18030"):
    fail(f"the four-byte character is not shown as itself: {err!r}")
print("ok: rename and cp keep the name rule under GBK and GB18030")
PY
