#!/usr/bin/env bash
# Two headless players in one network session on 127.0.0.1: the server's
# script moves the game object of a scene view (the server's, reliable
# delta-compressed, observing its Transform); the client's copy follows by
# the view's state messages, and its script logs the position that arrived
# and quits; the server quits when its player has left. With the fake proxy
# program the client joins through it and the states reach it as the
# proxy's relayed state messages.
# Usage: vexil-network-sync-test.sh VEXIL DATABUILDER DESCRIPTIONS_FOLDER MANAGED_FOLDER [PROXY]
set -u
vexil="$1"
databuilder="$2"
descriptions="$3"
managed="$4"
proxy="${5:-}"
. "$(dirname "$0")/checks.sh"

build_data_with_scripts "$databuilder" "$descriptions" "$managed"

if [ -n "$proxy" ]; then
    serve_and_join_through_proxy "$vexil" "$proxy"
    states="${summary##*states-to-clients }"
    states="${states%% *}"
    [ "${states:-0}" -gt 0 ] 2>/dev/null
    check proxy-relayed-states $? "the proxy relayed no state: $summary"
else
    serve_and_join "$vexil"
fi

grep '^sync ' "$work/client-out" >"$work/client-lines"
printf '%s\n' "sync connected at x 0" "sync arrived 10 1 2" >"$work/client-expected"
diff -u "$work/client-expected" "$work/client-lines" >"$work/diff"
check client-sync $? "$(cat "$work/diff") $(cat "$work/client-err")"
! grep -q "^sync " "$work/server-out"
check server-quiet $? "$(grep '^sync ' "$work/server-out")"
! grep -q "no initial state\|not supported" "$work/client-out" "$work/server-out"
check no-sync-errors $? "$(grep "no initial state\|not supported" "$work/client-out" "$work/server-out")"

finish vexil-network-sync
