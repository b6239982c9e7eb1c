#!/usr/bin/env python3
"""Synthesises the game's sounds as WAVE files and describes them as clips.

Every sound is made here from a few lines of arithmetic (no recording and
no outside asset): wooden knocks (a short noise burst through resonant
filters tuned to a small block of wood), a block scraping along another
(filtered noise with a rough, wavering level), interface clicks, a few
chimes for rewards, and a music loop (a slow chord progression of plucked
notes whose end joins its start without a seam).

The clips go into one asset file of the data folder, under the resource
names that the game's audio loads ("sounds/..."); its objects are listed in
the file's preload table so that they are read with the first level.

Usage: tools/make-sounds.py OUT_DIR
  writes OUT_DIR/*.wav and OUT_DIR/sounds.json (the description of the
  asset file "sounds.assets", for the data-folder builder).
"""
import json
import math
import os
import random
import struct
import sys

RATE = 22050
ASSET_FILE = "sounds.assets"


def write_wav(path, samples):
    """Mono 16-bit PCM, written whole or not at all."""
    frames = bytearray()
    for value in samples:
        value = max(-1.0, min(1.0, value))
        frames += struct.pack("<h", int(round(value * 32767)))
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(frames), b"WAVE", b"fmt ", 16, 1, 1, RATE,
                         RATE * 2, 2, 16, b"data", len(frames))
    temporary = path + ".part"
    with open(temporary, "wb") as out:
        out.write(header)
        out.write(frames)
    os.replace(temporary, path)


def normalise(samples, peak):
    top = max(1e-9, max(abs(s) for s in samples))
    return [s * peak / top for s in samples]


def resonator(signal, frequency, decay_seconds):
    """A two-pole resonant filter: rings at frequency, dies away over decay."""
    r = math.exp(-1.0 / (decay_seconds * RATE))
    c = 2.0 * r * math.cos(2.0 * math.pi * frequency / RATE)
    y1 = y2 = 0.0
    out = []
    for x in signal:
        y = x + c * y1 - r * r * y2
        out.append(y)
        y2, y1 = y1, y
    return out


def knock(pitch, seed, length=0.28, peak=0.9):
    """Wood on wood: a click of noise exciting three body modes of a block."""
    rnd = random.Random(seed)
    n = int(length * RATE)
    burst = [(rnd.random() * 2 - 1) * math.exp(-i / (0.0015 * RATE)) for i in range(n)]
    modes = [(pitch, 0.045, 1.0), (pitch * 2.37, 0.025, 0.55), (pitch * 4.1, 0.012, 0.3)]
    mixed = [0.0] * n
    for frequency, decay, gain in modes:
        for i, v in enumerate(resonator(burst, frequency, decay)):
            mixed[i] += v * gain
    # A little of the raw click on top gives the attack its hardness.
    mixed = [m + b * 0.6 for m, b in zip(normalise(mixed, 1.0), burst)]
    return normalise(mixed, peak)


def scrape(seconds=1.2, seed=7):
    """A block dragged along its neighbours: band-limited noise whose level
    stutters with the wood's grain."""
    rnd = random.Random(seed)
    n = int(seconds * RATE)
    noise = [rnd.random() * 2 - 1 for _ in range(n)]
    body = resonator(noise, 420.0, 0.004)
    grit = resonator(noise, 1900.0, 0.002)
    out = []
    for i in range(n):
        t = i / RATE
        grain = 0.6 + 0.4 * abs(math.sin(2 * math.pi * 13.0 * t + 1.7 * math.sin(2 * math.pi * 2.3 * t)))
        edge = min(1.0, t / 0.05, (seconds - t) / 0.15)
        out.append((body[i] * 0.7 + grit[i] * 0.3) * grain * edge)
    return normalise(out, 0.6)


def creak(seconds=0.45, seed=34, peak=0.7):
    """A gripping block under the finger: wood that sticks and slips, a
    train of small knocks at an uneven pace through the block's low body
    mode, rising a little in pitch as the strain grows."""
    rnd = random.Random(seed)
    n = int(seconds * RATE)
    pulses = [0.0] * n
    t = 0.01
    while t < seconds - 0.03:
        i = int(t * RATE)
        for k in range(int(0.0008 * RATE)):
            if i + k < n:
                pulses[i + k] += (rnd.random() * 2 - 1) * math.exp(-k / (0.0003 * RATE))
        # 35 to 60 slips a second, faster as the strain grows.
        t += 1.0 / (35.0 + 25.0 * t / seconds) * (0.7 + 0.6 * rnd.random())
    body = resonator(pulses, 310.0, 0.02)
    ring = resonator(pulses, 740.0, 0.008)
    out = []
    for i in range(n):
        t = i / RATE
        edge = min(1.0, t / 0.02, (seconds - t) / 0.08)
        out.append((body[i] + 0.45 * ring[i]) * edge)
    return normalise(out, peak)


def click(pitch, length=0.06, peak=0.7):
    n = int(length * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(math.sin(2 * math.pi * pitch * t) * math.exp(-t / 0.012))
    return normalise(out, peak)


def chime(notes, step=0.11, ring=0.6, peak=0.7):
    """Bell-like notes one after another (rewards, targets, fanfare)."""
    n = int((step * (len(notes) - 1) + ring) * RATE)
    out = [0.0] * n
    for k, frequency in enumerate(notes):
        start = int(k * step * RATE)
        for i in range(start, n):
            t = (i - start) / RATE
            envelope = math.exp(-t / (ring / 4))
            out[i] += envelope * (math.sin(2 * math.pi * frequency * t) + 0.3 * math.sin(2 * math.pi * frequency * 2.01 * t))
    return normalise(out, peak)


def note(frequency):
    return 440.0 * 2 ** ((frequency - 69) / 12.0)


def music_loop(bars=8, bar_seconds=2.0):
    """Plucked chords and a soft bass line over a I-vi-IV-V progression; the
    loop's last bar rings out into its first, so that it repeats smoothly."""
    n = int(bars * bar_seconds * RATE)
    out = [0.0] * n
    chords = [[60, 64, 67], [57, 60, 64], [53, 57, 60], [55, 59, 62]]

    def pluck(at, midi, gain, ring):
        frequency = note(midi)
        start = int(at * RATE)
        length = int(ring * RATE)
        for i in range(length):
            t = i / RATE
            value = gain * math.exp(-t / (ring / 5)) * (math.sin(2 * math.pi * frequency * t) +
                                                        0.25 * math.sin(4 * math.pi * frequency * t))
            out[(start + i) % n] += value  # the tail wraps to the loop's start

    for bar in range(bars):
        chord = chords[bar % len(chords)]
        at = bar * bar_seconds
        pluck(at, chord[0] - 24, 0.5, 1.8)
        for beat in range(4):
            pluck(at + beat * bar_seconds / 4, chord[beat % 3] + (12 if beat == 3 else 0), 0.22, 0.9)
    return normalise(out, 0.5)


# The music table (clip number -> resource name).
MUSIC = {1: "sounds/music"}
# The front-end set: clicks of the menu.
MENU = {1: "sounds/menuclick", 2: "sounds/menuback", 3: "sounds/menuopen", 4: "sounds/reward"}
# The in-game set: 1 to 5 and 7 to 33; 6 stays empty, 14 and 17 share the
# knock of a dragged block, and 8 is the front-end reward.
GAME = {n: "sounds/game%02d" % n for n in list(range(1, 6)) + list(range(7, 35))}
GAME[17] = GAME[14]
GAME[8] = MENU[4]


def synthesise():
    """Resource name -> samples."""
    sounds = {
        "sounds/music": music_loop(),
        "sounds/menuclick": click(1800),
        "sounds/menuback": click(1200),
        "sounds/menuopen": click(2400, 0.09),
        "sounds/reward": chime([note(72), note(76), note(79), note(84)]),
        "sounds/game01": click(1500),                         # selecting a block, buttons
        "sounds/game02": scrape(),                            # a block sliding out
        "sounds/game03": knock(520, 3),
        "sounds/game04": knock(610, 4),
        "sounds/game05": click(900, 0.08),
        "sounds/game07": chime([note(67), note(72), note(76), note(79), note(84)], 0.14, 0.9),  # fanfare
        "sounds/game13": click(2100),                         # the HUD's buttons
        "sounds/game14": knock(700, 14, 0.2, 0.8),            # knock of a dragged block
        "sounds/game15": knock(380, 15),                      # a loose block falling
        "sounds/game16": knock(330, 16),
        "sounds/game23": knock(260, 23, 0.35),                # a whole layer striking
        "sounds/game24": knock(230, 24, 0.35),
        "sounds/game34": creak(),                             # a gripping block under the finger
    }
    for number, name in GAME.items():
        if name not in sounds:
            if 9 <= number <= 12 or 18 <= number <= 22:
                sounds[name] = chime([note(72 + (number % 5) * 2), note(79 + (number % 5) * 2)], 0.08, 0.4)
            else:
                sounds[name] = knock(300 + 20 * number, number)
    return sounds


def describe(names):
    objects = [{"id": 1, "class": "PreloadData", "fields": {"m_Assets": [{"ref": label(n)} for n in names]}}]
    for i, name in enumerate(names):
        objects.append({"id": 2 + i, "label": label(name), "class": "AudioClip",
                        "fields": {"m_Name": name.split("/")[-1], "m_Type": 20, "m_3D": False,
                                   "m_AudioData": {"wav": name.split("/")[-1] + ".wav"}}})
    return {"file": ASSET_FILE, "objects": objects}


def label(name):
    return "Sound_" + name.split("/")[-1]


def resources():
    """The (resource name, label) pairs that the level's resource table lists."""
    names = sorted(set(list(MUSIC.values()) + list(MENU.values()) + list(GAME.values())))
    return [(name, label(name)) for name in names]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    sounds = synthesise()
    for name, samples in sounds.items():
        write_wav(os.path.join(out_dir, name.split("/")[-1] + ".wav"), samples)
    description = json.dumps(describe(sorted(sounds)), indent=1)
    temporary = os.path.join(out_dir, "sounds.json.part")
    with open(temporary, "w") as out:
        out.write(description + "\n")
    os.replace(temporary, os.path.join(out_dir, "sounds.json"))


if __name__ == "__main__":
    main()
