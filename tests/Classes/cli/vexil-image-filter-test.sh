#!/usr/bin/env bash
# Script image filters in the headless player: a level's camera on the left
# half of a 320 x 320 screen carries three OnRenderImage scripts, "first",
# "throws" (which throws after logging) and "last", in that component
# order; a second camera without filters fills the right half with green.
# Every frame each filter runs once, after its Start, in component order:
# the first two write textures, the last the screen (null); every source is
# the camera's picture at the camera's pixel size (160 x 320). The exception
# is logged and the chain goes on; the frame is still drawn.
# Usage: vexil-image-filter-test.sh VEXIL DATABUILDER FRAME_CHECK DESCRIPTIONS_FOLDER MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
frame_check="$3"
descriptions="$4"
managed="$5"
. "$(dirname "$0")/checks.sh"

build_data_with_scripts "$databuilder" "$descriptions" "$managed"
frames=4
run_on_data run-status "$vexil" 30 "$frames" --resolution 320x320 --screenshot "$work/frame.png"

grep '^filter ' "$work/out" >"$work/filters"
# Each filter's Start comes before its first filtering, in the same frame.
for name in first throws last; do
    awk -v name="$name" '$2 == name { print; n++ } n == 2 { exit }' "$work/filters" >"$work/$name"
    awk 'NR == 1 && $3 == "Start" { start = $4 } NR == 2 && $3 == start { ok = 1 } END { exit !ok }' "$work/$name"
    check "$name-starts-first" $? "$name does not start before its first filtering: $(cat "$work/$name")"
done
# Every frame: first, throws, last, once each, at one time; the times rise.
grep -v ' Start ' "$work/filters" | awk -v frames="$frames" '
    { line[NR] = $2 " " $4 " " $5; time[NR] = $3 }
    END {
        expected[1] = "first 160x320 texture"; expected[2] = "throws 160x320 texture"; expected[3] = "last 160x320 screen"
        if (NR != 3 * frames) exit 1
        for (i = 1; i <= NR; ++i) {
            if (line[i] != expected[(i - 1) % 3 + 1]) exit 1
            if ((i - 1) % 3 != 0 && time[i] != time[i - 1]) exit 1
            if ((i - 1) % 3 == 0 && i > 1 && time[i] <= time[i - 1]) exit 1
        }
    }'
check chain-every-frame $? "expected first, throws, last once a frame for $frames frames: $(cat "$work/filters")"
grep -q "the filter failed on purpose" "$work/out" "$work/err"
check exception-logged $? "the throwing filter's exception is not in the log"
"$frame_check" pixels "$work/frame.png" 2 240,160=0,255,0 310,10=0,255,0
check frame-drawn $? "the unfiltered camera's half of the frame is not drawn"

finish vexil-image-filter
