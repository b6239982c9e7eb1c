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
