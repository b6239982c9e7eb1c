#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers, leak checks on) and runs each for a bounded time, seeded with
# the serialized-file fixtures. Usage: tools/fuzz.sh [seconds per target, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
jobs=$(nproc)
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMIREL_FUZZ=ON -DMIREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_SerializedFile fuzz_UserDefaults fuzz_PlayerCommandLine \
    fuzz_AccelerometerReplay fuzz_DataBuilderDescription

# The fuzzer adds what it finds to its first corpus folder: keep the fixtures
# read-only by working on a copy.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp tests/fixtures/serialize/* "$corpus/"

for target in "$build"/tests/fuzz/fuzz_*; do
    echo "== $(basename "$target") for ${seconds}s"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$build/" "$corpus"
done
