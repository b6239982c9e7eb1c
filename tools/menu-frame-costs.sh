#!/usr/bin/env bash
# What each front-end screen's settled frame costs beside the 3D game's: the
# shipped game, headless, on one core (taskset, the rasteriser without
# threads of its own), each screen reached by the player's own replayed taps
# from a fresh profile (as tools/screen-first-frames.sh does) and the tower
# game in play reached the same way. A screen's frame is the median of the
# 40 frames from the 60th after the tap that opens it (its pop-in and the
# preloader's first pictures are over; the menu, its welcome notice closed:
# from frame 320, when the preloader's pictures, warm draws and script
# warm-up are done, which run in the menu's idle frames before it and are
# timed by tools/screen-first-frames.sh); play's is the median of frames 120 to 159 after the
# tap that starts the game. Each round runs every screen and play once; the
# table has the medians over the rounds of each screen's frame, its ratio to
# play's frame of the same round, and its draw calls; then the same for the
# main thread's processor time of those frames (the rasteriser works on the
# main thread here), which other work on the core does not inflate: on a
# loaded machine compare by these.
# Usage: [ROUNDS=N] [CORE=N] [RESOLUTION=WxH] [SCREENS="menu settings ..."]
#        tools/menu-frame-costs.sh [BUILD_DIR ...]
# (defaults: 3 rounds, the last core, 320x480, every screen, build/). Given
# several build folders (each with its vexil and Data), every round runs
# each of them in turn, so that they meet the same load, and the table has
# a part per build. Figures wander with the machine's load: compare two
# builds only by ratios taken the same way in one run.
set -euo pipefail
[ $# -gt 0 ] || set -- build
builds=("$@")
rounds="${ROUNDS:-3}"
core="${CORE:-$(($(nproc --all) - 1))}"
resolution="${RESOLUTION:-320x480}"
. "$(dirname "$0")/support/frame-times.sh"
for build in "${builds[@]}"; do
    need_player "$build/vexil"
done
k=$((${resolution%x*} / 320))
[ "$k" -ge 1 ] || k=1

. "$(dirname "$0")/support/screen-taps.sh"
# first_timed OPEN NAME: the frame from which 40 frames are timed: the
# menu's 320th, play's 120th from the tap that starts it, another screen's
# 60th from the tap that opens it.
first_timed() {
    case "$2" in
    menu) echo 320 ;;
    play) echo $(($1 + 120)) ;;
    *) echo $(($1 + 60)) ;;
    esac
}
wanted="${SCREENS:-menu setup settings leaderboard achievements shop online play}"
[[ " $wanted " == *" play "* ]] || wanted="$wanted play"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# run NAME FROM REPLAY: one run of $vexil from a fresh profile, to 40
# frames past FROM; its frame list in $out/frames.
run() {
    rm -rf "${out:?}/home"
    mkdir -p "$out/home"
    env LP_NUM_THREADS=0 XDG_CACHE_HOME="$out/cache.$b" XDG_DATA_HOME="$out/home/data" \
        XDG_CONFIG_HOME="$out/home/config" taskset -c "$core" "$vexil" --data "$data" --headless --fixed-fps 60 --seed 1 --resolution "$resolution" \
        --quit-after $(($2 + 40)) --input-replay "$3" --frame-times "$out/frames" >"$out/run" 2>&1 </dev/null || {
        echo "$1: the player failed" >&2
        tail -5 "$out/run" >&2
        exit 1
    }
}

# figures FROM: "ms draws cpu-ms" medians of the 40 frames from FROM.
figures() {
    local ms draws cpu
    ms=$(awk -v from="$1" '$1 >= from && $1 < from + 40 { print $2 }' "$out/frames" | median "%.2f")
    draws=$(awk -v from="$1" '$1 >= from && $1 < from + 40 { print $3 }' "$out/frames" | median "%.2f")
    cpu=$(awk -v from="$1" '$1 >= from && $1 < from + 40 && NF >= 4 { print $4 }' "$out/frames" | median "%.2f")
    echo "${ms:-0} ${draws:-0} ${cpu:-0}"
}

echo "settled frames beside play's at $resolution on core $core, $rounds rounds; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 0; round < rounds; ++round)); do
    for ((b = 0; b < ${#builds[@]}; ++b)); do
        vexil="${builds[b]}/vexil"
        data="${builds[b]}/Data"
        for entry in "${screen_taps[@]}"; do
            IFS='|' read -r name open taps <<<"$entry"
            [[ " $wanted " == *" $name "* ]] || continue
            from=$(first_timed "$open" "$name")
            write_screen_replay "$taps" "$k" "$out/$name.replay"
            run "$name" "$from" "$out/$name.replay"
            echo "$round $(figures "$from")" >>"$out/$b.$name"
        done
    done
done

for ((b = 0; b < ${#builds[@]}; ++b)); do
    [ ${#builds[@]} -eq 1 ] || echo "${builds[b]}:"
    printf '%-13s %9s %10s %6s %8s %10s\n' screen "frame ms" "÷ play's" draws "cpu ms" "÷ play's"
    for entry in "${screen_taps[@]}"; do
        IFS='|' read -r name _ <<<"$entry"
        [[ " $wanted " == *" $name "* ]] || continue
        figures_of="$out/$b.$name"
        ratio=$(join "$figures_of" "$out/$b.play" | awk '$5 > 0 { print $2 / $5 }' | median "%.2f")
        cpu_ratio=$(join "$figures_of" "$out/$b.play" | awk '$7 > 0 { print $4 / $7 }' | median "%.2f")
        printf '%-13s %9s %10s %6s %8s %10s\n' "$name" "$(cut -d' ' -f2 "$figures_of" | median "%.2f")" "$ratio" \
            "$(cut -d' ' -f3 "$figures_of" | median "%.2f")" "$(cut -d' ' -f4 "$figures_of" | median "%.2f")" \
            "${cpu_ratio:-0}"
    done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit 0
