#!/usr/bin/env bash
# A level whose default clip plays by itself in the headless player: the
# clip slides a red quad from the left half of the frame to the right half
# and drives a script's float; the script's lines (the float and the quad's
# position every fifth frame) match the golden file, and the last frame
# shows the quad at the clip's end column.
# Usage: vexil-animation-test.sh VEXIL FRAME_CHECK DATA_FOLDER GOLDEN_LINES
set -u
vexil="$1"
frame_check="$2"
data="$3"
golden="$4"
. "$(dirname "$0")/checks.sh"

"$vexil" --data "$data" --headless --fixed-fps 60 --quit-after 40 --resolution 320x320 \
    --screenshot "$work/frame.png" >"$work/out" 2>"$work/err" </dev/null
status=$?
check run-status "$status" "exit $status, expected 0: $(tail -20 "$work/out" "$work/err")"
grep -q "corrupted" "$work/out" "$work/err"
[ $? -ne 0 ]
check data-read $? "the data folder did not read back: $(grep -A1 corrupted "$work/out" "$work/err")"

grep '^animated ' "$work/out" >"$work/lines"
diff -u "$golden" "$work/lines" >"$work/diff"
check golden-lines $? "the animated values differ from the golden lines:
$(cat "$work/diff")"

"$frame_check" pixels "$work/frame.png" 8 80,160=128,128,128 150,60=128,128,128 170,160=255,0,0 280,260=255,0,0
check end-column $? "the quad is not drawn in the right half of the frame"

finish vexil-animation
