#!/usr/bin/env bash
# A level whose script makes 5,000 boxes with rigid bodies at one point: the
# headless player draws its frames (the physics scene keeps its cap of pairs
# and says so in one line) and ends normally. How long the first frame took
# is printed for the record, not checked: the machine may be shared.
# Usage: vexil-piled-bodies-test.sh VEXIL DATABUILDER DESCRIPTIONS_FOLDER MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
descriptions="$3"
managed="$4"
. "$(dirname "$0")/checks.sh"

build_data_with_scripts "$databuilder" "$descriptions" "$managed"

timeout 200 "$vexil" --data "$work/Data" --headless --resolution 64x96 --fixed-fps 30 --quit-after 3 \
    >"$work/out" 2>"$work/err" </dev/null
status=$?
check run-status "$status" "exit $status, expected 0: $(cat "$work/out" "$work/err")"
grep -qFx "piled 5000 bodies at one point" "$work/out"
check piled $? "standard output: $(cat "$work/out")"
grep -qFx "frame 3 with the piled bodies" "$work/out"
check three-frames $? "standard output: $(cat "$work/out")"
[ "$(grep -c "^Physics: more than 16384 pairs of bodies touch or nearly touch at once" "$work/out")" = 1 ]
check cap-said-once $? "standard output: $(cat "$work/out")"
grep -F "first frame drawn" "$work/out"

finish vexil-piled-bodies
