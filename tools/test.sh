#!/usr/bin/env bash
# Installs what the project needs, builds it, and runs every test through CTest:
# the normal build (native and managed tests), then the native tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the threaded ones under
# ThreadSanitizer, the formatting check and the layer check. The benchmarks are
# built (not run), so that they keep compiling.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

jobs=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vexil-ccache}"
# Paths relative to the checkout, so that every clone (CI makes a fresh one)
# shares the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR=1

# Tests write only into the build folders and temporary ones: whatever a run
# leaves in the checkout (a stray output file, a fuzzer's crash input, ignored
# or not) fails it. What was already there before the run is not the tests'.
checkout_state() {
    git status --porcelain --untracked-files=all --ignored=matching 2>/dev/null |
        grep -Ev '^!! (build[^/]*/|\.cache/)$' || true
}
before_tests=$(checkout_state)
check_checkout_clean() {
    local after
    after=$(checkout_state)
    if [ "$after" != "$before_tests" ]; then
        echo "error: the test run left files in the checkout ($1):" >&2
        diff <(printf '%s\n' "$before_tests") <(printf '%s\n' "$after") | sed -n 's/^> /  /p' >&2
        exit 1
    fi
}

echo "== format check"
bash tools/check-format.sh

echo "== layer check"
python3 tools/check-layers.py

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIREL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build -j "$jobs"

echo "== tests"
ctest --test-dir build -j "$jobs" --output-on-failure
check_checkout_clean "normal build"

echo "== sanitizer build (address, undefined)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIREL_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"

echo "== native tests under the sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan -j "$jobs" -L 'native|threaded' --output-on-failure

echo "== fuzz targets (bounded time each)"
bash tools/fuzz.sh "${MIREL_FUZZ_SECONDS:-30}"

echo "== threaded tests under ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIREL_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target test_Threads test_Utilities test_Deformation
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -j "$jobs" -L threaded --output-on-failure
check_checkout_clean "sanitizer passes and fuzzing"
