#!/usr/bin/env python3
"""Counts the raw numbers left in the front end's screen code.

A raw number is a numeric literal in a screen's code that no name explains:
literals in constant declarations (const, static readonly, the screens'
layout records and their initialisers) are named, and 0 and 1 (with any
suffix) are left out as the identities they usually are. Comments and
strings are skipped.

Usage: tools/count-screen-numbers.py [--files] [--lines] [ROOT]
Prints the total and, with --files, the count per file (largest first);
--lines prints every line that holds a raw number (once per number).
"""
import glob
import os
import re
import sys

# The screens, the front-end controller, the panels that behave as screens
# and the menu background (the GUI library under gui/ is left out: its
# numbers are the elements' own defaults).
PATTERNS = ["*Screen*.cs", "FrontEndController*.cs", "NewGamePanel*.cs", "SocialFriendsPanel*.cs",
            "MenuBackground*.cs", "ScreenBase.cs", "*Layout.cs"]

NUMBER = re.compile(r"(?<![\w.])(\d+\.\d*|\.\d+|\d+)([fFdDmMuUlL]*)(?![\w.])")
STRING = re.compile(r'@"(?:[^"]|"")*"|"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])\'')
NAMED = re.compile(r"^\s*(public |private |internal |protected )*(const|static readonly)\b")


def strip(text):
    """The code without comments and string literals (lines kept)."""
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    lines = []
    for line in text.split("\n"):
        line = STRING.sub('""', line)
        cut = line.find("//")
        lines.append(line if cut < 0 else line[:cut])
    return lines


def raw_numbers(path, show=False):
    lines = strip(open(path, encoding="utf-8").read())
    count = 0
    depth = 0
    named_until = None
    in_record = False
    record_depth = 0
    for line in lines:
        opening = line.count("{") + line.count("(")
        closing = line.count("}") + line.count(")")
        # A layout record (a class or struct named ...Layout) names
        # every number inside it.
        if re.search(r"\b(class|struct)\s+\w*Layout\b", line) and not in_record:
            in_record = True
            record_depth = depth
        named = in_record or named_until is not None or NAMED.search(line)
        if NAMED.search(line) and not line.rstrip().endswith(";"):
            named_until = depth
        if not named:
            for m in NUMBER.finditer(line):
                value = m.group(1).rstrip(".")
                if value in ("0", "1", "0.0", "1.0", "0.", "1."):
                    continue
                count += 1
                if show:
                    print("%s: %s" % (os.path.basename(path), line.strip()))
        depth += opening - closing
        if named_until is not None and line.rstrip().endswith(";") and depth <= named_until:
            named_until = None
        if in_record and depth <= record_depth and "}" in line:
            in_record = False
    return count


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    scripts = os.path.join(root, "game", "scripts")
    files = set()
    for pattern in PATTERNS:
        files.update(glob.glob(os.path.join(scripts, "**", pattern), recursive=True))
    # The online client's screen codes are no screen code.
    files = sorted(f for f in files if os.sep + "gui" + os.sep not in f and "AsyncPlayClient" not in os.path.basename(f))
    counts = {os.path.relpath(f, scripts): raw_numbers(f, "--lines" in sys.argv) for f in files}
    if "--files" in sys.argv:
        for name, n in sorted(counts.items(), key=lambda item: (-item[1], item[0])):
            print("%6d  %s" % (n, name))
    print("%6d  raw numbers in %d files of screen code" % (sum(counts.values()), len(counts)))


if __name__ == "__main__":
    main()
