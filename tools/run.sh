#!/usr/bin/env bash
# Installs what is needed, builds the engine, the player and the game's data
# folder, and starts vexil on that folder: in a window where there is a
# display, otherwise headless for a bounded number of frames, writing the last
# frame as a PNG.
# Extra arguments go to vexil (see `build/vexil --help`).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vexil-ccache}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

# The build writes the game's data folder (the data-folder builder, with the
# managed assemblies copied into its "Managed").
data="$PWD/build/Data"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Starting vexil in a window (close it to quit)"
    exec build/vexil --data "$data" "$@"
fi

shot="$PWD/build/vexil-last-frame.png"
# Headless, the player's touches come from a replay: the tower game's button
# on the main menu, play on the game setup screen, then a touch on the
# loading splash once the game has loaded.
replay="$PWD/build/vexil-enter-play.replay"
python3 tools/replay_taps.py into-play 320x480 >"$replay"
echo "No display: running vexil headless for 300 frames"
build/vexil --data "$data" --headless --quit-after 300 --fixed-fps 60 --input-replay "$replay" --screenshot "$shot" "$@"
echo "The last frame is in $shot"
