#!/usr/bin/env python3
"""Long sessions: every repeating screen of both programs, repeated many times in one run.

Each case feeds one screen's repetition COUNT times (a continue prompt, an invalid answer, the
sex question, the account center and details opening each other, declined purchases), compares
the whole transcript byte for byte with the expected one, and reports the peak resident memory.
Each case also runs once at a small count, so that the memory one repetition costs is shown:
it must stay within a few bytes per level.

    long_sessions.py --full build/linden --lite build/linden-lite \
        --points build/tests/programs/linden-with-points --launcher build/tests/benchmark_floor \
        [--count 1000000] [--case NAME ...]

The launcher is scripts/benchmark_floor.cpp, built with the tests; its run mode measures the
peak memory of the program alone.
"""
import argparse
import subprocess
import sys
import tempfile


def gbk(text):
    return text.encode("gbk")


PAUSE = "请按任意键继续. . .\n"
CHOICE_MESSAGE = "※※无效输入 请重新输入!※※\n\n"
FIELD_MESSAGE = "\n※※无效输入！请重新输入!※※\n\n"
FAREWELL = "\f\n欢迎下次使用!\n\n" + PAUSE

ADD = "[当前:通讯录>添加联系人]"
FIND = "[当前:通讯录>查找联系人]"
DELETE = "[当前:通讯录>删除联系人]"
MODIFY = "[当前:通讯录>修改联系人]"
CLEAN = "[当前:通讯录>清空联系人]"
CENTER = "[当前:通讯录>账户中心〤]"
DETAILS = "[当前:通讯录>账户中心〤>账户明细]"
RENAME = "[当前:通讯录>账户中心〤>账户明细>重命名]"
MARKET = "[当前:通讯录>￥$商城$￥]"


def head(crumb):
    return "\f" + crumb + "\n\n"


def invalid(crumb):
    return head(crumb) + CHOICE_MESSAGE


def login(user):
    return ("当前:登录界面\n\n※※输入你的用户名※※\n    \f\n\n\t※欢迎回家※\n\t   " + user +
            "\n\n" + PAUSE + "\f")


def full_menu(user="bob", points=0, level="普通会员※"):
    return ("[当前:通讯录]\n\n用户:" + user + "    会员等级:" + level + "\n点券:" + str(points) +
            "\n\n┌----------------┐\n※ ①:添加联系人 ※\n※ ②:显示联系人 ※\n"
            "※ ③:删除联系人 ※\n※ ④:查找联系人 ※\n※ ⑤:修改联系人 ※\n※ ⑥:清空联系人 ※\n"
            "※ ⑧:￥$商城$￥ ※\n※ ⑨:账户中心〤 ※\n※ 〇:退出通讯录 ※\n└----------------┘\n")


LITE_MENU = ("当前:通讯录\n\n┌---------------┐\n※ 1:添加联系人 ※\n※ 2:显示联系人 ※\n"
             "※ 3:删除联系人 ※\n※ 4:查找联系人 ※\n※ 5:修改联系人 ※\n※ 6:清空联系人 ※\n"
             "※ 0:退出通讯录 ※\n└---------------┘\n")

SEX = "请输入性别:\n1:男性    2:女性\n"
ADD_PROMPT = "1:继续添加    2:返回主菜单\n"
FIND_PROMPT = "1:继续查找    2:返回主菜单\n"
DELETE_PROMPT = "1:继续删除    2:返回主菜单\n"
MODIFY_PROMPT = "1:继续修改    2:返回主菜单\n"
CLEAN_PROMPT = "1:恢复联系人   2:返回主菜单\n"
MARKET_PROMPT = "\t1:继续购买    2:返回主菜单\n"


def not_found(crumb, question, name):
    return head(crumb) + question + head(crumb) + "※※未找到联系人<" + name + ">!※※\n\n"


FIND_X = not_found(FIND, "输入需要查找的联系人的姓名:\n", "x")
DELETE_X = not_found(DELETE, "输入需要删除的联系人的姓名:\n", "x")
MODIFY_X = not_found(MODIFY, "输入需要修改的联系人的姓名:\n", "x")
ADDED = "※※已经成功添加联系人:<ann>!※※\n\n"
ADD_ANN = (head(ADD) + "请输入姓名:\n" + SEX + "请输入年龄:\n请输入电话号码:\n请输入家庭住址:\n" +
           head(ADD) + ADDED + ADD_PROMPT)
CLEARED = head(CLEAN) + "※※联系人已清空!※※\n\n" + CLEAN_PROMPT
CENTER_SCREEN = (head(CENTER) + "┌----------------┐\n※ ①: 账户明细  ※\n※ 〇:返回通讯录 ※\n"
                 "└----------------┘\n")


def details(user="bob", points=0):
    return (head(DETAILS) + "※※用户名:" + user + "    ①:重命名※※\n\n※※会员等级:普通会员※ ※※\n\n"
            "※※点券余额:" + str(points) + "\n\n〇:返回上一层\n")


RENAMED = (head(RENAME) + "\t※※输入新的用户名※※\n\t    " + head(RENAME) +
           "\t※※修改成功※※\n\t你的新用户名:bob\n" + PAUSE)
def market_entry(points):
    return ("\f" + MARKET + "\n点券:" + str(points) + "\n\n\t※※综合※※\n"
            "①:升级为高级会员☆☆                          5000点券\n"
            "②:升级为超级会员★★★(需先拥有高级会员☆☆)+10000点券\n〇:返回主菜单\n" + head(MARKET))


CONFIRM = ("\t确定要购买吗?\n\t购买后余额:\n\t        5000\n\t  -     5000\n\t  ----------\n"
           "\t           0\n\t①:是       ②:否\n")

FULL_START = login("bob") + full_menu()
FULL_END = full_menu() + FAREWELL
RICH_START = login("bob") + full_menu(points=5000) + market_entry(5000) + CONFIRM
RICH_END = full_menu(points=5000) + FAREWELL


class Case:
    """A run: `before`, `unit` COUNT times, `after`, `tail` COUNT times, `end`; for the input
    and for the expected output alike. `fixed_count` pins the count of a case that cannot run
    longer."""

    def __init__(self, program, inputs, outputs, fixed_count=None):
        self.program = program
        self.inputs = [gbk(text) for text in inputs + ("",) * (5 - len(inputs))]
        self.outputs = [gbk(text) for text in outputs + ("",) * (5 - len(outputs))]
        self.fixed_count = fixed_count


CASES = {
    "find_continue": Case("full", ("bob 4", " x 1", " x 2 0"),
                          (FULL_START, FIND_X + FIND_PROMPT, FIND_X + FIND_PROMPT + "\f" + FULL_END)),
    "find_invalid": Case("full", ("bob 4 x", " 5", " 2 0"),
                         (FULL_START + FIND_X + FIND_PROMPT, invalid(FIND) + FIND_PROMPT,
                          "\f" + FULL_END)),
    "delete_continue": Case("lite", ("3", " x 1", " x 2 0"),
                            (LITE_MENU, DELETE_X + DELETE_PROMPT,
                             DELETE_X + DELETE_PROMPT + "\f" + LITE_MENU + FAREWELL)),
    "delete_invalid": Case("lite", ("3 x", " -1", " 2 0"),
                           (LITE_MENU + DELETE_X + DELETE_PROMPT, invalid(DELETE) + DELETE_PROMPT,
                            "\f" + LITE_MENU + FAREWELL)),
    "modify_continue": Case("full", ("bob 5", " x 1", " x 2 0"),
                            (FULL_START, MODIFY_X + MODIFY_PROMPT,
                             MODIFY_X + MODIFY_PROMPT + "\f" + FULL_END)),
    "modify_invalid": Case("lite", ("5 x", " 3", " 2 0"),
                           (LITE_MENU + MODIFY_X + MODIFY_PROMPT, invalid(MODIFY) + MODIFY_PROMPT,
                            "\f" + LITE_MENU + FAREWELL)),
    "add_invalid": Case("full", ("bob 1 ann 1 1 1 1", " 7", " 2 0"),
                        (FULL_START + ADD_ANN, invalid(ADD) + ADDED + ADD_PROMPT, "\f" + FULL_END)),
    # Filling the book stops at its capacity, so this one runs exactly 1000 times.
    "add_continue_to_full": Case("lite", ("1", " ann 1 1 1 1 1", " 0"),
                                 (LITE_MENU, ADD_ANN,
                                  head(ADD) + "※※通讯录已满！已无法添加!※※\n" + LITE_MENU + FAREWELL),
                                 fixed_count=1000),
    "sex_question": Case("lite", ("1 ann", " 3", " 1 1 1 1 2 0"),
                         (LITE_MENU + head(ADD) + "请输入姓名:\n" + SEX, FIELD_MESSAGE + SEX,
                          "请输入年龄:\n请输入电话号码:\n请输入家庭住址:\n" + head(ADD) + ADDED +
                          ADD_PROMPT + "\f" + LITE_MENU + FAREWELL)),
    "clean_invalid": Case("full", ("bob 6", " 9", " 2 0"),
                          (FULL_START + CLEARED, invalid(CLEAN) + CLEAN_PROMPT, "\f" + FULL_END)),
    "center_details": Case("full", ("bob 9", " 1 0", " 0"),
                           (FULL_START + CENTER_SCREEN, details() + CENTER_SCREEN, "\f" + FULL_END)),
    "center_invalid": Case("full", ("bob 9", " 5", " 0"),
                           (FULL_START + CENTER_SCREEN, invalid(CENTER) + PAUSE + CENTER_SCREEN,
                            "\f" + FULL_END)),
    "details_invalid": Case("full", ("bob 9 1", " 7", " -1 0"),
                            (FULL_START + CENTER_SCREEN + details(),
                             invalid(DETAILS) + PAUSE + details(), FULL_END)),
    "rename": Case("full", ("bob 9 1", " 1 bob", " -1 0"),
                   (FULL_START + CENTER_SCREEN + details(), RENAMED + details(), FULL_END)),
    "market_follow_up_invalid": Case("full", ("bob 8 5", " 3", " 2 0"),
                                     (FULL_START + market_entry(0) + MARKET_PROMPT,
                                      "\f" + MARKET + "\n点券:0\n\n" + CHOICE_MESSAGE + MARKET_PROMPT,
                                      "\f" + FULL_END)),
    # The purchase paths need points, which only the test build starts with. Every decline
    # owes one more follow-up prompt on the way out.
    "market_declines": Case("points", ("bob 8 1", " 2 1", " 2 0 2", " 2"),
                            (RICH_START, market_entry(5000) + CONFIRM,
                             market_entry(5000) + MARKET_PROMPT + "\f", MARKET_PROMPT + "\f",
                             RICH_END)),
    "market_yes_no_invalid": Case("points", ("bob 8 1", " 3", " 2 0 2 0"),
                                  (RICH_START, invalid(MARKET),
                                   market_entry(5000) + MARKET_PROMPT + "\f" + RICH_END)),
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


def run(args, name, count):
    case = CASES[name]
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
    parser.add_argument("--count", type=int, default=1000000)
    parser.add_argument("--case", action="append", choices=sorted(CASES))
    args = parser.parse_args()
    failures = 0
    print(f"{'case':26} {'count':>9} {'peak RSS':>10} {'at 1000':>10} {'bytes/level':>12}")
    for name in args.case or CASES:
        count = CASES[name].fixed_count or args.count
        small_ok, small_rss, _ = run(args, name, min(count, 1000))
        ok, rss, position = run(args, name, count)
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
