#!/usr/bin/env python3
"""The work users do, timed: a generated session that fills the book with N contacts, lists
them, finds each by name, modifies each, clears and restores the book, and deletes each.

Reports the median wall time over several runs and the peak resident memory, for linden and
linden-lite, at 250, 500 and 1000 contacts so the growth is visible. The output goes to a file,
as for a script; its size and the exit status are checked.

    benchmark.py --full build/linden --lite build/linden-lite [--runs 7] [--sizes 250 500 1000]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def session(count, full):
    words = ["bob"] if full else []
    words.append("1")  # add, continuing until the last contact
    for i in range(count):
        words += [f"n{i}", str(i % 2 + 1), str(20 + i % 60), f"p{i}", f"a{i}", "1" if i < count - 1 else "2"]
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
    return ("\n".join(words) + "\n").encode()


def run_once(program, stdin_path):
    with open(stdin_path, "rb") as stdin, tempfile.NamedTemporaryFile() as out, \
            tempfile.NamedTemporaryFile("r") as usage:
        start = time.perf_counter()
        status = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", usage.name, program],
                                 stdin=stdin, stdout=out)
        seconds = time.perf_counter() - start
        return status, seconds, int(usage.read().split()[-1]), os.path.getsize(out.name)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--full", required=True)
    parser.add_argument("--lite", required=True)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--sizes", type=int, nargs="+", default=[250, 500, 1000])
    args = parser.parse_args()
    print(f"{'program':12} {'contacts':>8} {'median ms':>10} {'peak RSS':>10} {'output':>12}")
    failed = False
    for name, program in (("linden", args.full), ("linden-lite", args.lite)):
        for count in args.sizes:
            with tempfile.NamedTemporaryFile(delete=False) as stdin:
                stdin.write(session(count, name == "linden"))
            try:
                results = [run_once(program, stdin.name) for _ in range(args.runs)]
            finally:
                os.unlink(stdin.name)
            failed |= any(status != 0 for status, *_ in results)
            median = statistics.median(seconds for _, seconds, _, _ in results)
            peak = max(peak for *_, peak, _ in results)
            size = results[0][3]
            print(f"{name:12} {count:8} {median * 1000:10.1f} {peak:7} kB {size:10} B")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
