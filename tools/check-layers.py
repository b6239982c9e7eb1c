#!/usr/bin/env python3
"""Fails when a source file includes what its layer may not.

The layers, lowest first, and what each may include (ARCHITECTURE.md lists
them in the same order). A folder belongs to the layer that names it or the
nearest parent of it; the tests and benchmarks of a folder (tests/<folder>,
benchmarks/<folder>) belong to the folder's layer.

Four rules, over every #include of the C, C++, grammar and scanner sources:
- a layer includes only itself and the layers it names, all of them lower;
- outside libraries are included only by the layers that name them (the core
  knows no managed runtime, GL, SDL, EGL or curl), and no project header
  brings one in to a layer that may not include it;
- a kit's private headers (its implementation) are included only by the
  kit's own files and tests;
- ARCHITECTURE.md lists the layers lowest first, in an order where each layer
  comes after every layer it includes;
- the folders of the graphics layer include each other one way only: a
  folder includes its own headers and those of the folders listed before it.

And over the game's scripts (C#, one room a folder of game/scripts): a
script names only the types of its own room, of the rooms its room may use,
and the seams every room may name; the uses that break this today are
listed one by one, each with its reason, and nothing else may join them.

Usage: check-layers.py [--root FOLDER]  (default: the checkout holding this
script). Exit status 1 when any rule is broken.
"""
import argparse
import fnmatch
import os
import re
import sys

LAYERS = [
    # name, folders, layers it may include, outside headers it may include
    ("core", ["Runtime/BaseClasses", "Runtime/Serialize", "Runtime/Utilities", "Runtime/Threads",
              "Runtime/Math", "Runtime/Geometry", "Runtime/Graphics/Transform"], [], []),
    ("prcore", ["Platform/prcore"], ["core"], []),
    ("shaderlab", ["External/shaderlab"], ["core"], []),
    ("platform-physics", ["Platform/physics"], ["core"],
     ["btBullet", "BulletCollision/", "BulletDynamics/", "LinearMath/"]),
    ("audio-kit", ["Platform/audio"], ["core"], ["AL/"]),
    # The networking kit: ENet only here; libcrypto for the handshake's HMAC.
    ("net-kit", ["Platform/net"], ["core"], ["enet/", "openssl/"]),
    ("gfx-device", ["Runtime/GfxDevice"], ["core"], ["EGL/", "GLES/"]),
    ("player", ["Runtime/Misc", "Runtime/Input"], ["core", "gfx-device"], []),
    ("graphics", ["Runtime/Graphics", "Runtime/Shaders", "Runtime/Filters", "Runtime/Camera", "Runtime/GUI"],
     ["core", "prcore", "shaderlab", "platform-physics", "gfx-device", "player"],
     ["png.h", "jpeglib.h", "jerror.h"]),
    ("animation", ["Runtime/Animation"], ["core", "shaderlab", "gfx-device", "player", "graphics"], []),
    ("platform-os", ["Platform/os"], ["core", "graphics"], ["SDL2/", "EGL/", "GLES/", "curl/", "openssl/"]),
    ("web-streams", ["Runtime/WebStream"], ["core", "player", "platform-os"], ["lzma.h"]),
    # The web page view: litehtml only here; FreeType for its text.
    ("web-view", ["Platform/web"], ["core", "graphics", "platform-os"], ["litehtml/", "ft2build.h"]),
    ("phone-platform", ["PlatformDependent/iPhonePlayer"],
     ["core", "gfx-device", "player", "platform-os"], []),
    ("network", ["Runtime/Network"], ["core", "net-kit", "gfx-device", "player"], []),
    ("dynamics", ["Runtime/Dynamics"], ["core", "platform-physics", "gfx-device", "player"], []),
    ("audio", ["Runtime/Audio"], ["core", "animation", "audio-kit", "player", "web-streams"], []),
    ("scripting", ["Runtime/Mono", "Runtime/Scripting", "Runtime/Export", "Runtime/ExportGenerated"],
     ["core", "animation", "shaderlab", "audio-kit", "gfx-device", "player", "graphics", "phone-platform",
      "dynamics", "audio", "web-streams", "net-kit", "network"],
     ["mono/"]),
    # The shell installs the shader language's state beside the layers above it.
    ("shell", ["Classes"],
     ["core", "animation", "shaderlab", "audio-kit", "gfx-device", "player", "graphics", "platform-os",
      "phone-platform", "dynamics", "audio", "scripting", "web-streams", "web-view", "net-kit", "network"],
     ["SDL2/", "EGL/", "GLES/", "libavformat/", "libavcodec/", "libavutil/", "libswscale/", "libswresample/"]),
    # The data-folder builder: a program over the whole engine, beside the player;
    # the outside services of engine networking as programs of our own.
    ("tools", ["tools"],
     ["core", "animation", "prcore", "shaderlab", "platform-physics", "audio-kit", "gfx-device", "player",
      "graphics", "platform-os", "phone-platform", "dynamics", "audio", "scripting", "shell", "web-streams",
      # Our master server and connection-test server over the networking
      # kit; their tests drive the engine networking against them.
      "net-kit", "network"],
     # The tests' movies are written with FFmpeg's encoders.
     ["libavformat/", "libavcodec/", "libavutil/"]),
    # The game's online-play server: a program of its own over an HTTP
    # library, SQLite and OpenSSL, beside the engine.
    ("game-server", ["tools/gameserver"], [], ["openssl/"]),
    # The game server's load tool: the game's requests, signed as the client signs them.
    ("server-load", ["tools/server-load"], ["game-server"], []),
]

# The folders of a layer that include each other one way only, lowest
# first: images and textures, then shaders and materials, meshes and
# renderers, cameras with the scene and the render loop, and the GUI with
# its text on top. A folder includes its own headers and those of the
# folders before it; its tests may include any of them.
FOLDER_ORDER = {
    "graphics": ["Runtime/Graphics", "Runtime/Shaders", "Runtime/Filters", "Runtime/Camera", "Runtime/GUI"],
}

# The game's scripts: one room a folder of game/scripts (a folder inside a
# room belongs to it), lowest first, with the rooms each may use.
SCRIPTS = "game/scripts"
ROOMS = [
    ("bindings", []),
    ("profile", ["bindings"]),
    ("audio", ["profile", "bindings"]),
    ("gui", ["audio", "profile", "bindings"]),
    # Gameplay: the tower and what the play screen draws over it.
    ("tower", ["profile", "audio", "bindings"]),
    ("hud", ["tower", "gui", "profile", "audio", "bindings"]),
    ("online", ["tower", "hud", "gui", "profile", "audio", "bindings"]),
    ("frontend", ["online", "tower", "hud", "gui", "profile", "audio", "bindings"]),
]

# Types that every room may name: the ways by which a lower room reaches the
# application. The application object holds the session, the settings and
# the resources, and takes play to and from the front end.
SEAMS = ["ApplicationController"]

# Uses against the table that the game has today, each with its reason:
# (the scripts, the types they may name). A script or a type not listed
# here keeps to the table.
ALLOWED_USES = [
    # The gameplay controller puts the HUD together when a game starts and
    # takes it apart when it ends; the start banner, the height marker and
    # the target game draw their screen quads through the HUD's kit.
    (["tower/GameplayController.cs"],
     ["HudSetup", "QuadBuilder", "InGameInterface", "InfoTextDisplay", "HintOverlay", "ScreenshotShare"]),
    (["tower/BlockPushController.cs", "tower/QuadMarkerSpawner.cs", "tower/TowerHeightMarker.cs"],
     ["HudSetup", "QuadBuilder", "ImageQuad", "TextQuad"]),
    (["tower/RandomTargetMode.cs"], ["GameHud"]),
    # An online game's turn: the play components take the game, send the
    # move and follow its state through the client on the application object.
    (["tower/GameplayController.cs", "tower/BlockPushController.cs", "tower/QuadMarkerSpawner.cs"],
     ["AsyncPlayClient"]),
    # The online game's overlays, the message panel (which masks typed texts
    # with the word list), the pause panel's quit and the results menu end or
    # show the online game through its client.
    (["hud/InGameInterface.cs", "hud/HudButtonPanel.cs", "hud/InGameMenu.cs", "hud/ScreenshotShare.cs",
      "hud/PopupBanner.cs"], ["AsyncPlayClient"]),
    (["hud/InGameInterface.Overlays.cs", "hud/InGameInterface.MessagePanel.cs"], ["CachedRemoteText"]),
    # Retry from the results menu goes back to the game set-up screen when
    # the game began there.
    (["hud/InGameMenu.cs"], ["FrontEndController"]),
    # The achievement tracker evaluates events against the play components and
    # the online game, and shows its awards as banners with a sound.
    (["profile/AchievementTracker.cs"],
     ["AsyncPlayClient", "BlockPicker", "GameClock", "RandomTargetMode", "TowerBuilder", "PopupBanner",
      "GameAudio"]),
    # The system-information binding hands the launch report to the statistics.
    (["bindings/SysInfoLibPlugin.cs"], ["LaunchStatistics"]),
]

# Headers of outside libraries that only the named layers may use.
GUARDED = ["mono/", "SDL2/", "SDL.h", "EGL/", "GLES/", "GLES2/", "curl/", "openssl/", "png.h", "jpeglib.h",
           "jerror.h", "AL/", "enet/", "lzma.h", "litehtml/", "btBullet", "BulletCollision/", "BulletDynamics/", "LinearMath/", "BulletSoftBody/",
           "libavformat/", "libavcodec/", "libavutil/", "libswscale/", "libswresample/"]

# A kit's implementation headers: only the kit's own files and its tests
# include them; everyone else goes through the kit's public headers.
PRIVATE = {
    "platform-physics": ["Platform/physics/Bullet*.h", "Platform/physics/*Impl.h",
                         "Platform/physics/PhysicsDynamicsWorld.h"],
    "shaderlab": ["External/shaderlab/Library/ShaderParserContext.h", "External/shaderlab/Library/ShaderScanner.h",
                  "External/shaderlab/Library/ShaderLabState.h"],
    "graphics": ["Runtime/GUI/GUIState.h", "Runtime/Filters/RenderingState.h"],
    "gfx-device": ["Runtime/GfxDevice/opengles/GfxDeviceStateGLES.h", "Runtime/GfxDevice/opengles/VertexArraysGLES.h",
                   "Runtime/GfxDevice/opengles/DynamicGLESVBO.h", "Runtime/GfxDevice/opengles/GLESVBO.h",
                   "Runtime/GfxDevice/opengles/RenderTextureGLES.h", "Runtime/GfxDevice/opengles/TexturesGLES.h"],
}

# Test folders that test their layer together with one above it, and what
# they may include besides their layer's own allowance. Every test may also
# open a GL context of the platform stand-ins, draw through OpenGL ES and read
# the pixels back, and make PNG and JPEG files on the spot.
TEST_EXTRAS = {
    # The object model's managed wrappers: needs the managed runtime.
    "tests/Runtime/BaseClasses/managed": (["scripting"], ["mono/"]),
    # Texture uploads checked with the graphics layer's formats and decoders.
    "tests/Runtime/GfxDevice": (["graphics"], []),
    # The built-in shaders' sources parsed by the shader language.
    "tests/External/shaderlab": (["graphics"], []),
    # Script calls that reach into the physics scene and the touch records.
    "tests/Runtime/Mono/Scripts": (["platform-physics"], []),
    # The kit-only network client of the player's session tests.
    "tests/tools/client": (["net-kit", "network"], []),
    # The player loop fed touches through the phone layer's input, whose GUI
    # events the loop must take each frame.
    "tests/Runtime/Misc": (["phone-platform"], []),
    # Colliders and joints fitted to the bounds of a mesh or a renderer.
    "tests/Runtime/Dynamics": (["graphics"], []),
    # Downloads refused by a loopback HTTPS server whose self-signed
    # certificate the test makes with OpenSSL.
    "tests/Runtime/WebStream": ([], ["openssl/"]),
    # The player's test HTTP server serves web streams made with liblzma.
    "tests/tools/web": ([], ["lzma.h"]),
    # The game server's TLS test writes its certificate and key with OpenSSL.
    "tests/tools/gameserver": ([], ["openssl/"]),
}
TEST_ALLOWED = (["platform-os"], ["png.h", "jpeglib.h", "jerror.h", "EGL/", "GLES/"])

# Test support, fuzz targets and the benchmarks' support stand above every
# layer: they may include any of them, but no kit's private headers.
TOP_FOLDERS = ["tests/support", "tests/fuzz", "benchmarks/support", "tests/Classes/cli"]
TOP = "test-support"

# Folders never read: the checker's own fixture trees break the rules on purpose.
SKIPPED = ["tests/fixtures"]

SOURCES = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp", ".y", ".l")
TOPS = ("Runtime", "External", "Platform", "PlatformDependent", "Classes", "tests", "benchmarks", "tools")

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def layer_of(path):
    """The layer of a source path (root-relative), or None."""
    best = None
    for name, folders, _, _ in LAYERS:
        for folder in folders:
            if path.startswith(folder + "/") and (best is None or len(folder) > len(best[1])):
                best = (name, folder)
    return best[0] if best else None


def owner_of(path):
    """The layer a file is checked as, and the test folder it belongs to (or None)."""
    for folder in TOP_FOLDERS:
        if path.startswith(folder + "/"):
            return TOP, None
    for prefix in ("tests/", "benchmarks/"):
        if path.startswith(prefix):
            return layer_of(path[len(prefix):]), os.path.dirname(path)
    return layer_of(path), None


def folder_rank(layer, path):
    """The place of a path's folder in its layer's folder order (0 when the order names none)."""
    for rank, folder in enumerate(FOLDER_ORDER[layer]):
        if path.startswith(folder + "/"):
            return rank
    return 0


def is_private(header, owner):
    for layer, patterns in PRIVATE.items():
        if layer != owner and any(fnmatch.fnmatchcase(header, pattern) for pattern in patterns):
            return layer
    return None


def guarded(header):
    return any(header.startswith(g) for g in GUARDED)


class Checker:
    def __init__(self, root):
        self.root = root
        self.rules = {name: (set(allowed) | {name}, list(outside)) for name, _, allowed, outside in LAYERS}
        self.rules[TOP] = ({name for name, _, _, _ in LAYERS} | {TOP}, list(GUARDED))
        self.includes = {}
        self.reached = {}
        self.problems = []

    def read_includes(self, path):
        if path not in self.includes:
            found = []
            with open(os.path.join(self.root, path), encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if match:
                        found.append((number, match.group(1)))
            self.includes[path] = found
        return self.includes[path]

    def resolve(self, header, including):
        """The project file an include names (from the root, beside the includer or from tests/), or None."""
        beside = os.path.normpath(os.path.join(os.path.dirname(including), header))
        for candidate in (header, beside, "tests/" + header):
            if not candidate.startswith("..") and os.path.isfile(os.path.join(self.root, candidate)):
                return candidate
        return None

    def outside_reached(self, path, trail=()):
        """Outside headers a project header brings in, each with the project header that includes it."""
        if path in self.reached:
            return self.reached[path]
        if path in trail:
            return {}
        result = {}
        for _, header in self.read_includes(path):
            target = self.resolve(header, path)
            if target is None:
                if guarded(header):
                    result.setdefault(header, path)
            elif target.endswith((".h", ".hpp", ".inl")):
                for outside, via in self.outside_reached(target, trail + (path,)).items():
                    result.setdefault(outside, via)
        self.reached[path] = result
        return result

    def allowance(self, own, test_folder):
        allowed, outside = self.rules[own]
        if test_folder is None:
            return allowed, outside
        allowed, outside = set(allowed) | set(TEST_ALLOWED[0]), outside + TEST_ALLOWED[1]
        for folder, (layers, headers) in TEST_EXTRAS.items():
            if test_folder == folder or test_folder.startswith(folder + "/"):
                allowed |= set(layers)
                outside = outside + headers
        return allowed, outside

    def check_file(self, path):
        own, test_folder = owner_of(path)
        if own is None:
            return
        allowed, outside = self.allowance(own, test_folder)
        for number, header in self.read_includes(path):
            where = f"{path}:{number}"
            target = self.resolve(header, path)
            named = target or header
            kit = is_private(named, own)
            if kit is not None:
                self.problems.append(f"{where}: {named} is private to the {kit} layer")
                continue
            layer = layer_of(named)
            if layer is not None and layer not in allowed:
                self.problems.append(f"{where}: the {own} layer includes {named} of the {layer} layer")
            elif layer == own and test_folder is None and own in FOLDER_ORDER:
                mine, theirs = folder_rank(own, path), folder_rank(own, named)
                if theirs > mine:
                    folders = FOLDER_ORDER[own]
                    self.problems.append(f"{where}: {folders[mine]} includes {named} of {folders[theirs]}, "
                                         f"which comes after it in the {own} layer")
            elif layer is None and target is None and guarded(header) and \
                    not any(header.startswith(o) for o in outside):
                self.problems.append(f"{where}: the {own} layer includes the outside header {header}")
            elif target is not None and target.endswith((".h", ".hpp", ".inl")):
                for brought, via in sorted(self.outside_reached(target).items()):
                    if not any(brought.startswith(o) for o in outside):
                        self.problems.append(f"{where}: {target} brings the outside header {brought} "
                                             f"(through {via}) into the {own} layer")

    def check_tree(self):
        for top in TOPS:
            for folder, subfolders, files in os.walk(os.path.join(self.root, top)):
                relative = os.path.relpath(folder, self.root)
                if any(relative == s or relative.startswith(s + "/") for s in SKIPPED):
                    subfolders[:] = []
                    continue
                subfolders.sort()
                for file in sorted(files):
                    if file.endswith(SOURCES):
                        self.check_file(os.path.join(relative, file))

    def check_order(self):
        """The table above, and ARCHITECTURE.md's, list each layer after every layer it includes."""
        seen = set()
        for name, _, allowed, _ in LAYERS:
            for lower in allowed:
                if lower not in seen:
                    self.problems.append(f"{__file__}: the {name} layer includes {lower}, listed after it")
            seen.add(name)
        document = os.path.join(self.root, "ARCHITECTURE.md")
        if not os.path.isfile(document):
            return
        rows = []
        with open(document, encoding="utf-8") as text:
            in_table = False
            for line in text:
                if line.startswith("| layer (lowest first)"):
                    in_table = True
                    continue
                if in_table and not line.startswith("|"):
                    break
                if in_table and not line.startswith("|---"):
                    cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
                    folders = re.findall(r"`([^`]+)`", cells[2]) if len(cells) > 2 else []
                    layer = layer_of(folders[0] + "/") if folders else None
                    rows.append((cells[0], layer))
        placed = set()
        for title, layer in rows:
            if layer is None:
                self.problems.append(f"ARCHITECTURE.md: the layer \"{title}\" names no folder of a known layer")
                continue
            for lower in sorted(self.rules[layer][0] - {layer}):
                if lower not in placed:
                    self.problems.append(f"ARCHITECTURE.md: the layer \"{title}\" ({layer}) includes {lower}, "
                                         f"which is not listed above it")
            placed.add(layer)
        for name, _, _, _ in LAYERS:
            if name != "tools" and name not in placed and rows:
                self.problems.append(f"ARCHITECTURE.md: the {name} layer is missing from the table")


CS_COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/|@"(?:[^"]|"")*"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
CS_TYPE = re.compile(r"\b(?:class|struct|interface|enum)\s+([A-Za-z_]\w*)|\bdelegate\s+[\w<>\[\],.?]+\s+([A-Za-z_]\w*)\s*\(")
CS_NAMESPACE = re.compile(r"\bnamespace\s+[\w.]+\s*$")
CS_WORD = re.compile(r"\b[A-Za-z_]\w*\b")


def script_code(text):
    """A script's code without its comments and the contents of its strings and characters."""
    return CS_COMMENT.sub(lambda match: "" if match.group(0).startswith("/") else '""', text)


def script_types(code):
    """The types a script declares outside every other type (nested types are its own business)."""
    found = []
    frames = []  # per open brace: whether it opened a namespace
    namespace_next = False
    for line in code.split("\n"):
        if all(frames):
            found += [match.group(1) or match.group(2) for match in CS_TYPE.finditer(line)]
        if CS_NAMESPACE.search(line.split("{")[0]):
            namespace_next = True
        for char in line:
            if char == "{":
                frames.append(namespace_next)
                namespace_next = False
            elif char == "}" and frames:
                frames.pop()
    return found


class ScriptChecker:
    """The rooms of the game's scripts: a script names only types of its room, of the rooms it may use and the seams."""

    def __init__(self, root):
        self.root = root
        self.may_use = {room: set(uses) | {room} for room, uses in ROOMS}
        self.allowed = {}
        for scripts, types in ALLOWED_USES:
            for script in scripts:
                self.allowed.setdefault(script, set()).update(types)
        self.problems = []

    def check_tree(self):
        top = os.path.join(self.root, SCRIPTS)
        if not os.path.isdir(top):
            return
        scripts = {}
        for folder, subfolders, files in os.walk(top):
            subfolders.sort()
            for file in sorted(files):
                if file.endswith(".cs"):
                    path = os.path.relpath(os.path.join(folder, file), top).replace(os.sep, "/")
                    with open(os.path.join(folder, file), encoding="utf-8", errors="replace") as text:
                        scripts[path] = script_code(text.read())
        owners = {}
        for path, code in scripts.items():
            for name in script_types(code):
                owners.setdefault(name, set()).add(room_of(path))
        for path, code in sorted(scripts.items()):
            room = room_of(path)
            if room not in self.may_use:
                self.problems.append(f"{SCRIPTS}/{path}: lies in no room of the game's scripts")
                continue
            # A script's own types, nested ones too, shadow namesakes of other rooms.
            allowed = self.allowed.get(path, set()) | {match.group(1) or match.group(2)
                                                       for match in CS_TYPE.finditer(code)}
            for number, line in enumerate(code.split("\n"), 1):
                for name in sorted(set(CS_WORD.findall(line))):
                    rooms = owners.get(name)
                    if not rooms or rooms & self.may_use[room] or name in SEAMS or name in allowed:
                        continue
                    self.problems.append(f"{SCRIPTS}/{path}:{number}: the {room} room names {name} of the "
                                         f"{' and '.join(sorted(rooms))} room")
        # The table lists each room after every room it may use.
        seen = set()
        for room, uses in ROOMS:
            for lower in uses:
                if lower not in seen:
                    self.problems.append(f"{__file__}: the {room} room uses {lower}, listed after it")
            seen.add(room)


def room_of(path):
    """The room of a script, from its path below the scripts' folder."""
    return path.split("/")[0] if "/" in path else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    arguments = parser.parse_args()
    checker = Checker(os.path.abspath(arguments.root))
    checker.check_order()
    checker.check_tree()
    scripts = ScriptChecker(os.path.abspath(arguments.root))
    scripts.check_tree()
    checker.problems += scripts.problems
    for problem in checker.problems:
        print(problem)
    if checker.problems:
        print(f"{len(checker.problems)} include(s) or table row(s) break the layer rules", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
