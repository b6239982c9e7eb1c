#!/usr/bin/env bash
# Two headless players in one network session on 127.0.0.1: the server's
# script moves the game object of a scene view (the server's, reliable
# delta-compressed, observing its Transform); the client's copy follows by
# the view's state messages, and its script logs the position that arrived
# and quits; the server quits when its player has left.
# Usage: vexil-network-sync-test.sh VEXIL DATABUILDER DESCRIPTIONS_FOLDER MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
descriptions="$3"
managed="$4"
. "$(dirname "$0")/checks.sh"

"$databuilder" "$work/Data" "$descriptions"/*.json >"$work/build-out" 2>&1
check build-data $? "$(cat "$work/build-out")"
mkdir -p "$work/Data/Managed"
cp "$managed/MirelEngine.dll" "$managed/MirelScript.Lang.dll" "$managed/MirelTestBehaviours.dll" "$work/Data/Managed/"

timeout 240 "$vexil" --data "$work/Data" --headless --fixed-fps 30 --network-server "$work/port" \
    >"$work/server-out" 2>"$work/server-err" </dev/null &
server=$!
for _ in $(seq 1200); do
    [ -s "$work/port" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
[ -s "$work/port" ]
check server-port $? "the server wrote no port: $(cat "$work/server-out" "$work/server-err")"
port="$(cat "$work/port" 2>/dev/null)"

timeout 240 "$vexil" --data "$work/Data" --headless --fixed-fps 30 --network-connect "${port:-1}" \
    >"$work/client-out" 2>"$work/client-err" </dev/null
status=$?
check client-status "$status" "client exit $status, expected 0: $(cat "$work/client-out" "$work/client-err")"
wait "$server"
status=$?
check server-status "$status" "server exit $status, expected 0: $(cat "$work/server-out" "$work/server-err")"

grep '^sync ' "$work/client-out" >"$work/client-lines"
printf '%s\n' "sync connected at x 0" "sync arrived 10 1 2" >"$work/client-expected"
diff -u "$work/client-expected" "$work/client-lines" >"$work/diff"
check client-sync $? "$(cat "$work/diff") $(cat "$work/client-err")"
! grep -q "^sync " "$work/server-out"
check server-quiet $? "$(grep '^sync ' "$work/server-out")"
! grep -q "no initial state\|not supported" "$work/client-out" "$work/server-out"
check no-sync-errors $? "$(grep "no initial state\|not supported" "$work/client-out" "$work/server-out")"

finish vexil-network-sync
