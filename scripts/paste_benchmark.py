#!/usr/bin/env python3
"""Time a script of contacts pasted into a terminal, as a ratio to another build.

A person who pastes a whole evening's contacts into the terminal must not wait for the program's
line editing: each run starts the lite edition on a new pseudo-terminal (UTF-8 locale), writes
the whole script into it as fast as the terminal takes it (N contacts added, the list shown, its
pause answered, the farewell), reads everything shown, and takes the time from the first byte
written until the farewell waits for its key. The program and the baseline (another build of
it, for example the one before a change) run in turn, RUNS times each; the table shows both
medians and the median of the per-pair ratios.

  scripts/paste_benchmark.py --program build/linden-lite --baseline OLD/linden-lite
"""
import argparse
import os
import pty
import select
import statistics
import time


def script(contacts):
    lines = []
    for i in range(contacts):
        lines += ["1", f"p{i} {1 + i % 2} {i % 100} {13800000000 + i} addr{i}", "2"]
    return ("\n".join(lines) + "\n2\nx0\n").encode()


FAREWELL = "欢迎下次使用!\r\n\r\n请按任意键继续. . .".encode()


def paste(program, text):
    pid, master = pty.fork()
    if pid == 0:
        os.execve(program, [program], dict(os.environ, LC_ALL="C.UTF-8"))
    os.set_blocking(master, False)  # a full terminal must not stop the reading of its output
    start = time.perf_counter()
    written = 0
    shown = b""
    while not shown.endswith(FAREWELL):
        readable, writable, _ = select.select([master], [master] if written < len(text) else [],
                                              [], 10)
        if not readable and not writable:
            raise RuntimeError(f"{program} stopped taking input")
        if writable:
            try:
                written += os.write(master, text[written:written + 4096])
            except BlockingIOError:
                pass
        if readable:
            try:
                shown = (shown + os.read(master, 65536))[-len(FAREWELL):]
            except BlockingIOError:
                pass
    elapsed = time.perf_counter() - start
    os.set_blocking(master, True)
    os.write(master, b" ")
    try:
        while os.read(master, 65536):
            pass
    except OSError:  # the program has ended and closed the terminal
        pass
    _, status = os.waitpid(pid, 0)
    os.close(master)
    if status != 0:
        raise RuntimeError(f"{program} ended with status {status}")
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--baseline", required=True)
    parser.add_argument("--contacts", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=9)
    args = parser.parse_args()
    text = script(args.contacts)
    program_times, baseline_times, ratios = [], [], []
    for _ in range(args.runs):
        p = paste(args.program, text)
        b = paste(args.baseline, text)
        program_times.append(p)
        baseline_times.append(b)
        ratios.append(p / b)
    print(f"| contacts | input | program ms | baseline ms | ratio |")
    print(f"|---|---|---|---|---|")
    print(f"| {args.contacts} | {len(text) / 1e3:.0f} kB | "
          f"{statistics.median(program_times) * 1e3:.1f} | "
          f"{statistics.median(baseline_times) * 1e3:.1f} | {statistics.median(ratios):.2f} |")


if __name__ == "__main__":
    main()
