#!/usr/bin/env bash
# The windowed player's frame time against the headless one: the same tower
# level, the same 300 timed frames at 640x960, in a window on a virtual X
# display (xvfb-run) and off-screen, first on one core (taskset, the
# rasteriser without threads of its own), then on all cores. Only the player
# is held to the core: the X server stands for the screen, so on one core it
# is kept on the other cores (otherwise the scheduler runs it on the player's
# core as soon as a frame is handed over, and its copy of the frame into the
# screen counts as the player's). Prints both frame times (the player's
# frame-statistics line) and window / headless.
# On a busy machine the figures wander: REPEAT=N runs each pair N times and
# keeps the smallest of each figure.
# Usage: [REPEAT=N] tools/window-frame-times.sh [BUILD_DIR] [CORE]
set -euo pipefail
build="${1:-build}"
core="${2:-0}"
repeat="${REPEAT:-1}"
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
    local server="$2"
    shift 2
    local hm="" hd="" wm="" wd="" i
    min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }
    for ((i = 0; i < repeat; ++i)); do
        "$@" "$vexil" "${run[@]}" --headless >"$out/headless" 2>&1 </dev/null
        $server xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" "$@" "$vexil" "${run[@]}" \
            >"$out/window" 2>&1 </dev/null
        if [ -z "$(field mean "$out/headless")" ] || [ -z "$(field mean "$out/window")" ]; then
            echo "$label: no frame-time line" >&2
            tail -5 "$out/headless" "$out/window" >&2
            return 1
        fi
        hm=$(min "$hm" "$(field mean "$out/headless")")
        hd=$(min "$hd" "$(field median "$out/headless")")
        wm=$(min "$wm" "$(field mean "$out/window")")
        wd=$(min "$wd" "$(field median "$out/window")")
    done
    awk -v l="$label" -v hm="$hm" -v hd="$hd" -v wm="$wm" -v wd="$wd" 'BEGIN {
        printf "%-10s headless mean %7.3f ms median %7.3f ms | window mean %7.3f ms median %7.3f ms | ratio mean %.2f median %.2f\n",
            l, hm, hd, wm, wd, wm / hm, wd / hd }'
}

echo "300 frames at 640x960, best of $repeat; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
others=$(awk -v c="$core" -v n="$(nproc)" 'BEGIN { s = ""; for (i = 0; i < n; ++i) if (i != c) s = s (s == "" ? "" : ",") i; print s }')
if [ -n "$others" ]; then
    measure "one core" "taskset -c $others" env LP_NUM_THREADS=0 taskset -c "$core"
else
    measure "one core" "" env LP_NUM_THREADS=0 taskset -c "$core"
fi
measure "all cores" "" env
