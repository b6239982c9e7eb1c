#!/usr/bin/env bash
# The player on the command line: exact texts and exit statuses of --version,
# --help, a mistake, a data folder without "mainData", a bounded headless
# run with a screenshot on the generated data folder, and the same run under
# a file-size limit.
# Usage: vexil-cli-test.sh VEXIL USAGE_GOLDEN DATA_FOLDER
set -u
vexil="$1"
golden="$2"
data="$3"
. "$(dirname "$0")/checks.sh"

run() { # stdout stderr args...
    local out="$1" err="$2"
    shift 2
    "$vexil" "$@" >"$out" 2>"$err" </dev/null
}

run "$work/out" "$work/err" --version
status=$?
check version-status $((status != 0)) "exit $status, expected 0"
[ "$(cat "$work/out")" = "vexil 0.1.0" ]
check version-text $? "printed '$(cat "$work/out")'"

run "$work/out" "$work/err" --help
status=$?
check help-status $((status != 0)) "exit $status, expected 0"
cmp -s "$work/out" "$golden"
check help-text $? "the usage differs from $golden: $(diff "$golden" "$work/out")"

run "$work/out" "$work/err" --data "$work" --bogus
status=$?
check unknown-status $((status != 2)) "exit $status, expected 2"
{ printf "vexil: unknown option '--bogus'\n\n"; cat "$golden"; } >"$work/expected"
cmp -s "$work/err" "$work/expected"
check unknown-text $? "standard error: $(cat "$work/err")"
[ ! -s "$work/out" ]
check unknown-nothing-runs $? "the player started: $(cat "$work/out")"

for args in "--quit-after" "--quit-after 0" "--fixed-fps x" "--resolution 320" "--resolution 0x480" "--seed" \
    "--seed x" "--seed -1" "--seed 2147483648" "--seed 12abc"; do
    # shellcheck disable=SC2086
    run "$work/out" "$work/err" $args
    status=$?
    check "bad-value '$args'" $((status != 2)) "exit $status, expected 2"
done

run "$work/out" "$work/err" --data "$work" --seed 99999999999
status=$?
check seed-status $((status != 2)) "exit $status, expected 2"
{ printf "vexil: option --seed needs a number from 0 to 2147483647, not '99999999999'\n\n"; cat "$golden"; } \
    >"$work/expected"
cmp -s "$work/err" "$work/expected"
check seed-text $? "standard error: $(cat "$work/err")"

# A surface larger than any device renders is a usage error, before anything
# is allocated.
run "$work/out" "$work/err" --data "$work" --headless --resolution 16384x16384
status=$?
check resolution-status $((status != 2)) "exit $status, expected 2"
{ printf "vexil: option --resolution takes at most 4096 points a side, not '16384x16384'\n\n"; cat "$golden"; } \
    >"$work/expected"
cmp -s "$work/err" "$work/expected"
check resolution-text $? "standard error: $(cat "$work/err")"

# A settings file with a mistake stops start-up with the file and the line;
# the secret's value is never printed.
printf '# hosts\nasync_host_root = http://127.0.0.1:8080/\nsigning_secret = hunter2-hunter2\nsigning_secret = s3cret-in-clear\n' \
    >"$work/twice.conf"
printf 'async_host_root = http://example.org/\n' >"$work/plain.conf"
for case in "twice.conf|settings $work/twice.conf line 4: 'signing_secret' is given twice" \
    "plain.conf|settings $work/plain.conf line 1: bad value for 'async_host_root' ('http://example.org/'): not an https:// address (plain http:// only to 127.0.0.1)" \
    "missing.conf|settings $work/missing.conf cannot be read"; do
    file="${case%%|*}"
    run "$work/out" "$work/err" --data "$data" --headless --quit-after 1 --settings "$work/$file"
    status=$?
    check "settings-status $file" $((status != 1)) "exit $status, expected 1"
    printf 'vexil: %s\n' "${case#*|}" | cmp -s - "$work/err"
    check "settings-text $file" $? "standard error: $(cat "$work/err")"
done
! grep -q "hunter2\|s3cret" "$work/out" "$work/err"
check settings-secret-hidden $? "the secret was printed: $(cat "$work/out" "$work/err")"

mkdir -p "$work/empty/Data"
run "$work/out" "$work/err" --data "$work/empty/Data" --headless
status=$?
check no-maindata-status $((status != 1)) "exit $status, expected 1"
grep -A1 -Fx "No mainData file was found, quitting player!" "$work/out" | tail -n 1 | grep -qFx "   engine intialization failed"
check no-maindata-lines $? "standard output: $(cat "$work/out")"

# A "mainData" without the global managers fails start-up at the first preloaded slot.
mkdir -p "$work/bare/Data/Managed"
: >"$work/bare/Data/mainData"
run "$work/out" "$work/err" --data "$work/bare/Data" --headless
status=$?
check bare-maindata-status $((status != 1)) "exit $status, expected 1"
grep -A1 -Fx "PlayerInitEngineNoGraphics settings: Could not preload global game manager #0" "$work/out" | tail -n 1 |
    grep -qFx "   engine intialization failed"
check bare-maindata-lines $? "standard output: $(cat "$work/out")"

run "$work/out" "$work/err" --data "$data" --headless --quit-after 120 --fixed-fps 60 \
    --screenshot "$work/shot.png" --screenshot-at "60:$work/at60.png" --screenshot-at "120:$work/at120.png"
status=$?
check run-status $((status != 0)) "exit $status, expected 0: $(cat "$work/out" "$work/err")"
grep -qFx "Ran 120 frames" "$work/out"
check run-frames $? "standard output: $(cat "$work/out")"
grep -qFx "Screenshot of frame 120 written to $work/shot.png" "$work/out"
check run-screenshot-line $? "standard output: $(cat "$work/out")"
[ "$(head -c 8 "$work/shot.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]
check run-screenshot-png $? "no PNG file at $work/shot.png"
# Frames named by --screenshot-at are written as drawn: the last one is the
# very picture the end of the run writes.
grep -qFx "Screenshot of frame 60 written to $work/at60.png" "$work/out" && [ -s "$work/at60.png" ]
check run-screenshot-at-line $? "standard output: $(cat "$work/out")"
cmp -s "$work/at120.png" "$work/shot.png"
check run-screenshot-at-last-frame $? "frame 120 as drawn differs from the run's last frame"
# Drawing only the frames that are written leaves those pictures as they
# were: two first runs, one drawing every frame, give the same.
for way in every only; do
    only=()
    [ "$way" = only ] && only=(--draw-screenshots-only)
    XDG_DATA_HOME="$work/$way-data" XDG_CONFIG_HOME="$work/$way-config" run "$work/out" "$work/err" --data "$data" \
        --headless "${only[@]}" --quit-after 120 --fixed-fps 60 --seed 1 --screenshot "$work/$way.png" \
        --screenshot-at "60:$work/$way-60.png"
    status=$?
    check "$way-shots-status" $((status != 0)) "exit $status, expected 0: $(cat "$work/out" "$work/err")"
done
cmp -s "$work/only.png" "$work/every.png" && cmp -s "$work/only-60.png" "$work/every-60.png"
check only-shots-same-pictures $? "frames 60 and 120 differ from those of the run that drew every frame"

# Under a file-size limit of 1 KiB the screenshot fails with a line and the
# run ends normally (SIGXFSZ does not end it); no file is left, whole or in
# part. The driver writes no shader cache into the cache folder.
mkdir -p "$work/limited" "$work/cache"
(
    ulimit -f 1
    XDG_CACHE_HOME="$work/cache" exec "$vexil" --data "$data" --headless --quit-after 10 --fixed-fps 60 \
        --screenshot "$work/limited/shot.png" </dev/null 2>&1
) | cat >"$work/out"
status=${PIPESTATUS[0]}
check limit-status $((status != 0)) "exit $status, expected 0: $(cat "$work/out")"
grep -qFx "vexil: could not write the screenshot $work/limited/shot.png: File too large" "$work/out"
check limit-line $? "output: $(cat "$work/out")"
[ -z "$(ls -A "$work/limited")" ]
check limit-no-file $? "left behind: $(ls -A "$work/limited")"
[ ! -e "$work/cache/vexil/driver-shaders" ]
check no-driver-cache $? "the cache folder holds: $(find "$work/cache")"

# A window is wanted (a display is named) but SDL cannot be loaded: one line
# names the library and the loader's reason, start-up fails with its own
# line, and the process ends normally with status 1. A file of that name that
# is no library stands first on the loader's path; a headless run never
# opens SDL, so it does not notice.
mkdir -p "$work/nosdl"
printf 'not a library\n' >"$work/nosdl/libSDL2-2.0.so.0"
(
    export DISPLAY=:99 WAYLAND_DISPLAY= LD_LIBRARY_PATH="$work/nosdl"
    exec "$vexil" --data "$data" --quit-after 2 >"$work/out" 2>"$work/err" </dev/null
)
status=$?
check no-sdl-status $((status != 1)) "exit $status, expected 1: $(cat "$work/out" "$work/err")"
[ "$(grep -c '^Window OpenGL ES: ' "$work/err")" = 1 ] &&
    grep -qFx "Window OpenGL ES: libSDL2-2.0.so.0 cannot be loaded: $work/nosdl/libSDL2-2.0.so.0: file too short" \
        "$work/err"
check no-sdl-line $? "standard error: $(cat "$work/err")"
grep -qFx "   gfx device intialization failed" "$work/out"
check no-sdl-startup-line $? "standard output: $(cat "$work/out")"
(
    export LD_LIBRARY_PATH="$work/nosdl"
    exec "$vexil" --data "$data" --headless --quit-after 2 >"$work/out" 2>&1 </dev/null
)
status=$?
check no-sdl-headless-status $((status != 0)) "exit $status, expected 0: $(cat "$work/out")"

finish vexil-cli
