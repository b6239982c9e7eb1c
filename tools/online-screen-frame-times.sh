#!/usr/bin/env bash
# The online games screen's frame time beside the main menu's, in the
# shipped game, headless. A game server of its own holds 45 games of the
# player's (15 with her move due, 15 waiting for an opponent, 15 finished),
# seeded through its own requests. Each round runs the player twice from
# the same folders, one run after the other: once resting on the main menu,
# once tapping the menu's online button at frame 120 and resting on the
# screen with its 45 cards (the new-game notice tapped away). Both runs are
# equally long and share their first 120 frames, so the medians that the
# player prints at exit compare the screen with the menu. Prints each
# round's medians and their ratio, the median draw calls a frame of each
# and, where /usr/bin/time is at hand, each run's processor time (all its
# threads, the rasteriser's too) divided by its frames, then the median of
# the ratios. Under load the processor time is the steadier figure.
#
# Usage: tools/online-screen-frame-times.sh [--rounds N] [--frames N] [--resolution WxH] [--keep DIR]
#            [--screenshot]   (defaults: 5 rounds of 900 frames at 320x480)
# from the top of the tree with the player built in build/ (or VEXIL, DATA,
# OBSERVER_DATA and VEXIL_SERVER set). Compare two builds only by ratios
# taken the same way, on the same machine, at about the same load.
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
vexil="${VEXIL:-$root/build/vexil}"
data="${DATA:-$root/build/Data}"
observer_data="${OBSERVER_DATA:-$root/build/tests/data/TowerObserveData}"
server_program="${VEXIL_SERVER:-$root/build/tools/gameserver/vexil-server}"
rounds=5
frames=900
resolution=320x480
keep=""
screenshot=0
while [ $# -gt 0 ]; do
    case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --frames) frames="$2"; shift 2 ;;
    --resolution) resolution="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    --screenshot) screenshot=1; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
for program in "$vexil" "$server_program"; do
    [ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 2; }
done

work="$(mktemp -d)"
if [ -n "$keep" ]; then
    mkdir -p "$keep"
    work="$keep"
fi
secret="frame-times-secret"
printf 'secret = %s\npoll_interval = 600\n' "$secret" >"$work/server.conf"
"$server_program" --listen 127.0.0.1:0 --database "$work/games.db" --config "$work/server.conf" \
    >"$work/server-out" 2>"$work/server-err" </dev/null &
server_pid=$!
cleanup() {
    kill -TERM "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
    [ -n "$keep" ] || rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do
    grep -q "listening on" "$work/server-out" 2>/dev/null && break
    sleep 0.1
done
port="$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$work/server-out")"
[ -n "$port" ] || { cat "$work/server-out" "$work/server-err" >&2; exit 1; }

ann="$work/ann"
mkdir -p "$ann"
printf 'async_host_root = http://127.0.0.1:%s/\nsigning_secret = %s\nreachability = reachable\n' \
    "$port" "$secret" >"$ann/settings.conf"
folders="XDG_CONFIG_HOME=$ann/config XDG_DATA_HOME=$ann/data XDG_CACHE_HOME=$ann/cache"
: >"$work/none.replay"
# shellcheck disable=SC2086
env $folders VEXIL_OBSERVE=play VEXIL_PLAY_AIM=0 VEXIL_ONLINE=turn VEXIL_ONLINE_ACCOUNT=ann \
    VEXIL_ONLINE_STEP=register "$vexil" --data "$observer_data" --headless --fixed-fps 60 --quit-after 900 \
    --settings "$ann/settings.conf" --input-replay "$work/none.replay" --resolution 64x64 \
    >"$work/register.out" 2>&1 </dev/null || { tail -20 "$work/register.out" >&2; exit 1; }

# Five opponents, three games of each kind against each: no player above
# the server's 15 games going.
steps=("account:ann:$ann/data/vexil/HardwareID")
for o in 1 2 3 4 5; do steps+=("account:rival$o"); done
for kind in your their finished; do
    for o in 1 2 3 4 5; do
        for _ in 1 2 3; do
            case $kind in
            your) steps+=("waiting:rival$o:ann") ;;
            their) steps+=("waiting:ann:rival$o") ;;
            finished) steps+=("finished:ann:rival$o") ;;
            esac
        done
    done
done
python3 "$root/tests/Classes/cli/online-seed.py" "http://127.0.0.1:$port/" "$secret" "${steps[@]}" \
    >"$work/seeded" 2>&1 || { cat "$work/seeded" >&2; exit 1; }
cp -a "$ann" "$work/ann-seeded"

tap() { printf '%d touch down 0 %s %s\n%d touch up 0 %s %s\n' "$1" "$2" "$3" $(($1 + 1)) "$2" "$3"; }
# The welcome notice's OK at frame 100 in both; the online button at 120,
# then the new-game notice's OK (a tap with no box lands on no button).
tap 100 160 272 >"$work/menu.replay"
{ tap 100 160 272; tap 120 142 171; for f in 300 340 380 420; do tap $f 160 272; done; } >"$work/screen.replay"

median_of() { sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' "$1"; }
draws_of() { sed -n 's/^Draw calls over .*: median \([0-9]*\),.*/\1/p' "$1"; }
timer=()
[ -x /usr/bin/time ] && timer=(/usr/bin/time -f "%U %S")
# Milliseconds of processor time a frame, or "-" without a timer.
cpu_of() { if [ -s "$1" ]; then awk -v f="$frames" '{ printf "%.3f", ($1 + $2) * 1000 / f }' "$1"; else echo -; fi; }
run() { # way round
    rm -rf "$ann"
    cp -a "$work/ann-seeded" "$ann"
    local shot=()
    [ "$screenshot" = 1 ] && shot=(--screenshot "$work/$1-$2.png")
    # shellcheck disable=SC2086
    env $folders "${timer[@]}" ${timer[@]:+-o "$work/$1-$2.cpu"} "$vexil" --data "$data" --headless --fixed-fps 60 --seed 1 --resolution "$resolution" \
        --quit-after "$frames" --settings "$ann/settings.conf" --input-replay "$work/$1.replay" "${shot[@]}" \
        >"$work/$1-$2.out" 2>&1 </dev/null || { tail -20 "$work/$1-$2.out" >&2; exit 1; }
}
: >"$work/ratios"
for r in $(seq "$rounds"); do
    run menu "$r"
    run screen "$r"
    m="$(median_of "$work/menu-$r.out")"
    s="$(median_of "$work/screen-$r.out")"
    awk -v r="$r" -v m="$m" -v s="$s" -v dm="$(draws_of "$work/menu-$r.out")" -v ds="$(draws_of "$work/screen-$r.out")" \
        -v cm="$(cpu_of "$work/menu-$r.cpu")" -v cs="$(cpu_of "$work/screen-$r.cpu")" \
        'BEGIN { printf "round %d: main menu median %.3f ms, online screen median %.3f ms, ratio %.2f; draw calls %s and %s; processor time a frame %s and %s ms", r, m, s, s / m, dm, ds, cm, cs; if (cm != "-" && cm > 0) printf ", ratio %.2f", cs / cm; printf "\n" }'
    awk -v m="$m" -v s="$s" 'BEGIN { printf "%.4f\n", s / m }' >>"$work/ratios"
done
sort -g "$work/ratios" | awk '{ v[NR] = $1 } END { printf "median ratio %.2f (from %.2f to %.2f over %d rounds, %d frames at '"$resolution"'); load average: '"$(cut -d' ' -f1-3 /proc/loadavg)"'\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[1], v[NR], NR, '"$frames"' }'
