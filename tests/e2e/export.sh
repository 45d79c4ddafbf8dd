#!/usr/bin/env bash
# quarvelo export as a process: a level as PNG (decoded here by a reader of our own, every cell's
# colour checked against the SVG of the same level) and as SVG, by number, from the end and by
# name, with --scale; the sheet of --all with a damaged record left out (status 1); and the
# refusals, each one line and status 2 with no file written: a wrong ending, a bad --scale, the
# words missing or too many, a LEVEL or FILE that show refuses too (the same line), a directory,
# a missing folder, the level file itself, a file with nothing to draw, a sheet too large.
# Usage: export.sh path/to/quarvelo
set -euo pipefail
bin=$(realpath "$1")
. "$(dirname "$0")/lib.sh"
cd "$E2E_WORK"
export LANG=C.UTF-8
unset LC_ALL NO_COLOR

fail() { e2e_fail "$@"; }
run() { e2e_run "$@"; }
expect_status() { e2e_expect_status "$@"; }

python3 - <<'EOF'
from level_records import rec, tank
terrain = [0] * 3000
for k in range(75):
    terrain[k] = 1                       # row 0 steel
for k in range(3, 7):
    terrain[75 * 5 + k] = 2              # row 5: brick, then river
terrain[75 * 5 + 7] = terrain[75 * 5 + 8] = 4
terrain[75 * 39 + 74] = 5
tanks = [tank(10, 10, 5), tank(10, 30, 5), tank(30, 40, 3, dir=2)] + ["0 0 0 0 3 0 0 0"] * 9
first = rec("关卡一".encode("gbk"), tanks, ["7 9 1", "39 73 1", "0 0 0"], terrain)
second = rec(b"lv", terrain=[2] * 3000)
open("map.txt", "wb").write(first + second)
damaged = bytearray(rec(b"broken"))
damaged = bytes(damaged).replace(b"\r\n0 0 0 0 0 0 0 0\r\n", b"\r\n0 0 0 0 0 0 0\r\n", 1)
open("bad.txt", "wb").write(first + damaged + second)
open("empty.txt", "wb").write(b"")
open("pic.png", "wb").write(second)
open("three.txt", "wb").write(first + second + second)
EOF

# A PNG reader of our own: the size and the colour of every pixel, as lists of rows.
cat >"$E2E_DIR/png.py" <<'EOF'
import struct, sys, zlib
def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    pos, idat, size = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 2), (depth, colour)
            size = (w, h)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    w, h = size
    raw, stride, rows, prev = zlib.decompress(idat), w * 3, [], bytearray(w * 3)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b, c = prev[i], prev[i - 3] if i >= 3 else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, lambda x, y: "#%02x%02x%02x" % tuple(rows[y][3 * x:3 * x + 3])
EOF
export PYTHONPATH="$E2E_DIR:$PYTHONPATH"

# One level as PNG and SVG: the PNG's cells in the colours of the SVG's runs, which are the
# editor's kinds (steel, brick, river, forest, the tanks, the bases).
run export 1 one.png
expect_status 0 "export 1 one.png"
[ "$out" = "已把第 1 个关卡 关卡一 画到 one.png（600 × 320 像素）" ] || fail "export said: $out"
[ -z "$err" ] || fail "export 1 one.png said on standard error: $err"
run export map.txt 1 one.svg
expect_status 0 "export map.txt 1 one.svg"
python3 - <<'EOF' || fail "the PNG and the SVG of level 1 differ"
import xml.etree.ElementTree as ET
from png import read_png
w, h, pixel = read_png("one.png")
assert (w, h) == (600, 320), (w, h)
svg = ET.parse("one.svg").getroot()
ns = "{http://www.w3.org/2000/svg}"
assert (svg.get("width"), svg.get("height"), svg.get("viewBox")) == ("600", "320", "0 0 600 320")
cells = {}
runs = {}
for r in svg.iter(ns + "rect"):
    what = r.get("class")
    if what in ("ground", "mark", "barrel"):
        continue
    x, y, rw, rh = (int(r.get(k)) // 8 for k in ("x", "y", "width", "height"))
    assert rh == 1, r.attrib
    runs.setdefault(y, []).append((x, rw, what))
    for col in range(x, x + rw):
        cells[(y, col)] = (r.get("fill"), what)
assert runs[0] == [(0, 75, "steel")], runs[0]
assert runs[5] == [(3, 4, "brick"), (7, 2, "river")], runs[5]
assert runs[10] == [(9, 3, "p1"), (29, 3, "p2")], runs[10]
assert cells[(39, 74)][1] == "forest" and cells[(7, 9)][1] == "base1" and cells[(30, 40)][1] == "enemy"
colours = {what: fill for fill, what in cells.values()}
assert len(set(colours[k] for k in ("steel", "brick", "river", "forest", "p1", "p2", "enemy"))) == 7, colours
for row in range(40):
    for col in range(75):
        want = cells.get((row, col), ("#000000", "ground"))[0]
        assert pixel(col * 8, row * 8) == want, (row, col, pixel(col * 8, row * 8), want)
# The barrels across the sides the tanks face: 1p's above it, the enemy's on its left.
barrels = sorted((int(r.get("y")) // 8, int(r.get("x")) // 8) for r in svg.iter(ns + "rect") if r.get("class") == "barrel")
assert barrels == [(8, 10), (8, 30), (30, 38)], barrels
assert pixel(10 * 8 + 4, 8 * 8) == colours["p1"] and pixel(10 * 8, 8 * 8) == "#000000"
assert pixel(38 * 8, 30 * 8 + 4) == colours["enemy"] and pixel(38 * 8, 30 * 8) == "#000000"
EOF

# By name and from the end, a smaller scale; an old file of that name replaced.
printf 'old' >small.png
run export --scale 2 lv small.png
expect_status 0 "export --scale 2 lv small.png"
run export -1 last.png --scale=3
expect_status 0 "export -1 last.png --scale=3"
python3 - <<'EOF' || fail "sizes by --scale"
from png import read_png
w, h, pixel = read_png("small.png")
assert (w, h) == (150, 80) and pixel(0, 0) == pixel(149, 79) != "#000000", (w, h)
assert read_png("last.png")[:2] == (225, 120)
EOF
# A name that looks like an option, after --.
run export 1 -- -dash.svg
expect_status 0 "export 1 -- -dash.svg"
[ -f ./-dash.svg ] || fail "export 1 -- -dash.svg wrote nothing"

# The sheet: every readable record under its number; the damaged one said and left out.
run export --all bad.txt sheet.png
expect_status 1 "export --all bad.txt sheet.png"
[ "$out" = "已把 2 个关卡画到 sheet.png（1224 × 364 像素）" ] || fail "export --all said: $out"
[[ $err == "bad.txt:"*": 错误："* ]] || fail "export --all bad.txt: $err"
[ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "more than the damaged record's line: $err"
run export --all --scale 1 all.svg
expect_status 0 "export --all all.svg"
python3 - <<'EOF' || fail "the SVG sheet"
import xml.etree.ElementTree as ET
svg = ET.parse("all.svg").getroot()
labels = [t.text for t in svg.iter("{http://www.w3.org/2000/svg}text")]
assert labels == ["1 关卡一", "2 lv"], labels
EOF
python3 -c '
from png import read_png
w, h, pixel = read_png("sheet.png")
assert (w, h) == (1224, 364), (w, h)
' || fail "the PNG sheet's size"

# Refusals: one line on standard error, status 2, nothing written.
run show 9
show_missing=$err
run show nosuch.txt 1
show_nofile=$err
[ -n "$show_missing" ] && [ -n "$show_nofile" ] || fail "show said nothing to compare with"
mkdir dir.png
usage='（quarvelo --help 显示用法）'
while IFS='|' read -r words want; do
  read -r -a argv <<<"$words"
  run "${argv[@]}"
  expect_status 2 "$words"
  [ "$err" = "$want" ] || fail "quarvelo $words said: $err (expected: $want)"
  [ -z "$out" ] || fail "quarvelo $words wrote to standard output: $out"
  [ ! -e x.png ] && [ ! -e x.svg ] && [ ! -e x.jpg ] || fail "quarvelo $words left a file"
done <<EOF
export 1 x.jpg|quarvelo: OUT 应以 .png 或 .svg 结尾，而不是 x.jpg$usage
export 1 x|quarvelo: OUT 应以 .png 或 .svg 结尾，而不是 x$usage
export --all map.txt x.png.txt|quarvelo: OUT 应以 .png 或 .svg 结尾，而不是 x.png.txt$usage
export 1|quarvelo: export 需要 LEVEL 和 OUT（.png 或 .svg 文件）$usage
export|quarvelo: export 需要 LEVEL 和 OUT（.png 或 .svg 文件）$usage
export map.txt 1 2 x.png|quarvelo: export 只要 FILE、LEVEL 和 OUT$usage
export --all|quarvelo: export --all 需要 OUT（.png 或 .svg 文件）$usage
export --all map.txt 1 x.png|quarvelo: export --all 只要 FILE 和 OUT$usage
export --scale 0 1 x.png|quarvelo: --scale 应为 1 到 64 之间的整数（每格的像素数），而不是 0$usage
export --scale 65 1 x.png|quarvelo: --scale 应为 1 到 64 之间的整数（每格的像素数），而不是 65$usage
export --scale 2x 1 x.png|quarvelo: --scale 应为 1 到 64 之间的整数（每格的像素数），而不是 2x$usage
export 1 x.png --scale|quarvelo: 选项缺少它的值$usage
export --frob 1 x.png|quarvelo: 未知的选项：--frob$usage
export 9 x.png|$show_missing
export nosuch.txt 1 x.png|$show_nofile
export 1 dir.png|quarvelo: 无法写入 dir.png：是一个目录
export 1 no/such/x.png|quarvelo: 无法写入 no/such/x.png：没有这个文件或目录
export pic.png 1 pic.png|quarvelo: 不能把图片写到关卡文件 pic.png 上
export --all empty.txt x.png|quarvelo: empty.txt 中没有可以画出的关卡
export --all --scale 64 three.txt x.png|quarvelo: 无法画出 three.txt 的全部关卡：超过 33554432 像素（--scale 为 64，可以改小）
EOF
[ -d dir.png ] && [ -z "$(ls -A dir.png)" ] || fail "the directory dir.png was touched"
python3 -c 'import sys; sys.exit(open("pic.png", "rb").read()[:4] != b"\r\nlv")' || fail "the level file pic.png was overwritten"
[ "$(ls | grep -c tmp)" = 0 ] || fail "a temporary file was left: $(ls)"

run --help
[[ $out == *"quarvelo export [--scale N] [FILE] LEVEL OUT"* && $out == *"quarvelo export --all"* ]] ||
  fail "--help does not name export"
echo "export: ok"
