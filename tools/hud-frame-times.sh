#!/usr/bin/env bash
# What the heads-up display adds to the game's frame: the tower level's test
# copy (the game running, its HUD up) at 640x960, headless, 300 timed frames
# at a fixed 60 frames a second on one core (taskset, the rasteriser without
# threads of its own), with the HUD camera on and off (VEXIL_HUD_CAMERA=off:
# its scripts still run) in alternating runs. Prints the median of each
# run's median frame time, the median of the rounds' on / off ratios with
# their spread, and the device's draw calls a frame with the HUD and
# without (their difference is the HUD's).
#
# Separate runs wander with a busy machine's load more than the HUD costs,
# so each round also makes one run that switches the HUD camera on and off
# every other frame (VEXIL_HUD_CAMERA=alternate) and times both halves in the
# same process: the median of those runs' on / off ratios is the figure that
# holds on a loaded machine.
# REPEAT=N rounds (default 5); CORE the one core (default 0).
# Usage: [REPEAT=N] tools/hud-frame-times.sh [BUILD_DIR] [CORE]
set -euo pipefail
build="${1:-build}"
core="${2:-0}"
repeat="${REPEAT:-5}"
vexil="$build/vexil"
data="$build/tests/data/TowerObserveData"
. "$(dirname "$0")/support/frame-times.sh"
need_player "$vexil"
[ -d "$data" ] || { echo "no test data at $data (build MirelTowerObserveData)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

draws() { sed -nE 's/^Draw calls over [0-9]+ frames after the first: median ([0-9]+),.*/\1/p' "$1"; }
# "HUD camera alternation over N frames: on median A ms, off median B ms, on / off R"
alternation() { sed -nE 's/^HUD camera alternation over [0-9]+ frames: on median ([0-9.]+) ms, off median ([0-9.]+) ms, on \/ off ([0-9.]+)$/\1 \2 \3/p' "$1"; }

run() { # HUD_CAMERA OUTPUT
    env VEXIL_OBSERVE=play VEXIL_HUD_CAMERA="$1" LP_NUM_THREADS=0 taskset -c "$core" "$vexil" --data "$data" --headless \
        --resolution 640x960 --fixed-fps 60 --quit-after 301 >"$2" 2>&1 </dev/null
    if [ -z "$(frame_field median "$2")" ] || { [ "$1" = alternate ] && [ -z "$(alternation "$2")" ]; }; then
        echo "no frame-time line (HUD camera $1):" >&2
        tail -5 "$2" >&2
        exit 1
    fi
}

echo "300 frames at 640x960 headless on core $core, $repeat rounds; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
: >"$out/rounds"
for ((i = 0; i < repeat; ++i)); do
    run on "$out/on"
    run off "$out/off"
    run alternate "$out/alternate"
    echo "$(frame_field median "$out/on") $(frame_field median "$out/off") $(draws "$out/on") $(draws "$out/off") $(alternation "$out/alternate")" \
        >>"$out/rounds"
done
col() { awk -v c="$1" '{ print $c }' "$out/rounds" | median; }
ratios=$(awk '{ print $1 / $2 }' "$out/rounds" | sort -g)
awk -v on="$(col 1)" -v off="$(col 2)" -v r="$(echo "$ratios" | median)" -v lo="$(echo "$ratios" | head -1)" \
    -v hi="$(echo "$ratios" | tail -1)" -v don="$(col 3)" -v doff="$(col 4)" 'BEGIN {
    printf "frame median: HUD on %.3f ms, off %.3f ms; on / off %.3f (rounds from %.3f to %.3f)\n", on, off, r, lo, hi
    printf "draw calls a frame: HUD on %d, off %d; the HUD %d\n", don, doff, don - doff }'
ratios=$(awk '{ print $7 }' "$out/rounds" | sort -g)
awk -v on="$(col 5)" -v off="$(col 6)" -v r="$(echo "$ratios" | median)" -v lo="$(echo "$ratios" | head -1)" \
    -v hi="$(echo "$ratios" | tail -1)" 'BEGIN {
    printf "alternating in one run: HUD on %.3f ms, off %.3f ms; on / off %.3f (rounds from %.3f to %.3f)\n", on, off, r, lo, hi }'
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
