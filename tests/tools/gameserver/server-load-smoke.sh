#!/bin/bash
# The load tool against a server of its own: a few pollers and movers for a
# few seconds, asking back to back. The tool exits non-zero when a request
# went unanswered or was refused or an acknowledged move is not stored; the
# setting that lets the tool's addresses past the per-address limits is
# checked too (without it, back-to-back polls are refused with 429).
#
#   server-load-smoke.sh SERVER LOAD-TOOL
set -u
server=$1
load=$2
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

printf 'secret = smoke-secret\nunlimited_addresses = 127.0.0.0/8\n' >"$work/server.conf"
"$server" --listen 127.0.0.1:0 --database "$work/games.db" --config "$work/server.conf" >"$work/server.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
    grep -q listening "$work/server.log" && break
    sleep 0.1
done
port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\) .*/\1/p' "$work/server.log")
if [ -z "$port" ]; then
    echo "the server did not start: $(cat "$work/server.log")"
    exit 1
fi

"$load" --port "$port" --config "$work/server.conf" --pollers 8 --movers 4 --requests 400 --duration 3 \
    --signin-every 50 >"$work/load.txt" 2>&1
status=$?
cat "$work/load.txt"
if [ $status -ne 0 ]; then
    echo "FAIL: the load tool reported errors or lost moves (exit $status)"
    exit 1
fi
# Every kind of request was played, and the moves were made and read back.
for kind in "first signin" "first create" poll signin move; do
    grep -Eq "^$kind +[1-9][0-9]* +0 " "$work/load.txt" || { echo "FAIL: no clean '$kind' row"; exit 1; }
done
grep -Eq '^moves: acknowledged [1-9][0-9]*, stored [0-9]+, acknowledged but lost 0 ' "$work/load.txt" ||
    { echo "FAIL: no moves acknowledged and stored"; exit 1; }
kill "$pid"
wait "$pid"
pid=

# The same server settings without the setting: the default per-address
# rate holds back-to-back pollers.
printf 'secret = smoke-secret\n' >"$work/limited.conf"
"$server" --listen 127.0.0.1:0 --database "$work/games.db" --config "$work/limited.conf" >"$work/server.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
    grep -q listening "$work/server.log" && break
    sleep 0.1
done
port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\) .*/\1/p' "$work/server.log")
"$load" --port "$port" --config "$work/limited.conf" --pollers 2 --requests 400 --duration 3 >"$work/limited.txt" 2>&1
if ! grep -q "http 429" "$work/limited.txt"; then
    cat "$work/limited.txt"
    echo "FAIL: back-to-back polls were not held to the per-address rate by default"
    exit 1
fi
echo "PASS"
