#!/usr/bin/env bash
# A level script's GUI window holding a slider and a scroll view, in the
# headless player driven by an input replay: the replay drags the window by
# its title strip and then the slider's thumb; the script logs the slider's
# value and the window's rectangle, and the last frame shows the window, the
# thumb and the view's content at their new places over the dark blue
# camera background.
# Usage: vexil-gui-window-test.sh VEXIL DATABUILDER FRAME_CHECK DESCRIPTIONS_FOLDER FONT_RESOURCES
#        BUILTIN_SHADERS MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
frame_check="$3"
descriptions="$4"
font_resources="$5"
builtin_shaders="$6"
managed="$7"
. "$(dirname "$0")/checks.sh"

build_gui_data "$databuilder" "$descriptions" "$font_resources" "$builtin_shaders" "$managed"

# View points, origin top left: the title strip is the window's top 20
# pixels; the thumb (20 wide) starts at the slider's left end.
cat >"$work/replay.txt" <<'REPLAY'
3 touch down 0 100 50
4 touch move 0 140 90
5 touch up 0 140 90
7 touch down 0 80 120
8 touch move 0 160 120
9 touch up 0 160 120
REPLAY
run_replay_screenshot "$vexil"
if grep -q "Exception" "$work/out"; then
    check clean-output 1 "$(grep -A5 "Exception" "$work/out")"
fi

expect_line() { # name line
    grep -qFx "$2" "$work/out"
    check "$1" $? "no line '$2' in: $(grep -E '^frame ' "$work/out")"
}
expect_line first-place "frame 1 slider 0 window 20 40 200 160"
# The drag moves the window by exactly the finger's movement (40, 40).
expect_line dragged-window "frame 4 slider 0 window 60 80 200 160"
# 80 pixels along a track of 180 - 20 pixels for 100 values.
expect_line dragged-thumb "frame 8 slider 50 window 60 80 200 160"
[ "$(grep -c '^frame [0-9]* slider' "$work/out")" -eq 3 ]
check nothing-else-changed $? "$(grep -E '^frame ' "$work/out")"

# Rows count from the top. The window's white title strip at (60, 80), the
# green thumb at value 50 (x 150), the view's red content cut at its blue
# vertical bar, and the camera's background where the window was and
# below the view.
"$frame_check" region "$work/frame.png" 24 \
    "62,82,196,16=255,255,255" "152,112,16,16=0,255,0" "75,145,150,70=255,0,0" "241,145,8,70=0,0,255" \
    "20,40,38,38=0,0,128" "0,245,320,75=0,0,128" "262,80,58,160=0,0,128"
check drawn $? "the window, the thumb or the view is not at its new place"

finish vexil-gui-window
