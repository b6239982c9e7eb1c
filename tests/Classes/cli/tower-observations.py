#!/usr/bin/env python3
"""Checks the tower observer's JSON lines in a player's standard output.

Usage: tower-observations.py KIND OUTPUT [KIND OUTPUT...]
  build     the builder's fresh tower, the standard scene and the markers
  cases     the friction classes, layer bodies, runs, mends and the overlay
  low-end   the scene of a device of code 4 with an ambient grey of 0.2
  play      the play scripts' cases: pointer table, camera, gestures,
            device attitude, slide sound, grab sides, game clock,
            placed-block watcher, carrying out
Prints one line per failed expectation, led by its kind, and exits 1 when
any failed. Several pairs are checked in one run (the interpreter's start
is slow on a loaded machine).
"""
import json
import sys

failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)


def near(a, b, tolerance=1e-4):
    if isinstance(a, list):
        return isinstance(b, list) and len(a) == len(b) and all(near(x, y, tolerance) for x, y in zip(a, b))
    return isinstance(a, (int, float)) and abs(a - b) <= tolerance


def read(path):
    observations = {}
    with open(path, encoding="utf-8", errors="replace") as text:
        for line in text:
            if not line.startswith('{"observation"'):
                continue
            record = json.loads(line)
            observations.setdefault(record["observation"], []).append(record)
    return observations


def one(observations, kind):
    found = observations.get(kind, [])
    expect(len(found) == 1, "%d %s observations, expected 1" % (len(found), kind))
    return found[0] if found else {}


def check_build(observations):
    build = one(observations, "build")
    expect(build.get("placed") == 54, "placed %s blocks, not 54" % build.get("placed"))
    expect(build.get("layerCount") == 18, "%s layers, not 18" % build.get("layerCount"))
    expect(build.get("buildingLayer") == 18 and build.get("buildingBlocks") == 0,
           "the layer being filled is %s with %s blocks, not 18 and empty"
           % (build.get("buildingLayer"), build.get("buildingBlocks")))
    expect(build.get("axes") == "zx" * 9, "layer directions %s, not alternating from z" % build.get("axes"))
    # Style 0 for blocks 0-26 and style 1 for 27-53: each style's four
    # visuals 7, 7, 7 and 6 times (in block order from 27: 7, 4, 5, 6).
    expect(build.get("visualCounts") == [7, 7, 7, 6, 7, 7, 6, 7], "visual counts %s" % build.get("visualCounts"))
    expect(build.get("gradeCounts") == [18, 18, 18], "grade counts %s" % build.get("gradeCounts"))
    expect(build.get("firstName") == "Block00" and build.get("lastName") == "Block53",
           "blocks named %s to %s" % (build.get("firstName"), build.get("lastName")))
    # Made and not yet laid out, all 54 at one spot: none may take part in
    # play, or they push each other apart before the build starts.
    expect(build.get("activeBeforeBuild") == 0,
           "%s blocks active before the build laid them out" % build.get("activeBeforeBuild"))
    lighting = one(observations, "lighting")
    expect(lighting.get("platform") == 8 and lighting.get("sceneModel") == "SceneModel(Clone)",
           "device %s took the scene model %s" % (lighting.get("platform"), lighting.get("sceneModel")))
    expect(near(lighting.get("ambient"), [0.95, 0.95, 0.95, 1]) and lighting.get("extrasActive") is True,
           "the standard scene changed the ambient light or the scene extras: %s" % lighting)
    # Scripts' primitives take their meshes and the default material from
    # the game's built-in resources; so does a renderer given no material.
    builtins = one(observations, "builtins")
    for shape, extents in (("Sphere", [0.5, 0.5, 0.5]), ("Capsule", [0.5, 1, 0.5]), ("Cylinder", [0.5, 1, 0.5]),
                           ("Cube", [0.5, 0.5, 0.5]), ("Plane", [5, 0, 5])):
        expect(builtins.get(shape + "Mesh") == shape and builtins.get(shape + "Vertices", 0) > 0
               and near(builtins.get(shape + "Extents"), extents)
               and builtins.get(shape + "Material") == "Default-Diffuse (Instance)",
               "the primitive %s: %s" % (shape, {k: v for k, v in builtins.items() if k.startswith(shape)}))
    expect(builtins.get("bareMaterial") == "Default-Diffuse (Instance)",
           "a renderer without a material gets %s" % builtins.get("bareMaterial"))
    markers = one(observations, "markers")
    expect(markers.get("found") is True and markers.get("selfDisablerEnabled") is False,
           "the self-disabler is still enabled after a frame: %s" % markers)


# Friction per class: 1.4 x the game's tables {0.02, 0.25, 0.4, 2.2} and
# {0.015, 0.2, 0.3, 1.8}.
STATIC = [0.028, 0.35, 0.56, 3.08]
DYNAMIC = [0.021, 0.28, 0.42, 2.52]

CLASS_CASES = {
    "one block": [3],
    "two, the carrier best": [3, 0],
    "two, none under the centre": [2, 2],
    "three equal": [2, 2, 2],
    "3-2-3": [3, 1, 3],
    "2-3-1": [1, 3, 0],
    "after removal": [2, 2],
}


def check_cases(observations):
    classes = {record["case"]: record for record in observations.get("classes", [])}
    for case, expected in CLASS_CASES.items():
        record = classes.get(case)
        expect(record is not None, "no class case %r" % case)
        if record is None:
            continue
        expect(record["classes"] == expected, "%s: classes %s, expected %s" % (case, record["classes"], expected))
        expect(near(record["static"], [STATIC[c] for c in expected]) and
               near(record["dynamic"], [DYNAMIC[c] for c in expected]),
               "%s: frictions %s / %s do not follow the classes %s"
               % (case, record["static"], record["dynamic"], expected))
    top = classes.get("top layer", {})
    expect(near(top.get("static"), [0.5] * 3) and near(top.get("dynamic"), [0.4] * 3),
           "the top layer's frictions are %s / %s, not 0.5 / 0.4" % (top.get("static"), top.get("dynamic")))
    removal = one(observations, "removal")
    expect(removal.get("blockCount") == 2 and removal.get("slot1Is") is True and removal.get("movedSlot") == 1,
           "removing the middle block: %s" % removal)
    expect(near(removal.get("removedStatic"), 0.4) and near(removal.get("removedDynamic"), 0.3),
           "the removed block's friction: %s" % removal)

    bodies = {record["blocks"]: record for record in observations.get("layerBody", [])}
    three, two = bodies.get(3, {}), bodies.get(2, {})
    # Inertia of a layer body: ((b² + c²) / 3, (a² + c²) / 3, (a² + b²) / 3) x
    # mass x 3.5, with a = c = 1.5 and b half the collision height.
    b = three.get("height", 0) / 2
    inertia = [(b * b + 2.25) / 3 * 21, 4.5 / 3 * 21, (2.25 + b * b) / 3 * 21]
    expect(near(three.get("mass"), 6) and near(three.get("inertia"), inertia, 1e-3) and
           three.get("rootSlot") == 1 and three.get("passengers") == 2,
           "the layer body of three blocks: %s, inertia expected %s" % (three, inertia))
    expect(near(two.get("mass"), 4) and two.get("rootIsFirst") is True and two.get("passengers") == 1,
           "the layer body of two blocks: %s" % two)

    run = one(observations, "run")
    expect(run.get("runTop") == 10 and run.get("hasProxy") is True and run.get("proxyActive") is True and
           near(run.get("mass"), 18) and run.get("passengers") == 8, "the run of layers 8 to 10: %s" % run)
    expect(near(run.get("proxyStatic"), 0.4) and near(run.get("proxyDynamic"), 0.3),
           "the proxy's friction is not the mean of the top layer's: %s" % run)
    release = one(observations, "release")
    expect(near(release.get("velocity"), [0.25, 0, -0.5]) and release.get("parentIsNull") is True,
           "a released block does not keep its carrier's velocity: %s" % release)
    expect(release.get("runTop") == -1 and release.get("hasProxy") is False and release.get("proxyActive") is False,
           "the released run: %s" % release)

    mend = one(observations, "mend")
    expect(mend.get("emptyHasCentre") is False and mend.get("emptyCentreX") == 0,
           "an empty layer has a centre: %s" % mend)
    expect(mend.get("topCarrying") == 3, "under an empty layer not every block carries: %s" % mend)
    expect(mend.get("plainMerged") is False and mend.get("plainHasRoot") is False,
           "a released plain layer body stays merged: %s" % mend)
    # Layer 6 holds blocks 18, 19 and 20; the block of slot 1 leaves, the
    # last one takes its slot, and a second removal changes nothing.
    expect(mend.get("removedTwice") == "18 19 20 || 18 20 | 18 20",
           "a block removed from its layer twice takes no other block with it: %s" % mend.get("removedTwice"))
    expect(mend.get("runTop") == 17 and mend.get("proxyStaticFinite") is True and
           mend.get("positionsFinite") is True, "a run up to the empty layer: %s" % mend)
    overlay = one(observations, "overlay")
    expect(near(overlay.get("colour"), [0.03, 0.03, 0.03, 1]), "the overlay faded from black: %s" % overlay)
    # Black adds nothing to what lies under it: the hidden overlay is not
    # drawn, and fading it in draws it again.
    expect(overlay.get("hiddenDraws") is False and overlay.get("fadedDraws") is True,
           "the overlay is drawn only while it is not black: %s" % overlay)


# The pointer table frame by frame: (case, frame) -> count, held, pressed,
# released masks and slot 0's and slot 1's positions.
POINTER_TABLE = {
    ("tap", 1): (1, 1, 1, 0, [10, 20], None),
    ("tap", 2): (0, 0, 0, 1, [10, 20], None),
    ("tap", 3): (0, 0, 0, 0, [10, 20], None),
    ("drag", 2): (1, 1, 0, 0, [110, 50], None),
    ("drag", 3): (1, 1, 0, 0, [110, 50], None),
    ("drag", 5): (0, 0, 0, 1, [130, 50], None),
    # A cancelled touch drops the table, and what came before it in the frame.
    ("cancel", 1): (2, 3, 3, 0, [10, 10], [50, 50]),
    ("cancel", 2): (0, 0, 0, 0, None, None),
    ("cancel", 3): (0, 0, 0, 0, None, None),
    # The eleventh finger is not read.
    ("eleven", 1): (10, 1023, 1023, 0, [0, 0], [10, 0]),
    # An ended slot taken by a later began touch of the same frame ...
    ("reuse", 2): (2, 3, 0, 0, [30, 30], [20, 20]),
    # ... but not by an earlier one, which takes the next free slot.
    ("no reuse", 2): (2, 6, 4, 1, [10, 10], [20, 20]),
    # Fingers keep their slots when they cross.
    ("cross", 2): (2, 3, 0, 0, [90, 0], [10, 0]),
    # Strays are skipped alone; a finger no longer reported comes up.
    ("stray", 2): (1, 1, 0, 0, [15, 10], None),
    ("stray", 3): (0, 0, 0, 1, [15, 10], None),
    ("unknown phase", 2): (0, 0, 0, 0, None, None),
}


def check_play(observations):
    rows = {(r["case"], r["frame"]): r for r in observations.get("pointer", [])}
    for key, (count, held, pressed, released, slot0, slot1) in POINTER_TABLE.items():
        row = rows.get(key)
        if row is None:
            expect(False, "no pointer row %s frame %d" % key)
            continue
        got = (row["count"], row["held"], row["pressed"], row["released"])
        expect(got == (count, held, pressed, released),
               "pointer %s frame %d: count, held, pressed, released %s, expected %s"
               % (key[0], key[1], got, (count, held, pressed, released)))
        for name, want in (("slot0", slot0), ("slot1", slot1)):
            expect(want is None or row[name] == want,
                   "pointer %s frame %d: %s at %s, expected %s" % (key[0], key[1], name, row[name], want))
    drag = rows.get(("drag", 4), {})
    expect(drag.get("delta0") == 20 and drag.get("offset0") == 30,
           "a drag's frame movement and offset %s, %s, expected 20, 30" % (drag.get("delta0"), drag.get("offset0")))
    consume = one(observations, "consume")
    expect(consume.get("pressedBefore") is True and consume.get("pressedAfter") is False
           and consume.get("held") is True, "Consume(0): %s" % consume)
    queries = observations.get("pointerQueries", [{}, {}])
    expect(queries[0].get("outOfRange") == "index", "slot 10 raised %s, not the index error" % queries[0].get("outOfRange"))
    expect(queries[0].get("nearestTie") == 0 and queries[0].get("firstFree") == 2
           and queries[0].get("nextAfter0") == 1 and queries[0].get("nextAfter1") == -1, "queries %s" % queries[0])
    expect(queries[1].get("nearestNone") == -1 and queries[1].get("firstActive") == -1, "empty queries %s" % queries[1])

    orbit = one(observations, "orbit")
    expect(near(orbit.get("angleDelta"), 20) and near(orbit.get("yawNextFrame"), 352),
           "yaw 350 towards 10: delta %s, next frame %s" % (orbit.get("angleDelta"), orbit.get("yawNextFrame")))
    expect(isinstance(orbit.get("yawLater"), (int, float)) and 0 <= orbit["yawLater"] < 10.0001,
           "yaw did not wrap past 360: %s" % orbit.get("yawLater"))
    expect(near(orbit.get("highCentre"), 30) and near(orbit.get("lowCentre"), 1) and orbit.get("transformUntouched"),
           "centre clamps %s" % orbit)
    settled = one(observations, "settled")
    expect(settled.get("cases") == [True, False] * 4, "IsSettled at and past each threshold: %s" % settled.get("cases"))
    gestures = one(observations, "gestures")
    wanted = {"zoomAxis": 5, "pinched": 8, "distanceFollows": 8, "pinchClamped": 5, "turnedYaw": 106,
              "turnedTarget": 106, "liftedCentre": 4, "liftedTarget": 4, "releaseTargetYaw": 106,
              "offAfterRelease": True, "pinchEvent": 67}
    for key, value in wanted.items():
        expect(near(gestures.get(key), value) if not isinstance(value, bool) else gestures.get(key) is value,
               "gesture %s: %s, expected %s" % (key, gestures.get(key), value))
    attitude = one(observations, "attitude")
    expect(attitude.get("noDataUnchanged") is True, "without motion data the attitude reader changed the camera")
    expect(near(attitude.get("targetYaw"), 340, 1e-3), "attitude yaw %s, expected 340" % attitude.get("targetYaw"))
    expect(near(attitude.get("pitchNotPushing"), 7), "pitch changed while not pushing: %s" % attitude.get("pitchNotPushing"))
    expect(near(attitude.get("pitches"), [45, 15, 30, 20], 1e-3),
           "pushing pitches for tilts 1, 0, 0.5 and a held block: %s" % attitude.get("pitches"))
    sound = one(observations, "slideSound")
    decay = [0.5 * 0.7 ** (i + 1) for i in range(12)]
    expect(near(sound.get("decay"), decay, 1e-5), "at rest the volume decays %s" % sound.get("decay"))
    expect(sound.get("stoppedAtStep") == 10, "the clip stopped at step %s, expected 10 (volume under 0.01)"
           % sound.get("stoppedAtStep"))
    expect(sound.get("groundContacts") == 0 and sound.get("otherContacts") == 1,
           "contacts: ground %s, other %s" % (sound.get("groundContacts"), sound.get("otherContacts")))
    expect(near(sound.get("steady"), 0.12, 1e-5) and near(sound.get("playingVolume"), 0.12, 1e-5)
           and near(sound.get("capped"), 0.8, 1e-5), "volumes %s" % sound)
    sides = one(observations, "grabSides")
    expect(sides.get("sides") == [1, 3, 0, 1, 2, 3] and sides.get("afterDeselect") == 0
           and sides.get("selectedIsNull") is True, "grab sides %s" % sides)
    clock = one(observations, "clock")
    wanted = {"direction": 1, "upCarry": [1, 0], "downEnd": [0, 0], "downBorrow": [0, 59.97], "heldStill": [0, 59.97],
              "set150": [2, 30], "set120": [1, 60], "fromMinutes": [2, 30], "totalSeconds": 150, "totalMinutes": 2.5}
    for key, value in wanted.items():
        expect(near(clock.get(key), value, 1e-3), "clock %s: %s, expected %s" % (key, clock.get(key), value))
    expect(clock.get("runningAfterDown") is False, "the count-down did not stop at 0:00")
    expect(clock.get("texts") == "05:07|12:45|00:00|125:10", "clock texts %s" % clock.get("texts"))
    watcher = one(observations, "watcher")
    expect(watcher.get("top") == 18, "watcher top layer %s, not 18" % watcher.get("top"))
    expect(watcher.get("cancels") == [True, False, False, True, False]
           and watcher.get("flags") == [True, False, False, True, False]
           and watcher.get("placements") == [1, 0, 0, 1, 0],
           "drags at 8.69, 8.71, 15.43, 15.45 and an idle 8.69: %s" % watcher)
    expect(watcher.get("flaggedIdle") is True and watcher.get("idlePlacements") == 1,
           "an idle block above the band is placed again once: %s" % watcher)
    expect(near(watcher.get("knock"), [0, 0, 0.325, 0.65, 0.65], 1e-5), "knock volumes %s" % watcher.get("knock"))
    carry = one(observations, "carry")
    # From (2, 1, 2) towards the exit point (0, 1, 5), 18 layers: the block
    # rises towards 10.8 from frame 11 on; frame 26 hands it to the placer.
    expect(carry.get("nearSide") == 2 and carry.get("tieSide") == 1,
           "exit sides %s and %s, expected 2 and 1" % (carry.get("nearSide"), carry.get("tieSide")))
    expect(carry.get("gravityOff") is True and carry.get("recorded") is True, "carried block %s" % carry)
    expect(near(carry.get("covered10"), 1 - (7 / 8) ** 10, 1e-4) and near(carry.get("y10"), 1),
           "after 10 frames %s" % carry)
    expect(near(carry.get("y25"), 1 + 9.8 * (1 - (7 / 8) ** 15), 1e-3), "height after 25 frames %s" % carry.get("y25"))
    expect(carry.get("handedAt") == 26 and carry.get("handedBlock") is True, "hand-over %s" % carry)
    probe = one(observations, "probe")
    expect(probe.get("threw") is False and probe.get("offFirstSide", 9) < 0.01 and near(probe.get("height"), 0, 1e-3),
           "an untagged collider under the probe counts as a miss: %s" % probe)


def check_low_end(observations):
    lighting = one(observations, "lighting")
    expect(lighting.get("platform") == 4 and lighting.get("sceneModel") == "LowSceneModel(Clone)",
           "device %s took the scene model %s" % (lighting.get("platform"), lighting.get("sceneModel")))
    expect(near(lighting.get("ambient"), [0.7, 0.7, 0.7, 1]), "ambient %s, not 0.7" % lighting.get("ambient"))
    expect(lighting.get("extrasActive") is False, "the low-end scene keeps its extras")


def main():
    kinds = {"build": check_build, "cases": check_cases, "low-end": check_low_end, "play": check_play}
    pairs = sys.argv[1:]
    if not pairs or len(pairs) % 2 or any(kind not in kinds for kind in pairs[::2]):
        sys.exit(__doc__)
    for kind, output in zip(pairs[::2], pairs[1::2]):
        before = len(failures)
        kinds[kind](read(output))
        failures[before:] = ["%s: %s" % (kind, failure) for failure in failures[before:]]
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
