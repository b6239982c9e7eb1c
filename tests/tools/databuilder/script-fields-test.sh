#!/usr/bin/env bash
# The data-folder builder checks a script component's fields against the
# type tree of its script's class: a field the class does not have, or a
# value of the wrong kind, refuses the build with the place named.
# Usage: script-fields-test.sh DATABUILDER MANAGED_FOLDER SCRIPTDATA_FIXTURES
set -u
builder="$1"
managed="$2"
fixtures="$3"
. "$(dirname "$0")/../../Classes/cli/checks.sh"

# case-name, sed expression on the description, expected message part
run_case() {
    sed "$2" "$fixtures/mainData.json" >"$work/mainData.json"
    "$builder" --managed "$managed" "$work/out-$1" "$work/mainData.json" >"$work/log" 2>&1
    status=$?
    if [ -z "$3" ]; then
        check "$1" "$status" "exit $status: $(cat "$work/log")"
    else
        [ "$status" -eq 1 ] && grep -qF "$3" "$work/log"
        check "$1" $? "exit $status, expected 1 with '$3': $(cat "$work/log")"
    fi
}

run_case as-described 's/x/x/' ""
run_case unknown-field 's/"count": 12/"cuont": 12/' "(ConfiguredBehaviour).cuont: unknown field of MonoBehaviour"
run_case wrong-kind 's/"count": 12/"count": "twelve"/' "(ConfiguredBehaviour).count: expected an integer (int)"
run_case wrong-element 's/"steps": \[4, 5, 6\]/"steps": [4, "five"]/' "(ConfiguredBehaviour).steps[1]: expected an integer"
run_case wrong-reference-class 's/"target": {"ref": "LoggedTransform"}/"target": {"ref": "Logged"}/' \
    "(ConfiguredBehaviour).target: 'Logged' is a GameObject, not a Transform"

finish databuilder-script-fields
