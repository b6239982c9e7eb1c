#!/usr/bin/env python3
"""What tests cost in processor time rather than wall time (which, on a
shared machine, follows the load).

    test-cpu-times.py [--repeat N] [--cores LIST] [--before SOURCE_DIR] [--starts NAME[,NAME...]]
                      [--label REGEX] [--exclude-label REGEX] [--jobs N] BUILD_DIR REGEX

Runs each CTest test of BUILD_DIR that REGEX names, one at a time, with the
command, environment and folder CTest gives it, and prints the user + system
seconds of the test and of every process it started (the waited-for
children's resource use), the user and the system seconds apart, and its
wall seconds.

With --starts NAME[,NAME...], each run also counts the programs of those
names (e.g. vexil,python3.11) that the test started, as the kernel's exec
tracepoint saw them (`perf record`, which costs the test next to nothing):
a column of counts, one a name, joined by "/".

With --before, each test also runs from another source tree (for example
`git worktree add` of the branch point, or `git archive main tests tools |
tar -x -C DIR`): its command's script paths under this build's source tree
are taken from SOURCE_DIR instead, with the same build's programs and data,
so that a change to the tests' scripts is measured alone; the table then
gives this tree's processor time over the other's. Each round runs the
before and the after one after the other, so that a change in the machine's
load reaches both alike; with --repeat N the median of N rounds counts.
--cores holds the runs to a set of cores (taskset).

--label keeps only the tests whose labels it matches, as CTest's -L does,
and --exclude-label leaves out the tests whose labels it matches, as -LE
does (e.g. '^(window|build)$', for the tests stage that runs beside the
window tests, without the build set-ups that tools/test.sh leaves out;
`--label 'native|threaded' build-sanitize .` for the sanitizer tests' stage
as tools/test.sh runs it).

With --jobs N, N tests run at once (each test's own processor time is
still its own: it is read from that test's process when it ends), and the
table ends with the tests sorted by processor time and their sum: the cost
of a whole test stage, e.g. `test-cpu-times.py --jobs 3 --exclude-label '^(window|build)$' build .`.
"""
import concurrent.futures
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time


def modify_environment(env, item):
    """One entry of a test's ENVIRONMENT_MODIFICATION (NAME=OPERATION:VALUE),
    applied as CTest applies it."""
    key, _, rest = item.partition("=")
    operation, _, value = rest.partition(":")
    current = env.get(key, "")
    if operation == "reset":
        if key in os.environ:
            env[key] = os.environ[key]
        else:
            env.pop(key, None)
    elif operation == "set":
        env[key] = value
    elif operation == "unset":
        env.pop(key, None)
    elif operation == "string_append":
        env[key] = current + value
    elif operation == "string_prepend":
        env[key] = value + current
    elif operation in ("path_list_append", "path_list_prepend", "cmake_list_append", "cmake_list_prepend"):
        separator = os.pathsep if operation.startswith("path") else ";"
        parts = [value] + ([current] if current else [])
        env[key] = separator.join(parts if operation.endswith("prepend") else parts[::-1])
    else:
        raise ValueError("unknown environment modification: " + item)


def tests_of(build, regex, exclude_label, label=None):
    # The tests the filters name, and no fixture set-up that CTest would add
    # for them (the player tests' builds): those are measured only where the
    # filters name them too.
    shown = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1", "-FS", ".*", "-R", regex] +
                           (["-L", label] if label else []) + (["-LE", exclude_label] if exclude_label else []),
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
        for item in props.get("ENVIRONMENT_MODIFICATION", []):
            modify_environment(env, item)
        yield float(props.get("COST", 0)), (test["name"], test["command"], env, props.get("WORKING_DIRECTORY", build),
                                            source)


def run(command, env, folder, cores, starts):
    if cores:
        command = ["taskset", "-c", cores] + command
    trace = None
    if starts:
        trace = tempfile.NamedTemporaryFile(suffix=".perf", delete=False)
        trace.close()
        command = ["perf", "record", "-q", "-e", "sched:sched_process_exec", "-o", trace.name, "--"] + command
    # The test's own resource use (its process and every process it waited
    # for), read when it is reaped, so that tests running at once in other
    # threads do not count.
    with tempfile.TemporaryFile() as output:
        start = time.monotonic()
        process = subprocess.Popen(command, env=env, cwd=folder, stdout=output, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
        wall = time.monotonic() - start
        output.seek(0)
        text = output.read().decode(errors="replace")
    count = None
    if trace:
        script = subprocess.run(["perf", "script", "-i", trace.name, "-F", "trace"], capture_output=True, text=True)
        os.unlink(trace.name)
        started = [os.path.basename(line.partition("filename=")[2].split(" ")[0])
                   for line in script.stdout.splitlines()]
        count = "/".join(str(started.count(name)) for name in starts.split(","))
    return (usage.ru_utime, usage.ru_stime), wall, process.returncode, text, count


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("regex")
    parser.add_argument("--before", metavar="SOURCE_DIR")
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--cores")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--starts", metavar="NAME")
    parser.add_argument("--label", metavar="REGEX")
    parser.add_argument("--exclude-label", metavar="REGEX")
    args = parser.parse_args()
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    print("processor seconds (user + system) of each test, median of %d; load average %s" % (args.repeat, load))
    way_columns = "cpu\tuser\tsys\twall" + ("\tstarts" if args.starts else "")
    print("test\t" + ("\t".join(c + " before" for c in way_columns.split("\t")) + "\t" + way_columns + "\tratio"
                      if args.before else way_columns))
    failed = False
    rows = []

    def measure(name, command, env, folder, source):
        ways = [("", command)]
        if args.before:
            build = os.path.realpath(args.build)
            old = [c.replace(source + "/", os.path.realpath(args.before) + "/", 1) if c.startswith(source + "/")
                   and c != build and not c.startswith(build + "/") else c for c in command]
            ways = [("before", old), ("", command)]
        failed = False
        figures = {way: [] for way, _ in ways}
        for _ in range(args.repeat):
            for way, cmd in ways:
                (user, system), wall, status, output, starts = run(cmd, env, folder, args.cores, args.starts)
                if status not in (0,):
                    failed = True
                    print("%s%s failed (%d):\n%s" % (name, " (" + way + ")" if way else "", status,
                                                     "\n".join(output.splitlines()[-20:])), file=sys.stderr)
                figures[way].append((user + system, user, system, wall, starts))
        row = [name]
        cpus = []
        for way, _ in ways:
            # The median round by processor time, its figures together.
            rounds = sorted(figures[way])
            cpu, user, system, wall, starts = rounds[(len(rounds) - 1) // 2]
            cpus.append(cpu)
            row += ["%.1f" % cpu, "%.1f" % user, "%.1f" % system, "%.1f" % wall]
            if args.starts:
                row.append(str(starts))
        if args.before:
            row.append("%.2f" % (cpus[1] / cpus[0] if cpus[0] else 0))
        print("\t".join(row), flush=True)
        return cpus[-1], row, failed

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        # The costliest first, as CTest starts them.
        found = tests_of(args.build, args.regex, args.exclude_label, args.label)
        tests = [test for _, test in sorted(found, key=lambda t: -t[0])]
        results = [pool.submit(measure, *test) for test in tests]
        rows = [result.result() for result in results]
    failed = any(f for _, _, f in rows)
    if args.jobs > 1:
        print("by processor time:")
        for _, row, _ in sorted(rows, key=lambda r: -r[0]):
            print("\t".join(row))
        print("in all\t%.0f" % sum(cpu for cpu, _, _ in rows))
        if not args.before:
            print("in all: user %.0f, system %.0f" % (sum(float(row[2]) for _, row, _ in rows),
                                                     sum(float(row[3]) for _, row, _ in rows)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
