#!/usr/bin/env bash
# The test copy of the game's level in the headless player, read through its
# observer's JSON lines: the builder's fresh tower (18 alternating layers,
# the layer being filled empty, the visuals of the two block styles), the
# standard scene and the self-disabling marker; then, on a fresh player, the
# friction classes, layer bodies, fused runs and mends run on the built
# tower, and the play scripts' cases (pointer table, camera and gestures,
# device attitude, slide sound, grab sides); then the scene of a low-end device. Bad game data ends the tower's
# set-up with one error that says what is wrong: a missing resource by its
# path, a layer count that does not make 54 blocks.
# Usage: vexil-tower-observe-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
here="$(dirname "$0")"
. "$here/checks.sh"

run=(--data "$data" --headless --fixed-fps 60 --quit-after 3)

"$vexil" "${run[@]}" >"$work/build" 2>&1 </dev/null
check build-status $? "exit status: $(tail -20 "$work/build")"
python3 "$here/tower-observations.py" build "$work/build"
check build $? "the fresh tower"

VEXIL_OBSERVE=cases "$vexil" "${run[@]}" >"$work/cases" 2>&1 </dev/null
check cases-status $? "exit status: $(tail -20 "$work/cases")"
python3 "$here/tower-observations.py" cases "$work/cases"
check cases $? "the cases on the built tower"
python3 "$here/tower-observations.py" play "$work/cases"
check play $? "the play scripts' cases"

VEXIL_PLATFORM=4 VEXIL_AMBIENT=0.2 "$vexil" "${run[@]}" >"$work/low" 2>&1 </dev/null
check low-end-status $? "exit status: $(tail -20 "$work/low")"
python3 "$here/tower-observations.py" low-end "$work/low"
check low-end $? "the low-end scene"

! grep -q 'Exception\|PhysicsKit\|PhysicsScene' "$work/build" "$work/cases" "$work/low"
check no-errors $? "errors: $(grep -h 'Exception\|PhysicsKit\|PhysicsScene' "$work/build" "$work/cases" "$work/low" | head -5)"

# Bad data: one exception line each (the stack trace follows it), naming
# the resource's path or the layer count.
bad_run() { # name expected-line environment...
    local name="$1" expected="$2"
    shift 2
    env "$@" "$vexil" --data "$data" --headless --fixed-fps 60 --quit-after 4 >"$work/$name" 2>&1 </dev/null
    check "$name-status" $? "exit status: $(tail -20 "$work/$name")"
    test "$(grep -c 'Exception: ' "$work/$name")" -eq 1 && grep -qxF "$expected" "$work/$name"
    check "$name-error" $? "expected the one error line '$expected': $(grep 'Exception' "$work/$name" | head -5)"
}
bad_run missing-resource 'InvalidOperationException: no resource at "Blocks/Visual2"' VEXIL_REMOVE_RESOURCE=Blocks/Visual2
bad_run layer-count \
    'InvalidOperationException: TowerBuilder: layersToBuild (17) x 3 blocks must make the tower'"'"'s 54 blocks' \
    VEXIL_LAYERS=17

finish vexil-tower-observe
