#!/usr/bin/env python3
"""How the tower answers a finger, played as a player plays it: seeded runs
of the game's level (its copy with the pose probe) in the headless player,
driven only by --input-replay. For each seed a first run logs where the
main camera shows every block once the intro camera has stopped; for each
block of the chosen layers whose end the camera shows, a second run taps it
(the game selects it and frames the camera on it) and logs where its end now
is; then, per finger speed, a run taps it, long-presses its end and drags
the finger out along the block at that speed (drag mode), or taps its end
three times (tap mode); bad mode ends drags badly (the finger lifts outside
the view, a second finger lands) and taps a block that the game has already
taken out. The probe's lines at quit tell how far each
block moved and sank.

A block is out when it moved at least 90 % of its length or the game took it
out of its layer; the tower stood when no other block sank more than half a
block height; the tower moved when another block moved at least 1 cm.

  pull-sweep.py VEXIL DATA [--seeds 1-3] [--layers 2-14] [--speeds 0.3,0.9,1.5]
                [--mode drag|tap|bad|taps] [--classes 0,1,2,3] [--jobs 3] [--list]
                [--front-end [--profile FILE]] [--framing FRAMES]

With --front-end DATA is the shipped game with the pose probe: each run
starts at the main menu and taps into a classic game, with a fresh profile
(the first game, its tutorial on) or the one --profile gives. --framing sets
the frames from the selecting tap to the finger on the end (a quick player
lands while the camera still turns). Taps mode checks that no tap is lost,
bad mode that every bad ending lets the block go cleanly; either fails on
any problem.

prints one line per run with --list, and the table class x speed -> out %,
stood %, moved % (the tower moved). Every run fails that leaves a block
riding on a body that its layer's record no longer knows of.
"""
import argparse
import concurrent.futures
import hashlib
import os
import pickle
import re
import subprocess
import sys
import shutil
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import replay_taps  # noqa: E402

VIEW = (160, 240)  # pixels are not looked at; touches are whole pixels, so not smaller
POINTS = VIEW  # replays are in the view's points (y down), the probe logs y up
START = 300  # frames until the intro camera has stopped
FRAMING = 120  # frames for the camera to frame a selected block
SETTLE = 60  # frames between a drag's lift and what follows
CACHE = None  # the folder of earlier runs (--cache)
FRONT_END = False  # into play through the front end (--front-end)
PLAY_OFFSET = replay_taps.PLAY_OFFSET  # frames from start-up to play that way
PROFILE = None  # the profile file each run starts from (--profile)
EXTRA = []  # more options for the player (callers that import this file)
HALF_HEIGHT = 0.3 * 0.9833  # half a block height
LENGTH = 3 * 0.9833

BLOCK = re.compile(r"^probe block (\d+) layer (-?\d+) class (\d+) moved (\S+) sank (\S+) at (\S+) (\S+) (\S+) "
                   r"along (\S+) (\S+) (\S+)(?: screen (\S+) (\S+) ends (\S+) (\S+) (\S+) (\S+) (\S+) (\S+)"
                   r" out (\S+) (\S+) (\S+) (\S+))?")
PLAY = re.compile(r"^probe play state (-?\d+) push (-?\d+) dragging (-?\d+) layers (\d+) selected (-?\d+) joined (\d)")


def run(vexil, data, seed, frames, replay, work, name, fresh=False):
    """One run of the player; with a cache folder (--cache) a run of the same
    seed, frames and replay is answered from an earlier one (the player
    repeats itself exactly), unless fresh."""
    key = None
    if CACHE and not fresh:
        what = (vexil, data, seed, frames, replay, FRONT_END, PROFILE)
        key = os.path.join(CACHE, hashlib.sha1(repr(what).encode()).hexdigest())
        if os.path.exists(key):
            with open(key, "rb") as f:
                return pickle.load(f)
    result = play(vexil, data, seed, frames, replay, work, name)
    if key:
        with open(key + ".part", "wb") as f:
            pickle.dump(result, f)
        os.replace(key + ".part", key)
    return result


def into_play(replay, frames):
    """With --front-end: the lines that take a player from the main menu into
    a classic game (replay_taps.into_play), then the replay's own lines
    moved by the frames that way takes; and the frames, moved the same."""
    if not FRONT_END:
        return replay, frames
    lines = replay_taps.into_play(VIEW)
    for line in replay:
        frame, rest = line.split(" ", 1)
        lines.append("%d %s" % (int(frame) + PLAY_OFFSET, rest))
    return lines, frames + PLAY_OFFSET


def play(vexil, data, seed, frames, replay, work, name):
    replay, frames = into_play(replay, frames)
    path = os.path.join(work, name + ".replay")
    with open(path, "w") as f:
        f.write("\n".join(replay) + "\n")
    # Each run keeps its preferences and saves in a folder of its own; with
    # --profile, it starts from that profile.
    home = os.path.join(work, name + ".home")
    if PROFILE:
        local = os.path.join(home, "data", "vexil", "Documents", "Local")
        os.makedirs(local, exist_ok=True)
        shutil.copyfile(PROFILE, os.path.join(local, "Profile.dat"))
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"))
    # Nothing drawn is looked at but the screenshots: no other frame is
    # rasterised.
    out = subprocess.run([vexil, "--data", data, "--headless", "--draw-screenshots-only", "--fixed-fps", "60",
                          "--seed", str(seed), "--resolution", "%dx%d" % VIEW, "--quit-after", str(frames),
                          "--input-replay", path]
                         + [a.replace("{name}", os.path.join(work, name)) for a in EXTRA],
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
    blocks, play, pose = {}, None, None
    for line in out.stdout.splitlines():
        m = re.search(r"pose hash ([0-9a-f]+)", line)
        if m:
            pose = m.group(1)
        m = BLOCK.match(line)
        if m:
            g = m.groups()
            b = {"index": int(g[0]), "layer": int(g[1]), "class": int(g[2]), "moved": float(g[3]),
                 "sank": float(g[4]), "at": tuple(map(float, g[5:8])), "along": tuple(map(float, g[8:11]))}
            if g[11] is not None:
                v = list(map(float, g[11:]))
                b["screen"] = (v[0], v[1])
                b["ends"] = [(v[2], v[3], v[4]), (v[5], v[6], v[7])]
                b["outs"] = [(v[8], v[9]), (v[10], v[11])]
            m = re.search(r" gravity (\d) drag (\S+)$", line)
            if m:
                b["gravity"], b["drag"] = m.group(1) == "1", float(m.group(2))
            m = re.search(r" carried (\d) fused (\d) ", line)
            if m:
                b["carried"], b["fused"] = m.group(1) == "1", m.group(2) == "1"
            blocks[b["index"]] = b
        m = PLAY.match(line)
        if m:
            play = tuple(int(x) for x in m.groups())
    # A block left riding on a body that its layer's record no longer
    # knows of stays welded there for the rest of the game.
    stuck = [i for i, b in blocks.items() if b.get("carried") and not b.get("fused")]
    tail = out.stdout[-400:] + ("\nblocks carried by a body that no layer record knows: %s" % stuck if stuck else "")
    return {"status": out.returncode, "blocks": blocks, "play": play, "pose": pose,
            "error": "Exception" in out.stdout or bool(stuck), "tail": tail}


def point(p):
    """A probe pixel (y up) as a replay point (y down, in points)."""
    return "%.2f %.2f" % (p[0] * POINTS[0] / VIEW[0], POINTS[1] - p[1] * POINTS[1] / VIEW[1])


def on_screen(p):
    return 1 <= p[0] <= VIEW[0] - 1 and 1 <= p[1] <= VIEW[1] - 1


def near_end(block):
    """The end the camera sees (the nearer one), its index 0 or 1."""
    return 0 if block["ends"][0][2] < block["ends"][1][2] else 1


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def tap(frame, p, finger=1):
    return ["%d touch down %d %s" % (frame, finger, point(p)), "%d touch up %d %s" % (frame + 1, finger, point(p))]


def select_replay(block):
    """A tap on the block's near end: its middle may lie behind the layer
    above, seen from above."""
    return tap(START, lerp(block["screen"], block["ends"][near_end(block)], 0.95))


def grab_point(framed, e=None):
    """1.42 of the 1.475 half-length out towards the end e (the near end by
    default): an end grab."""
    e = near_end(framed) if e is None else e
    return lerp(framed["screen"], framed["ends"][e], 1.42 / (LENGTH / 2)), e


def inside(p, margin=1.0):
    return (min(max(p[0], margin), VIEW[0] - margin), min(max(p[1], margin), VIEW[1] - margin))


def drag_lines(start, framed, e, speed):
    """A long press on the block's end e, then the finger out along the
    block at the speed (the block's own scale on the screen turns metres
    into pixels), for a block length and a half or until the finger reaches
    the view's edge; it holds there half a second and lifts. Returns the
    lines and the frame after the lift."""
    p0, _ = grab_point(framed, e)
    centre, end = framed["screen"], framed["ends"][e]
    span = ((end[0] - centre[0]) ** 2 + (end[1] - centre[1]) ** 2) ** 0.5
    per_metre = span / (LENGTH / 2)
    direction = ((end[0] - centre[0]) / span, (end[1] - centre[1]) / span)
    lines = ["%d touch down 1 %s" % (start, point(p0))]
    hold = 12  # a long press: the drag begins after 8 held frames
    frames = int(1.5 * LENGTH / speed * 60)
    p = p0
    for k in range(1, frames + 1):
        travelled = speed * k / 60.0 * per_metre
        q = (p0[0] + direction[0] * travelled, p0[1] + direction[1] * travelled)
        if inside(q) != q:
            break
        p = q
        lines.append("%d touch move 1 %s" % (start + hold + k, point(p)))
    up = start + hold + k + 30
    lines.append("%d touch up 1 %s" % (up, point(p)))
    return lines, up + 1


def drag_replay(block, framed, speed, again=None):
    """Select the block, then drag its near end out; with again (the block as
    the probe saw it after that drag), a second drag from where it lies."""
    e = near_end(framed)
    lines, after = drag_lines(START + FRAMING, framed, e, speed)
    lines = select_replay(block) + lines
    if again is not None:
        more, after = drag_lines(after + SETTLE, again, e, speed)
        lines += more
    return lines, after + SETTLE


def bad_replay(block, framed, case):
    """Bad input during a drag of the block's near end: the finger leaves
    the view, stays out there a while (the drag holds the block at the
    view's edge) and lifts there ("leaves"), or a second finger lands and
    both lift ("second")."""
    p0, _ = grab_point(framed)
    down = START + FRAMING
    lines = select_replay(block) + ["%d touch down 1 %s" % (down, point(p0))]
    if case == "leaves":
        outside = "%.2f %.2f" % (-VIEW[0] / 4.0, -VIEW[1] / 8.0)
        lines += ["%d touch move 1 %s" % (down + 14, outside), "%d touch up 1 %s" % (down + 40, outside)]
    else:
        lines += ["%d touch down 2 %s" % (down + 16, point((VIEW[0] / 2.0, VIEW[1] / 6.0))),
                  "%d touch up 1 %s" % (down + 20, point(p0)),
                  "%d touch up 2 %s" % (down + 30, point((VIEW[0] / 2.0, VIEW[1] / 6.0)))]
    return lines, down + 60


def push_replay(block, framed):
    """Select the block and push it once with a short tap on its end."""
    p0, _ = grab_point(framed)
    return select_replay(block) + tap(START + FRAMING, p0), START + FRAMING + 2


def taken_runs(vexil, data, seed, block, framed, work, name):
    """A tap on a block that the game has already taken out: pushed out by
    one tap, the block is carried away from the tower (the returning state),
    and the finger taps it there. Returns the run with that tap and the same
    run without it, both quitting at the same frame; None when the push did
    not take the block out."""
    lines, after = push_replay(block, framed)
    for wait in range(6, 60, 6):
        seen = run(vexil, data, seed, after + wait, lines, work, "%s-look-%d" % (name, wait))
        me = seen["blocks"].get(block["index"])
        if seen["play"] is not None and seen["play"][0] == 6 and me is not None and "screen" in me \
                and on_screen(me["screen"]):
            frame = after + wait + 1
            end = frame + 120
            tapped = run(vexil, data, seed, end, lines + tap(frame, me["screen"], 2), work, name + "-tapped")
            untouched = run(vexil, data, seed, end, lines, work, name + "-untouched")
            return tapped, untouched
    return None


TAP_CASES = {1.0: "framing", 2.0: "click", 3.0: "far-end", 4.0: "sky"}


def taps_replay(block, framed, case):
    """A tap that must not be lost, after the tap that selects the block:
    "framing", a second tap on its near end while the camera still frames
    it; "click", a click of 3 frames (0.05 s) on its near end once framed;
    "far-end", a tap on its other end once framed (it pushes from there);
    "sky", a finger that goes down on the sky beside the tower and drags
    onto the block's near end, where it lifts (the view turns; no block
    moves, nothing is held)."""
    lines = select_replay(block)
    if case == "framing":
        p0, _ = grab_point(framed)
        return lines + tap(START + 6, p0), START + FRAMING + 60
    frame = START + FRAMING
    if case == "click":
        p0, _ = grab_point(framed)
        lines += ["%d touch down 1 %s" % (frame, point(p0)), "%d touch up 1 %s" % (frame + 3, point(p0))]
    elif case == "far-end":
        p1, _ = grab_point(framed, 1 - near_end(framed))
        lines += tap(frame, p1)
    else:
        p0, _ = grab_point(framed)
        sky = (2.0, VIEW[1] - 2.0)
        lines.append("%d touch down 1 %s" % (frame, point(sky)))
        for k in range(1, 21):
            lines.append("%d touch move 1 %s" % (frame + k, point(lerp(sky, p0, k / 20.0))))
        lines.append("%d touch up 1 %s" % (frame + 24, point(p0)))
    return lines, frame + 120


def tap_replay(block, framed):
    p0, _ = grab_point(framed)
    lines = select_replay(block)
    frame = START + FRAMING
    for _ in range(3):
        lines += tap(frame, p0)
        frame += 40
    return lines, frame + 120


def tap_taken(case, block, framed, me, r):
    """Whether the tap of a taps case was taken, and what was seen."""
    play = r["play"]
    moved = dist(me["at"], framed["at"])
    seen = "play %s, the block moved %.3f" % (play, moved)
    let_go = play is not None and play[2] == -1 and play[5] == 0
    if case == "sky":
        # The drag from the sky turns the view: the block stays where it
        # was, held by nothing, with its gravity and drag.
        return (let_go and moved < 0.01 and me.get("gravity") == framed.get("gravity")
                and me.get("drag") == framed.get("drag")), seen + ", gravity %s drag %s" % (
                    me.get("gravity"), me.get("drag"))
    out = me["layer"] != block["layer"]
    # The push moved the block (or took it out), and the block was not let
    # go of for another.
    pushed = out or (moved >= 0.005 and play is not None and play[4] == block["index"])
    if case == "far-end" and not out:
        # Which way it went along its length: towards the near end is a
        # push from the far one.
        sign = 1.0 if near_end(framed) == 0 else -1.0
        along = sum(sign * a * (x - y) for a, x, y in zip(framed["along"], me["at"], framed["at"]))
        seen += ", %.3f along its length towards the near end" % along
    return pushed and let_go, seen


def dist(a, b):
    return sum((x - y) ** 2 for x, y in zip(a, b)) ** 0.5


def main():
    global CACHE, FRONT_END, PROFILE, FRAMING
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("vexil")
    parser.add_argument("data")
    parser.add_argument("--seeds", default="1-3")
    parser.add_argument("--layers", default="2-14")
    parser.add_argument("--speeds", default="0.3,0.9,1.5")
    parser.add_argument("--classes", default="0,1,2,3")
    parser.add_argument("--mode", choices=("drag", "tap", "bad", "taps"), default="drag",
                        help="bad: a drag whose finger leaves the view and lifts there, and one joined by a "
                             "second finger (speeds 1 and 2); each must end with the block let go, its gravity and "
                             "drag given back; and "
                             "a tap on the block once the game has taken it out (speed 3), which must change "
                             "nothing; taps: the taps that must not be lost (speeds 1 to 4: a second tap while the "
                             "camera frames the block, a 0.05 s click, a tap on its other end, a drag from the sky "
                             "onto it), each listed with whether the tap was taken")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--repeat", action="store_true",
                        help="run the first pull twice: both runs must end in one pose hash")
    parser.add_argument("--blocks", type=int, default=0, help="at most this many blocks a seed (0: all)")
    parser.add_argument("--require", action="append", default=[], metavar="METRIC[:CLASS]OP PERCENT",
                        help="e.g. out:0>=90, stood>=95, resist:3>=80, out:3<=50; exit 1 unless each holds "
                             "(resist: the block stayed, or the tower moved with it)")
    parser.add_argument("--cache", metavar="FOLDER",
                        help="keep each run's result here and answer a run of the same seed, frames and replay "
                             "from it: sweeps that share seeds share their view and framing runs (a folder for "
                             "one build: nothing tells a result of another player or data apart)")
    parser.add_argument("--front-end", action="store_true",
                        help="DATA is the shipped game with the pose probe: every run starts at the main menu and "
                             "taps into a classic game, with a fresh profile (its first game has the tutorial) "
                             "unless --profile gives one")
    parser.add_argument("--profile", metavar="FILE", help="the profile file each run starts from")
    parser.add_argument("--framing", type=int, default=FRAMING,
                        help="frames from the tap that selects a block to the finger on its end (default %d: the "
                             "camera has framed the block; fewer: a quick player's finger lands while it turns)"
                        % FRAMING)
    args = parser.parse_args()
    FRAMING = args.framing
    FRONT_END = args.front_end
    PROFILE = os.path.abspath(args.profile) if args.profile else None
    if args.cache:
        os.makedirs(args.cache, exist_ok=True)
        CACHE = args.cache
    first, last = (int(x) for x in args.seeds.split("-"))
    low, high = (int(x) for x in args.layers.split("-"))
    speeds = [float(s) for s in args.speeds.split(",")] if args.mode == "drag" else [0.0]
    if args.mode == "bad":
        speeds = [1.0, 2.0, 3.0]  # the three cases, in the speed column
    if args.mode == "taps":
        speeds = sorted(TAP_CASES)
    classes = {int(c) for c in args.classes.split(",")}
    work = tempfile.mkdtemp(prefix="pull-sweep-")
    pool = concurrent.futures.ThreadPoolExecutor(args.jobs)
    problems = []

    # Where the blocks are once the intro has stopped, per seed.
    seeds = list(range(first, last + 1))
    views = dict(zip(seeds, pool.map(lambda s: run(args.vexil, args.data, s, START, [], work, "view-%d" % s), seeds)))
    chosen = []
    for seed, view in sorted(views.items()):
        if view["status"] != 0 or not view["blocks"]:
            problems.append("seed %d: no view (exit %d) %s" % (seed, view["status"], view["tail"]))
            continue
        for b in view["blocks"].values():
            # Framing a block keeps the camera's yaw: a block seen side-on
            # now stays side-on.
            if low <= b["layer"] <= high and b["class"] in classes and "screen" in b and on_screen(b["screen"]) \
                    and on_screen(b["ends"][near_end(b)][:2]) and abs(b["ends"][0][2] - b["ends"][1][2]) >= 1.0:
                chosen.append((seed, b))

    if args.blocks:
        # Twice as many as wanted: a tap on a block that another hides selects that one.
        kept = []
        for seed in seeds:
            kept += sorted((c for c in chosen if c[0] == seed), key=lambda c: c[1]["index"])[:2 * args.blocks]
        chosen = kept

    # Where each chosen block's end is once the camera framed it.
    def frame(job):
        seed, b = job
        r = run(args.vexil, args.data, seed, START + FRAMING, select_replay(b), work, "frame-%d-%d" % (seed, b["index"]))
        return seed, b, r
    def framings():
        """The framing runs in the chosen order, a batch of at most --jobs at
        a time; with --blocks, a batch holds no more of a seed's blocks than
        that seed still wants (most framings find their block: a batch of
        more would start players whose block is not used), and none once it
        has enough framed."""
        pending = list(chosen)
        while pending:
            if not args.blocks:
                batch, pending = pending[:args.jobs], pending[args.jobs:]
            else:
                # A seed's blocks left out of this batch stay pending: a
                # block of the batch that another hides frames nothing.
                wanted = {seed: args.blocks - sum(1 for other in framed if other[0] == seed) for seed in seeds}
                pending = [c for c in pending if wanted[c[0]] > 0]
                batch, rest = [], []
                for c in pending:
                    if len(batch) < args.jobs and wanted[c[0]] > 0:
                        batch.append(c)
                        wanted[c[0]] -= 1
                    else:
                        rest.append(c)
                pending = rest
            yield from pool.map(frame, batch)
    framed = []
    for seed, b, r in framings():
        f = r["blocks"].get(b["index"])
        if r["status"] != 0 or r["error"]:
            problems.append("seed %d block %d: the selecting run failed: %s" % (seed, b["index"], r["tail"]))
            continue
        # A tap that another block hides selects that block, or nothing.
        if f is None or "ends" not in f or r["play"] is None or r["play"][1] != 1 or r["play"][4] != b["index"]:
            continue
        # Only blocks whose end faces the camera: one end at least a metre
        # nearer than the other. A block seen side-on can be drawn no
        # further than the view's edge.
        if not on_screen(f["ends"][near_end(f)][:2]) or abs(f["ends"][0][2] - f["ends"][1][2]) < 1.0:
            continue
        if args.blocks and sum(1 for other in framed if other[0] == seed) >= args.blocks:
            continue
        framed.append((seed, b, dict(f, tower=r["blocks"])))
    # In the chosen order (seed by seed), whatever the batches were.
    order = {(seed, b["index"]): k for k, (seed, b) in enumerate(chosen)}
    framed.sort(key=lambda x: order[(x[0], x[1]["index"])])

    def dist(a, b):
        return sum((x - y) ** 2 for x, y in zip(a, b)) ** 0.5

    def pull(job, fresh=False):
        seed, b, f, speed = job
        if args.mode == "bad" and speed == 3.0:
            runs = taken_runs(args.vexil, args.data, seed, b, f, work, "taken-%d-%d" % (seed, b["index"]))
            if runs is None:
                return seed, b, f, speed, None
            r, untouched = runs
            return seed, b, f, speed, dict(r, untouched=untouched)
        if args.mode == "drag":
            replay, frames = drag_replay(b, f, speed)
        elif args.mode == "bad":
            replay, frames = bad_replay(b, f, "leaves" if speed == 1.0 else "second")
        elif args.mode == "taps":
            replay, frames = taps_replay(b, f, TAP_CASES[speed])
        else:
            replay, frames = tap_replay(b, f)
        # A run made afresh beside the same run (the repeat) has folders
        # of its own: a run's profile, saved as it quits, must not be what
        # the other one starts from.
        name = "%s-%d-%d-%.1f%s" % (args.mode, seed, b["index"], speed, "-fresh" if fresh else "")
        r = run(args.vexil, args.data, seed, frames, replay, work, name, fresh)
        me = r["blocks"].get(b["index"])
        # A block that the first pull left half out and in view: the
        # player takes it again from where it lies.
        if args.mode == "drag" and me is not None and "ends" in me and me["layer"] == b["layer"] \
                and me["moved"] < 0.9 * LENGTH and r["play"] is not None and r["play"][1] in (1, 6) \
                and on_screen(me["ends"][near_end(f)][:2]):
            replay, frames = drag_replay(b, f, speed, me)
            r = run(args.vexil, args.data, seed, frames, replay, work, name + "-again", fresh)
        return seed, b, f, speed, r
    jobs = [(seed, b, f, s) for seed, b, f in framed for s in speeds]
    if args.repeat and jobs:
        # The second run is made afresh, never answered from the first.
        first_runs = list(pool.map(pull, [jobs[0], jobs[0]], [False, True]))
        hashes = [r[4]["pose"] for r in first_runs]
        if hashes[0] is None or hashes[0] != hashes[1]:
            problems.append("two runs of one pull ended apart: pose hashes %s" % " ".join(map(str, hashes)))
        else:
            print("repeatable: two runs of one pull end in pose hash %s" % hashes[0])
    table = {}
    for seed, b, f, speed, r in pool.map(pull, jobs):
        if r is None:
            problems.append("seed %d block %d: one tap did not take the block out, so no tap could follow it"
                            % (seed, b["index"]))
            continue
        if r["status"] != 0 or not r["blocks"] or r["error"]:
            problems.append("seed %d block %d speed %.1f: exit %d %s" % (seed, b["index"], speed, r["status"], r["tail"]))
            continue
        me = r["blocks"][b["index"]]
        others = [o for i, o in r["blocks"].items() if i != b["index"]]
        if args.mode == "bad" and speed == 3.0:
            # The tap changes nothing: play goes on as without it, no handle
            # holds the block, and the block's gravity and drag are those of
            # the untouched run.
            u = r["untouched"]
            um = u["blocks"].get(b["index"], {})
            if r["play"] is None or r["play"] != u["play"] or r["play"][5] != 0 or r["pose"] != u["pose"] \
                    or (me.get("gravity"), me.get("drag")) != (um.get("gravity"), um.get("drag")):
                problems.append("seed %d block %d, taken: the tap on the block taken out changed the game: play %s, "
                                "pose hash %s, gravity %s drag %s (without the tap: play %s, pose hash %s, gravity %s "
                                "drag %s)" % (seed, b["index"], r["play"], r["pose"], me.get("gravity"), me.get("drag"),
                                              u["play"], u["pose"], um.get("gravity"), um.get("drag")))
        elif args.mode == "bad":
            let_go = r["play"] is not None and r["play"][2] == -1 and r["play"][5] == 0
            restored = me.get("gravity") == f.get("gravity") and me.get("drag") == f.get("drag")
            if not (let_go and restored):
                problems.append("seed %d block %d, %s: the drag did not end cleanly: play %s, gravity %s drag %s "
                                "(before: %s %s)" % (seed, b["index"], "leaves" if speed == 1.0 else "second",
                                                     r["play"], me.get("gravity"), me.get("drag"), f.get("gravity"),
                                                     f.get("drag")))
        elif args.mode == "taps":
            taken, why = tap_taken(TAP_CASES[speed], b, f, me, r)
            if not taken:
                problems.append("seed %d block %d, %s: the tap was lost: %s" % (seed, b["index"], TAP_CASES[speed],
                                                                                 why))
        out = me["moved"] >= 0.9 * LENGTH or me["layer"] != b["layer"]
        stood = all(o["sank"] <= HALF_HEIGHT for o in others)
        # Moved since the game framed the block: selecting it may settle the tower.
        before = f["tower"]
        moved = any(dist(o["at"], before[o["index"]]["at"]) >= 0.01 for o in others if o["index"] in before)
        row = table.setdefault((b["class"], speed), [0, 0, 0, 0, 0])
        row[0] += 1
        row[1] += out
        row[2] += stood
        row[3] += moved
        row[4] += not out or moved
        if args.list:
            print("seed %2d block %2d layer %2d class %d speed %.1f: moved %6.3f%s%s%s state %s" % (
                seed, b["index"], b["layer"], b["class"], speed, me["moved"], "  OUT" if out else "",
                "" if stood else "  FELL", "  TOWER-MOVED" if moved else "", r["play"]), flush=True)
    print("%s, seeds %s, layers %s: class speed -> runs, out %%, stood %%, tower moved %%" % (
        args.mode, args.seeds, args.layers))
    for (cls, speed), (n, out, stood, moved, _) in sorted(table.items()):
        print("  class %d speed %.1f: %3d runs  out %5.1f %%  stood %5.1f %%  moved %5.1f %%" % (
            cls, speed, n, 100.0 * out / n, 100.0 * stood / n, 100.0 * moved / n))
    for p in problems:
        print("PROBLEM: " + p)
    failed = False
    for requirement in args.require:
        m = re.match(r"^(out|stood|moved|resist)(?::(\d))?(>=|<=)(\d+(?:\.\d+)?)$", requirement)
        if not m:
            print("FAILED: cannot read the requirement '%s'" % requirement)
            failed = True
            continue
        metric, cls, op, bound = m.group(1), m.group(2), m.group(3), float(m.group(4))
        column = {"out": 1, "stood": 2, "moved": 3, "resist": 4}[metric]
        rows = [v for (c, _), v in table.items() if cls is None or c == int(cls)]
        n = sum(v[0] for v in rows)
        if n == 0:
            print("FAILED: %s: no runs" % requirement)
            failed = True
            continue
        share = 100.0 * sum(v[column] for v in rows) / n
        holds = share >= bound if op == ">=" else share <= bound
        print("%s %s: %.1f %% of %d runs" % ("ok" if holds else "FAILED", requirement, share, n))
        failed = failed or not holds
    if (args.require or args.mode in ("taps", "bad")) and problems:
        failed = True
    shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
