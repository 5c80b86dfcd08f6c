#!/usr/bin/env python3
"""Checks Chinese text as a reader meets it: no stray space between two Chinese characters.

  check_chinese_text.py markdown FILE...        Markdown files, as a renderer joins their lines
  check_chinese_text.py page WIDTH FILE         a manual page as `man` shows it WIDTH columns wide

A Markdown renderer joins the lines of a paragraph with a space, and groff does the same at
every source line break, so a Chinese sentence broken over two source lines shows a space inside
it. A space is fine next to Latin text and inside 「」, where the program's own texts (which
hold spaces) and typed examples are quoted. A manual page must also not run past WIDTH columns,
counting a wide character as two. Prints every finding and fails when there is one.
"""
import os
import re
import subprocess
import sys
import unicodedata

CHINESE = "\u3000-\u303f\u4e00-\u9fff\uff00-\uffef"
STRAY = re.compile(f"[{CHINESE}] +[{CHINESE}]")
QUOTED = re.compile("「[^」]*」")


def stray_spaces(text):
    return STRAY.findall(QUOTED.sub("「」", text))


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
            if item and not code:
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
            for found in stray_spaces(paragraph):
                findings.append(f"{path}:{number}: a space inside a Chinese sentence: {found!r}")
    return findings


def width(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


def check_page(columns, path):
    env = dict(os.environ, MANWIDTH=str(columns), LANG="C.UTF-8", LC_ALL="C.UTF-8")
    shown = subprocess.run(["man", "-l", path], env=env, capture_output=True, text=True,
                           check=True).stdout
    findings = []
    for number, line in enumerate(shown.splitlines(), 1):
        if width(line) > columns:
            findings.append(f"{path} at {columns} columns, line {number}: {width(line)} "
                            f"columns wide: {line.strip()}")
        for found in stray_spaces(line):
            findings.append(f"{path} at {columns} columns, line {number}: a space inside a "
                            f"Chinese sentence: {found!r}")
    return findings


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "markdown":
        findings = check_markdown(sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "page":
        findings = check_page(int(sys.argv[2]), sys.argv[3])
    else:
        sys.exit(__doc__)
    for finding in findings:
        print(finding, file=sys.stderr)
    sys.exit(1 if findings else 0)


if __name__ == "__main__":
    main()
