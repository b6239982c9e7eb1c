#!/usr/bin/env bash
# Two headless players meet through our master server, and the server's
# reachability is tested by our connection-test server, all on 127.0.0.1 at
# free ports: the server registers its session (the identifier comes back
# as master-server event 3) and tests its reachability (the test server
# connects back: status 2); the client queries the host list (one event 4),
# joins the listed host and leaves; the server quits when its player has
# left and leaves the list. Every process ends by itself.
# A machine without an IPv4 address besides loopback has no address to
# register: the host's row is then malformed for the client, and the test is
# skipped (status 77).
# Usage: vexil-master-server-test.sh VEXIL DATABUILDER MASTER_SERVER TEST_SERVER DESCRIPTIONS_FOLDER MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
master_server="$3"
test_server="$4"
descriptions="$5"
managed="$6"
. "$(dirname "$0")/checks.sh"

build_data_with_scripts "$databuilder" "$descriptions" "$managed"
start_service master "$master_server"
start_service tester "$test_server"

# The tester's 10 s and the query connection's 20 s are engine time, which a
# fixed frame rate moves by a frame's length each frame: both players run at
# 1000 frames a second of engine time, so that a loaded machine is not taken
# for an unreachable one.
join_options=(--fixed-fps 1000 --master-server "${master_port:-1}")
# The server quits when its player leaves: the player comes once the test
# has its result.
join_after="connection test status 2"
serve_and_join "$vexil" --fixed-fps 1000 --master-server "${master_port:-1}" --connection-tester "${tester_port:-1}"
stop_service tester
stop_service master

if grep -qF "Could not retreive internal IP address. Host registration failed." "$work/server-out"; then
    echo "vexil-master-server: skipped, this machine has no IPv4 address besides 127.0.0.1"
    exit 77
fi

grep '^network ' "$work/server-out" | grep -v '^network view' >"$work/server-lines"
printf '%s\n' "network OnServerInitialized 0" "network OnMasterServerEvent 3" "network OnPlayerConnected 1" \
    "network OnPlayerDisconnected 1" "network OnDisconnectedFromServer 19" >"$work/server-expected"
diff -u <(sort "$work/server-expected") <(sort "$work/server-lines") >"$work/diff"
check server-messages $? "$(cat "$work/diff")"

grep '^network ' "$work/client-out" | grep -v '^network view' >"$work/client-lines"
printf '%s\n' "network OnMasterServerEvent 4" "network OnConnectedToServer" \
    "network OnDisconnectedFromServer 19" >"$work/client-expected"
diff -u "$work/client-expected" "$work/client-lines" >"$work/diff"
check client-messages $? "$(cat "$work/diff")"

grep -qFx 'joining listed host "Vexil test server" at port '"$(cat "$work/port" 2>/dev/null)" "$work/client-out"
check client-joined-listed-host $? "standard output: $(cat "$work/client-out")"
grep -qFx "connection test status 2" "$work/server-out"
check server-reachable $? "standard output: $(cat "$work/server-out")"

# The master server kept the row while the session ran and lost it when the
# server left; the test server connected back once.
case "$master_summary" in
"master rows 0 registrations 1 updates "*" queries 1 removals 1 refused 0") status=0 ;;
*) status=1 ;;
esac
check master-summary "$status" "master server said: $master_summary"
[ "$tester_summary" = "tester requests 1 connected-back 1 nat-requests 0" ]
check tester-summary $? "test server said: $tester_summary"

finish vexil-master-server
