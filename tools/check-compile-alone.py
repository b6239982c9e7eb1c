#!/usr/bin/env python3
"""Compiles every source of a unity-built tree on its own (syntax only).

A unity build compiles a target's sources in batches, each batch one
translation unit: a file may then lean on an include, a helper or a macro of
a file batched before it, and break when the batches change or the unity
build is off. This check reads the batches of a configured tree (its
build.ninja and the unity files it lists) and compiles each source alone
with its target's own flags and -fsyntax-only, in parallel.

--compiler names the compiler that checks (default: the tree's C++
compiler). Whether a source stands alone does not depend on which compiler
reads it, and clang reads a source in about three quarters of g++'s
processor time: CI checks its g++ tree with clang++ (every source compiles
with clang too, in the sanitizer trees). Options of the tree's compiler that
the checking compiler does not know (g++'s -Wno-subobject-linkage) are left
out.

Each source costs a second or two of a core, the whole tree some minutes of
several: --sample N checks N sources chosen by --seed (each seed another
set) and every source that differs from the base commit (--base, default
main when the checkout has it), so that CI checks what a change touched and,
day by day, the rest. Without --sample every source is checked.

Usage: check-compile-alone.py [--build DIR] [--jobs N] [--filter REGEX]
                              [--sample N --seed S] [--base REF]
                              [--compiler CXX]
Prints each source that fails with the compiler's messages; status 1 then.
"""
import argparse
import hashlib
import os
import re
import shlex
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor


def unity_batches(build):
    """(unity file, compiler, flags) for every unity batch of the tree."""
    batches = []
    current = None
    with open(os.path.join(build, "build.ninja")) as ninja:
        for line in ninja:
            m = re.match(r"build (\S+/Unity/unity_\d+_cxx\.cxx\.o): CXX_COMPILER__\S+ (\S+)", line)
            if m:
                current = {"unity": m.group(2), "vars": {}}
                batches.append(current)
                continue
            if current is not None:
                v = re.match(r"  (DEFINES|FLAGS|INCLUDES) = (.*)$", line)
                if v:
                    current["vars"][v.group(1)] = v.group(2)
                elif not line.startswith("  "):
                    current = None
    return batches


def without_precompiled_headers(flags):
    """The flags less those that bring in a precompiled header (g++'s and clang's forms)."""
    kept = []
    i = 0
    while i < len(flags):
        if flags[i] == "-Xclang" and i + 3 < len(flags) and flags[i + 1] in ("-include-pch", "-include") \
                and flags[i + 2] == "-Xclang" and "cmake_pch" in flags[i + 3]:
            i += 4
        elif flags[i] == "-include" and i + 1 < len(flags) and "cmake_pch" in flags[i + 1]:
            i += 2
        elif flags[i] == "-Winvalid-pch":
            i += 1
        else:
            kept.append(flags[i])
            i += 1
    return kept


# Options of g++ that clang does not take: a source checked by clang goes
# without them.
GNU_ONLY_OPTIONS = {"-Wno-subobject-linkage"}


def sources_of(unity):
    with open(unity) as f:
        return re.findall(r'^#include "([^"]+)"', f.read(), re.M)


def compiler_of(build):
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_CXX_COMPILER:"):
                return line.split("=", 1)[1].strip()
    return "c++"


def changed_since(base):
    """The checkout's files that differ from the base commit (absolute), or none."""
    top = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True)
    # A fresh clone may know the base only as the remote's branch.
    for ref in (base, "origin/" + base):
        merge_base = subprocess.run(["git", "merge-base", "HEAD", ref], capture_output=True, text=True)
        if merge_base.returncode == 0:
            break
    if top.returncode != 0 or merge_base.returncode != 0:
        return set()
    names = subprocess.run(["git", "diff", "--name-only", merge_base.stdout.strip()], capture_output=True, text=True)
    untracked = subprocess.run(["git", "ls-files", "--others", "--exclude-standard"], capture_output=True, text=True)
    root = top.stdout.strip()
    return {os.path.realpath(os.path.join(root, n)) for n in (names.stdout + untracked.stdout).split()}


def sample_key(seed, source):
    return hashlib.sha256(f"{seed}:{os.path.basename(source)}:{source}".encode()).hexdigest()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--filter", default=None, help="only sources whose path matches")
    parser.add_argument("--sample", type=int, default=None, help="check this many sources besides the changed ones")
    parser.add_argument("--seed", default="0")
    parser.add_argument("--base", default="main")
    parser.add_argument("--compiler", default=None, help="the compiler that checks (default: the tree's)")
    args = parser.parse_args()

    compiler = args.compiler or compiler_of(args.build)
    clang = "clang" in os.path.basename(compiler)
    work = []
    for batch in unity_batches(args.build):
        flags = []
        for key in ("DEFINES", "INCLUDES", "FLAGS"):
            flags += shlex.split(batch["vars"].get(key, ""))
        # Code generation and debug information mean nothing without output.
        flags = [f for f in flags if not re.match(r"-(g\S*|O\d?)$", f)]
        # Nor does a precompiled header belong to a source alone: it would
        # include for the source what the source must include itself.
        flags = without_precompiled_headers(flags)
        if clang:
            flags = [f for f in flags if f not in GNU_ONLY_OPTIONS]
        for source in sources_of(batch["unity"]):
            if args.filter and not re.search(args.filter, source):
                continue
            work.append((source, [compiler] + flags + ["-fsyntax-only", "-x", "c++", source]))
    if not work:
        print(f"error: no unity batches found in {args.build}", file=sys.stderr)
        return 1
    if args.sample is not None:
        changed = changed_since(args.base)
        picked = {s for s, _ in work if os.path.realpath(s) in changed}
        others = sorted((s for s, _ in work if s not in picked), key=lambda s: sample_key(args.seed, s))
        picked.update(others[: args.sample])
        print(f"{len(work)} sources: checking {len(picked) - min(args.sample, len(others))} changed"
              f" and {min(args.sample, len(others))} sampled (seed {args.seed})")
        work = [item for item in work if item[0] in picked]

    started = time.monotonic()

    def run(item):
        source, command = item
        done = subprocess.run(command, cwd=args.build, capture_output=True, text=True)
        return source, done.returncode, done.stderr

    failed = 0
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for source, status, messages in pool.map(run, work):
            if status != 0:
                failed += 1
                print(f"== {os.path.relpath(source)} does not compile on its own:\n{messages}")
    print(f"{len(work)} sources compiled alone in {time.monotonic() - started:.0f} s, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
