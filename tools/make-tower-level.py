#!/usr/bin/env python3
"""Writes the tower's objects into the game's level description.

The tower: 54 blocks in 18 layers of three, each block a rigid body with a box
collider, the layers turned by a quarter turn in turn, on a static ground;
and the pose probe that logs the blocks' pose hash when the player quits.
What draws it: a camera tagged "MainCamera" that clears to a sky colour and
sees the whole tower from a corner, one directional light from the tower's
-x side (so that of the two sides the camera sees, one is lit and the other
shaded), the level's render and lightmap settings, and the blocks and a
plinth under them drawn with one vertex-lit wood material: every block with
the one shared block mesh. The drawing objects come after the physical ones,
so that these keep their identifiers (and the physics its exact course).
The objects with IDs from 1000 up in game/data/mainData.json are replaced,
and so are the level's render and lightmap settings (IDs 19 and 21); every
other object of the file stays as it is.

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


# What the camera sees and how the scene is lit.
SKY = {"r": 0.55, "g": 0.74, "b": 0.93, "a": 1.0}
WOOD = {"r": 0.80, "g": 0.58, "b": 0.34, "a": 1.0}
AMBIENT = {"r": 0.5, "g": 0.5, "b": 0.5, "a": 1.0}
# The drawn plinth under the tower (the physical ground is larger); small
# enough that the frame's corners show the sky.
PLINTH = (6.0, 1.0, 6.0)
# Looking at the tower's middle from the -x, -z corner, a little from above.
CAMERA_TARGET = (0.0, 5.0, 0.0)
CAMERA_DISTANCE = 13.5
CAMERA_YAW = 45.0
CAMERA_PITCH = 12.0
# The light travels along +x and a little downwards.
LIGHT_YAW = 90.0
LIGHT_PITCH = 30.0

WOOD_SHADER = """Shader "Vexil/Wood" {
  Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) }
  SubShader {
    Pass {
      Material { Diffuse [_Color] Ambient [_Color] }
      Lighting On
    }
  }
}
"""


def turn(yaw, pitch):
    """The quaternion of a turn by yaw degrees about y after pitch degrees
    about x (positive pitch looks down)."""
    hy, hp = math.radians(yaw) / 2, math.radians(pitch) / 2
    # (0, sin hy, 0, cos hy) * (sin hp, 0, 0, cos hp)
    return {"x": round(math.cos(hy) * math.sin(hp), 6), "y": round(math.sin(hy) * math.cos(hp), 6),
            "z": round(-math.sin(hy) * math.sin(hp), 6), "w": round(math.cos(hy) * math.cos(hp), 6)}


def forward(yaw, pitch):
    y, p = math.radians(yaw), math.radians(pitch)
    return (math.cos(p) * math.sin(y), -math.sin(p), math.cos(p) * math.cos(y))


def box_mesh(name, size):
    """A box of the size about its centre: four vertices with the face's
    normal on each of the six faces, two triangles a face, 16-bit indices."""
    hx, hy, hz = (s / 2 for s in size)
    faces = [((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
             ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
             ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0))]
    vertices, normals, uvs, indices = [], [], [], []
    for normal, u, v in faces:
        base = len(vertices)
        for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            corner = [normal[i] + su * u[i] + sv * v[i] for i in range(3)]
            vertices.append(vector(corner[0] * hx, corner[1] * hy, corner[2] * hz))
            normals.append(vector(*normal))
            uvs.append({"x": (su + 1) / 2, "y": (sv + 1) / 2})
        # Counter-clockwise seen from outside: u × v is the normal.
        indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    index_bytes = []
    for index in indices:
        index_bytes += [index & 0xFF, index >> 8]
    bounds = {"m_Center": vector(0, 0, 0), "m_Extent": vector(hx, hy, hz)}
    return {"m_Name": name, "m_Use16BitIndices": 1,
            "m_SubMeshes": [{"firstByte": 0, "indexCount": len(indices), "isTriStrip": 0,
                             "triangleCount": len(indices) // 3, "firstVertex": 0,
                             "vertexCount": len(vertices), "localAABB": bounds}],
            "m_IndexBuffer": index_bytes, "m_Vertices": vertices, "m_UV": uvs, "m_Normals": normals,
            "m_LocalAABB": bounds}


def level_managers():
    """The level's managers. The loader takes a level's managers only from
    the front of its file, right after the global managers: they carry the
    local identifiers of their slots (n + 1 for slot n) like those."""
    return [{"id": 19, "class": "RenderSettings", "fields": {"m_AmbientLight": AMBIENT}},
            {"id": 21, "class": "LightmapSettings"}]


def tower_objects(probe="TowerPoseProbe"):
    objects = []
    next_id = [FIRST_ID]

    def add(label, cls, fields):
        objects.append({"id": next_id[0], "label": label, "class": cls, "fields": fields})
        next_id[0] += 1

    def game_object(name, components, tag=0):
        fields = {"m_Name": name, "m_IsActive": 1,
                  "m_Component": [{"first": cid, "second": {"ref": ref}} for cid, ref in components]}
        if tag:
            fields["m_Tag"] = tag
        add(name, "GameObject", fields)

    # Drawn things carry a mesh filter and a mesh renderer besides their
    # physical components.
    def drawn(name):
        return [(33, name + "Filter"), (23, name + "Renderer")]

    def drawing(name, mesh):
        add(name + "Filter", "MeshFilter", {"m_GameObject": {"ref": name}, "m_Mesh": {"ref": mesh}})
        add(name + "Renderer", "MeshRenderer", {"m_GameObject": {"ref": name}, "m_Enabled": True,
                                                "m_Materials": [{"ref": "WoodMaterial"}]})

    game_object("Ground", [(4, "GroundTransform"), (65, "GroundBox")] + drawn("Ground"))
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
        game_object(name, [(4, name + "Transform"), (54, name + "Body"), (65, name + "Box")] + drawn(name))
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

    # --- what draws it ---
    add("BlockMesh", "Mesh", box_mesh("Block", (LENGTH, LAYER_HEIGHT, UNIT)))
    add("PlinthMesh", "Mesh", box_mesh("Plinth", PLINTH))
    add("WoodShader", "Shader", {"m_Name": "Vexil/Wood", "m_Script": WOOD_SHADER})
    add("WoodMaterial", "Material", {"m_Name": "Wood", "m_Shader": {"ref": "WoodShader"},
                                     "m_SavedProperties": {"m_TexEnvs": [], "m_Floats": [],
                                                           "m_Colors": [{"first": {"name": "_Color"},
                                                                          "second": WOOD}]}})
    drawing("Ground", "PlinthMesh")
    for index in range(LAYERS * 3):
        drawing("Block%02d" % index, "BlockMesh")

    look = forward(CAMERA_YAW, CAMERA_PITCH)
    eye = [CAMERA_TARGET[i] - CAMERA_DISTANCE * look[i] for i in range(3)]
    game_object("MainCamera", [(4, "MainCameraTransform"), (20, "MainCameraCamera")], tag=5)
    add("MainCameraTransform", "Transform", {"m_GameObject": {"ref": "MainCamera"}, "m_LocalPosition": vector(*eye),
                                             "m_LocalRotation": turn(CAMERA_YAW, CAMERA_PITCH)})
    add("MainCameraCamera", "Camera", {"m_GameObject": {"ref": "MainCamera"}, "m_Enabled": 1, "m_ClearFlags": 2,
                                       "m_BackGroundColor": SKY})
    game_object("Sun", [(4, "SunTransform"), (108, "SunLight")])
    add("SunTransform", "Transform", {"m_GameObject": {"ref": "Sun"}, "m_LocalPosition": vector(-10, 10, 0),
                                      "m_LocalRotation": turn(LIGHT_YAW, LIGHT_PITCH)})
    add("SunLight", "Light", {"m_GameObject": {"ref": "Sun"}, "m_Enabled": 1, "m_Type": 1,
                              "m_Color": {"r": 1.0, "g": 0.97, "b": 0.9, "a": 1.0}, "m_Intensity": 1.0})
    return objects


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "game", "data", "mainData.json")
    with open(path, encoding="utf-8") as text:
        description = json.load(text)
    managers = level_managers()
    managed_ids = {o["id"] for o in managers}
    kept = [o for o in description["objects"] if o["id"] < FIRST_ID and o["id"] not in managed_ids]
    kept = sorted(kept + managers, key=lambda o: o["id"])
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
