#!/usr/bin/env bash
# The game's level worked by a stream of replayed finger drags for four
# minutes of game time in the headless player: the resident memory at the
# end stays within 5 % of what it was after the first minute (the long soak,
# tools/drag-soak.py with --minutes 60, checks the same over an hour). No
# pixel is looked at: every frame runs whole, none is rasterised.
# Usage: vexil-drag-soak-test.sh VEXIL DATA_FOLDER DRAG_SOAK_SCRIPT
set -u
vexil="$1"
data="$2"
soak="$3"
. "$(dirname "$0")/checks.sh"

python3 "$soak" "$vexil" "$data" --minutes 4 --warm 1 --limit 5 --check --undrawn --keep "$work/soak" >"$work/out" 2>&1
status=$?
cat "$work/out"
check soak "$status" "exit $status: $(tail -5 "$work/soak/player.log" 2>/dev/null)"
grep -q "^drag soak of 4 minutes" "$work/out"
check summary $? "no summary line"
grep -q "^Ran 14400 frames" "$work/soak/player.log"
check frames $? "$(tail -5 "$work/soak/player.log")"

finish vexil-drag-soak
