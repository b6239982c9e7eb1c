#!/usr/bin/env bash
# The windowed player's frame time against the headless one: the same tower
# level, the same 300 timed frames at 640x960, in a window on a virtual X
# display (xvfb-run) and off-screen, first on one core (taskset, the
# rasteriser without threads of its own), then on all cores. Only the player
# is held to the core: the X server stands for the screen, so on one core it
# is kept on the other cores (otherwise the scheduler runs it on the player's
# core as soon as a frame is handed over, and its copy of the frame into the
# screen counts as the player's). Prints the frame times (the player's
# frame-statistics line) and window / headless, and below them the main
# thread's processor time a frame (the player's --frame-times list), which
# other processes on the cores do not lengthen: where the wall-clock figures
# wander with the machine's load, that line says what the window itself
# costs.
#
# A window keeps the display's pace: a frame every 1/60 s, its threads idle
# in between (and, on a shared machine, other processes on its cores, which
# leave its caches cold for the next frame). The like-for-like headless run
# keeps the same pace: without --fixed-fps a headless run is paced too (the
# tower stands still, so its frames draw the same scene), and so is the
# window it is set beside, both on the real clock (a real clock's frame
# steps the physics as often as the time that passed asks, a fixed frame
# rate's once): window / that is the ratio each line gives. A headless run
# with a fixed frame rate runs its frames back to back, its caches warm; it
# is timed beside a window with the same fixed frame rate, and window /
# back to back printed after the ratio, for information (the pacing's cost
# comes with it, not the present's).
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

# measure LABEL SERVER_PREFIX PLAYER_PREFIX...
measure() {
    local label="$1" server="$2"
    shift 2
    local i pm pd bm bd wm wd fd run
    local -a prefix=("$@")
    : >"$out/figures"
    # window ARGS_NAME OUTPUT: the player in a window on a display of its own.
    window() {
        local -n args="$1"
        $server xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" "${prefix[@]}" "$vexil" "${args[@]}" \
            --frame-times "$out/$2.frames" >"$out/$2" 2>&1 </dev/null
    }
    for ((i = 0; i < repeat; ++i)); do
        "$@" "$vexil" "${timed[@]}" --headless --frame-times "$out/paced.frames" >"$out/paced" 2>&1 </dev/null
        window timed window
        "$@" "$vexil" "${fixed[@]}" --headless --frame-times "$out/back.frames" >"$out/back" 2>&1 </dev/null
        window fixed fixed
        pm=$(frame_field mean "$out/paced")
        pd=$(frame_field median "$out/paced")
        bm=$(frame_field mean "$out/back")
        bd=$(frame_field median "$out/back")
        wm=$(frame_field mean "$out/window")
        wd=$(frame_field median "$out/window")
        fd=$(frame_field median "$out/fixed")
        if [ -z "$pm" ] || [ -z "$bm" ] || [ -z "$wm" ] || [ -z "$fd" ]; then
            echo "$label: no frame-time line" >&2
            tail -5 "$out/paced" "$out/back" "$out/window" "$out/fixed" >&2
            return 1
        fi
        # The main thread's processor time: each list's fourth column,
        # the first frame left out as the frame-statistics line leaves it.
        for run in paced back window fixed; do
            awk 'NR > 1 && NF >= 4 { print $4 }' "$out/$run.frames" | median >"$out/$run.cpu"
            [ -s "$out/$run.cpu" ] || { echo "$label: no processor times in the $run run's frame list" >&2; return 1; }
        done
        echo "$pm $pd $bm $bd $wm $wd $(cat "$out/paced.cpu") $(cat "$out/back.cpu") $(cat "$out/window.cpu")" \
            "$fd $(cat "$out/fixed.cpu")" >>"$out/figures"
    done
    column() { awk -v c="$1" '{ print $c }' "$out/figures" | median; }
    ratios() { awk -v a="$1" -v b="$2" '{ print $a / $b }' "$out/figures" | sort -g; }
    awk -v l="$label" -v n="$repeat" -v pm="$(column 1)" -v pd="$(column 2)" -v bd="$(column 4)" \
        -v wm="$(column 5)" -v wd="$(column 6)" \
        -v rm="$(ratios 5 1 | median)" -v rd="$(ratios 6 2 | median)" \
        -v lo="$(ratios 6 2 | head -1)" -v hi="$(ratios 6 2 | tail -1)" \
        -v fd="$(column 10)" -v rb="$(ratios 10 4 | median)" 'BEGIN {
        printf "%-12s window mean %7.3f median %7.3f ms | headless paced mean %7.3f median %7.3f ms | ratio mean %.2f median %.2f (median ratio from %.2f to %.2f over %d runs) | fixed frame rate: window median %7.3f ms, headless back to back %7.3f ms, ratio %.2f\n",
            l, wm, wd, pm, pd, rm, rd, lo, hi, n, fd, bd, rb }'
    awk -v pc="$(column 7)" -v bc="$(column 8)" -v wc="$(column 9)" -v fc="$(column 11)" \
        -v rc="$(ratios 9 7 | median)" -v lo="$(ratios 9 7 | head -1)" -v hi="$(ratios 9 7 | tail -1)" \
        -v rb="$(ratios 11 8 | median)" 'BEGIN {
        printf "%-12s main thread processor time a frame, median: window %7.3f ms | headless paced %7.3f ms | ratio %.2f (from %.2f to %.2f) | fixed frame rate: window %7.3f ms, headless back to back %7.3f ms, ratio %.2f\n",
            "", wc, pc, rc, lo, hi, fc, bc, rb }'
}

start_busy_cores "$cores"
echo "300 frames at 640x960 on cores $cores, median of $repeat, load ${LOAD:-low}; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
others=$(other_cores "$cores" "$core")
measure "one core" "${others:+taskset -c $others}" env LP_NUM_THREADS=0 taskset -c "$core"
measure "cores $cores" "taskset -c $cores" taskset -c "$cores"
