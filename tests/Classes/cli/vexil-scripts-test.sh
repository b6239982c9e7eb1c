#!/usr/bin/env bash
# Script components of a generated data folder in the headless player: the
# lines the test script logs for each message it receives, in order, against
# the golden file. The script destroys its game object in its third Update.
# Usage: vexil-scripts-test.sh VEXIL DATA_FOLDER ORDER_GOLDEN
set -u
vexil="$1"
data="$2"
golden="$3"
. "$(dirname "$0")/checks.sh"

"$vexil" --data "$data" --headless --quit-after 8 --fixed-fps 60 >"$work/out" 2>"$work/err" </dev/null
status=$?
check run-status "$status" "exit $status, expected 0: $(cat "$work/out" "$work/err")"
grep -qFx "Ran 8 frames" "$work/out"
check run-frames $? "standard output: $(cat "$work/out")"

grep '^script ' "$work/out" >"$work/order"
diff -u "$golden" "$work/order" >"$work/diff"
check message-order $? "the scripts' messages differ from the golden order:
$(cat "$work/diff")"

# The configured script component's fields, as the level stored them, are
# in place when its Awake logs them.
grep -qFx "fields 12 2.5 configured True High 1,2,3 steps 3 names a|b target Logged inner 5 nested" "$work/out"
check configured-fields $? "standard output: $(grep '^fields' "$work/out")"

# Resources of the data folder by path (case ignored) and type: the game
# object itself, its Transform for that type, nothing for a type it lacks.
grep -qFx "resources Logged GameObject Transform none True" "$work/out"
check resources $? "standard output: $(grep '^resources' "$work/out")"

# A box collider that a script adds beside a mesh fits the mesh.
grep -qFx "fitted box 2.00,4.00,6.00 0.50,1.00,-2.00" "$work/out"
check fitted-collider $? "standard output: $(grep '^fitted' "$work/out")"

finish vexil-scripts
