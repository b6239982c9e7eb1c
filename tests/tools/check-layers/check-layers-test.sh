#!/usr/bin/env bash
# The layer check on two small trees: one that keeps every rule passes
# quietly; one with a back-edge, a kit's private header included from
# outside, outside headers reached directly and through a public header,
# an architecture table out of order, a graphics folder that includes one
# above it, a script outside every room and a script that names a type of a
# room it may not use fails with exactly those reports.
# Usage: check-layers-test.sh <check-layers.py> <fixture folder> <expected reports>
set -uo pipefail
checker="$1" fixtures="$2" expected="$3"
failed=0

output=$(python3 "$checker" --root "$fixtures/sound" 2>&1)
status=$?
if [ "$status" -ne 0 ] || [ -n "$output" ]; then
    echo "FAIL: the tree that keeps the rules was refused (status $status):"
    echo "$output"
    failed=1
fi

output=$(python3 "$checker" --root "$fixtures/broken" 2>/dev/null)
status=$?
if [ "$status" -ne 1 ]; then
    echo "FAIL: the broken tree ended with status $status, not 1"
    failed=1
fi
if ! diff -u "$expected" <(printf '%s\n' "$output"); then
    echo "FAIL: the broken tree's reports differ from $expected"
    failed=1
fi

if [ "$failed" -eq 0 ]; then
    echo "2 passed, 0 failed"
fi
exit "$failed"
