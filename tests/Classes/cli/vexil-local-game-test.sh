#!/usr/bin/env bash
# A local game of three players (game type 32) in the headless player with a
# touch replay: each turn shows the player's name and waits for a tap (the
# replay's taps are aimed from the run before, as a person taps once the
# name shows); the first player takes a turn (scripted push and drop, the
# tower settles); the second and the third each see a top block knocked
# off, and 4 s after the collapse's wait began the player whose turn it was
# has left the game and the tower stands again as it stood at that turn's
# start; the last one left wins, named on the results menu. Screenshots of
# a name shown and of the results, their text and panel checked on the
# pixels (local-game-checks.py). A game of one player that falls on its
# second turn ends without a winner, and the results menu says so.
# The results panel is compared with its rasterised picture in ART.
# Usage: vexil-local-game-test.sh VEXIL DATA_FOLDER ART
set -u
vexil="$1"
data="$2"
art="$3"
here="$(dirname "$0")"
. "$here/checks.sh"

run() { # name quit-after [screenshot]: a game of $players with the taps of $replay
    local name="$1" quit="$2"
    local shot=()
    [ $# -ge 3 ] && shot=(--screenshot "$3")
    env VEXIL_OBSERVE=play VEXIL_LOCAL_GAME="$players" VEXIL_PLAY_AIM=0 "$vexil" --data "$data" --headless \
        --draw-screenshots-only --fixed-fps 60 --quit-after "$quit" --input-replay "$replay" "${shot[@]}" \
        >"$work/$name" 2>&1 </dev/null
    check "$name-status" $? "exit status: $(tail -20 "$work/$name")"
    ! grep -q 'Exception' "$work/$name"
    check "$name-no-exception" $? "$(grep -A3 Exception "$work/$name" | head -8)"
}

# Each name waits for a tap: run until the next name shows, tap 3 frames
# later, run again (the runs are repeatable). A name shows within about 400
# frames of the tap before it, and the results as soon after the last one
# (a settling that waited out its 10 s limit still fits): each run goes
# 900 frames past the last tap. Sets $replay, $taps (the names tapped
# away), $last (the last tap's frame) and $final (the last run's log, its
# last frame in $final.png).
margin=900
play() { # tag
    replay="$work/$1.replay"
    : >"$replay"
    taps=0
    last=0
    local attempt next
    for attempt in 1 2 3 4; do
        run "$1-run$attempt" $((last + margin)) "$work/$1-run$attempt.png"
        next="$(python3 - "$work/$1-run$attempt" "$taps" <<'PY'
import json, sys
shown = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation": "turnShown"')]
taps = int(sys.argv[2])
print(shown[taps]["frame"] if len(shown) > taps else "")
PY
)"
        [ -z "$next" ] && break
        taps=$((taps + 1))
        last=$((next + 3))
        printf '%d touch down %d 160 240\n%d touch up %d 160 240\n' "$last" "$taps" $((last + 1)) "$taps" >>"$replay"
    done
    final="$work/$1-run$attempt"
}

players=Ann,Bea,Cid
play three
check three-names-tapped "$([ "$taps" -eq 3 ]; echo $?)" "names tapped away: $taps"

python3 - "$final" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation"')]
failures = []

def of(kind):
    return [r for r in rows if r["observation"] == kind]

def expect(ok, message):
    if not ok:
        failures.append(message)

shown = of("turnShown")
taken = of("turnTaken")
expect([(s["player"], s["name"], s["in"]) for s in shown] == [(0, "Ann", "012"), (1, "Bea", "012"), (2, "Cid", "02")],
       "the names of the turns, each with the players still in: %s" % shown)
# A name stays until the tap (3 frames after it showed, up in the frame after).
expect(len(taken) == 3 and all(t["frame"] - s["frame"] in (4, 5) for s, t in zip(shown, taken)),
       "each name stays until its tap: %s %s" % (shown, taken))
messages = [(r["frame"], r["call"]) for r in of("hud") if r["call"].startswith("ShowMessage")]
expect([c for _, c in messages] == ["ShowMessage:Ann", "ShowMessage:Bea", "ShowMessage:Cid"],
       "the info display shows each name: %s" % messages)
settled = of("settled")
expect(len(settled) == 1 and settled[0]["player"] == 0, "the first player's move settles: %s" % settled)
expect(shown[1]["top"] == 18 and len(shown) > 1, "a block was placed on the new layer before Bea's turn: %s" % shown)
# In state 4 the stack sways by min(3, |wobble|): each sprite stands
# sine(phase) x that amplitude from its rest (the wobble of this frame or
# the last, as the interface ran before or after the observer; it sees a new
# state in the frame after the observer has logged it).
sway = [r for r in of("sway") if r["state"] == 4][1:]
expect(len(sway) > 10 and all(r["shown"] == [True] * 4 for r in sway), "the stack shows while settling: %s" % sway[:2])
def fits(r, wobble):
    a = min(3.0, abs(wobble))
    return all(abs(o - s * a) < 0.01 for o, s in zip(r["offsets"], r["sines"]))
bad = [r for r in sway if not (fits(r, r["wobble"]) or fits(r, r["lastWobble"]))]
expect(not bad, "offsets of sine(phase) x min(3, |wobble|): %s" % bad[:3])
expect(any(max(abs(o) for o in r["offsets"]) > 0.05 for r in sway), "the stack moves: %s" % sway[:3])
after = [r for r in of("sway") if r["state"] != 4]
expect(len(after) == 2 and after[1]["shown"] == [False] * 4, "hidden once the tower has settled: %s" % after)
eliminated = of("eliminated")
expect(len(eliminated) == 2, "two collapses decided: %s" % eliminated)
for e, player_in, state in zip(eliminated, ["02", "0"], [3, 11]):
    # The wait adds each frame's 1/60 s and decides once it passes 4 s.
    expect(240 <= e["after"] <= 242, "decided 4 s after the collapse: %s" % e)
    expect(e["in"] == player_in and e["state"] == state, "the player whose turn it was left: %s" % e)
expect(eliminated and eliminated[0]["stands"] and eliminated[0]["top"] == eliminated[0]["startTop"]
       and abs(eliminated[0]["gravity"] + 9.81) < 1e-4,
       "the tower restored as the turn began, gravity normal: %s" % eliminated[:1])
restored = of("restored")
expect(restored and restored[0]["stands"], "the restored tower still stands a second later: %s" % restored[:1])
winner = of("winner")
expect(winner and winner[0]["order"] == [0, 2, 1, 0] and winner[0]["name"] == "Ann",
       "Ann is left and wins, Cid second, Bea third: %s" % winner)
states = [r["state"] for r in of("state")]
expect(states[-2:] == [11, 12], "the game ends in the results: %s" % states[-6:])
# Settling ends once the tower's wobble has died down after its preset, a
# few seconds of game time, not at its 10 s limit.
changes = of("state")
settles = [(a["frame"], b["frame"]) for a, b in zip(changes, changes[1:]) if a["state"] == 4]
expect(settles and all(b - a < 360 for a, b in settles), "each settling ends within 6 s: %s" % settles)
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
check local-game-course $? "see above"

# Screenshots: a name shown (before its tap), and the results, the last
# run's last frame.
first="$(python3 -c 'import json,sys; print([json.loads(l) for l in open(sys.argv[1]) if "\"turnShown\"" in l][1]["frame"] + 2)' "$final")"
run name-shot "$first" "$work/name.png"
test -s "$work/name.png"
check name-screenshot $? "no screenshot of the name"
python3 "$here/local-game-checks.py" name "$work/name-shot" "$work/name.png"
check name-drawn $? "see above"
test -s "$final.png"
check results-screenshot $? "no screenshot of the results"
python3 "$here/local-game-checks.py" results "$final" "$final.png" "$art"
check winner-drawn $? "see above"

# One player alone: the first turn is played, the second sees the tower
# fall, and nobody is left to win: the results menu says so.
players=Ann
play alone
check two-names-tapped "$([ "$taps" -eq 2 ]; echo $?)" "names tapped away: $taps"
python3 - "$final" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], errors="replace") if l.startswith('{"observation"')]
winner = [r for r in rows if r["observation"] == "winner"]
ok = (len(winner) == 1 and winner[0]["order"][0] == -1 and winner[0]["menuName"] == "No winner"
      and winner[0]["menuNameShown"])
if not ok:
    print("FAILED: a game nobody won names no winner on the results menu: %s" % winner)
sys.exit(0 if ok else 1)
PY
check no-winner $? "see above"

finish vexil-local-game
