#!/usr/bin/env bash
# Each front-end screen's first frame and play's beside the tenth frame from
# it, on one core (taskset, the rasteriser without threads of its own), in
# the shipped game, headless. A screen is reached by the player's own
# replayed taps from a fresh profile (the welcome notice's OK first, then
# the menu left to idle until frame 300, as a player reads it); its
# first frame is the slowest of the 60 frames from the tap that opens it (the
# hitch a player sees; a button's press plays out before its screen
# opens), and the tenth frame from it stands for the screen
# once warm. The main menu's first frame is the run's first frame with draw
# calls whose next frame draws too (the player's own line picks it the same
# way): a start-up frame that draws only beside the screen, between frames
# that draw nothing, is not a screen, nor is a frame kept off the screen
# (the frame list counts no draws for it). Every round runs each screen twice from an empty shader cache
# folder of the script's own: the first run fills it ("first"), the second
# finds it filled ("second"). The player writes its frame list
# (--frame-times); the table has the medians over the rounds of the first
# frame's work, the tenth's, their ratio and the tenth's draw calls, the
# same three figures in the main thread's processor time (the first frame
# there being the one with the most of it, picked the same way), which
# other processes on the core do not swell, the most methods the managed
# runtime compiled in one frame of the 60 from the tap (the menu: in its
# first frame; the frame list's last column), then the start-up: how long
# after the process started the menu's first frame was drawn, and what the
# menu's idle frames cost while the preloader works through them (the
# set-up run's frames from the end of its quiet second to the tap: the
# median, the 90th percentile and the slowest, main-thread processor time).
#
# SHOTS=DIR keeps a picture of each screen's last frame there, to see that
# the taps reached it. METHODS=DIR lists there, for each screen, the methods
# the runtime compiled in the frame of its opening that compiled the most
# (the menu: its first frame), one a line, from each run ("NAME-first",
# "NAME-second"; the last round's): the player writes every compiled
# method's name as it goes (MIREL_COMPILED_METHODS), which the frames'
# times then include.
# Usage: [ROUNDS=N] [CORE=N] [RESOLUTION=WxH] [SCREENS="menu settings ..."] [SHOTS=DIR] [METHODS=DIR]
#        tools/screen-first-frames.sh [BUILD_DIR]
# (defaults: 3 rounds, the last core, 320x480, every screen). Figures
# wander with the machine's load: compare two builds only by ratios taken
# the same way at about the same load.
set -euo pipefail
build="${1:-build}"
vexil="$build/vexil"
data="$build/Data"
rounds="${ROUNDS:-3}"
core="${CORE:-$(($(nproc --all) - 1))}"
resolution="${RESOLUTION:-320x480}"
. "$(dirname "$0")/support/frame-times.sh"
need_player "$vexil"
k=$((${resolution%x*} / 320))
[ "$k" -ge 1 ] || k=1

. "$(dirname "$0")/support/screen-taps.sh"
# The frames each run has: the menu's first 40, another screen's 80 from the
# tap that opens it.
frames_to_run() { if [ "$1" -eq 0 ]; then echo 40; else echo $(($1 + 80)); fi; }
shots="${SHOTS:-}"
methods="${METHODS:-}"
wanted="${SCREENS:-menu setup settings leaderboard achievements shop online play}"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
[ -z "$shots" ] || mkdir -p "$shots"
[ -z "$methods" ] || mkdir -p "$methods"

# run NAME CACHE QUIT REPLAY: one run from a fresh profile; its frame list
# in $out/frames, its output in $out/run.
run() {
    rm -rf "${out:?}/home"
    mkdir -p "$out/home"
    env -u MESA_SHADER_CACHE_DISABLE -u MESA_GLSL_CACHE_DISABLE LP_NUM_THREADS=0 XDG_CACHE_HOME="$2" \
        XDG_DATA_HOME="$out/home/data" XDG_CONFIG_HOME="$out/home/config" \
        ${methods:+MIREL_COMPILED_METHODS="$out/methods"} taskset -c "$core" "$vexil" --data "$data" --headless --fixed-fps 60 --seed 1 --resolution "$resolution" \
        --quit-after "$3" --input-replay "$4" --frame-times "$out/frames" ${shots:+--screenshot "$shots/$1.png"} \
        >"$out/run" 2>&1 </dev/null || {
        echo "$1: the player failed" >&2
        tail -5 "$out/run" >&2
        exit 1
    }
}

# figures OPEN: "first tenth ratio draws first-cpu tenth-cpu cpu-ratio
# compiled" of the frame list, the first frame being the slowest from OPEN
# on (OPEN 0: the first frame with draw calls whose next frame draws too),
# by the clock for the first three figures and by processor time for the
# three after them; compiled is the most of any frame from OPEN on (OPEN 0:
# the first frame's).
figures() {
    awk -v open="$1" '{ ms[$1] = $2; draws[$1] = $3; cpu[$1] = ($4 == "" ? 0 : $4); jit[$1] = ($5 == "" ? -1 : $5); last = $1 }
        END {
            first = 0; busiest = 0; compiled = -1
            if (open == 0) {
                for (f = 1; f <= last; ++f) if (draws[f] > 0 && (f == last || draws[f + 1] > 0)) { first = f; break }
                busiest = first
                compiled = jit[first]
            } else for (f = open; f <= open + 60 && f <= last; ++f) {
                if (!first || ms[f] > ms[first]) first = f
                if (!busiest || cpu[f] > cpu[busiest]) busiest = f
                if (jit[f] > compiled) compiled = jit[f]
            }
            if (!first || first + 9 > last || busiest + 9 > last) exit 1
            t = ms[first + 9]; c = cpu[busiest + 9]
            printf "%.2f %.2f %.1f %d %.2f %.2f %.1f %d\n", ms[first], t, (t > 0 ? ms[first] / t : 0), draws[first + 9],
                cpu[busiest], c, (c > 0 ? cpu[busiest] / c : 0), compiled
        }' "$out/frames"
}

# compiled_in_first_frame OPEN: the methods compiled in the frame from OPEN
# on that compiled the most (OPEN 0: the menu's first frame, as figures
# picks it).
compiled_in_first_frame() {
    local frame
    frame=$(awk -v open="$1" '{ draws[$1] = $3; jit[$1] = ($5 == "" ? -1 : $5); last = $1 }
        END {
            if (open == 0) {
                for (f = 1; f <= last; ++f) if (draws[f] > 0 && (f == last || draws[f + 1] > 0)) { print f; exit }
            } else {
                for (f = open; f <= open + 60 && f <= last; ++f) if (!most || jit[f] > jit[most]) most = f
                print most
            }
        }' "$out/frames")
    awk -v frame="$frame" '$1 == frame { sub(/^[0-9]+ /, ""); print }' "$out/methods"
}

echo "screens' first frames at $resolution on core $core, $rounds rounds; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 0; round < rounds; ++round)); do
    for entry in "${screen_taps[@]}"; do
        IFS='|' read -r name open taps <<<"$entry"
        [[ " $wanted " == *" $name "* ]] || continue
        quit=$(frames_to_run "$open")
        write_screen_replay "$taps" "$k" "$out/$name.replay"
        rm -rf "$out/cache"
        for way in first second; do
            run "$name" "$out/cache" "$quit" "$out/$name.replay"
            figures "$open" >>"$out/$name-$way" || {
                echo "$name, $way run: no first frame with ten after it" >&2
                exit 1
            }
            [ -z "$methods" ] || compiled_in_first_frame "$open" >"$methods/$name-$way"
            if [ "$name" = setup ]; then
                awk -v open="$open" '$1 > 60 && $1 < open { print ($4 == "" ? 0 : $4) }' "$out/frames" | sort -n |
                    awk '{ v[NR] = $1 } END { if (NR) printf "%.2f %.2f %.2f\n", v[int((NR + 1) / 2)], v[int(NR * 0.9)], v[NR] }' \
                        >>"$out/idle-$way"
            fi
            if [ "$name" = menu ]; then
                sed -nE 's/^First frame with draw calls: frame [0-9]+, drawn ([0-9.]+) ms after process start.*/\1/p' \
                    "$out/run" >>"$out/start-$way"
            fi
        done
    done
done

printf '%-13s %-7s %10s %10s %8s %6s %9s %9s %9s %8s\n' screen run "first ms" "tenth ms" ratio draws "first cpu" \
    "tenth cpu" "cpu ratio" compiled
for entry in "${screen_taps[@]}"; do
    IFS='|' read -r name _ <<<"$entry"
    [[ " $wanted " == *" $name "* ]] || continue
    for way in first second; do
        f="$out/$name-$way"
        printf '%-13s %-7s' "$name" "$way"
        for column in 1 2 3 4; do printf ' %*s' $((column < 3 ? 10 : column == 3 ? 8 : 6)) "$(cut -d' ' -f$column "$f" | median %.2f)"; done
        for column in 5 6 7; do printf ' %9s' "$(cut -d' ' -f$column "$f" | median %.2f)"; done
        printf ' %8s' "$(cut -d' ' -f8 "$f" | median %.0f)"
        echo
    done
done
for way in first second; do
    [ -s "$out/start-$way" ] && echo "start to the menu's first frame, $way run: $(median %.2f <"$out/start-$way") ms"
done
for way in first second; do
    f="$out/idle-$way"
    [ -s "$f" ] && echo "the menu idling, $way run, cpu ms: median $(cut -d' ' -f1 "$f" | median %.2f)," \
        "90th percentile $(cut -d' ' -f2 "$f" | median %.2f), slowest $(cut -d' ' -f3 "$f" | median %.2f)"
done
exit 0
