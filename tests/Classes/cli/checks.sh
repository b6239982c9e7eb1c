# Shared by the player's command-line tests (sourced): a scratch folder that
# is removed at exit, named checks that are counted, and the summary line
# whose status is the test's.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The player's preferences, documents and caches go to the scratch folder
# unless a run names its own: no test reads or writes the user's, and no
# test sees what another left there.
export XDG_CONFIG_HOME="$work/user-config" XDG_DATA_HOME="$work/user-data" XDG_CACHE_HOME="$work/user-cache"
# The settings every test's player starts with: the advertising client off,
# since its card would lie over the menus the tests look at and take their
# taps. They are the default settings file there; a test that writes a
# settings file of its own and brings the game back to the foreground at a
# menu starts that file with them. A test that wants the card says so.
shared_settings='ads = off'
mkdir -p "$XDG_CONFIG_HOME/vexil"
printf '%s\n' "$shared_settings" >"$XDG_CONFIG_HOME/vexil/settings.conf"

# The driver's compiled programs are the one thing runs share: where the
# test names a folder for them (MIREL_TEST_DRIVER_SHADERS, one per build
# tree), the player's driver cache folder under each cache home given is a
# link to it, so that a start reads what earlier runs compiled. The driver
# writes its cache for parallel readers and writers.
share_driver_shaders() { # cache-home...
    [ -n "${MIREL_TEST_DRIVER_SHADERS:-}" ] || return 0
    mkdir -p "$MIREL_TEST_DRIVER_SHADERS"
    local home
    for home in "$@"; do
        mkdir -p "$home/vexil"
        [ -e "$home/vexil/driver-shaders" ] || ln -s "$MIREL_TEST_DRIVER_SHADERS" "$home/vexil/driver-shaders"
    done
}
share_driver_shaders "$XDG_CACHE_HOME"
failures=0
passed=0

# The tests' Python (their checks, their tools) uses the standard library
# alone: it starts without the site module (-S), whose start-up hooks from
# the installed packages (.pth files) can cost several times the processor
# time of the check itself, at every one of a test's dozens of starts.
python3() { command python3 -S "$@"; }

# Waits until the process has stopped itself (the player's --stop-at) or
# ended, for up to five minutes; true when it stands stopped.
stopped_itself() { # pid
    local i state=""
    for i in $(seq 6000); do
        state="$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)"
        [ -z "$state" ] || [ "$state" = Z ] || [ "$state" = T ] && break
        sleep 0.05
    done
    [ "$state" = T ]
}

check() { # name condition-status message
    if [ "$2" -eq 0 ]; then
        passed=$((passed + 1))
    else
        failures=$((failures + 1))
        echo "FAILED: $1: $3"
    fi
}

# wait_for SECONDS COMMAND...: runs the command every tenth of a second
# until it succeeds (true) or SECONDS have passed (false): for what another
# process writes a moment after the step that causes it (a server's log
# line, a file). The bound is for a loaded machine; a passing test never
# waits it out.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# run_limits SECONDS [WALL]: sets the array $limited, the start of the
# command line of a run that must end by itself: it is killed (status 137)
# past SECONDS of processor time of its own (a run that spins) or past WALL
# seconds on the clock (a run that blocks; default ten times SECONDS).
# Processor time does not stretch with the machine's load; the clock's bound
# is only for a run that waits on something that never comes.
run_limits() {
    limited=(timeout -s KILL "${2:-$(($1 * 10))}" prlimit --cpu="$1:$1" --)
}

# check_said NAME STATUS TEXT FILE: check, with TEXT and then what FILE
# holds as the reason of a failure. The file is read only on a failure, by
# the shell itself: a message made with $(cat FILE) costs two processes at
# every check, passed or not, and a process start is dear on a loaded
# machine.
check_said() {
    local said=""
    [ "$2" -eq 0 ] || { IFS= read -r -d '' said <"$4"; } 2>/dev/null
    check "$1" "$2" "$3$said"
}

finish() { # test-name
    echo "$1: $passed passed, $failures failed"
    [ "$failures" -eq 0 ]
}

# Builds a data folder from the descriptions into $work/Data and runs the
# headless player on it for three frames at 320 x 320, its last frame written
# to $work/frame.png and its output to $work/out. Counted as two checks.
build_and_screenshot() { # vexil databuilder description-files...
    local vexil="$1" databuilder="$2"
    shift 2
    "$databuilder" "$work/Data" "$@" >"$work/build-out" 2>&1
    check build-data $? "$(cat "$work/build-out")"
    "$vexil" --data "$work/Data" --headless --fixed-fps 30 --quit-after 3 --resolution 320x320 \
        --screenshot "$work/frame.png" >"$work/out" 2>&1 </dev/null
    local status=$?
    check run-status "$status" "exit $status, expected 0: $(tail -20 "$work/out")"
}

# Builds a data folder from every description of a folder into $work/Data
# and gives it the engine's, the language's and the test behaviours'
# assemblies. Counted as one check.
build_data_with_scripts() { # databuilder descriptions-folder managed-folder
    "$1" "$work/Data" "$2"/*.json >"$work/build-out" 2>&1
    check build-data $? "$(cat "$work/build-out")"
    copy_test_assemblies "$3"
}

copy_test_assemblies() { # managed-folder
    mkdir -p "$work/Data/Managed"
    cp "$1/MirelEngine.dll" "$1/MirelScript.Lang.dll" "$1/MirelTestBehaviours.dll" "$work/Data/Managed/"
}

# Builds a GUI test's data folder into $work/Data: every description of a
# folder, with the GUI test data's font and the engine's built-in shaders as
# the built-in resources, and the test assemblies. Options after the
# managed folder go to the builder. Counted as two checks.
build_gui_data() { # databuilder descriptions-folder font-resources builtin-shaders managed-folder [builder options...]
    python3 - "$3" "$4" "$work/defaultResources.json" <<'MERGE'
import json, sys
merged = json.load(open(sys.argv[1]))
# A built-in object that both describe is taken from the first.
ids = {o["id"] for o in merged["objects"]}
merged["objects"] += [o for o in json.load(open(sys.argv[2]))["objects"] if o["id"] not in ids]
json.dump(merged, open(sys.argv[3], "w"))
MERGE
    check merge-resources $? "the built-in resource descriptions could not be merged"
    "$1" "${@:6}" "$work/Data" "$2"/*.json "$work/defaultResources.json" >"$work/build-out" 2>&1
    check build-data $? "$(cat "$work/build-out")"
    copy_test_assemblies "$5"
}

# A headless server player of a network session on 127.0.0.1 at a free
# port, in the background; waits until it has written its port. Sets $server
# (its process) and $port; output in $work/server-out and server-err.
# Counted as one check.
start_server() { # vexil [server options...]
    local vexil="$1"
    shift
    timeout 240 "$vexil" --data "$work/Data" --headless --fixed-fps 30 --network-server "$work/port" "$@" \
        >"$work/server-out" 2>"$work/server-err" </dev/null &
    server=$!
    for _ in $(seq 1200); do
        [ -s "$work/port" ] && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$work/port" ]
    check server-port $? "the server wrote no port: $(cat "$work/server-out" "$work/server-err")"
    port="$(cat "$work/port" 2>/dev/null)"
}

# A server player and a headless client player that joins it, both in the
# background; waits until the client's output has a line starting with
# READY (its script's sign that it is in the session). Sets $server,
# $client and $port; output in $work/server-out, server-err, client-out and
# client-err. Counted as two checks.
serve_with_client() { # vexil ready what_is_waited_for
    start_server "$1"
    timeout 240 "$1" --data "$work/Data" --headless --fixed-fps 30 --network-connect "${port:-1}" \
        >"$work/client-out" 2>"$work/client-err" </dev/null &
    client=$!
    for _ in $(seq 1200); do
        grep -q "^$2" "$work/client-out" 2>/dev/null && break
        kill -0 "$client" 2>/dev/null || break
        sleep 0.1
    done
    grep -q "^$2" "$work/client-out"
    check client-connected $? "$3 never joined: $(cat "$work/client-out" "$work/client-err")"
}

# Waits for a player started in the background, which must end with status
# 0; its output in $work/<stem>-out and -err. Counted as one check.
wait_player() { # check-name pid what output-stem
    wait "$2"
    local status=$?
    check "$1" "$status" "$3 exit $status, expected 0: $(cat "$work/$4-out" "$work/$4-err")"
}

# Two headless players of one network session on 127.0.0.1: a server at a
# free port, then a client that joins it; both must end by themselves with
# status 0 (generous bounds: on a loaded machine start-up alone takes
# seconds). Options after the player go to the server; the client joins the
# server's port unless the array join_options says how it joins, and once
# the server has printed the line join_after when that is set; the array
# join_extra adds options to the client's. Output in
# $work/server-out, server-err, client-out, client-err.
# Counted as three checks.
serve_and_join() { # vexil [server options...]
    local vexil="$1" server
    shift
    start_server "$vexil" "$@"
    if [ -n "${join_after:-}" ]; then
        for _ in $(seq 1200); do
            grep -qFx "$join_after" "$work/server-out" && break
            kill -0 "$server" 2>/dev/null || break
            sleep 0.1
        done
    fi
    local port status
    port="$(cat "$work/port" 2>/dev/null)"
    local join=(--network-connect "${port:-1}")
    [ -n "${join_options+set}" ] && join=("${join_options[@]}")
    timeout 240 "$vexil" --data "$work/Data" --headless --fixed-fps 30 "${join[@]}" ${join_extra[@]+"${join_extra[@]}"} \
        >"$work/client-out" 2>"$work/client-err" </dev/null
    status=$?
    check client-status "$status" "client exit $status, expected 0: $(cat "$work/client-out" "$work/client-err")"
    wait_player server-status "$server" server server
}

# The same session through the fake proxy program, all on 127.0.0.1 at free
# ports: the proxy lives while its input is open (a pipe held here) and
# tells its port on its first output line, its summary on its last. Sets
# $port (the server's) and $summary (the proxy's). Counted as five checks.
serve_and_join_through_proxy() { # vexil proxy
    start_service proxy "$2"
    local join_extra=(--network-proxy "${proxy_port:-1}")
    serve_and_join "$1" --network-proxy "${proxy_port:-1}"
    stop_service proxy
    port="$(cat "$work/port" 2>/dev/null)"
    summary="$proxy_summary"
}

# A server program of the tests (the fake proxy, our master server, our
# connection-test server) that prints "port N" first and serves while its
# standard input is open: started in the background with its input a pipe
# this script holds. Sets <name>_port (empty when none came) and
# <name>_pid; counted as one check.
start_service() { # name program [arguments...]
    local name="$1" fd
    shift
    mkfifo "$work/$name-in" "$work/$name-out"
    "$@" <"$work/$name-in" >"$work/$name-out" 2>&1 &
    printf -v "${name}_pid" '%s' "$!"
    exec {fd}>"$work/$name-in"
    printf -v "${name}_in" '%s' "$fd"
    exec {fd}<"$work/$name-out"
    printf -v "${name}_out" '%s' "$fd"
    local line=""
    read -r -t 60 line <&"$fd"
    local port="${line#port }"
    [ -n "$port" ] && [ "$port" != "$line" ] || port=""
    printf -v "${name}_port" '%s' "$port"
    [ -n "$port" ]
    check "$name-port" $? "no port from $name: $line"
}

# Ends a service started by start_service: its input closes, its last line
# (what it did) goes to <name>_summary. A service holds the input pipes of
# those started before it: stop them in the reverse order. Counted as one
# check.
stop_service() { # name
    local name="$1" in out pid summary=""
    in="${name}_in" out="${name}_out" pid="${name}_pid"
    eval "exec ${!in}>&-"
    read -r -t 60 summary <&"${!out}"
    eval "exec ${!out}<&-"
    printf -v "${name}_summary" '%s' "$summary"
    wait "${!pid}"
    check "$name-status" $? "$name failed: $summary"
}

# Runs the headless player on a tower data folder twice for that many frames
# at 50 frames a second, none of them rasterised (output in $work/out1, $work/err1, $work/out2,
# $work/err2); the one line of each run's output that starts with the prefix
# goes to $work/<name>1 and $work/<name>2. The first run must not have the
# physics kit complaining. Counted as five checks.
run_tower_twice() { # vexil data-folder frames line-prefix name [player options...]
    local run status
    for run in 1 2; do
        "$1" --data "$2" --headless --draw-screenshots-only --fixed-fps 50 \
            --quit-after "$3" "${@:6}" >"$work/out$run" 2>"$work/err$run" </dev/null
        status=$?
        check "run-$run-status" "$status" "exit $status, expected 0: $(tail -n 20 "$work/out$run" "$work/err$run")"
        grep "^$4" "$work/out$run" >"$work/$5$run"
        test "$(wc -l <"$work/$5$run")" -eq 1
        check "run-$run-$5-line" $? "one $5 line expected, standard output: $(tail -n 20 "$work/out$run")"
    done
    ! grep -q 'PhysicsKit\|PhysicsScene' "$work/out1" "$work/err1"
    check no-kit-errors $? "the physics kit complained: $(grep -h 'PhysicsKit\|PhysicsScene' "$work/out1" "$work/err1" | head -5)"
}

# Runs the headless player on $work/Data for 12 frames at 30 frames a second
# and 320 x 320, taking its input from $work/replay.txt, with a user data
# folder of its own: the last frame goes to $work/frame.png, the output to
# $work/out. Counted as one check.
run_replay_screenshot() { # vexil
    XDG_DATA_HOME="$work/xdg" "$1" --data "$work/Data" --headless --fixed-fps 30 --quit-after 12 \
        --resolution 320x320 --input-replay "$work/replay.txt" --screenshot "$work/frame.png" \
        >"$work/out" 2>&1 </dev/null
    local status=$?
    check run-status "$status" "exit $status, expected 0: $(tail -20 "$work/out")"
}

# Runs the headless player on $work/Data for that many frames at that frame
# rate, with a user data folder of its own and the options given; output in
# $work/out and $work/err. Counted as one check, of that name.
run_on_data() { # check-name vexil fps frames [player options...]
    local name="$1" vexil="$2" fps="$3" frames="$4"
    shift 4
    XDG_DATA_HOME="$work/xdg" "$vexil" --data "$work/Data" --headless --fixed-fps "$fps" --quit-after "$frames" "$@" \
        >"$work/out" 2>"$work/err" </dev/null
    local status=$?
    check "$name" "$status" "exit $status, expected 0: $(tail -n 20 "$work/out" "$work/err")"
}

# tap FRAME X Y: the replay lines of a tap of the first finger, down at
# FRAME and up the frame after.
tap() { printf '%d touch down 0 %s %s\n%d touch up 0 %s %s\n' "$1" "$2" "$3" $(($1 + 1)) "$2" "$3"; }
# escape FRAME: the replay lines of the Escape key, down at FRAME and up the
# frame after.
escape() { printf '%d key down escape\n%d key up escape\n' "$1" $(($1 + 1)); }

# ran_well NAME FRAMES STATUS: the player run whose output is $work/NAME.out
# ended well: its exit status (STATUS) 0, all its frames run, no exception
# written. Counted as one check, NAME-run.
ran_well() {
    test "$3" = 0 && grep -q "^Ran $2 frames" "$work/$1.out" && ! grep -q Exception "$work/$1.out"
    check "$1-run" $? "exit $3: $(grep -m3 -A3 Exception "$work/$1.out"; tail -5 "$work/$1.out")"
}

# run_shipped NAME HOME FRAMES REPLAY [player options...]: the game at
# $data through $vexil, headless at 320 x 480, 60 frames a second, seed 1,
# with the user's folders (config, data, cache) under HOME, for FRAMES
# frames of the replay; output in $work/NAME.out, checked by ran_well.
run_shipped() {
    local name="$1" home="$2" frames="$3" replay="$4"
    shift 4
    share_driver_shaders "$home/cache"
    XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
        "$vexil" --data "$data" --headless --fixed-fps 60 --seed 1 --resolution 320x480 --quit-after "$frames" \
        --input-replay "$replay" "$@" >"$work/$name.out" 2>&1 </dev/null
    ran_well "$name" "$frames" $?
}

# The shipped game starts at the main menu: tools/replay_taps.py has the
# player's way from start-up into play (at 320 x 480 and 60 frames a second
# here), and PLAY_OFFSET, how many frames later than in a level that starts
# play on its first frame play begins that way.
# Most tests never enter play, and every test sources this file: the offset
# is read from the tool's source by the shell itself (no process), the
# lines into play are made by the tool once a test, on first use.
replay_taps="$(dirname "${BASH_SOURCE[0]}")/../../../tools/replay_taps.py"
PLAY_OFFSET=""
while IFS= read -r line; do
    if [[ $line =~ ^PLAY_OFFSET\ =\ ([0-9]+) ]]; then
        PLAY_OFFSET="${BASH_REMATCH[1]}"
        break
    fi
done <"$replay_taps"
unset line
if [ -z "$PLAY_OFFSET" ]; then
    echo "checks.sh: no PLAY_OFFSET in $replay_taps" >&2
    exit 1
fi
# tap_in_lines: the replay lines from start-up to play.
tap_in_lines() {
    if [ ! -s "$work/into-play.replay" ]; then
        python3 "$replay_taps" into-play 320x480 >"$work/into-play.new" || return
        mv "$work/into-play.new" "$work/into-play.replay"
    fi
    cat "$work/into-play.replay"
}
# shipped_replay IN OUT: the lines that enter play, then IN's own lines with
# their frames moved by PLAY_OFFSET (IN may be /dev/null).
shipped_replay() {
    { tap_in_lines
      awk -v o="$PLAY_OFFSET" '/^[0-9]/ { $1 += o } { print }' "$1"; } >"$2"
}

# tutorial_turn: the replay lines of the first game's tutorial on a fresh
# profile (tower seed 1, the 320 x 480 view, frames from the start of
# play): the tap that selects the block the tutorial turned to, the push,
# the drop on top and the selection that ends the tutorial.
tutorial_turn() {
    tap 300 161 268
    tap 340 160 265
    tap 420 160 60
    tap 560 161 268
}
