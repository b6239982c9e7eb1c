#!/usr/bin/env python3
"""What the game's audio put into a headless player's mix (--audio-mix).

The mix (stereo 16-bit at 44100 Hz) is folded to mono at the clips' 22050
Hz. The music is found in it by its own samples: where in the loop it
plays and how loud, window by window (a least-squares gain against the
loop at that position), so that other sounds over it barely count. What is
left once the music is taken out is the game's sound effects.

Usage:
  audio-mix.py glide MIX MUSIC
      the music from the front end on at one level, then, once the game is
      on screen, gliding by 1 % of the difference a frame to 0.6 of it
      (0.25 to 0.15); it plays on through the level loads, never started
      again
  audio-mix.py resume MIX MUSIC
      the music paused (the application sent away) and resumed: it goes on
      at the whole second below where it stopped
  audio-mix.py channels MIX MUSIC CLIP LOG
      the observer's "sound" lines of LOG (each with where the music stood):
      the clip played, played again while it plays (not started again),
      played overlapping twice (two copies), sound 6 (nothing)
  audio-mix.py ratio MIX MUSIC OTHER_MIX RATIO
      the music's level at the start of MIX is RATIO times that of
      OTHER_MIX (within 5 %)
  audio-mix.py knocks MIX MUSIC SECONDS
      in the last SECONDS of the mix, beyond the music, knocks: short loud
      onsets, far above what the seconds before held
Each prints what it measured and exits 1 when the mix does not hold it.
"""
import math
import operator
import struct
import sys
import wave

RATE = 22050
FRAME = RATE / 60.0


def read_mix(path):
    with wave.open(path) as mix:
        if mix.getsampwidth() != 2 or mix.getnchannels() != 2 or mix.getframerate() != 2 * RATE:
            sys.exit("%s: not stereo 16-bit at %d Hz" % (path, 2 * RATE))
        data = mix.readframes(mix.getnframes())
    s = struct.unpack("<%dh" % (len(data) // 2), data)
    # Left and right, two samples at a time: 22050 Hz mono.
    return [(s[i] + s[i + 1] + s[i + 2] + s[i + 3]) / (4 * 32768.0) for i in range(0, len(s) - 3, 4)]


def read_clip(path):
    with wave.open(path) as clip:
        if clip.getsampwidth() != 2 or clip.getnchannels() != 1 or clip.getframerate() != RATE:
            sys.exit("%s: not mono 16-bit at %d Hz" % (path, RATE))
        data = clip.readframes(clip.getnframes())
    return [v / 32768.0 for v in struct.unpack("<%dh" % (len(data) // 2), data)]


def correlation(mix, start, clip, offset, length, loop=False):
    """Normalised correlation of mix[start:] with clip[offset:], and the
    least-squares gain of the clip in the mix. The samples that meet are
    taken as two lists of slices, and their sums made by the interpreter's
    own loops, in the order a sample at a time would add them."""
    n = len(clip)
    length = max(0, min(length, len(mix) - start))
    if loop:
        x = mix[start:start + length]
        y = []
        at = offset % n
        while len(y) < length:
            y += clip[at:at + length - len(y)]
            at = 0
    else:
        first = max(0, -offset)
        last = max(first, min(length, n - offset))
        x = mix[start + first:start + last]
        y = clip[offset + first:offset + last]
    xy = 0.0 + sum(map(operator.mul, x, y))
    xx = 0.0 + sum(map(operator.mul, x, x))
    yy = 0.0 + sum(map(operator.mul, y, y))
    if xx <= 0.0 or yy <= 0.0:
        return 0.0, 0.0
    return xy / math.sqrt(xx * yy), xy / yy


def best_offset(mix, start, clip, guess, spread, length, loop=True, step=1):
    best = (-2.0, guess)
    for offset in range(guess - spread, guess + spread + 1, step):
        r, _ = correlation(mix, start, clip, offset, length, loop)
        best = max(best, (r, offset))
    return best[1], best[0]


def first_sound(samples, threshold=1e-3, start=0):
    for i in range(start, len(samples)):
        if abs(samples[i]) > threshold:
            return i
    return None


class Music:
    """The loop's position and gain along the mix, window by window."""

    WINDOW = 1024

    def __init__(self, mix, music):
        self.mix, self.music = mix, music
        at = first_sound(mix)
        if at is None:
            sys.exit("the mix is silent")
        # The loop's first sound lines up with the mix's.
        offset = first_sound(music) - at
        offset, r = best_offset(mix, at, music, offset, 64, 4096)
        if r < 0.9:
            sys.exit("no music at the mix's first sound (correlation %.2f)" % r)
        self.start = at
        self.windows = []  # (mix sample, loop position, correlation, gain)
        position = at
        while position + self.WINDOW <= len(mix):
            r, gain = correlation(mix, position, music, position + offset, self.WINDOW, True)
            if r < 0.8:
                near, rn = best_offset(mix, position, music, offset, 48, self.WINDOW, step=4)
                near, rn = best_offset(mix, position, music, near, 3, self.WINDOW)
                if rn >= 0.8:
                    offset = near
                r, gain = correlation(mix, position, music, position + offset, self.WINDOW, True)
            self.windows.append((position, (position + offset) % len(music), r, gain))
            position += self.WINDOW

    def residual(self, first, last):
        """The mix without the music, for samples first to last."""
        out = []
        n = len(self.music)
        for position, loop_at, r, gain in self.windows:
            if position + self.WINDOW <= first or position >= last:
                continue
            # The window's samples from first to last, and the loop's under them.
            low, high = max(0, first - position), min(self.WINDOW, last - position)
            music = []
            at = (loop_at + low) % n
            while len(music) < high - low:
                music += self.music[at:at + high - low - len(music)]
                at = 0
            out += map(lambda m, v: m - gain * v, self.mix[position + low:position + high], music)
        return out


def rms(samples):
    return math.sqrt(sum(s * s for s in samples) / max(1, len(samples)))


def glide(mix_path, music_path):
    music = Music(read_mix(mix_path), read_clip(music_path))
    gains = [(p, g) for p, _, r, g in music.windows if r > 0.9]
    if len(gains) < 40:
        sys.exit("the music was found in %d windows only" % len(gains))
    front = sorted(g for _, g in gains[:6])[3]
    ratios = [(p, g / front) for p, g in gains]
    # The game comes on screen where the level starts to fall.
    entered = next((p for p, q in ratios if q < 0.985), None)
    if entered is None:
        sys.exit("the music never fell below its front-end level")
    # It gets there 3.8 frames in.
    entered -= int(3.8 * FRAME)
    failures = []
    # level(n) = 0.15 + 0.10 * 0.99^n over the front end's 0.25, n frames in
    # the game.
    for seconds in (0.5, 1.0, 2.0, 4.0, 6.0):
        p = entered + int(seconds * RATE)
        near = [q for w, q in ratios if abs(w - p) <= Music.WINDOW]
        if not near:
            continue
        expected = (0.15 + 0.10 * 0.99 ** (seconds * 60)) / 0.25
        got = sum(near) / len(near)
        print("music %.1f s into the game: %.3f of the front end's (expected %.3f)" % (seconds, got, expected))
        if abs(got - expected) > 0.04:
            failures.append("%.1f s: %.3f, not %.3f" % (seconds, got, expected))
    # Through the level loads the music plays on: the loop's position
    # follows the mix's, never started again.
    good = [w for w in music.windows if w[2] > 0.9]
    jumps = [(a[0] / RATE, a[1] / RATE, b[1] / RATE) for a, b in zip(good, good[1:])
             if abs((b[1] - a[1] - (b[0] - a[0])) % len(music.music)) > 64
             and abs((b[1] - a[1] - (b[0] - a[0])) % len(music.music) - len(music.music)) > 64]
    if jumps:
        failures.append("the music started again (mix s, loop s before, after): %s" % jumps[:3])
    before = [q for w, q in ratios if w < entered]
    print("music on the front end: gain %.4f over %d windows, spread %.3f" % (front, len(before),
                                                                           max(before) - min(before)))
    if max(before) - min(before) > 0.03:
        failures.append("the front end's music is not steady")
    if failures:
        print("the music's glide: " + "; ".join(failures))
        return 1
    return 0


def resume(mix_path, music_path):
    mix, loop = read_mix(mix_path), read_clip(music_path)
    music = Music(mix, loop)
    n = len(loop)
    # The pause: the first window after the music began where the loop does
    # not go on, and does not come back in the windows after it (the mix
    # runs on with the frames, so the pause leaves no gap: what follows is
    # the resumed music). A short sound over the music, such as a button's
    # pop, spoils a window or two and the loop goes on after it.
    windows = music.windows
    stop = next((i for i in range(1, len(windows) - 3)
                 if windows[i - 1][2] > 0.9 and all(w[2] < 0.8 for w in windows[i:i + 4])), None)
    if stop is None:
        print("the music plays on without a pause")
        return 1
    last_good = windows[stop - 1]
    offset = last_good[1] - last_good[0]
    # Where in the window it stopped, to 128 samples.
    q = last_good[0] + Music.WINDOW
    while q < windows[stop][0] + Music.WINDOW:
        r, _ = correlation(mix, q, loop, q + offset, 128, True)
        if r < 0.8:
            break
        q += 128
    paused_at = ((q + offset) % n) / RATE
    # The loop repeats its chords, so the resumed music is looked for in the
    # second and a half before where it stopped: at the whole second below
    # it, not where it stopped and not at the loop's start.
    look = q + 256
    best = (-2.0, 0)
    low = int((paused_at - 1.5) * RATE)
    high = int(paused_at * RATE)
    for c in range(low, high, 16):
        r, _ = correlation(mix, look, loop, c + 256, Music.WINDOW, True)
        best = max(best, (r, c))
    for c in range(best[1] - 16, best[1] + 17):
        r, _ = correlation(mix, look, loop, c + 256, Music.WINDOW, True)
        best = max(best, (r, c))
    r, resumed = best
    resumed_at = (resumed % n) / RATE
    # The sample q already belongs to the resumed music, up to 128 samples.
    print("music paused at %.2f s of the loop, resumed at %.2f s (fit %.2f)" % (paused_at, resumed_at, r))
    if r < 0.9 or abs(resumed_at - math.floor(paused_at)) > 0.05:
        print("the music did not resume at the whole second below where it paused")
        return 1
    if paused_at - math.floor(paused_at) < 0.2:
        print("the pause came too close to a whole second to tell")
        return 1
    return 0


def copies(samples, clip, first, last):
    """The copies of the clip that start in samples[first:last], strongest
    first, each taken out of the samples before the next is looked for:
    (start, fit) and what is left of the stretch once they are out, as a
    share of the stretch's energy. Candidates are where the clip's first
    20 ms fit; the whole clip decides."""
    samples = list(samples)
    head = clip[:int(0.02 * RATE)]
    first, last = max(0, first), min(last, len(samples) - len(head))
    energy = sum(v * v for v in samples[first:last + len(clip)]) or 1e-12
    found = []
    for _ in range(4):
        best = (0.0, None, 0.0)
        for p in range(first, last, 2):
            r, _ = correlation(samples, p, head, 0, len(head), False)
            if r > 0.9:
                r, gain = correlation(samples, p, clip, 0, len(clip), False)
                best = max(best, (r, p, gain))
        r, p, gain = best
        if p is None or r < 0.97:
            break
        for i in range(len(clip)):
            if p + i < len(samples):
                samples[p + i] -= gain * clip[i]
        found.append((p, r))
    left = sum(v * v for v in samples[first:last + len(clip)]) / energy
    return sorted(found), left


def channels(mix_path, music_path, clip_path, log_path):
    import json
    music = Music(read_mix(mix_path), read_clip(music_path))
    clip = read_clip(clip_path)
    calls = [json.loads(l) for l in open(log_path, errors="replace") if l.startswith('{"observation": "sound"')]
    end = music.windows[-1][0] + Music.WINDOW
    rest = music.residual(music.start, end)

    def at(loop_seconds):
        """The residual's sample where the music stood at loop_seconds."""
        for position, loop_at, r, _ in music.windows:
            if loop_at / RATE <= loop_seconds < loop_at / RATE + Music.WINDOW / RATE:
                return position - music.start + int((loop_seconds - loop_at / RATE) * RATE)
        return None

    failures = []
    if [(c["how"], c["clip"], c["started"]) for c in calls] != [("play", 3, 1), ("play", 3, 0), ("overlap", 3, 1),
                                                                ("overlap", 3, 1), ("play", 6, 0)]:
        failures.append("the calls started %s" % [(c["how"], c["clip"], c["started"]) for c in calls])
    else:
        where = [at(c["music"]) for c in calls]
        if None in where:
            failures.append("a call's music position is not in the mix: %s" % [c["music"] for c in calls])
        else:
            span = int(0.25 * RATE)
            lead = int(0.05 * RATE)
            played, left = copies(rest, clip, where[0] - lead, where[1] + span)
            overlapping, left2 = copies(rest, clip, where[2] - lead, where[3] + span)
            silent, _ = copies(rest, clip, where[4] - lead, where[4] + span)
            print("the knock played, then again while it played: %d copies (%.0f %% left); overlapping twice: %d "
                  "copies %s apart (%.0f %% left); sound 6: %d" %
                  (len(played), 100 * left, len(overlapping),
                   ["%.3f s" % ((b[0] - a[0]) / RATE) for a, b in zip(overlapping, overlapping[1:])], 100 * left2,
                   len(silent)))
            if len(played) != 1 or abs(played[0][0] - where[0]) > int(0.03 * RATE) or left > 0.1:
                failures.append("a clip that plays was started again (or never)")
            if len(overlapping) != 2 or abs((overlapping[1][0] - overlapping[0][0]) / RATE - 0.1) > 0.02:
                failures.append("the overlapping call did not start a second copy 6 frames on")
            if silent:
                failures.append("sound 6 played")
    if failures:
        print("; ".join(failures))
        return 1
    return 0


def start_level(mix_path, music):
    """The music's gain over its first windows (the median of four)."""
    found = Music(read_mix(mix_path), music)
    gains = sorted(g for _, _, r, g in found.windows[:4] if r > 0.9)
    if len(gains) < 3:
        sys.exit("%s: the music's start was not found" % mix_path)
    return gains[len(gains) // 2]


def ratio(mix_path, music_path, other_path, expected):
    music = read_clip(music_path)
    level, other = start_level(mix_path, music), start_level(other_path, music)
    print("music at the start: %.4f against %.4f, %.3f of it (expected %.3f)" %
          (level, other, level / other, expected))
    return 0 if abs(level / other - expected) <= 0.05 * expected else 1


def knocks(mix_path, music_path, seconds):
    music = Music(read_mix(mix_path), read_clip(music_path))
    end = music.windows[-1][0] + Music.WINDOW
    fall = int(seconds * RATE)
    before = music.residual(end - 2 * fall, end - fall)
    during = music.residual(end - fall, end)
    step = int(0.02 * RATE)
    levels = [rms(during[i:i + step]) for i in range(0, len(during) - step, step)]
    quiet = max(rms(before), 1e-4)
    # An onset: a 20 ms stretch four times louder than the one before it
    # and well above the seconds before the fall.
    onsets = sum(1 for a, b in zip(levels, levels[1:]) if b > 4 * max(a, 1e-5) and b > 4 * quiet)
    print("the fall: %d knocks, loudest %.4f; before it %.4f" % (onsets, max(levels), quiet))
    if onsets < 3:
        print("the fall has no knocks")
        return 1
    return 0


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    what = sys.argv[1]
    if what == "glide":
        return glide(sys.argv[2], sys.argv[3])
    if what == "resume":
        return resume(sys.argv[2], sys.argv[3])
    if what == "channels" and len(sys.argv) == 6:
        return channels(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5])
    if what == "ratio" and len(sys.argv) == 6:
        return ratio(sys.argv[2], sys.argv[3], sys.argv[4], float(sys.argv[5]))
    if what == "knocks" and len(sys.argv) == 5:
        return knocks(sys.argv[2], sys.argv[3], float(sys.argv[4]))
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
