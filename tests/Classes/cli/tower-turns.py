#!/usr/bin/env python3
"""Plays turns of a classic game in the headless player through a touch
replay, the way a person aims: each run of the observer copy (VEXIL_OBSERVE
play) logs where on the screen the blocks lie at every frame of the pushing
and placing states; the next touch is aimed from that log and appended to
the replay, and the player runs again from the start (the runs are
repeatable, so the course up to the new touch is the same). A turn takes
three touches: a tap on the end of a layer's loosest block (the lowest
friction class: the block a player who feels the tower takes) selects it,
a tap on the end of the selected block pushes it out, a tap on the block hovering over the
tower drops it on top. A turn given in --hold holds its push finger for 12
frames first (the 9th held frame starts a drag; the block stays in) and
then pushes.

With --pull the turns take loose blocks (friction class 0; class 1 once no
layer shows one of class 0), and the
finger pulls the selected block out in place of the push tap: a long press
on its end, then out along the block by a block length and a half at
1.5 m/s (at most to the view's edge), held half a second and lifted; a
block that the view's edge left part-way out is pushed the rest of the way
by a tap on its end. With --resume the turns go on from a replay of
whole turns (one that stopped early, say). With --take the turns take the given blocks in order ("middle" or
"loose" of a layer, "loose" of any class) and push them out with a tap; the
last one is not placed: the tower is expected to fall, and the last run goes
on until the game has shown its results.

A run that aims the next touch ends as soon as its log shows what that
touch is aimed from (the frames before are the same in every run, so the
aim is the one a whole run would give); a run whose log never shows it goes
on to HORIZON frames past its last touch, as does the last run.

Usage: tower-turns.py VEXIL DATA WORK [--turns N] [--layers L,L,...]
           [--hold T,...] [--seed S] [--screenshot FILE] [--pull]
           [--take L:middle|loose,...] [--resume REPLAY]
Writes WORK/replay.txt and WORK/final (the last run's output) and prints
one JSON summary line; exit status 1 when a turn cannot be played (the
game stuck in a state), with the reason.
"""
import argparse
import json
import os
import subprocess
import sys

HEIGHT = 480        # the headless screen; replays are in points from the top left
HORIZON = 420       # frames a run goes on past its last touch
# A touch goes down a few frames after the frame it was aimed from: the
# state that takes it must hold in the frame before the touch arrives.
LEAD = 3
PUSHING, RETURNING, PLACING = 5, 6, 7


def run(args, replay, quit_after, name, extra_env=None, screenshot=None, until=None):
    """Runs the player on the replay to quit_after frames and answers its
    observation lines. With until (a test of the lines so far) the player is
    stopped once the test holds: what the next touch is aimed from is in."""
    path = os.path.join(args.work, "replay.txt")
    with open(path, "w") as f:
        f.write("\n".join(replay) + ("\n" if replay else ""))
    env = dict(os.environ, VEXIL_OBSERVE="play", VEXIL_TOWER_SEED=str(args.seed))
    env.update(extra_env or {})
    # Only the screenshot's frame is rasterised: the touches are aimed from
    # the observation lines, never from pixels.
    command = [args.vexil, "--data", args.data, "--headless", "--draw-screenshots-only", "--fixed-fps", "60",
               "--quit-after", str(quit_after)]
    if replay:
        command += ["--input-replay", path]
    if screenshot:
        command += ["--screenshot", screenshot]
    out = os.path.join(args.work, name)
    rows = []
    exceptions = []
    stopped = False
    with open(out, "w") as f:
        player = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  stdin=subprocess.DEVNULL, env=env, text=True, errors="replace")
        tested = -1
        for line in player.stdout:
            f.write(line)
            if "Exception" in line:
                exceptions.append(line)
            if not line.startswith('{"observation"'):
                continue
            try:
                row = json.loads(line)
            except ValueError:
                continue
            rows.append(row)
            # Tested every few frames: the tests walk all the lines.
            frame = row.get("frame", 0)
            if until is not None and frame >= tested + 8:
                tested = frame
                if until(rows):
                    stopped = True
                    player.kill()
                    break
        player.stdout.close()
        status = player.wait()
    if status != 0 and not stopped:
        fail("the player exited with %d in run %s" % (status, name))
    if exceptions:
        fail("an exception in run %s: %s" % (name, exceptions[:3]))
    return rows


def fail(reason):
    print(json.dumps({"summary": "stuck", "reason": reason}))
    sys.exit(1)


def point(x, y):
    return "%.2f %.2f" % (x, HEIGHT - y)


def tap(replay, frame, finger, x, y, hold=1):
    replay.append("%d touch down %d %s" % (frame, finger, point(x, y)))
    replay.append("%d touch up %d %s" % (frame + hold, finger, point(x, y)))


def pull_out(replay, frame, finger, ends, end):
    """A long press near the block's seen end, then the finger out along the
    block at 1.5 m/s for a block length and a half (or to the view's edge),
    held there half a second and lifted. Returns the frame of the lift."""
    near = (ends[0], ends[1]) if (ends[0], ends[1]) == end else (ends[3], ends[4])
    far = (ends[3], ends[4]) if near == (ends[0], ends[1]) else (ends[0], ends[1])
    span = ((near[0] - far[0]) ** 2 + (near[1] - far[1]) ** 2) ** 0.5
    if span < 1.0:
        return None
    # The ends are 1.46 from the middle: 2.92 apart.
    per_frame = 1.5 / 60.0 * span / 2.92
    d = ((near[0] - far[0]) / span, (near[1] - far[1]) / span)
    # Grab a little inside the end.
    x, y = near[0] - d[0] * 0.05 * span, near[1] - d[1] * 0.05 * span
    replay.append("%d touch down %d %s" % (frame, finger, point(x, y)))
    hold = 12
    f, at = frame + hold, (x, y)
    for k in range(1, int(1.5 * 2.95 / 1.5 * 60) + 1):
        q = (x + d[0] * per_frame * k, y + d[1] * per_frame * k)
        if not (1 <= q[0] <= 319 and 1 <= q[1] <= HEIGHT - 1):
            break
        f, at = frame + hold + k, q
        replay.append("%d touch move %d %s" % (f, finger, point(*at)))
    replay.append("%d touch up %d %s" % (f + 30, finger, point(*at)))
    return f + 30


def visible_end(aim, key):
    ends = aim.get(key)
    if not ends:
        return None
    for k in range(2):
        x, y, seen = ends[3 * k:3 * k + 3]
        if seen and 0 < x < 320 and 0 < y < HEIGHT:
            return x, y
    return None


def first(rows, kind, after, test):
    for r in rows:
        if r["observation"] == kind and r.get("frame", 0) > after and test(r):
            return r
    return None


def steady(rows, after, test, where):
    """The first aim line after the frame that passes the test and whose
    aimed point has moved less than half a pixel since the frame before:
    the camera has come to rest."""
    previous = None
    for r in rows:
        if r["observation"] != "aim" or r["frame"] <= after:
            continue
        p = test(r) and where(r)
        if p and previous and previous[0] == r["frame"] - 1 and abs(p[0] - previous[1][0]) < 0.5 \
                and abs(p[1] - previous[1][1]) < 0.5:
            return r, p
        previous = (r["frame"], p) if p else None
    return None, None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vexil")
    parser.add_argument("data")
    parser.add_argument("work")
    parser.add_argument("--turns", type=int, default=3)
    parser.add_argument("--layers", default="6,10,14")
    parser.add_argument("--hold", default="")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--screenshot")
    parser.add_argument("--pull", action="store_true")
    parser.add_argument("--take", default="")
    parser.add_argument("--resume", help="a replay of whole turns to go on from")
    args = parser.parse_args()
    takes = [(int(t.split(":")[0]), t.split(":")[1]) for t in args.take.split(",") if t]
    if takes:
        args.turns = len(takes)
    layers = [int(l) for l in args.layers.split(",")]
    holds = {int(t) for t in args.hold.split(",") if t}
    replay = []
    last = 0
    finger = 1
    runs = 0
    played = 0
    if args.resume:
        # Go on from the turns that a replay already plays: its touches
        # are kept, and the next turn starts when play is back in pushing
        # after its last placement.
        replay = [l for l in open(args.resume).read().splitlines() if l.strip()]
        finger = max(int(l.split()[3]) for l in replay) + 1
        rows = run(args, replay, int(replay[-1].split()[0]) + HORIZON, "run0")
        booked = [t for t in rows if t["observation"] == "turn"]
        if not booked:
            fail("the replay to go on from books no placement")
        played = booked[-1]["turn"]
        back = first(rows, "state", booked[-1]["frame"] - 1, lambda s: s["state"] == PUSHING)
        if not back:
            fail("the replay to go on from does not return to pushing after its last placement")
        last = back["frame"]
    else:
        rows = run(args, replay, 100, "run0")
    def aim_select(rows, turn, last, wanted_only=False):
        """The select tap's aim for the turn: (aim line, layer, point) of the
        first candidate layer with a steady frame of the browsing state, or
        None; with wanted_only the wanted layer alone is looked at."""
        wanted = layers[(turn - 1) % len(layers)]
        which = "loose"
        if takes:
            wanted, which = takes[turn - 1]
        # Select: the loosest block of the wanted layer (or the nearest
        # layer whose loosest block shows an end) once the camera stands.
        nearby = [wanted + d for d in (1, -1, 2, -2, 3, -3)]
        if args.pull:
            # Pulls take loose blocks only: any layer that still shows one.
            nearby += sorted(range(1, 16), key=lambda l: (abs(l - wanted), l))
        # Pulls take the loosest class that any layer still shows: class 0
        # while there is one, then class 1.
        candidates = [(layer, 0) for layer in [wanted] + nearby] + [(layer, 1) for layer in [wanted] + nearby] \
            if args.pull else [(layer, 3) for layer in [wanted] + ([] if takes else nearby)]
        for layer, loosest in candidates[:1] if wanted_only else candidates:
            if which == "middle":
                r, p = steady(rows, last + 2, lambda a: a["state"] == PUSHING and a["push"] == 0
                              and 1 <= layer <= min(15, a["top"] - 2), lambda a: visible_end(a, "ends%d" % layer))
            else:
                r, p = steady(rows, last + 2, lambda a: a["state"] == PUSHING and a["push"] == 0
                              and 1 <= layer <= min(15, a["top"] - 2)
                              and 0 <= a["looseClass"][layer] <= loosest,
                              lambda a: visible_end(a, "looseEnds%d" % layer))
            if r:
                return r, layer, p
        return None

    def aim_push(rows, last, block):
        return steady(rows, last + 2, lambda a: a["state"] == PUSHING and a["push"] == 1
                      and a["selected"] == block, lambda a: visible_end(a, "selectedEnds"))

    def aim_place(rows, last):
        return steady(rows, last + 2, lambda a: a["state"] == PLACING and a["placer"] == 0 and "placed" in a,
                      lambda a: a["placed"][:2])

    def placed(rows, turn, last):
        """The turn's booked placement and the first pushing state after it."""
        booked = first(rows, "turn", last, lambda t: t["turn"] == turn)
        back = booked and first(rows, "state", booked["frame"] - 1, lambda s: s["state"] == PUSHING)
        return booked, back

    for turn in range(played + 1, args.turns + 1):
        which = takes[turn - 1][1] if takes else "loose"
        aim = aim_select(rows, turn, last)
        if not aim:
            fail("turn %d: no steady frame of the browsing state shows the %s block's end" % (turn, which))
        r, layer, (x, y) = aim
        block = r["middles" if which == "middle" else "loose"][layer]
        tap(replay, r["frame"] + LEAD, finger, x, y)
        finger += 1
        last = r["frame"] + LEAD + 1
        selected_at = last
        rows = run(args, replay, last + HORIZON, "run%d" % (runs := runs + 1),
                   until=lambda rows: aim_push(rows, selected_at, block)[0] is not None)
        pushes = [p for p in (turn in holds and [True, False] or [False])]
        final_take = takes and turn == len(takes)
        for k, held in enumerate(pushes):
            r, p = aim_push(rows, last, block)
            if not r:
                fail("turn %d: block %d was not selected with an end in view" % (turn, block))
            x, y = p
            if args.pull:
                last = pull_out(replay, r["frame"] + LEAD, finger, r["selectedEnds"], p)
                if last is None:
                    fail("turn %d: block %d shows no length to pull along" % (turn, block))
            else:
                tap(replay, r["frame"] + LEAD, finger, x, y, hold=12 if held else 2)
                last = r["frame"] + LEAD + (12 if held else 2)
            finger += 1
            if final_take and not args.pull and k == len(pushes) - 1:
                # The last block taken: the final run plays the same touches.
                break
            # What the next touch is aimed from: the next push, or, after the
            # last push, the hovering block (a pull looks at the whole run:
            # whether the block went out).
            pushed_at = last
            if k < len(pushes) - 1:
                until = lambda rows: aim_push(rows, pushed_at, block)[0] is not None
            elif args.pull:
                until = None
            else:
                until = lambda rows: aim_place(rows, pushed_at)[0] is not None
            rows = run(args, replay, last + HORIZON, "run%d" % (runs := runs + 1), until=until)
        # A pull that the view's edge cut short leaves the block part-way
        # out and selected: the player pushes it the rest of the way with a
        # tap on its end.
        if args.pull and not first(rows, "state", last - 1, lambda s: s["state"] == RETURNING):
            r, p = aim_push(rows, last, block)
            if r:
                # A little in from the end: the end itself may lie over the
                # block of the layer above or below.
                e = r["selectedEnds"]
                other = (e[3], e[4]) if (e[0], e[1]) == p else (e[0], e[1])
                x, y = p[0] + (other[0] - p[0]) * 0.1, p[1] + (other[1] - p[1]) * 0.1
                tap(replay, r["frame"] + LEAD, finger, x, y, hold=2)
                last = r["frame"] + LEAD + 2
                finger += 1
                rows = run(args, replay, last + HORIZON, "run%d" % (runs := runs + 1))
        if final_take:
            # The last block taken: the tower falls and the game shows its
            # results; nothing is placed.
            break
        # Place: once the block hovers over the tower and the camera stands.
        r, p = aim_place(rows, last)
        if not r:
            states = [(s["frame"], s["state"]) for s in rows if s["observation"] == "state" and s["frame"] > last - 2]
            fail("turn %d: block %d did not reach the placing state (states after the push %s)"
                 % (turn, block, states))
        x, y = p
        tap(replay, r["frame"] + LEAD, finger, x, y)
        finger += 1
        last = r["frame"] + LEAD + 1
        placed_at, this_turn = last, turn

        def booked_and_next(rows):
            booked, back = placed(rows, this_turn, placed_at)
            return back and (this_turn == args.turns or aim_select(rows, this_turn + 1, back["frame"], True))
        rows = run(args, replay, last + HORIZON, "run%d" % (runs := runs + 1), until=booked_and_next)
        booked, back = placed(rows, turn, last)
        if not booked:
            fail("turn %d: the placement of block %d was not booked" % (turn, block))
        if not back:
            fail("turn %d: the game did not return to pushing after the placement" % turn)
        last = back["frame"]
    end = last + (HORIZON if takes else 120)
    rows = run(args, replay, end, "final", screenshot=args.screenshot)
    print(json.dumps({"summary": "played", "turns": args.turns, "runs": runs + 2, "lastFrame": end}))


if __name__ == "__main__":
    main()
