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
#
# A window keeps the display's pace (a frame every 1/60 s, the threads idle
# in between), while a headless run with a fixed frame rate runs its frames
# back to back; on all cores the script also times headless frames at the
# display's pace (without --fixed-fps: the tower stands still, so the frames
# draw the same scene), which compares the present alone.
#
# The windowed frame beside a bare program's that presents the same way is
# tools/window-baseline-times.sh.
#
# On a busy machine the figures wander: REPEAT=N runs each set N times, one
# run after the other, and prints the median of each figure and of the
# ratios of the runs, with the smallest and largest ratio (the spread).
# CORES=LIST (taskset's list, default every core) are the cores the runs may
# use; CORE (default the first of them) is the one core. LOAD=high keeps
# every other core of the machine busy meanwhile (tools/support/busy-cores.sh).
# Usage: [REPEAT=N] [CORES=LIST] [LOAD=low|high] tools/window-frame-times.sh [BUILD_DIR] [CORE]
set -euo pipefail
build="${1:-build}"
cores="${CORES:-0-$(($(nproc --all) - 1))}"
core="${2:-${cores%%[-,]*}}"
repeat="${REPEAT:-1}"
vexil="$build/vexil"
# The shipped data starts at the front end; its test copy with the pose probe
# starts in the tower level itself.
data="$build/tests/data/TowerPoseData"
. "$(dirname "$0")/support/frame-times.sh"
need_player "$vexil"
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is not installed" >&2; exit 1; }

timed=(--data "$data" --quit-after 301 --resolution 640x960)
fixed=("${timed[@]}" --fixed-fps 60)
out=$(mktemp -d)
. "$(dirname "$0")/support/busy-cores.sh"
trap 'stop_busy_cores; rm -rf "$out"' EXIT

# measure LABEL SERVER_PREFIX HEADLESS_ARGS_NAME PLAYER_PREFIX...
measure() {
    local label="$1" server="$2" headless="$3"
    shift 3
    local i hm hd wm wd
    local -n args="$headless"
    : >"$out/figures"
    for ((i = 0; i < repeat; ++i)); do
        "$@" "$vexil" "${args[@]}" --headless >"$out/headless" 2>&1 </dev/null
        $server xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" "$@" "$vexil" "${fixed[@]}" \
            >"$out/window" 2>&1 </dev/null
        hm=$(frame_field mean "$out/headless")
        hd=$(frame_field median "$out/headless")
        wm=$(frame_field mean "$out/window")
        wd=$(frame_field median "$out/window")
        if [ -z "$hm" ] || [ -z "$wm" ]; then
            echo "$label: no frame-time line" >&2
            tail -5 "$out/headless" "$out/window" >&2
            return 1
        fi
        echo "$hm $hd $wm $wd" >>"$out/figures"
    done
    column() { awk -v c="$1" '{ print $c }' "$out/figures" | median; }
    ratios() { awk -v a="$1" -v b="$2" '{ print $a / $b }' "$out/figures" | sort -g; }
    awk -v l="$label" -v n="$repeat" -v hm="$(column 1)" -v hd="$(column 2)" -v wm="$(column 3)" -v wd="$(column 4)" \
        -v rm="$(ratios 3 1 | median)" -v rd="$(ratios 4 2 | median)" \
        -v lo="$(ratios 4 2 | head -1)" -v hi="$(ratios 4 2 | tail -1)" 'BEGIN {
        printf "%-20s headless mean %7.3f median %7.3f ms | window mean %7.3f median %7.3f ms | ratio mean %.2f median %.2f (median ratio from %.2f to %.2f over %d runs)\n",
            l, hm, hd, wm, wd, rm, rd, lo, hi, n }'
}

start_busy_cores "$cores"
echo "300 frames at 640x960 on cores $cores, median of $repeat, load ${LOAD:-low}; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
others=$(other_cores "$cores" "$core")
if [ -n "$others" ]; then
    measure "one core" "taskset -c $others" fixed env LP_NUM_THREADS=0 taskset -c "$core"
else
    measure "one core" "" fixed env LP_NUM_THREADS=0 taskset -c "$core"
fi
measure "cores $cores" "taskset -c $cores" fixed taskset -c "$cores"
measure "cores $cores, paced" "taskset -c $cores" timed taskset -c "$cores"
