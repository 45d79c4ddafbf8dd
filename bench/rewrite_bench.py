#!/usr/bin/env python3
"""The commands that rewrite a level file, and the ones that read all of it, on large files, as
processes, each beside what the system itself takes for the same bytes in the same run:

  - rm, mv and rename of a record in the middle of 10^4 and 10^5 records (62 and 620 MB):
    the median time and the peak resident set (from /usr/bin/time -v), beside copying the file
    and flushing the copy to the disk (cp FILE X, then sync X);
  - list on the same files, beside wc -l;
  - list, check and check --all on 10^6 broken records: the time, and the write system calls
    (strace -c -e trace=write, in a run of its own, when strace is there).

Prints figures and asserts nothing.
Usage: bench/rewrite_bench.py path/to/quarvelo [FOLDER] [RUNS]
  FOLDER holds the files (default: the system's temporary folder; 1.3 GB free are needed);
  RUNS is how many times each command runs (default 5).
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from bench_records import record_body

binary = os.path.abspath(sys.argv[1])
folder = tempfile.mkdtemp(prefix="quarvelo-rewrite-bench-", dir=sys.argv[2] if len(sys.argv) > 2 else None)
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5


def good_file(path, count):
    # A few hundred different records, each under names of its own.
    rng = random.Random(1)
    bodies = [record_body(rng) for _ in range(256)]
    with open(path, "wb") as f:
        for i in range(count):
            f.write(b"\r\nlevel-%d" % i + bodies[i % len(bodies)])


def broken_file(path, count):
    # Each record: its head, one tank line, then a line of 3 values where a tank line belongs.
    with open(path, "wb") as f:
        f.write(b"".join(b"\r\nb%d\r\n0 0 0 0 0 0 0 0\r\n0 0 0\r\n" % i for i in range(count)))


def timed(args):
    """Wall time and peak resident set (MB) of one run; its output goes nowhere."""
    start = time.perf_counter()
    res = subprocess.run(["/usr/bin/time", "-v"] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True, errors="replace")
    wall = time.perf_counter() - start
    peak = 0.0
    for line in res.stderr.splitlines():
        if "Maximum resident set size" in line:
            peak = int(line.split()[-1]) / 1024
    if res.returncode not in (0, 1):
        tail = "\n".join(l for l in res.stderr.splitlines() if not l.startswith("\t"))
        raise SystemExit("%s failed (%d): %s" % (" ".join(args), res.returncode, tail))
    return wall, peak


def known(args):
    """Whether this build takes the command line (an older one may lack an option)."""
    return subprocess.run([binary] + args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 2


def copy_and_sync(path):
    copy = path + ".copy"
    start = time.perf_counter()
    subprocess.run(["cp", path, copy], check=True)
    subprocess.run(["sync", copy], check=True)
    wall = time.perf_counter() - start
    os.remove(copy)
    return wall


def writes(args):
    """The write system calls of one run, counted by strace; None without strace."""
    if shutil.which("strace") is None:
        return None
    log = os.path.join(folder, "strace.txt")
    subprocess.run(["strace", "-f", "-c", "-e", "trace=write", "-o", log, binary] + args,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    calls = 0
    with open(log) as f:
        for line in f:
            words = line.split()
            if words and words[-1] == "write":
                calls = int(words[3])
    os.remove(log)
    return calls


def median(values):
    return statistics.median(values)


print("quarvelo: %s; %d runs each, medians" % (binary, runs))
for count in (10 ** 4, 10 ** 5):
    path = os.path.join(folder, "levels.txt")
    good_file(path, count)
    size = os.path.getsize(path)
    middle = str(count // 2)
    commands = {
        "rm": lambda k: ["rm", path, middle],
        "mv": lambda k: ["mv", path, middle, "1"],
        "rename": lambda k: ["rename", path, middle, "renamed-%d" % k],
    }
    copies, times, peaks = [], {c: [] for c in commands}, {c: [] for c in commands}
    lists, wcs, list_peaks = [], [], []
    # One round runs each command once, so that whatever else the machine does weighs on all.
    for k in range(runs):
        copies.append(copy_and_sync(path))
        for name, args in commands.items():
            wall, peak = timed([binary] + args(k))
            times[name].append(wall)
            peaks[name].append(peak)
        # Both through the same measuring wrapper, so that neither carries a cost the other lacks.
        wcs.append(timed(["wc", "-l", path])[0])
        wall, peak = timed([binary, "list", path])
        lists.append(wall)
        list_peaks.append(peak)
    copy = median(copies)
    print("%d records (%.0f MB): cp FILE X && sync X %.3f s" % (count, size / 1e6, copy))
    for name in commands:
        t = median(times[name])
        print("  %-7s %7.3f s  %5.2f x copy and sync  peak RSS %6.1f MB" % (name, t, t / copy, max(peaks[name])))
    wc = median(wcs)
    ls = median(lists)
    print("  list    %7.3f s  %5.2f x wc -l (%.3f s)  peak RSS %6.1f MB" % (ls, ls / wc, wc, max(list_peaks)))
    os.remove(path)
    if os.path.exists(path + "~"):
        os.remove(path + "~")

path = os.path.join(folder, "broken.txt")
broken_file(path, 10 ** 6)
print("10^6 broken records (%.0f MB):" % (os.path.getsize(path) / 1e6))
for args in (["list", path], ["check", path], ["check", "--all", path]):
    if not known(args):
        print("  %-15s (not in this build)" % " ".join("FILE" if a == path else a for a in args))
        continue
    walls = [timed([binary] + args)[0] for _ in range(runs)]
    calls = writes(args)
    shown = " ".join("FILE" if a == path else a for a in args)
    print("  %-15s %7.3f s  write calls %s" % (shown, median(walls), "?" if calls is None else calls))
os.remove(path)
os.rmdir(folder)
