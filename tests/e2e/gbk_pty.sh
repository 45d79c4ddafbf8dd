#!/usr/bin/env bash
# Output encoding in a pseudo-terminal: under a zh_CN.GBK locale the menu arrives as GBK bytes,
# a name that is not valid GBK is refused and a name typed in GBK at the save prompt reaches
# map.txt; under zh_CN.GB18030 a four-byte character (valid there, but not in GBK) is refused
# and a GBK name saved; under plain "C" the menu is UTF-8, with the warning said at the start
# and again once the terminal is given back, and so is it in a locale that is not installed,
# whose warning names it. Skipped (status 77) when the GBK locale cannot be
# made here.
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

python3 - "$bin" <<'PY'
import concurrent.futures, fcntl, os, pty, re, select, struct, sys, termios, time

binary = sys.argv[1]

def run(lang, keys_after_menu, menu_marker):
    """Starts the program in a 200 x 60 pty, in a folder of its own named after the locale;
    returns (all output, exit status)."""
    os.makedirs(lang)
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(lang)
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANGUAGE"}
        env["LANG"] = lang
        os.execve(binary, [binary], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 60, 200, 0, 0))
    out = b""
    steps = list(keys_after_menu)
    deadline = time.time() + 40
    waiting_for = menu_marker
    while time.time() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
        if waiting_for is not None and waiting_for in out:
            if not steps:
                waiting_for = None
                continue
            keys, waiting_for = steps.pop(0)
            os.write(fd, keys)
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return out, os.waitstatus_to_exitcode(status)

def fail(message):
    print("FAIL:", message)
    sys.exit(1)

gbk = lambda s: s.encode("gbk")
four = "\U00020000".encode("gb18030")
assert len(four) == 4

# The three runs at once, each through the title banner, in folders of their own.
runs = {
    # GBK: the menu, then the editor, finish, save under a GBK name, and quit from the menu.
    "zh_CN.GBK": ([
        (b"sj", gbk("当前模块：")),
        (b"p", gbk("请选择[")),
        (b"1\r", gbk("请输入地图名：")),
        # A lead byte with no second byte that fits it: not GBK, refused, the prompt again.
        (b"\x81!x\r", gbk("名字中有无法保存的字符")),
        (gbk("关卡") + b"\r", gbk("已保存！")),
        (b"sj", None),
    ], gbk("退出游戏")),
    # GB18030: U+20000 is four bytes there and missing from GBK; the GBK name that follows is
    # saved.
    "zh_CN.GB18030": ([
        (b"sj", gbk("当前模块：")),
        (b"p", gbk("请选择[")),
        (b"1\r", gbk("请输入地图名：")),
        (four + b"\r", gbk("名字中有无法保存的字符")),
        (gbk("第二关") + b"\r", gbk("已保存！")),
        (b"sj", None),
    ], gbk("退出游戏")),
    # Plain C: UTF-8, with the warning at the start and again after the last screen.
    "C": ([(b"ssj", None)], "退出游戏".encode("utf-8")),
    # A (Chinese) locale no system has: the warning says so, and the menu is UTF-8.
    "zh_ZZ.UTF-8": ([(b"ssj", None)], "退出游戏".encode("utf-8")),
}
with concurrent.futures.ThreadPoolExecutor(len(runs)) as pool:
    done = {lang: pool.submit(run, lang, *args) for lang, args in runs.items()}
results = {lang: future.result() for lang, future in done.items()}

out, status = results["zh_CN.GBK"]
if status != 0:
    fail(f"GBK run ended with status {status}")
for text in ["--请选择----", "开始游戏", "编辑关卡", "退出游戏", "→"]:
    if gbk(text) not in out:
        fail(f"GBK bytes of {text} missing")
if "开始游戏".encode("utf-8") in out:
    fail("UTF-8 bytes in a GBK terminal")
try:
    saved = open("zh_CN.GBK/map.txt", "rb").read()
except OSError:
    fail("map.txt not written")
if b"\r\n" + gbk("关卡") + b"\r\n" not in saved:
    fail(f"the GBK name did not reach map.txt: {saved[:40]!r}")

if b"\x81" in saved:
    fail("the refused name reached map.txt")

out, status = results["zh_CN.GB18030"]
if status != 0:
    fail(f"GB18030 run ended with status {status}")
saved = open("zh_CN.GB18030/map.txt", "rb").read()
if not saved.endswith(b" 0") or b"\r\n" + gbk("第二关") + b"\r\n" not in saved:
    fail(f"the GBK name did not reach map.txt under GB18030")
if four in saved:
    fail("the four-byte name reached map.txt")

out, status = results["C"]
if status != 0:
    fail(f"C run ended with status {status}")
warning = "警告".encode("utf-8")
if out.count(warning) != 2:
    fail(f"the warning under the C locale came {out.count(warning)} times, not twice")
if out.rindex(warning) < out.rindex("退出游戏".encode("utf-8")):
    fail("the warning was not said again after the last screen")
if "开始游戏".encode("utf-8") not in out:
    fail("menu not in UTF-8 under the C locale")
out, status = results["zh_ZZ.UTF-8"]
if status != 0:
    fail(f"the run in a locale that is not installed ended with status {status}")
missing = "quarvelo: 警告：语言环境 zh_ZZ.UTF-8 没有安装，按 UTF-8 输出".encode("utf-8")
if out.count(missing) != 2:
    fail(f"the locale that is not installed was said {out.count(missing)} times, not twice: {out[:200]!r}")
if "开始游戏".encode("utf-8") not in out:
    fail("menu not in UTF-8 in a locale that is not installed")
print("ok: GBK menu and name, UTF-8 with a warning under C and in a locale that is not installed")
PY
