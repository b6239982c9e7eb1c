#!/usr/bin/env python3
"""Where the player's memory goes: runs the headless player over a tour of
the front end and play (the drag soak's tour: settings,
leaderboards, the two setup screens, a tower game played and quit, round
after round), reads /proc/PID/smaps ten times a second (a level change's
top lasts a few tenths of a second: read twice a second, the peak was
caught in some runs and missed in others) and prints, for the reading with
the most resident memory (the peak) and for the last one (the end: the
reading half a second before the player ends, as the last may catch it
unmapping its libraries and freeing its memory on the way out; the peak is
never that last reading either), the resident memory of each part of the
process:

  player code       the player executable's code and data
  Mono runtime      libmono's code and data
  assemblies        the managed assemblies mapped from Data/Managed
  LLVM              the driver's shader compiler (llvmpipe's JIT) code and data
  Mesa              the rest of the driver: the gallium, EGL and GLES libraries
  other libraries   every other shared library (C++, Bullet, OpenAL, curl, ...)
  malloc heap       the brk heap: the engine's objects, Bullet's, Mesa's small
                    allocations
  anonymous maps    mmap'd memory: large allocations (textures' and meshes'
                    CPU copies, decoded audio, llvmpipe's textures and tiles),
                    Mono's GC heap and JIT code, thread stacks
  data files        files of the data folder mapped into memory
  other             anything else (the vdso, the stack of the main thread)

Beside the resident figures stands each part's dirty memory (Private_Dirty
and Shared_Dirty of smaps): the pages the process has written (its data,
the libraries' relocated tables and variables), which the kernel can only
swap out. The rest of a library's resident pages are clean pages of its
file (its code, most of LLVM's figure), shared with every process that maps
the library and dropped under pressure without being written anywhere.
Last stands each part's proportional memory (Pss of smaps): its resident
pages with each shared page divided among the processes that map it, the
player's fair share of the machine's memory.

Under the anonymous maps stand their parts (not added again in the
total): the malloc arenas of threads other than the main one (glibc gives
each of the first threads that allocate an arena of its own, in a 64 MB
aligned map: llvmpipe's rasteriser threads, the audio output's opener,
Mono's threads), the threads' stacks (a map behind its guard page), code
written at run time (executable maps: Mono's JIT) and the rest (the Mono
collector's heap, the driver's and the libraries' own maps).

Under the table stands the Mono heap's size at its last collection (the
Boehm collector's own statistics, GC_PRINT_STATS), which lies inside the
anonymous maps.

With --game the player plays one long game in place of the tour: from
start-up into a tower game of the shipped level by its own buttons, the
first game's tutorial, a turn (a block selected, pushed out by taps on its
end and dropped on top), then drags over the tower (the drag soak's) until
the end. The drags only turn the camera and select blocks: the tower
stands, the game stays in play to the end and its results screen is not
reached.

With --arenas the player is started with a small library of the tools
preloaded (tools/support/arena-statistics.c, compiled with cc), whose own
thread writes glibc's arena statistics (malloc_stats) when the tool asks,
at each reading (twice a second here, as each answer stops the allocator
for a moment); for the reading with the most resident memory a line per
kind of arena says how much memory the allocator holds from the system
and how much of it the program's live allocations use: the rest is the
allocator's slack (free chunks, fragments), some of it perhaps already
handed back by a trim and no longer resident (the malloc heap's row above
says what is).

With --heap, a second run of the same tour (or game) under heaptrack follows, and a
second table says whose the live heap allocations (malloc and new, the
malloc heap above and the large blocks among the anonymous maps) were at
the heap's peak: each allocation goes to the innermost frame of its call
stack that names an owner (pictures uploaded to the driver, pictures'
pixels kept in memory, meshes, audio, the driver's draw programs and state,
its context and frame buffers, physics, the Mono runtime, the engine's
other objects); allocations under no such frame are the libraries' own.
Memory a library maps for itself (the driver's JIT code, thread stacks) is
not in it.

  memory-table.py [VEXIL] [DATA] [--minutes 3] [--resolution 320x480]
                  [--game] [--keep DIR] [--heap] [--arenas]
                  [-- PLAYER OPTIONS...]

Defaults: build/vexil and build/Data of the tree. Extra environment
variables for the player (a driver's or an allocator's setting, to compare)
go before the command as usual.
"""
import argparse
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
FPS = 60
# Seconds between two readings of the player's maps, and with --arenas.
READING_SECONDS = 0.1
ARENA_READING_SECONDS = 0.5
# The end is the reading this long before the player ended.
END_SECONDS = 0.5

ORDER = ["player code", "Mono runtime", "assemblies", "LLVM", "Mesa", "other libraries", "malloc heap",
         "anonymous maps", "data files", "other"]
# The parts of the anonymous maps, printed under them.
ANONYMOUS = ["  thread arenas", "  thread stacks", "  JIT code", "  other anonymous"]
ARENA_ALIGNMENT = 64 << 20  # glibc's HEAP_MAX_SIZE on 64-bit machines
GUARD_MAX = 64 << 10


def load_tour():
    spec = importlib.util.spec_from_file_location("drag_soak", os.path.join(HERE, "drag-soak.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def part_of(path, vexil, data):
    base = os.path.basename(path)
    if not path:
        return "anonymous maps"
    if path == "[heap]":
        return "malloc heap"
    if path.startswith("["):
        return "anonymous maps" if path.startswith("[anon") else "other"
    if os.path.realpath(path) == os.path.realpath(vexil):
        return "player code"
    if base.startswith("libmono"):
        return "Mono runtime"
    if base.startswith("libLLVM"):
        return "LLVM"
    if re.match(r"(swrast_dri|libgallium|libEGL|libGLES|libGL|libglapi|libgbm|libdrm|.*_dri\.so)", base):
        return "Mesa"
    if path.endswith(".dll") or path.endswith(".exe"):
        return "assemblies"
    if ".so" in base:
        return "other libraries"
    if os.path.realpath(path).startswith(os.path.realpath(data)):
        return "data files"
    return "other"


# Owners of heap allocations, each with the frames that name it.
HEAP_OWNERS = [
    ("pictures on the driver", r"GfxDeviceGLES::UploadTexture"),
    ("pictures' pixels", r"Mirel::(Texture2D|Texture|Image|ImageReference)::"),
    ("meshes", r"Mirel::Mesh"),
    ("audio", r"Audio|^al[A-Z]"),
    ("driver: draw programs, state", r"Mirel::(GfxDeviceGLES|GLESVBO|DynamicGLESVBO|ImmediateModeGLES)"),
    ("driver: context, frame buffers", r"GLContext|GLSurface|DrawableStorage|RenderTexture"),
    ("physics", r"Physics|^bt[A-Z]"),
    ("Mono runtime", r"^mono_|^monoeg_|^GC_"),
    ("engine, other", r"^Mirel::"),
]


def heap_owners(stacks_path):
    """MB of the live heap at its peak by owner, from heaptrack's stacks."""
    rules = [(name, re.compile(pattern)) for name, pattern in HEAP_OWNERS]
    owners = dict.fromkeys([name for name, _ in HEAP_OWNERS] + ["libraries' own"], 0)
    with open(stacks_path, errors="replace") as f:
        for line in f:
            stack, _, cost = line.rstrip("\n").rpartition(" ")
            if not stack or not cost.isdigit():
                continue
            owner = "libraries' own"
            for frame in reversed(stack.split(";")):
                found = next((name for name, rule in rules if rule.search(frame)), None)
                if found:
                    owner = found
                    break
            owners[owner] += int(cost)
    return owners


def heap_table(args, work, replay, env, frames):
    if shutil.which("heaptrack") is None or shutil.which("heaptrack_print") is None:
        sys.exit("memory-table.py: --heap needs heaptrack (tools/install-deps.sh installs it)")
    trace = os.path.join(work, "heap")
    with open(os.path.join(work, "heaptrack.log"), "w") as log:
        status = subprocess.call(["heaptrack", "-o", trace, args.vexil, "--data", args.data, "--headless",
                                  "--fixed-fps", str(FPS), "--seed", "1", "--resolution", args.resolution,
                                  "--quit-after", str(frames), "--input-replay", replay] + args.options,
                                 stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=env)
    traces = [os.path.join(work, n) for n in os.listdir(work) if n.startswith("heap.")]
    if status != 0 or not traces:
        sys.exit("memory-table.py: the player under heaptrack ended with status %d; its log is in %s" % (status, work))
    stacks = os.path.join(work, "heap-peak-stacks.txt")
    subprocess.check_call(["heaptrack_print", "-f", traces[0], "--print-peaks", "0", "--print-allocators", "0",
                           "--print-temporary", "0", "--print-leaks", "0", "--flamegraph-cost-type", "peak", "-F",
                           stacks], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    owners = heap_owners(stacks)
    print("live heap at its peak by owner (heaptrack, the same run)")
    for name, cost in sorted(owners.items(), key=lambda item: -item[1]):
        print("%-32s %9.1f" % (name, cost / 1048576.0))
    print("%-32s %9.1f" % ("total", sum(owners.values()) / 1048576.0))


def anonymous_part(maps, i):
    """The part of the anonymous maps that map i belongs to."""
    start, end, perm = maps[i][:3]
    previous = maps[i - 1] if i > 0 else None
    following = maps[i + 1] if i + 1 < len(maps) else None
    # A thread arena's heap: its used part at a 64 MB boundary, the rest of
    # the 64 MB reserved behind it without access.
    if start % ARENA_ALIGNMENT == 0 and end - start <= ARENA_ALIGNMENT and (
            end - start == ARENA_ALIGNMENT or
            (following and following[2].startswith("---") and following[0] == end)):
        return "  thread arenas"
    if "x" in perm:
        return "  JIT code"
    if previous and previous[2].startswith("---") and previous[1] == start and \
            previous[1] - previous[0] <= GUARD_MAX and perm.startswith("rw"):
        return "  thread stacks"
    return "  other anonymous"


def read_smaps(pid, vexil, data):
    """Resident, dirty and proportional kB of each part."""
    names = ORDER + ANONYMOUS
    parts = dict.fromkeys(names, 0)
    dirty = dict.fromkeys(names, 0)
    proportional = dict.fromkeys(names, 0)
    maps = []  # start, end, permissions, part, rss, dirty, pss
    try:
        with open("/proc/%d/smaps" % pid) as f:
            for line in f:
                m = re.match(r"^([0-9a-f]+)-([0-9a-f]+) (\S+) ", line)
                if m:
                    fields = line.split(None, 5)
                    maps.append([int(m.group(1), 16), int(m.group(2), 16), m.group(3),
                                 part_of(fields[5].strip() if len(fields) > 5 else "", vexil, data), 0, 0, 0])
                elif not maps:
                    continue
                elif line.startswith("Rss:"):
                    maps[-1][4] += int(line.split()[1])
                elif line.startswith("Private_Dirty:") or line.startswith("Shared_Dirty:"):
                    maps[-1][5] += int(line.split()[1])
                elif line.startswith("Pss:"):
                    maps[-1][6] += int(line.split()[1])
    except OSError:
        return None
    for i, (start, end, perm, part, rss, written, pss) in enumerate(maps):
        for name in [part] + ([anonymous_part(maps, i)] if part == "anonymous maps" else []):
            parts[name] += rss
            dirty[name] += written
            proportional[name] += pss
    return parts, dirty, proportional


# The first game's turn at a 320 x 480 view, in frames from the first drag
# (which selects a block near the top): taps on the selected block's end
# push it out, a tap on it hovering over the tower drops it on top.
TURN_VIEW = (320, 480)
TURN_TAPS = [(91, 108, 257), (191, 175, 240), (291, 175, 240), (541, 160, 62)]
TURN_FRAMES = 640


def game_lines(tour, frames):
    """One game from start-up: into a tower game by the menus' buttons, the
    first game's tutorial, a turn taken and placed, then drags over the
    tower to the end."""
    first = tour.replay_taps.INTO_PLAY_FRAMES[0]
    lines = tour.replay_taps.into_play(tour.VIEW)
    for at, x, y in tour.TUTORIAL_TAPS:
        lines += tour.tap(first + at, x, y)
    play = first + tour.TUTORIAL_TAPS[-1][0] + 40
    lines += tour.drags(play, play + tour.DRAG_FRAMES + 3)
    for at, x, y in TURN_TAPS:
        lines += tour.replay_taps.tap(play + at, x * tour.VIEW[0] / TURN_VIEW[0], y * tour.VIEW[1] / TURN_VIEW[1])
    lines += tour.drags(play + TURN_FRAMES, frames, 1)
    return [line for line in lines if int(line.split()[0]) < frames]


def arena_statistics_library(work):
    """The preloaded library that answers --arenas, compiled into work."""
    compiler = shutil.which("cc") or shutil.which("gcc")
    if compiler is None:
        sys.exit("memory-table.py: --arenas needs a C compiler (cc)")
    library = os.path.join(work, "arena-statistics.so")
    subprocess.check_call([compiler, "-shared", "-fPIC", "-O2", "-o", library,
                           os.path.join(HERE, "support", "arena-statistics.c"), "-lpthread"])
    return library


def arena_statistics(log_path, reading):
    """System and in-use bytes of each arena (the main one first) after the
    given reading's marker. The player's own output, written in blocks, may
    end in the middle of a line just before a line of the statistics: the
    figures are looked for anywhere in a line."""
    arenas = []
    found = False
    with open(log_path, errors="replace") as f:
        for line in f:
            marker = re.search(r"memory-table reading (\d+)$", line)
            if marker:
                if found:
                    break
                found = marker.group(1) == str(reading)
            elif found:
                if re.search(r"Total \(incl\. mmap\):", line):
                    break
                if re.search(r"Arena \d+:", line):
                    arenas.append([0, 0])
                held = re.search(r"system bytes\s*=\s*(\d+)", line)
                used = re.search(r"in use bytes\s*=\s*(\d+)", line)
                if held and arenas:
                    arenas[-1][0] = int(held.group(1))
                if used and arenas:
                    arenas[-1][1] = int(used.group(1))
    return arenas


def total(figures):
    return sum(figures[name] for name in ORDER)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("vexil", nargs="?", default=os.path.join(ROOT, "build", "vexil"))
    parser.add_argument("data", nargs="?", default=os.path.join(ROOT, "build", "Data"))
    parser.add_argument("--minutes", type=float, default=3)
    parser.add_argument("--resolution", default="320x480")
    parser.add_argument("--game", action="store_true")
    parser.add_argument("--keep")
    parser.add_argument("--heap", action="store_true")
    parser.add_argument("--arenas", action="store_true")
    parser.add_argument("options", nargs="*")
    args = parser.parse_args()
    tour = load_tour()
    width, height = (int(v) for v in args.resolution.split("x"))
    tour.VIEW = (width, height)
    frames = int(args.minutes * 60 * FPS)
    work = args.keep or tempfile.mkdtemp(prefix="memory-table.")
    os.makedirs(work, exist_ok=True)
    replay = os.path.join(work, "game.replay" if args.game else "tour.replay")
    with open(replay, "w") as f:
        f.write("\n".join(game_lines(tour, frames) if args.game else tour.tour_lines(frames)) + "\n")
    home = os.path.join(work, "home")
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), GC_PRINT_STATS="1")
    log_path = os.path.join(work, "player.log")
    player_env = dict(env)
    asking = None
    if args.arenas:
        pipe = os.path.join(work, "arena-statistics.pipe")
        if os.path.exists(pipe):
            os.unlink(pipe)
        os.mkfifo(pipe)
        asking = os.open(pipe, os.O_RDWR | os.O_NONBLOCK)
        preload = [arena_statistics_library(work)] + ([env["LD_PRELOAD"]] if env.get("LD_PRELOAD") else [])
        player_env.update(LD_PRELOAD=" ".join(preload), MEMORY_TABLE_ARENA_PIPE=pipe)
    with open(log_path, "w") as log:
        player = subprocess.Popen([args.vexil, "--data", args.data, "--headless", "--fixed-fps", str(FPS), "--seed", "1",
                                   "--resolution", args.resolution, "--quit-after", str(frames), "--input-replay",
                                   replay] + args.options, stdin=subprocess.DEVNULL, stdout=log,
                                  stderr=subprocess.STDOUT, env=player_env)
        peak = None
        peak_reading = None
        recent = []
        reading = 0
        interval = ARENA_READING_SECONDS if args.arenas else READING_SECONDS
        kept = max(1, int(round(END_SECONDS / interval)))
        while player.poll() is None:
            parts = read_smaps(player.pid, args.vexil, args.data)
            if parts:
                if asking is not None:
                    os.write(asking, b"%d\n" % reading)
                # A reading counts once the next one is in: the last may
                # catch the player freeing its memory on the way out.
                if recent and (peak is None or total(recent[-1][0]) > total(peak[0])):
                    peak = recent[-1]
                    peak_reading = reading - 1
                recent = recent[-kept:] + [parts]
                reading += 1
            time.sleep(interval)
        status = player.wait()
    if asking is not None:
        os.close(asking)
    last = recent[0] if recent else None
    if status != 0 or peak is None:
        sys.exit("memory-table.py: the player ended with status %d; its log is in %s" % (status, work))
    mono = None
    with open(log_path, errors="replace") as f:
        for line in f:
            m = re.search(r"heapsize = (\d+) bytes", line)
            if m:
                mono = int(m.group(1))
    print("resident memory of the headless player at %s over %s of %g minutes (load %s)" %
          (args.resolution, "a game" if args.game else "a tour", args.minutes,
           open("/proc/loadavg").read().split()[0]))
    print("%-18s %9s %9s %12s %12s %10s %10s" % ("part", "peak MB", "end MB", "peak dirty", "end dirty", "peak PSS",
                                                 "end PSS"))
    anonymous = ORDER.index("anonymous maps") + 1
    for name in ORDER[:anonymous] + ANONYMOUS + ORDER[anonymous:] + ["total"]:
        # Resident, dirty and proportional of the peak, then of the end.
        figures = [(total(d) if name == "total" else d[name]) / 1024.0 for d in peak + last]
        print("%-18s %9.1f %9.1f %12.1f %12.1f %10.1f %10.1f" % (name, figures[0], figures[3], figures[1], figures[4],
                                                              figures[2], figures[5]))
    if mono is not None:
        print("Mono heap at its last collection: %.1f MB (inside the anonymous maps)" % (mono / 1048576.0))
    if args.arenas:
        arenas = arena_statistics(log_path, peak_reading)
        if not arenas:
            print("no arena statistics at the peak (the preloaded library did not answer)")
        else:
            print("malloc's arenas at the peak: MB held from the system, in use, slack")
            for name, group in (("main arena (brk heap)", arenas[:1]), ("%d thread arenas" % (len(arenas) - 1),
                                                                         arenas[1:])):
                held, used = sum(a[0] for a in group), sum(a[1] for a in group)
                print("%-22s %9.1f %9.1f %9.1f" % (name, held / 1048576.0, used / 1048576.0,
                                                   (held - used) / 1048576.0))
    if args.heap:
        print()
        heap_table(args, work, replay, env, frames)
    return 0


if __name__ == "__main__":
    sys.exit(main())
