#!/usr/bin/env python3
"""Writes tests/test-costs.txt, the cost of each CTest test that CTest's
parallel runs start the costliest first by (tests/CMakeLists.txt gives each
test its cost as the COST property).

    test-costs.py [--min SECONDS] [--out FILE] REPORT...

Each REPORT is a JUnit report of a test run (tools/test.sh keeps one a test
stage, e.g. build/ctest-times.xml) or a CTest cost file
(BUILD/Testing/Temporary/CTestCostData.txt). A test named in several takes
its largest time; tests under --min seconds (default 2) are left out and
start after those listed.
"""
import argparse
import os
import sys
import xml.etree.ElementTree as ET


def times_of(report):
    if report.endswith(".xml"):
        for case in ET.parse(report).getroot().iter("testcase"):
            try:
                yield case.get("name"), float(case.get("time", "0"))
            except ValueError:
                pass
        return
    with open(report) as f:
        for line in f:
            fields = line.split()
            if line.startswith("---"):
                return
            if len(fields) == 3:
                yield fields[0], float(fields[2])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("reports", nargs="+")
    parser.add_argument("--min", type=float, default=2.0)
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "tests", "test-costs.txt"))
    args = parser.parse_args()
    costs = {}
    for report in args.reports:
        for name, seconds in times_of(report):
            if name:
                costs[name] = max(costs.get(name, 0.0), seconds)
    lines = ["# Seconds each test takes (tools/test-costs.py writes this file from a run's reports):",
             "# CTest starts the costliest first, so that the long ones do not end a run alone."]
    for name, seconds in sorted(costs.items(), key=lambda item: (-item[1], item[0])):
        if seconds >= args.min:
            lines.append("%s %.0f" % (name, seconds))
    with open(args.out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("%d tests in %s" % (len(lines) - 2, os.path.normpath(args.out)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
