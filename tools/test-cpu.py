#!/usr/bin/env python3
"""Runs CTest tests of a build tree and prints the processor time each took
(user + system of the test and every process it waited for), its wall time
and their ratio, the costliest first, with the sum: the figure that says
what a test costs on a shared or loaded machine, where wall times follow the
load.

    test-cpu.py [--build DIR] [-R REGEX] [-E REGEX] [-L LABEL] [-j JOBS]
                [--repeat N] [--out FILE] [--replace OLD NEW]

Each test runs as CTest would run it (its command, environment and working
folder from `ctest --show-only=json-v1`), JOBS at a time (default 2), at
most its TIMEOUT. --repeat runs each N times and keeps the least processor
time. --out writes the times in CTest's cost-file format, which
tools/test-costs.py reads. --replace OLD NEW runs the tests with OLD in
their command's arguments replaced by NEW (e.g. a copy of the test scripts
as they were, to set an earlier version beside the current one). A test that fails is marked in the table; the
exit status is 1 when any failed.
"""
import argparse
import json
import os
import signal
import subprocess
import sys
import threading
import time


def replaced(argument, replacements):
    for old, new in replacements or []:
        argument = argument.replace(old, new)
    return argument


def list_tests(args):
    command = ["ctest", "--test-dir", args.build, "--show-only=json-v1"]
    for option, value in (("-R", args.regex), ("-E", args.exclude), ("-L", args.label)):
        if value:
            command += [option, value]
    listing = json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)
    tests = []
    for test in listing.get("tests", []):
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        if properties.get("DISABLED"):
            continue
        tests.append({
            "name": test["name"],
            "command": [replaced(argument, args.replace) for argument in test.get("command", [])],
            "environment": properties.get("ENVIRONMENT", []),
            "cwd": properties.get("WORKING_DIRECTORY", args.build),
            "timeout": float(properties.get("TIMEOUT", 1500)),
            "skip": properties.get("SKIP_RETURN_CODE"),
            "cost": float(properties.get("COST", 0)),
        })
    return tests


def run_once(test):
    env = dict(os.environ)
    for item in test["environment"]:
        key, _, value = item.partition("=")
        env[key] = value
    started = time.monotonic()
    process = subprocess.Popen(test["command"], cwd=test["cwd"], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    timer = threading.Timer(test["timeout"], lambda: os.killpg(process.pid, signal.SIGKILL))
    timer.start()
    # wait4 gives the rusage of this child and of every descendant it waited for.
    _, status, usage = os.wait4(process.pid, 0)
    timer.cancel()
    process.returncode = os.waitstatus_to_exitcode(status)
    wall = time.monotonic() - started
    code = process.returncode
    passed = code == 0 or (test["skip"] is not None and code == int(test["skip"]))
    return usage.ru_utime + usage.ru_stime, wall, passed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("-R", dest="regex")
    parser.add_argument("-E", dest="exclude")
    parser.add_argument("-L", dest="label")
    parser.add_argument("-j", dest="jobs", type=int, default=2)
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--out")
    parser.add_argument("--replace", nargs=2, action="append", metavar=("OLD", "NEW"))
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    tests = list_tests(args)
    # The costliest start first, as in CTest's own runs.
    tests.sort(key=lambda test: -test["cost"])
    results = {}
    lock = threading.Lock()
    queue = list(tests)

    def worker():
        while True:
            with lock:
                if not queue:
                    return
                test = queue.pop(0)
            best = None
            for _ in range(max(args.repeat, 1)):
                result = run_once(test)
                if best is None or result[0] < best[0] or not result[2]:
                    best = result
                if not result[2]:
                    break
            with lock:
                results[test["name"]] = best
                print("%8.1f cpu s %8.1f s  %s%s" % (best[0], best[1], test["name"], "" if best[2] else "  FAILED"),
                      file=sys.stderr, flush=True)

    threads = [threading.Thread(target=worker) for _ in range(max(args.jobs, 1))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()

    print("%9s %9s %6s  %s" % ("cpu s", "wall s", "cpu/w", "test (load average %s)" %
                                " ".join(open("/proc/loadavg").read().split()[:3])))
    total_cpu = total_wall = 0.0
    for name, (cpu, wall, passed) in sorted(results.items(), key=lambda item: -item[1][0]):
        total_cpu += cpu
        total_wall += wall
        print("%9.1f %9.1f %6.2f  %s%s" % (cpu, wall, cpu / wall if wall > 0 else 0, name,
                                          "" if passed else "  FAILED"))
    print("%9.1f %9.1f %6s  in all (%d tests)" % (total_cpu, total_wall, "", len(results)))
    if args.out:
        with open(args.out, "w") as f:
            for name, (cpu, _, _) in sorted(results.items()):
                f.write("%s 1 %.2f\n" % (name, cpu))
    return 0 if all(passed for _, _, passed in results.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
