#!/usr/bin/env bash
# The front end brings the other screens' pictures in while the main menu
# idles, and leaves no trace of it on the screen: in the shipped game,
# headless at 320 x 480, from a fresh profile, a frame of the menu while it
# loads them (after its buttons have popped in) and the frame once all are
# in are the same picture, and the run goes on to the end. The screens
# opened after that draw as ever (the layout and flow tests look at them).
# Usage: vexil-preload-test.sh VEXIL FRAME_CHECK DATA_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
. "$(dirname "$0")/checks.sh"

"$vexil" --data "$data" --headless --fixed-fps 60 --seed 1 --quit-after 260 \
    --screenshot-at "120:$work/loading.png" --screenshot "$work/settled.png" >"$work/out" 2>&1 </dev/null
status=$?
test $status = 0 && grep -q "^Ran 260 frames" "$work/out" && ! grep -q Exception "$work/out"
check run $? "exit $status: $(tail -5 "$work/out")"

"$frame_check" compare "$work/loading.png" "$work/settled.png" 0 >/dev/null
check same-picture $? "frame 120, while the pictures come in, is not the settled menu: $("$frame_check" compare "$work/loading.png" "$work/settled.png" 0 2>&1 | head -3)"

finish vexil-preload
