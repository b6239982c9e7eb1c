#!/usr/bin/env python3
"""Where the player's memory goes: runs the headless player over a tour of
the front end and a whole game (the drag soak's tour: settings,
leaderboards, the two setup screens, a tower game played and quit, round
after round), reads /proc/PID/smaps twice a second and prints, for the
reading with the most resident memory (the peak) and for the last one (the
end: the last but one reading, half a second before the player ends, as the
last may catch it unmapping its libraries on the way out), the
resident memory of each part of the process:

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

Under the table stands the Mono heap's size at its last collection (the
Boehm collector's own statistics, GC_PRINT_STATS), which lies inside the
anonymous maps.

With --heap, a second run of the same tour under heaptrack follows, and a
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
                  [--keep DIR] [--heap] [-- PLAYER OPTIONS...]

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

ORDER = ["player code", "Mono runtime", "assemblies", "LLVM", "Mesa", "other libraries", "malloc heap",
         "anonymous maps", "data files", "other"]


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
    print("live heap at its peak by owner (heaptrack, the same tour)")
    for name, cost in sorted(owners.items(), key=lambda item: -item[1]):
        print("%-32s %9.1f" % (name, cost / 1048576.0))
    print("%-32s %9.1f" % ("total", sum(owners.values()) / 1048576.0))


def read_smaps(pid, vexil, data):
    """Resident, dirty and proportional kB of each part."""
    parts = dict.fromkeys(ORDER, 0)
    dirty = dict.fromkeys(ORDER, 0)
    proportional = dict.fromkeys(ORDER, 0)
    part = "other"
    try:
        with open("/proc/%d/smaps" % pid) as f:
            for line in f:
                if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                    fields = line.split(None, 5)
                    part = part_of(fields[5].strip() if len(fields) > 5 else "", vexil, data)
                elif line.startswith("Rss:"):
                    parts[part] += int(line.split()[1])
                elif line.startswith("Private_Dirty:") or line.startswith("Shared_Dirty:"):
                    dirty[part] += int(line.split()[1])
                elif line.startswith("Pss:"):
                    proportional[part] += int(line.split()[1])
    except OSError:
        return None
    return parts, dirty, proportional


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("vexil", nargs="?", default=os.path.join(ROOT, "build", "vexil"))
    parser.add_argument("data", nargs="?", default=os.path.join(ROOT, "build", "Data"))
    parser.add_argument("--minutes", type=float, default=3)
    parser.add_argument("--resolution", default="320x480")
    parser.add_argument("--keep")
    parser.add_argument("--heap", action="store_true")
    parser.add_argument("options", nargs="*")
    args = parser.parse_args()
    tour = load_tour()
    width, height = (int(v) for v in args.resolution.split("x"))
    tour.VIEW = (width, height)
    frames = int(args.minutes * 60 * FPS)
    work = args.keep or tempfile.mkdtemp(prefix="memory-table.")
    os.makedirs(work, exist_ok=True)
    replay = os.path.join(work, "tour.replay")
    with open(replay, "w") as f:
        f.write("\n".join(tour.tour_lines(frames)) + "\n")
    home = os.path.join(work, "home")
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), GC_PRINT_STATS="1")
    log_path = os.path.join(work, "player.log")
    with open(log_path, "w") as log:
        player = subprocess.Popen([args.vexil, "--data", args.data, "--headless", "--fixed-fps", str(FPS), "--seed", "1",
                                   "--resolution", args.resolution, "--quit-after", str(frames), "--input-replay",
                                   replay] + args.options, stdin=subprocess.DEVNULL, stdout=log,
                                  stderr=subprocess.STDOUT, env=env)
        peak = None
        recent = []
        while player.poll() is None:
            parts = read_smaps(player.pid, args.vexil, args.data)
            if parts:
                recent = recent[-1:] + [parts]
                if peak is None or sum(parts[0].values()) > sum(peak[0].values()):
                    peak = parts
            time.sleep(0.5)
        status = player.wait()
    last = recent[0] if recent else None
    if status != 0 or peak is None:
        sys.exit("memory-table.py: the player ended with status %d; its log is in %s" % (status, work))
    mono = None
    with open(log_path, errors="replace") as f:
        for line in f:
            m = re.search(r"heapsize = (\d+) bytes", line)
            if m:
                mono = int(m.group(1))
    print("resident memory of the headless player at %s over a tour of %g minutes (load %s)" %
          (args.resolution, args.minutes, open("/proc/loadavg").read().split()[0]))
    print("%-16s %9s %9s %12s %12s %10s %10s" % ("part", "peak MB", "end MB", "peak dirty", "end dirty", "peak PSS",
                                                 "end PSS"))
    for name in ORDER + ["total"]:
        # Resident, dirty and proportional of the peak, then of the end.
        figures = [(sum(d.values()) if name == "total" else d[name]) / 1024.0 for d in peak + last]
        print("%-16s %9.1f %9.1f %12.1f %12.1f %10.1f %10.1f" % (name, figures[0], figures[3], figures[1], figures[4],
                                                              figures[2], figures[5]))
    if mono is not None:
        print("Mono heap at its last collection: %.1f MB (inside the anonymous maps)" % (mono / 1048576.0))
    if args.heap:
        print()
        heap_table(args, work, replay, env, frames)
    return 0


if __name__ == "__main__":
    sys.exit(main())
