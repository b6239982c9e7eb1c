#!/usr/bin/env bash
# The word list of the game level's application object in the headless
# player, read through the observer's "words" line: online, against the
# test HTTP server on 127.0.0.1, the list is downloaded, masks a typed text
# (longest words first, whatever the case) and is kept in the cache file of
# the documents folder; offline, the next run masks with the cached copy;
# offline without a cache nothing is masked.
# Usage: vexil-word-list-test.sh VEXIL DATA_FOLDER WEB_TEST_SERVER
set -u
vexil="$1"
data="$2"
server="$3"
here="$(dirname "$0")"
. "$here/checks.sh"

mkfifo "$work/server-in" "$work/server-out"
"$server" <"$work/server-in" >"$work/server-out" 2>&1 &
server_pid=$!
exec 3>"$work/server-in" 4<"$work/server-out"
line=""
read -r -t 60 line <&4
port="${line#port }"
[ -n "$port" ] && [ "$port" != "$line" ]
check server-port $? "no port from the server: $line"

# The observer quits once the list is in, or after 300 frames without one;
# headless frames run back to back, so a time limit stands in for a hang.
run() { # name [environment...]
    local name="$1"
    shift
    env VEXIL_OBSERVE=words XDG_DATA_HOME="$work/xdg" "$@" timeout 100 "$vexil" --data "$data" --headless \
        --fixed-fps 60 --quit-after 2000 >"$work/$name" 2>&1 </dev/null
    check "$name-status" $? "exit status: $(tail -20 "$work/$name")"
}

words() { # name expected-json-fields (python expression over w)
    python3 - "$work/$1" "$2" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8", errors="replace")
         if l.startswith('{"observation": "words"')]
if len(lines) != 1:
    print("words lines: %s" % lines)
    sys.exit(1)
w = lines[0]
if not eval(sys.argv[2]):
    print("words: %s" % w)
    sys.exit(1)
PY
    check "$1-words" $? "see above"
}

# Online: the settings give the test server as the host and the web as
# reachable.
mkdir -p "$work/online-config/vexil"
printf 'async_host_root = http://127.0.0.1:%s/\nreachability = reachable\n' "$port" \
    >"$work/online-config/vexil/settings.conf"
run online XDG_CONFIG_HOME="$work/online-config"
words online 'w["onApplication"] and w["loaded"] and w["patterns"] == 2 and w["censored"] == "x***x and ***" and w["cacheFile"] and w["wrapped"] == "aaaaa|bbbbb" and w["frame"] < 300'
exec 3>&- 4<&-
wait "$server_pid"
[ -n "$(find "$work/xdg" -name CachedWords.dat)" ]
check cache-in-documents $? "$(find "$work/xdg")"

run offline
words offline 'w["loaded"] and w["patterns"] == 2 and w["censored"] == "x***x and ***"'

rm -rf "$work/xdg"
run offline-without-cache
words offline-without-cache 'not w["loaded"] and w["censored"] == "xabcx and AbC" and not w["cacheFile"]'

! grep -h 'Exception' "$work/online" "$work/offline" "$work/offline-without-cache"
check no-exceptions $? "see above"

finish vexil-word-list
