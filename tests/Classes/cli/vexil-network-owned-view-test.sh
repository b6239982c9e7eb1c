#!/usr/bin/env bash
# A server and two clients on 127.0.0.1, physics on: the server and client
# B are headless players, client A is the networking kit's fake client. A
# network-instantiates the data folder's prefab with view IDs of its own
# batch and sends the states of its four views: the root's Rigidbody, the
# root's script (its OnSerializeNetworkView counter), the child Marker's
# Transform and the child Dial's three-state Animation. The server applies
# them and passes them on to B, never back to A; B logs each kind as it
# shows A's values and quits once all four have, then A leaves and the
# server quits with its last player.
# Usage: vexil-network-owned-view-test.sh VEXIL DATABUILDER KIT_CLIENT DESCRIPTIONS_FOLDER MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
kit_client="$3"
descriptions="$4"
managed="$5"
. "$(dirname "$0")/checks.sh"

build_data_with_scripts "$databuilder" "$descriptions" "$managed"

# A joins once B is in the session, so that B sees the instantiation as it
# is relayed rather than from the buffer.
serve_with_client "$vexil" "owned connected" "client B"

"$kit_client" "${port:-1}" --own "$work/stop" >"$work/kit-out" 2>"$work/kit-err" </dev/null &
kit=$!
wait_player client-status "$client" "client B" client
# B has everything: A may leave now.
touch "$work/stop"
wait_player kit-status "$kit" "kit client" kit
wait_player server-status "$server" server server

# A is player 2 (B is 1); A never gets its own views' states back.
printf '%s\n' "kit owner player 2" "kit owner got 0 states of its own views" >"$work/kit-expected"
diff -u "$work/kit-expected" "$work/kit-out" >"$work/diff"
check kit-lines $? "$(cat "$work/diff") $(cat "$work/kit-err")"

# B: the instantiation relayed by the server, then the four kinds of state,
# the script's counter from the server (player 0).
grep '^owned ' "$work/client-out" | sort >"$work/client-lines"
printf '%s\n' "owned all arrived" "owned body arrived" "owned connected" "owned counter 42 from player 0" \
    "owned counter arrived" "owned dial arrived" "owned instantiated by player 0" "owned marker arrived" \
    | sort >"$work/client-expected"
diff -u "$work/client-expected" "$work/client-lines" >"$work/diff"
check client-lines $? "$(cat "$work/diff") $(grep -i "error\|network\|exception" "$work/client-out" | head -40)"

# The server took the instantiation and the counter from A.
grep '^owned ' "$work/server-out" >"$work/server-lines"
printf '%s\n' "owned instantiated by player 2" "owned counter 42 from player 2" >"$work/server-expected"
diff -u "$work/server-expected" "$work/server-lines" >"$work/diff"
check server-lines $? "$(cat "$work/diff") $(grep -i "error\|network\|exception" "$work/server-out" | head -40)"
! grep -q "not supported\|no initial state\|non-matching\|does not own" "$work/server-out" "$work/client-out"
check no-sync-errors $? "$(grep "not supported\|no initial state\|non-matching\|does not own" "$work/server-out" "$work/client-out")"

finish vexil-network-owned-view
