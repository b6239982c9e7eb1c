#!/usr/bin/env bash
# The windowed player's frame time against the headless one: the same tower
# level, the same 300 timed frames at 640x960, in a window on a virtual X
# display (xvfb-run) and off-screen, first on one core (taskset, the
# rasteriser without threads of its own), then on all cores. Only the player
# is held to the core: the X server stands for the screen. Prints both frame
# times (the player's frame-statistics line) and window / headless.
# Usage: tools/window-frame-times.sh [BUILD_DIR] [CORE]
set -euo pipefail
build="${1:-build}"
core="${2:-0}"
vexil="$build/vexil"
data="$build/Data"
[ -x "$vexil" ] || { echo "no player at $vexil (build it first)" >&2; exit 1; }
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed" >&2; exit 1; }

run=(--data "$data" --fixed-fps 60 --quit-after 301 --resolution 640x960)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# "Frame time over N frames after the first: mean M ms, median D ms, ..."
field() { sed -nE "s/^Frame time over [0-9]+ frames after the first: .*$1 ([0-9.]+) ms.*/\\1/p" "$2"; }

measure() {
    local label="$1"
    shift
    "$@" "$vexil" "${run[@]}" --headless >"$out/headless" 2>&1 </dev/null
    xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" "$@" "$vexil" "${run[@]}" \
        >"$out/window" 2>&1 </dev/null
    local hm hd wm wd
    hm=$(field mean "$out/headless")
    hd=$(field median "$out/headless")
    wm=$(field mean "$out/window")
    wd=$(field median "$out/window")
    if [ -z "$hm" ] || [ -z "$wm" ]; then
        echo "$label: no frame-time line" >&2
        tail -5 "$out/headless" "$out/window" >&2
        return 1
    fi
    awk -v l="$label" -v hm="$hm" -v hd="$hd" -v wm="$wm" -v wd="$wd" 'BEGIN {
        printf "%-10s headless mean %7.3f ms median %7.3f ms | window mean %7.3f ms median %7.3f ms | ratio mean %.2f median %.2f\n",
            l, hm, hd, wm, wd, wm / hm, wd / hd }'
}

echo "300 frames at 640x960; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
measure "one core" env LP_NUM_THREADS=0 taskset -c "$core"
measure "all cores" env
