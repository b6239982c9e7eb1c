#!/usr/bin/env bash
# How soon the player draws its first frame: runs the headless player on the
# tower level REPEAT times (default 7), one run after the other, held to a set
# of cores (taskset), and prints the "first frame drawn N ms after process
# start" figure of each run (the player's frame-statistics line, which counts
# from the kernel's start time of the process, so the dynamic loader's work
# before main is included), then the median, the smallest and the largest.
#
# The figures wander with the machine's load: measure on cores nothing else
# uses, and compare two builds only by medians taken the same way.
# Usage: [REPEAT=N] [CORES=LIST] tools/first-frame-times.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build}"
cores="${CORES:-0-$(($(nproc --all) - 1))}"
repeat="${REPEAT:-7}"
vexil="$build/vexil"
data="$build/Data"
[ -x "$vexil" ] || { echo "no player at $vexil (build it first)" >&2; exit 1; }
[ "$repeat" -ge 1 ] 2>/dev/null || { echo "REPEAT must be a whole number of runs, 1 or more" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "first frame of the headless player on cores $cores, $repeat runs; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
: >"$out/figures"
for ((i = 0; i < repeat; ++i)); do
    taskset -c "$cores" "$vexil" --data "$data" --headless --quit-after 2 >"$out/run" 2>&1 </dev/null || true
    figure=$(sed -nE 's/.*first frame drawn ([0-9.]+) ms after process start.*/\1/p' "$out/run")
    if [ -z "$figure" ]; then
        echo "run $((i + 1)): no first-frame figure" >&2
        tail -5 "$out/run" >&2
        exit 1
    fi
    echo "$figure" >>"$out/figures"
done
sort -g "$out/figures" | awk '{ v[NR] = $1; all = all sprintf(" %s", $1) } END {
    median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "runs (ms, sorted):%s\nmedian %.1f ms, from %.1f to %.1f ms\n", all, median, v[1], v[NR] }'
