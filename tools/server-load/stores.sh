#!/bin/bash
# The game server's two stores side by side under one load: SQLite behind
# one server, PostgreSQL behind one server, and PostgreSQL behind two
# servers that share the database (each taking half the clients). Every
# server is pinned to two cores of its own and the load tools to the rest;
# the PostgreSQL cluster is a throwaway one in a temporary folder, reached
# through a Unix socket.
#
#   tools/server-load/stores.sh SERVER LOAD-TOOL [POLLERS [MOVERS [SECONDS]]]
#
# Defaults: 200 pollers and 40 movers for 30 seconds, every client asking
# again as soon as it is answered. Traffic stays on 127.0.0.1.
set -u
server=$1
load=$2
pollers=${3:-200}
movers=${4:-40}
seconds=${5:-30}
pgbin=/usr/lib/postgresql/15/bin
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
    [ -f "$work/pg/data/postmaster.pid" ] && as_cluster "$pgbin/pg_ctl" -D "$work/pg/data" -m immediate stop >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
printf 'secret = stores-secret\n' >"$work/server.conf"

# PostgreSQL refuses to run as root: the cluster belongs to nobody then.
as_cluster() {
    if [ "$(id -u)" = 0 ]; then
        setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
    else
        "$@"
    fi
}

start_server() { # cores port database
    taskset -c "$1" "$server" --listen 127.0.0.1:"$2" --database "$3" --config "$work/server.conf" \
        >"$work/server-$2.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        grep -q listening "$work/server-$2.log" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "the server on port $2 did not start: $(cat "$work/server-$2.log")" >&2
    exit 1
}

stop_servers() {
    for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
    pids=()
}

load_on() { # cores port pollers movers
    taskset -c "$1" "$load" --port "$2" --config "$work/server.conf" --pollers "$3" --movers "$4" \
        --requests 1000000 --duration "$seconds"
}

base=$((20000 + RANDOM % 20000))
echo "## SQLite, one server ($pollers pollers, $movers movers, ${seconds} s; load average $(cut -d' ' -f1-3 /proc/loadavg))"
start_server 0,1 $base "$work/games.db"
load_on 2-7 $base "$pollers" "$movers"
stop_servers

if [ ! -x "$pgbin/initdb" ]; then
    echo "## PostgreSQL: skipped, no server binaries in $pgbin"
    exit 0
fi
mkdir -p "$work/pg"
chmod 755 "$work"
[ "$(id -u)" = 0 ] && chown nobody "$work/pg"
as_cluster "$pgbin/initdb" -D "$work/pg/data" -U vexil --auth=trust >"$work/initdb.log" 2>&1 ||
    { cat "$work/initdb.log"; exit 1; }
as_cluster "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w \
    -o "-c listen_addresses='' -k $work/pg -c max_connections=100" start >/dev/null ||
    { cat "$work/pg/log"; exit 1; }
as_cluster "$pgbin/createdb" -h "$work/pg" -U vexil one
as_cluster "$pgbin/createdb" -h "$work/pg" -U vexil two
echo
echo "## PostgreSQL, one server (load average $(cut -d' ' -f1-3 /proc/loadavg))"
start_server 0,1 $((base + 1)) "postgresql:///one?host=$work/pg&user=vexil"
load_on 4-7 $((base + 1)) "$pollers" "$movers"
stop_servers

echo
echo "## PostgreSQL, two servers on one database, half the clients each (load average $(cut -d' ' -f1-3 /proc/loadavg))"
start_server 0,1 $((base + 2)) "postgresql:///two?host=$work/pg&user=vexil"
start_server 2,3 $((base + 3)) "postgresql:///two?host=$work/pg&user=vexil"
load_on 4,5 $((base + 2)) $((pollers / 2)) $((movers / 2)) >"$work/first.txt" 2>&1 &
first=$!
load_on 6,7 $((base + 3)) $((pollers / 2)) $((movers / 2)) >"$work/second.txt" 2>&1
wait $first
echo "### first server"
cat "$work/first.txt"
echo "### second server"
cat "$work/second.txt"
stop_servers
