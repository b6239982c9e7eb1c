#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

The layers, lowest first, and what each may include (ARCHITECTURE.md lists
them). A folder belongs to the first layer that names it or a parent of it.
Outside libraries may be included only where named: the core knows no
managed runtime, GL, SDL, EGL or curl.
"""
import os
import re
import sys

LAYERS = [
    # name, folders, layers it may include, outside headers it may include
    ("core", ["Runtime/BaseClasses", "Runtime/Serialize", "Runtime/Utilities", "Runtime/Threads",
              "Runtime/Math", "Runtime/Geometry", "Runtime/Graphics/Transform"], [], []),
    ("animation", ["Runtime/Animation"], ["core"], []),
    ("prcore", ["Platform/prcore"], ["core"], []),
    ("shaderlab", ["External/shaderlab"], ["core"], []),
    ("platform-physics", ["Platform/physics"], ["core"],
     ["btBullet", "BulletCollision/", "BulletDynamics/", "LinearMath/"]),
    ("audio-kit", ["Platform/audio"], ["core"], ["AL/"]),
    ("gfx-device", ["Runtime/GfxDevice"], ["core"], ["EGL/", "GLES/"]),
    ("graphics", ["Runtime/Graphics", "Runtime/Shaders", "Runtime/Filters", "Runtime/Camera"],
     ["core", "animation", "prcore", "shaderlab", "gfx-device", "player", "platform-physics"],
     ["png.h", "jpeglib.h", "jerror.h"]),
    ("platform-os", ["Platform/os"], ["core", "graphics"], ["SDL2/", "EGL/", "GLES/", "curl/", "openssl/"]),
    ("player", ["Runtime/Misc", "Runtime/Input"], ["core", "animation", "gfx-device"], []),
    ("dynamics", ["Runtime/Dynamics"], ["core", "gfx-device", "player", "platform-physics"], []),
    ("audio", ["Runtime/Audio"], ["core", "animation", "audio-kit", "player"], []),
    ("phone-platform", ["PlatformDependent/iPhonePlayer"],
     ["core", "animation", "gfx-device", "player", "platform-os"], []),
    ("scripting", ["Runtime/Mono", "Runtime/Scripting", "Runtime/Export", "Runtime/ExportGenerated"],
     ["core", "animation", "audio-kit", "audio", "shaderlab", "gfx-device", "graphics", "player", "phone-platform",
      "dynamics"],
     ["mono/"]),
    ("shell", ["Classes"],
     ["core", "animation", "audio-kit", "audio", "gfx-device", "graphics", "player", "phone-platform", "platform-os",
      "dynamics",
      "scripting"],
     ["SDL2/", "EGL/", "GLES/"]),
]
# Headers of outside libraries that only the named layers may use.
GUARDED = ["mono/", "SDL2/", "SDL.h", "EGL/", "GLES/", "GLES2/", "curl/", "openssl/", "png.h", "jpeglib.h",
           "jerror.h", "AL/", "btBullet", "BulletCollision/", "BulletDynamics/", "LinearMath/", "BulletSoftBody/"]

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def layer_of(path):
    best = None
    for name, folders, _, _ in LAYERS:
        for folder in folders:
            if path.startswith(folder + "/") and (best is None or len(folder) > len(best[1])):
                best = (name, folder)
    return best[0] if best else None


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    os.chdir(root)
    rules = {name: (set(allowed) | {name}, outside) for name, _, allowed, outside in LAYERS}
    problems = []
    for top in ("Runtime", "External", "Platform", "PlatformDependent", "Classes"):
        for folder, _, files in os.walk(top):
            for file in sorted(files):
                if not file.endswith((".h", ".cpp", ".inl")):
                    continue
                path = os.path.join(folder, file)
                own = layer_of(path)
                if own is None:
                    continue
                allowed, outside = rules[own]
                with open(path, encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        header = match.group(1)
                        target = layer_of(header)
                        if target is not None and target not in allowed:
                            problems.append(f"{path}:{number}: the {own} layer includes {header} of the {target} layer")
                        elif target is None and any(header.startswith(g) for g in GUARDED) and \
                                not any(header.startswith(o) for o in outside):
                            problems.append(f"{path}:{number}: the {own} layer includes the outside header {header}")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) reach a layer they may not", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
