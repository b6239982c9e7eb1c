#!/usr/bin/env bash
# The driver's shader cache as the headless player uses it on the shipped
# data: programs the driver compiled land in the player's cache folder (the
# environment was set before the driver loaded) and are read back by the next
# run; where the folder cannot hold them (a file in its place, a full disk, a
# read-only disk) or the user turned the cache off, the player runs as before
# with one line naming the reason.
# The full and the read-only disk are tmpfs mounts in a mount namespace of
# their own (unshare -m, root); without one those two cases are left out.
# Usage: vexil-shader-cache-test.sh VEXIL DATA
set -u
vexil="$1"
data="$2"
. "$(dirname "$0")/checks.sh"

# Eight frames: the front end is drawn from the fifth on (kept off the
# screen in the fifth, shown from the sixth).
run() { # cache-home [environment...]: output in $work/out, status returned
    local home="$1"
    shift
    env -u MESA_SHADER_CACHE_DISABLE -u MESA_GLSL_CACHE_DISABLE XDG_CACHE_HOME="$home" "$@" \
        "$vexil" --data "$data" --headless --fixed-fps 60 --quit-after 8 --resolution 64x96 >"$work/out" 2>&1 </dev/null
}

cache_lines() { grep -c "shader cache" "$work/out"; }

# First run: the cache is made and filled, silently.
run "$work/cache"
check first-status $? "$(tail -20 "$work/out")"
check first-silent "$(cache_lines)" "$(grep "shader cache" "$work/out")"
folder="$work/cache/vexil/driver-shaders"
files=$(find "$folder" -type f 2>/dev/null | wc -l)
[ "$files" -gt 0 ]
check first-fills-the-folder $? "no file under $folder: $(find "$work/cache" | head)"
# Later runs read what the earlier ones stored: from the second on the
# driver compiles nothing new (the drawing code the first run made for its
# first frames is the code every later frame uses). The player's folder
# holds over a folder the environment names.
entries() { find "$folder" -type f ! -name index -printf '%s %P\n' | sort; }
entries >"$work/first"
run "$work/cache" MESA_SHADER_CACHE_DIR=/elsewhere
check second-status $? "$(tail -20 "$work/out")"
entries >"$work/before"
[ -s "$work/first" ] && cmp -s "$work/first" "$work/before"
check second-reads-the-cache $? "the second run compiled again: $(diff "$work/first" "$work/before" | head)"
run "$work/cache"
check third-status $? "$(tail -20 "$work/out")"
entries >"$work/after"
[ -s "$work/before" ] && cmp -s "$work/before" "$work/after"
check third-reads-the-cache $? "the third run compiled again: $(diff "$work/before" "$work/after" | head)"
[ ! -e /elsewhere ]
check no-other-folder $? "the driver wrote into /elsewhere"

expect_one_line() { # name line
    [ "$(cache_lines)" = 1 ] && grep -qFx "$2" "$work/out"
    check "$1-line" $? "expected the one line \"$2\": $(grep "shader cache" "$work/out")"
}

# The user's own switch wins.
MESA_SHADER_CACHE_DISABLE=true XDG_CACHE_HOME="$work/user" \
    "$vexil" --data "$data" --headless --fixed-fps 60 --quit-after 8 --resolution 64x96 >"$work/out" 2>&1 </dev/null
check user-status $? "$(tail -20 "$work/out")"
expect_one_line user "vexil: the driver's shader cache is left as MESA_SHADER_CACHE_DISABLE=true sets it"
[ ! -e "$work/user/vexil/driver-shaders" ]
check user-no-folder $? "made: $(find "$work/user" 2>/dev/null | head)"

# A file where the folder must go.
mkdir -p "$work/file/vexil" && echo "a file" >"$work/file/vexil/driver-shaders"
run "$work/file"
check file-status $? "$(tail -20 "$work/out")"
expect_one_line file "vexil: the driver's shader cache is off: $work/file/vexil/driver-shaders is not a folder"

# A full disk (1 MB) and a read-only one, each in a mount namespace.
mkdir -p "$work/tiny" "$work/readonly"
if unshare -m true 2>/dev/null; then
    export -f run
    export vexil data work
    unshare -m bash -c 'mount -t tmpfs -o size=1m tmpfs "$work/tiny" && run "$work/tiny"'
    check full-status $? "$(tail -20 "$work/out")"
    expect_one_line full "vexil: the driver's shader cache is off: 1 MB free on the disk of $work/tiny/vexil/driver-shaders, less than 4 x its 32 MB cap"

    unshare -m bash -c 'mount -t tmpfs -o size=4m tmpfs "$work/readonly" && mkdir -p "$work/readonly/vexil/driver-shaders" &&
        mount -o remount,ro "$work/readonly" && run "$work/readonly"'
    check readonly-status $? "$(tail -20 "$work/out")"
    expect_one_line readonly "vexil: the driver's shader cache is off: $work/readonly/vexil/driver-shaders cannot be written (Read-only file system)"
else
    echo "no mount namespace here (unshare -m): the full and the read-only disk are not tried"
fi

finish vexil-shader-cache
