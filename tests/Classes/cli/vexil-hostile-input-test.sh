#!/usr/bin/env bash
# The shipped game in the headless player against hostile files, hosts and
# settings, a table per surface: the settings file, the profile, the game
# centre's file, the files of the user's folders (XDG) and the hosts of the
# settings. Every row is one short run that must end by itself (FIFOs and
# devices included: each run has a limit of processor time, and a bound on
# the clock for a run that blocks, and is killed past either, which
# fails the row) with the status and the line the row names; a row may also
# name a check of what the run left behind.
# Usage: vexil-hostile-input-test.sh VEXIL DATA_FOLDER WEB_TEST_SERVER
set -u
vexil="$1"
data="$2"
server="$3"
here="$(dirname "$0")"
. "$here/checks.sh"
limit="${MIREL_HOSTILE_TIMEOUT:-60}"
run_limits "$limit" $((limit * 5))

mkfifo "$work/server-in" "$work/server-out"
"$server" <"$work/server-in" >"$work/server-out" 2>&1 &
server_pid=$!
exec 3>"$work/server-in" 4<"$work/server-out"
line=""
read -r -t 60 line <&4
port="${line#port }"
[ -n "$port" ] && [ "$port" != "$line" ]
check server-port $? "no port from the server: $line"

# Each row runs in a home of its own: $home/data, $home/cache, $home/config.
# Its settings file is $home/settings.conf when the row's set-up wrote one.
# No row looks at pixels: frames are drawn only where a row's set-up
# empties draw_options.
draw_options=(--draw-screenshots-only)
row() { # surface name expected-status expected-line set-up [after-check]
    local surface="$1" name="$2" expected="$3" wanted="$4" setup="$5" after="${6:-}"
    home="$work/$surface-$name"
    mkdir -p "$home/data/vexil/Documents/Local" "$home/cache/vexil" "$home/config"
    share_driver_shaders "$home/cache"
    settings=()
    $setup
    [ -e "$home/settings.conf" ] || [ -p "$home/settings.conf" ] || [ -d "$home/settings.conf" ] &&
        settings=(--settings "${settings_path:-$home/settings.conf}")
    XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config" \
        /usr/bin/time -f "peak resident %M KB" "${limited[@]}" "$vexil" --data "$data" --headless --fixed-fps 60 --seed 1 \
        --resolution "${resolution:-160x240}" --quit-after "${frames:-40}" "${settings[@]}" ${extra[@]+"${extra[@]}"} \
        ${draw_options[@]+"${draw_options[@]}"} >"$home/out" 2>&1 </dev/null
    local status=$?
    settings_path=""
    check "$surface/$name-status" $((status != expected)) \
        "exit $status (137: killed at a limit), expected $expected: $(tail -c 2000 "$home/out" | tail -8)"
    grep -qaF -- "$wanted" "$home/out"
    check "$surface/$name-line" $? "no line with: $wanted; got: $(tail -c 2000 "$home/out" | tail -8)"
    if [ -n "$after" ]; then
        $after
        check "$surface/$name-after" $? "$after failed: $(ls -la "$home/data/vexil/Documents/Local" 2>&1)"
    fi
}

# ---- the settings file ----
settings_fifo() { mkfifo "$home/settings.conf"; }
settings_zero() { touch "$home/settings.conf"; settings_path=/dev/zero; }
settings_folder() { mkdir "$home/settings.conf"; }
settings_huge() { truncate -s 100M "$home/settings.conf"; }
settings_escapes() { printf '\033[2J\033]0;owned\007key = x\n' >"$home/settings.conf"; }
settings_nul() { printf 'mach\000ine = x\n' >"$home/settings.conf"; }
settings_bom() { printf '\357\273\277reachability = unreachable\n' >"$home/settings.conf"; }
settings_userinfo() { printf 'async_host_root = http://127.0.0.1:1@otherhost/\n' >"$home/settings.conf"; }
no_escape_byte() { ! grep -qaP '\x1b|\x07' "$home/out"; }
row settings fifo 1 "settings $work/settings-fifo/settings.conf is not a regular file" settings_fifo
row settings dev-zero 1 "settings /dev/zero is not a regular file" settings_zero
row settings folder 1 "settings $work/settings-folder/settings.conf is not a regular file" settings_folder
row settings huge 1 "settings.conf is larger than 1048576 bytes" settings_huge
row settings escapes 1 "line 1: unknown key '\\x1b[2J\\x1b]0;owned\\x07key'" settings_escapes no_escape_byte
row settings nul 1 "line 1: unknown key 'mach\\x00ine'" settings_nul
row settings byte-order-mark 0 "Ran 40 frames" settings_bom
row settings user-info-host 1 \
    "bad value for 'async_host_root' ('http://127.0.0.1:1@otherhost/'): not an https:// address (plain http:// only to 127.0.0.1)" \
    settings_userinfo

# ---- the profile ----
# A profile of this game, made by a first run.
seed="$work/profile-seed"
mkdir -p "$seed/data" "$seed/cache"
share_driver_shaders "$seed/cache"
XDG_DATA_HOME="$seed/data" XDG_CACHE_HOME="$seed/cache" /usr/bin/time -f "peak resident %M KB" \
    "${limited[@]}" "$vexil" --data "$data" --headless \
    --fixed-fps 60 --seed 1 --resolution 160x240 --quit-after 40 >"$seed/out" 2>&1 </dev/null
test -s "$seed/data/vexil/Documents/Local/Profile.dat"
check profile/seed $? "no profile made: $(tail -5 "$seed/out")"
peak() { sed -n 's/^peak resident \([0-9]*\) KB$/\1/p' "$1" | tail -1; }
seed_peak="$(peak "$seed/out")"
echo "peak resident memory of a run without hostile input: ${seed_peak:-?} KB"
local_folder() { echo "$home/data/vexil/Documents/Local"; }
profile_fifo() { mkfifo "$(local_folder)/Profile.dat"; }
profile_read_only() {
    cp "$seed/data/vexil/Documents/Local/Profile.dat" "$(local_folder)/Profile.dat"
    chmod 0400 "$(local_folder)/Profile.dat"
}
profile_unchanged() {
    cmp -s "$seed/data/vexil/Documents/Local/Profile.dat" "$(local_folder)/Profile.dat" &&
        [ ! -e "$(local_folder)/Profile.dat.1" ] && ! grep -q "is unreadable" "$home/out"
}
profile_folder() { mkdir "$(local_folder)/Profile.dat"; }
said_once() { [ "$(grep -c "ProfileManager: the profile .* saving is off" "$home/out")" = 1 ] &&
    ! grep -q "could not be saved" "$home/out"; }
profile_sparse() { truncate -s 300M "$(local_folder)/Profile.dat"; }
profile_huge() { truncate -s 2500M "$(local_folder)/Profile.dat"; }
row profile fifo 0 "is unreadable (it is no regular file)" profile_fifo
row profile read-only 0 "is read-only: it is loaded, and saving is off for this run" profile_read_only profile_unchanged
row profile folder 0 "Profile.dat is a folder, not a profile: a new profile is kept for this run only, and saving is off" \
    profile_folder said_once
row profile sparse-300-mb 0 "is unreadable (it is 314572800 bytes long, more than such a file can be)" profile_sparse
row profile length-2500-mb 0 "is unreadable (it is 2621440000 bytes long, more than such a file can be)" profile_huge
# A best record named by a megabyte of text, shown by the game setup screen
# (the menu's tower game button, tapped at frame 50): the screen draws its
# frames, and the player's memory stays near that of a run without it.
profile_long_name() {
    python3 - "$seed/data/vexil/Documents/Local/Profile.dat" "$(local_folder)/Profile.dat" "$here/../../support" <<'PY'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[3])
import profile_file
b = profile_file.read(sys.argv[1])
first = profile_file.parse(b).best[0]
b[first.at:first.values_at] = profile_file.text_bytes(b"R" * (1 << 20))
profile_file.write(sys.argv[2], b)
PY
    printf '50 touch down 0 200 220\n51 touch up 0 200 220\n' >"$home/setup.replay"
    extra=(--input-replay "$home/setup.replay")
    draw_options=()
    resolution=320x480
    frames=120
}
memory_near_seed() { [ "$(peak "$home/out")" -lt $((${seed_peak:-0} + 200000)) ]; }
row profile megabyte-record-name 0 "Ran 120 frames" profile_long_name memory_near_seed
extra=()
draw_options=(--draw-screenshots-only)
resolution=160x240
frames=40

# ---- the game centre's file (named by the settings) ----
centre_settings() { printf 'game_centre_file = %s\n' "$home/centre.json" >"$home/settings.conf"; }
centre_fifo() { centre_settings; mkfifo "$home/centre.json"; }
centre_huge() { centre_settings; truncate -s 200M "$home/centre.json"; }
centre_crowd() {
    centre_settings
    python3 - "$home/centre.json" <<'PY'
import json, sys
count = 100000
players = [{"id": "G:%d" % i, "alias": "Player %d" % i} for i in range(count)]
players[0]["friends"] = ["G:%d" % i for i in range(count - 1, 0, -1)]
json.dump({"localPlayer": "G:0", "players": players, "boards": {}}, open(sys.argv[1], "w"))
PY
}
row game-centre fifo 0 "The game centre's file '$work/game-centre-fifo/centre.json' is not a regular file" centre_fifo
row game-centre sparse-200-mb 0 "The game centre's file '$work/game-centre-sparse-200-mb/centre.json' is larger than 16 MB" \
    centre_huge
row game-centre crowd 0 "ProfileManager: a new profile starts in $work/game-centre-crowd/data/vexil/Documents/G_0/" \
    centre_crowd

# ---- the files of the user's folders ----
# The hardware ID, the analytics events and the launch statistics: three
# files of three parts of the player, each a FIFO, in one run.
xdg_fifos() {
    mkfifo "$home/data/vexil/HardwareID" "$home/cache/vexil/analytics.jsonl" "$home/data/vexil/Documents/launches.dat"
}
analytics_refused() {
    grep -qaF "Analytics events cannot be written to '$work/xdg-fifos/cache/vexil/analytics.jsonl'" "$home/out"
}
row xdg fifos 0 "Ran 40 frames" xdg_fifos analytics_refused

# ---- the hosts of the settings ----
# The requests the test server printed since the last look.
server_lines() {
    local got
    : >"$work/requests"
    while read -r -t 2 got <&4; do echo "$got" >>"$work/requests"; done
}
# The word list from a host whose reply never ends: the download stops at
# the settings' cap (8 MB here), and the player's memory stays near that of
# a run without hosts.
hosts_endless() {
    printf 'async_host_root = http://127.0.0.1:%s/endless/
reachability = reachable
www_max_download_mb = 8
' \
        "$port" >"$home/settings.conf"
}
memory_bounded() {
    echo "peak resident memory with an endless reply: $(peak "$home/out") KB"
    [ "$(peak "$home/out")" -lt $((${seed_peak:-0} + 200000)) ]
}
# The first launch's report (a form) to a statistics host that answers with
# a 307 to another host name: the form is not sent there.
hosts_moved() { printf 'stats_host_root = http://127.0.0.1:%s/moved/
reachability = reachable
' "$port" \
    >"$home/settings.conf"; }
no_form_moved() { server_lines; ! grep -q "^request POST /landed/" "$work/requests"; }
row hosts endless-body 0 "Ran 40 frames" hosts_endless memory_bounded
row hosts form-redirected-away 0 "Ran 40 frames" hosts_moved no_form_moved

exec 3>&- 4<&-
wait "$server_pid"
finish vexil-hostile-input
