#!/bin/bash
# The game server's two stores side by side under one load: SQLite behind
# one server, PostgreSQL behind one server, and PostgreSQL behind two
# servers that share the database (each taking half the clients). Every
# server is pinned to two cores of its own and the load tools to the rest;
# the PostgreSQL cluster is a throwaway one in a temporary folder, reached
# through a Unix socket (as root, its programs run as nobody), with the
# README recipe's settings; its commits wait for the disk as a real
# cluster's do (the temporary folder is on the disk, not in memory). Each run's
# own report comes first, then one table of the runs side by side:
# requests a second, p50 / p99 / p99.9 latency and errors per kind of
# request.
#
#   tools/server-load/stores.sh SERVER LOAD-TOOL [POLLERS [MOVERS [SECONDS]]]
#
# Defaults: 200 pollers and 40 movers for 30 seconds, every client asking
# again as soon as it is answered; the servers let the load tool's
# addresses past the per-address limits (unlimited_addresses). Traffic
# stays on 127.0.0.1.
#
# Back to back, the runs compare what the setups can take at most: with
# the database the ceiling, two servers share what one takes. To compare
# what each server does under the same load, STORES_THINK_MS=MS has every
# client wait MS milliseconds between requests (a steady offered load
# below the ceiling) and STORES_PER_SERVER=1 gives each of the two servers
# the whole set of clients instead of half: each server is then offered
# what the one server was, and the table shows whether it still answers
# all of it as fast.
#
# Where each runs (taskset core lists), for a machine split as several
# would be: STORES_SERVER_CORES (the first and second server, default
# "0,1 2,3"), STORES_LOAD_CORES (the load tools of the first and second
# server, default "4,5 6,7"; one server alone gets both), STORES_DB_CORES
# (the PostgreSQL cluster, default: anywhere). For example, the database on
# four cores of its own and each server on one:
#   STORES_DB_CORES=0-3 STORES_SERVER_CORES="4 5" STORES_LOAD_CORES="6 7"
#
# STORES_PG_STATS=1 adds, after each PostgreSQL run, where the database's
# time went: the processor time of the database and of the servers, its
# statements by total time (calls, rows, mean ms), the transactions
# committed and the write-ahead log's records and disk syncs, each also per
# request answered, and what its busy connections were waiting for (and in
# which statement), sampled every 20 ms. The sampling costs the database a
# little of its time (counted in its processor time): leave it off for the
# latencies.
set -u
server=$1
load=$2
pollers=${3:-200}
movers=${4:-40}
seconds=${5:-30}
pgbin=/usr/lib/postgresql/15/bin
read -r server_a server_b <<<"${STORES_SERVER_CORES:-0,1 2,3}"
read -r load_a load_b <<<"${STORES_LOAD_CORES:-4,5 6,7}"
db_cores=${STORES_DB_CORES:-}
think_ms=${STORES_THINK_MS:-0}
per_server=${STORES_PER_SERVER:-0}
pg_stats=${STORES_PG_STATS:-0}
case "$think_ms$per_server$pg_stats" in *[!0-9]*) echo "STORES_THINK_MS, STORES_PER_SERVER and STORES_PG_STATS take whole numbers" >&2; exit 2 ;; esac
work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
    [ -f "$work/pg/data/postmaster.pid" ] && as_cluster "$pgbin/pg_ctl" -D "$work/pg/data" -m immediate stop >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
printf 'secret = stores-secret\nunlimited_addresses = 127.0.0.0/8\n' >"$work/server.conf"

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
        --requests 1000000 --duration "$seconds" --think-ms "$think_ms"
}

# The runs side by side: one column a run (its report in FILE), one row a
# kind of request: "requests/s; p50 / p99 / p99.9 ms; errors".
columns=()
side_by_side() {
    echo
    echo "## Side by side ($pollers pollers, $movers movers, ${seconds} s, ${think_ms} ms between requests)"
    awk -v titles="$(printf '%s\t' "${columns[@]}")" '
        BEGIN { n = split(titles, title, "\t") - 1 }
        FNR == 1 { run++ }
        $1 == "kind" { next }
        /^(poll|move|signin|load|first signin|first create) / || /^play / {
            kind = $1; at = 2
            if ($1 == "first") { kind = $1 " " $2; at = 3 }
            if (!(kind in seen)) { seen[kind] = 1; kinds[++count] = kind }
            if (kind == "play")
                cell[kind, run] = $(at + 2) "/s; " $(at + 1) " errors"
            else if (kind ~ /^first/)
                cell[kind, run] = $(at + 3) " / " $(at + 4) " / " $(at + 5) " ms; " $(at + 1) " errors"
            else
                cell[kind, run] = $(at + 2) "/s; " $(at + 3) " / " $(at + 4) " / " $(at + 5) " ms; " $(at + 1) " errors"
        }
        /^moves: / { gsub(/,/, ""); moves[run] = $3 " acknowledged, " $5 " stored, " $9 " lost" }
        /^errors: / { sub(/^errors: /, ""); errs[run] = $0 }
        END {
            line = "| kind |"; rule = "|---|"
            for (r = 1; r <= n; ++r) { line = line " " title[r] " |"; rule = rule "---|" }
            print line; print rule
            for (k = 1; k <= count; ++k) {
                line = "| " kinds[k] " |"
                for (r = 1; r <= n; ++r) line = line " " ((kinds[k], r) in cell ? cell[kinds[k], r] : "-") " |"
                print line
            }
            line = "| moves |"
            for (r = 1; r <= n; ++r) line = line " " (r in moves ? moves[r] : "-") " |"
            print line
            line = "| errors by cause |"
            for (r = 1; r <= n; ++r) line = line " " (r in errs ? errs[r] : "none") " |"
            print line
        }' "$@"
}

base=$((20000 + RANDOM % 20000))
echo "## SQLite, one server ($pollers pollers, $movers movers, ${seconds} s; load average $(cut -d' ' -f1-3 /proc/loadavg))"
start_server "$server_a" $base "$work/games.db"
load_on "$load_a,$load_b" $base "$pollers" "$movers" >"$work/sqlite.txt" 2>&1
cat "$work/sqlite.txt"
columns+=("SQLite, one server")
stop_servers

if [ ! -x "$pgbin/initdb" ]; then
    echo "## PostgreSQL: skipped, no server binaries in $pgbin"
    side_by_side "$work/sqlite.txt"
    exit 0
fi
mkdir -p "$work/pg"
chmod 755 "$work"
[ "$(id -u)" = 0 ] && chown nobody "$work/pg"
as_cluster "$pgbin/initdb" -D "$work/pg/data" -U vexil --auth=trust >"$work/initdb.log" 2>&1 ||
    { cat "$work/initdb.log"; exit 1; }
# The README's recipe's settings: a commit that finds others open waits a
# millisecond for them, so that one disk sync serves them all.
group_commit="-c commit_delay=1000 -c commit_siblings=5"
stats_options=
[ "$pg_stats" -ne 0 ] &&
    stats_options="-c shared_preload_libraries=pg_stat_statements -c pg_stat_statements.track=all -c track_wal_io_timing=on"
as_cluster ${db_cores:+taskset -c "$db_cores"} "$pgbin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w \
    -o "-c listen_addresses='' -k $work/pg -c max_connections=100 $group_commit $stats_options" start >/dev/null ||
    { cat "$work/pg/log"; exit 1; }
as_cluster "$pgbin/createdb" -h "$work/pg" -U vexil one
as_cluster "$pgbin/createdb" -h "$work/pg" -U vexil two

sql() { # database, then psql's own arguments
    local database=$1
    shift
    as_cluster "$pgbin/psql" -X -q -h "$work/pg" -U vexil -d "$database" -v ON_ERROR_STOP=1 "$@"
}
if [ "$pg_stats" -ne 0 ]; then
    sql postgres -c "CREATE EXTENSION pg_stat_statements" -c "CREATE UNLOGGED TABLE samples (what TEXT, query_id BIGINT)"
fi

# Processor time in clock ticks: the cluster's (the postmaster, the
# connections it has ended and those still open) or the servers' so far.
cluster_ticks() {
    local postmaster total=0 f
    postmaster=$(head -1 "$work/pg/data/postmaster.pid")
    read -r -a f <"/proc/$postmaster/stat" && total=$((f[13] + f[14] + f[15] + f[16]))
    for child in $(ps -o pid= --ppid "$postmaster"); do
        read -r -a f <"/proc/$child/stat" 2>/dev/null && total=$((total + f[13] + f[14]))
    done
    echo "$total"
}
server_ticks() {
    local total=0 f
    for p in "${pids[@]}"; do
        read -r -a f <"/proc/$p/stat" 2>/dev/null && total=$((total + f[13] + f[14]))
    done
    echo "$total"
}

# The statistics start afresh, and the database's busy connections are
# sampled until the run ends (STORES_PG_STATS).
sampler=
cluster_before=0 servers_before=0
stats_start() { # database
    [ "$pg_stats" -ne 0 ] || return 0
    cluster_before=$(cluster_ticks) servers_before=$(server_ticks)
    sql postgres -c "SELECT pg_stat_statements_reset()" -c "SELECT pg_stat_reset_shared('wal')" \
        -c "TRUNCATE samples" >/dev/null
    sql "$1" -c "SELECT pg_stat_reset()" >/dev/null
    sql postgres -c "DO \$\$ BEGIN FOR i IN 1..$((seconds * 50 + 500)) LOOP
        PERFORM pg_stat_clear_snapshot();
        INSERT INTO samples SELECT state || ', ' || coalesce(wait_event_type || ' ' || wait_event, 'running'),
            query_id FROM pg_stat_activity WHERE datname = '$1' AND state <> 'idle';
        INSERT INTO samples VALUES ('', NULL);
        COMMIT;
        PERFORM pg_sleep(0.02);
        END LOOP; END \$\$" >/dev/null 2>&1 &
    sampler=$!
}

stats_report() { # database, then the load tools' reports
    [ "$pg_stats" -ne 0 ] || return 0
    local database=$1
    shift
    local cluster_used servers_used tick
    servers_used=$(($(server_ticks) - servers_before))
    kill "$sampler" 2>/dev/null
    wait "$sampler" 2>/dev/null
    sql postgres -c "SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE query LIKE 'DO %samples%' AND pid <> pg_backend_pid()" >/dev/null
    local requests
    requests=$(awk '$1 == "kind" || $1 == "play" || $1 == "moves:" || $1 == "server-load:" || $1 == "errors:" { next }
        $2 ~ /^[0-9]+$/ { n += $2 } $3 ~ /^[0-9]+$/ && $1 == "first" { n += $3 } END { print n + 0 }' "$@")
    # The connections the servers held end with them: their time is the
    # cluster's only once they are gone.
    stop_servers
    sleep 1
    cluster_used=$(($(cluster_ticks) - cluster_before))
    tick=$(getconf CLK_TCK)
    echo "### where the database's time went ($requests requests answered)"
    awk -v c="$cluster_used" -v s="$servers_used" -v n="$requests" -v t="$tick" 'BEGIN {
        printf "processor time: database %.1f s, %.3f ms a request; servers %.1f s, %.3f ms a request\n",
            c / t, n ? 1000 * c / t / n : 0, s / t, n ? 1000 * s / t / n : 0 }'
    sql postgres -P footer=off -c "SELECT calls, round(calls::numeric / greatest($requests, 1), 2) AS per_request,
            rows, round(mean_exec_time::numeric, 3) AS mean_ms, round(total_exec_time::numeric) AS total_ms,
            left(regexp_replace(query, '\s+', ' ', 'g'), 90) AS statement
        FROM pg_stat_statements WHERE dbid = (SELECT oid FROM pg_database WHERE datname = '$database')
        ORDER BY total_exec_time DESC LIMIT 20"
    sql "$database" -P footer=off -c "SELECT xact_commit, xact_rollback,
            round(xact_commit::numeric / greatest($requests, 1), 2) AS commits_per_request,
            blks_hit, blks_read, tup_inserted, tup_updated, tup_deleted FROM pg_stat_database WHERE datname = '$database'"
    sql postgres -P footer=off -c "SELECT wal_records, round(wal_records::numeric / greatest($requests, 1), 2) AS per_request,
            wal_bytes, wal_write, wal_sync, round(wal_sync_time::numeric) AS sync_ms,
            round(wal_sync_time::numeric / greatest(wal_sync, 1), 2) AS ms_per_sync FROM pg_stat_wal"
    echo "busy connections of the database (mean of the samples, taken every 20 ms), with their statement:"
    sql postgres -P footer=off -c "WITH n AS (SELECT greatest(count(*) FILTER (WHERE what = ''), 1) AS samples FROM samples),
            s AS (SELECT what, query_id, count(*) AS count FROM samples WHERE what <> '' GROUP BY what, query_id)
        SELECT s.what, round(s.count::numeric / n.samples, 2) AS mean_connections, p.calls,
            left(regexp_replace(p.query, '\s+', ' ', 'g'), 60) AS statement
        FROM s CROSS JOIN n LEFT JOIN pg_stat_statements p ON p.queryid = s.query_id
            AND p.dbid = (SELECT oid FROM pg_database WHERE datname = '$database')
        ORDER BY 2 DESC LIMIT 15"
}
echo
echo "## PostgreSQL, one server (load average $(cut -d' ' -f1-3 /proc/loadavg))"
start_server "$server_a" $((base + 1)) "postgresql:///one?host=$work/pg&user=vexil"
stats_start one
load_on "$load_a,$load_b" $((base + 1)) "$pollers" "$movers" >"$work/pg-one.txt" 2>&1
cat "$work/pg-one.txt"
stats_report one "$work/pg-one.txt"
columns+=("PostgreSQL, one server")
stop_servers

echo
share="half the clients each"
each_pollers=$((pollers / 2)) each_movers=$((movers / 2))
if [ "$per_server" -ne 0 ]; then
    share="all the clients each"
    each_pollers=$pollers each_movers=$movers
fi
echo "## PostgreSQL, two servers on one database, $share (load average $(cut -d' ' -f1-3 /proc/loadavg))"
start_server "$server_a" $((base + 2)) "postgresql:///two?host=$work/pg&user=vexil"
start_server "$server_b" $((base + 3)) "postgresql:///two?host=$work/pg&user=vexil"
stats_start two
load_on "$load_a" $((base + 2)) "$each_pollers" "$each_movers" >"$work/first.txt" 2>&1 &
first=$!
load_on "$load_b" $((base + 3)) "$each_pollers" "$each_movers" >"$work/second.txt" 2>&1
wait $first
echo "### first server"
cat "$work/first.txt"
echo "### second server"
cat "$work/second.txt"
stats_report two "$work/first.txt" "$work/second.txt"
stop_servers
columns+=("PostgreSQL, two servers: first" "PostgreSQL, two servers: second")
side_by_side "$work/sqlite.txt" "$work/pg-one.txt" "$work/first.txt" "$work/second.txt"
