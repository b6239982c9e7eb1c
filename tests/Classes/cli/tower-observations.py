#!/usr/bin/env python3
"""Checks the tower observer's JSON lines in a player's standard output.

Usage: tower-observations.py KIND OUTPUT
  build     the builder's fresh tower, the standard scene and the markers
  cases     the friction classes, layer bodies, runs, mends and the overlay
  low-end   the scene of a device of code 4 with an ambient grey of 0.2
Prints one line per failed expectation and exits 1 when any failed.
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
    lighting = one(observations, "lighting")
    expect(lighting.get("platform") == 8 and lighting.get("sceneModel") == "SceneModel(Clone)",
           "device %s took the scene model %s" % (lighting.get("platform"), lighting.get("sceneModel")))
    expect(near(lighting.get("ambient"), [0.5, 0.5, 0.5, 1]) and lighting.get("extrasActive") is True,
           "the standard scene changed the ambient light or the scene extras: %s" % lighting)
    markers = one(observations, "markers")
    expect(markers.get("found") is True and markers.get("selfDisablerEnabled") is False,
           "the self-disabler is still enabled after a frame: %s" % markers)


# Friction per class: 1.4 x the game's tables {0.07, 0.25, 0.4, 0.5} and
# {0.05, 0.2, 0.3, 0.4}.
STATIC = [0.098, 0.35, 0.56, 0.7]
DYNAMIC = [0.07, 0.28, 0.42, 0.56]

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
    expect(mend.get("runTop") == 17 and mend.get("proxyStaticFinite") is True and
           mend.get("positionsFinite") is True, "a run up to the empty layer: %s" % mend)
    overlay = one(observations, "overlay")
    expect(near(overlay.get("colour"), [0.03, 0.03, 0.03, 1]), "the overlay faded from black: %s" % overlay)


def check_low_end(observations):
    lighting = one(observations, "lighting")
    expect(lighting.get("platform") == 4 and lighting.get("sceneModel") == "LowSceneModel(Clone)",
           "device %s took the scene model %s" % (lighting.get("platform"), lighting.get("sceneModel")))
    expect(near(lighting.get("ambient"), [0.7, 0.7, 0.7, 1]), "ambient %s, not 0.7" % lighting.get("ambient"))
    expect(lighting.get("extrasActive") is False, "the low-end scene keeps its extras")


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("build", "cases", "low-end"):
        sys.exit(__doc__)
    observations = read(sys.argv[2])
    {"build": check_build, "cases": check_cases, "low-end": check_low_end}[sys.argv[1]](observations)
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
