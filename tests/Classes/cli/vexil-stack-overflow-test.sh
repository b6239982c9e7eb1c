#!/usr/bin/env bash
# Behaviours whose methods run out of stack, in the headless player: one
# catches its overflow in Update, one lets it escape from OnGUI, and a third
# enables both again every frame for 50 rounds. Each overflow disables its
# behaviour with one error line naming it (the exception is not reported
# besides), and the player runs on to its last frame.
# Usage: vexil-stack-overflow-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
. "$(dirname "$0")/checks.sh"

# A phone's main thread has about a megabyte of stack. Each overflow walks
# the whole stack twice (to fill it, then to unwind it with its trace), so
# the desktop's usual 8 MB made this run five times slower for the same
# behaviour.
ulimit -s 1024

"$vexil" --data "$data" --headless --resolution 64x64 --quit-after 55 --fixed-fps 60 >"$work/out" 2>"$work/err" </dev/null
status=$?
check run-status "$status" "exit $status, expected 0: $(tail -n 20 "$work/out" "$work/err")"
grep -qFx "Ran 55 frames" "$work/out"
check run-frames $? "standard output: $(tail -n 20 "$work/out")"

caught=$(grep -cFx 'Stack overflow in CaughtOverflow.Update of "Caught": the behaviour is disabled' "$work/out")
escaping=$(grep -cFx 'Stack overflow in EscapingOverflow.OnGUI of "Escaping": the behaviour is disabled' "$work/out")
all=$(grep -c '^Stack overflow in ' "$work/out")
# OnGUI runs for two events a frame; the Update list takes an enabled
# behaviour back in the next frame.
[ "$caught" -ge 25 ] && [ "$escaping" -ge 50 ] && [ "$all" -ge 100 ] && [ "$all" -eq $((caught + escaping)) ]
check one-line-per-overflow $? "$caught lines for Update, $escaping for OnGUI, $all in all:
$(grep '^Stack overflow' "$work/out" | sort | uniq -c)"

! grep -q "StackOverflowException" "$work/out" "$work/err"
check no-exception-report $? "the escaping overflow was reported as an exception too"

revived=$(sed -n 's/^overflow driver: \([0-9]*\) disabled behaviours enabled again in 50 rounds$/\1/p' "$work/out")
[ -n "$revived" ] && [ "$revived" -ge 70 ]
check disabled-each-round $? "driver: $(grep '^overflow driver' "$work/out")"

finish vexil-stack-overflow
