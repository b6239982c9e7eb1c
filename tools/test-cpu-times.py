#!/usr/bin/env python3
"""What tests cost in processor time rather than wall time (which, on a
shared machine, follows the load).

    test-cpu-times.py [--repeat N] [--cores LIST] [--before SOURCE_DIR] BUILD_DIR REGEX

Runs each CTest test of BUILD_DIR that REGEX names, one at a time, with the
command, environment and folder CTest gives it, and prints the user + system
seconds of the test and of every process it started (the waited-for
children's resource use), and its wall seconds.

With --before, each test also runs from another source tree (for example
`git worktree add` of the branch point, or `git archive main tests tools |
tar -x -C DIR`): its command's script paths under this build's source tree
are taken from SOURCE_DIR instead, with the same build's programs and data,
so that a change to the tests' scripts is measured alone; the table then
gives this tree's processor time over the other's. Each round runs the
before and the after one after the other, so that a change in the machine's
load reaches both alike; with --repeat N the median of N rounds counts.
--cores holds the runs to a set of cores (taskset).
"""
import argparse
import json
import os
import resource
import statistics
import subprocess
import sys
import time


def tests_of(build, regex):
    shown = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1", "-R", regex],
                           capture_output=True, text=True, check=True).stdout
    info = json.loads(shown)
    source = os.path.realpath(os.path.join(build, ".."))
    for line in open(os.path.join(build, "CMakeCache.txt")):
        if line.startswith("CMAKE_HOME_DIRECTORY:INTERNAL="):
            source = line.split("=", 1)[1].strip()
    for test in info["tests"]:
        if "command" not in test:
            continue
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        env = dict(os.environ)
        for item in props.get("ENVIRONMENT", []):
            key, _, value = item.partition("=")
            env[key] = value
        yield test["name"], test["command"], env, props.get("WORKING_DIRECTORY", build), source


def run(command, env, folder, cores):
    if cores:
        command = ["taskset", "-c", cores] + command
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    done = subprocess.run(command, env=env, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          stdin=subprocess.DEVNULL, text=True, errors="replace")
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, wall, done.returncode, done.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("regex")
    parser.add_argument("--before", metavar="SOURCE_DIR")
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--cores")
    args = parser.parse_args()
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    print("processor seconds (user + system) of each test, median of %d; load average %s" % (args.repeat, load))
    print("test\tcpu before\twall before\tcpu\twall\tratio" if args.before else "test\tcpu\twall")
    failed = False
    for name, command, env, folder, source in tests_of(args.build, args.regex):
        ways = [("", command)]
        if args.before:
            old = [c.replace(source + "/", os.path.realpath(args.before) + "/", 1) if c.startswith(source + "/")
                   and not c.startswith(os.path.realpath(args.build) + "/") else c for c in command]
            ways = [("before", old), ("", command)]
        figures = {way: [] for way, _ in ways}
        for _ in range(args.repeat):
            for way, cmd in ways:
                cpu, wall, status, output = run(cmd, env, folder, args.cores)
                if status not in (0,):
                    failed = True
                    print("%s%s failed (%d):\n%s" % (name, " (" + way + ")" if way else "", status,
                                                     "\n".join(output.splitlines()[-20:])), file=sys.stderr)
                figures[way].append((cpu, wall))
        row = [name]
        cpus = []
        for way, _ in ways:
            cpu = statistics.median(c for c, _ in figures[way])
            wall = statistics.median(w for _, w in figures[way])
            cpus.append(cpu)
            row += ["%.1f" % cpu, "%.1f" % wall]
        if args.before:
            row.append("%.2f" % (cpus[1] / cpus[0] if cpus[0] else 0))
        print("\t".join(row), flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
