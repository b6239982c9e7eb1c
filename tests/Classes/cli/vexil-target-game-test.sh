#!/usr/bin/env bash
# The target game (game type 30) in the headless player, played by touch
# replays: two turns aimed the way a person aims (tower-turns.py). The
# countdown stands at 2:00 until the first touch and then runs; a pushed
# target block scores and a second push raises the streak. Then, on the
# same replay: the upper layers thrown off with a shield pending (the
# collapse waits 1 s, the tower comes back and play goes on for 30 s), the
# same without a shield (the game ends: Tilting, Collapsing, GameOver,
# Results with the score recorded), and the clock run out after the first
# turn (the rules hand the game over; later touches change nothing).
# The target rings drawn: 24 frames after four rings start round the top
# layers, the first ring's corners beside the tower show over the sky, where
# a frame without rings shows the sky. The HUD drawn at 320 x 480 and
# 768 x 1024: the score text over the score panel, the clock text where it
# stands (over the clock panel, or the sky beside it on the wider screen),
# the panels drawn and banner 1's strip across the middle.
# The HUD's buttons: a touch that goes down on the clock panel, moves to the
# score panel and comes up there does nothing, one that goes down and up on the clock panel
# opens the pause panel once with time stopped; so does the back key.
# Usage: vexil-target-game-test.sh VEXIL DATA_FOLDER FRAME_CHECK
set -u
vexil="$1"
data="$2"
frame_check="$3"
here="$(dirname "$0")"
. "$here/checks.sh"

VEXIL_GAME_TYPE=30 python3 "$here/tower-turns.py" "$vexil" "$data" "$work" --turns 2 >"$work/summary" 2>&1
check turns-played $? "$(cat "$work/summary")"
cp "$work/replay.txt" "$work/game.replay"
cp "$work/final" "$work/played"

for resolution in 320x480 768x1024; do
    VEXIL_OBSERVE=play VEXIL_GAME_TYPE=30 VEXIL_TARGET=hud VEXIL_PLAY_AIM=0 "$vexil" --data "$data" --headless \
        --draw-screenshots-only \
        --fixed-fps 60 --quit-after 400 --resolution $resolution --screenshot "$work/hud$resolution.png" \
        >"$work/hud$resolution" 2>&1 </dev/null &
done
printf '%s\n' "60 touch down 1 269 22" "61 touch move 1 60 22" "62 touch up 1 60 22" "80 touch down 2 269 22" "82 touch up 2 269 22" \
    >"$work/tap.replay"
printf '%s\n' "60 key down escape" "61 key up escape" >"$work/key.replay"
for input in tap key; do
    VEXIL_OBSERVE=play VEXIL_GAME_TYPE=30 VEXIL_TARGET=buttons VEXIL_PLAY_AIM=0 "$vexil" --data "$data" --headless \
        --draw-screenshots-only \
        --fixed-fps 60 --quit-after 120 --input-replay "$work/$input.replay" >"$work/$input" 2>&1 </dev/null &
done
for scene in rings norings; do
    VEXIL_OBSERVE=play VEXIL_GAME_TYPE=30 VEXIL_TARGET=$scene VEXIL_PLAY_AIM=0 "$vexil" --data "$data" --headless \
        --draw-screenshots-only \
        --fixed-fps 60 --quit-after 400 --screenshot "$work/$scene.png" >"$work/$scene" 2>&1 </dev/null &
done
# The game's course after the turns looks at no pixel: a view a quarter the
# size, the replay's points scaled to it (the touches land where they did).
awk '$2 == "touch" { $5 = sprintf("%.4f", $5 / 4); $6 = sprintf("%.4f", $6 / 4) } { print }' "$work/game.replay" \
    >"$work/quarter.replay"
for scene in shield end timeout; do
    VEXIL_OBSERVE=play VEXIL_GAME_TYPE=30 VEXIL_TARGET=$scene VEXIL_PLAY_AIM=0 "$vexil" --data "$data" --headless \
        --draw-screenshots-only \
        --fixed-fps 60 --quit-after 4000 --resolution 80x120 --input-replay "$work/quarter.replay" \
        >"$work/$scene" 2>&1 </dev/null &
done
wait
for scene in tap key hud320x480 hud768x1024 rings norings shield end timeout; do
    ! grep -q Exception "$work/$scene"
    check "$scene-run" $? "$(grep -A3 Exception "$work/$scene" | head -8)"
done

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
failures = []

def rows(name):
    return [json.loads(l) for l in open("%s/%s" % (work, name), errors="replace") if l.startswith('{"observation"')]

def expect(ok, message):
    if not ok:
        failures.append(message)

played = rows("played")
target = [r for r in played if r["observation"] == "target"]
begun = [r for r in target if r["enabled"]]
expect(begun and begun[0]["seconds"] == 120 and begun[0]["clock"] == "02:00" and not begun[0]["running"],
       "the countdown stands at 2:00 until the first touch: %s" % begun[:1])
running = [r for r in target if r["running"]]
expect(running and running[0]["seconds"] <= 120 and target[-1]["seconds"] < 120,
       "the countdown runs after the first touch: %s ... %s" % (running[:1], target[-1:]))
scored = [r for r in target if r["score"] > 0]
expect(scored and scored[0]["streak"] == 1, "a pushed target block scores with streak 1: %s" % scored[:1])
expect(any(r["streak"] == 2 and r["score"] > scored[0]["score"] for r in target) if scored else False,
       "the second push raises the streak to 2: %s" % [(r["score"], r["streak"]) for r in target])
turns = [r for r in played if r["observation"] == "turn"]
expect(len(turns) == 2, "two turns booked: %s" % turns)

shield = rows("shield")
restored = [r for r in shield if r["observation"] == "restored"]
standing = [r for r in shield if r["observation"] == "standing"]
expect(restored and restored[0]["collapseFrames"] == 60 and not restored[0]["shield"] and restored[0]["enabled"]
       and restored[0]["state"] == 5,
       "with a shield the collapse waits 1 s, uses the shield and play goes on: %s" % restored)
if restored:
    after = [r["state"] for r in shield if r["observation"] == "state" and r["frame"] > restored[0]["frame"]]
    expect(standing and standing[0]["state"] == 5 and standing[0]["moved"] < 0.25 and after == [],
           "the restored tower stands 30 s: %s, states after %s" % (standing, after))

end = rows("end")
states = [r["state"] for r in end if r["observation"] == "state"]
knocked = [r for r in end if r["observation"] == "knocked"]
over = [r for r in end if r["observation"] == "targetOver"]
if knocked:
    fall = [r["state"] for r in end if r["observation"] == "state" and r["frame"] > knocked[0]["frame"]]
    expect(fall and fall[-3:] == [10, 11, 12] and all(s in (8, 10, 11, 12) for s in fall),
           "without a shield the game ends: %s" % fall)
expect(knocked and not knocked[0]["shield"], "no shield pending: %s" % knocked)
expect(over and over[0]["finalScore"] == over[0]["score"] > 0 and 0 < over[0]["finalTargetTime"] < 2,
       "the results hold the score and the minutes left: %s" % over)

timeout = rows("timeout")
clock_set = [r for r in timeout if r["observation"] == "clockSet"]
timed_out = [r for r in timeout if r["observation"] == "timedOut"]
expect(clock_set and timed_out and timed_out[0]["state"] == 10 and timed_out[0]["clock"] == "00:00"
       and 55 <= timed_out[0]["frame"] - clock_set[0]["frame"] <= 65,
       "one second later the rules hand the game over: %s %s" % (clock_set, timed_out))
if timed_out:
    later = [r for r in timeout if r["observation"] == "target" and r["frame"] > timed_out[0]["frame"]]
    expect(all(r["score"] == timed_out[0]["score"] and r["streak"] <= 1 for r in later),
           "no touch after the time-out scores: %s" % later)
    states = [r["state"] for r in timeout if r["observation"] == "state" and r["frame"] > timed_out[0]["frame"]]
    expect(states == [11, 12], "then GameOver and Results: %s" % states)
for name, frame in (("tap", 82), ("key", 61)):
    # The target cases' own panel lines (the in-game interface's cases log
    # theirs with the game state as well).
    panel = [r for r in rows(name) if r["observation"] == "panel" and "state" not in r]
    expect(len(panel) == 1 and panel[0]["open"] and panel[0]["timeScale"] == 0 and frame <= panel[0]["frame"] <= frame + 2,
           "%s: the pause panel opens once, from frame %d, with time stopped: %s" % (name, frame, panel))
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
check target-game $? "see above"

# 5 pixels in from the ring's left and right corners (rows from the top).
sky=140,189,237
regions="$(python3 - "$work/rings" <<'PY'
import json, sys
row = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation": "ringPoints"')]
p = row[0]["points"] if row else [0] * 8
xs = [(p[2 * k], p[2 * k + 1]) for k in range(4)]
left, right = min(xs), max(xs)
print("%d,%d,3,3 %d,%d,3,3" % (left[0] + 4, 480 - left[1] - 1, right[0] - 6, 480 - right[1] - 1))
PY
)"
set -- $regions
"$frame_check" region "$work/rings.png" 12 "$1!$sky" "$2!$sky"
check rings-drawn $? "regions $regions of the frame with rings"
"$frame_check" region "$work/norings.png" 12 "$1=$sky" "$2=$sky"
check sky-without-rings $? "regions $regions of the frame without rings"

# The HUD's regions, from the layout: panels are placed in units of a 480th
# of the screen height from their screen edge, texts where the player says.
# The panels are drawn pictures: their regions show something other than
# the sky, the texts white letters, banner 1's strip its orange.
for resolution in 320x480 768x1024; do
    python3 - "$work/hud$resolution" "$work/hud$resolution.png" "$here/../../support" <<'PY'
import json, sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[3])
import pictures
rows = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation": "hudRects"')]
if not rows:
    print("FAILED: no hudRects line")
    sys.exit(1)
r = rows[0]
shot = pictures.Picture(sys.argv[2])
w, h = r["width"], r["height"]
u = h / 480.0
sky = (140, 189, 237)
failures = []

def pixels(x0, x1, top, bottom):
    """The pixels of columns x0..x1 and rows top..bottom (from the top)."""
    return [shot.rgba(x, y)[:3] for y in range(int(top), int(max(top + 1, bottom))) for x in range(int(x0), int(max(x0 + 1, x1)))]

def not_sky(ps):
    return all(any(abs(p[k] - sky[k]) > 12 for k in range(3)) for p in ps)

def lettered(ps):
    return any(min(p) >= 225 for p in ps)

# The score panel alone (right of the history sprites), the score text on it.
if not not_sky(pixels(146 * u, 150 * u, (480 - 470) * u, (480 - 460) * u)):
    failures.append("the score panel is not drawn right of the history sprites")
sx, sy, sw, sh = r["score"]
if not lettered(pixels(sx, sx + sw, h - sy - sh, h - sy)):
    failures.append("no white letters of the score text %s" % r["score"])
cx, cy, cw, ch = r["clock"]
if not lettered(pixels(cx, cx + cw, h - cy - ch, h - cy)):
    failures.append("no white letters of the clock text %s" % r["clock"])
# The clock panel alone, below the text.
if not not_sky(pixels(w - 20 * u, w - 10 * u, (480 - 441) * u, (480 - 438) * u)):
    failures.append("the clock panel is not drawn below its text")
# Banner 1's strip across the middle: orange.
middle = pixels(w / 2 - 2, w / 2 + 3, h / 2 - 2, h / 2 + 3)
if not (not_sky(middle) and all(p[0] > p[2] + 60 and p[0] >= p[1] for p in middle)):
    failures.append("banner 1's orange strip is not across the middle: %s" % middle[:3])
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
    check "hud-$resolution" $? "see above"
done

finish vexil-target-game
