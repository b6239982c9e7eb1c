#!/usr/bin/env python3
"""Memory under a long stream of drags: the headless player runs the game's
level for the given minutes of game time (60 frames a second, frames back to
back), its only input a replay of finger drags over the tower, one every
two seconds, each going down, moving along a line for half a second and
lifting (the lines turn round the view's centre, so that the drags grab
blocks, miss them and turn the camera in turn). The resident memory of the
player is read from /proc four times a second while it runs, with the
processor time the player has used so far. Each frame does about the same
work after start-up, so a reading's game minute is its share of the player's
processor time from the first frame (which the player reports) to the end:
unlike the wall time, that does not stretch when other programs load the
machine and the player waits for a core.

Prints the resident memory at each game minute, the growth from minute WARM
(default 5) to the end, in MB and in % of the memory at WARM, and the slope
of a straight line fitted to the readings after WARM (MB a minute). With
--check, exits 1 when the end lies more than --limit % (default 5) above the
memory at WARM.

  drag-soak.py VEXIL DATA [--minutes 60] [--warm 5] [--limit 5] [--check]
               [--seed 1] [--idle | --tour] [--undrawn] [--keep DIR]

--tour walks the front end and plays in turn, round after round: from the
main menu the settings, the leaderboards, the target game's and the
two-player game's setup screens (each left by the back key), then a tower
game with drags for twenty seconds, paused and quit (or, once the tower
fell, left from the results) to the main menu again
(about 40 s of game time a round; the soak of front-end navigation and
play, usually --minutes 30 --warm 6).

--idle runs the same length without touches (the baseline); --window runs
the player in a window on $DISPLAY (frames back to back, as headless). A
60-minute soak takes about 10 minutes of one core headless. --undrawn
(headless) runs every frame whole but rasterises none (the player's
--draw-screenshots-only): the engine still makes every frame's draws, the
driver fills no pixel, and a frame takes about a third of the processor
time.
"""
import argparse
import math
import os
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import replay_taps  # noqa: E402

FPS = 60
VIEW = (160, 240)
DRAG_EVERY = 2 * FPS  # frames from one drag's start to the next
DRAG_FRAMES = FPS // 2  # frames a finger moves
START = 417  # frames before the first drag: play has begun and the intro camera stopped


def replay_lines(frames, idle):
    """The drags of a soak of the given frames."""
    lines = replay_taps.into_play(VIEW)
    if not idle:
        lines += drags(START, frames)
    return lines


# A round of the tour, in frames from its start on the main menu (its buttons
# popped in): taps at places of the 640 x 960 design grid, the back key.
TOUR_SCREENS = [(310, 896), (185, 776), (238, 541), (457, 672)]  # settings, leaderboards, target, two players
SCREEN_FRAMES = 120  # frames on a screen, and back on the menu before the next
PLAY_FRAMES = 20 * FPS
# The tutorial's turn, in frames from the tap on the menu's tower game.
TUTORIAL_TAPS = [(409, 322, 536), (449, 320, 530), (529, 320, 120), (669, 322, 536)]


def tap(frame, x, y):
    return replay_taps.design_tap(frame, VIEW, x, y)


def back(frame):
    return ["%d key down escape" % frame, "%d key up escape" % (frame + 1)]


def drags(first, last, n0=0):
    """Drags over the tower from frame first, the last ending before last."""
    cx, cy = VIEW[0] / 2.0, VIEW[1] / 2.0
    lines = []
    n = n0
    frame = first
    while frame + DRAG_FRAMES + 2 < last:
        # Lines through the middle third of the view, turning 37 degrees a
        # drag, half of them starting on the tower's middle.
        angle = math.radians(37 * n)
        r0 = 0 if n % 2 == 0 else 25
        x0 = cx + r0 * math.cos(angle + 1.0)
        y0 = cy + r0 * math.sin(angle + 1.0)
        x1 = x0 + 45 * math.cos(angle)
        y1 = y0 + 45 * math.sin(angle)
        lines.append("%d touch down 0 %.1f %.1f" % (frame, x0, y0))
        for s in range(1, DRAG_FRAMES + 1):
            t = s / DRAG_FRAMES
            lines.append("%d touch move 0 %.1f %.1f" % (frame + s, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t))
        lines.append("%d touch up 0 %.1f %.1f" % (frame + DRAG_FRAMES + 1, x1, y1))
        frame += DRAG_EVERY
        n += 1
    return lines


def tour_lines(frames):
    """Rounds of the front end and a game, from the first main menu on."""
    lines = []
    frame = 50
    first = True
    while frame < frames:
        for x, y in TOUR_SCREENS:
            lines += tap(frame, x, y) + back(frame + SCREEN_FRAMES)
            frame += 2 * SCREEN_FRAMES
            if first:
                # The menu greets a newcomer once, back from the first screen.
                lines += tap(frame - 30, 320, 548)
                first = False
        # Into a tower game as from start-up; the taps of the first game's
        # tutorial turn, drags, the pause panel's quit.
        lines += replay_taps.into_play(VIEW, frame)
        for at, x, y in TUTORIAL_TAPS:
            lines += tap(frame + at, x, y)
        play = frame + TUTORIAL_TAPS[-1][0] + 40
        end = play + PLAY_FRAMES
        lines += drags(play, end) + back(end) + tap(end + 20, 320, 536)
        # A tower that fell shows the results instead: their way out leads
        # to the setup screen, and its back to the menu (on the menu the
        # place holds no button and the back key does nothing).
        lines += tap(end + 60, 184, 472) + back(end + 180)
        end += 180
        frame = end + 20 + 2 * SCREEN_FRAMES
    return [line for line in lines if int(line.split()[0]) < frames]


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        return None
    return None


def cpu_seconds(pid):
    """The processor time (user and system) the process has used so far."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None
    # utime and stime are the stat line's 14th and 15th fields; the split
    # starts at the 3rd.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("vexil")
    parser.add_argument("data")
    parser.add_argument("--minutes", type=float, default=60)
    parser.add_argument("--warm", type=float, default=5)
    parser.add_argument("--limit", type=float, default=5.0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--idle", action="store_true")
    parser.add_argument("--tour", action="store_true")
    parser.add_argument("--window", action="store_true")
    parser.add_argument("--undrawn", action="store_true")
    parser.add_argument("--keep")
    args = parser.parse_args()
    if args.warm >= args.minutes:
        sys.exit("drag-soak.py: --warm must be less than --minutes")
    if args.undrawn and args.window:
        sys.exit("drag-soak.py: --undrawn is for the headless player, not --window")

    frames = int(args.minutes * 60 * FPS)
    work = args.keep or tempfile.mkdtemp(prefix="drag-soak.")
    os.makedirs(work, exist_ok=True)
    replay = os.path.join(work, "soak.replay")
    with open(replay, "w") as f:
        f.write("\n".join(tour_lines(frames) if args.tour else replay_lines(frames, args.idle)) + "\n")
    home = os.path.join(work, "home")
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"))
    log = open(os.path.join(work, "player.log"), "w")
    player = subprocess.Popen([args.vexil, "--data", args.data] + ([] if args.window else ["--headless"])
                              + (["--draw-screenshots-only"] if args.undrawn else [])
                              + ["--fixed-fps", str(FPS), "--seed", str(args.seed), "--resolution", "%dx%d" % VIEW,
                                 "--quit-after", str(frames), "--input-replay", replay],
                              stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=env)
    readings = []  # (wall seconds, processor seconds, rss kB)
    started = time.monotonic()
    while True:
        # Reaped here (not by Popen) so that its whole processor time is known.
        pid, raw, usage = os.wait4(player.pid, os.WNOHANG)
        if pid != 0:
            break
        kb = rss_kb(player.pid)
        cpu = cpu_seconds(player.pid)
        if kb is not None and cpu is not None:
            readings.append((time.monotonic() - started, cpu, kb))
        time.sleep(0.25)
    status = os.waitstatus_to_exitcode(raw)
    player.returncode = status
    log.close()
    wall = time.monotonic() - started
    cpu_end = usage.ru_utime + usage.ru_stime
    if status != 0:
        sys.exit("drag-soak.py: the player ended with status %d; its log is in %s" % (status, work))
    # The first frame comes after start-up; from then on each frame takes
    # about the same processor time, so game time is spread over the
    # processor time after start-up.
    startup = None
    with open(os.path.join(work, "player.log")) as f:
        for line in f:
            if "first frame drawn" in line:
                # "...; first frame drawn 5866.1 ms after process start"
                words = line.split()
                i = words.index("drawn")
                if i + 2 < len(words) and words[i + 2] == "ms":
                    startup = float(words[i + 1]) / 1000.0
    if startup is None or startup >= wall:
        startup = 0.0
    # The processor time at the first frame: that of the first reading taken
    # after it.
    cpu_start = next((cpu for t, cpu, _ in readings if t >= startup), 0.0)
    if cpu_end <= cpu_start:
        cpu_start = 0.0

    def minute_of(cpu):
        return max(0.0, (cpu - cpu_start) / (cpu_end - cpu_start) * args.minutes)

    by_minute = {}
    for _, t, kb in readings:
        by_minute.setdefault(int(minute_of(t)), []).append(kb)
    print("minute  rss MB")
    for m in sorted(by_minute):
        values = sorted(by_minute[m])
        print("%6d  %7.1f" % (m, values[len(values) // 2] / 1024.0))
    after = [(minute_of(t), kb / 1024.0) for _, t, kb in readings if minute_of(t) >= args.warm]
    warm = [kb / 1024.0 for _, t, kb in readings if abs(minute_of(t) - args.warm) < 0.5]
    end = [kb / 1024.0 for _, t, kb in readings if minute_of(t) >= args.minutes - 0.5]
    if not warm or not end or len(after) < 2:
        sys.exit("drag-soak.py: too few readings (%d)" % len(readings))
    warm_mb = sorted(warm)[len(warm) // 2]
    end_mb = sorted(end)[len(end) // 2]
    n = len(after)
    mx = sum(m for m, _ in after) / n
    my = sum(v for _, v in after) / n
    sxx = sum((m - mx) ** 2 for m, _ in after)
    slope = sum((m - mx) * (v - my) for m, v in after) / sxx if sxx > 0 else 0.0
    growth = (end_mb - warm_mb) / warm_mb * 100.0
    print("%s soak of %g minutes in %.0f s: %.1f MB at minute %g, %.1f MB at the end (%+.1f MB, %+.2f %%), "
          "slope %+.3f MB a minute" % ("idle" if args.idle else "tour" if args.tour else "drag", args.minutes, wall, warm_mb, args.warm,
                                       end_mb, end_mb - warm_mb, growth, slope))
    if args.check and growth > args.limit:
        print("drag-soak.py: the memory grew %.2f %% from minute %g, more than %g %%" % (growth, args.warm, args.limit))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
