#!/usr/bin/env bash
# Play's drawing states are made behind the loading splash. In the shipped
# game, headless at 320 x 480 from a fresh profile and an empty driver
# cache, the player's own taps open a game (the menu's button, the set-up
# screen's play) and the splash waits for its tap. Once the play level is
# in, one splash frame draws the tower's blocks and the tutorial's picture
# behind the splash's picture: it draws more than the frames around it and
# shows the same picture as the next. Play's first frames then make no
# program the driver had not made already in that run (the driver's cache
# folder gains no entry from just before the tap to 70 frames into play;
# without the warm-up the blocks' lit drawing state is new there). A game
# started by a tap in the frame right after the warm-up, while its copies
# are still about, draws what one started later draws: the copies never
# reach play.
# Usage: vexil-play-warm-up-test.sh VEXIL FRAME_CHECK DATA_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
. "$(dirname "$0")/checks.sh"
. "$(dirname "$0")/../../support/own-process-group.sh"

# The way into play with the splash's tap moved to frame $2 (the tool's
# own lines up to the set-up screen's play button).
into_play() { # replay-file splash-tap-frame
    tap_in_lines | head -n 4 >"$1"
    tap "$2" 4 240 >>"$1"
}
# A run from a fresh profile with a driver cache of its own (never the
# tests' shared one: its emptiness is the point), in the background in a
# process group of its own (a player stopped by --stop-at is not hung up
# with the test's group): its process in $player.
start_run() { # name frames replay [player options...]
    local name="$1" frames="$2" replay="$3"
    shift 3
    rm -rf "$work/$name.home"
    mkdir -p "$work/$name.home"
    start_in_own_group player env -u MESA_SHADER_CACHE_DISABLE -u MESA_GLSL_CACHE_DISABLE \
        XDG_CONFIG_HOME="$work/$name.home/config" XDG_DATA_HOME="$work/$name.home/data" \
        XDG_CACHE_HOME="$work/$name.home/cache" "$vexil" --data "$data" --headless --fixed-fps 60 --seed 1 \
        --resolution 320x480 --quit-after "$frames" --input-replay "$replay" --frame-times "$work/$name.frames" \
        "$@" >"$work/$name.out" 2>&1 </dev/null
}
entries() { find "$1" -type f ! -name index -printf '%P\n' 2>/dev/null | sort; }

# The splash is tapped late, at frame 300: the warm-up has long been drawn.
late=300
into_play "$work/late.replay" "$late"
shots=()
for ((f = 131; f <= 200; ++f)); do shots+=(--screenshot-at "$f:$work/late-$f.png"); done
start_run late 400 "$work/late.replay" "${shots[@]}" --stop-at $((late - 1)) --stop-at $((late + 70))
pid=$player
cache="$work/late.home/cache/vexil/driver-shaders"
stopped_itself "$pid"
check stop-before-tap $? "the player did not stop before the splash's tap: $(tail -5 "$work/late.out")"
entries "$cache" >"$work/before-play"
kill -CONT "$pid"
stopped_itself "$pid"
check stop-in-play $? "the player did not stop in play: $(tail -5 "$work/late.out")"
entries "$cache" >"$work/in-play"
kill -CONT "$pid"
wait "$pid"
ran_well late 400 $?

# The warm-up's frame: a splash frame (after the set-up screen's tap) that
# draws more than the frames on either side, which draw the splash alone.
warm=$(awk '{ d[$1] = $3 } END {
        for (f = 132; f < 299; ++f) if (d[f] > d[f + 1] && d[f + 1] > 0 && d[f - 1] > 0 && d[f - 1] <= d[f + 1]) {
            print f; n++ }
        exit n != 1 }' "$work/late.frames")
check one-warm-up-frame $? "expected one splash frame drawing more than its neighbours, got '${warm//$'\n'/ }': $(awk '$1 > 130 && $1 < 200 { printf "%s:%s ", $1, $3 }' "$work/late.frames")"
warm=${warm%%$'\n'*}
if [ -n "$warm" ] && [ "$warm" -lt 200 ]; then
    "$frame_check" compare "$work/late-$warm.png" "$work/late-$((warm + 1)).png" 0 >"$work/same" 2>&1
    check_said unseen $? "the warm-up's frame $warm is not the splash the next frame shows: " "$work/same"
fi

[ -s "$work/before-play" ] && cmp -s "$work/before-play" "$work/in-play"
check play-makes-no-program $? "play's first frames made programs the run had not made before: $(comm -13 "$work/before-play" "$work/in-play" | head -5)"

# The splash tapped in the frame right after the warm-up's, while its
# copies are still about: play's first 60 frames draw what the late game's
# draw, frame for frame (a copy left in play is a draw more).
if [ -n "$warm" ]; then
    early=$((warm + 1))
    into_play "$work/early.replay" "$early"
    start_run early $((early + 61)) "$work/early.replay"
    wait "$player"
    ran_well early $((early + 61)) $?
    awk -v late="$late" -v early="$early" 'FNR == 1 { file++ } file == 1 && $1 >= late && $1 < late + 60 { d[$1 - late] = $3 }
        file == 2 && $1 >= early && $1 < early + 60 { n++; if (d[$1 - early] != $3) { bad = 1; print $1 - early ": " d[$1 - early] " and " $3 } }
        END { exit bad || n != 60 }' "$work/late.frames" "$work/early.frames" >"$work/draws"
    check_said same-play-draws $? "play's frames from a tap at $early and at $late draw differently (frame from the tap: draw calls): " \
        "$work/draws"
fi

finish vexil-play-warm-up
