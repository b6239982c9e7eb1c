#!/usr/bin/env bash
# The front end's background camera clears nothing, so every pixel of the
# view must be drawn by the background each frame. In the shipped game,
# headless, on a square view (wider than the background picture), from a
# fresh profile with the welcome notice closed by a tap: the columns beside
# the picture show the front end's colour in two frames fifty apart, and
# the picture itself shows between them. The notice dimmed the whole view
# while it stood: columns left undrawn since would still be dark. The view
# is 480 high, half the picture's height: where no button covers it, the
# background shows the picture texel for pixel at half size, each pixel
# the mean of a 2 x 2 block (as filtering gives it), not every other texel.
# Usage: vexil-menu-background-test.sh VEXIL DATA_FOLDER ART_FOLDER
set -u
vexil="$1"
data="$2"
art="$3"
. "$(dirname "$0")/checks.sh"
checks="$(dirname "$0")/front-end-checks.py"

printf '100 touch down 0 240 273\n101 touch up 0 240 273\n' >"$work/replay"
share_driver_shaders "$work/cache"
env XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
    "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 --resolution 480x480 \
    --quit-after 200 --input-replay "$work/replay" --screenshot-at "150:$work/150.png" --screenshot "$work/200.png" \
    >"$work/out" 2>&1 </dev/null
status=$?
test $status = 0 && grep -q "^Ran 200 frames" "$work/out" && ! grep -q Exception "$work/out"
check run $? "exit $status: $(tail -5 "$work/out")"

# The picture is 320 units wide on the 480-unit-high view: 320 pixels in
# the middle, 80 beside it on either side. The front end's colour is
# 0.16, 0.11, 0.07. The menu's buttons reach over the right-hand strip up to
# 20 pixels from the edge.
for frame in 150 200; do
    python3 "$checks" fill "$work/$frame.png" 0,0,78,480 41,28,18 + fill "$work/$frame.png" 460,0,20,480 41,28,18
    check "edges-$frame" $? "frame $frame does not show the front end's colour beside the picture"
    ! python3 "$checks" fill "$work/$frame.png" 82,0,316,480 41,28,18 >/dev/null
    check "picture-$frame" $? "frame $frame shows no picture between the edges"
done
# Left of the title and the buttons: picture columns 2 to 29, rows 0 to 249.
python3 "$checks" texels "$work/200.png" "$art/frontend/background0.png" 82,0,28,250
check texels $? "the background is not the picture at half size texel for pixel"

finish vexil-menu-background
