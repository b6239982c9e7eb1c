#!/usr/bin/env bash
# The tower level's frame: the headless player's screenshot shows the sky
# beside the tower (the heads-up display's quads stand in the corners) and
# the tower lit from the light's side (frame-check tower),
# and the tower reads as 18 layers of blocks, not as one pillar: the seams
# between the layers and between the block ends show darker (frame-check
# seams);
# the same run in a window on a virtual display (xvfb-run) shows the same
# frame within a tolerance. Without xvfb-run the windowed half is skipped
# (exit 77 when nothing else failed).
# Usage: vexil-tower-frame-test.sh VEXIL FRAME_CHECK DATA_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
. "$(dirname "$0")/checks.sh"

# The level's sky colour (0.55, 0.74, 0.93) in bytes.
sky=140,189,237
run=(--data "$data" --fixed-fps 60 --quit-after 20 --resolution 320x480)

"$vexil" "${run[@]}" --headless --screenshot "$work/headless.png" >"$work/out" 2>&1 </dev/null
status=$?
check headless-status "$status" "exit $status, expected 0: $(tail -20 "$work/out")"
"$frame_check" tower "$work/headless.png" "$sky"
check headless-frame $? "the headless frame does not show the lit tower"
"$frame_check" seams "$work/headless.png" "$sky" 18
check headless-seams $? "the headless frame does not show the tower's layers and blocks"
# A counted run ends with its frame times.
number='[0-9]+\.[0-9]'
grep -Eq "^Frame time over 19 frames after the first: mean ${number}{3} ms, median ${number}{3} ms, max ${number}{3} ms; first frame drawn ${number} ms after process start\$" "$work/out"
check frame-time-line $? "no frame-time line: $(tail -3 "$work/out")"

skipped=0
if command -v xvfb-run >/dev/null 2>&1; then
    # A display number of its own from a random start: windowed tests run
    # side by side, and two that start at once rarely pick the same one.
    xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 800x1000x24" "$vexil" "${run[@]}" --screenshot "$work/window.png" \
        >"$work/window-out" 2>&1 </dev/null
    status=$?
    check window-status "$status" "exit $status, expected 0: $(tail -20 "$work/window-out")"
    "$frame_check" tower "$work/window.png" "$sky"
    check window-frame $? "the windowed frame does not show the lit tower"
    "$frame_check" seams "$work/window.png" "$sky" 18
    check window-seams $? "the windowed frame does not show the tower's layers and blocks"
    "$frame_check" compare "$work/headless.png" "$work/window.png" 8
    check same-frame $? "the windowed frame differs from the headless one"
else
    echo "xvfb-run is not installed: the windowed frame is not checked"
    skipped=1
fi

finish vexil-tower-frame || exit 1
[ "$skipped" -eq 0 ] || exit 77
