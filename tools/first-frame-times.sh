#!/usr/bin/env bash
# How soon the player draws its first frame: runs the headless player on the
# tower level REPEAT times (default 7) for each way of using the driver's
# shader cache, held to a set of cores (taskset), and prints the "first frame
# drawn N ms after process start" figure of each run (the player's
# frame-statistics line, which counts from the kernel's start time of the
# process, so the dynamic loader's work before main is included), then the
# median, the smallest and the largest of each way, and each median over the
# first way's. The game's first frames draw nothing (level 0 only sets the
# game up), so each way also gets the same figures for the first frame that
# draws (the main menu's first: "first picture"), and the median of that
# frame's work over the work of the tenth frame from it ("first / tenth";
# the first frame of a screen pays for its uploads and the driver's first
# compiles).
#
# The ways (CACHE, a list, default "off first warm"):
#   off    the cache turned off (MESA_SHADER_CACHE_DISABLE=true)
#   first  the player's cache folder empty: a first run
#   warm   the player's cache folder filled by a run before: a second run
# Each round runs every way once, one after the other, so that a change in
# the machine's load reaches every way alike. The cache folders are scratch
# folders of the script's own (XDG_CACHE_HOME), never the user's.
#
# The figures wander with the machine's load: measure on cores nothing else
# uses, and compare two builds only by medians taken the same way.
# Usage: [REPEAT=N] [CORES=LIST] [CACHE="off first warm"] tools/first-frame-times.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build}"
cores="${CORES:-0-$(($(nproc --all) - 1))}"
repeat="${REPEAT:-7}"
ways="${CACHE:-off first warm}"
vexil="$build/vexil"
data="$build/Data"
. "$(dirname "$0")/support/frame-times.sh"
need_player "$vexil"
[ "$repeat" -ge 1 ] 2>/dev/null || { echo "REPEAT must be a whole number of runs, 1 or more" >&2; exit 1; }
for way in $ways; do
    case "$way" in
    off | first | warm) ;;
    *) echo "CACHE names off, first or warm, not \"$way\"" >&2; exit 1 ;;
    esac
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

player() { # way
    local cache="$out/cache-$1"
    case "$1" in
    off) env MESA_SHADER_CACHE_DISABLE=true XDG_CACHE_HOME="$cache" \
        taskset -c "$cores" "$vexil" --data "$data" --headless --quit-after 20 ;;
    first)
        rm -rf "$cache"
        env -u MESA_SHADER_CACHE_DISABLE -u MESA_GLSL_CACHE_DISABLE XDG_CACHE_HOME="$cache" \
            taskset -c "$cores" "$vexil" --data "$data" --headless --quit-after 20 ;;
    warm) env -u MESA_SHADER_CACHE_DISABLE -u MESA_GLSL_CACHE_DISABLE XDG_CACHE_HOME="$cache" \
        taskset -c "$cores" "$vexil" --data "$data" --headless --quit-after 20 ;;
    esac
}

echo "first frame of the headless player on cores $cores, $repeat rounds of: $ways; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for way in $ways; do
    : >"$out/figures-$way"
    : >"$out/picture-$way"
    : >"$out/ratio-$way"
    # The warm cache is filled by two runs: the second still stores a few
    # programs the first did not.
    if [ "$way" = warm ]; then
        player warm >/dev/null 2>&1 </dev/null || true
        player warm >/dev/null 2>&1 </dev/null || true
    fi
done
for ((i = 0; i < repeat; ++i)); do
    for way in $ways; do
        player "$way" >"$out/run" 2>&1 </dev/null || true
        figure=$(sed -nE 's/.*first frame drawn ([0-9.]+) ms after process start.*/\1/p' "$out/run")
        if [ -z "$figure" ]; then
            echo "round $((i + 1)), $way: no first-frame figure" >&2
            tail -5 "$out/run" >&2
            exit 1
        fi
        echo "$figure" >>"$out/figures-$way"
        picture=$(sed -nE 's/^First frame with draw calls: frame [0-9]+, drawn ([0-9.]+) ms after process start, its work ([0-9.]+) ms; the tenth frame from it ([0-9.]+) ms$/\1 \2 \3/p' "$out/run")
        if [ -n "$picture" ]; then
            echo "$picture" | awk '{ print $1 }' >>"$out/picture-$way"
            echo "$picture" | awk '{ print ($3 > 0 ? $2 / $3 : 0) }' >>"$out/ratio-$way"
        fi
    done
done
report() { # figures-file label base-median
    local median
    median=$(median <"$1")
    [ -n "$median" ] || { echo "$2: no figures"; return; }
    sort -g "$1" | awk -v label="$2" -v median="$median" -v base="${3:-$median}" '{ v[NR] = $1; all = all sprintf(" %s", $1) } END {
        printf "%s: runs (sorted):%s\n%s: median %.1f, from %.1f to %.1f; %.2f of the first way'"'"'s median\n", label, all, label, median, v[1], v[NR], median / base }'
}
base=""
picture_base=""
for way in $ways; do
    [ -n "$base" ] || base=$(median <"$out/figures-$way")
    [ -n "$picture_base" ] || picture_base=$(median <"$out/picture-$way")
    report "$out/figures-$way" "$way, first frame (ms)" "$base"
    report "$out/picture-$way" "$way, first picture (ms)" "$picture_base"
    ratio=$(median <"$out/ratio-$way")
    echo "$way, first / tenth frame of the first picture's screen: median ${ratio:-none} (runs: $(sort -g "$out/ratio-$way" | awk '{ printf "%.1f ", $1 }'))"
done
