# Shared by the player tests that need the game server (sourced after
# checks.sh): starts vexil-server on loopback with the test's database and
# configuration in $work, and stops it. The caller sets server_program and
# writes $work/server.conf first.
server_pid=""
port=""

start_game_server() { # listen-address [server options...]: sets port; false when it did not come up
    local listen="$1"
    shift
    : >"$work/server-out"
    "$server_program" --listen "$listen" --database "$work/games.db" --config "$work/server.conf" "$@" \
        >"$work/server-out" 2>>"$work/server-err" </dev/null &
    server_pid=$!
    local i
    for i in $(seq 100); do
        grep -q "listening on" "$work/server-out" 2>/dev/null && break
        sleep 0.1
    done
    port="$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$work/server-out")"
    [ -n "$port" ]
}

# server_settings FILE: the player's settings for the started server (its
# port, the test's $secret, a reachable network), written whole to FILE;
# its folder is made when missing.
server_settings() {
    mkdir -p "$(dirname "$1")"
    printf 'async_host_root = http://127.0.0.1:%s/\nsigning_secret = %s\nreachability = reachable\n' \
        "$port" "$secret" >"$1"
}

stop_game_server() {
    [ -n "$server_pid" ] || return 0
    kill -TERM "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
    server_pid=""
}
