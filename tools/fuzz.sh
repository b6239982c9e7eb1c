#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers, leak checks on) and runs each for a bounded time, seeded with
# the serialized-file fixtures and, when a normal build made them, the test
# data folders. Usage: tools/fuzz.sh [seconds for all targets, default 60]
# The seconds are shared out between the targets, at least 10 each.
set -euo pipefail
cd "$(dirname "$0")/.."

total="${1:-60}"
jobs=$(nproc)
build=build-fuzz
targets=(fuzz_SerializedFile fuzz_SerializedFileOnDisk fuzz_EngineClasses fuzz_ResourceImage fuzz_AnimationCurve
    fuzz_UserDefaults fuzz_PlayerCommandLine fuzz_AccelerometerReplay fuzz_DataBuilderDescription fuzz_ShaderParser
    fuzz_ImageLoader fuzz_TextureData fuzz_ScriptFields fuzz_WavReader fuzz_Mesh fuzz_PotentiallyVisibleSet)

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMIREL_FUZZ=ON -DMIREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

seconds=$((total / ${#targets[@]}))
if [ "$seconds" -lt 10 ]; then
    seconds=10
fi

# The fuzzer adds what it finds to its first corpus folder: keep the seeds
# read-only by working on copies.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir "$corpus/serialized" "$corpus/images"
cp tests/fixtures/serialize/* "$corpus/serialized/"
# Data folders written by the data-folder builder of the normal build: files
# of the engine's own classes.
for folder in build/tests/data/TestData build/tests/data/ScriptData; do
    if [ -d "$folder" ]; then
        for file in "$folder"/*; do
            [ -f "$file" ] && cp "$file" "$corpus/serialized/$(basename "$folder")-$(basename "$file")"
        done
    fi
done
cp tests/fixtures/serialize/valid-three-objects.assets "$corpus/images/"
# Text readers: the game's own descriptions, a preferences file, a command
# line and a replay file.
# Script fields: the stored fields of the test behaviours' FieldKinds.
mkdir "$corpus/scriptfields"
cp tests/fixtures/scriptfields/* "$corpus/scriptfields/"
mkdir "$corpus/text"
find game/data -name '*.json' -size -64k -exec cp {} "$corpus/text/" \;
printf 'MirelUserDefaults 1\nint\tMirelGraphicsQuality\t2\nstring\tname\tplayer one\narray\tAppleLanguages\ten\n' >"$corpus/text/prefs"
printf -- '--headless\0--resolution\0320x480\0--quit-after\0060\0' >"$corpus/text/cli"
printf '0.0 0.0 0.1 -0.98\n0.016 0.02 0.2 -0.97\n' >"$corpus/text/replay"
printf '\0\0\0\0\4\0\0\0\2\0\0\0\10\0\0\0image bytes' >"$corpus/images/ranges"
# Shader texts: the shader fixtures.
mkdir "$corpus/shaders"
cp tests/fixtures/shaders/*.shader "$corpus/shaders/"
# JPEG and PNG files, made by libjpeg and libpng inside the image loader's
# target (no sample files).
mkdir "$corpus/pictures"
MIREL_FUZZ_WRITE_SEEDS="$corpus/pictures" "$build/tests/fuzz/fuzz_ImageLoader" -runs=0 "$corpus/pictures" >/dev/null 2>&1
# Serialized texture data of each kind of format, written by its target.
mkdir "$corpus/textures"
MIREL_FUZZ_WRITE_SEEDS="$corpus/textures" "$build/tests/fuzz/fuzz_TextureData" -runs=0 "$corpus/textures" >/dev/null 2>&1
# WAVE files of each layout, written by the WAVE reader's target.
mkdir "$corpus/sounds"
MIREL_FUZZ_WRITE_SEEDS="$corpus/sounds" "$build/tests/fuzz/fuzz_WavReader" -runs=0 "$corpus/sounds" >/dev/null 2>&1
# A raw and a compressed mesh with every channel, written by its target.
mkdir "$corpus/meshes"
MIREL_FUZZ_WRITE_SEEDS="$corpus/meshes" "$build/tests/fuzz/fuzz_Mesh" -runs=0 "$corpus/meshes" >/dev/null 2>&1
# Curves: a float curve of two keys, a rotation curve without keys, an empty
# compressed curve.
mkdir "$corpus/curves"
printf '\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x3f\x00\x00\x80\x3f\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00\x01\x00\x00\x00\x61\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00' >"$corpus/curves/two-keys"
# A potentially-visible set of three cells and three objects over a 3 x 3
# matrix, with both spatial trees.
mkdir "$corpus/pvs"
printf '\xef\xbe\xad\xde\x05\x00\xe2\x7f\x00\x00\x00\x60\x00\x00\x00\x00\x00\x00\x00\x60\x00\x00\x00\x40\x64\x44\x54\x20\x7b\x28\x08\x00\x00\x48\x30\x00\x00\x48\x30\x00\x00\x48\x30\x00\x00\x48\x10\x00\x00\x48\x10\x00\x00\x48\x90\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\x0c\x00\x00\x00\x10\x00\x00\x00\x20\x00\x00\x00\x00\x00\x00\x00\x40\x00\x00\x00\x80\x02\x00\x00\x00' >"$corpus/pvs/three-cells"

# The fuzzer writes what made it fail into the artifacts folder (a temporary
# one, never the checkout). A finding that no kept input already holds is
# copied under tests/fixtures/fuzz/<target>/, to be named and committed with
# its fix, so that every later run replays it.
keep_findings() {
    local target="$1" artifacts="$2" file kind sum
    for file in "$artifacts"/*; do
        [ -f "$file" ] || continue
        kind=$(basename "$file")
        kind=${kind%%-*}
        sum=$(sha1sum "$file" | cut -d' ' -f1)
        if ! sha1sum "tests/fixtures/fuzz/$target"/* 2>/dev/null | grep -q "^$sum "; then
            mkdir -p "tests/fixtures/fuzz/$target"
            cp "$file" "tests/fixtures/fuzz/$target/found-$kind-$sum"
            echo "fuzz: new finding of $target kept as tests/fixtures/fuzz/$target/found-$kind-$sum" >&2
        fi
    done
}

for target in "${targets[@]}"; do
    case "$target" in
        fuzz_ResourceImage) seeds="$corpus/images" ;;
        fuzz_ImageLoader) seeds="$corpus/pictures" ;;
        fuzz_TextureData) seeds="$corpus/textures" ;;
        fuzz_Mesh) seeds="$corpus/meshes" ;;
        fuzz_AnimationCurve) seeds="$corpus/curves" ;;
        fuzz_WavReader) seeds="$corpus/sounds" ;;
        fuzz_SerializedFile* | fuzz_EngineClasses) seeds="$corpus/serialized" ;;
        fuzz_ShaderParser) seeds="$corpus/shaders" ;;
        fuzz_ScriptFields) seeds="$corpus/scriptfields" ;;
        fuzz_PotentiallyVisibleSet) seeds="$corpus/pvs" ;;
        *) seeds="$corpus/text" ;;
    esac
    work="$corpus/work-$target"
    artifacts="$corpus/artifacts-$target"
    mkdir "$work" "$artifacts"
    # Inputs that once found a fault are replayed first, every run (read
    # only: the fuzzer writes into its first folder, the work copy).
    regressions=()
    if [ -d "tests/fixtures/fuzz/$target" ]; then
        regressions=("tests/fixtures/fuzz/$target")
    fi
    echo "== $target for ${seconds}s"
    status=0
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$seeds" "${regressions[@]}" || status=$?
    if [ "$status" -ne 0 ]; then
        keep_findings "$target" "$artifacts"
        exit "$status"
    fi
done
