#!/usr/bin/env bash
# The selected block shows its highlight: in the shipped level (tower seed 1,
# the same tower in both runs), headless, the
# player taps the middle block of the third layer from the top where its end
# shows on the tower's sunlit face; the camera frames it (the tutorial's
# picture then covers the screen's middle, so the player raises the view
# with the up arrow until the block shows below it). A second run does the
# same and then taps the sky, which lets the block go; the camera ends in
# the same pose (the sky and the heads-up display above the tower are the
# same in both frames), and the block's end differs clearly between the
# selected and the released frame, while the tower below it barely does.
# Usage: vexil-tower-highlight-test.sh VEXIL FRAME_CHECK DATA_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
. "$(dirname "$0")/checks.sh"

# Points from the top left of the 320 x 480 screen.
select=('40 touch down 1 110 128' '41 touch up 1 110 128')
raise=('100 key down up' '120 key up up')
printf '%s\n' "${select[@]}" "${raise[@]}" >"$work/selected.replay"
printf '%s\n' "${select[@]}" '90 touch down 1 300 130' '91 touch up 1 300 130' "${raise[@]}" >"$work/released.replay"

for run in selected released; do
    shipped_replay "$work/$run.replay" "$work/$run.entered"
    XDG_DATA_HOME="$work/xdg-$run" "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 \
        --resolution 320x480 \
        --quit-after $((170 + PLAY_OFFSET)) --input-replay "$work/$run.entered" --screenshot "$work/$run.png" \
        >"$work/$run.out" 2>&1 </dev/null
    check "$run-status" $? "exit status: $(tail -20 "$work/$run.out")"
done

# The selected block's end, the sky and display above the tower, and the
# tower's face further down.
"$frame_check" differ "$work/selected.png" "$work/released.png" 100,318,28,28\>30 0,50,320,150\<1 \
    100,400,28,28\<20
check highlight $? "the selected block does not show its highlight"
! grep -q 'Exception' "$work/selected.out" "$work/released.out"
check no-exceptions $? "$(grep -m5 'Exception' "$work/selected.out" "$work/released.out")"

finish vexil-tower-highlight
