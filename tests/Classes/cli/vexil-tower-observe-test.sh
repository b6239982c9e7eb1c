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

# Each run in the background, two at a time; a line says when each one
# ended, so that a slow machine shows how far the test got.
player() { # name quit-after environment...
    local name="$1" quit="$2"
    shift 2
    (env "$@" "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 \
        --quit-after "$quit" >"$work/$name" 2>&1 </dev/null
     echo $? >"$work/status-$name"
     echo "vexil-tower-observe: $name ran, ${SECONDS}s in") &
}
ran() { # name
    test "$(cat "$work/status-$1" 2>/dev/null)" = 0
    check "$1-status" $? "exit status $(cat "$work/status-$1" 2>/dev/null): $(tail -20 "$work/$1")"
}

player build 3
player cases 3 VEXIL_OBSERVE=cases
wait
# The low-end device: the settings name its machine (device code 4).
mkdir -p "$work/low-config/vexil"
printf 'machine = i386\n' >"$work/low-config/vexil/settings.conf"
player low 3 XDG_CONFIG_HOME="$work/low-config" VEXIL_AMBIENT=0.2
player missing-resource 4 VEXIL_REMOVE_RESOURCE=Blocks/Visual2
wait
player layer-count 4 VEXIL_LAYERS=17
wait

ran build
ran cases
ran low
# The fresh tower, the cases on the built tower, the play scripts' cases
# and the low-end scene.
python3 "$here/tower-observations.py" build "$work/build" cases "$work/cases" play "$work/cases" low-end "$work/low"
check observations $? "see above"

! grep -q 'Exception\|PhysicsKit\|PhysicsScene' "$work/build" "$work/cases" "$work/low"
check no-errors $? "errors: $(grep -h 'Exception\|PhysicsKit\|PhysicsScene' "$work/build" "$work/cases" "$work/low" | head -5)"

# Bad data: one exception line each (the stack trace follows it), naming
# the resource's path or the layer count.
bad_run() { # name expected-line
    ran "$1"
    test "$(grep -c 'Exception: ' "$work/$1")" -eq 1 && grep -qxF "$2" "$work/$1"
    check "$1-error" $? "expected the one error line '$2': $(grep 'Exception' "$work/$1" | head -5)"
}
bad_run missing-resource 'InvalidOperationException: no resource at "Blocks/Visual2"'
bad_run layer-count \
    'InvalidOperationException: TowerBuilder: layersToBuild (17) x 3 blocks must make the tower'"'"'s 54 blocks'

finish vexil-tower-observe
