#!/usr/bin/env python3
"""Pixel checks of the local game's screenshots (vexil-local-game-test.sh).

  local-game-checks.py name LOG PNG      a player's name on the status line
                                         of the in-game interface while the
                                         turn's name is up (the second turn)
  local-game-checks.py results LOG PNG ART
                                         the results menu: its panel (against
                                         its rasterised picture in ART), the
                                         winner's caption and the winner

Rectangles come from the run's log (screen pixels, y up); the PNG's pixels
are read with the HUD checks' reader. The HUD's text material draws white.
"""
import json
import os
import runpy
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import pictures  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
# The HUD checks are read, not run.
hud = runpy.run_path(os.path.join(HERE, "hud-checks.py"), run_name="hud_checks")
Frame = hud["Frame"]
failures = []


def expect(ok, message):
    if not ok:
        failures.append(message)


def rows_of(log, kind):
    with open(log, errors="replace") as f:
        return [json.loads(line) for line in f if line.startswith('{"observation": "%s"' % kind)]


def white(pixels):
    return sum(1 for p in pixels if min(p) >= 225)


def letters(frame, name, rect):
    """White letters inside a text's rectangle, none in a strip as wide
    just right of it (so that the white is the text, not the scene)."""
    x, y, w, h = rect
    inside = white(frame.region(x, frame.height - (y + h), x + w, frame.height - y))
    beside = white(frame.region(x + w + 4, frame.height - (y + h), x + 2 * w + 4, frame.height - y))
    expect(inside >= 12, "%s: white letters in %s: %d pixels" % (name, rect, inside))
    expect(beside <= 2, "%s: no white right of %s: %d pixels" % (name, rect, beside))


def ink_letters(frame, name, rect, panel):
    """Dark letters inside a text's rectangle, which lies on the panel."""
    x, y, w, h = rect
    inside = sum(1 for p in frame.region(x, frame.height - (y + h), x + w, frame.height - y) if max(p) < 120)
    expect(inside >= 12, "%s: dark letters in %s: %d pixels" % (name, rect, inside))
    px, py, pw, ph = panel
    expect(px <= x and x + w <= px + pw and py <= y and y + h <= py + ph,
           "%s: %s lies on the panel %s" % (name, rect, panel))


def check_name(log, png):
    shown = rows_of(log, "turnShown")
    if len(shown) < 2:
        failures.append("the second turn's name was not shown: %s" % shown)
        return
    s = shown[1]
    expect(s.get("status") == s["name"] == "Bea" and s.get("statusShown") is True,
           "the status line names the player whose turn it is: %s" % s)
    letters(Frame(png), "the player's name", s.get("statusRect", [0, 0, 0, 0]))


def check_results(log, png, art):
    winner = rows_of(log, "winner")
    if not winner:
        failures.append("no results")
        return
    w = winner[0]
    expect(w.get("menuName") == "Ann" and w.get("menuNameShown") is True,
           "the results menu names the winner: %s" % w)
    expect(w.get("menuCaption") == "The winner is" and w.get("menuCaptionShown") is True,
           "the winner's caption: %s" % w)
    frame = Frame(png)
    x, y, width, height = w.get("panelRect", [0, 0, 0, 0])
    expect(w.get("panelShown") is True, "the results panel is active: %s" % w)
    # The drawn panel, under the winner's caption and name (dark on its
    # light inset).
    shot = pictures.Picture(png)
    reference = pictures.Picture(os.path.join(art, "hud", "results-panel.png"))
    texts = [w.get("menuNameRect", [0, 0, 0, 0]), w.get("menuCaptionRect", [0, 0, 0, 0])]
    why = pictures.shows(shot, (x, y, x + width, y + height), reference,
                         skip=lambda px, py: any(tx - 2 <= px <= tx + tw + 2 and ty - 2 <= py <= ty + th + 2
                                                 for tx, ty, tw, th in texts))
    expect(why is None, "the results panel over %s: %s" % (w.get("panelRect"), why))
    # The sky just above the panel is not the panel.
    compared, matched = pictures.compare(shot, (x, y + height + 4, x + width, y + height + 40), reference)
    expect(matched <= compared * 0.5, "the panel ends at its rectangle's top")
    ink_letters(frame, "the winner", w.get("menuNameRect", [0, 0, 0, 0]), (x, y, width, height))
    ink_letters(frame, "the caption", w.get("menuCaptionRect", [0, 0, 0, 0]), (x, y, width, height))


def main():
    what = sys.argv[1]
    if what == "name":
        check_name(sys.argv[2], sys.argv[3])
    elif what == "results":
        check_results(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit("local-game-checks.py: unknown check " + what)
    for f in failures:
        print("FAILED:", f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
