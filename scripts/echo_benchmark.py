#!/usr/bin/env python3
"""Measure the echo of a long line typed at a terminal: its bytes, and its time against a floor.

The lite edition runs on a new pseudo-terminal (UTF-8 locale, 80 columns); at the add screen's
name prompt a line is typed and Enter, and everything the terminal shows until the next prompt
("请输入性别:" and its two choices) is the echo of that line.

  bytes  the echo's size over the bytes typed, for a LENGTH-byte name pasted in one go and for
         KEYS keys typed one at a time (each waits for its echo); at most 1.2 is the target
  time   the median time from the first byte of the pasted line to the next prompt, over RUNS
         runs, against a floor program in the same run: one that sets the terminal raw and
         echoes what it reads as it comes (built here with --cxx); at most 3 is the target

  scripts/echo_benchmark.py --lite build/linden-lite [--cxx c++] [--length 20000] [--keys 2000]
"""
import argparse
import fcntl
import os
import pty
import select
import statistics
import struct
import subprocess
import tempfile
import termios
import time

NEXT_PROMPT = "请输入性别:\r\n1:男性    2:女性\r\n".encode()
NAME_PROMPT = "请输入姓名:\r\n".encode()

FLOOR = r"""
#include <termios.h>
#include <unistd.h>
int main() {
  termios mode;
  tcgetattr(0, &mode);
  mode.c_lflag &= ~(ICANON | ECHO);
  tcsetattr(0, TCSANOW, &mode);
  write(1, "ready\n", 6);
  char buffer[4096];
  for (;;) {
    ssize_t n = read(0, buffer, sizeof buffer);
    if (n <= 0) return 1;
    write(1, buffer, n);
    for (ssize_t i = 0; i < n; ++i)
      if (buffer[i] == '\n') {
        static const char next[] = "\xe8\xaf\xb7\xe8\xbe\x93\xe5\x85\xa5\xe6\x80\xa7\xe5\x88\xab:\n"
                                   "1:\xe7\x94\xb7\xe6\x80\xa7    2:\xe5\xa5\xb3\xe6\x80\xa7\n";
        write(1, next, sizeof next - 1);
        return 0;
      }
  }
}
"""


class Pty:
    def __init__(self, argv):
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.execve(argv[0], argv, dict(os.environ, LC_ALL="C.UTF-8"))
        os.set_blocking(self.master, False)

    def read_until(self, end, limit=30):
        """Reads until what was shown ends with `end` (with b"": until something was shown)."""
        shown = b""
        deadline = time.monotonic() + limit
        while not shown or not shown.endswith(end):
            if time.monotonic() > deadline:
                raise RuntimeError(f"waited in vain for {end!r}; shown {shown[-200:]!r}")
            readable, _, _ = select.select([self.master], [], [], 1)
            if readable:
                shown += self.read_available()
        return shown

    def read_available(self):
        try:
            return os.read(self.master, 65536)
        except BlockingIOError:
            return b""

    def write_all(self, data):
        """Writes everything, reading what is shown meanwhile; returns what was shown."""
        shown = b""
        written = 0
        while written < len(data):
            readable, writable, _ = select.select([self.master], [self.master], [], 10)
            if writable:
                try:
                    written += os.write(self.master, data[written:written + 4096])
                except BlockingIOError:
                    pass
            if readable:
                shown += self.read_available()
        return shown

    def close(self):
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)
        os.close(self.master)


def at_name_prompt(lite):
    terminal = Pty([lite])
    terminal.read_until("└---------------┘\r\n".encode())
    terminal.write_all(b"1\n")
    terminal.read_until(NAME_PROMPT)
    return terminal


def pasted(lite, line):
    terminal = at_name_prompt(lite)
    start = time.perf_counter()
    shown = terminal.write_all(line)
    shown += terminal.read_until(NEXT_PROMPT) if not shown.endswith(NEXT_PROMPT) else b""
    elapsed = time.perf_counter() - start
    terminal.close()
    return len(shown) - len(NEXT_PROMPT), elapsed


def keys_one_by_one(lite, keys):
    terminal = at_name_prompt(lite)
    shown = b""
    for i in range(keys):
        key = bytes([ord("a") + i % 26])
        shown += terminal.write_all(key)
        while key not in shown[-4:]:  # the key, perhaps with the row end's " \r" after it
            shown += terminal.read_until(b"")
    shown += terminal.write_all(b"\n") + terminal.read_until(NEXT_PROMPT)
    terminal.close()
    return len(shown) - len(NEXT_PROMPT)


def floor_time(floor, line):
    terminal = Pty([floor])
    terminal.read_until(b"ready\r\n")
    start = time.perf_counter()
    shown = terminal.write_all(line)
    if not shown.endswith(NEXT_PROMPT):
        terminal.read_until(NEXT_PROMPT)
    elapsed = time.perf_counter() - start
    os.waitpid(terminal.pid, 0)
    os.close(terminal.master)
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lite", required=True)
    parser.add_argument("--cxx", default="c++")
    parser.add_argument("--length", type=int, default=20000)
    parser.add_argument("--keys", type=int, default=2000)
    parser.add_argument("--runs", type=int, default=9)
    args = parser.parse_args()
    line = bytes(ord("a") + i % 26 for i in range(args.length)) + b"\n"
    with tempfile.TemporaryDirectory() as directory:
        source = os.path.join(directory, "floor.cpp")
        floor = os.path.join(directory, "floor")
        with open(source, "w") as f:
            f.write(FLOOR)
        subprocess.run([args.cxx, "-O2", "-o", floor, source], check=True)
        echo_bytes, _ = pasted(args.lite, line)
        typed_bytes = keys_one_by_one(args.lite, args.keys)
        program_times, floor_times, ratios = [], [], []
        for _ in range(args.runs):
            _, p = pasted(args.lite, line)
            f = floor_time(floor, line)
            program_times.append(p)
            floor_times.append(f)
            ratios.append(p / f)
    print("| measure | typed | shown | ratio |")
    print("|---|---|---|---|")
    print(f"| pasted line | {len(line)} B | {echo_bytes} B | {echo_bytes / len(line):.3f} |")
    print(f"| keys one by one | {args.keys + 1} B | {typed_bytes} B | "
          f"{typed_bytes / (args.keys + 1):.3f} |")
    print(f"| paste time | program {statistics.median(program_times) * 1e3:.1f} ms | "
          f"floor {statistics.median(floor_times) * 1e3:.1f} ms | "
          f"{statistics.median(ratios):.2f} |")


if __name__ == "__main__":
    main()
