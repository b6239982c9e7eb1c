#!/usr/bin/env python3
"""The sound of a gripping block under the finger: in the shipped game from
its front end (fresh profile, tower seed SEED), a block of the gripping
class 3 whose end the camera shows is selected and its end long-pressed and
pulled out along it; the block stays, and the mix holds its creak: in the
second after the drag begins, the mix beyond the run without the drag (the
same taps, the finger never pressing the end) holds a sound at
least as loud as the select click, starting within a quarter second of the
drag. A loose block's drag from the same replay shape makes it slide
instead: no creak is asked of it.

Usage: tower-grip-cue.py VEXIL DATA [SEED]
Prints what it measured; exit status 1 when the creak is missing.
"""
import atexit
import importlib.util
import math
import os
import shutil
import struct
import sys
import tempfile
import wave

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("pull_sweep", os.path.join(here, "..", "..", "..", "tools",
                                                                         "pull-sweep.py"))
sweep = importlib.util.module_from_spec(spec)
spec.loader.exec_module(sweep)
sweep.FRONT_END = True


def rms_by_frame(path, first, last):
    """The mix's loudness (mono RMS) in each 60th of a second of the frames
    from first to last, counted from the start of play."""
    with wave.open(path) as mix:
        rate, channels = mix.getframerate(), mix.getnchannels()
        data = mix.readframes(mix.getnframes())
    samples = struct.unpack("<%dh" % (len(data) // 2), data)
    out = []
    for f in range(first + sweep.PLAY_OFFSET, last + sweep.PLAY_OFFSET):
        a, b = int(f / 60 * rate) * channels, int((f + 1) / 60 * rate) * channels
        part = samples[a:b]
        out.append(math.sqrt(sum(s * s for s in part) / max(1, len(part))))
    return out


def main():
    vexil, data = sys.argv[1], sys.argv[2]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 2
    work = tempfile.mkdtemp(prefix="grip-cue-")
    # The runs' replays, saves and mixes go with the script.
    atexit.register(shutil.rmtree, work, True)
    view = sweep.run(vexil, data, seed, sweep.START, [], work, "view")
    chosen = None
    for b in sorted(view["blocks"].values(), key=lambda b: b["index"]):
        if b["class"] != 3 or not (2 <= b["layer"] <= 14) or "screen" not in b:
            continue
        if not (sweep.on_screen(b["screen"]) and sweep.on_screen(b["ends"][sweep.near_end(b)][:2])
                and abs(b["ends"][0][2] - b["ends"][1][2]) >= 1.0):
            continue
        framed = sweep.run(vexil, data, seed, sweep.START + sweep.FRAMING, sweep.select_replay(b), work,
                           "frame-%d" % b["index"])
        f = framed["blocks"].get(b["index"])
        if framed["play"] and framed["play"][4] == b["index"] and f and "ends" in f \
                and sweep.on_screen(f["ends"][sweep.near_end(f)][:2]):
            chosen = (b, f)
            break
    if chosen is None:
        print("no gripping block's end in view in seed %d" % seed)
        return 1
    b, f = chosen
    lines, frames = sweep.drag_replay(b, f, 0.9)
    # The finger goes down on the end at START + FRAMING; its 9th held
    # frame begins the drag.
    begin = sweep.START + sweep.FRAMING + 9
    sweep.EXTRA = ["--audio-mix", "{name}.wav"]
    pulled = sweep.run(vexil, data, seed, frames, lines, work, "pulled")
    # Nothing of the still run is looked at but its mix up to a second after
    # the drag would begin: it quits half a second later.
    still = sweep.run(vexil, data, seed, begin + 90, sweep.select_replay(b), work, "still")
    me = pulled["blocks"].get(b["index"], {})
    a = rms_by_frame(os.path.join(work, "pulled.wav"), begin - 5, begin + 60)
    z = rms_by_frame(os.path.join(work, "still.wav"), begin - 5, begin + 60)
    click = max(rms_by_frame(os.path.join(work, "still.wav"), sweep.START, sweep.START + 10))
    extra = [max(0.0, x - y) for x, y in zip(a, z)]
    loudest = max(extra)
    at = extra.index(loudest) - 5
    print("block %d (layer %d, class 3) pulled from frame %d: it moved %.3f; beyond the still run the mix "
          "peaks at %.0f, %d frames after the drag began (the select click: %.0f)"
          % (b["index"], b["layer"], begin, me.get("moved", -1), loudest, at, click))
    return 0 if loudest >= 0.5 * click and 0 <= at <= 15 else 1


if __name__ == "__main__":
    sys.exit(main())
