#!/usr/bin/env bash
# A headless server player on 127.0.0.1 and the kit's misbehaving clients:
# a holder that sends every one of the kit's own event IDs as data (bare and
# timestamped), three flooders that each make six network instantiations of
# an unknown asset with 60,000 bytes of parameters and leave, then a late
# joiner. The server drops each forged event with a line naming its sender
# and keeps the holder as its player; it drops the departed flooders'
# buffered calls, so the late joiner is sent none of them. The server quits
# when its last player has left.
# Usage: vexil-network-misbehaving-peer-test.sh VEXIL DATABUILDER MISBEHAVING_CLIENT DESCRIPTIONS_FOLDER MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
misbehaving_client="$3"
descriptions="$4"
managed="$5"
. "$(dirname "$0")/checks.sh"

build_data_with_scripts "$databuilder" "$descriptions" "$managed"
start_server "$vexil"
timeout 240 "$misbehaving_client" "${port:-1}" 3 6 60000 >"$work/kit-out" 2>"$work/kit-err" </dev/null
status=$?
check kit-client-status "$status" "misbehaving client exit $status: $(cat "$work/kit-out" "$work/kit-err")"
wait_player server-status "$server" server server

# 20 event IDs (14 to 26, 28, 69 to 74), each bare and timestamped.
printf '%s\n' "holder player 1" "holder sent 40 forged events" "round 1 flooder player 2" \
    "round 2 flooder player 3" "round 3 flooder player 4" "late joiner got 0 buffered instantiations" \
    >"$work/kit-expected"
diff -u "$work/kit-expected" "$work/kit-out" >"$work/diff"
check kit-client-lines $? "$(cat "$work/diff")"

# The holder stays player 1 to the end: no forged event reached the scripts.
grep '^network ' "$work/server-out" | grep -v '^network view' >"$work/server-lines"
{
    echo "network OnServerInitialized 0"
    for player in 1 2 3 4 5; do
        echo "network OnPlayerConnected $player"
        echo "network OnPlayerDisconnected $player"
    done
    echo "network OnDisconnectedFromServer 19"
} >"$work/server-expected"
diff -u <(sort "$work/server-expected") <(sort "$work/server-lines") >"$work/diff"
check server-messages $? "$(cat "$work/diff")"

# One line for each forged event, all naming the holder.
grep -o "^Network: dropped a packet from [0-9.:]*: \(timestamped \)\?message ID [0-9]* is one of the kit's own events" \
    "$work/server-out" >"$work/dropped"
[ "$(wc -l <"$work/dropped")" -eq 40 ] && [ "$(cut -d' ' -f6 "$work/dropped" | sort -u | wc -l)" -eq 1 ]
check forged-events-dropped $? "dropped lines: $(cat "$work/dropped")"

for player in 2 3 4; do
    grep -qFx "6 buffered RPC calls of departed player $player removed: no network view of it remains" \
        "$work/server-out"
    check "flooder-$player-calls-dropped" $? "$(grep -i 'buffer' "$work/server-out" | head -20)"
done

finish vexil-network-misbehaving-peer
