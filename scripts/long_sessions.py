#!/usr/bin/env python3
"""Long sessions: every repeating screen of both programs, repeated many times in one run.

Each case feeds one screen's repetition COUNT times (a continue prompt, an invalid answer, the
sex question, the account center and details opening each other, declined purchases), compares
the whole transcript byte for byte with the expected one, and reports the peak resident memory.
Each case also runs once at a small count, so that the memory one repetition costs is shown:
it must stay within a few bytes per level.

    long_sessions.py --full build/linden --lite build/linden-lite \
        --points build/tests/programs/linden-with-points --launcher build/tests/benchmark_floor \
        --screens build/tests/expected_screens [--count 1000000] [--case NAME ...]

The launcher is scripts/benchmark_floor.cpp, built with the tests; its run mode measures the
peak memory of the program alone. The expected screens come from tests/expected_screens.cpp,
built with the tests too.
"""
import argparse
import subprocess
import sys
import tempfile


def gbk(text):
    return text.encode("gbk")


def expected_screens(tool):
    """The expected screens, spelled once in tests/expected.h: the tool built from
    tests/expected_screens.cpp writes each as its name and its GBK bytes, each ended by a NUL."""
    fields = subprocess.run([tool], stdout=subprocess.PIPE, check=True).stdout.split(b"\0")
    return {name.decode(): text.decode("gbk") for name, text in zip(fields[0::2], fields[1::2])}


class Case:
    """A run: `before`, `unit` COUNT times, `after`, `tail` COUNT times, `end`; for the input
    and for the expected output alike. `fixed_count` pins the count of a case that cannot run
    longer."""

    def __init__(self, program, inputs, outputs, fixed_count=None):
        self.program = program
        self.inputs = [gbk(text) for text in inputs + ("",) * (5 - len(inputs))]
        self.outputs = [gbk(text) for text in outputs + ("",) * (5 - len(outputs))]
        self.fixed_count = fixed_count


CASE_NAMES = ("find_continue", "find_invalid", "delete_continue", "delete_invalid",
              "modify_continue", "modify_invalid", "add_invalid", "add_continue_to_full",
              "sex_question", "clean_invalid", "center_details", "center_invalid",
              "details_invalid", "rename", "market_follow_up_invalid", "market_declines",
              "market_yes_no_invalid")


def cases(s):
    """The cases, from the expected screens `s`."""
    lite_end = s["lite_menu"] + s["farewell"]
    full_start = s["login"] + s["full_menu"]
    full_end = s["full_menu"] + s["farewell"]
    rich_start = s["login"] + s["rich_full_menu"] + s["rich_market_entry"] + s["advanced_at_5000"]
    rich_end = s["rich_full_menu"] + s["farewell"]
    find_x = s["head_find"] + "输入需要查找的联系人的姓名:\n" + s["not_found_find"]
    delete_x = s["head_delete"] + "输入需要删除的联系人的姓名:\n" + s["not_found_delete"]
    modify_x = s["head_modify"] + "输入需要修改的联系人的姓名:\n" + s["not_found_modify"]
    # The add screen's last part: the contact added, and the follow-up prompt.
    added = s["added"][len(s["head_add"] + s["add_questions"] + s["head_add"]):]
    cleared = s["head_clean"] + "※※联系人已清空!※※\n\n" + s["clean_prompt"]
    return {
        "find_continue": Case("full", ("bob 4", " x 1", " x 2 0"),
                              (full_start, find_x + s["find_prompt"],
                               find_x + s["find_prompt"] + "\f" + full_end)),
        "find_invalid": Case("full", ("bob 4 x", " 5", " 2 0"),
                             (full_start + find_x + s["find_prompt"],
                              s["invalid_find"] + s["find_prompt"], "\f" + full_end)),
        "delete_continue": Case("lite", ("3", " x 1", " x 2 0"),
                                (s["lite_menu"], delete_x + s["delete_prompt"],
                                 delete_x + s["delete_prompt"] + "\f" + lite_end)),
        "delete_invalid": Case("lite", ("3 x", " -1", " 2 0"),
                               (s["lite_menu"] + delete_x + s["delete_prompt"],
                                s["invalid_delete"] + s["delete_prompt"], "\f" + lite_end)),
        "modify_continue": Case("full", ("bob 5", " x 1", " x 2 0"),
                                (full_start, modify_x + s["modify_prompt"],
                                 modify_x + s["modify_prompt"] + "\f" + full_end)),
        "modify_invalid": Case("lite", ("5 x", " 3", " 2 0"),
                               (s["lite_menu"] + modify_x + s["modify_prompt"],
                                s["invalid_modify"] + s["modify_prompt"], "\f" + lite_end)),
        "add_invalid": Case("full", ("bob 1 ann 1 1 1 1", " 7", " 2 0"),
                            (full_start + s["added"], s["invalid_add"] + added,
                             "\f" + full_end)),
        # Filling the book stops at its capacity, so this one runs exactly 1000 times.
        "add_continue_to_full": Case("lite", ("1", " ann 1 1 1 1 1", " 0"),
                                     (s["lite_menu"], s["added"],
                                      s["head_add"] + "※※通讯录已满！已无法添加!※※\n" + lite_end),
                                     fixed_count=1000),
        "sex_question": Case("lite", ("1 ann", " 3", " 1 1 1 1 2 0"),
                             (s["lite_menu"] + s["head_add"] + "请输入姓名:\n" + s["sex_question"],
                              s["field_message"] + s["sex_question"],
                              s["added"][len(s["head_add"] + "请输入姓名:\n" + s["sex_question"]):] +
                              "\f" + lite_end)),
        "clean_invalid": Case("full", ("bob 6", " 9", " 2 0"),
                              (full_start + cleared, s["invalid_clean"] + s["clean_prompt"],
                               "\f" + full_end)),
        "center_details": Case("full", ("bob 9", " 1 0", " 0"),
                               (full_start + s["center"], s["details"] + s["center"],
                                "\f" + full_end)),
        "center_invalid": Case("full", ("bob 9", " 5", " 0"),
                               (full_start + s["center"],
                                s["invalid_center"] + s["pause"] + s["center"], "\f" + full_end)),
        "details_invalid": Case("full", ("bob 9 1", " 7", " -1 0"),
                                (full_start + s["center"] + s["details"],
                                 s["invalid_details"] + s["pause"] + s["details"], full_end)),
        "rename": Case("full", ("bob 9 1", " 1 bob", " -1 0"),
                       (full_start + s["center"] + s["details"], s["renamed"] + s["details"],
                        full_end)),
        "market_follow_up_invalid": Case("full", ("bob 8 5", " 3", " 2 0"),
                                         (full_start + s["market_entry"] + s["market_prompt"],
                                          s["market_invalid"] + s["market_prompt"],
                                          "\f" + full_end)),
        # The purchase paths need points, which only the test build starts with. Every decline
        # owes one more follow-up prompt on the way out.
        "market_declines": Case("points", ("bob 8 1", " 2 1", " 2 0 2", " 2"),
                                (rich_start, s["rich_market_entry"] + s["advanced_at_5000"],
                                 s["rich_market_entry"] + s["market_prompt"] + "\f",
                                 s["market_prompt"] + "\f", rich_end)),
        "market_yes_no_invalid": Case("points", ("bob 8 1", " 3", " 2 0 2 0"),
                                      (rich_start, s["invalid_market"],
                                       s["rich_market_entry"] + s["market_prompt"] + "\f" +
                                       rich_end)),
    }


def repeated(parts, count):
    """The pieces of before + unit * count + after + tail * count + end, in batches."""
    before, unit, after, tail, end = parts
    yield before
    for piece, follower in ((unit, after), (tail, end)):
        batch = piece * 4096
        for _ in range(count // 4096):
            yield batch
        yield piece * (count % 4096)
        yield follower


def run(args, case, count):
    command = {"full": [args.full], "lite": [args.lite], "points": [args.points, "5000", "0"]}
    with tempfile.TemporaryFile() as stdin, tempfile.NamedTemporaryFile("r") as rss_file:
        for piece in repeated(case.inputs, count):
            stdin.write(piece)
        stdin.seek(0)
        # The launcher reports the program's own peak: a child forked from this interpreter
        # would carry the interpreter's peak across exec.
        child = subprocess.Popen([args.launcher, "run", rss_file.name] + command[case.program],
                                 stdin=stdin, stdout=subprocess.PIPE)
        expected = Expected(repeated(case.outputs, count))
        while True:
            chunk = child.stdout.read(1 << 20)
            if not chunk:
                break
            expected.take(chunk)
        status = child.wait()
        peak_kb = int(rss_file.read().split()[-1])
    return expected.done() and status == 0, peak_kb, expected.position


class Expected:
    """The expected transcript, produced piece by piece and compared as the output arrives."""

    def __init__(self, pieces):
        self.pieces = pieces
        self.pending = b""
        self.position = 0
        self.failed = False

    def take(self, chunk):
        if self.failed:
            return
        while len(self.pending) < len(chunk):
            piece = next(self.pieces, None)
            if piece is None:
                break
            self.pending += piece
        if self.pending[:len(chunk)] != chunk:
            self.position += next((i for i, (x, y) in enumerate(zip(self.pending, chunk))
                                   if x != y), min(len(self.pending), len(chunk)))
            self.failed = True
            return
        self.pending = self.pending[len(chunk):]
        self.position += len(chunk)

    def done(self):
        return not self.failed and not self.pending and not any(self.pieces)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--full", required=True)
    parser.add_argument("--lite", required=True)
    parser.add_argument("--points", required=True)
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--screens", required=True)
    parser.add_argument("--count", type=int, default=1000000)
    parser.add_argument("--case", action="append", choices=CASE_NAMES)
    args = parser.parse_args()
    all_cases = cases(expected_screens(args.screens))
    failures = 0
    print(f"{'case':26} {'count':>9} {'peak RSS':>10} {'at 1000':>10} {'bytes/level':>12}")
    for name in args.case or CASE_NAMES:
        case = all_cases[name]
        count = case.fixed_count or args.count
        small_ok, small_rss, _ = run(args, case, min(count, 1000))
        ok, rss, position = run(args, case, count)
        verdict = "ok" if ok and small_ok else f"MISMATCH near byte {position}"
        growth = "-"
        if count >= 100000:
            per_level = (rss - small_rss) * 1024 / (count - 1000)
            growth = f"{per_level:.2f}"
            if per_level > 64:
                verdict += ", MEMORY GROWS"
                ok = False
        print(f"{name:26} {count:9} {rss:7} kB {small_rss:7} kB {growth:>12}  {verdict}")
        failures += not (ok and small_ok)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
