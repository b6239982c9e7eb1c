#!/usr/bin/env bash
# The shipped game's way from start-up to play and back, headless, by the
# player's own replayed input, on pixels: it boots to the front end's "Tap to
# play" button (at 320 x 480 and 768 x 1024), which pops in; a tap on it
# clicks once and shows the loading splash over the whole screen; the
# button's release is no touch on the splash, the first touch after the
# level has loaded starts play and the splash is gone the frame after; after the first turn (the tutorial) the pause panel's quit
# returns to the front end, and the program runs on. The music plays from
# the front end on, glides to a softer level in the game and plays on
# through the level loads; sent away (the phone's home button) at 12.7 s
# of the music, it comes back at 12 s.
# Usage: vexil-flow-test.sh VEXIL FRAME_CHECK DATA_FOLDER SOUNDS_FOLDER ART_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
sounds="$4"
art="$5"
here="$(dirname "$0")"
. "$here/checks.sh"
pictures="$here/front-end-checks.py"

sky=140,189,237   # the play level's sky

button_rect() { # width height: the "Tap to play" button's rectangle, 320 x 120 of the 640 x 960 design in the middle
    local w="$1" h="$2" bw bh
    if [ "$w" = 768 ]; then bw=320 bh=120; else bw=$((w / 2)) bh=$((h / 8)); fi
    echo "$(((w - bw) / 2)),$(((h - bh) / 2)),$bw,$bh"
}

front_end() { # frame width height: the menu's background picture around the button, and the button's picture
    local frame="$1" rect
    rect="$(button_rect "$2" "$3")"
    python3 "$pictures" background "$frame" "$art/frontend/background0.png" --skip "$rect" + \
        picture "$frame" "$art/frontend/play-button.png" "$rect"
}

splash() { # frame width height: the loading splash over the whole screen
    python3 "$pictures" picture "$1" "$art/splash.png" "0,0,$2,$3"
}

run() { # name frames resolution replay [player options...]
    local name="$1" frames="$2" resolution="$3" replay="$4"
    shift 4
    XDG_DATA_HOME="$work/xdg-$name" "$vexil" --data "$data" --headless --fixed-fps 60 --seed 1 \
        --resolution "$resolution" --quit-after "$frames" --input-replay "$replay" \
        --screenshot "$work/$name.png" "$@" >"$work/$name.out" 2>&1 </dev/null
    local status=$?
    test $status = 0 && grep -q "^Ran $frames frames" "$work/$name.out" && ! grep -q Exception "$work/$name.out"
    check "$name-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/$name.out"; tail -5 "$work/$name.out")"
}

# The front end: its button pops in (nothing yet at frame 7, in its
# rectangle at frame 40: 320 x 120 of the 640 x 960 design in the middle of
# the screen), and a tap on it starts the game: the splash two frames after
# the release, and the button's click, once, in the mix.
printf '' >"$work/none.replay"
for size in 320x480 768x1024; do
    w=${size%x*} h=${size#*x}
    printf '40 touch down 0 %d %d\n41 touch up 0 %d %d\n' $((w / 2)) $((h / 2)) $((w / 2)) $((h / 2)) >"$work/tap.replay"
    run "popping-$w" 7 "$size" "$work/none.replay"
    python3 "$pictures" background "$work/popping-$w.png" "$art/frontend/background0.png" \
        --only "$(button_rect $w $h)"
    check "popping-$w" $? "the button shows before its pop-in"
    run "front-$w" 40 "$size" "$work/none.replay"
    front_end "$work/front-$w.png" $w $h
    check "front-$w" $? "no \"Tap to play\" button in its rectangle on the front end's background"
    run "splash-$w" 43 "$size" "$work/tap.replay" --audio-mix "$work/splash-$w.wav"
    splash "$work/splash-$w.png" $w $h
    check "splash-$w" $? "the splash does not cover the screen"
    python3 - "$work/splash-$w.wav" <<'EOF'
import math, struct, sys, wave
with wave.open(sys.argv[1]) as mix:
    rate, channels = mix.getframerate(), mix.getnchannels()
    data = mix.readframes(mix.getnframes())
samples = struct.unpack("<%dh" % (len(data) // 2), data)
def rms(frame):
    a, b = int(frame / 60 * rate) * channels, int((frame + 1) / 60 * rate) * channels
    part = samples[a:b]
    return math.sqrt(sum(s * s for s in part) / max(1, len(part)))
loud = [rms(f) > 1000 for f in range(0, 43)]
clicks = [f for f in range(1, 43) if loud[f] and not loud[f - 1]]
print("clicks at frames", clicks)
sys.exit(0 if len(clicks) == 1 and 40 <= clicks[0] <= 42 else 1)
EOF
    check "click-$w" $? "the tap did not click the button once"
done
! cmp -s "$work/front-320.png" "$work/front-768.png"
check front-sizes $? "the two sizes drew the same frame"

# A finger held on the button lights its glow (added over the face): the
# middle of the face is brighter than on the frame at rest.
printf '40 touch down 0 160 240\n' >"$work/held.replay"
run held 44 320x480 "$work/held.replay"
python3 "$pictures" lit "$work/held.png" "$work/front-320.png" 145,215,30,30 25
check button-glow $? "the held button does not light"

# With a fixed frame rate the levels load within the frame of the click. A
# long press on the button clicks on its release (frame 46), and the release
# is not taken for a touch on the splash: the splash still shows twenty
# frames on. The first touch after the load (frame 48) starts play; the
# frame after it ends, the play level shows.
printf '40 touch down 0 160 240\n46 touch up 0 160 240\n' >"$work/early.replay"
run early 66 320x480 "$work/early.replay"
splash "$work/early.png" 320 480
check early-touch-ignored $? "the button's release started play"
{ cat "$work/early.replay"; printf '48 touch down 0 4 240\n49 touch up 0 4 240\n'; } >"$work/start.replay"
run started 50 320x480 "$work/start.replay"
"$frame_check" pixels "$work/started.png" 24 0,200=$sky 319,200=$sky >/dev/null
check splash-gone $? "the frame after the touch still shows the splash"

# The first turn (the tutorial), then the pause panel's quit: the front end
# again, and the player runs its frames to the end.
shipped_replay /dev/stdin "$work/quit.replay" <<'EOF'
300 touch down 0 161 268
301 touch up 0 161 268
340 touch down 0 160 265
341 touch up 0 160 265
420 touch down 0 160 60
421 touch up 0 160 60
560 touch down 0 161 268
561 touch up 0 161 268
600 key down escape
601 key up escape
620 touch down 0 160 268
621 touch up 0 160 268
EOF
run quit $((660 + PLAY_OFFSET)) 320x480 "$work/quit.replay" --audio-mix "$work/quit.wav"
front_end "$work/quit.png" 320 480
check back-to-front-end $? "the quit did not return to the front end"

# A play level that does not load ends the splash with its line and leads
# back to the front end.
cp -r "$data" "$work/NoPlayLevel" && rm "$work/NoPlayLevel/level1"
printf '40 touch down 0 160 240\n41 touch up 0 160 240\n' >"$work/tap.replay"
data="$work/NoPlayLevel" run no-play-level 90 320x480 "$work/tap.replay"
grep -q "^The level 'Tower' could not be loaded: back to the main menu$" "$work/no-play-level.out" &&
    front_end "$work/no-play-level.png" 320 480
check no-play-level $? "no line, or not back at the front end: $(grep -m2 Tower "$work/no-play-level.out")"

# The mix: the music from the front end on, gliding softer in the game,
# never started again.
python3 "$here/audio-mix.py" glide "$work/quit.wav" "$sounds/music.wav"
check music-glide $? "see above"

# The application sent away on the front end 12.7 s into the music (which
# starts on the second frame) and back 26 frames later; the button's pop
# sounds over it before.
printf '764 app resign\n790 app active\n' >"$work/away.replay"
run away 800 320x480 "$work/away.replay" --audio-mix "$work/away.wav"
python3 "$here/audio-mix.py" resume "$work/away.wav" "$sounds/music.wav"
check music-resume $? "see above"

finish vexil-flow
