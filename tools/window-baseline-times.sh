#!/usr/bin/env bash
# The game's windowed frame beside a bare OpenGL ES 1.1 program that draws
# the same frame's pixels (the 54 blocks, the plinth, the HUD's quads and
# glyphs) and presents them to a window the same way (the player's window
# context and present: bench_WindowPresent's BM_BareWindowFrame). Both run
# at 640x960 on a virtual X display (xvfb-run), keep the display's pace (a
# frame every 1/60 s) and time each frame's work, the wait for the next
# frame not; the game plays the tower level's test copy with a fixed frame
# rate for 300 timed frames, the bare program 300 frames. First on one core
# (taskset, the rasteriser without threads of its own, the X server on the
# other cores of the set: it stands for the screen), then on every core of
# the set. Prints both frame times and game / bare.
#
# REPEAT=N runs each set N times and prints the medians, with the spread of
# the ratios. CORES=LIST (taskset's list, default every core) are the cores
# the runs may use; CORE (default the first of them) is the one core.
# LOAD=high keeps every other core of the machine busy meanwhile
# (tools/support/busy-cores.sh). BARE=PROGRAM times another build's bare
# program (the present of another version beside the same game).
# Usage: [REPEAT=N] [CORES=LIST] [LOAD=low|high] [BARE=PROGRAM] tools/window-baseline-times.sh [BUILD_DIR] [CORE]
set -euo pipefail
build="${1:-build}"
cores="${CORES:-0-$(($(nproc --all) - 1))}"
core="${2:-${cores%%[-,]*}}"
repeat="${REPEAT:-1}"
vexil="$build/vexil"
bench="${BARE:-$build/benchmarks/bench_WindowPresent}"
data="$build/tests/data/TowerPoseData"
. "$(dirname "$0")/support/frame-times.sh"
need_player "$vexil"
[ -x "$bench" ] || { echo "no bare program at $bench (build with -DMIREL_BUILD_BENCHMARKS=ON)" >&2; exit 1; }
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed" >&2; exit 1; }

out=$(mktemp -d)
. "$(dirname "$0")/support/busy-cores.sh"
trap 'stop_busy_cores; rm -rf "$out"' EXIT

xvfb_screen="-screen 0 1280x1024x24"

# measure LABEL SERVER_PREFIX PROGRAM_PREFIX...
measure() {
    local label="$1" server="$2"
    shift 2
    local i game bare
    : >"$out/figures"
    for ((i = 0; i < repeat; ++i)); do
        $server xvfb-run -a -n $((100 + RANDOM % 800)) -s "$xvfb_screen" "$@" "$vexil" --data "$data" --quit-after 301 --resolution 640x960 --fixed-fps 60 \
            >"$out/game" 2>&1 </dev/null
        $server xvfb-run -a -n $((100 + RANDOM % 800)) -s "$xvfb_screen" "$@" "$bench" --benchmark_filter='^BM_BareWindowFrame' --benchmark_format=json \
            >"$out/bare" 2>"$out/bare.err" </dev/null || true
        game=$(frame_field mean "$out/game")
        bare=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["benchmarks"][0]["real_time"])' \
            "$out/bare" 2>/dev/null || true)
        if [ -z "$game" ] || [ -z "$bare" ]; then
            echo "$label: no frame time" >&2
            tail -5 "$out/game" "$out/bare" "$out/bare.err" >&2
            return 1
        fi
        echo "$game $bare" >>"$out/figures"
    done
    column() { awk -v c="$1" '{ print $c }' "$out/figures" | median; }
    ratios() { awk '{ print $1 / $2 }' "$out/figures" | sort -g; }
    awk -v l="$label" -v n="$repeat" -v g="$(column 1)" -v b="$(column 2)" -v r="$(ratios | median)" \
        -v lo="$(ratios | head -1)" -v hi="$(ratios | tail -1)" 'BEGIN {
        printf "%-20s game window mean %7.3f ms | bare window mean %7.3f ms | game / bare %.2f (from %.2f to %.2f over %d runs)\n",
            l, g, b, r, lo, hi, n }'
}

start_busy_cores "$cores"
echo "640x960 in a window on cores $cores, median of $repeat, load ${LOAD:-low}; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
others=$(other_cores "$cores" "$core")
measure "one core" "${others:+taskset -c $others}" env LP_NUM_THREADS=0 taskset -c "$core"
measure "cores $cores" "taskset -c $cores" taskset -c "$cores"
