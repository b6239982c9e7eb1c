#!/usr/bin/env bash
# A level script plays a full-screen movie (made here by make-test-movie: a
# second of pictures, red above blue for the first half and white after, and
# a 440 Hz tone) in the headless player: the player pauses for it and
# resumes after it; its pictures lie fitted on the green background it asked
# for, its sound is in the mix, and the level's own frame comes back once it
# ended. A replayed touch within half a second of its start leaves it, a
# later one ends it. Movies that cannot be played (cut short, no video,
# missing; damaged, absurd size) are logged and the player resumes.
# Usage: vexil-movie-test.sh VEXIL DATABUILDER FRAME_CHECK MAKE_TEST_MOVIE DESCRIPTIONS_FOLDER FONT_RESOURCES
#        BUILTIN_SHADERS MANAGED_FOLDER
set -u
vexil="$1"
databuilder="$2"
frame_check="$3"
make_movie="$4"
descriptions="$5"
font_resources="$6"
builtin_shaders="$7"
managed="$8"
. "$(dirname "$0")/checks.sh"

build_gui_data "$databuilder" "$descriptions" "$font_resources" "$builtin_shaders" "$managed"
"$make_movie" "$work/clip.mp4" --size 64x48 --seconds 1 --fps 10 >"$work/make-out" 2>&1
check make-movie $? "$(cat "$work/make-out")"

# The movie is asked for in frame 3 and plays a second at 30 frames a
# second (frames 4 to about 33).
movie_run() { # name frames [player options...]
    local name="$1" frames="$2"
    shift 2
    MIREL_TEST_MOVIE="${movie:-$work/clip.mp4}" "$vexil" --data "$work/Data" --headless --fixed-fps 30 \
        --quit-after "$frames" --resolution 320x480 "$@" >"$work/out-$name" 2>&1 </dev/null
    local status=$?
    check "run-$name" "$status" "exit $status, expected 0: $(tail -20 "$work/out-$name")"
}

movie_run plays 50 --screenshot-at "10:$work/early.png" --screenshot-at "25:$work/late.png" \
    --screenshot "$work/after.png" --audio-mix "$work/mix.wav"
out="$work/out-plays"
# Paused once by the movie and resumed once, in that order, after frame 3.
pauses="$(grep -E "^(movie requested|paused|movie playing)" "$out" | tr '\n' '|')"
[ "$pauses" = "movie requested at frame 3|paused True after frame 3, movie playing True|movie playing True|paused False after frame 3, movie playing True|" ]
check pause-order $? "$pauses"
! grep -q "could not be played" "$out"
check no-error $? "$(grep "could not be played" "$out")"
# Fitted: 64 x 48 into 320 x 480 is 320 x 240, from row 120; green above
# and below.
"$frame_check" region "$work/early.png" 24 "0,0,320,112=0,255,0" "8,128,304,100=255,0,0" \
    "8,252,304,100=0,0,255" "0,368,320,112=0,255,0"
check early-picture $? "the movie's first pictures are not drawn fitted on green"
"$frame_check" region "$work/late.png" 24 "8,128,304,224=255,255,255" "0,0,320,112=0,255,0"
check late-picture $? "the movie's later pictures are not drawn"
"$frame_check" region "$work/after.png" 8 "0,0,320,480=0,0,128"
check level-frame-back $? "the level's own frame is not back after the movie"
# The tone plays for the movie's second and stops with it.
python3 - "$work/mix.wav" <<'MIX'
import math, struct, sys, wave
w = wave.open(sys.argv[1])
rate, frames = w.getframerate(), w.getnframes()
samples = struct.unpack("<%dh" % (frames * w.getnchannels()), w.readframes(frames))
def rms(start, end):
    left = samples[int(start * rate) * 2:int(end * rate) * 2:2]
    return math.sqrt(sum(s * s for s in left) / max(1, len(left)))
during, after = rms(0.3, 0.9), rms(1.3, 1.6)
# A sine of half the full scale: 0.354 of it.
sys.exit(0 if 9000 < during < 14000 and after < 100 else 1)
MIX
check movie-sound $? "the mix does not hold the movie's tone for its second alone"

# Cancelling: a touch at frame 8 (0.15 s into the movie) does nothing, one
# at frame 22 (0.6 s) ends it: frame 24 shows the level again.
cat >"$work/replay.txt" <<'REPLAY'
8 touch down 0 160 240
8 touch up 0 160 240
22 touch down 0 160 240
22 touch up 0 160 240
REPLAY
MIREL_TEST_MOVIE_CANCEL=1 movie_run cancel 24 --input-replay "$work/replay.txt" \
    --screenshot-at "20:$work/cancel-early.png" --screenshot "$work/cancel-after.png"
"$frame_check" region "$work/cancel-early.png" 24 "0,0,320,112=0,255,0" "8,252,304,100=255,255,255"
check early-touch-ignored $? "a touch within half a second ended the movie"
"$frame_check" region "$work/cancel-after.png" 8 "0,0,320,480=0,0,128"
check late-touch-cancels $? "a touch after half a second did not end the movie"
grep -q "^paused False after frame 3" "$work/out-cancel"
check cancel-resumes $? "$(grep "^paused" "$work/out-cancel")"

# Movies that cannot be played: each is logged and the player resumes.
head -c 6000 "$work/clip.mp4" >"$work/cut.mp4"
"$make_movie" "$work/sound-only.mp4" --no-video >/dev/null 2>&1
for bad in cut sound-only missing; do
    movie="$work/$bad.mp4" movie_run "$bad" 12 --screenshot "$work/$bad.png"
    grep -q "^The movie could not be played: $work/$bad.mp4 (" "$work/out-$bad"
    check "$bad-logged" $? "$(grep -iE "movie|Exception" "$work/out-$bad")"
    grep -q "^paused False after frame 3" "$work/out-$bad"
    check "$bad-resumes" $? "$(grep "^paused" "$work/out-$bad")"
    "$frame_check" region "$work/$bad.png" 8 "0,0,320,480=0,0,128"
    check "$bad-level-frame" $? "the level's frame is not back"
done
grep -qF "the file holds no video" "$work/out-sound-only"
check sound-only-reason $? "$(grep "could not be played" "$work/out-sound-only")"

# The decoding libraries are loaded when the first movie is opened: where
# one of them cannot be loaded (a file by its name first on the library
# path that is no library), the movie is logged with the loader's reason
# and the player resumes.
codec_library="$(ldd "$make_movie" | grep -o 'libavcodec\.so\.[0-9]*' | head -1)"
mkdir -p "$work/broken-libraries"
echo "not a library" >"$work/broken-libraries/$codec_library"
LD_LIBRARY_PATH="$work/broken-libraries${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" movie_run no-libraries 12 \
    --screenshot "$work/no-libraries.png"
grep -qF "The movie could not be played: $work/clip.mp4 (the movie libraries could not be loaded: \
$work/broken-libraries/$codec_library:" "$work/out-no-libraries"
check no-libraries-logged $? "$(grep -iE "movie|Exception" "$work/out-no-libraries")"
grep -q "^paused False after frame 3" "$work/out-no-libraries"
check no-libraries-resumes $? "$(grep "^paused" "$work/out-no-libraries")"
"$frame_check" region "$work/no-libraries.png" 8 "0,0,320,480=0,0,128"
check no-libraries-level-frame $? "the level's frame is not back"

# A damaged middle and a header claiming a huge picture: played as far as
# the pictures can be decoded, or refused; either way the player resumes.
python3 - "$work/clip.mp4" "$work/damaged.mp4" "$work/huge.mp4" <<'DAMAGE'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
damaged = bytearray(data)
middle = data.find(b"mdat") + 200
for i in range(middle, min(middle + 3000, len(damaged)), 7):
    damaged[i] ^= 0x5A
open(sys.argv[2], "wb").write(damaged)
huge = bytearray(data)
entry = huge.find(b"mp4v") + 4 + 24
huge[entry:entry + 4] = b"\xff\xff\xff\xff"
open(sys.argv[3], "wb").write(huge)
DAMAGE
for bad in damaged huge; do
    movie="$work/$bad.mp4" movie_run "$bad" 45 --screenshot "$work/$bad.png"
    grep -q "^paused False after frame 3" "$work/out-$bad"
    check "$bad-resumes" $? "$(grep -iE "^paused|could not" "$work/out-$bad")"
    "$frame_check" region "$work/$bad.png" 8 "0,0,320,480=0,0,128"
    check "$bad-level-frame" $? "the level's frame is not back"
    grep "could not be played" "$work/out-$bad"
done

finish vexil-movie
