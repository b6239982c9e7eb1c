#!/usr/bin/env bash
# The heads-up display in the headless player, at 320 x 480, 640 x 960 and
# 768 x 1024 (hud-checks.py says what each check holds):
# - the quad builder's and the atlas's numbers (goldens) on each screen;
# - on the pixels: quads of the atlas drawn on the HUD camera where their
#   anchors put them, a mirrored quad not drawn, the icon stack, its badge,
#   the panel's caption and the start banner in its rectangle;
# - the banner up for the 30 frames of Ready and gone after;
# - the touch ring round a replayed press, against the same run without it;
# - the height marker's label drawn;
# - the drag hint's showings and its glide in real time.
# The pictures are compared with their rasterised references in ART.
# Usage: vexil-hud-test.sh VEXIL DATA_FOLDER ART
set -u
vexil="$1"
data="$2"
art="$3"
here="$(dirname "$0")"
. "$here/checks.sh"
checks="$here/hud-checks.py"

run() { # name resolution quit-after [replay] environment...
    local name="$1" resolution="$2" quit="$3" replay="$4"
    shift 4
    local input=()
    [ -n "$replay" ] && input=(--input-replay "$replay")
    env VEXIL_OBSERVE=play "$@" "$vexil" --data "$data" --headless --draw-screenshots-only --resolution "$resolution" \
        --fixed-fps 60 --quit-after "$quit" --screenshot "$work/$name.png" "${input[@]}" >"$work/$name" 2>&1 </dev/null
    check "$name-status" $? "exit status: $(tail -20 "$work/$name")"
    # Errors the cases provoke are logged inside their observation lines.
    ! grep -v '^{"observation"' "$work/$name" | grep -q 'Exception\|could not be loaded'
    check "$name-clean" $? "$(grep -v '^{"observation"' "$work/$name" | grep -B1 -A3 'Exception\|could not be loaded' | head -12)"
}

for resolution in 320x480 640x960 768x1024; do
    run "hud-$resolution" "$resolution" 12 "" VEXIL_HUD=1
    python3 "$checks" goldens "$work/hud-$resolution"
    check "goldens-$resolution" $? "see above"
    python3 "$checks" frame "$work/hud-$resolution" "$work/hud-$resolution.png" "$art"
    check "drawn-$resolution" $? "see above"
done

# Ready and its banner, then a press in the sky in Pushing (frame 40) with
# the ring caught two frames later; the same run without the press.
printf '40 touch down 1 60 60\n44 touch up 1 60 60\n' >"$work/press.replay"
: >"$work/none.replay"
run ring 320x480 42 "$work/press.replay" VEXIL_HUD=1
run plain 320x480 42 "$work/none.replay" VEXIL_HUD=1
python3 "$checks" banner "$work/ring"
check banner-for-ready $? "see above"
python3 "$checks" gone "$work/ring.png" "$work/ring" "$art"
check banner-gone $? "see above"
python3 "$checks" ring "$work/ring.png" "$work/plain.png" 60 60
check touch-ring $? "see above"

# The height marker shown (its cases show it from the 60th frame of Pushing).
run marker 320x480 110 "" VEXIL_MARKER=1
python3 "$checks" label "$work/marker" "$work/marker.png"
check marker-label $? "see above"

# The drag hint: the cases quit once it rests (the bound is generous: the
# glide takes 1.6 s of real time).
run hint 320x480 20000 "" VEXIL_HUD=hint
python3 "$checks" hint "$work/hint"
check drag-hint $? "see above"

finish vexil-hud
