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

# The proxy lives while its input is open (a pipe this script holds) and
# tells its port on its first output line.
mkfifo "$work/proxy-in" "$work/proxy-out"
"$proxy" <"$work/proxy-in" >"$work/proxy-out" 2>&1 &
proxy_pid=$!
exec 3>"$work/proxy-in" 4<"$work/proxy-out"
line=""
read -r -t 60 line <&4
proxy_port="${line#port }"
[ -n "$proxy_port" ] && [ "$proxy_port" != "$line" ]
check proxy-port $? "no port from the proxy: $line"

timeout 240 "$vexil" --data "$work/Data" --headless --fixed-fps 30 --network-server "$work/port" \
    --network-proxy "${proxy_port:-1}" >"$work/server-out" 2>"$work/server-err" </dev/null &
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
    --network-proxy "${proxy_port:-1}" >"$work/client-out" 2>"$work/client-err" </dev/null
status=$?
check client-status "$status" "client exit $status, expected 0: $(cat "$work/client-out" "$work/client-err")"
wait "$server"
status=$?
check server-status "$status" "server exit $status, expected 0: $(cat "$work/server-out" "$work/server-err")"
exec 3>&-
summary=""
read -r -t 60 summary <&4
exec 4<&-
wait "$proxy_pid"
check proxy-status $? "the proxy failed: $summary"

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
[ "$summary" = "proxy clients 1 to-server 2 to-clients 1" ]
check proxy-summary $? "proxy said: $summary"

finish vexil-network-proxy
