#!/usr/bin/env bash
# The settings screen as a player reaches it, headless, by replayed input on
# the shipped data: the main menu's settings button opens its main page (its
# five entries drawn at 320 x 480 and 768 x 1024); on the sound page the
# music slider dragged to its left end silences the music in the mixed
# sound from then on; on the online page the analytics toggle switched off
# keeps a game played afterwards out of the analytics file, which the same
# game fills with the toggle left on.
# Usage: vexil-settings-test.sh VEXIL FRAME_CHECK DATA_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
. "$(dirname "$0")/checks.sh"

run() { # name frames resolution replay [player options...]
    local name="$1" frames="$2" resolution="$3" replay="$4"
    shift 4
    share_driver_shaders "$work/$name/cache"
    XDG_DATA_HOME="$work/$name/data" XDG_CACHE_HOME="$work/$name/cache" "$vexil" --data "$data" --headless \
        --draw-screenshots-only \
        --fixed-fps 60 --seed 1 --resolution "$resolution" --quit-after "$frames" --input-replay "$replay" \
        --screenshot "$work/$name.png" "$@" >"$work/$name.out" 2>&1 </dev/null
    local status=$?
    test $status = 0 && grep -q "^Ran $frames frames" "$work/$name.out" && ! grep -q Exception "$work/$name.out"
    check "$name-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/$name.out"; tail -5 "$work/$name.out")"
}

taps() { # "frame x y"...: a touch down and up a frame later for each
    for tap in "$@"; do
        set -- $tap
        printf '%d touch down 0 %s %s\n%d touch up 0 %s %s\n' "$1" "$2" "$3" $(($1 + 1)) "$2" "$3"
    done
}

differs() { # stage frame other X,Y...: a 9 x 9 box about each point differs between the two frames
    local stage="$1" frame="$2" other="$3" boxes=()
    shift 3
    for at in "$@"; do
        boxes+=("$((${at%,*} - 4)),$((${at#*,} - 4)),9,9>24")
    done
    # The reasons are read from the output on a failure only.
    "$frame_check" differ "$frame" "$other" "${boxes[@]}" >"$work/$stage.differ" 2>&1
    local status=$? said=""
    [ "$status" -eq 0 ] || said="$(grep -m3 FAILED "$work/$stage.differ")"
    check "$stage" "$status" "$said"
}

# A fresh profile: the welcome notice's OK (frame 100), then the settings
# button once the menu is back (120). At frame 119 the menu shows; at 200
# the settings screen's main page: its five entries stand where the menu's
# parts were not (the frames differ at the entries' centres).
for size in 320x480 768x1024; do
    w=${size%x*}
    if [ "$w" = 768 ]; then
        taps "100 384 611" "120 374 928" >"$work/open-$w.replay"
        entries="384,307 384,397 384,487 384,577 384,667"
    else
        taps "100 160 272" "120 155 448" >"$work/open-$w.replay"
        entries="160,137 160,182 160,227 160,272 160,317"
    fi
    # The menu at frame 119, a frame of the run that opens the settings.
    run "settings-$w" 200 "$size" "$work/open-$w.replay" --screenshot-at "119:$work/menu-$w.png"
    # shellcheck disable=SC2086
    differs "entries-$w" "$work/settings-$w.png" "$work/menu-$w.png" $entries
done

# The sound page (entry 0, frame 200); the music slider's thumb (at its
# middle for the profile's 50) pressed at frame 260 and pulled to the
# screen's left edge: a fifth of the way a frame, it reaches 0 in frame 263.
# The thumb has left the middle for the left end, and the music is not in
# the mix from then on (the mixer takes the new volume in the next frame
# and fades to it within one more).
{ taps "100 160 272" "120 155 448" "200 160 137"
  printf '260 touch down 0 160 238\n261 touch move 0 0 238\n262 touch move 0 0 238\n270 touch up 0 0 238\n'
} >"$work/sound.replay"
run sound 300 320x480 "$work/sound.replay" --audio-mix "$work/sound.wav" --screenshot-at "259:$work/sound-before.png"
differs music-thumb "$work/sound.png" "$work/sound-before.png" 160,238 91,238
python3 - "$work/sound.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1]) as mix:
    rate, channels = mix.getframerate(), mix.getnchannels()
    data = mix.readframes(mix.getnframes())
samples = struct.unpack("<%dh" % (len(data) // 2), data)
def rms(frame):  # frames count from 1
    a, b = int((frame - 1) / 60 * rate) * channels, int(frame / 60 * rate) * channels
    part = samples[a:b]
    return math.sqrt(sum(s * s for s in part) / max(1, len(part)))
before = sum(rms(f) for f in range(240, 260)) / 20
after = max(rms(f) for f in range(265, 300))
print("music before the drag: mean rms %.0f; from frame 265: rms <= %.1f" % (before, after))
sys.exit(0 if before > 50 and after < 4 else 1)
PY
check music-silenced $? "the music is not silent once the slider is at 0, or was not heard before"

# The online page (entry 1, frame 200); the analytics toggle tapped on its
# off half (or, as a control, on its on half, which leaves it on) at 260;
# back to the main page (320) and out to the menu (420: the back button, or
# in the control the device's back key); the tower game (520), play (600)
# and the game begun (680). The game logs its start to the analytics file
# only while analytics are on.
for toggle in off on; do
    x=270
    [ "$toggle" = on ] && x=215
    { taps "100 160 272" "120 155 448" "200 160 182" "260 $x 187" "320 29 455" "520 200 220" "600 266 447" \
          "680 4 240"
      if [ "$toggle" = on ]; then printf '420 key down escape\n421 key up escape\n'; else taps "420 29 455"; fi
    } | sort -n >"$work/analytics-$toggle.replay"
    run "analytics-$toggle" 760 320x480 "$work/analytics-$toggle.replay"
done
games() { cat "$work/analytics-$1/cache"/*/analytics.jsonl 2>/dev/null | grep -c '"event":"Game"'; }
test "$(games on)" = 1
check game-logged-with-analytics-on $? "the control game (left the settings by the back key) logged $(games on) game lines"
test "$(games off)" = 0
check no-game-logged-with-analytics-off $? "the game logged $(games off) game lines with analytics off"

finish vexil-settings
