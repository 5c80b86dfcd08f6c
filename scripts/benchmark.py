#!/usr/bin/env python3
"""Speed of scripted runs, as a ratio to the floor.

The floor reads the session's whole input and writes the same output bytes in 64 KiB blocks:
what any program must at least spend on the session. Each session runs the program and the
floor in turn, RUNS times each, output to a file, both started from the same small launcher;
the table shows both medians, the median of the per-pair ratios, the program's peak resident
memory as the kernel counts it for the program alone, and the size of the output. Every run
must end with status 0 and write the same bytes as the first. The floor and the launcher are
benchmark_floor.cpp, next to this script, compiled with -O2 by it.

Sessions:
  lifecycle N    fill the book with N contacts, list them, find, modify, clear and restore the
                 book, and delete each contact (both editions)
  listing        1000 contacts added, then the list shown 100 times
  follow-up      "1:继续查找" answered 1 a million times

    benchmark.py --full build/linden --lite build/linden-lite [--runs 7] [--sizes 250 500 1000]
                 [--listings 100] [--repetitions 1000000] [--cxx c++]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def words_to_input(words):
    return ("\n".join(words) + "\n").encode()


def add_contacts(count, answer_last="2"):
    words = ["1"]  # add, continuing until the last contact
    for i in range(count):
        words += [f"n{i}", str(i % 2 + 1), str(20 + i % 60), f"p{i}", f"a{i}",
                  "1" if i < count - 1 else answer_last]
    return words


def lifecycle(count, full):
    words = (["bob"] if full else []) + add_contacts(count)
    words.append("2")  # list
    words.append("4")  # find each
    for i in range(count):
        words += [f"n{i}", "1" if i < count - 1 else "2"]
    words.append("5")  # modify each
    for i in range(count):
        words += [f"n{i}", f"m{i}", "2", "30", f"q{i}", f"b{i}", "1" if i < count - 1 else "2"]
    words += ["6", "1"]  # clear, then restore
    words.append("3")  # delete each
    for i in range(count):
        words += [f"m{i}", "1" if i < count - 1 else "2"]
    words += ["2", "0"]
    return words_to_input(words)


def listing(listings):
    words = ["bob"] + add_contacts(1000)
    for _ in range(listings):
        words += ["2", "x"]  # the list, and the key that ends its pause
    words.append("0")
    return words_to_input(words)


def follow_up(repetitions):
    return words_to_input(["bob", "4"] + ["nobody", "1"] * repetitions + ["nobody", "2", "0"])


def run(tools, command, stdin_path, out_path, scratch):
    """Runs `command` through the launcher: (status, seconds, peak resident kB of `command`)."""
    report = os.path.join(scratch, "peak")
    with open(stdin_path, "rb") as stdin, open(out_path, "wb") as out:
        start = time.perf_counter()
        status = subprocess.call([tools, "run", report] + command, stdin=stdin, stdout=out)
        seconds = time.perf_counter() - start
    with open(report) as peak:
        return status, seconds, int(peak.read())


def same_file(a, b):
    if os.path.getsize(a) != os.path.getsize(b):
        return False
    with open(a, "rb") as x, open(b, "rb") as y:
        while True:
            block = x.read(1 << 20)
            if block != y.read(1 << 20):
                return False
            if not block:
                return True


def measure(program, session_input, tools, runs, scratch):
    """Returns (program ms, floor ms, ratio, peak kB, output bytes), or None when a run failed."""
    stdin_path, expected, out_path = (os.path.join(scratch, name)
                                      for name in ("input", "expected", "output"))
    with open(stdin_path, "wb") as stdin:
        stdin.write(session_input)
    status, _, _ = run(tools, [program], stdin_path, expected, scratch)
    if status != 0:
        return None
    program_times, floor_times, ratios, peaks = [], [], [], []
    for _ in range(runs):
        status, seconds, peak = run(tools, [program], stdin_path, out_path, scratch)
        if status != 0 or not same_file(out_path, expected):
            return None
        floor_status, floor_seconds, _ = run(tools, [tools, "copy", expected], stdin_path,
                                             out_path, scratch)
        if floor_status != 0:
            return None
        program_times.append(seconds)
        floor_times.append(floor_seconds)
        ratios.append(seconds / floor_seconds)
        peaks.append(peak)
    return (statistics.median(program_times) * 1000, statistics.median(floor_times) * 1000,
            statistics.median(ratios), max(peaks), os.path.getsize(expected))


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--full", required=True)
    parser.add_argument("--lite", required=True)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--sizes", type=int, nargs="+", default=[250, 500, 1000])
    parser.add_argument("--listings", type=int, default=100)
    parser.add_argument("--repetitions", type=int, default=1000000)
    parser.add_argument("--cxx", default=os.environ.get("CXX", "c++"))
    args = parser.parse_args()

    sessions = []
    for count in args.sizes:
        sessions.append((f"lifecycle {count}", "linden", args.full, lifecycle(count, True)))
        sessions.append((f"lifecycle {count}", "linden-lite", args.lite, lifecycle(count, False)))
    sessions.append((f"listing x{args.listings}", "linden", args.full, listing(args.listings)))
    sessions.append((f"follow-up x{args.repetitions}", "linden", args.full,
                     follow_up(args.repetitions)))

    with tempfile.TemporaryDirectory() as scratch:
        tools = os.path.join(scratch, "benchmark_floor")
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "benchmark_floor.cpp")
        subprocess.check_call([args.cxx, "-O2", "-o", tools, source])
        print("| session | program | output | program ms | floor ms | ratio | peak RSS |")
        print("|---|---|---|---|---|---|---|")
        failed = False
        for label, name, program, session_input in sessions:
            result = measure(os.path.abspath(program), session_input, tools, args.runs, scratch)
            if result is None:
                print(f"| {label} | {name} | failed: a nonzero status or different output |")
                failed = True
                continue
            program_ms, floor_ms, ratio, peak, size = result
            print(f"| {label} | {name} | {size / 1e6:.1f} MB | {program_ms:.1f} | {floor_ms:.1f} "
                  f"| {ratio:.1f} | {peak / 1024:.1f} MB |", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
