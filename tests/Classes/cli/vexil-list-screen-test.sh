#!/usr/bin/env bash
# The 100-row test screen over the game level (the observer's "list" run),
# headless at 320 x 480 and 768 x 1024, by the player's own replayed
# touches: a tap on row 2's button once it has popped in is one click (the
# click sound in the mix after the pop-in's); a flick up scrolls the list on
# (the buttons stand where the list's offset puts them); a pull down past
# its top springs back to rest. Both drags run down the buttons' column: the
# release that ends them clicks nothing.
# Usage: vexil-list-screen-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
here="$(dirname "$0")"
. "$here/checks.sh"

run() { # name frames resolution replay [player options...]
    local name="$1" frames="$2" resolution="$3" replay="$4"
    shift 4
    VEXIL_OBSERVE=list "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --resolution "$resolution" \
        --quit-after "$frames" --input-replay "$replay" --screenshot "$work/$name.png" "$@" \
        >"$work/$name.out" 2>&1 </dev/null
    local status=$?
    test $status = 0 && ! grep -q Exception "$work/$name.out"
    check "$name-run" $? "exit $status: $(grep -m3 -A3 Exception "$work/$name.out"; tail -5 "$work/$name.out")"
}

# Points of the view: x of the buttons' column, y of row 2's button, and
# where the finger starts and how far it moves a frame.
for size in 320x480 768x1024; do
    w=${size%x*} h=${size#*x}
    if [ "$w" = 768 ]; then bx=584 by=176 lo=900 hi=200 step=40; else bx=260 by=72 lo=400 hi=100 step=40; fi
    # The buttons pop in within 46 frames; the tap at 60, the flick from 80.
    {
        printf '60 touch down 0 %d %d\n61 touch up 0 %d %d\n' $bx $by $bx $by
        printf '80 touch down 0 %d %d\n' $bx $lo
        for i in 1 2 3 4; do printf '%d touch move 0 %d %d\n' $((80 + i)) $bx $((lo - i * step)); done
        printf '85 touch up 0 %d %d\n' $bx $((lo - 4 * step))
    } >"$work/flick-$w.replay"
    run "flick-$w" 92 "$size" "$work/flick-$w.replay" --audio-mix "$work/flick-$w.wav"
    python3 "$here/list-screen-checks.py" "$work/flick-$w.out" "$work/flick-$w.png" $w $h 92 scrolled \
        >"$work/flick-$w.check" 2>&1
    check "flick-$w" $? "$(cat "$work/flick-$w.check")"
    test "$(grep -c '"observation": "listClick"' "$work/flick-$w.out")" = 1 &&
        grep -q '"observation": "listClick", "frame": 61, "row": 2}' "$work/flick-$w.out"
    check "click-$w" $? "not one click of row 2 at the release: $(grep listClick "$work/flick-$w.out")"

    {
        printf '80 touch down 0 %d %d\n' $bx $hi
        for i in 1 2 3 4; do printf '%d touch move 0 %d %d\n' $((80 + i)) $bx $((hi + i * step)); done
        printf '85 touch up 0 %d %d\n' $bx $((hi + 4 * step))
    } >"$work/pull-$w.replay"
    run "pull-$w" 160 "$size" "$work/pull-$w.replay"
    ! grep -q '"observation": "listClick"' "$work/pull-$w.out"
    check "no-click-while-moving-$w" $? "a drag's release clicked: $(grep listClick "$work/pull-$w.out")"
    python3 "$here/list-screen-checks.py" "$work/pull-$w.out" "$work/pull-$w.png" $w $h 160 sprung \
        >"$work/pull-$w.check" 2>&1
    check "spring-back-$w" $? "$(cat "$work/pull-$w.check")"
done

# The mix: the buttons' pop as they appear (one sound for all, at 0.2), then
# one click from the release on, and silence between and after (the screen
# plays no music).
python3 - "$work/flick-320.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1]) as mix:
    rate, channels = mix.getframerate(), mix.getnchannels()
    data = mix.readframes(mix.getnframes())
samples = struct.unpack("<%dh" % (len(data) // 2), data)
window = rate // 60  # one frame of sound
levels = []
for start in range(0, len(samples) // channels - window, window):
    part = samples[start * channels:(start + window) * channels]
    levels.append(math.sqrt(sum(s * s for s in part) / len(part)))
sounding = [i for i, level in enumerate(levels) if level > 10]
runs = [i for i in sounding if i - 1 not in sounding]
print("sounding frames %s" % sounding)
ok = (len(runs) == 2 and 24 <= runs[0] <= 34 and 58 <= runs[1] <= 64 and len(sounding) <= 16 and
      max(levels[runs[1]:runs[1] + 4]) > 2 * max(levels[runs[0]:runs[0] + 4]))
sys.exit(0 if ok else 1)
PY
check one-click-sound $? "the mix is not the pop-in and one click after the tap"

finish vexil-list-screen
