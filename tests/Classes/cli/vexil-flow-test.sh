#!/usr/bin/env bash
# The shipped game's way from start-up to play and back, headless, by the
# player's own replayed input, on pixels: it boots to the main menu (at 320 x
# 480 and 768 x 1024), whose buttons pop in; a tap on the tower game's button
# opens the game setup screen, and a tap on its play button clicks once and,
# once the buttons have popped out, shows the loading splash over the whole
# screen; the button's release is no touch on the splash, the first touch
# after the level has loaded starts play and the splash is gone the frame
# after; after the first turn (the tutorial) the pause panel's quit returns
# to the main menu, and the program runs on. The music plays from the front
# end on, glides to a softer level in the game and plays on through the
# level loads; sent away (the phone's home button) at 12.7 s of the music,
# it comes back at 12 s.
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

menu_button_rect() { # width height: the tower game's button, 260 x 92 of the 640 x 960 design at 308, 410
    if [ "$1" = 768 ]; then echo 372,442,260,92; else echo 154,205,130,46; fi
}

front_end() { # frame width height: the menu's background picture around the tower game's button, and its picture
    local frame="$1" rect
    rect="$(menu_button_rect "$2" "$3")"
    python3 "$pictures" background "$frame" "$art/frontend/background0.png" --only "0,$(($3 * 5 / 8)),$(($2 / 6)),$(($3 / 5))" + \
        picture "$frame" "$art/menu/menu-game-a.png" "$rect"
}

splash() { # frame width height: the loading splash over the whole screen
    python3 "$pictures" picture "$1" "$art/splash.png" "0,0,$2,$3"
}

run() { # name frames resolution replay [player options...]
    local name="$1" frames="$2" resolution="$3" replay="$4"
    shift 4
    XDG_DATA_HOME="$work/xdg-$name" "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --seed 1 \
        --resolution "$resolution" --quit-after "$frames" --input-replay "$replay" \
        --screenshot "$work/$name.png" "$@" >"$work/$name.out" 2>&1 </dev/null
    local status=$?
    test $status = 0 && grep -q "^Ran $frames frames" "$work/$name.out" && ! grep -q Exception "$work/$name.out"
    check "$name-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/$name.out"; tail -5 "$work/$name.out")"
}

# The main menu: the tower game's button pops in (nothing yet at frame 7, in
# its rectangle at frame 60: 260 x 92 of the 640 x 960 design at 308, 410),
# a tap on it opens the setup screen and a tap on its play button (at 432,
# 834, in the tablet's centred layout at the right edge) starts the game:
# the splash once the buttons have popped out, and the play button's click,
# once, in the mix.
printf '' >"$work/none.replay"
for size in 320x480 768x1024; do
    w=${size%x*} h=${size#*x}
    if [ $w = 768 ]; then
        bx=372 by=442 bw=260 bh=92 menu_tap="473 474" play_tap="660 926"
    else
        bx=154 by=205 bw=130 bh=46 menu_tap="200 220" play_tap="266 447"
    fi
    printf '50 touch down 0 %s\n51 touch up 0 %s\n130 touch down 0 %s\n131 touch up 0 %s\n' \
        "$menu_tap" "$menu_tap" "$play_tap" "$play_tap" >"$work/tap-$w.replay"
    # The run that stands on the front end shows its seventh frame too. At
    # 320 x 480 that run is the one sent away on the front end (checked at
    # the end): untouched until frame 764, it also shows frame 64 for the
    # held button's comparison below.
    if [ $w = 768 ]; then
        run "front-$w" 60 "$size" "$work/none.replay" --screenshot-at "7:$work/popping-$w.png"
    else
        printf '764 app resign\n790 app active\n' >"$work/away.replay"
        run away 800 320x480 "$work/away.replay" --audio-mix "$work/away.wav" \
            --screenshot-at "7:$work/popping-$w.png" --screenshot-at "60:$work/front-$w.png" \
            --screenshot-at "64:$work/rest.png"
    fi
    python3 "$pictures" background "$work/popping-$w.png" "$art/frontend/background0.png" \
        --only "$(menu_button_rect $w $h)"
    check "popping-$w" $? "the button shows before its pop-in"
    front_end "$work/front-$w.png" $w $h
    check "front-$w" $? "no tower game button in its rectangle on the front end's background"
    run "splash-$w" 160 "$size" "$work/tap-$w.replay" --audio-mix "$work/splash-$w.wav"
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
loud = [rms(f) > 1000 for f in range(0, 150)]
clicks = [f for f in range(121, 150) if loud[f] and not loud[f - 1]]
print("clicks at frames", clicks)
sys.exit(0 if len(clicks) == 1 and 130 <= clicks[0] <= 133 else 1)
EOF
    check "click-$w" $? "the tap on play did not click the button once"
done
! cmp -s "$work/front-320.png" "$work/front-768.png"
check front-sizes $? "the two sizes drew the same frame"

# A finger held on the tower game's button lights its glow (added over the
# face), against frame 64 of the untouched run above.
printf '60 touch down 0 204 221\n' >"$work/held.replay"
run held 64 320x480 "$work/held.replay"
python3 "$pictures" lit "$work/held.png" "$work/rest.png" 190,215,30,20 25
check button-glow $? "the held button does not light"

# With a fixed frame rate the level loads within the frame in which the
# buttons have popped out. A long press on play clicks on its release
# (frame 136), and the release is not taken for a touch on the splash: the
# splash still shows twenty frames after it came (185). The first touch
# after the load (frame 190) starts play; the frame after it ends, the play
# level shows. One run holds both.
printf '50 touch down 0 200 220\n51 touch up 0 200 220\n130 touch down 0 266 447\n136 touch up 0 266 447\n' \
    >"$work/start.replay"
printf '190 touch down 0 4 240\n191 touch up 0 4 240\n' >>"$work/start.replay"
run started 192 320x480 "$work/start.replay" --screenshot-at "185:$work/early.png"
splash "$work/early.png" 320 480
check early-touch-ignored $? "the button's release started play"
"$frame_check" pixels "$work/started.png" 24 0,200=$sky 319,200=$sky >/dev/null
check splash-gone $? "the frame after the touch still shows the splash"

# The first turn (the tutorial), then the pause panel's quit: the front end
# again, and the player runs its frames to the end.
{ tutorial_turn; cat <<'EOF'; } | shipped_replay /dev/stdin "$work/quit.replay"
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
data="$work/NoPlayLevel" run no-play-level 200 320x480 "$work/tap-320.replay"
grep -q "^The level 'Tower' could not be loaded: back to the main menu$" "$work/no-play-level.out" &&
    front_end "$work/no-play-level.png" 320 480
check no-play-level $? "no line, or not back at the front end: $(grep -m2 Tower "$work/no-play-level.out")"

# The mix: the music from the front end on, gliding softer in the game,
# never started again.
python3 "$here/audio-mix.py" glide "$work/quit.wav" "$sounds/music.wav"
check music-glide $? "see above"

# The application sent away on the front end 12.7 s into the music (which
# starts on the second frame) and back 26 frames later (the run at the
# top that showed the front end's first frames).
python3 "$here/audio-mix.py" resume "$work/away.wav" "$sounds/music.wav"
check music-resume $? "see above"

finish vexil-flow
