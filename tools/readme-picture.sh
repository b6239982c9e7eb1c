#!/usr/bin/env bash
# Writes the README's picture, docs/vexil-play.png: the built game, headless
# at 320 x 480 on a fresh profile of its own, taps into a tower game (the
# main menu's tower button, play, the loading splash) as tools/run.sh does
# and keeps the last of 400 frames. The seed fixes the tower.
# Usage: tools/readme-picture.sh [BUILD_FOLDER, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
python3 tools/replay_taps.py into-play 320x480 >"$home/enter.replay"
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    "$build/vexil" --data "$build/Data" --headless --resolution 320x480 --fixed-fps 60 --seed 7 --quit-after 400 \
    --input-replay "$home/enter.replay" --screenshot docs/vexil-play.png >"$home/run.out" 2>&1 </dev/null ||
    { tail -20 "$home/run.out" >&2; exit 1; }
echo "docs/vexil-play.png written"
