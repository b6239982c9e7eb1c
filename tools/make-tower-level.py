#!/usr/bin/env python3
"""Writes the tower's objects into the game's level description.

The tower: 54 blocks in 18 layers of three, each block a rigid body with a box
collider, the layers turned by a quarter turn in turn, on a static ground;
and the pose probe that logs the blocks' pose hash when the player quits.
The objects with IDs from 1000 up in game/data/mainData.json are replaced;
every other object of the file stays as it is.

With --drag OUT the tower is written with the drag probe in place of the
pose probe to OUT, and game/data/mainData.json is left as it is: the level
in which a script picks a middle block with a ray and drags it out.

Usage: tools/make-tower-level.py  (rewrites game/data/mainData.json)
       tools/make-tower-level.py --drag OUT
"""
import json
import math
import os
import sys

FIRST_ID = 1000
LAYERS = 18
LAYER_HEIGHT = 0.58            # the block height H = 0.6 w
UNIT = LAYER_HEIGHT / 0.6      # w
LENGTH = 3 * UNIT              # L = 3 w
MASS = 2.0
# Resting shapes sink into each other by about the physics kit's skin width
# (0.01) and a little solver slop: the blocks start where they come to rest,
# so that the tower settles by millimetres only.
SKIN = 0.011


def vector(x, y, z):
    return {"x": round(x, 6), "y": round(y, 6), "z": round(z, 6)}


def tower_objects(probe="TowerPoseProbe"):
    objects = []
    next_id = [FIRST_ID]

    def add(label, cls, fields):
        objects.append({"id": next_id[0], "label": label, "class": cls, "fields": fields})
        next_id[0] += 1

    def game_object(name, components):
        add(name, "GameObject", {"m_Name": name, "m_IsActive": 1,
                                 "m_Component": [{"first": cid, "second": {"ref": ref}} for cid, ref in components]})

    game_object("Ground", [(4, "GroundTransform"), (65, "GroundBox")])
    add("GroundTransform", "Transform", {"m_GameObject": {"ref": "Ground"},
                                         "m_LocalPosition": vector(0, -0.5, 0)})
    add("GroundBox", "BoxCollider", {"m_GameObject": {"ref": "Ground"}, "m_Size": vector(40, 1, 40)})

    quarter = {"x": 0, "y": round(math.sqrt(0.5), 6), "z": 0, "w": round(math.sqrt(0.5), 6)}
    for index in range(LAYERS * 3):
        layer, slot = divmod(index, 3)
        name = "Block%02d" % index
        offset = (slot - 1) * UNIT
        y = LAYER_HEIGHT / 2 - SKIN + layer * (LAYER_HEIGHT - SKIN)
        turned = layer % 2 == 1
        position = vector(offset, y, 0) if turned else vector(0, y, offset)
        rotation = quarter if turned else {"x": 0, "y": 0, "z": 0, "w": 1}
        game_object(name, [(4, name + "Transform"), (54, name + "Body"), (65, name + "Box")])
        add(name + "Transform", "Transform", {"m_GameObject": {"ref": name}, "m_LocalPosition": position,
                                              "m_LocalRotation": rotation})
        add(name + "Body", "Rigidbody", {"m_GameObject": {"ref": name}, "m_Mass": MASS})
        add(name + "Box", "BoxCollider", {"m_GameObject": {"ref": name},
                                          "m_Size": vector(LENGTH, LAYER_HEIGHT, UNIT)})

    add("TowerPoseProbeScript", "MonoScript", {"m_Name": probe, "m_ClassName": probe,
                                               "m_Namespace": "Vexil", "m_AssemblyName": "VexilScripts.dll"})
    game_object("PoseProbe", [(4, "PoseProbeTransform"), (114, "PoseProbeBehaviour")])
    add("PoseProbeTransform", "Transform", {"m_GameObject": {"ref": "PoseProbe"}})
    add("PoseProbeBehaviour", "MonoBehaviour", {"m_GameObject": {"ref": "PoseProbe"}, "m_Enabled": 1,
                                                "m_Script": {"ref": "TowerPoseProbeScript"}})
    return objects


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "game", "data", "mainData.json")
    with open(path, encoding="utf-8") as text:
        description = json.load(text)
    kept = [o for o in description["objects"] if o["id"] < FIRST_ID]
    if len(sys.argv) == 3 and sys.argv[1] == "--drag":
        description["objects"] = kept + tower_objects("TowerDragProbe")
        path = sys.argv[2]
    elif len(sys.argv) == 1:
        description["objects"] = kept + tower_objects()
    else:
        sys.exit("usage: make-tower-level.py [--drag OUT]")
    with open(path, "w", encoding="utf-8") as text:
        text.write('{\n  "file": %s,\n  "objects": [\n' % json.dumps(description["file"]))
        text.write(",\n".join("    " + json.dumps(o) for o in description["objects"]))
        text.write("\n  ]\n}\n")


if __name__ == "__main__":
    main()
