#!/usr/bin/env bash
# The shipped game's way from start-up to play and back, headless, by the
# player's own replayed input, on pixels: it boots to the front end's "Tap to
# play" (at 320 x 480 and 768 x 1024); a tap shows the loading splash over
# the whole screen; a touch while the play level loads is not remembered,
# the first touch after it has loaded starts play and the splash is gone the
# frame after; after the first turn (the tutorial) the pause panel's quit
# returns to the front end, and the program runs on. The music plays from
# the front end on, glides to a softer level in the game and plays on
# through the level loads; sent away (the phone's home button) at 12.7 s
# of the music, it comes back at 12 s.
# Usage: vexil-flow-test.sh VEXIL FRAME_CHECK DATA_FOLDER SOUNDS_FOLDER
set -u
vexil="$1"
frame_check="$2"
data="$3"
sounds="$4"
here="$(dirname "$0")"
. "$here/checks.sh"

front=41,28,18    # the front end's background
sky=140,189,237   # the play level's sky
splash_top=29,53,87
splash_bottom=244,162,97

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

# The front end, before any touch, and the splash two frames after the tap.
printf '' >"$work/none.replay"
printf '8 touch down 0 160 240\n9 touch up 0 160 240\n' >"$work/tap.replay"
for size in 320x480 768x1024; do
    w=${size%x*} h=${size#*x}
    run "front-$w" 7 "$size" "$work/none.replay"
    "$frame_check" region "$work/front-$w.png" 4 0,0,$w,$((h / 3))=$front 0,$((h * 2 / 3)),$w,$((h / 3))=$front \
        $((w / 4)),$((h * 2 / 5)),$((w / 2)),$((h / 5))!$front >/dev/null
    check "front-$w" $? "no \"Tap to play\" on the front end's background"
    run "splash-$w" 10 "$size" "$work/tap.replay"
    "$frame_check" pixels "$work/splash-$w.png" 24 0,0=$splash_top $((w - 1)),0=$splash_top \
        0,$((h - 1))=$splash_bottom >/dev/null &&
        "$frame_check" region "$work/splash-$w.png" 0 0,0,$w,$h!$front >/dev/null
    check "splash-$w" $? "the splash does not cover the screen"
done
! cmp -s "$work/front-320.png" "$work/front-768.png"
check front-sizes $? "the two sizes drew the same frame"

# With a fixed frame rate the levels load within the frame of the tap. The
# tap's finger, held down through the load, is not remembered as a touch:
# the splash still shows twenty frames on. The first touch after the load
# (frame 16) starts play; the frame after, the play level shows.
printf '8 touch down 0 160 240\n14 touch up 0 160 240\n' >"$work/early.replay"
run early 30 320x480 "$work/early.replay"
"$frame_check" pixels "$work/early.png" 24 0,0=$splash_top >/dev/null
check early-touch-ignored $? "a touch while loading started play"
{ cat "$work/early.replay"; printf '16 touch down 0 4 240\n17 touch up 0 4 240\n'; } >"$work/start.replay"
run started 17 320x480 "$work/start.replay"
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
"$frame_check" region "$work/quit.png" 4 0,0,320,160=$front 80,192,160,96!$front >/dev/null
check back-to-front-end $? "the quit did not return to the front end"

# A play level that does not load ends the splash with its line and leads
# back to the front end.
cp -r "$data" "$work/NoPlayLevel" && rm "$work/NoPlayLevel/level1"
data="$work/NoPlayLevel" run no-play-level 20 320x480 "$work/tap.replay"
grep -q "^The level 'Tower' could not be loaded: back to the main menu$" "$work/no-play-level.out" &&
    "$frame_check" region "$work/no-play-level.png" 4 0,0,320,160=$front 80,192,160,96!$front >/dev/null
check no-play-level $? "no line, or not back at the front end: $(grep -m2 Tower "$work/no-play-level.out")"

# The mix: the music from the front end on, gliding softer in the game,
# never started again.
python3 "$here/audio-mix.py" glide "$work/quit.wav" "$sounds/music.wav"
check music-glide $? "see above"

# The application sent away on the front end 12.7 s into the music (which
# starts on the second frame) and back 26 frames later.
printf '764 app resign\n790 app active\n' >"$work/away.replay"
run away 800 320x480 "$work/away.replay" --audio-mix "$work/away.wav"
python3 "$here/audio-mix.py" resume "$work/away.wav" "$sounds/music.wav"
check music-resume $? "see above"

finish vexil-flow
