#!/usr/bin/env bash
# A popup over the front end's first screen, headless at 320 x 480 and
# 768 x 1024, on pixels against the drawn art: a probe of the test data
# shows message 3 with its OK button in the smallest frame once the front
# end is up. The screen behind is dimmed (the background at about a third
# of its light; on the small screen, where the background lands texel for
# pixel, each pixel the background's under the dimming picture at the
# front end's tint, its alpha doubled as the GUI doubles it), the frame's three pieces lie where the layout puts them,
# with the message drawn on the middle one, the icon above the message and
# the button's face inside the frame's lower part.
# Usage: vexil-front-end-popup-test.sh VEXIL FRAME_CHECK DATA_FOLDER ART_FOLDER
set -u
vexil="$1"
data="$3"
art="$4/frontend"
here="$(dirname "$0")"
. "$here/checks.sh"
pictures="$here/front-end-checks.py"

for size in 320x480 768x1024; do
    w=${size%x*}
    XDG_DATA_HOME="$work/xdg" "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 \
        --resolution "$size" --quit-after 40 --screenshot "$work/popup-$w.png" >"$work/popup-$w.out" 2>&1 </dev/null
    status=$?
    test $status = 0 && grep -q "^popup probe: popup 3 shown$" "$work/popup-$w.out" &&
        ! grep -q Exception "$work/popup-$w.out"
    check "popup-$w-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/popup-$w.out"; tail -5 "$work/popup-$w.out")"
    # The layout's rectangles on the screen (x, y, width, height from the top
    # left): the 640 x 960 design at half size on the small screen; on the
    # tablet's at full size, the frame centred on the screen and moved down
    # by the display class's offset, the icon at its design place. The
    # frame's pieces are 80, 120 and 80 high, tilted a little; the rest are
    # what covers them (the icon over the top piece, the message's two lines,
    # which end above the button and so reach up over the upper pieces, the
    # button over the bottom one and the middle one's foot); above and below
    # it, places that the main menu's buttons leave to the background.
    if [ $w = 768 ]; then
        top=104,404,560,80 middle=104,484,560,120 bottom=104,604,560,80
        icon=336,300,96,96 button=304,578,160,66 text=140,480,480,30
        over_top=330,290,110,120 over_middle=100,432,568,90 over_bottom=300,570,170,80
        above=60,300,150,90 below=40,880,150,100
    else
        top=20,170,280,40 middle=20,210,280,60 bottom=20,270,280,40
        icon=136,150,48,48 button=120,257,80,33 text=40,230,240,30
        over_top=130,145,60,60 over_middle=0,207,320,44 over_bottom=115,255,90,40
        above=0,60,60,60 below=0,330,50,90
    fi
    python3 "$pictures" background "$work/popup-$w.png" "$art/background0.png" --dim 0.33 --only $above --only $below
    check "popup-$w-dimmed" $? "the screen behind the popup is not dimmed"
    if [ $w = 320 ]; then
        python3 "$pictures" dimmed "$work/popup-$w.png" "$art/background0.png" "$art/popup-dim.png" $above 0.698 + \
            dimmed "$work/popup-$w.png" "$art/background0.png" "$art/popup-dim.png" $below 0.698
        check "popup-$w-dim-pixels" $? "the dimmed pixels are not the background's under the tinted dimming picture"
    fi
    shot="$work/popup-$w.png"
    python3 "$pictures" picture "$shot" "$art/popup-top.png" $top --skip $over_top --skip $over_middle + \
        picture "$shot" "$art/popup-middle.png" $middle --skip $over_middle --skip $button + \
        picture "$shot" "$art/popup-bottom.png" $bottom --skip $over_bottom + \
        picture "$shot" "$art/popup-icon-info.png" $icon + picture "$shot" "$art/popup-button.png" $button
    check "popup-$w-layout" $? "frame, icon or button not where the layout puts them (see above)"
    python3 "$pictures" ink "$work/popup-$w.png" $text 0.05
    check "popup-$w-message" $? "no message on the frame"
done

finish vexil-front-end-popup
