#!/usr/bin/env python3
"""The level commands on large files, as processes: peak memory (resident set, from
/usr/bin/time -v) of list, check, show N and show NAME on 10^6 broken records and on 10 000
good ones, and the time of list beside wc -l on the good file (best of five runs each).
Usage: bench/commands_bench.py path/to/quarvelo [FOLDER]   (FOLDER holds the files; default /tmp)
"""
import os
import random
import subprocess
import sys
import tempfile
import time

from bench_records import record

binary = os.path.abspath(sys.argv[1])
folder = tempfile.mkdtemp(prefix="quarvelo-commands-bench-", dir=sys.argv[2] if len(sys.argv) > 2 else None)

broken = os.path.join(folder, "broken.txt")
good = os.path.join(folder, "good.txt")
with open(broken, "wb") as f:
    # Each record: its head, one tank line, then a line of 3 values where a tank line belongs.
    f.write(b"".join(b"\r\nb%d\r\n0 0 0 0 0 0 0 0\r\n0 0 0\r\n" % i for i in range(10 ** 6)))
rng = random.Random(1)
with open(good, "wb") as f:
    for i in range(10000):
        f.write(record("level-%d" % i, rng))


def peak_kb(args):
    res = subprocess.run(["/usr/bin/time", "-v", binary] + args, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, errors="replace")
    for line in res.stderr.splitlines():
        if "Maximum resident set size" in line:
            return int(line.split()[-1]), res.returncode
    raise SystemExit("no figure from /usr/bin/time")


def best(args, runs=5):
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - t)
    return min(times)


for path, label, number, name in ((broken, "10^6 broken records", "999999", "b5"),
                                   (good, "10 000 good records", "9999", "level-5")):
    print("%s (%.1f MB):" % (label, os.path.getsize(path) / 1e6))
    for command in (["list", path], ["check", path], ["show", "--color=never", path, number],
                    ["show", "--color=never", path, name]):
        kb, status = peak_kb(command)
        print("  %-40s peak RSS %7.1f MB  (status %d)" % (" ".join(c if c != path else "FILE" for c in command),
                                                        kb / 1024, status))
wc = best(["wc", "-l", good])
ls = best([binary, "list", good])
print("list on 10 000 records: %.3f s; wc -l: %.3f s; ratio %.2f" % (ls, wc, ls / wc))
for p in (broken, good):
    os.remove(p)
os.rmdir(folder)
