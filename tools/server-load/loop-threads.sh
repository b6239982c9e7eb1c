#!/bin/bash
# One watching thread against several, in the same run and alternating so
# that the machine's other load falls on both alike: for each round and
# each count of loop_threads, a fresh server (pinned to SERVER-CORES) and
#   1. 100 concurrent pollers, each asking again as soon as answered;
#   2. 1,000 concurrent pollers and 100 movers, each once a second.
# Prints the load tool's report of each run under a heading naming the
# count and the load average; compare the counts by their ratios.
#
#   tools/server-load/loop-threads.sh SERVER LOAD-TOOL [ROUNDS [COUNTS [SERVER-CORES [LOAD-CORES]]]]
#
# COUNTS is a list of loop_threads values ("1 4" by default). Traffic stays
# on 127.0.0.1; every run is bounded in requests and time.
set -u
server=$1
load=$2
rounds=${3:-3}
counts=${4:-1 4}
server_cores=${5:-0,1}
load_cores=${6:-2-7}
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT

start_server() {
    printf 'secret = loop-threads-secret\nunlimited_addresses = 127.0.0.0/8\nloop_threads = %s\n' "$1" \
        >"$work/server.conf"
    rm -f "$work"/games.db*
    : >"$work/server.log"
    port=$((20000 + RANDOM % 20000))
    taskset -c "$server_cores" "$server" --listen 127.0.0.1:$port --database "$work/games.db" \
        --config "$work/server.conf" >>"$work/server.log" 2>&1 &
    pid=$!
    for _ in $(seq 50); do
        grep -q listening "$work/server.log" 2>/dev/null && break
        sleep 0.1
    done
}

run() {
    echo "## loop_threads $1: $2 (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
    shift 2
    taskset -c "$load_cores" "$load" --port $port --config "$work/server.conf" "$@"
    echo
}

for round in $(seq "$rounds"); do
    for count in $counts; do
        echo "# round $round"
        start_server "$count"
        run "$count" "100 concurrent pollers, back to back" --pollers 100 --requests 200 --duration 20
        run "$count" "1,000 pollers and 100 movers, every second" --pollers 1000 --movers 100 --requests 10 \
            --think-ms 1000 --duration 30
        kill "$pid"
        wait "$pid" 2>/dev/null
        pid=
    done
done
