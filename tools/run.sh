#!/usr/bin/env bash
# Installs what is needed, builds the engine and the player, and starts
# vexil on the data folder: in a window where there is a display, otherwise
# headless for a bounded number of frames, writing the last frame as a PNG.
# Extra arguments go to vexil (see `build/vexil --help`).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vexil-ccache}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

data="$PWD/build/Data"
if [ ! -f "$data/mainData" ]; then
    # The data-folder builder is not part of the build yet: until it is, the
    # player starts on a data folder with an empty "mainData" (default
    # managers, no level content), with the engine's managed assemblies.
    mkdir -p "$data/Managed"
    : >"$data/mainData"
    for assembly in MirelEngine MirelScript.Lang; do
        cp "build/Managed/$assembly.dll" "$data/Managed/" 2>/dev/null || true
    done
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Starting vexil in a window (close it to quit)"
    exec build/vexil --data "$data" "$@"
fi

shot="$PWD/build/vexil-last-frame.png"
echo "No display: running vexil headless for 300 frames"
build/vexil --data "$data" --headless --quit-after 300 --fixed-fps 60 --screenshot "$shot" "$@"
echo "The last frame is in $shot"
