#!/usr/bin/env python3
"""Generates the online-play wire format's constants from wire-format.txt:
the client's C# class Vexil.WireFormat and the server's C++ header.

Usage: generate-wire-format.py TABLE OUT.cs OUT.h
A text longer than its maximum, a repeated name, a bad line, two field
names or paths with the same text, or two refusal codes with the same
number stop the build with the table's line."""

import re
import sys

LINE = re.compile(r'^([A-Za-z][A-Za-z0-9]*)\s+([0-9]+)\s+"((?:[^"\\]|\\.)*)"\s*$')
# A number: Name = 12 (the refusal codes).
NUMBER = re.compile(r'^([A-Za-z][A-Za-z0-9]*)\s*=\s*([0-9]+)\s*$')


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            nxt = text[i + 1] if i + 1 < len(text) else ""
            if nxt == "n":
                out.append("\n")
            elif nxt in ('"', "\\"):
                out.append(nxt)
            else:
                raise SystemExit(f"{where}: unknown escape \\{nxt}")
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_table(path):
    entries = []
    names = set()
    with open(path, encoding="utf-8") as table:
        for number, raw in enumerate(table, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            where = f"{path}:{number}"
            numeric = NUMBER.match(line)
            if numeric:
                name, value = numeric.group(1), int(numeric.group(2))
                if name in names:
                    raise SystemExit(f"{where}: {name} is given twice")
                names.add(name)
                entries.append((name, value, where))
                continue
            match = LINE.match(line)
            if not match:
                raise SystemExit(f"{where}: expected: Name max-length \"text\"")
            name, limit, text = match.group(1), int(match.group(2)), unescape(match.group(3), where)
            if name in names:
                raise SystemExit(f"{where}: {name} is given twice")
            if len(text) > limit:
                raise SystemExit(f"{where}: {name} has {len(text)} characters, at most {limit}")
            if not text:
                raise SystemExit(f"{where}: {name} is empty")
            names.add(name)
            entries.append((name, text, where))
    for prefix in ("Field", "Path", "Refusal"):
        seen = {}
        for name, text, where in entries:
            if name.startswith(prefix):
                if text in seen:
                    raise SystemExit(f"{where}: {name} repeats the text of {seen[text]}")
                seen[text] = name
    return entries


def cs_literal(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def write_if_changed(path, content):
    try:
        with open(path, encoding="utf-8") as old:
            if old.read() == content:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as out:
        out.write(content)


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    entries = read_table(sys.argv[1])
    head = "Generated from tools/gameserver/wire-format.txt: edit the table, not this file."
    cs = [f"// {head}", "namespace Vexil", "{", "    public static class WireFormat", "    {"]
    for name, text, _ in entries:
        if isinstance(text, int):
            cs.append(f"        public const int {name} = {text};")
        else:
            cs.append(f"        public const string {name} = {cs_literal(text)};")
    cs += ["    }", "}", ""]
    h = [f"// {head}", "#pragma once", "", "namespace WireFormat", "{", ""]
    for name, text, _ in entries:
        if isinstance(text, int):
            h.append(f"inline constexpr int {name} = {text};")
        else:
            h.append(f"inline constexpr char {name}[] = {cs_literal(text)};")
    h += ["", "} // namespace WireFormat", ""]
    write_if_changed(sys.argv[2], "\n".join(cs))
    write_if_changed(sys.argv[3], "\n".join(h))


if __name__ == "__main__":
    main()
