#!/usr/bin/env bash
# Two headless players on a builder-made data folder whose NetworkManager
# comes from mainData: one serves a session on 127.0.0.1 at a free port, the
# other joins it. The scripts beside the scene's network view log each session
# message; the client quits once connected, and the server quits when its
# player has left. Both end by themselves with status 0.
# Usage: vexil-network-test.sh VEXIL DATABUILDER DESCRIPTIONS_FOLDER MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
descriptions="$3"
managed="$4"
. "$(dirname "$0")/checks.sh"

build_data_with_scripts "$databuilder" "$descriptions" "$managed"

serve_and_join "$vexil"

grep '^network ' "$work/server-out" >"$work/server-lines"
printf '%s\n' "network view NetworkView on Peer" "network view without one null" \
    "network OnServerInitialized 0" "network OnPlayerConnected 1" "network OnPlayerDisconnected 1" \
    "network OnDisconnectedFromServer 19" >"$work/server-expected"
diff -u "$work/server-expected" "$work/server-lines" >"$work/diff"
check server-messages $? "$(cat "$work/diff")"

grep '^network ' "$work/client-out" >"$work/client-lines"
printf '%s\n' "network view NetworkView on Peer" "network view without one null" \
    "network OnConnectedToServer" "network OnDisconnectedFromServer 19" >"$work/client-expected"
diff -u "$work/client-expected" "$work/client-lines" >"$work/diff"
check client-messages $? "$(cat "$work/diff")"

# The session's own lines at debug level 1.
grep -qFx "Sent initalization to player 1" "$work/server-out"
check server-init $? "standard output: $(cat "$work/server-out")"
grep -qFx "Set player ID to 1" "$work/client-out"
check client-player-id $? "standard output: $(cat "$work/client-out")"

finish vexil-network
