#!/usr/bin/env bash
# Installs everything Vexil and Mirel need on a Debian 12 machine. Safe to run twice.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config clang clang-format libclang-rt-14-dev python3
  # the linker of every build tree (links take a third of the default one's time)
  lld
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # managed runtime (Boehm collector build) and the C# compiler
  libmonoboehm-2.0-dev libmono-2.0-dev mono-mcs mono-runtime libmono-system-core4.0-cil
  # platform pieces
  uuid-dev libsparsehash-dev
  # windows, events and OpenGL ES 1.1 (Mesa, also headless), and a virtual
  # display for the windowed tests
  libsdl2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri xvfb xauth
  # the shared-memory present of a software GL in an X window
  libx11-dev libxext-dev
  # HTTP and digests
  libcurl4-openssl-dev libssl-dev
  # the LZMA decoder of compressed web streams
  liblzma-dev
  # images: screenshots, textures
  libpng-dev libjpeg-dev
  # the physics kit's engine
  libbullet-dev
  # the audio kit's mixer (loopback rendering headless and in tests)
  libopenal-dev
  # the networking kit's transport
  libenet-dev
  # the shader language's scanner and grammar, generated at build time
  flex bison
  # readable scene and asset descriptions for the data-folder builder
  nlohmann-json3-dev
  # texture fonts baked by the data-folder builder, from DejaVu Sans
  libfreetype-dev fonts-dejavu-core
  # pointer events injected into the game's window by the windowed touch test
  xdotool
  # the game's pictures, drawn as SVG and rasterised at build
  librsvg2-bin
  # the web page view: HTML and CSS laid out by litehtml
  liblitehtml-dev
  # the game server: HTTP(S) and its store
  libcpp-httplib-dev libsqlite3-dev
  # the game server's store on PostgreSQL, and the throwaway clusters of its tests
  libpq-dev postgresql
  # full-screen movies: containers, decoders, picture and sound conversion
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  # a player run's peak memory, measured by the hostile-input test
  time
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
