#!/usr/bin/env python3
"""Prints the slowest tests of CTest's JUnit reports.

    slowest-tests.py COUNT REPORT...

Each report is one test stage's (`ctest --output-junit`); a report that is
missing or cannot be read (the stage did not run, or stopped) is named and
skipped.
"""
import sys
import xml.etree.ElementTree as ET


def main(argv):
    if len(argv) < 3 or not argv[1].isdigit():
        print("usage: slowest-tests.py COUNT REPORT...", file=sys.stderr)
        return 2
    count = int(argv[1])
    times = []
    for report in argv[2:]:
        try:
            root = ET.parse(report).getroot()
        except (OSError, ET.ParseError) as error:
            print(f"  (no test times in {report}: {error})")
            continue
        tree = report.split("/")[-2] if "/" in report else report
        for case in root.iter("testcase"):
            try:
                seconds = float(case.get("time", "0"))
            except ValueError:
                continue
            times.append((seconds, tree, case.get("name", "?"), case.get("status", "")))
    times.sort(reverse=True)
    if times:
        print(f"== the {min(count, len(times))} slowest tests")
        for seconds, tree, name, status in times[:count]:
            print(f"  {seconds:8.1f}s  {tree}: {name}" + (f" ({status})" if status not in ("", "run") else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
