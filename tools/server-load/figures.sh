#!/bin/bash
# The serving figures of a vexil-server binary on this machine, the server
# pinned to two cores and the load tool to others:
#   1. 100 concurrent pollers, each asking again as soon as answered (the
#      server's throughput) and then every 100 ms;
#   2. 1,000 concurrent pollers and 100 movers, likewise, and then each
#      client once a second;
#   3. 500 slowloris and 500 idle sockets held while 100 pollers poll every
#      100 ms;
#   4. kill -9 of the server under the load of 2, a restart on the same
#      database, and the acknowledged moves read back.
#
#   tools/server-load/figures.sh SERVER LOAD-TOOL [SERVER-CORES [LOAD-CORES]]
#
# SERVER is the vexil-server to measure (any build that speaks the wire
# format and takes the unlimited_addresses setting, which lets one
# machine's clients past the per-address limits), LOAD-TOOL the
# server-load program. Every run is bounded in
# requests and time; traffic stays on 127.0.0.1.
set -u
server=$1
load=$2
server_cores=${3:-0,1}
load_cores=${4:-2-7}
work=$(mktemp -d)
trap 'kill -9 $pid 2>/dev/null; rm -rf "$work"' EXIT
port=$((20000 + RANDOM % 20000))
printf 'secret = figures-secret\nunlimited_addresses = 127.0.0.0/8\n' >"$work/server.conf"

start_server() {
    taskset -c "$server_cores" "$server" --listen 127.0.0.1:$port --database "$work/games.db" \
        --config "$work/server.conf" >>"$work/server.log" 2>&1 &
    pid=$!
    for _ in $(seq 50); do
        grep -q listening "$work/server.log" 2>/dev/null && break
        sleep 0.1
    done
    : >"$work/server.log"
}

run() {
    echo "## $1 (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
    shift
    taskset -c "$load_cores" "$load" --port $port --config "$work/server.conf" "$@"
    echo
}

start_server
run "100 concurrent pollers, back to back" --pollers 100 --requests 200 --duration 60
run "100 concurrent pollers, every 100 ms" --pollers 100 --requests 200 --think-ms 100 --duration 60
run "1,000 pollers and 100 movers, back to back" --pollers 1000 --movers 100 --requests 30 --duration 120
run "1,000 pollers and 100 movers, every second" --pollers 1000 --movers 100 --requests 30 --think-ms 1000 \
    --duration 120
run "500 slowloris and 500 idle sockets held while 100 pollers poll every 100 ms" --pollers 100 --requests 200 \
    --think-ms 100 --slowloris 500 --idle 500 --duration 60
echo "## kill -9 under the load of 1,000 pollers and 100 movers"
taskset -c "$load_cores" "$load" --port $port --config "$work/server.conf" --pollers 1000 --movers 100 \
    --requests 1000000 --duration 40 --ledger "$work/ledger" >"$work/kill.log" 2>&1 &
loader=$!
# Past the sign-ins and games made before the play.
sleep 20
kill -9 $pid
wait $pid 2>/dev/null
echo "killed the server at 20 s; restarted at once"
start_server
wait $loader
cat "$work/kill.log"
echo "## after the restart"
"$load" --port $port --config "$work/server.conf" --verify "$work/ledger"
kill $pid
