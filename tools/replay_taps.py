#!/usr/bin/env python3
"""Lines of the player's input replays (--input-replay) that the tools share:
a finger's tap, and the way from start-up into play in the shipped game.

From the main menu, a player enters the tower game through its button (the
tap released at frame 51, once the menu's buttons have popped in), the game
setup screen's play button (released at frame 131, once it has popped in)
and a touch at the loading splash's left edge at frame 160 (with a fixed
frame rate the level has loaded by then); no block stands there. Play then
begins PLAY_OFFSET frames later than in a level that starts play on its
first frame. The buttons' places are on the 640 x 960 design grid and
scale with the view.

Imported by the tools; as a command it prints the lines into play, or
PLAY_OFFSET:
  replay_taps.py into-play WIDTHxHEIGHT
  replay_taps.py play-offset
"""
import sys

DESIGN = (640, 960)  # the grid the screens are laid out on
GAME_BUTTON = (400, 440)  # the main menu's tower game
PLAY_BUTTON = (532, 894)  # the game setup screen's play
SPLASH_X = 4  # pixels from the view's left edge, at half its height
INTO_PLAY_FRAMES = (50, 130, 160)  # the touches of the three taps
PLAY_OFFSET = 159  # frames from start-up to play that way


def tap(frame, x, y, finger=0):
    """A tap at (x, y) in the view's pixels: down at frame, up the next."""
    return ["%d touch down %d %.1f %.1f" % (frame, finger, x, y),
            "%d touch up %d %.1f %.1f" % (frame + 1, finger, x, y)]


def design_tap(frame, view, x, y):
    """A tap at a place of the design grid, in a view of that size."""
    return tap(frame, x * view[0] / DESIGN[0], y * view[1] / DESIGN[1])


def into_play(view, first=INTO_PLAY_FRAMES[0]):
    """The taps from the main menu into play, the first touching at frame
    first (its buttons popped in) and the others as far after it as from
    start-up."""
    game, play, splash = (f - INTO_PLAY_FRAMES[0] + first for f in INTO_PLAY_FRAMES)
    return (design_tap(game, view, *GAME_BUTTON) + design_tap(play, view, *PLAY_BUTTON) +
            tap(splash, SPLASH_X, view[1] / 2.0))


def main(argv):
    if len(argv) == 2 and argv[1] == "play-offset":
        print(PLAY_OFFSET)
        return
    if len(argv) != 3 or argv[1] != "into-play":
        sys.exit("usage: replay_taps.py into-play WIDTHxHEIGHT | play-offset")
    try:
        view = tuple(int(v) for v in argv[2].split("x"))
        if len(view) != 2 or min(view) < 1:
            raise ValueError
    except ValueError:
        sys.exit("replay_taps.py: WIDTHxHEIGHT, two whole numbers, not %r" % argv[2])
    print("\n".join(into_play(view)))


if __name__ == "__main__":
    main(sys.argv)
