#!/usr/bin/env bash
# The results menu in the headless player at 320 x 480 (results-checks.py
# says what each check holds): a tower game that ends at 18 layers shows no
# panel; a target game whose named record it beats shows the panel (checked
# on the screenshot), the bonus and the fanfare. Each run is played again
# with a replay aimed from its log: a tap outside the buttons, a press held
# on a button, its release: exit leaves play (its last frame the sky alone),
# retry records and restarts.
# The panel is compared with its rasterised picture in ART.
# Usage: vexil-results-test.sh VEXIL DATA_FOLDER ART
set -u
vexil="$1"
data="$2"
art="$3"
here="$(dirname "$0")"
. "$here/checks.sh"
checks="$here/results-checks.py"

run() { # name case quit-after [replay]
    local name="$1" which="$2" quit="$3" replay="${4:-}"
    local input=()
    [ -n "$replay" ] && input=(--input-replay "$replay")
    env VEXIL_OBSERVE=play VEXIL_RESULTS="$which" "$vexil" --data "$data" --headless --draw-screenshots-only \
        --resolution 320x480 \
        --fixed-fps 60 --quit-after "$quit" --screenshot "$work/$name.png" "${input[@]}" >"$work/$name" 2>&1 </dev/null
    check "$name-status" $? "exit status: $(tail -20 "$work/$name")"
    ! grep -v '^{"observation"' "$work/$name" | grep -q 'Exception'
    check "$name-clean" $? "$(grep -v '^{"observation"' "$work/$name" | grep -B1 -A6 'Exception' | head -16)"
}

run classic classic 330
python3 "$checks" classic "$work/classic"
check classic-menu $? "see above"
python3 "$checks" replay "$work/classic" exit >"$work/exit.replay"
run exit classic 360 "$work/exit.replay"
python3 "$checks" exit "$work/exit" "$work/exit.png"
check exit $? "see above"

run target target 330
python3 "$checks" target "$work/target" "$work/target.png" "$art"
check target-menu $? "see above"
python3 "$checks" replay "$work/target" retry >"$work/retry.replay"
run retry target 360 "$work/retry.replay"
python3 "$checks" retry "$work/retry"
check retry $? "see above"

finish vexil-results
