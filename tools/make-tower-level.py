#!/usr/bin/env python3
"""Writes the tower's objects into the game's level description.

The tower: 54 blocks in 18 layers of three, each block a rigid body with a box
collider, the layers turned by a quarter turn in turn, on a static ground;
and the pose probe that logs the blocks' pose hash when the player quits.
What draws it: a camera tagged "MainCamera" that clears to a sky colour and
sees the whole tower from a corner, one directional light from the tower's
+x side (so that of the two sides the camera sees, one is lit and the other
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
       tools/make-tower-level.py --check  (exit 1 if the committed level files
                                           differ from what the tool writes)
       tools/make-tower-level.py --drag OUT
"""
import argparse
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


def vector(x, y, z):
    return {"x": round(x, 6), "y": round(y, 6), "z": round(z, 6)}


# What the camera sees and how the scene is lit.
SKY = {"r": 0.55, "g": 0.74, "b": 0.93, "a": 1.0}
WOOD = {"r": 0.80, "g": 0.58, "b": 0.34, "a": 1.0}
# The ambient light fills the sides that the sun does not reach (the device
# gets half of it): with the sun's intensity below, a shaded face shows
# about two fifths of the brightness of the sunlit one, so that the blocks
# and their edges read from every side the camera orbits to, while the
# sunlit side stays clearly the brighter.
AMBIENT = {"r": 0.95, "g": 0.95, "b": 0.95, "a": 1.0}
SUN_INTENSITY = 0.76
# The drawn plinth under the tower (the physical ground is larger); small
# enough that the frame's corners show the sky.
PLINTH = (6.0, 1.0, 6.0)
# Looking at the tower's middle from the +x, +z corner, a little from above:
# the side from which play starts (the orbit camera's start view).
CAMERA_TARGET = (0.0, 5.0, 0.0)
CAMERA_DISTANCE = 13.5
CAMERA_YAW = 225.0
CAMERA_PITCH = 12.0
# The light travels along -x and a little downwards: the start view sees
# the lit side on its left.
LIGHT_YAW = 270.0
LIGHT_PITCH = 30.0
LIGHT_POSITION = (10, 10, 0)

WOOD_SHADER = """Shader "Vexil/Wood" {
  Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) _MainTex ("Base", 2D) = "white" {} }
  SubShader {
    Pass {
      Material { Diffuse [_Color] Ambient [_Color] }
      Lighting On
      SetTexture [_MainTex] { combine texture * primary }
    }
  }
}
"""

# The height marker's bar and pointer: unlit, both faces drawn (the mesh
# turns with the camera's yaw).
MARKER_SHADER = """Shader "Vexil/Marker" {
  Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) }
  SubShader {
    Pass {
      Cull Off
      Lighting Off
      Color [_Color]
    }
  }
}
"""
MARKER = {"r": 0.85, "g": 0.15, "b": 0.1, "a": 1.0}

# The scene lighting's overlay, the pool of light round the plinth: added to
# what lies under it, unlit, so that its colour is how much light it adds:
# white at full, and black (where the scene lighting hides it) adds nothing.
OVERLAY_SHADER = """Shader "Vexil/Overlay" {
  Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) }
  SubShader {
    Tags { "Queue" = "Transparent" }
    Pass {
      ZWrite Off
      Lighting Off
      Blend One One
      Color [_Color]
    }
  }
}
"""

# The blocks' wood texture, mapped whole onto every face of a block (u along
# a long face's length, v up it): a grain of light and dark stripes along u
# that waver, and darker edges all round, so that the seams between layers
# and between the ends of a layer's blocks read in the picture. Its width
# and height differ because a long face is five times longer than high: the
# edges come out about as wide along both.
WOOD_TEXTURE_SIZE = (64, 32)
WOOD_EDGE = (2, 3)            # edge pixels along u and along v
WOOD_EDGE_SHADE = 0.5


def wood_texture():
    """Rows of [r, g, b, a] from the top row down: the texture's grey levels,
    which multiply the material's colour."""
    width, height = WOOD_TEXTURE_SIZE
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            u, v = (x + 0.5) / width, (y + 0.5) / height
            waver = 0.12 * math.sin(2 * math.pi * (1.3 * u + 0.2)) + 0.04 * math.sin(2 * math.pi * 5.1 * u)
            grain = 0.5 + 0.5 * math.sin(2 * math.pi * (4.0 * v + waver))
            # A fixed ripple in place of noise, so that the texture is the same every time.
            ripple = 0.5 + 0.5 * math.sin(12.9898 * x + 78.233 * y)
            shade = 0.86 + 0.1 * grain + 0.04 * ripple
            if min(x, width - 1 - x) < WOOD_EDGE[0] or min(y, height - 1 - y) < WOOD_EDGE[1]:
                shade = WOOD_EDGE_SHADE
            grey = int(round(255 * shade))
            row.append([grey, grey, grey, 255])
        rows.append(row)
    return rows


# The target game's blocks: one wood texture in four tinted bands, one
# band per target colour; the four target visuals map their faces onto
# their band, the fifth (a wildcard block) is plain wood.
TARGET_TINTS = [(0.95, 0.45, 0.42), (0.45, 0.85, 0.55), (0.72, 0.45, 0.90), (0.35, 0.62, 0.95)]
# The target rings: unlit, blended by their alpha, both faces drawn.
RING_SHADER = """Shader "Vexil/TargetRing" {
  Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) }
  SubShader {
    Pass {
      Cull Off
      ZWrite Off
      Lighting Off
      Blend SrcAlpha OneMinusSrcAlpha
      Color [_Color]
    }
  }
}
"""

# --- the heads-up display ---
# The HUD camera: orthographic, half height 240 (one unit a 480th of the
# screen), after the main camera, clearing nothing (everything it draws
# ignores depth: the atlas, text and GUI texture shaders test Always and
# write no depth, so a depth clear would only cost a pass over the whole
# depth buffer every frame), drawing the HUD layer alone; the main camera
# leaves that layer out.
HUD_LAYER = 9
HUD_ATLAS_SIZE = 512
# The 38 rectangles of the HUD sprite atlas (xMin, yMin, xMax, yMax, origin
# bottom-left), as InfoTextDisplay numbers them: 13 to 17 the touch ring's
# pictures, 26 to 35 the digits 0 to 9 (26 the 0).
HUD_ATLAS_RECTS = [
    (0, 210, 204, 296), (0, 123, 204, 210), (204, 210, 512, 296), (280, 123, 356, 178), (280, 68, 356, 123),
    (204, 123, 280, 178), (356, 68, 512, 210), (0, 40, 80, 122), (80, 40, 160, 122), (202, 42, 282, 122),
    (249, 187, 268, 206), (280, 187, 299, 206), (313, 187, 332, 206), (0, 360, 96, 454), (103, 360, 199, 454),
    (208, 360, 304, 454), (312, 360, 408, 454), (416, 360, 511, 454), (0, 296, 64, 360), (64, 296, 128, 360),
    (128, 296, 192, 360), (192, 296, 256, 360), (256, 296, 320, 360), (320, 296, 384, 360), (384, 296, 448, 360),
    (448, 296, 512, 360), (455, 453, 503, 512), (5, 453, 51, 512), (54, 453, 102, 512), (105, 453, 153, 512),
    (154, 453, 202, 512), (204, 453, 252, 512), (255, 453, 303, 512), (307, 453, 354, 512), (354, 453, 403, 512),
    (406, 453, 454, 512), (299, 0, 455, 41), (158, 0, 284, 41)]
# The HUD's pictures (resources under Hud/ and Banner/), the atlas's 38
# pieces and the front end's pictures are drawn as SVG under game/art/ and
# listed in game/art/pictures.txt; the build rasterises them into the asset
# file "art.assets", and the resource manager finds them there.
ART_LIST = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "game", "art", "pictures.txt")


def art_pictures():
    """(resource name, label) of every drawn picture but the atlas's pieces."""
    pictures = []
    with open(ART_LIST, encoding="utf-8") as text:
        for line in text:
            fields = line.split()
            if len(fields) in (5, 6) and not fields[0].startswith("#") and fields[3] != "@atlas":
                pictures.append((fields[3], fields[4]))
    return pictures


def half_copied_pictures():
    """(resource name, label) of the pictures with a half-size copy."""
    pictures = []
    with open(ART_LIST, encoding="utf-8") as text:
        for line in text:
            fields = line.split()
            if len(fields) == 6 and not fields[0].startswith("#") and fields[5] == "half":
                pictures.append((fields[3], fields[4]))
    return pictures


HUD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
HUD_FONT_SIZE = 16
# The fonts of the screens' texts, baked by the data-folder builder from
# DejaVu Sans at the sizes the label styles take on each screen: the small
# one for the second style on a 320-wide screen, the medium and the large
# one for the first style on 480- and 640-wide screens (the HUD font, 16,
# is the first style's on a 320-wide screen and the second's above).
SCREEN_FONTS = [("Fonts/Small", "SmallFont", 12), ("Fonts/Medium", "MediumFont", 24), ("Fonts/Large", "LargeFont", 32)]

# The atlas draws front faces only: a mirrored quad turns its back and is not
# drawn.
HUD_ATLAS_SHADER = """Shader "Vexil/HudAtlas" {
  Properties { _MainTex ("Atlas", 2D) = "white" {} }
  SubShader {
    Tags { "Queue" = "Transparent" }
    Pass {
      Cull Back Lighting Off ZWrite Off ZTest Always Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
      SetTexture [_MainTex] { combine texture }
    }
  }
}
"""
HUD_TEXT_SHADER = """Shader "Vexil/HudText" {
  Properties { _MainTex ("Font Texture", 2D) = "white" {} _Color ("Text Color", Color) = (1, 1, 1, 1) }
  SubShader {
    Tags { "Queue" = "Transparent" }
    Pass {
      Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
      SetTexture [_MainTex] { constantColor [_Color] combine constant, texture alpha * constant }
    }
  }
}
"""


def target_texture():
    """The wood texture four times over, bands 0 to 3 from the bottom,
    each tinted by its colour; rows from the top down."""
    wood = wood_texture()
    rows = []
    for band in reversed(range(len(TARGET_TINTS))):
        tint = TARGET_TINTS[band]
        for row in wood:
            rows.append([[int(round(p[0] * tint[0])), int(round(p[1] * tint[1])), int(round(p[2] * tint[2])), 255]
                         for p in row])
    return rows


def target_level_objects(level, height, length):
    """The target visuals (resources "Blocks/TargetVisual0" to 4), their
    material and the rings' material."""
    for v in range(5):
        name = "TargetVisual%d" % v
        level.game_object(name, [(4, name + "Transform"), (33, name + "Filter"), (23, name + "Renderer")],
                          active=False)
        level.transform(name)
        level.drawing(name, "TargetBlockMesh%d" % v if v < 4 else "BlockMesh",
                      "BlockTargetMaterial" if v < 4 else "BlockStandardMaterial")
        level.resources.append(("Blocks/TargetVisual%d" % v, name))
    level.resources += [("Materials/BlockTarget", "BlockTargetMaterial"), ("Materials/TargetRing", "TargetRingMaterial")]


# The pop-up banner's pictures (drawn like the atlas, in "art.assets"): six
# strips 85 pixels high from the top of one 512 x 512 picture down, and the
# shield badge in the lower right quarter of another.


def banner_objects(level):
    for label, name, texture in (("HudBannerMaterial", "HudBanner", "HudBannerStripsTexture"),
                                 ("HudBadgeMaterial", "HudBadge", "HudBannerBadgeTexture")):
        level.add(label, "Material", {
            "m_Name": name, "m_Shader": {"ref": "HudAtlasShader"},
            "m_SavedProperties": {"m_TexEnvs": [{"first": {"name": "_MainTex"},
                                                 "second": {"m_Texture": {"ref": texture, "file": ART_ASSETS},
                                                            "m_Scale": {"x": 1, "y": 1},
                                                            "m_Offset": {"x": 0, "y": 0}}}],
                                  "m_Floats": [], "m_Colors": []}})
    level.resources += [("Hud/BannerMaterial", "HudBannerMaterial"), ("Hud/BadgeMaterial", "HudBadgeMaterial")]


def target_level_drawing(level, height, length):
    bands = len(TARGET_TINTS)
    for v in range(bands):
        mesh = box_mesh("TargetBlock%d" % v, (length, height, BLOCK_WIDTH))
        mesh["m_UV"] = [{"x": uv["x"], "y": (v + uv["y"]) / bands} for uv in mesh["m_UV"]]
        level.add("TargetBlockMesh%d" % v, "Mesh", mesh)
    level.add("TargetTexture", "Texture2D", {
        "m_Name": "TargetWood", "m_TextureFormat": 3, "m_MipMap": False,
        "m_TextureSettings": {"m_FilterMode": 1, "m_Aniso": 1, "m_MipBias": 0, "m_WrapMode": 1},
        "image data": {"grid": {"colors": target_texture()}}})
    level.material("BlockTargetMaterial", "BlockTarget", OVERLAY, "TargetTexture")
    level.add("TargetRingShader", "Shader", {"m_Name": "Vexil/TargetRing", "m_Script": RING_SHADER})
    level.material("TargetRingMaterial", "TargetRing", OVERLAY)
    level.objects[-1]["fields"]["m_Shader"] = {"ref": "TargetRingShader"}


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


def box_mesh(name, size, centre=(0, 0, 0)):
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
            vertices.append(vector(centre[0] + corner[0] * hx, centre[1] + corner[1] * hy,
                                   centre[2] + corner[2] * hz))
            normals.append(vector(*normal))
            uvs.append({"x": (su + 1) / 2, "y": (sv + 1) / 2})
        # Counter-clockwise seen from outside: u × v is the normal.
        indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    index_bytes = []
    for index in indices:
        index_bytes += [index & 0xFF, index >> 8]
    bounds = {"m_Center": vector(*centre), "m_Extent": vector(hx, hy, hz)}
    return {"m_Name": name, "m_Use16BitIndices": 1,
            "m_SubMeshes": [{"firstByte": 0, "indexCount": len(indices), "isTriStrip": 0,
                             "triangleCount": len(indices) // 3, "firstVertex": 0,
                             "vertexCount": len(vertices), "localAABB": bounds}],
            "m_IndexBuffer": index_bytes, "m_Vertices": vertices, "m_UV": uvs, "m_Normals": normals,
            "m_LocalAABB": bounds}


def level_managers(resources):
    """The level's managers. The loader takes a level's managers only from
    the front of its file, right after the global managers: they carry the
    local identifiers of their slots (n + 1 for slot n) like those."""
    return [{"id": 15, "class": "ResourceManager",
             "fields": {"m_Container": [{"first": path.lower(), "second": {"ref": label}} for path, label in resources]}},
            {"id": 19, "class": "RenderSettings", "fields": {"m_AmbientLight": AMBIENT}},
            {"id": 21, "class": "LightmapSettings"}]


# The tower builder's game data: the block width (a layer pitch of
# 0.6 w - 0.01 = 0.58), its grade table (block grades less one, 18 blocks of
# each grade; the builder shuffles it) and the friction of the four
# friction classes. The blocks of a layer share the load of the layers above
# alike, so a loose block (class 0) must slide on next to no friction for the
# dragger's soft spring to draw it out between the frictionless layers that
# the picker prepares; the gripping classes hold against that spring. A tap
# gives a block a push of 1,250 N and more for one step, which sends a block
# that slides on ordinary wood through the tower: the block that carries the
# layer above (class 3) grips hard enough to stop within a few taps.
BLOCK_WIDTH = 0.9833
GRADES = [i % 3 for i in range(LAYERS * 3)]
STATIC_FRICTIONS = [0.02, 0.25, 0.4, 2.2]
DYNAMIC_FRICTIONS = [0.015, 0.2, 0.3, 1.8]
# The second block style is a darker wood.
DARK_WOOD = {"r": 0.62, "g": 0.42, "b": 0.24, "a": 1.0}
OVERLAY = {"r": 1.0, "g": 1.0, "b": 1.0, "a": 1.0}

# Script classes of the game that the level puts on its objects.
GAME_SCRIPTS = ["TowerBuilder", "TowerBlock", "GameplayController", "QuadMarkerSpawner", "BlockPicker",
                "TiltGravity", "RandomTargetMode", "ApplicationController", "SelfDisabler", "PointerInput",
                "BlockDragger", "BlockTag", "GameAudio", "CameraOrbit", "DragViewAssist", "DeviceAttitudeReader",
                "KeyboardCameraInput", "TowerSaveState", "GameClock", "BlockPlacer", "BlockReturner",
                "BlockPushController", "AsyncPlayClient", "TurnState", "BlockImpactSound",
                "ContactDebugDrawer"]
# The highlight on the selected block: a shell a little larger than the
# block all round, so that every face the camera sees of the selected block
# shows the highlight's colour (a lid on the top face alone hides under the
# layer above). The picker places it at a scale of 0.012 and the push
# controller shrinks it to 0.01 within a tenth of a second: the mesh is in
# units of 1/0.01, so that the shell pops up a fifth larger than the block
# and settles snugly round it.
HIGHLIGHT_SCALE = 0.01
HIGHLIGHT_MARGIN = 0.012
# Physics layers: the picking proxies, and what the drag's path test ignores.
PICK_LAYER = 8
IGNORE_RAYCAST_LAYER = 2


class Level:
    """Objects with identifiers from FIRST_ID up, referred to by label."""

    def __init__(self):
        self.objects = []
        self.next_id = FIRST_ID
        self.resources = []

    def add(self, label, cls, fields):
        self.objects.append({"id": self.next_id, "label": label, "class": cls, "fields": fields})
        self.next_id += 1

    def game_object(self, name, components, tag=0, active=True, label=None):
        fields = {"m_Name": name, "m_IsActive": 1 if active else 0,
                  "m_Component": [{"first": cid, "second": {"ref": ref}} for cid, ref in components]}
        if tag:
            fields["m_Tag"] = tag
        self.add(label or name, "GameObject", fields)

    def transform(self, owner, position=None, rotation=None):
        fields = {"m_GameObject": {"ref": owner}}
        if position:
            fields["m_LocalPosition"] = position
        if rotation:
            fields["m_LocalRotation"] = rotation
        self.add(owner + "Transform", "Transform", fields)

    def drawing(self, owner, mesh, material):
        self.add(owner + "Filter", "MeshFilter", {"m_GameObject": {"ref": owner}, "m_Mesh": {"ref": mesh}})
        self.add(owner + "Renderer", "MeshRenderer", {"m_GameObject": {"ref": owner}, "m_Enabled": True,
                                                      "m_Materials": [{"ref": material}]})

    def script(self, cls, assembly="VexilScripts.dll"):
        self.add(cls + "Script", "MonoScript", {"m_Name": cls, "m_ClassName": cls, "m_Namespace": "Vexil",
                                                "m_AssemblyName": assembly})

    def behaviour(self, owner, cls, fields=None):
        values = {"m_GameObject": {"ref": owner}, "m_Enabled": 1, "m_Script": {"ref": cls + "Script"}}
        values.update(fields or {})
        self.add(owner + cls, "MonoBehaviour", values)

    def material(self, label, name, colour, texture=None):
        environments = []
        if texture:
            environments.append({"first": {"name": "_MainTex"},
                                 "second": {"m_Texture": {"ref": texture}, "m_Scale": {"x": 1, "y": 1},
                                            "m_Offset": {"x": 0, "y": 0}}})
        self.add(label, "Material", {"m_Name": name, "m_Shader": {"ref": "WoodShader"},
                                     "m_SavedProperties": {"m_TexEnvs": environments, "m_Floats": [],
                                                           "m_Colors": [{"first": {"name": "_Color"},
                                                                         "second": colour}]}})


def hud_objects(level):
    """The heads-up object's components (HUD camera, GUI layer, information
    display; the HUD scripts add theirs to it), the text prefab that every
    text quad is made from, the atlas with its material, the HUD font and
    text material, and the shared pictures."""
    level.add("HudCamera", "Camera", {"m_GameObject": {"ref": "Hud"}, "m_Enabled": 1, "m_ClearFlags": 4,
                                      "orthographic": True, "orthographic size": 240, "m_Depth": 1,
                                      "near clip plane": 0.3, "far clip plane": 100,
                                      "m_CullingMask": {"m_Bits": 1 << HUD_LAYER}})
    level.add("HudGUILayer", "GUILayer", {"m_GameObject": {"ref": "Hud"}, "m_Enabled": 1})
    level.script("InfoTextDisplay")
    level.behaviour("Hud", "InfoTextDisplay")
    level.game_object("HudTextPrefab", [(4, "HudTextPrefabTransform"), (132, "HudTextPrefabText")], active=False)
    level.objects[-1]["fields"]["m_Layer"] = HUD_LAYER
    level.transform("HudTextPrefab")
    level.add("HudTextPrefabText", "GUIText", {"m_GameObject": {"ref": "HudTextPrefab"}, "m_Enabled": 1,
                                               "m_Text": "", "m_Anchor": 6})

    level.add("HudAtlasShader", "Shader", {"m_Name": "Vexil/HudAtlas", "m_Script": HUD_ATLAS_SHADER})
    level.add("HudAtlasMaterial", "Material", {
        "m_Name": "HudAtlas", "m_Shader": {"ref": "HudAtlasShader"},
        "m_SavedProperties": {"m_TexEnvs": [{"first": {"name": "_MainTex"},
                                             "second": {"m_Texture": {"ref": "HudAtlasTexture", "file": ART_ASSETS},
                                                        "m_Scale": {"x": 1, "y": 1}, "m_Offset": {"x": 0, "y": 0}}}],
                              "m_Floats": [], "m_Colors": []}})
    level.add("HudTextShader", "Shader", {"m_Name": "Vexil/HudText", "m_Script": HUD_TEXT_SHADER})
    level.add("HudFontTexture", "Texture2D", {"m_Name": "HudFont", "m_TextureFormat": 1, "m_TextureSettings": {
        "m_FilterMode": 1, "m_Aniso": 1, "m_MipBias": 0, "m_WrapMode": 1}})
    level.add("HudTextMaterial", "Material", {
        "m_Name": "HudText", "m_Shader": {"ref": "HudTextShader"},
        "m_SavedProperties": {"m_TexEnvs": [{"first": {"name": "_MainTex"},
                                             "second": {"m_Texture": {"ref": "HudFontTexture"},
                                                        "m_Scale": {"x": 1, "y": 1}, "m_Offset": {"x": 0, "y": 0}}}],
                              "m_Floats": [], "m_Colors": [{"first": {"name": "_Color"},
                                                            "second": {"r": 1, "g": 1, "b": 1, "a": 1}}]}})
    level.add("HudFont", "Font", {"m_Name": "HudFont", "m_DefaultMaterial": {"ref": "HudTextMaterial"},
                                  "m_Texture": {"ref": "HudFontTexture"},
                                  "baked from": {"ttf": HUD_FONT, "size": HUD_FONT_SIZE}})
    level.resources += [("Hud/AtlasMaterial", "HudAtlasMaterial"), ("Hud/Font", "HudFont"),
                        ("Hud/TextMaterial", "HudTextMaterial")]


def font_objects(level, path, name, size):
    """A font baked at the size with its texture and text material, found
    by its path through the resource manager."""
    level.add(name + "Texture", "Texture2D", {"m_Name": name, "m_TextureFormat": 1, "m_TextureSettings": {
        "m_FilterMode": 1, "m_Aniso": 1, "m_MipBias": 0, "m_WrapMode": 1}})
    level.add(name + "Material", "Material", {
        "m_Name": name, "m_Shader": {"ref": "HudTextShader"},
        "m_SavedProperties": {"m_TexEnvs": [{"first": {"name": "_MainTex"},
                                             "second": {"m_Texture": {"ref": name + "Texture"},
                                                        "m_Scale": {"x": 1, "y": 1}, "m_Offset": {"x": 0, "y": 0}}}],
                              "m_Floats": [], "m_Colors": [{"first": {"name": "_Color"},
                                                            "second": {"r": 1, "g": 1, "b": 1, "a": 1}}]}})
    level.add(name, "Font", {"m_Name": name, "m_DefaultMaterial": {"ref": name + "Material"},
                             "m_Texture": {"ref": name + "Texture"}, "baked from": {"ttf": HUD_FONT, "size": size}})
    level.resources.append((path, name))


def tower_objects(probe=None, probe_fields=None, tower_block_fields=None, application_fields=None,
                  observer=None):
    """The tower level: the ground, the prefabs that the tower builder and
    the scene lighting instantiate (inactive until they do), the gameplay
    object whose scripts build the tower, the application object, a test
    copy's probe and observer, and what draws the scene. The game's own level
    carries no probe: probes belong to test copies."""
    level = Level()
    height = 0.6 * BLOCK_WIDTH
    length = 3 * BLOCK_WIDTH

    # The ground knocks when blocks land on it and tells the game that the
    # tower falls; its contacts are marked for development views.
    level.game_object("Ground", [(4, "GroundTransform"), (65, "GroundBox"), (114, "GroundBlockImpactSound"),
                                 (114, "GroundContactDebugDrawer")])
    level.transform("Ground", vector(0, -0.5, 0))
    level.add("GroundBox", "BoxCollider", {"m_GameObject": {"ref": "Ground"}, "m_Size": vector(40, 1, 40)})
    level.behaviour("Ground", "BlockImpactSound")
    level.behaviour("Ground", "ContactDebugDrawer")

    # The block body: rigid body and a collision box of the whole block
    # height. Touching shapes rest the physics kit's skin width (0.01) inside
    # each other, so the layers rest at the builder's pitch (the height less
    # 0.01) and the fresh tower starts where it comes to rest: built with a
    # gap at every layer, it dropped into itself and its upper layers sank
    # centimetres deep before they came to rest.
    level.game_object("BlockBody", [(4, "BlockBodyTransform"), (54, "BlockBodyBody"), (65, "BlockBodyBox")],
                      active=False)
    level.transform("BlockBody")
    level.add("BlockBodyBody", "Rigidbody", {"m_GameObject": {"ref": "BlockBody"}, "m_Mass": MASS})
    level.add("BlockPhysics", "PhysicMaterial", {"m_Name": "Block", "dynamicFriction": 0.4, "staticFriction": 0.5})
    level.add("BlockBodyBox", "BoxCollider", {"m_GameObject": {"ref": "BlockBody"},
                                              "m_Material": {"ref": "BlockPhysics"},
                                              "m_Size": vector(length, height, BLOCK_WIDTH)})

    # Block visuals: 0-3 the first style (resources), 4-7 the second (scene values).
    for v in range(8):
        name = "Visual%d" % v
        level.game_object(name, [(4, name + "Transform"), (33, name + "Filter"), (23, name + "Renderer")],
                          active=False)
        level.transform(name)
        level.drawing(name, "BlockMesh", "WoodMaterial" if v < 4 else "DarkWoodMaterial")
        if v < 4:
            level.resources.append(("Blocks/Visual%d" % v, name))
    # Markers of the target game, the picking indicator and the proxy box of
    # a fused run.
    for m in range(4):
        name = "Marker%d" % m
        level.game_object(name, [(4, name + "Transform")], active=False)
        level.transform(name)
        level.resources.append(("Blocks/Marker%d" % m, name))
    level.game_object("Indicator", [(4, "IndicatorTransform")], active=False)
    level.transform("Indicator")
    # The picker's proxy of one block: a trigger box in the picking layer,
    # which the picker sizes to the block.
    level.game_object("PickProxy", [(4, "PickProxyTransform"), (65, "PickProxyBox"), (114, "PickProxyBlockTag")],
                      active=False)
    level.objects[-1]["fields"]["m_Layer"] = PICK_LAYER
    level.transform("PickProxy")
    level.add("PickProxyBox", "BoxCollider", {"m_GameObject": {"ref": "PickProxy"}, "m_IsTrigger": True})
    level.behaviour("PickProxy", "BlockTag")
    # The highlight, placed on the selected block by the picker.
    level.game_object("Highlight", [(4, "HighlightTransform"), (33, "HighlightFilter"), (23, "HighlightRenderer")],
                      active=False)
    level.transform("Highlight")
    level.drawing("Highlight", "HighlightMesh", "HighlightMaterial")
    level.game_object("Proxy", [(4, "ProxyTransform"), (65, "ProxyBox")], active=False)
    level.transform("Proxy")
    level.add("ProxyBox", "BoxCollider", {"m_GameObject": {"ref": "Proxy"}, "m_IsTrigger": True})

    # The scene models (the plinth under the tower) and the overlays of the
    # scene lighting; the low-end group's plinth stands at its own place.
    for label, position in (("SceneModel", vector(0, 0, 0)), ("LowSceneModel", vector(0, -0.01, 0))):
        level.game_object(label, [(4, label + "Transform"), (33, label + "Filter"), (23, label + "Renderer")],
                          active=False)
        level.transform(label, position)
        level.drawing(label, "PlinthMesh", "PlinthMaterial")
    level.game_object("Overlay", [(4, "OverlayTransform"), (33, "OverlayFilter"), (23, "OverlayRenderer")],
                      active=False)
    level.transform("Overlay")
    level.drawing("Overlay", "OverlayMesh", "OverlayMaterial")
    level.resources += [("Scene/Model", "SceneModel"), ("Scene/ModelVariant", "SceneModel"),
                        ("Scene/LowModel", "LowSceneModel"), ("Scene/LowModelVariant", "LowSceneModel"),
                        ("Scene/Overlay", "Overlay"), ("Scene/OverlayVariant", "Overlay"),
                        ("Scene/LowOverlay", "Overlay"), ("Scene/LowOverlayVariant", "Overlay"),
                        ("Materials/BlockStandard", "BlockStandardMaterial"),
                        ("Materials/HeightMarker", "HeightMarkerMaterial")]
    # What the low-end scene switches off.
    level.game_object("SceneExtras", [(4, "SceneExtrasTransform"), (114, "SceneExtrasSelfDisabler")])
    level.transform("SceneExtras")

    for cls in GAME_SCRIPTS + ([probe] if probe else []):
        level.script(cls)
    gameplay = ["TowerBuilder", "TowerBlock", "GameplayController", "QuadMarkerSpawner", "BlockPicker",
                "TiltGravity", "RandomTargetMode", "PointerInput", "BlockDragger", "TowerSaveState", "GameClock",
                "BlockPlacer", "BlockReturner", "BlockPushController", "TurnState"]
    level.game_object("Gameplay", [(4, "GameplayTransform")] + [(114, "Gameplay" + cls) for cls in gameplay])
    # The builder's layer box, which the picker also uses as its grab box,
    # sits on this object: out of the way of the dragger's path test.
    level.objects[-1]["fields"]["m_Layer"] = IGNORE_RAYCAST_LAYER
    level.transform("Gameplay")
    level.behaviour("Gameplay", "TowerBuilder", {
        "bodyPrefab": {"ref": "BlockBody"},
        "blockPrefabs": [None] * 4 + [{"ref": "Visual%d" % v} for v in range(4, 8)],
        "indicatorPrefab": {"ref": "Indicator"}, "highlight": {"ref": "Highlight"}, "layersToBuild": LAYERS, "blockWidth": BLOCK_WIDTH,
        "blockGrades": GRADES, "staticFrictions": STATIC_FRICTIONS, "dynamicFrictions": DYNAMIC_FRICTIONS})
    level.behaviour("Gameplay", "TowerBlock", dict({"proxyPrefab": {"ref": "Proxy"}}, **(tower_block_fields or {})))
    level.behaviour("Gameplay", "GameplayController", {"TextQuadPrefab": {"ref": "HudTextPrefab"}})
    for cls in gameplay[3:]:
        if cls == "BlockPicker":
            level.behaviour("Gameplay", cls, {"proxyPrefab": {"ref": "PickProxy"}})
        elif cls == "BlockDragger":
            level.behaviour("Gameplay", cls, {"markerMaterial": {"ref": "OverlayMaterial"}})
        else:
            level.behaviour("Gameplay", cls)
    level.game_object("Application", [(4, "ApplicationTransform"), (114, "ApplicationApplicationController"),
                                      (114, "ApplicationGameAudio"), (114, "ApplicationAsyncPlayClient")])
    level.transform("Application")
    level.behaviour("Application", "ApplicationController", application_fields)
    level.behaviour("Application", "GameAudio")
    level.behaviour("Application", "AsyncPlayClient")
    # The heads-up object; its components and the HUD's assets come last, so
    # that the objects before them keep their identifiers.
    level.game_object("Hud", [(4, "HudTransform"), (20, "HudCamera"), (92, "HudGUILayer"),
                              (114, "HudInfoTextDisplay")])
    level.transform("Hud", vector(0, 0, -10))
    level.behaviour("SceneExtras", "SelfDisabler")

    if probe:
        level.game_object("PoseProbe", [(4, "PoseProbeTransform"), (114, "PoseProbe" + probe)])
        level.transform("PoseProbe")
        level.behaviour("PoseProbe", probe, probe_fields)
    if observer:
        level.add(observer + "Script", "MonoScript", {"m_Name": observer, "m_ClassName": observer,
                                                      "m_Namespace": "VexilTests",
                                                      "m_AssemblyName": "VexilObserver.dll"})
        level.game_object("Observer", [(4, "ObserverTransform"), (114, "Observer" + observer)])
        level.transform("Observer")
        level.behaviour("Observer", observer)

    # --- what draws it ---
    level.add("BlockMesh", "Mesh", box_mesh("Block", (length, height, BLOCK_WIDTH)))
    level.add("PlinthMesh", "Mesh", box_mesh("Plinth", PLINTH, centre=(0, -PLINTH[1] / 2, 0)))
    level.add("OverlayMesh", "Mesh", box_mesh("Overlay", (PLINTH[0] + 1, 0.02, PLINTH[2] + 1)))
    level.add("WoodShader", "Shader", {"m_Name": "Vexil/Wood", "m_Script": WOOD_SHADER})
    level.add("WoodTexture", "Texture2D", {
        "m_Name": "Wood", "m_TextureFormat": 3, "m_MipMap": False,
        "m_TextureSettings": {"m_FilterMode": 1, "m_Aniso": 1, "m_MipBias": 0, "m_WrapMode": 1},
        "image data": {"grid": {"colors": wood_texture()}}})
    level.material("WoodMaterial", "Wood", WOOD, "WoodTexture")
    level.material("BlockStandardMaterial", "BlockStandard", WOOD, "WoodTexture")
    level.material("DarkWoodMaterial", "DarkWood", DARK_WOOD, "WoodTexture")
    level.material("PlinthMaterial", "Plinth", WOOD)
    level.add("MarkerShader", "Shader", {"m_Name": "Vexil/Marker", "m_Script": MARKER_SHADER})
    level.material("HeightMarkerMaterial", "HeightMarker", MARKER)
    level.objects[-1]["fields"]["m_Shader"] = {"ref": "MarkerShader"}
    level.material("OverlayMaterial", "Overlay", OVERLAY)
    level.material("HighlightMaterial", "Highlight", OVERLAY, "WoodTexture")
    shell = [(v + 2 * HIGHLIGHT_MARGIN) / HIGHLIGHT_SCALE for v in (length, height, BLOCK_WIDTH)]
    level.add("HighlightMesh", "Mesh", box_mesh("Highlight", shell))

    look = forward(CAMERA_YAW, CAMERA_PITCH)
    eye = [CAMERA_TARGET[i] - CAMERA_DISTANCE * look[i] for i in range(3)]
    # The camera's scripts: the orbit (mode 0 until play starts: the level's
    # pose stays), finger gestures and device attitude (switched on by the
    # play scripts) and the keys.
    camera_scripts = ["CameraOrbit", "DragViewAssist", "DeviceAttitudeReader", "KeyboardCameraInput"]
    level.game_object("MainCamera", [(4, "MainCameraTransform"), (20, "MainCameraCamera")]
                      + [(114, "MainCamera" + cls) for cls in camera_scripts], tag=5)
    for cls in camera_scripts:
        level.behaviour("MainCamera", cls, {"m_Enabled": 0} if cls in ("DragViewAssist", "DeviceAttitudeReader") else None)
    level.transform("MainCamera", vector(*eye), turn(CAMERA_YAW, CAMERA_PITCH))
    level.add("MainCameraCamera", "Camera", {"m_GameObject": {"ref": "MainCamera"}, "m_Enabled": 1,
                                             "m_ClearFlags": 2, "m_BackGroundColor": SKY,
                                             "m_CullingMask": {"m_Bits": 0xFFFFFFFF & ~(1 << HUD_LAYER)}})
    level.game_object("Sun", [(4, "SunTransform"), (108, "SunLight")])
    level.transform("Sun", vector(*LIGHT_POSITION), turn(LIGHT_YAW, LIGHT_PITCH))
    level.add("SunLight", "Light", {"m_GameObject": {"ref": "Sun"}, "m_Enabled": 1, "m_Type": 1,
                                    "m_Color": {"r": 1.0, "g": 0.97, "b": 0.9, "a": 1.0},
                                    "m_Intensity": SUN_INTENSITY})
    hud_objects(level)
    # The target game's objects come last: the others keep their identifiers.
    target_level_objects(level, height, length)
    target_level_drawing(level, height, length)
    banner_objects(level)

    # The word list that typed messages are masked with, on the application
    # object (added last, so that the objects before keep their identifiers).
    application_object = next(o for o in level.objects if o["label"] == "Application")
    application_object["fields"]["m_Component"].append({"first": 114, "second": {"ref": "ApplicationCachedRemoteText"}})
    level.script("CachedRemoteText")
    level.behaviour("Application", "CachedRemoteText")

    # The screen texts' other fonts (the HUD font is the first).
    for path, name, size in SCREEN_FONTS:
        font_objects(level, path, name, size)

    # The overlay's own additive material (added last, so that the objects
    # before keep their identifiers); the drag markers keep the white one.
    level.add("SceneOverlayShader", "Shader", {"m_Name": "Vexil/Overlay", "m_Script": OVERLAY_SHADER})
    level.material("SceneOverlayMaterial", "SceneOverlay", OVERLAY)
    level.objects[-1]["fields"]["m_Shader"] = {"ref": "SceneOverlayShader"}
    overlay_renderer = next(o for o in level.objects if o["label"] == "OverlayRenderer")
    overlay_renderer["fields"]["m_Materials"] = [{"ref": "SceneOverlayMaterial"}]

    # The player's profile on the application object: its per-frame update
    # loads, switches and saves the profile (added last, as above).
    application_object["fields"]["m_Component"].append({"first": 114, "second": {"ref": "ApplicationProfileManager"}})
    level.script("ProfileManager")
    level.behaviour("Application", "ProfileManager")

    # The social module's binding: its per-frame driver keeps the player's
    # details and friends loaded while logged in (added last, as above).
    application_object["fields"]["m_Component"].append({"first": 114, "second": {"ref": "ApplicationSocialLibPlugin"}})
    level.script("SocialLibPlugin")
    level.behaviour("Application", "SocialLibPlugin")
    # The share panel's glow behind a held button, added to what is under
    # it (added last, as above).
    level.add("HudShareGlowShader", "Shader", {"m_Name": "Vexil/ShareGlow", "m_Script": BUTTON_GLOW_SHADER})
    level.add("HudShareGlowMaterial", "Material", {
        "m_Name": "ShareGlow", "m_Shader": {"ref": "HudShareGlowShader"},
        "m_SavedProperties": {"m_TexEnvs": [], "m_Floats": [], "m_Colors": []}})
    level.resources.append(("Hud/ShareGlowMaterial", "HudShareGlowMaterial"))
    # The main camera's preset view of the tower, loaded into the orbit's
    # targets once as the level starts (added last, as above). The observer's
    # copy starts play on its own in the level's first frame, where the
    # preset's view would replace the game's start view that its aimed
    # touches expect: it goes without.
    if observer:
        return level
    main_camera = next(o for o in level.objects if o["label"] == "MainCamera")
    main_camera["fields"]["m_Component"].append({"first": 114, "second": {"ref": "MainCameraCameraOrbitPreset"}})
    level.script("CameraOrbitPreset")
    level.behaviour("MainCamera", "CameraOrbitPreset")
    return level


# The data folder's files. Level 0 ("mainData") holds the global managers
# and the application controller's object; the front end, the play level
# (by its name) and the loading splash are levels 1, 2 and 3. Everything a
# level only refers to (meshes, materials, textures, scripts, prefabs) lies
# in the shared asset file, which stays open for the whole run, so that the
# play level can be left and loaded again. The sounds and the rasterised
# pictures are generated at build time into asset files of their own.
SHARED_ASSETS = "sharedassets0.assets"
SOUND_ASSETS = "sounds.assets"
ART_ASSETS = "art.assets"
LEVELS = ["Assets/Scenes/Boot.scene", "Assets/Scenes/FrontEnd.scene", "Assets/Scenes/Tower.scene",
          "Assets/Scenes/Splash.scene"]
LEVEL_FILES = {"front end": ("level0", "frontEnd.json"), "tower": ("level1", "tower.json"),
               "splash": ("level2", "splash.json")}
APPLICATION_OBJECT = "ApplicationController"
# The game's scene objects that are not active from the start but belong to
# the play level (the selected block's highlight).
INACTIVE_SCENE_OBJECTS = {"Highlight"}
SPLASH_PICTURES = ["splash/tower0", "splash/tower1", "splash/tower2", "splash/tower3", "splash/target0",
                   "splash/target1", "splash/target2"]
FRONT_END_COLOUR = {"r": 0.16, "g": 0.11, "b": 0.07, "a": 1.0}
FRONT_END_ROOTS = ["BackgroundCamera", "FrontEnd"]


TOWER_ROOT = [
    {"id": 100, "label": "Tower", "class": "GameObject",
     "fields": {"m_Name": "Tower", "m_IsActive": 1, "m_Component": [{"first": 4, "second": {"ref": "TowerTransform"}}]}},
    {"id": 101, "label": "TowerTransform", "class": "Transform", "fields": {"m_GameObject": {"ref": "Tower"}}}]


def sound_resources():
    """The (resource name, label) pairs of the generated sounds."""
    import importlib.util
    here = os.path.dirname(os.path.abspath(__file__))
    spec = importlib.util.spec_from_file_location("make_sounds", os.path.join(here, "make-sounds.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.resources()


def generated_resources():
    """Resource entries of the generated asset files: (name, label, file)."""
    entries = [(name, label, SOUND_ASSETS) for name, label in sound_resources()]
    entries += [(name, "SplashTexture", ART_ASSETS) for name in SPLASH_PICTURES]
    entries += [(name.lower(), label, ART_ASSETS) for name, label in art_pictures()]
    # Made by the art describer from the panel tile (tools/pack-hud-atlas.py).
    entries.append(("frontend/paneltileshalf", "FrontEndPanelTilesHalfTexture", ART_ASSETS))
    # The half-size copies it makes of the pictures marked "half".
    entries += [(name.lower() + "half", label + "Half", ART_ASSETS) for name, label in half_copied_pictures()]
    # And the popup's dimming at the front end's tint.
    entries.append(("frontend/popupdimtinted", "FrontEndPopupDimTextureTinted", ART_ASSETS))
    return entries


# The front end's background picture: the first thing its frame draws, so
# it tests no depth (nothing in the front end writes any).
FRONT_END_SHADER = """Shader "Vexil/FrontEndBackground" {
  Properties { _MainTex ("Picture", 2D) = "white" {} _Color ("Tint", Color) = (1, 1, 1, 1) }
  SubShader {
    Pass {
      Cull Off Lighting Off ZWrite Off ZTest Always Fog { Mode Off }
      SetTexture [_MainTex] { constantColor [_Color] combine texture * constant }
    }
  }
}
"""


# A picture whose colours are already multiplied by its alpha (the popup's
# dimming at the front end's tint): written as it is over what is under it,
# which keeps one minus the picture's alpha, the GUI's tint left aside.
PREMULTIPLIED_PICTURE_SHADER = """Shader "Vexil/PremultipliedPicture" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Pass { Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
      Blend One OneMinusSrcAlpha
      BindChannels { Bind "vertex", vertex Bind "texcoord", texcoord }
      SetTexture [_MainTex] { combine texture }
    }
  }
}
"""


# The front end's pictures whose alpha is 1 everywhere they draw: the
# texture's own colours written as they are, the GUI's tint left aside, with
# no blending (which would read every pixel back to mix in nothing of it).
OPAQUE_PICTURE_SHADER = """Shader "Vexil/OpaquePicture" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Pass { Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
      BindChannels { Bind "vertex", vertex Bind "texcoord", texcoord }
      SetTexture [_MainTex] { combine texture }
    }
  }
}
"""


# One colour, written as it is.
BACKGROUND_EDGE_SHADER = """Shader "Vexil/BackgroundEdge" {
  Properties { _Color ("Colour", Color) = (1, 1, 1, 1) }
  SubShader {
    Pass { Cull Off Lighting Off ZWrite Off ZTest Always Fog { Mode Off }
      Color [_Color]
    }
  }
}
"""


BUTTON_GLOW_SHADER = """Shader "Vexil/ButtonGlow" {
  Properties { _MainTex ("Glow", 2D) = "white" {} }
  SubShader {
    Pass {
      Cull Off Lighting Off ZWrite Off ZTest Always Fog { Mode Off }
      Blend SrcAlpha One
      SetTexture [_MainTex] { combine texture }
    }
  }
}
"""
BUTTON_TINT_SHADER = """Shader "Vexil/ButtonTint" {
  Properties { _MainTex ("Face", 2D) = "white" {} _Color ("Tint", Color) = (1, 1, 1, 1) }
  SubShader {
    Pass {
      Cull Off Lighting Off ZWrite Off ZTest Always Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
      SetTexture [_MainTex] { constantColor [_Color] combine texture * constant }
    }
  }
}
"""


def front_end_objects(level):
    """Level 1: the background camera and the front end's object with its
    controller, pointer input and background; the background materials and
    the popup's pictures are resources."""
    level.script("FrontEndController")
    level.script("MenuBackground")
    level.script("TapToPlayScreen")
    for screen in ("MainMenuScreen", "GameSetupScreen", "ItemShopScreen", "SettingsScreen", "AchievementsScreen",
                   "OnlineGamesScreen"):
        level.script(screen)
    # The background camera clears nothing: its picture (and, where the
    # picture does not reach, the edge colour) covers the whole view, so a
    # colour clear would only fill every pixel once more, and nothing in the
    # front end tests or writes depth (its materials and the GUI's all draw
    # with ZTest Always, ZWrite Off), so a depth clear would only fill the
    # depth buffer.
    level.game_object("BackgroundCamera", [(4, "BackgroundCameraTransform"), (20, "BackgroundCameraCamera")])
    level.transform("BackgroundCamera")
    level.add("BackgroundCameraCamera", "Camera", {"m_GameObject": {"ref": "BackgroundCamera"}, "m_Enabled": 1,
                                                   "m_ClearFlags": 4, "m_BackGroundColor": FRONT_END_COLOUR,
                                                   "orthographic": True, "orthographic size": 240,
                                                   "near clip plane": 0.3, "far clip plane": 100})
    level.script("GuiMetrics")
    level.game_object("FrontEnd", [(4, "FrontEndTransform"), (114, "FrontEndFrontEndController"),
                                   (114, "FrontEndPointerInput"), (114, "FrontEndGuiMetrics"),
                                   (114, "FrontEndMenuBackground")])
    level.transform("FrontEnd")
    level.behaviour("FrontEnd", "FrontEndController", {"buttonMaterialA": {"ref": "FrontEndButtonGlowMaterial"},
                                                       "buttonMaterialB": {"ref": "FrontEndButtonTintMaterial"}})
    level.behaviour("FrontEnd", "PointerInput")
    level.behaviour("FrontEnd", "GuiMetrics")
    level.behaviour("FrontEnd", "MenuBackground")
    # The buttons' glow (added to what is under it) and tinted face.
    for label, name, script in (("FrontEndButtonGlow", "ButtonGlow", BUTTON_GLOW_SHADER),
                                ("FrontEndButtonTint", "ButtonTint", BUTTON_TINT_SHADER)):
        level.add(label + "Shader", "Shader", {"m_Name": "Vexil/" + name, "m_Script": script})
        level.add(label + "Material", "Material", {
            "m_Name": name, "m_Shader": {"ref": label + "Shader"},
            "m_SavedProperties": {"m_TexEnvs": [], "m_Floats": [],
                                  "m_Colors": [{"first": {"name": "_Color"}, "second": {"r": 1, "g": 1, "b": 1, "a": 1}}]}})
    level.add("FrontEndBackgroundShader", "Shader", {"m_Name": "Vexil/FrontEndBackground",
                                                     "m_Script": FRONT_END_SHADER})
    for label, name, texture in (("FrontEndBackgroundMenu", "BackgroundMenu", "FrontEndBackgroundMenuTexture"),
                                 ("FrontEndBackgroundScreen", "BackgroundScreen", "FrontEndBackgroundScreenTexture"),
                                 ("FrontEndBackgroundOverlay", "BackgroundOverlay", "FrontEndPopupDimTexture")):
        level.add(label, "Material", {
            "m_Name": name, "m_Shader": {"ref": "FrontEndBackgroundShader"},
            "m_SavedProperties": {"m_TexEnvs": [{"first": {"name": "_MainTex"},
                                                 "second": {"m_Texture": {"ref": texture, "file": ART_ASSETS},
                                                            "m_Scale": {"x": 1, "y": 1},
                                                            "m_Offset": {"x": 0, "y": 0}}}],
                                  "m_Floats": [], "m_Colors": [{"first": {"name": "_Color"},
                                                                "second": {"r": 1, "g": 1, "b": 1, "a": 1}}]}})
        level.resources.append(("FrontEnd/" + name, label))
    # The settings screen's page of text.
    level.add("SettingsTextPage", "TextAsset", {"m_Name": "TextPage", "m_Script": settings_text_page()})
    level.resources.append(("Settings/TextPage", "SettingsTextPage"))


SETTINGS_TEXT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "game", "text", "about.txt")


def settings_text_page():
    """game/text/about.txt as the settings screen reads a text resource: the
    number of lines in five digits and a line break, then the lines joined by
    CR LF and one closing byte, which the reader drops."""
    with open(SETTINGS_TEXT, encoding="ascii") as text:
        lines = text.read().splitlines()
    return "%05d\r\n" % len(lines) + "\r\n".join(lines) + "\n"


def add_flow_objects(level):
    """The scripts and objects of the levels around play: the application
    controller's object is the tower's former application object, renamed;
    the front end and the loading splash come last."""
    application = next(o for o in level.objects if o["label"] == "Application")
    application["fields"]["m_Name"] = APPLICATION_OBJECT
    level.script("StartupSplash")
    front_end_objects(level)
    level.game_object("SplashCamera", [(4, "SplashCameraTransform"), (20, "SplashCameraCamera")])
    level.transform("SplashCamera")
    level.add("SplashCameraCamera", "Camera", {"m_GameObject": {"ref": "SplashCamera"}, "m_Enabled": 1,
                                               "m_ClearFlags": 2, "m_BackGroundColor": FRONT_END_COLOUR})
    level.game_object("StartupSplash", [(4, "StartupSplashTransform"), (114, "StartupSplashStartupSplash")])
    level.transform("StartupSplash")
    level.behaviour("StartupSplash", "StartupSplash")
    front_end_opaque_picture(level)


def front_end_opaque_picture(level):
    """The material that the front end draws its wholly opaque pictures
    with (after the levels' objects, whose IDs it leaves as they were)."""
    level.add("FrontEndOpaquePictureShader", "Shader", {"m_Name": "Vexil/OpaquePicture",
                                                        "m_Script": OPAQUE_PICTURE_SHADER})
    level.add("FrontEndOpaquePicture", "Material", {
        "m_Name": "OpaquePicture", "m_Shader": {"ref": "FrontEndOpaquePictureShader"},
        "m_SavedProperties": {"m_TexEnvs": [], "m_Floats": [], "m_Colors": []}})
    level.resources.append(("FrontEnd/OpaquePicture", "FrontEndOpaquePicture"))
    # What the background camera shows where its picture does not reach (a
    # view wider than the picture, or no picture chosen yet): the colour it
    # cleared to when it cleared colour every frame.
    level.add("FrontEndBackgroundEdgeShader", "Shader", {"m_Name": "Vexil/BackgroundEdge",
                                                         "m_Script": BACKGROUND_EDGE_SHADER})
    level.add("FrontEndBackgroundEdge", "Material", {
        "m_Name": "BackgroundEdge", "m_Shader": {"ref": "FrontEndBackgroundEdgeShader"},
        "m_SavedProperties": {"m_TexEnvs": [], "m_Floats": [],
                              "m_Colors": [{"first": {"name": "_Color"}, "second": FRONT_END_COLOUR}]}})
    level.resources.append(("FrontEnd/BackgroundEdge", "FrontEndBackgroundEdge"))
    # The backgrounds drawn texel for pixel: on a view as high as the
    # picture its own pixels, on a view half as high its half-size copy,
    # both sampled point by point and written as they are (the pictures are
    # opaque and the background's tint is white).
    for name, texture in (("BackgroundMenu", "FrontEndBackgroundMenuTexture"),
                          ("BackgroundScreen", "FrontEndBackgroundScreenTexture")):
        for size in ("Point", "Half"):
            label = "FrontEnd" + name + size
            level.add(label, "Material", {
                "m_Name": name + size, "m_Shader": {"ref": "FrontEndOpaquePictureShader"},
                "m_SavedProperties": {"m_TexEnvs": [{"first": {"name": "_MainTex"},
                                                     "second": {"m_Texture": {"ref": texture + size, "file": ART_ASSETS},
                                                                "m_Scale": {"x": 1, "y": 1},
                                                                "m_Offset": {"x": 0, "y": 0}}}],
                                      "m_Floats": [], "m_Colors": []}})
            level.resources.append(("FrontEnd/" + name + size, label))
    level.add("FrontEndPremultipliedPictureShader", "Shader", {"m_Name": "Vexil/PremultipliedPicture",
                                                               "m_Script": PREMULTIPLIED_PICTURE_SHADER})
    level.add("FrontEndPremultipliedPicture", "Material", {
        "m_Name": "PremultipliedPicture", "m_Shader": {"ref": "FrontEndPremultipliedPictureShader"},
        "m_SavedProperties": {"m_TexEnvs": [], "m_Floats": [], "m_Colors": []}})
    level.resources.append(("FrontEnd/PremultipliedPicture", "FrontEndPremultipliedPicture"))


def owned_labels(objects, roots):
    """The game objects named and their components."""
    by_label = {o["label"]: o for o in objects}
    owned = set()
    for root in roots:
        owned.add(root)
        for component in by_label[root]["fields"].get("m_Component", []):
            owned.add(component["second"]["ref"])
    return owned


def with_files(value, file_of, here):
    """The value with every reference to an object of another file marked
    with that file."""
    if isinstance(value, dict):
        if set(value) == {"ref"} and file_of.get(value["ref"], here) != here:
            return {"ref": value["ref"], "file": file_of[value["ref"]]}
        return {k: with_files(v, file_of, here) for k, v in value.items()}
    if isinstance(value, list):
        return [with_files(v, file_of, here) for v in value]
    return value


def write_description(path, name, objects, externals=None):
    text = '{\n  "file": %s,\n' % json.dumps(name)
    if externals:
        text += '  "externals": %s,\n' % json.dumps(externals)
    text += '  "objects": [\n' + ",\n".join("    " + json.dumps(o) for o in objects) + "\n  ]\n}\n"
    temporary = path + ".part"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(temporary, path)


def resource_manager(level, generated):
    container = [{"first": path.lower(), "second": {"ref": label}} for path, label in level.resources]
    container += [{"first": path, "second": {"ref": label, "file": file}} for path, label, file in generated]
    return {"id": 15, "class": "ResourceManager", "fields": {"m_Container": container}}


def level_settings():
    return [{"id": 19, "class": "RenderSettings", "fields": {"m_AmbientLight": AMBIENT}},
            {"id": 21, "class": "LightmapSettings"}]


def write_game_levels(description, level, folder, extra_assemblies=()):
    """The shipped data: level 0 in mainData, the other three levels and the
    shared assets in files of their own beside it (with the extra script
    assemblies of a test copy)."""
    objects = level.objects
    scene_roots = [o["label"] for o in objects if o["class"] == "GameObject" and
                   (o["fields"].get("m_IsActive") == 1 or o["label"] in INACTIVE_SCENE_OBJECTS)]
    boot = owned_labels(objects, ["Application"])
    front_end = owned_labels(objects, FRONT_END_ROOTS)
    splash = owned_labels(objects, ["SplashCamera", "StartupSplash"])
    tower = owned_labels(objects, [r for r in scene_roots if r not in ["Application", "SplashCamera", "StartupSplash"] +
                                   FRONT_END_ROOTS])
    files = {"mainData": boot, LEVEL_FILES["front end"][0]: front_end, LEVEL_FILES["tower"][0]: tower,
             LEVEL_FILES["splash"][0]: splash}
    file_of = {}
    for name, labels in files.items():
        for label in labels:
            file_of[label] = name
    for o in objects:
        file_of.setdefault(o["label"], SHARED_ASSETS)
    # Assets refer to assets only: a scene object is gone once its level is.
    for o in objects:
        if file_of[o["label"]] == SHARED_ASSETS:
            marked = with_files(o, file_of, SHARED_ASSETS)
            if any(json.dumps(marked).find('"file": "%s"' % level_file) >= 0 for level_file in files):
                sys.exit("make-tower-level.py: the asset %s refers to an object of a level" % o["label"])
    generated = generated_resources()
    externals = [SHARED_ASSETS, SOUND_ASSETS, ART_ASSETS]
    in_file = lambda name: [with_files(o, file_of, name) for o in objects if file_of[o["label"]] == name]

    kept = [o for o in description["objects"] if o["id"] < FIRST_ID and o["id"] not in (15, 19, 21)]
    # The play level's objects from before the generated ones: the tower's
    # root.
    kept = [o for o in kept if o["class"] not in ("GameObject", "Transform")]
    early_scene = TOWER_ROOT
    for o in kept:
        if o["class"] == "BuildSettings":
            o["fields"]["levels"] = LEVELS
        if o["class"] == "MonoManager" and extra_assemblies:
            o["fields"]["m_AssemblyNames"] = o["fields"]["m_AssemblyNames"] + list(extra_assemblies)
    main_objects = sorted(kept + [with_files(resource_manager(level, generated), file_of, "mainData")] +
                          level_settings(), key=lambda o: o["id"])
    write_description(os.path.join(folder, "mainData.json"), "mainData", main_objects + in_file("mainData"),
                      externals)
    for key, (name, source) in LEVEL_FILES.items():
        early = early_scene if key == "tower" else []
        write_description(os.path.join(folder, source), name, level_settings() + early + in_file(name),
                          [SHARED_ASSETS])
    write_description(os.path.join(folder, "sharedassets0.json"), SHARED_ASSETS, in_file(SHARED_ASSETS), [ART_ASSETS])


def check_game_levels(description, level, folder):
    """Writes the game's levels into a temporary folder and exits with 1,
    naming the files, when they differ from the ones in FOLDER: the shipped
    game is built from the committed files, so a change to this tool that
    was not followed by a run of it would otherwise go unnoticed."""
    import filecmp
    import tempfile
    with tempfile.TemporaryDirectory() as fresh:
        write_game_levels(description, level, fresh)
        names = sorted(os.listdir(fresh))
        stale = [n for n in names if not os.path.exists(os.path.join(folder, n)) or
                 not filecmp.cmp(os.path.join(fresh, n), os.path.join(folder, n), shallow=False)]
    if stale:
        sys.exit("make-tower-level.py: %s differ from what the tool writes; run tools/make-tower-level.py "
                 "and commit game/data" % ", ".join(stale))
    print("make-tower-level.py: %s match what the tool writes" % ", ".join(names))


def main():
    parser = argparse.ArgumentParser(description="Writes the tower's objects into the game's level description.")
    parser.add_argument("--drag", metavar="OUT", help="the level with the drag probe, written to OUT")
    parser.add_argument("--observe", metavar="OUT", help="the test copy with the observer, written to OUT")
    parser.add_argument("--probe", metavar="OUT",
                        help="the game's level with the pose probe, which logs the blocks' pose hash at quit, "
                             "written to OUT")
    parser.add_argument("--front-probe", metavar="FOLDER",
                        help="the game's levels as they ship, front end and all, with the pose probe in the play "
                             "level, written into FOLDER")
    parser.add_argument("--popup", metavar="FOLDER",
                        help="the game's levels with a popup shown over the front end's first screen, written into "
                             "FOLDER")
    parser.add_argument("--check", action="store_true",
                        help="write the game's levels into a temporary folder and compare them with game/data")
    args = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "game", "data", "mainData.json")
    with open(path, encoding="utf-8") as text:
        description = json.load(text)
    application = {}
    if sum(1 for out in (args.drag, args.observe, args.probe, args.popup, args.front_probe) if out) > 1:
        sys.exit("make-tower-level.py: --drag, --observe, --probe, --front-probe and --popup write different levels")
    if args.drag:
        # The drag probe picks a block of the separate-body tower.
        level = tower_objects("TowerDragProbe", tower_block_fields={"fuseRuns": 0}, application_fields=application)
        path = args.drag
    elif args.observe:
        # The observer seeds the random numbers and starts play itself when
        # its run wants play.
        application["startFromSplash"] = 0
        level = tower_objects("TowerPoseProbe", application_fields=application, observer="TowerObserver")
        path = args.observe
    elif args.probe:
        # The game's level as it ships, with the pose probe.
        level = tower_objects("TowerPoseProbe", application_fields=application)
        path = args.probe
    elif args.front_probe:
        # The game as it ships, started from its front end, with the pose
        # probe beside the tower: a player's way to the tower, measured.
        level = tower_objects("TowerPoseProbe", application_fields=application)
        add_flow_objects(level)
        os.makedirs(args.front_probe, exist_ok=True)
        write_game_levels(description, level, args.front_probe)
        return
    elif args.popup:
        # The test copy of the game: the observer's assembly gives the front
        # end a probe that shows a popup over its first screen.
        level = tower_objects(application_fields=application)
        add_flow_objects(level)
        level.script("PopupProbe", assembly="VexilObserver.dll")
        level.objects[-1]["fields"]["m_Namespace"] = "VexilTests"
        level.behaviour("FrontEnd", "PopupProbe")
        front_end = next(o for o in level.objects if o["label"] == "FrontEnd")
        front_end["fields"]["m_Component"].append({"first": 114, "second": {"ref": "FrontEndPopupProbe"}})
        os.makedirs(args.popup, exist_ok=True)
        write_game_levels(description, level, args.popup, ["VexilObserver.dll"])
        return
    else:
        level = tower_objects(application_fields=application)
        add_flow_objects(level)
        folder = os.path.dirname(path)
        if args.check:
            check_game_levels(description, level, folder)
            return
        write_game_levels(description, level, folder)
        return
    application_object = next(o for o in level.objects if o["label"] == "Application")
    application_object["fields"]["m_Name"] = APPLICATION_OBJECT
    managers = level_managers(level.resources)
    managers[0] = resource_manager(level, generated_resources())
    managed_ids = {o["id"] for o in managers}
    kept = [o for o in description["objects"] if o["id"] < FIRST_ID and o["id"] not in managed_ids]
    if args.observe:
        for o in kept:
            if o["class"] == "MonoManager":
                o["fields"]["m_AssemblyNames"] = o["fields"]["m_AssemblyNames"] + ["VexilObserver.dll"]
    kept = [o for o in kept if o["class"] not in ("GameObject", "Transform")] + TOWER_ROOT
    for o in kept:
        if o["class"] == "BuildSettings":
            o["fields"]["levels"] = LEVELS[2:3]
    kept = sorted(kept + managers, key=lambda o: o["id"])
    write_description(path, "mainData", kept + level.objects, [SOUND_ASSETS, ART_ASSETS])


if __name__ == "__main__":
    main()
