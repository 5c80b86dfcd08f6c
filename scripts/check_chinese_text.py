#!/usr/bin/env python3
"""Checks Chinese text as a reader meets it.

  check_chinese_text.py markdown FILE...         Markdown files, as a renderer joins their lines
  check_chinese_text.py page WIDTH FILE          a manual page as `man -l` shows it WIDTH columns
                                                 wide
  check_chinese_text.py installed WIDTH MANDIR   the Chinese page installed under MANDIR, as
                                                 `man -L zh_CN linden` shows it WIDTH columns wide
  check_chinese_text.py notepad FILE             a plain text as Windows Notepad shows it

Everywhere: no stray space between two Chinese characters (a Markdown renderer joins the lines of
a paragraph with a space, and groff does the same at every source line break, so a sentence
broken over two source lines shows a space inside it; a space is fine next to Latin text and
inside “” and `code`, where the program's own texts, which hold spaces, and typed examples are
quoted), and quotation marks as mainland Chinese writes them: “” (‘’ inside), never 「」 or
straight quotes around Chinese.

A manual page must not run past WIDTH columns (a wide character counts two), no line may end in
an opening bracket or quotation mark, and no command or example may be split over two lines: a
text in bold or in “” stays whole when it holds Latin letters (a command, a file, an English
message) and is never broken at one of its spaces. man-db renders an installed page under zh_CN
with groff's Chinese rules, which may break between any two Chinese characters, so the installed
page is checked as well as `man -l`'s rendering; in the source, an opening bracket before a
Chinese character must be followed by \\& (without it groff may break right after the bracket).

A Windows guide is read in Notepad, which shows every character as it is: a UTF-8 byte order
mark, CR LF line ends, lines no wider than 80 columns, no Markdown markup (headings, list
marks, tables, code marks, emphasis, links), and no word split over two lines, since Notepad
shows every line break (the words looked for are the guide's own, in WORDS).

In a manual page, a number or a name (a key, a command, an encoding) stays on the line of the
Chinese word beside it: the page ties them with \\~, and every rendering is checked for a line
break between the two.

Prints every finding and fails when there is one.
"""
import gzip
import os
import re
import shlex
import subprocess
import sys
import tempfile
import unicodedata

CHINESE = "\u3000-\u303f\u4e00-\u9fff\uff00-\uffef"
STRAY = re.compile(f"[{CHINESE}] +[{CHINESE}]")
QUOTED = re.compile("“[^”]*”|`[^`]*`")
OPENING = "（“‘「《〈【(["


def width(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


def stray_spaces(text):
    return STRAY.findall(QUOTED.sub("“”", text))


def quotation_marks(text):
    """What is wrong with the quotation marks of one paragraph or line."""
    findings = []
    if re.search("[「」『』]", text):
        findings.append("「」 quotes: mainland Chinese quotes with “”")
    if text.count("“") != text.count("”"):
        findings.append("an unmatched “ or ”")
    if re.search(f'"[{CHINESE}]|[{CHINESE}]"', QUOTED.sub("“”", text)):
        findings.append('straight quotes around Chinese: use “”')
    return findings


def text_findings(where, text):
    findings = [f"{where}: a space inside a Chinese sentence: {found!r}"
                for found in stray_spaces(text)]
    findings += [f"{where}: {finding}" for finding in quotation_marks(text)]
    return findings


def markdown_paragraphs(path):
    """Each paragraph or list item of `path` as the renderer joins it, with its first line."""
    paragraph, start, fenced = [], 0, False
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.rstrip("\n")
        if line.startswith("```"):
            fenced = not fenced
        code = fenced or line.startswith("    ") and not paragraph
        item = re.match(r"\s*([-*]|\d+\.) ", line)
        if code or not line.strip() or line.startswith(("#", "|")) or item:
            if paragraph:
                yield start, " ".join(paragraph)
            paragraph = []
            if line.startswith(("#", "|")):
                yield number, line
            elif item and not code:
                paragraph, start = [line.strip()], number
            continue
        if not paragraph:
            start = number
        paragraph.append(line.strip())
    if paragraph:
        yield start, " ".join(paragraph)


def check_markdown(paths):
    findings = []
    for path in paths:
        for number, paragraph in markdown_paragraphs(path):
            findings += text_findings(f"{path}:{number}", paragraph)
    return findings


# The roff escapes the pages use, as they show.
ESCAPES = {r"\-": "-", r"\~": " ", r"\ ": " ", r"\e": "\\", r"\:": "", r"\&": "", r"\fB": "",
           r"\fR": "", r"\fI": "", r"\fP": ""}
ESCAPE = re.compile("|".join(re.escape(escape) for escape in ESCAPES))


def shown(roff):
    return ESCAPE.sub(lambda match: ESCAPES[match.group(0)], roff)


def whole_spans(source):
    """The texts of a page source in bold or in “”, as they show: each must stay whole."""
    spans = []
    for line in source.splitlines():
        if line.startswith(".\\\""):
            continue
        macro = re.match(r"\.(B|BR|RB) (.*)", line)
        if macro:
            arguments = shlex.split(macro.group(2).replace("\\", "\\\\"))
            if macro.group(1) == "B":
                arguments = [" ".join(arguments)]
            spans += [shown(argument) for argument in arguments[macro.group(1) == "RB"::2]]
        spans += [shown(span) for span in re.findall(r"\\fB(.*?)\\f[RP]", line)]
        spans += [shown(span) for span in re.findall("“(.*?)”", line)]
    return sorted({span.strip() for span in spans if span.strip()})


def split_spans(text, spans):
    """The spans that `text` (a rendered page, its lines stripped) shows broken over lines."""
    findings = []
    for span in spans:
        command = re.search("[A-Za-z]", span) is not None
        # One group for each space and each gap between two other characters: a line end there
        # is a break at a space or between characters.
        pieces, at_space = [], []
        for i, c in enumerate(span):
            if c == " ":
                pieces.append("( |\n)")
                at_space.append(True)
            else:
                if i > 0 and span[i - 1] != " ":
                    pieces.append("(\n?)")
                    at_space.append(False)
                pieces.append(re.escape(c))
        for match in re.finditer("".join(pieces), text):
            # Chinese text may break between two characters; a command may not break at all.
            breaks = [space for space, gap in zip(at_space, match.groups()) if gap == "\n"]
            if any(breaks) or breaks and command:
                findings.append(f"{span!r} is split over two lines")
    return findings


# A number or a name (a key, a command, an encoding) and the Chinese word it belongs to.
NAME = "A-Za-z0-9←→↑↓"
IDEOGRAPH = "\u4e00-\u9fff"
CUT = re.compile(f"[{NAME}]\n[{IDEOGRAPH}]|[{IDEOGRAPH}]\n[{NAME}]")


def text_column(line):
    """Where the text of a rendered line starts: after its indent and, on the first line of a
    tagged paragraph, after the tag and the gap that follows it."""
    tagged = re.match(r"( *)(\S{1,12}) {2,}(?=\S)", line)
    if tagged:
        return tagged.end()
    return len(line) - len(line.lstrip(" "))


def cut_names(lines):
    """The lines of one rendering where a line break parts a number or a name from the Chinese
    word beside it ("大于 1 / 的数字"): the page ties them with \\~."""
    findings = []
    for number, (line, following) in enumerate(zip(lines, lines[1:]), 1):
        if not following.strip() or text_column(line) > len(following) - len(following.lstrip(" ")):
            continue
        # A tag alone on its line is followed by the paragraph, indented further: no cut.
        if len(following) - len(following.lstrip(" ")) != text_column(line):
            continue
        if CUT.search(line.rstrip()[-1:] + "\n" + following.lstrip()[:1]):
            findings.append((number, f"{line.strip()} / {following.strip()}"))
    return findings


def check_rendered(where, columns, page_source, rendered):
    findings = []
    lines = rendered.splitlines()
    for number, line in enumerate(lines, 1):
        at = f"{where} at {columns} columns, line {number}"
        if width(line) > columns:
            findings.append(f"{at}: {width(line)} columns wide: {line.strip()}")
        if line.rstrip().endswith(tuple(OPENING)):
            findings.append(f"{at}: ends in an opening bracket: {line.strip()}")
    findings += [f"{where} at {columns} columns, line {number}: a number or a name cut from its "
                 f"words: {cut}" for number, cut in cut_names(lines)]
    # A quoted text may go on on the next line, so the spaces are looked for in the whole text.
    text = "\n".join(line.strip() for line in lines)
    findings += [f"{where} at {columns} columns: a space inside a Chinese sentence: {found!r}"
                 for found in stray_spaces(text)]
    findings += [f"{where} at {columns} columns: {finding}"
                 for finding in split_spans(text, whole_spans(page_source))]
    return findings


def check_page_source(where, source):
    """An opening bracket before a Chinese character needs \\& for groff's Chinese rules."""
    findings = []
    for number, line in enumerate(source.splitlines(), 1):
        if line.startswith(".\\\""):
            continue
        for match in re.finditer(f"[{re.escape(OPENING)}](?:\\\\f[BRIP])*[{CHINESE}]", line):
            findings.append(f"{where}:{number}: {match.group(0)!r}: an opening bracket before a "
                            "Chinese character needs \\& after it")
        # A macro's arguments are quoted the roff way, with straight quotes.
        text = shown(line.replace('"', "") if line.startswith(".") else line)
        findings += [f"{where}:{number}: {finding}" for finding in quotation_marks(text)]
    return findings


def man(arguments, columns, **variables):
    env = dict(os.environ, MANWIDTH=str(columns), LANG="C.UTF-8", LC_ALL="C.UTF-8", **variables)
    return subprocess.run(["man", *arguments], env=env, capture_output=True, text=True,
                          check=True).stdout


def check_page(columns, path):
    source = open(path, encoding="utf-8").read()
    return check_page_source(path, source) + check_rendered(
        path, columns, source, man(["-l", path], columns))


def check_installed(columns, mandir):
    page = os.path.join(mandir, "zh_CN", "man1", "linden.1.gz")
    source = gzip.open(page, "rt", encoding="utf-8").read()
    # An empty directory as the home: no user configuration decides the path.
    with tempfile.TemporaryDirectory() as home:
        rendered = man(["-L", "zh_CN", "linden"], columns, MANPATH=mandir, HOME=home)
    return check_rendered(f"man -L zh_CN linden from {mandir}", columns, source, rendered)


# The words of the Windows guide, each of which a line break must not split.
WORDS = """
程序 文件 文件夹 文件资源管理器 资源管理器 控制台 窗口 通讯录 联系人 用户名 账户 账户中心
账户明细 明细 会员 会员商城 商城 高级会员 超级会员 会员等级 等级 点券 价格 购买 充值
菜单 主菜单 选项 界面 提示 提示语 输入 输入法 输入项 半角 全角 数字 文字 汉字 字符 制表符
空格 回车 回车键 方向键 光标 行首 行尾 粘贴 暂停 清屏 清空 删除 添加 显示 查找 修改 恢复
返回 退出 启动 运行 安装 解压 解压缩 双击 单击 右键 标题栏 属性 字体 选项卡 代码页 编码
简体中文 中文 英文 新宋体 微软拼音 命令 命令提示符 命令解释器 地址栏 数字签名 签名
姓名 性别 年龄 电话号码 家庭住址 字母 大小写 表情符号 问号 信息 设置 配置文件 外观
告别语 重命名 错位 源代码 构建 版本 说明 网络 系统 语言 列表 负数 整数 最大值 最小值
标题 退出状态 完整版 精简版 登录 任意 任意键 按键 内容 全部 丢失 确认 立即 执行 同名
第一个 五项 一部分 计算机 记事本 开发人员 详细 方法 位置 桌面 其他 默认 之后 之前 以外
""".split()


MARKUP = [
    (re.compile(r"^#"), "a Markdown heading"),
    (re.compile(r"^\s*[-*+] "), "a Markdown list mark"),
    (re.compile(r"^\s*\|"), "a table row"),
    (re.compile(r"\|\s*-{3}"), "a table rule"),
    (re.compile("`"), "a code mark"),
    (re.compile(r"\*\*|__"), "emphasis marks"),
    (re.compile(r"\]\("), "a Markdown link"),
]


def split_words(lines):
    """The words of WORDS that a line break splits: one part ending a line, the rest starting
    the next (after its indent)."""
    findings = []
    for number, (line, following) in enumerate(zip(lines, lines[1:]), 1):
        before, after = line.rstrip(), following.lstrip()
        for word in WORDS:
            if any(before.endswith(word[:cut]) and after.startswith(word[cut:])
                   for cut in range(1, len(word))):
                findings.append(f"{number}: {word!r} split over two lines")
    return findings


def check_notepad(path):
    data = open(path, "rb").read()
    findings = []
    if not data.startswith(b"\xef\xbb\xbf"):
        findings.append(f"{path}: no UTF-8 byte order mark")
    if re.search(rb"(?<!\r)\n|\r(?!\n)", data):
        findings.append(f"{path}: a line end that is not CR LF")
    text = data.decode("utf-8-sig").replace("\r\n", "\n")
    findings += [f"{path}:{finding}" for finding in split_words(text.split("\n"))]
    for number, line in enumerate(text.split("\n"), 1):
        at = f"{path}:{number}"
        if width(line) > 80:
            findings.append(f"{at}: {width(line)} columns wide")
        findings += [f"{at}: {name}: {line.strip()}" for mark, name in MARKUP
                     if mark.search(line)]
        findings += text_findings(at, line)
    return findings


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "markdown":
        findings = check_markdown(sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "page":
        findings = check_page(int(sys.argv[2]), sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "installed":
        findings = check_installed(int(sys.argv[2]), sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "notepad":
        findings = check_notepad(sys.argv[2])
    else:
        sys.exit(__doc__)
    for finding in findings:
        print(finding, file=sys.stderr)
    sys.exit(1 if findings else 0)


if __name__ == "__main__":
    main()
