#!/usr/bin/env bash
# Two headless players in one network session through the fake proxy
# program, all on 127.0.0.1 at free ports: the server registers with the
# proxy (136) and gets its relay port, the client joins through it (132),
# the server's welcome reaches the client relayed (134), and the client's
# leaving reaches the server relayed (135). Every process ends by itself.
# Usage: vexil-network-proxy-test.sh VEXIL DATABUILDER PROXY DESCRIPTIONS_FOLDER MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
proxy="$3"
descriptions="$4"
managed="$5"
. "$(dirname "$0")/checks.sh"

build_data_with_scripts "$databuilder" "$descriptions" "$managed"

serve_and_join_through_proxy "$vexil" "$proxy"

grep '^network ' "$work/server-out" >"$work/server-lines"
printf '%s\n' "network view NetworkView on Peer" "network view without one null" \
    "network OnServerInitialized 0" "network OnServerInitialized -2" "network OnPlayerConnected 1" \
    "network OnPlayerDisconnected 1" "network OnDisconnectedFromServer 19" >"$work/server-expected"
diff -u "$work/server-expected" "$work/server-lines" >"$work/diff"
check server-messages $? "$(cat "$work/diff")"

grep '^network ' "$work/client-out" >"$work/client-lines"
printf '%s\n' "network view NetworkView on Peer" "network view without one null" \
    "network OnConnectedToServer" "network OnDisconnectedFromServer 19" >"$work/client-expected"
diff -u "$work/client-expected" "$work/client-lines" >"$work/diff"
check client-messages $? "$(cat "$work/diff")"

# The session's own lines at debug level 1, and the proxy's count: one
# relayed client, its 131 and its leaving to the server, the welcome back.
grep -qx "Registering new proxied client 127\.0\.0\.1:[0-9]*" "$work/server-out"
check server-proxied-client $? "standard output: $(cat "$work/server-out")"
grep -qFx "Sending init req. to 127.0.0.1:$port, relayed through proxy" "$work/client-out"
check client-through-proxy $? "standard output: $(cat "$work/client-out")"
[ "$summary" = "proxy clients 1 to-server 2 to-clients 1 states-to-clients 0 states-to-server 0" ]
check proxy-summary $? "proxy said: $summary"

finish vexil-network-proxy
