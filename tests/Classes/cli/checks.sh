# Shared by the player's command-line tests (sourced): a scratch folder that
# is removed at exit, named checks that are counted, and the summary line
# whose status is the test's.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
passed=0

check() { # name condition-status message
    if [ "$2" -eq 0 ]; then
        passed=$((passed + 1))
    else
        failures=$((failures + 1))
        echo "FAILED: $1: $3"
    fi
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
    mkdir -p "$work/Data/Managed"
    cp "$3/MirelEngine.dll" "$3/MirelScript.Lang.dll" "$3/MirelTestBehaviours.dll" "$work/Data/Managed/"
}

# Two headless players of one network session on 127.0.0.1: a server at a
# free port, then a client that joins it; both must end by themselves with
# status 0 (generous bounds: on a loaded machine start-up alone takes
# seconds). Output in $work/server-out, server-err, client-out, client-err.
# Counted as three checks.
serve_and_join() { # vexil
    timeout 240 "$1" --data "$work/Data" --headless --fixed-fps 30 --network-server "$work/port" \
        >"$work/server-out" 2>"$work/server-err" </dev/null &
    local server=$!
    for _ in $(seq 1200); do
        [ -s "$work/port" ] && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$work/port" ]
    check server-port $? "the server wrote no port: $(cat "$work/server-out" "$work/server-err")"
    local port status
    port="$(cat "$work/port" 2>/dev/null)"
    timeout 240 "$1" --data "$work/Data" --headless --fixed-fps 30 --network-connect "${port:-1}" \
        >"$work/client-out" 2>"$work/client-err" </dev/null
    status=$?
    check client-status "$status" "client exit $status, expected 0: $(cat "$work/client-out" "$work/client-err")"
    wait "$server"
    status=$?
    check server-status "$status" "server exit $status, expected 0: $(cat "$work/server-out" "$work/server-err")"
}

# The same session through the fake proxy program, all on 127.0.0.1 at free
# ports: the proxy lives while its input is open (a pipe held here) and
# tells its port on its first output line, its summary on its last. Sets
# $port (the server's) and $summary (the proxy's). Counted as five checks.
serve_and_join_through_proxy() { # vexil proxy
    mkfifo "$work/proxy-in" "$work/proxy-out"
    "$2" <"$work/proxy-in" >"$work/proxy-out" 2>&1 &
    local proxy_pid=$!
    exec 3>"$work/proxy-in" 4<"$work/proxy-out"
    local line="" proxy_port status
    read -r -t 60 line <&4
    proxy_port="${line#port }"
    [ -n "$proxy_port" ] && [ "$proxy_port" != "$line" ]
    check proxy-port $? "no port from the proxy: $line"

    timeout 240 "$1" --data "$work/Data" --headless --fixed-fps 30 --network-server "$work/port" \
        --network-proxy "${proxy_port:-1}" >"$work/server-out" 2>"$work/server-err" </dev/null &
    local server=$!
    for _ in $(seq 1200); do
        [ -s "$work/port" ] && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$work/port" ]
    check server-port $? "the server wrote no port: $(cat "$work/server-out" "$work/server-err")"
    port="$(cat "$work/port" 2>/dev/null)"

    timeout 240 "$1" --data "$work/Data" --headless --fixed-fps 30 --network-connect "${port:-1}" \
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
}
