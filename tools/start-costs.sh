#!/usr/bin/env bash
# What one start of the player costs: runs the headless player on its data
# folder for 1 frame and for 60 frames, REPEAT times each (default 5), every
# run with fresh XDG folders (a first start: no settings, caches or saves),
# and prints per build the median processor seconds (user + system, the
# process and everything it waited for), wall seconds and peak resident
# memory (MB, the kernel's high-water mark) of each, and the
# number of shared libraries the player maps at start (ldd). Given more than
# one build folder, each round runs every build once, one after the other,
# so that a change in the machine's load reaches them alike, and each median
# is also given over the first build's. The load average at the start and
# the end is printed with the table: compare builds only within one run.
# Usage: [REPEAT=N] tools/start-costs.sh [BUILD_DIR...]   (default: build)
set -euo pipefail
repeat="${REPEAT:-5}"
[ "$repeat" -ge 1 ] 2>/dev/null || { echo "REPEAT must be a whole number of runs, 1 or more" >&2; exit 1; }
[ $# -gt 0 ] || set -- build
. "$(dirname "$0")/support/frame-times.sh"
for build in "$@"; do
    need_player "$build/vexil"
done
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# run BUILD FRAMES: one start; appends "cpu wall rss" to the build's figures.
run() {
    local build="$1" frames="$2" home
    home="$(mktemp -d "$scratch/home.XXXXXX")"
    mkdir -m 0700 "$home/config" "$home/data" "$home/cache" "$home/runtime"
    XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
        XDG_RUNTIME_DIR="$home/runtime" /usr/bin/time -o "$home/time" -f "%U %S %e %M" \
        "$build/vexil" --data "$build/Data" --headless --quit-after "$frames" >"$home/out" 2>&1 </dev/null ||
        { echo "$build/vexil failed:" >&2; tail -5 "$home/out" >&2; exit 1; }
    awk '{ printf "%.3f %.3f %.1f\n", $1 + $2, $3, $4 / 1024 }' "$home/time" >>"$scratch/$(echo "$build" | tr / _)-$frames"
    rm -rf "$home"
}

echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 0; round < repeat; ++round)); do
    for frames in 1 60; do
        for build in "$@"; do
            run "$build" "$frames"
        done
    done
done
echo "load at end:   $(cut -d' ' -f1-3 /proc/loadavg)"

printf "%-28s %6s %9s %9s %9s %9s %9s %9s\n" build ldd "cpu 1 fr" "wall 1 fr" "MB 1 fr" "cpu 60 fr" "wall 60 fr" \
    "MB 60 fr"
first=""
for build in "$@"; do
    figures=()
    for frames in 1 60; do
        file="$scratch/$(echo "$build" | tr / _)-$frames"
        figures+=("$(cut -d' ' -f1 "$file" | median)" "$(cut -d' ' -f2 "$file" | median)"
            "$(cut -d' ' -f3 "$file" | median)")
    done
    printf "%-28s %6s %9.3f %9.3f %9.1f %9.3f %9.3f %9.1f\n" "$build" "$(ldd "$build/vexil" | wc -l)" "${figures[@]}"
    if [ -z "$first" ]; then
        first="${figures[*]}"
    else
        read -r -a base <<<"$first"
        printf "%-28s %6s" "  over the first" ""
        for i in 0 1 2 3 4 5; do
            awk -v a="${figures[$i]}" -v b="${base[$i]}" 'BEGIN { printf " %9.2f", (b > 0 ? a / b : 0) }'
        done
        echo
    fi
done
