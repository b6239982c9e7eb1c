# Shared by the player tests that need the game server (sourced after
# checks.sh): starts vexil-server on loopback with the test's database and
# configuration in $work, gives it accounts and games, makes a player's
# account, and stops it. The caller sets server_program (and vexil and
# observer_data for register_observed) and writes $work/server.conf first.
server_pid=""
port=""

start_game_server() { # listen-address [server options...]: sets port; false when it did not come up
    local listen="$1"
    shift
    : >"$work/server-out"
    "$server_program" --listen "$listen" --database "$work/games.db" --config "$work/server.conf" "$@" \
        >"$work/server-out" 2>>"$work/server-err" </dev/null &
    server_pid=$!
    # Up on its line (a loaded machine may take seconds), or ended.
    server_up() { grep -q "listening on" "$work/server-out" 2>/dev/null || ! kill -0 "$server_pid" 2>/dev/null; }
    wait_for 120 server_up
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

# seed_server STEP...: gives the started server accounts and games through
# its own requests (online-seed.py's steps); output in $work/seeded.
# Counted as one check, seeded.
seed_server() {
    python3 "$(dirname "${BASH_SOURCE[0]}")/online-seed.py" "http://127.0.0.1:$port/" "$secret" "$@" \
        >"$work/seeded" 2>&1
    check seeded $? "$(cat "$work/seeded")"
}

# register_replay NAME: at 320 x 480, the replay lines that make NAME's
# account from a fresh profile of the shipped game: the welcome notice's OK
# (frame 100), Online (120), the social network's offer declined (440), the
# name typed in the first field (460), confirm (500); the online games
# screen comes, empty.
register_replay() {
    tap 100 160 272
    tap 120 131 173
    tap 440 80 273
    tap 460 157 208
    printf '470 text %s\n471 keyboard done\n' "$1"
    tap 500 160 331
}

# register_observed NAME CHECK OUTPUT: makes NAME's account on the started
# server by a run of the observer's level ($observer_data) with the folders
# under $work/NAME and its settings file there; output in OUTPUT. Counted
# as one check, CHECK.
register_observed() {
    : >"$work/none.replay"
    share_driver_shaders "$work/$1/cache"
    env XDG_CONFIG_HOME="$work/$1/config" XDG_DATA_HOME="$work/$1/data" XDG_CACHE_HOME="$work/$1/cache" \
        VEXIL_OBSERVE=play VEXIL_PLAY_AIM=0 VEXIL_ONLINE=turn VEXIL_ONLINE_ACCOUNT="$1" \
        VEXIL_ONLINE_STEP=register "$vexil" --data "$observer_data" --headless --draw-screenshots-only \
        --fixed-fps 60 --quit-after 900 \
        --settings "$work/$1/settings.conf" --input-replay "$work/none.replay" --resolution 64x64 \
        >"$3" 2>&1 </dev/null
    check "$2" $? "exit status: $(tail -20 "$3")"
}

stop_game_server() {
    [ -n "$server_pid" ] || return 0
    kill -TERM "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
    server_pid=""
}
