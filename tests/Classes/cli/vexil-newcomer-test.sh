#!/usr/bin/env bash
# What a newcomer meets first, through the shipped game (headless, 320 x 480,
# replayed touches, a fresh profile each run):
# - the tower game's setup screen shows no best game yet (no layer count,
#   no time under its headings);
# - play: the loading splash says "Loading..." while the level loads and,
#   once it is there, that a touch starts the game: the foot of the splash
#   changes and is drawn;
# - Settings > About: the text is longer than the screen; dragged up three
#   times it scrolls and stays there, its last lines clear of the back
#   button, where before the drags the page's top stood;
# - a two-player game names whose turn it is over the play field as the
#   turn starts;
# - a two-player game left for another application (a window's focus lost)
#   comes back paused, the pause panel shown, and its resume goes on;
# - a relative HOME and no XDG folders: the player has no user folder, says
#   so and keeps the profile for the run; nothing is written into the data
#   folder or the working folder.
# Usage: vexil-newcomer-test.sh VEXIL DATA_FOLDER FRAME_CHECK
set -u
vexil="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
data="$2"
frame_check="$3"
here="$(dirname "$0")"
. "$here/checks.sh"

run() { # name frames replay [player options...]: a fresh profile of its own
    run_shipped "$1" "$work/$1" "$2" "$3" --draw-screenshots-only "${@:4}"
}

# Dark pixels (a channel sum under 450) in a rectangle of a frame.
dark_pixels() { # frame x0,y0,x1,y1
    python3 - "$here/../../support" "$1" "$2" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from pictures import Picture
rows = Picture(sys.argv[2]).rgb_rows()
x0, y0, x1, y1 = map(int, sys.argv[3].split(","))
print(sum(1 for y in range(y0, y1) for x in range(x0, x1) if sum(rows[y][x]) < 450))
PY
}

# The tower game's button (50), the setup screen (frame 110), its play
# button (130); the splash loads the level (frame 152) and then waits for a
# touch (frame 300).
{ tap 50 200 220; tap 130 266 447; } >"$work/setup.replay"
run setup 300 "$work/setup.replay" --screenshot-at "110:$work/setup.png" --screenshot-at "152:$work/loading.png" \
    --screenshot "$work/ready.png"
# Under "Layers" and "Time", beside the name: a dash each, where a record
# would have its digits ("18", "00:00").
for cell in layers:185,156,212,178 time:252,156,290,178; do
    count="$(dark_pixels "$work/setup.png" "${cell#*:}")"
    [ -n "$count" ] && [ "$count" -lt 15 ]
    check "no-best-game-${cell%%:*}" $? "$count dark pixels in the record's ${cell%%:*} cell"
done
"$frame_check" differ "$work/loading.png" "$work/ready.png" "90,444,140,24>12" >"$work/splash-differ" 2>&1
check splash-says-when-ready $? "$(cat "$work/splash-differ")"
"$frame_check" region "$work/ready.png" 40 "100,444,120,24!255,255,255" "100,444,120,24!0,0,0" \
    >"$work/splash-drawn" 2>&1
check splash-text-drawn $? "$(cat "$work/splash-drawn")"

# The welcome notice's OK (100), Settings (120), About (200); three drags
# up the screen (300, 400, 500).
{ tap 100 160 272; tap 120 155 448; tap 200 160 317
  for frame in 300 400 500; do
      printf '%d touch down 0 160 420\n' "$frame"
      for i in 1 2 3 4 5 6 7 8 9 10; do printf '%d touch move 0 160 %d\n' $((frame + i)) $((420 - 30 * i)); done
      printf '%d touch up 0 160 120\n' $((frame + 11))
  done; } >"$work/about.replay"
run about 700 "$work/about.replay" --screenshot-at "290:$work/about-top.png" --screenshot "$work/about-end.png"
"$frame_check" differ "$work/about-top.png" "$work/about-end.png" "40,150,240,220>12" >"$work/about-differ" 2>&1
check about-scrolls $? "$(cat "$work/about-differ")"
# The last line stands above the back button (whose top is near 430).
count="$(dark_pixels "$work/about-end.png" 60,380,260,420)"
[ -n "$count" ] && [ "$count" -gt 30 ]
check about-last-line-shown $? "$count dark pixels in the last line's place"

# A two-player game (no tutorial): the welcome's OK (100), Two players
# (130), play (210), the splash's touch (300), the first name tapped away
# (360). The application sent away at 420 and back at 450 (a window losing
# and regaining the focus) comes back to the pause panel; its resume button
# (480) gives the game back, as a run never sent away shows it. The player
# draws no frame while away: its frame 440 is the replay's 470.
{ tap 100 160 272; tap 130 228 325; tap 210 266 447; tap 300 4 240; tap 360 160 240; } >"$work/stay.replay"
{ cat "$work/stay.replay"; printf '420 app resign\n450 app active\n'; tap 480 164 150; } >"$work/away.replay"
run stay 520 "$work/stay.replay" --screenshot-at "340:$work/turn-named.png" --screenshot "$work/stay.png"
# Whose turn it is stands over the play field (a dark band across the
# middle, the name and the prompt) until the tap takes it away.
"$frame_check" differ "$work/turn-named.png" "$work/stay.png" "20,200,280,80>20" >"$work/named" 2>&1
check turn-named $? "$(cat "$work/named")"
run away 520 "$work/away.replay" --screenshot-at "440:$work/away-paused.png" --screenshot "$work/away.png"
"$frame_check" differ "$work/stay.png" "$work/away-paused.png" "140,130,50,40>20" >"$work/paused" 2>&1
check away-pauses $? "$(cat "$work/paused")"
"$frame_check" differ "$work/stay.png" "$work/away.png" "140,130,50,40<8" >"$work/resumed" 2>&1
check back-resumes $? "$(cat "$work/resumed")"

# A relative HOME: the data folder (a copy of links) and the working folder
# stay as they were.
mkdir -p "$work/home-data" "$work/cwd"
cp -rs "$(cd "$data" && pwd)/." "$work/home-data/"
find "$work/home-data" "$work/cwd" | sort >"$work/before"
: >"$work/none.replay"
(cd "$work/cwd" && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME=relative-home "$vexil" \
    --data "$work/home-data" --headless --draw-screenshots-only --fixed-fps 60 --quit-after 60 --input-replay "$work/none.replay" \
    >"$work/home.out" 2>&1 </dev/null)
status=$?
test $status = 0 && grep -q "^Ran 60 frames" "$work/home.out"
check relative-home-run $? "exit $status: $(tail -5 "$work/home.out")"
find "$work/home-data" "$work/cwd" | sort >"$work/after"
diff "$work/before" "$work/after" >"$work/home-diff"
check relative-home-writes-nothing $? "$(head -5 "$work/home-diff")"
grep -q "no documents folder to keep saves in; a new profile is kept for this run only" "$work/home.out"
check relative-home-said $? "$(grep -i profile "$work/home.out" | head -3)"

finish vexil-newcomer
