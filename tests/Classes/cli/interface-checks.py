#!/usr/bin/env python3
"""Touches aimed at the in-game interface and the pause panel, and what the
play log of a run must show.

  interface-checks.py motion-tap LOG OUT     a tap on the motion switch where
      LOG's layout has it, then one on the counter panel (the control)
  interface-checks.py motion-missed LOG      the switch was mirrored: its tap
      did nothing, the control showed the record marker
  interface-checks.py touches AIM OUT        the touch-played game's replay,
      aimed from AIM's layout and its open panel's buttons
  interface-checks.py course LOG             that game's course
  interface-checks.py modes L31 L32 L33      the panel by game mode

Replay lines are "frame touch down|move|up finger x y" and "frame key
down|up name", x and y in view points from the top left. Exit status 0 when
the checks pass, 1 with the reasons when they do not.
"""
import json
import sys

# Frames of the touch-played game (60 a second; play starts at about 32).
PRESS_PAUSE_RELEASE_SHOT = 40
RELEASE_WITHOUT_PRESS = 50
SHOW_MARKER = 60
HIDE_MARKER = 70
UNSEEN_PRESS = 80      # the overlay is up from 78 to 83
UNSEEN_RELEASE = 86
STOPPED_TAP = 96       # time runs at 0.05 from 95
OTHER_KEYS = 120
BLOCKED = 130          # state 4 from 130, 15 from 140, back to 5 at 150
ESCAPE = 160
PAUSED_TAPS = 166
ESCAPE_AGAIN = 174     # resumes, as the resume button does
PAUSE_AGAIN = 176
RESUME = 180
STALE_PRESS = 190      # escape at 192, the release on resume at 198
CROSS = 206
RESTART = 216
ESCAPE_THEN_QUIT = 262
# The player reads a replay line of frame N in its frame N + 1.
SEEN = 1


def rows(path):
    return [json.loads(l) for l in open(path, errors="replace") if l.startswith('{"observation"')]


def of(log, kind):
    return [r for r in log if r["observation"] == kind]


def last(log, kind):
    found = of(log, kind)
    return found[-1] if found else None


class Replay:
    def __init__(self, height):
        self.height = height
        self.lines = []

    def touch(self, frame, change, x, y):
        self.lines.append((frame, "%d touch %s 0 %.1f %.1f" % (frame, change, x, self.height - y)))

    def tap(self, frame, point, hold=2):
        self.touch(frame, "down", *point)
        self.touch(frame + hold, "up", *point)

    def key(self, frame, name):
        self.lines.append((frame, "%d key down %s" % (frame, name)))
        self.lines.append((frame + 1, "%d key up %s" % (frame + 1, name)))

    def write(self, path):
        with open(path, "w") as out:
            for _, line in sorted(self.lines, key=lambda l: l[0]):
                out.write(line + "\n")


def boxes(layout):
    found = {}
    for q in range(15):
        x0, y0, x1, y1 = layout["quad%d" % q]
        found[q] = (x0, y1, x1, y0) if x1 - x0 > 0.5 and y0 - y1 > 0.5 else None
    return found


def point_of(layout, quad):
    """A point of the quad that no later shown quad covers (y up)."""
    b = boxes(layout)
    x0, y0, x1, y1 = b[quad]
    for j in range(1, 10):
        for i in range(1, 10):
            x, y = x0 + (x1 - x0) * i / 10, y0 + (y1 - y0) * j / 10
            if not any(b[k] and b[k][0] - 2 <= x <= b[k][2] + 2 and b[k][1] - 2 <= y <= b[k][3] + 2
                       for k in range(quad + 1, 15)):
                return (x, y)
    raise SystemExit("quad %d has no point of its own" % quad)


def button_point(panel, button):
    x, y, w, h = panel["button%d" % button]
    return (x + w / 2, y + h / 2)


def motion_tap(log_path, out):
    log = rows(log_path)
    layout = last(log, "interfaceLayout")
    if not layout:
        print("FAILED: no layout in", log_path)
        return 1
    replay = Replay(layout["screen"][1])
    x0, y0, x1, y1 = layout["quad2"]
    replay.tap(60, ((x0 + x1) / 2, (y0 + y1) / 2))
    replay.tap(66, point_of(layout, 0))
    replay.write(out)
    return 0


def report(failures):
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


def motion_missed(log_path):
    log = rows(log_path)
    failures = []
    layout = last(log, "interfaceLayout")
    events = [r["code"] for r in of(log, "event")]
    if layout is None or layout["visible"][2] or layout["quad2"][0] <= layout["quad2"][2]:
        failures.append("the motion switch is not mirrored: %s" % layout)
    if 46 in events:
        failures.append("the tap on the mirrored switch acted (event 46): %s" % events)
    shown = [r for r in of(log, "recordMarker") if r["shown"] == 1]
    if not shown or events.count(66) != 1:
        failures.append("the control tap on the counter panel did not show the marker: %s %s" % (shown, events))
    return report(failures)


def touches(aim_path, out):
    log = rows(aim_path)
    layout = last(log, "interfaceLayout")
    panel = [r for r in of(log, "panel") if r["open"]]
    if not layout or not panel:
        print("FAILED: the aiming run logged no layout or no open panel: %s %s" % (layout, panel))
        return 1
    panel = panel[0]
    replay = Replay(layout["screen"][1])
    pause, shot, counter = point_of(layout, 1), point_of(layout, 13), point_of(layout, 0)
    # Over the sky right of the tower.
    sky = (300.0, 300.0)
    resume, restart, quit_ = button_point(panel, 0), button_point(panel, 1), button_point(panel, 3)
    f = PRESS_PAUSE_RELEASE_SHOT
    replay.touch(f, "down", *pause)
    replay.touch(f + 2, "move", *shot)
    replay.touch(f + 4, "up", *shot)
    f = RELEASE_WITHOUT_PRESS
    replay.touch(f, "down", *sky)
    replay.touch(f + 2, "move", *pause)
    replay.touch(f + 4, "up", *pause)
    replay.tap(SHOW_MARKER, counter)
    replay.tap(HIDE_MARKER, counter)
    replay.touch(UNSEEN_PRESS, "down", *counter)
    replay.touch(UNSEEN_RELEASE, "up", *counter)
    replay.tap(STOPPED_TAP, counter)
    replay.key(OTHER_KEYS, "space")
    replay.key(OTHER_KEYS + 3, "return")
    replay.key(OTHER_KEYS + 6, "m")
    replay.key(BLOCKED + 3, "escape")
    replay.tap(BLOCKED + 5, pause)
    replay.key(BLOCKED + 13, "escape")
    replay.key(ESCAPE, "escape")
    replay.tap(PAUSED_TAPS, counter)
    replay.tap(PAUSED_TAPS + 4, pause)
    replay.key(ESCAPE_AGAIN, "escape")
    replay.tap(PAUSE_AGAIN, pause)
    replay.tap(RESUME, resume)
    f = STALE_PRESS
    replay.touch(f, "down", *sky)
    replay.key(f + 2, "escape")
    replay.touch(f + 6, "move", *resume)
    replay.touch(f + 8, "up", *resume)
    f = CROSS
    replay.touch(f, "down", *resume)
    replay.touch(f + 2, "move", *quit_)
    replay.touch(f + 4, "up", *quit_)
    replay.tap(RESTART, restart)
    replay.key(ESCAPE_THEN_QUIT, "escape")
    replay.tap(ESCAPE_THEN_QUIT + 6, quit_)
    replay.write(out)
    return 0


def course(log_path):
    log = rows(log_path)
    failures = []

    def expect(ok, message):
        if not ok:
            failures.append(message)

    panels = [(r["frame"], r["open"], r["state"], r["timeScale"]) for r in of(log, "panel")]
    opened = [p for p in panels if p[1]]
    closed = [p for p in panels if not p[1]]
    states = [(r["frame"], r["state"]) for r in of(log, "state")]
    events = [(r["frame"], r["code"]) for r in of(log, "event")]
    markers = [(r["frame"], r["shown"]) for r in of(log, "recordMarker")]

    pushing = [f for f, s in states if s == 5]
    expect(pushing and pushing[0] < PRESS_PAUSE_RELEASE_SHOT, "play runs before the first touch: %s" % states)
    # Nothing opened the panel before escape at SEEN + ESCAPE + 1.
    expect(opened and opened[0][0] == SEEN + ESCAPE + 1,
           "the first panel opens with escape at %d (not with the crossed press, the release without its "
           "press, other keys or escape in states 4 and 15): %s" % (SEEN + ESCAPE + 1, panels))
    if opened:
        frame, _, state, scale = opened[0]
        expect(state == 5 and scale == 0, "pausing keeps the state and stops time: %s" % (opened[0],))
    share = [(r["frame"], r["open"]) for r in of(log, "share") if r["open"]]
    expect(not share, "the press on the pause button released on the screenshot button opened nothing: %s" % share)
    # The record marker: shown at SEEN + SHOW_MARKER + 2 and hidden at SEEN + HIDE_MARKER + 2,
    # never again (the unseen press, the stopped time, the paused taps).
    shows = [f for f, s in markers if s == 1]
    hides = [f for f, s in markers if s == 0 and f > SHOW_MARKER]
    expect(shows == [SEEN + SHOW_MARKER + 2], "the marker shows once, with the tap at %d: %s" % (SEEN + SHOW_MARKER + 2, markers))
    expect(hides[:1] == [SEEN + HIDE_MARKER + 2], "the second tap hides it: %s" % markers)
    sixty_six = [f for f, c in events if c == 66]
    expect(sixty_six == [SEEN + SHOW_MARKER + 2], "event 66 only when the marker shows: %s" % sixty_six)
    inputs = of(log, "interfaceInput")
    expect(all(r["pressedQuad"] == -1 for r in inputs if r["frame"] in (SEEN + SHOW_MARKER + 2, SEEN + HIDE_MARKER + 2)),
           "the pressed quad is -1 after each release: %s" % inputs)
    # Escape over the panel resumes, as the resume button does; the pause
    # button opens it again.
    expect(len(closed) >= 1 and closed[0][0] == SEEN + ESCAPE_AGAIN + 1 and closed[0][3] == 1 and closed[0][2] == 5,
           "escape over the panel closes it at %d with time scale 1 and the state kept: %s"
           % (SEEN + ESCAPE_AGAIN + 1, panels))
    expect(len(opened) >= 2 and opened[1][0] == SEEN + PAUSE_AGAIN + 2,
           "the pause button opens the panel again at %d: %s" % (SEEN + PAUSE_AGAIN + 2, panels))
    # Resume: the panel closes with the tap, time runs at 1 again, the state kept.
    expect(len(closed) >= 2 and closed[1][0] == SEEN + RESUME + 2 and closed[1][3] == 1 and closed[1][2] == 5,
           "resume closes the panel at %d with time scale 1 and the state kept: %s" % (SEEN + RESUME + 2, panels))
    # The stale press: the panel opened at the escape and stays open until restart.
    expect(len(opened) >= 3 and opened[2][0] == SEEN + STALE_PRESS + 3,
           "escape opens the panel again at %d: %s" % (SEEN + STALE_PRESS + 3, panels))
    expect(len(closed) >= 3 and closed[2][0] == SEEN + RESTART + 2,
           "neither the release on resume pressed before the panel opened nor the press on resume released "
           "on quit acts; restart closes it at %d: %s" % (SEEN + RESTART + 2, panels))
    expect((SEEN + RESTART + 2, 65) in events, "restart sends event 65: %s" % events)
    expect((SEEN + RESTART + 2, 2) in states, "restart starts the game again (Ready): %s" % states)
    again = [f for f, s in states if s == 5 and f > RESTART]
    expect(again and again[0] < ESCAPE_THEN_QUIT, "play runs again before the last escape: %s" % states)
    quit_frame = SEEN + ESCAPE_THEN_QUIT + 6 + 2
    expect(len(opened) >= 4 and opened[3][0] == SEEN + ESCAPE_THEN_QUIT + 1, "the last escape opens the panel: %s" % panels)
    expect((quit_frame, 0) in states, "quit leaves play (Idle) at %d: %s" % (quit_frame, states[-3:]))
    # Home: the main menu shown with no screen under it.
    go_home = [r["frame"] for r in of(log, "frontEnd") if r["screen"] == 2 and r["depth"] == 0]
    expect(go_home == [quit_frame + 1], "the main menu is called once, on the next frame: %s" % go_home)
    stopped = last(log, "paused")
    expect(stopped is not None, "the time-stopped window ran: %s" % stopped)
    return report(failures)


def modes(paths):
    failures = []
    offered = {31: [True] * 4, 32: [True, True, False, True], 33: [True, False, False, True]}
    heights = {31: [332, 282, 235, 192], 32: [312, 252, None, 202], 33: [292, None, None, 232]}
    xs = [115, 125, 117, 140]
    for mode, path in zip((31, 32, 33), paths):
        log = rows(path)
        buttons = last(log, "panelButtons")
        if buttons is None:
            failures.append("mode %d: the panel logged no buttons" % mode)
            continue
        if buttons["offered"] != offered[mode] or buttons["enabled"]:
            failures.append("mode %d offers %s (enabled %s), expected %s, hidden"
                            % (mode, buttons["offered"], buttons["enabled"], offered[mode]))
        for i in range(4):
            at = buttons.get("at%d" % i)
            if heights[mode][i] is None:
                if at is not None:
                    failures.append("mode %d has button %d at %s" % (mode, i, at))
                continue
            if at is None or abs(at[0] - xs[i]) > 0.01 or abs(at[1] - heights[mode][i]) > 0.01:
                failures.append("mode %d: button %d at %s, expected %s" % (mode, i, at, (xs[i], heights[mode][i])))
            if buttons.get("active%d" % i):
                failures.append("mode %d: button %d shows before pausing" % (mode, i))
        opened = [r for r in of(log, "panel") if r["open"]]
        if not opened or opened[0]["timeScale"] != 0:
            failures.append("mode %d: escape did not pause: %s" % (mode, opened))
            continue
        shown = [i for i in range(4) if opened[0].get("active%d" % i)]
        want = [i for i in range(4) if offered[mode][i]]
        if shown != want:
            failures.append("mode %d: the open panel shows buttons %s, expected %s" % (mode, shown, want))
        if mode == 33:
            # The quit tap's release (replay frame 66) is read in frame 67.
            left = [r["frame"] for r in of(log, "state") if r["state"] == 0 and r["frame"] > 1]
            # One way back to the front end in the frame after, not home, the
            # client reset (idle, no game).
            back = [(r["frame"], r["screen"] == 2 and r["depth"] == 0, r.get("clientState"), r.get("clientGame"))
                    for r in of(log, "frontEnd")]
            if left != [67] or back != [(68, False, 0, -1)]:
                failures.append("the online quit: play left at %s, then the front end %s; expected 67, then the "
                                "client's reset and the way back at 68" % (left, back))
    return report(failures)


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "motion-tap":
        return motion_tap(*args)
    if command == "motion-missed":
        return motion_missed(*args)
    if command == "touches":
        return touches(*args)
    if command == "course":
        return course(*args)
    if command == "modes":
        return modes(args)
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
