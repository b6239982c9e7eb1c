#!/usr/bin/env bash
# A server and two clients on 127.0.0.1: the server and a client are headless
# players, the other client is the networking kit's fake client. The server's
# script moves the scene view's object; the kit client calls the scripts'
# "Greet" for every other player, kept for later joiners (mode 5). The call
# reaches the player client (and runs on the server, which relays it), the
# state reaches both clients; every process ends by itself.
# Usage: vexil-network-two-clients-test.sh VEXIL DATABUILDER KIT_CLIENT DESCRIPTIONS_FOLDER MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
kit_client="$3"
descriptions="$4"
managed="$5"
. "$(dirname "$0")/checks.sh"

build_data_with_scripts "$databuilder" "$descriptions" "$managed"

# The kit client joins once the player client is in the session, so that the
# server never runs out of players before both have been served.
serve_with_client "$vexil" "sync connected" "the player client"

timeout 240 "$kit_client" "${port:-1}" >"$work/kit-out" 2>"$work/kit-err" </dev/null
status=$?
check kit-client-status "$status" "kit client exit $status: $(cat "$work/kit-out" "$work/kit-err")"
wait_player client-status "$client" client client
wait_player server-status "$server" server server

printf '%s\n' "kit client player 2" "kit client state 128 view SceneID: 1 Level Prefix: 0" >"$work/kit-expected"
diff -u "$work/kit-expected" "$work/kit-out" >"$work/diff"
check kit-client-lines $? "$(cat "$work/diff")"

# The call reaches the player client relayed by the server, so its sender
# there is the server (player 0); the server itself saw the kit client's ID.
grep '^sync \|^rpc ' "$work/client-out" >"$work/client-lines"
printf '%s\n' "sync connected at x 0" "rpc Greet from the kit client 7 from player 0" "sync arrived 10 1 2" \
    >"$work/client-expected"
diff -u "$work/client-expected" "$work/client-lines" >"$work/diff"
check client-lines $? "$(cat "$work/diff") $(cat "$work/client-err")"

grep '^rpc ' "$work/server-out" >"$work/server-lines"
printf '%s\n' "rpc Greet from the kit client 7 from player 2" >"$work/server-expected"
diff -u "$work/server-expected" "$work/server-lines" >"$work/diff"
check server-lines $? "$(cat "$work/diff") $(grep -i -A1 "rpc\|greet" "$work/server-out" | head -40)"

finish vexil-network-two-clients
