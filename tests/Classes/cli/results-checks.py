#!/usr/bin/env python3
"""Checks of the results menu's player runs (vexil-results-test.sh).

  results-checks.py classic LOG          the menu of a tower game of 18 layers
  results-checks.py target LOG PNG       the menu of a named target record,
                                         and the panel on the screenshot
  results-checks.py replay LOG BUTTON    prints a replay that taps outside
                                         both buttons, holds a press on the
                                         button and releases it there
  results-checks.py exit LOG PNG         the exit left play after the release;
                                         the last frame is the level's sky
                                         alone (no parked blocks drawn)
  results-checks.py retry LOG            the retry recorded the score and
                                         started a new game
"""
import json
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import pictures  # noqa: E402

failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)


def observations(path, kind):
    found = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith('{"observation": "%s"' % kind):
                found.append(json.loads(line))
    return found


def results(path):
    found = observations(path, "results")
    if len(found) != 1:
        print("FAILED: one results observation expected, %d found" % len(found))
        sys.exit(1)
    return found[0]


def check_classic(log):
    r = results(log)
    expect(r["scoreClass"] == 0 and r["score"] == 18, "18 layers are not above the minimum: %s" % r)
    expect(r["panel"] == "none" and r["picture"] == "none" and not r["resultPanel"], "no panel: %s" % r)
    expect(r["text1At"] == [80, 290, 7] and r["text1"] == "Your tower: 18 layers" and r["text1Shown"],
           "the score line at (80, 290, 7): %s" % r)
    expect(r["text0Shown"] and r["text2Shown"] and r["text2"] == "", "title and placeholder shown: %s" % r)
    expect(r["exitAt"] == [60, 220, 5] and r["retryAt"] == [150, 218, 5], "buttons without a panel: %s" % r)
    expect(r["exitRect"][:2] == [60, 220] and r["retryRect"][:2] == [150, 218],
           "the buttons' screen rectangles at 320 x 480: %s" % r)
    expect(r["stackCount"] == 1, "an icon stack of one: %s" % r)
    expect(not r["fanfare"] and r["coins"] == 200, "no fanfare, no coins: %s" % r)


def check_target(log, png, art):
    r = results(log)
    expect(r["scoreClass"] == 4 and r["score"] == 60000 and r["resultPanel"], "a class-4 record: %s" % r)
    # The caption centred on the panel's top line, the score and the coins
    # (a line of their own) right-aligned under it, all inside the screen.
    expect(r["text1"] == "New record!" and r["text1At"][1:] == [294, 7], "the caption: %s" % r)
    expect(r["text0"] == "+25 coins" and r["text0At"][1] == 232 and r["text0Shown"], "the bonus line: %s" % r)
    expect(r["coins"] == 225, "25 coins more than the fresh profile's 200: %s" % r)
    expect(r["text2"] == "60000" and r["text2At"][1:] == [258, 6], "the score on the panel: %s" % r)
    for i in range(3):
        x = r["text%dAt" % i][0]
        expect(36 < x < 262, "text %d starts inside the panel: %s" % (i, r))
    expect(r["panelAt"] == [36, 192, 4] and r["pictureAt"] == [70, 226, 5], "panel and picture: %s" % r)
    expect(r["exitAt"] == [60, 140, 5] and r["retryAt"] == [150, 138, 5], "buttons under the panel: %s" % r)
    expect(r["stackCount"] == 2 and r["fanfare"], "an icon stack of two and the fanfare: %s" % r)
    # The panel's rectangle on the screen (GUI pixels with y up): the drawn
    # panel, under the texts, the picture and the icon stack standing on it.
    x, y, w, h = r["panelRect"]
    shot = pictures.Picture(png)
    reference = pictures.Picture(os.path.join(art, "hud", "results-panel.png"))
    why = pictures.shows(shot, (x, y, x + w, y + h), reference, need=0.6)
    expect(why is None, "the results panel over %s: %s" % (r["panelRect"], why))
    # Just outside its rectangle the panel is not drawn.
    for rect in ((x - 40, y, x - 4, y + h), (x + w + 4, y, x + w + 40, y + h), (x, y + h + 4, x + w, y + h + 40)):
        compared, matched = pictures.compare(shot, rect, reference)
        expect(matched <= compared * 0.5, "the panel drawn outside its rectangle at %s" % (rect,))


def close(a, b, tolerance=12):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def pixel(pixels, width, x, y):
    x, y = int(x), int(y)
    i = (y * width + x) * 3
    return tuple(pixels[i:i + 3])


def read_png(path):
    """RGB rows of an 8-bit RGB or RGBA PNG without interlace."""
    picture = pictures.Picture(path)
    rgba = b"".join(picture.rows)
    out = bytearray(3 * picture.width * picture.height)
    for k in range(3):
        out[k::3] = rgba[k::4]
    return picture.width, picture.height, out


def replay(log, button):
    r = results(log)
    x, y, w, h = r[button + "Rect"]
    cx, cy = int(x + w / 2), int(480 - (y + h / 2))
    f = r["frame"]
    print("%d touch down 0 10 10" % (f + 5))
    print("%d touch up 0 10 10" % (f + 7))
    print("%d touch down 0 %d %d" % (f + 10, cx, cy))
    print("%d touch up 0 %d %d" % (f + 20, cx, cy))


def frames(log):
    r = results(log)
    return r["frame"], {o["frame"]: o for o in observations(log, "resultsFrame")}


def check_untouched_until(log, last):
    first, by_frame = frames(log)
    for f in range(first, last):
        o = by_frame.get(f)
        expect(o is not None and o["state"] == 12 and o["menuOpen"] and o["home"] == 0,
               "frame %d: a tap outside the buttons and a press without release do nothing: %s" % (f, o))


# The level's sky, the camera's background colour.
SKY = (140, 189, 237)


def check_exit(log, png):
    first, by_frame = frames(log)
    release = first + 20
    check_untouched_until(log, release)
    after = [by_frame[f] for f in sorted(by_frame) if f >= release]
    left = [o for o in after if o["home"] == 1]
    expect(left, "the release on exit went home: %s" % after[:3])
    if left:
        o = left[0]
        expect(o["state"] == 0 and o["towerGone"], "play restarted (idle, tower taken down to its parked blocks) first: %s" % o)
        expect(o["events"][:2] == [1, 34], "going home leaves the game and enters the front end: %s" % o)
    width, height, pixels = read_png(png)
    drawn = sum(1 for i in range(0, len(pixels), 3) if any(abs(pixels[i + k] - SKY[k]) > 4 for k in range(3)))
    expect(drawn == 0, "the last frame after exit shows the sky alone: %d pixels are not %s" % (drawn, SKY))


def check_retry(log):
    first, by_frame = frames(log)
    release = first + 20
    check_untouched_until(log, release)
    after = [by_frame[f] for f in sorted(by_frame) if f >= release]
    retried = [o for o in after if o["scoreReset"]]
    expect(retried, "the release on retry restarted the target game: %s" % after[:3])
    if retried:
        o = retried[0]
        expect(o["events"][:2] == [64, 65], "the boards changed, then the restart: %s" % o)
        expect(o["best"] == 60000, "the score recorded: %s" % o)
        expect(o["state"] == 2 and not o["menuOpen"] and o["home"] == 0, "a new game begins: %s" % o)


def main():
    mode = sys.argv[1]
    if mode == "classic":
        check_classic(sys.argv[2])
    elif mode == "target":
        check_target(sys.argv[2], sys.argv[3], sys.argv[4])
    elif mode == "replay":
        replay(sys.argv[2], sys.argv[3])
        return 0
    elif mode == "exit":
        check_exit(sys.argv[2], sys.argv[3])
    elif mode == "retry":
        check_retry(sys.argv[2])
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
