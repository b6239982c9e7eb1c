#!/usr/bin/env bash
# The game's windowed frame beside an outside reference: Godot 3.2
# (Debian's godot3, installed by hand for measuring only, never in CI)
# drawing the same tower (tools/godot-tower: 54 blocks as rigid bodies on a
# plinth, a sun, the game's start view and a HUD of two panels, a button and
# two texts) in a 640x960 window on a virtual X display. Each round runs the
# player (the tower level's test copy, 300 timed frames at a fixed 60 frames
# a second) and Godot (300 frames after 30 of warm-up, no vsync) one after
# the other, first on one core (taskset, the rasteriser without threads of
# its own, the X server on the other cores), then on all cores. Prints the
# median of each program's median frame times and of the rounds' ratios
# (player / Godot) with their spread.
# REPEAT=N rounds (default 5); CORES=LIST the cores (default all), the first
# of them the one core.
# Usage: [REPEAT=N] [CORES=LIST] tools/godot-frame-times.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build}"
cores="${CORES:-0-$(($(nproc --all) - 1))}"
core="${cores%%[-,]*}"
repeat="${REPEAT:-5}"
vexil="$build/vexil"
data="$build/tests/data/TowerPoseData"
project="$(dirname "$0")/godot-tower"
. "$(dirname "$0")/support/frame-times.sh"
need_player "$vexil"
command -v godot3 >/dev/null 2>&1 || { echo "godot3 is not installed (apt-get install godot3)" >&2; exit 1; }
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

godot_frame() { sed -nE 's/^Frame time over [0-9]+ frames after the first [0-9]+: median ([0-9.]+) ms.*/\1/p' "$1"; }

# measure LABEL SERVER_CORES PLAYER_PREFIX...
measure() {
    local label="$1" server="$2" i v g
    shift 2
    : >"$out/figures"
    for ((i = 0; i < repeat; ++i)); do
        taskset -c "$server" xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" "$@" "$vexil" \
            --data "$data" --quit-after 301 --resolution 640x960 --fixed-fps 60 >"$out/vexil" 2>&1 </dev/null
        taskset -c "$server" xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" "$@" godot3 \
            --path "$project" --resolution 640x960 >"$out/godot" 2>&1 </dev/null
        v=$(frame_field median "$out/vexil")
        g=$(godot_frame "$out/godot")
        if [ -z "$v" ] || [ -z "$g" ]; then
            echo "$label: no frame-time line" >&2
            tail -3 "$out/vexil" "$out/godot" >&2
            return 1
        fi
        echo "$v $g" >>"$out/figures"
    done
    local ratios
    ratios=$(awk '{ print $1 / $2 }' "$out/figures" | sort -g)
    awk -v l="$label" -v v="$(awk '{ print $1 }' "$out/figures" | median)" \
        -v g="$(awk '{ print $2 }' "$out/figures" | median)" -v r="$(echo "$ratios" | median)" \
        -v lo="$(echo "$ratios" | head -1)" -v hi="$(echo "$ratios" | tail -1)" -v n="$repeat" 'BEGIN {
        printf "%-10s player window %7.3f ms | Godot 3.2 window %7.3f ms | player / Godot %.2f (from %.2f to %.2f over %d rounds)\n",
            l, v, g, r, lo, hi, n }'
}

echo "300 frames at 640x960 in a window on cores $cores, $repeat rounds; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
others=$(other_cores "$cores" "$core")
measure "one core" "${others:-$cores}" env LP_NUM_THREADS=0 taskset -c "$core"
measure "all cores" "$cores" taskset -c "$cores"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
