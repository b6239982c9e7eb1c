#!/usr/bin/env python3
"""Runs the player on damaged copies of a data folder.

Each case copies the folder, damages one of its serialized files with a
seeded mutation (flipped bytes, an extreme header or metadata field, a cut)
and runs the player headless for a few frames. A case passes when the player
ends by itself with exit status 0 or 1, within the time limit, and prints no
sanitizer report. Failing cases are kept for a rerun.

Usage: mutate_data.py PLAYER DATA_FOLDER [--cases N] [--seed S] [--files a,b]
                      [--timeout SECONDS] [--keep DIR]
"""

import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

EXTREMES = [0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x7FFFFFFE, 0x00010000, 0x40000000]
SANITIZER_MARKS = ("runtime error:", "AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer")


def mutate(data, rng):
    """Returns (damaged bytes, a description of the damage)."""
    data = bytearray(data)
    kind = rng.choice(["flip", "flip", "flip", "header", "metadata", "cut", "object"])
    if kind == "flip" or len(data) < 24:
        count = rng.randint(1, 8)
        offsets = [rng.randrange(len(data)) for _ in range(count)]
        for offset in offsets:
            data[offset] ^= 1 << rng.randrange(8)
        return bytes(data), "flip bits at %s" % offsets
    if kind == "header":
        field = rng.randrange(4)
        value = rng.choice(EXTREMES + [len(data) + 1, len(data) - 1])
        data[field * 4:field * 4 + 4] = struct.pack(">I", value & 0xFFFFFFFF)
        return bytes(data), "header field %d = %#x" % (field, value)
    if kind == "metadata":
        metadata_size = struct.unpack(">I", data[0:4])[0]
        end = min(len(data), 20 + metadata_size) - 4
        if end <= 20:
            end = len(data) - 4
        offset = 20 + 4 * rng.randrange(max(1, (end - 20) // 4))
        value = rng.choice(EXTREMES)
        data[offset:offset + 4] = struct.pack("<I", value)
        return bytes(data), "metadata word at %d = %#x" % (offset, value)
    if kind == "object":
        # A word of object data: references, counts and flags live there.
        metadata_size = struct.unpack(">I", data[0:4])[0]
        start = min(len(data) - 4, 20 + metadata_size)
        offset = rng.randrange(start, len(data) - 3)
        value = rng.choice(EXTREMES + [2, 3, 4, 98, rng.randrange(256)])
        data[offset:offset + 4] = struct.pack("<I", value)
        return bytes(data), "object word at %d = %#x" % (offset, value)
    cut = rng.randrange(len(data))
    return bytes(data[:cut]), "cut at %d" % cut


def run_case(player, folder, timeout):
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    try:
        done = subprocess.run([player, "--data", folder, "--headless", "--fixed-fps", "60", "--quit-after", "20"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout, env=env)
    except subprocess.TimeoutExpired as expired:
        return None, (expired.output or b"").decode("utf-8", "replace")
    return done.returncode, done.stdout.decode("utf-8", "replace")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("player")
    parser.add_argument("data")
    parser.add_argument("--cases", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--files", default="mainData,level0")
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("--keep", default=None, help="folder for the failing cases")
    args = parser.parse_args()

    files = [name for name in args.files.split(",") if os.path.isfile(os.path.join(args.data, name))]
    if not files:
        print("no file of %s in %s" % (args.files, args.data))
        return 2
    rng = random.Random(args.seed)
    failures = 0
    work = tempfile.mkdtemp(prefix="mirel-mutate-")
    try:
        for case in range(args.cases):
            name = files[case % len(files)]
            folder = os.path.join(work, "case")
            shutil.rmtree(folder, ignore_errors=True)
            shutil.copytree(args.data, folder, symlinks=True)
            with open(os.path.join(args.data, name), "rb") as source:
                damaged, description = mutate(source.read(), rng)
            with open(os.path.join(folder, name), "wb") as target:
                target.write(damaged)
            status, output = run_case(args.player, folder, args.timeout)
            reports = [mark for mark in SANITIZER_MARKS if mark in output]
            verdict = None
            if status is None:
                verdict = "did not end within %gs" % args.timeout
            elif status < 0:
                verdict = "ended by signal %d" % -status
            elif status not in (0, 1):
                verdict = "exit status %d" % status
            elif reports:
                verdict = "sanitizer report (%s)" % ", ".join(reports)
            if verdict:
                failures += 1
                print("case %d (%s: %s): %s" % (case, name, description, verdict))
                tail = output.strip().splitlines()[-15:]
                print("    " + "\n    ".join(tail))
                if args.keep:
                    kept = os.path.join(args.keep, "case-%d" % case)
                    shutil.rmtree(kept, ignore_errors=True)
                    shutil.copytree(folder, kept, symlinks=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d of %d damaged data folders failed" % (failures, args.cases))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
