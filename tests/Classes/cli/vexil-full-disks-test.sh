#!/usr/bin/env bash
# The game in a window on a virtual display while every place the player
# and its libraries may write to is a full disk (the user's folders, /tmp,
# /dev/shm, /var/tmp and /run, each a full tmpfs in a mount namespace of the
# test's own): the player draws its frames without sound, says why the
# audio output and the driver's shader cache are off, and ends normally.
# Then an audio output that never opens (OpenAL Soft's wave writer given a
# pipe that nobody reads): the player gives up on it after 10 s, says so,
# draws its frames and ends normally. Last, every write() call failing with
# ENOSPC from the start (a preloaded library): the sound server client's
# wake-up writes fail and its opening never ends, holding the audio
# library's locks; the player gives up on the output after 10 s all the
# same, without asking the library anything more, and ends normally.
# Exits 77 (skipped) without xvfb-run or a mount namespace.
# Usage: vexil-full-disks-test.sh VEXIL DATA_FOLDER FAILING_WRITES_LIBRARY
set -u
vexil="$(realpath "$1")"
data="$(realpath "$2")"
failing_writes="$(realpath "$3")"
. "$(dirname "$0")/checks.sh"

if ! command -v xvfb-run >/dev/null 2>&1 || ! unshare -m true 2>/dev/null; then
    echo "no xvfb-run or no mount namespace (unshare -m): skipped"
    exit 77
fi

# Inside the namespace: fill every writable place, then run. The scratch
# folder is under /tmp too: the script is given whole on the command line.
# The player and its data may lie in one of those places (a checkout under
# /tmp): the whole tree is first bound over /mnt, where the filled places
# keep what they held, and the player is run from there.
full_run='
mount --rbind / /mnt || exit 90
for place in /tmp /dev/shm /var/tmp /run; do
    mount -t tmpfs -o size=8k tmpfs "$place" || exit 90
    dd if=/dev/zero of="$place/filler" bs=1k 2>/dev/null
done
export HOME=/tmp XDG_CONFIG_HOME=/tmp/config XDG_DATA_HOME=/tmp/data XDG_CACHE_HOME=/tmp/cache \
    XDG_RUNTIME_DIR=/tmp/run TMPDIR=/tmp
exec timeout 120 "/mnt$0" --data "/mnt$1" --resolution 160x240 --fixed-fps 60 --quit-after 30 </dev/null'
# xvfb-run keeps its own files in /tmp, so the display starts before the
# disks fill; the player reaches it through its abstract socket.
bash "$(dirname "$0")/../window/run-under-xvfb.sh" unshare -m bash -c "$full_run" "$vexil" "$data" >"$work/out" 2>&1
status=$?
check run-status "$status" "exit $status, expected 0: $(grep -v '^ALSA\|^GL_' "$work/out" | tail -20)"
grep -q "^Ran 30 frames" "$work/out"
check frames $? "$(tail -20 "$work/out")"
grep -qF "FMOD failed to initialize ... Error initializing output device." "$work/out"
check no-sound-said $? "$(grep -v '^ALSA\|^GL_' "$work/out" | tail -20)"
grep -q "^vexil: the driver's shader cache is off: 0 MB free on the disk of /tmp/cache/vexil/driver-shaders" "$work/out"
check shader-cache-said $? "$(grep -v '^ALSA\|^GL_' "$work/out" | tail -20)"

mkfifo "$work/nobody-reads"
printf 'drivers=wave\n[wave]\nfile=%s\n' "$work/nobody-reads" >"$work/alsoft.conf"
ALSOFT_CONF="$work/alsoft.conf" bash "$(dirname "$0")/../window/run-under-xvfb.sh" \
    timeout -s KILL 120 "$vexil" --data "$data" --resolution 160x240 --fixed-fps 60 --quit-after 30 \
    >"$work/stuck" 2>&1 </dev/null
status=$?
check stuck-output-status "$status" "exit $status, expected 0: $(grep -v '^ALSA\|^GL_' "$work/stuck" | tail -20)"
grep -q "^Ran 30 frames" "$work/stuck"
check stuck-output-frames $? "$(grep -v '^ALSA\|^GL_' "$work/stuck" | tail -20)"
grep -qF "FMOD failed to initialize ... The output device did not open within 10 seconds." "$work/stuck"
check stuck-output-said $? "$(grep -v '^ALSA\|^GL_' "$work/stuck" | tail -20)"

bash "$(dirname "$0")/../window/run-under-xvfb.sh" timeout -s KILL 120 env LD_PRELOAD="$failing_writes" \
    "$vexil" --data "$data" --resolution 160x240 --fixed-fps 60 --quit-after 30 >"$work/enospc" 2>&1 </dev/null
status=$?
check enospc-status "$status" "exit $status, expected 0: $(grep -v '^ALSA\|^GL_' "$work/enospc" | tail -20)"
grep -q "^Ran 30 frames" "$work/enospc"
check enospc-frames $? "$(grep -v '^ALSA\|^GL_' "$work/enospc" | tail -20)"

finish vexil-full-disks
