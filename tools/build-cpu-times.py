#!/usr/bin/env python3
"""What a cold normal build costs in processor time, step by step.

    build-cpu-times.py [--source DIR] [--build DIR] [--jobs N] [--top N]
                       [--tree normal|sanitize|tsan] [-D NAME=VALUE ...]
                       [--save FILE] [--against FILE] [TARGET...]

Configures a fresh build folder (default: build-cputimes in the source tree;
it is emptied first) the way tools/test.sh configures one of its trees
(--tree: the normal build, the default; the sanitizer and fuzzing tree; the
ThreadSanitizer tree), plus any -D definitions given, with the compiler cache
turned off, and builds TARGETs (default: what tools/test.sh builds in that
tree). Every
step that the build runs (each compile, link or archive and each command of a
custom step) goes through a launcher that records the processor seconds (user
+ system) of that step and of every process it waited for; the build as a
whole is measured too (ninja, CMake's re-checks and the launchers included).

Prints the load average before and after, the processor seconds by kind of
step (compiles of the libraries, tests, benchmarks and tools; links; static
archives; generated steps by what they make), the configure, the build in
all, and the TOP costliest steps. --save keeps the per-step figures as JSON;
--against prints a saved run's figures beside this one's (before / after in
one table: build the two trees close in time, on the same machine).
"""
import argparse
import collections
import json
import os
import shutil
import subprocess
import sys
import time

# Runs a step under /usr/bin/time, appending "kind user system wall output" to
# the log (one short line in append mode: parallel steps do not mix).
LAUNCHER = """#!/bin/sh
log=$1 kind=$2 out=$3
shift 3
exec /usr/bin/time -a -o "$log" -f "step $kind %U %S %e $out" "$@"
"""

# Given to CMake as the project's include: every compile, link and custom
# command goes through the launcher, with what it makes.
LAUNCH_RULES = """set_property(GLOBAL PROPERTY RULE_LAUNCH_COMPILE "{launcher} {log} compile \\"<OBJECT>\\"")
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "{launcher} {log} link \\"<TARGET>\\"")
set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM "{launcher} {log} custom \\"<OUTPUT>\\"")
"""

NORMAL_FLAGS = "-O2 -g1 -DNDEBUG"
SOURCE = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
SANITIZE_FLAGS = "-gline-tables-only -O0"

# The trees of tools/test.sh, configured as it configures them: compilers,
# options, and the targets it builds (None: everything). Keep them in step.
TREES = {
    "normal": ({}, ["-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DMIREL_BUILD_BENCHMARKS=ON",
                    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=" + NORMAL_FLAGS,
                    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=" + NORMAL_FLAGS,
                    "-DMIREL_TEST_COMPILER=clang++", "-DMIREL_TEST_PCH=ON", "-DMIREL_BENCHMARKS_UNOPTIMISED=ON"], None),
    # The build runs the instrumented data-folder builder, whose managed
    # runtime keeps its memory to the end (the player's leak suppressions).
    "sanitize": ({"CC": "clang", "CXX": "clang++",
                  "LSAN_OPTIONS": "suppressions=" + os.path.join(SOURCE, "tests/Classes/cli/player-leaks.supp")},
                 ["-DCMAKE_BUILD_TYPE=Debug", "-DCMAKE_C_FLAGS_DEBUG=" + SANITIZE_FLAGS,
                  "-DCMAKE_CXX_FLAGS_DEBUG=" + SANITIZE_FLAGS, "-DMIREL_SANITIZE=ON", "-DMIREL_FUZZ=ON",
                  "-DMIREL_TEST_PCH=ON", "-DMIREL_SHARED_LIBRARIES=ON"],
                 # the native tests, then tools/fuzz.sh's targets
                 ["mirel_native_tests", "mirel_fuzz_targets", "make-test-movie"]),
    "tsan": ({"CC": "clang", "CXX": "clang++"},
             ["-DCMAKE_BUILD_TYPE=Debug", "-DCMAKE_C_FLAGS_DEBUG=-g1", "-DCMAKE_CXX_FLAGS_DEBUG=-g1",
              "-DMIREL_TSAN=ON", "-DMIREL_MANAGED=OFF", "-DMIREL_TEST_PCH=ON"],
             ["mirel_threaded_tests"]),
}


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def run_measured(command, env, cwd):
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, cwd=cwd)
    _, status, usage = os.wait4(process.pid, 0)
    return os.waitstatus_to_exitcode(status), usage.ru_utime + usage.ru_stime, time.monotonic() - start


def category(kind, output, build):
    """The row of the table a step belongs to."""
    output = os.path.relpath(output, build) if os.path.isabs(output) else output
    if kind == "compile":
        if output.startswith("tests/"):
            return "compile: tests"
        if output.startswith("benchmarks/"):
            return "compile: benchmarks"
        if output.startswith("tools/"):
            return "compile: tools"
        return "compile: libraries and player"
    if kind == "link":
        return "archive" if output.endswith(".a") else "link"
    if "/art/" in output or output.startswith("generated/art"):
        return "generated: art"
    if output.endswith((".dll", ".mdb", ".exe")):
        return "generated: managed assemblies"
    if output.endswith(".stamp") or "/Data" in output or output.startswith("Data"):
        return "generated: data folders"
    return "generated: other"


def read_steps(log, build):
    steps = collections.defaultdict(float)
    kinds = {}
    with open(log) as f:
        for line in f:
            fields = line.split(None, 5)
            if len(fields) != 6 or fields[0] != "step":
                continue
            _, kind, user, system, _, output = fields
            output = output.strip()
            steps[output] += float(user) + float(system)
            kinds[output] = category(kind, output, build)
    return [{"output": o, "category": kinds[o], "cpu": round(c, 2)} for o, c in steps.items()]


def summarise(run):
    rows = collections.OrderedDict()
    for step in run["steps"]:
        count, cpu = rows.get(step["category"], (0, 0.0))
        rows[step["category"]] = (count + 1, cpu + step["cpu"])
    rows["configure"] = (1, run["configure"])
    rows["build in all (ninja and launchers too)"] = (len(run["steps"]), run["build"])
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
    parser.add_argument("--source", default=here)
    parser.add_argument("--build")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--top", type=int, default=25)
    parser.add_argument("--save")
    parser.add_argument("--against")
    parser.add_argument("--tree", choices=sorted(TREES), default="normal")
    parser.add_argument("-D", dest="defines", action="append", default=[], metavar="NAME=VALUE")
    parser.add_argument("targets", nargs="*")
    args = parser.parse_args()

    source = os.path.realpath(args.source)
    build = os.path.realpath(args.build or os.path.join(source, "build-cputimes"))
    if os.path.exists(build):
        shutil.rmtree(build)
    os.makedirs(build)
    launcher = os.path.join(build, "step-time.sh")
    log = os.path.join(build, "step-times.log")
    with open(launcher, "w") as f:
        f.write(LAUNCHER)
    os.chmod(launcher, 0o755)
    rules = os.path.join(build, "launch-rules.cmake")
    with open(rules, "w") as f:
        f.write(LAUNCH_RULES.format(launcher=launcher, log=log))

    compilers, options, tree_targets = TREES[args.tree]
    env = dict(os.environ, CCACHE_DISABLE="1", **compilers)
    load_before = load_average()
    status, configure_cpu, _ = run_measured(
        ["cmake", "-S", source, "-B", build, "-G", "Ninja"] + options
        + ["-D" + d for d in args.defines] + ["-DCMAKE_PROJECT_INCLUDE=" + rules],
        dict(env), source)
    if status:
        print("configure failed (%d)" % status, file=sys.stderr)
        return 1
    command = ["cmake", "--build", build, "-j", str(args.jobs)]
    targets = args.targets or tree_targets
    if targets:
        command += ["--target"] + targets
    status, build_cpu, build_wall = run_measured(command, env, source)
    if status:
        print("build failed (%d)" % status, file=sys.stderr)
        return 1
    run = {"source": source, "tree": args.tree, "defines": args.defines, "load": [load_before, load_average()], "configure": round(configure_cpu, 2),
           "build": round(build_cpu, 2), "wall": round(build_wall, 1), "jobs": args.jobs,
           "steps": read_steps(log, build)}
    if args.save:
        with open(args.save, "w") as f:
            json.dump(run, f, indent=1)

    before = None
    if args.against:
        with open(args.against) as f:
            before = json.load(f)
    print("cold %s build of %s%s, %d jobs, %.0f s wall; load average %s before, %s after"
          % (args.tree, source, "".join(" -D" + d for d in args.defines), args.jobs, build_wall,
             run["load"][0], run["load"][1]))
    if before:
        print("against %s: load average %s before, %s after" % (before["source"], *before["load"]))
    now = summarise(run)
    then = summarise(before) if before else {}
    header = ["processor seconds", "steps", "cpu"]
    if before:
        header = ["processor seconds", "steps before", "cpu before", "steps", "cpu", "after / before"]
    print("\t".join(header))
    for name in list(then) + [n for n in now if n not in then]:
        count, cpu = now.get(name, (0, 0.0))
        row = [name]
        if before:
            old_count, old_cpu = then.get(name, (0, 0.0))
            row += [str(old_count), "%.0f" % old_cpu]
        row += [str(count), "%.0f" % cpu]
        if before:
            row.append("%.2f" % (cpu / old_cpu) if old_cpu else "-")
        print("\t".join(row))
    print("costliest steps:")
    for step in sorted(run["steps"], key=lambda s: -s["cpu"])[:args.top]:
        print("%8.1f  %s" % (step["cpu"], os.path.relpath(step["output"], build)
                             if os.path.isabs(step["output"]) else step["output"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
