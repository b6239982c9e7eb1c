# Shared by the player's command-line tests (sourced): a scratch folder that
# is removed at exit, named checks that are counted, and the summary line
# whose status is the test's.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
passed=0

check() { # name condition-status message
    if [ "$2" -eq 0 ]; then
        passed=$((passed + 1))
    else
        failures=$((failures + 1))
        echo "FAILED: $1: $3"
    fi
}

finish() { # test-name
    echo "$1: $passed passed, $failures failed"
    [ "$failures" -eq 0 ]
}

# Builds a data folder from the descriptions into $work/Data and runs the
# headless player on it for three frames at 320 x 320, its last frame written
# to $work/frame.png and its output to $work/out. Counted as two checks.
build_and_screenshot() { # vexil databuilder description-files...
    local vexil="$1" databuilder="$2"
    shift 2
    "$databuilder" "$work/Data" "$@" >"$work/build-out" 2>&1
    check build-data $? "$(cat "$work/build-out")"
    "$vexil" --data "$work/Data" --headless --fixed-fps 30 --quit-after 3 --resolution 320x320 \
        --screenshot "$work/frame.png" >"$work/out" 2>&1 </dev/null
    local status=$?
    check run-status "$status" "exit $status, expected 0: $(tail -20 "$work/out")"
}
