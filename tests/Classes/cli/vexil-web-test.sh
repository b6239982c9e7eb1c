#!/usr/bin/env bash
# A game whose script fetches a page, posts a form, then fetches a web stream
# declaring more than the player unpacks and a body trickling a byte at a
# time, waiting for each in a coroutine, run by the headless player against
# the test HTTP server on 127.0.0.1 with short download time limits: the
# player logs what came back (the last two end with their errors) and quits
# by itself. Then the same game launched by push notifications.
# Usage: vexil-web-test.sh VEXIL DATABUILDER WEB_TEST_SERVER DESCRIPTIONS_FOLDER MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
server="$3"
descriptions="$4"
managed="$5"
. "$(dirname "$0")/checks.sh"

build_data_with_scripts "$databuilder" "$descriptions" "$managed"

# The server lives while its input is open (a pipe this script holds) and
# tells its port on its first output line.
mkfifo "$work/server-in" "$work/server-out"
"$server" <"$work/server-in" >"$work/server-out" 2>&1 &
server_pid=$!
exec 3>"$work/server-in" 4<"$work/server-out"
line=""
read -r -t 60 line <&4
port="${line#port }"
[ -n "$port" ] && [ "$port" != "$line" ]
check server-port $? "no port from the server: $line"

# Headless frames run back to back, so no frame count bounds the downloads:
# the script quits once both are done, and a generous time limit stands in
# for a hang.
MIREL_TEST_WEB_URL="http://127.0.0.1:$port" XDG_DATA_HOME="$work/xdg" timeout 100 "$vexil" --data "$work/Data" \
    --headless --fixed-fps 30 --web-time-limits 1,2 >"$work/out" 2>"$work/err" </dev/null
status=$?
exec 3>&- 4<&-
wait "$server_pid"

check run-status "$status" "exit $status, expected 0: $(cat "$work/out" "$work/err")"
grep -qFx "fetched hello from the test server (no error)" "$work/out"
check fetched $? "standard output: $(cat "$work/out" "$work/err")"
grep -qFx "posted POST name=A+B&n=5" "$work/out"
check posted $? "standard output: $(cat "$work/out" "$work/err")"
grep -qFx "bomb: Invalid Mirel Web File (Uncompressed size too large)." "$work/out"
check bomb $? "standard output: $(cat "$work/out" "$work/err")"
grep -qFx "drip: Request timed out: not finished after 2 s" "$work/out"
check drip $? "standard output: $(cat "$work/out" "$work/err")"

# A push notification to launch with: a dictionary is kept, anything else
# is dropped with a line; every native module is registered, so no warning of a missing one.
printf '{"aps":{"alert":"hello","badge":3}}' >"$work/push.json"
printf '[1, 2]' >"$work/not-a-dictionary.json"
for payload in push not-a-dictionary; do
    MIREL_TEST_WEB_URL="http://127.0.0.1:1" XDG_DATA_HOME="$work/xdg" "$vexil" --data "$work/Data" --headless \
        --fixed-fps 30 --quit-after 3 --push-payload "$work/$payload.json" >"$work/out-$payload" 2>&1 </dev/null
    check "push-run-$payload" $? "$(cat "$work/out-$payload")"
done
! grep -q "push payload dropped" "$work/out-push"
check push-kept $? "$(cat "$work/out-push")"
grep -qFx "push payload dropped: not a JSON dictionary" "$work/out-not-a-dictionary"
check push-dropped $? "$(cat "$work/out-not-a-dictionary")"
# Every native module is there: no start-up line about a missing one.
! grep -q "no analytics module" "$work/out-push"
check no-analytics-warning $? "$(cat "$work/out-push")"

finish vexil-web
