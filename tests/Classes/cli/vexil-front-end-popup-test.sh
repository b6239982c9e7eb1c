#!/usr/bin/env bash
# A popup over the front end's first screen, headless at 320 x 480 and
# 768 x 1024, on pixels: a probe of the test data shows message 3 with its OK
# button in the smallest frame once the front end is up. The screen behind
# is dimmed (the background at about a third of its light), the frame's face
# lies where the layout centres it, with the message drawn on it, the icon
# above the message and the button's face inside the frame's lower part.
# Usage: vexil-front-end-popup-test.sh VEXIL FRAME_CHECK DATA_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
. "$(dirname "$0")/checks.sh"

dim_top=17,12,8         # the background's top and bottom, dimmed
dim_bottom=9,6,4
frame_face=236,224,198
icon_ink=40,90,171
button_face=199,111,41

for size in 320x480 768x1024; do
    w=${size%x*} h=${size#*x}
    XDG_DATA_HOME="$work/xdg" "$vexil" --data "$data" --headless --fixed-fps 60 --resolution "$size" \
        --quit-after 40 --screenshot "$work/popup-$w.png" >"$work/popup-$w.out" 2>&1 </dev/null
    status=$?
    test $status = 0 && grep -q "^popup probe: popup 3 shown$" "$work/popup-$w.out" &&
        ! grep -q Exception "$work/popup-$w.out"
    check "popup-$w-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/popup-$w.out"; tail -5 "$work/popup-$w.out")"
    # Design positions (640 x 960) to the screen: half size on the small
    # screen; on the tablet's the design is centred (64, 32 pixels in).
    if [ $w = 768 ]; then
        face=160,560 icon=356,352 button=330,610 text=140,480,480,30
    else
        face=60,200 icon=146,176 button=130,270 text=40,230,240,30
    fi
    "$frame_check" pixels "$work/popup-$w.png" 6 2,2=$dim_top 2,$((h - 3))=$dim_bottom >/dev/null
    check "popup-$w-dimmed" $? "the screen behind the popup is not dimmed"
    "$frame_check" pixels "$work/popup-$w.png" 16 $face=$frame_face $icon=$icon_ink $button=$button_face >/dev/null
    check "popup-$w-layout" $? "frame, icon or button not where the layout puts them: \
$("$frame_check" pixels "$work/popup-$w.png" 16 $face=$frame_face $icon=$icon_ink $button=$button_face 2>&1)"
    "$frame_check" region "$work/popup-$w.png" 24 $text!$frame_face >/dev/null
    check "popup-$w-message" $? "no message on the frame"
done

finish vexil-front-end-popup
