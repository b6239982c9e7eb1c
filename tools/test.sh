#!/usr/bin/env bash
# Installs what the project needs, builds it, and runs every test through CTest:
# - the formatting check and the layer check;
# - the normal build: every test (native, managed, player, layer), each test
#   executable once, whole in a shuffled order; the window tests, which
#   mostly wait on real-time clocks, run beside the others in a CTest of
#   their own; the benchmarks are built (not run), so that they keep
#   compiling;
# - the sources compiled one by one, outside their unity batches (syntax
#   only): those changed since main and a sample of the others;
# - one clang build under AddressSanitizer and UndefinedBehaviorSanitizer,
#   instrumented for libFuzzer too: the native and threaded tests, a sample
#   of the damaged-data player runs, then the fuzz targets (every kept input
#   as the gate, then a bounded exploration);
# - one build of the lower layers without the managed runtime
#   (-DMIREL_MANAGED=OFF) under ThreadSanitizer: configured whole (no
#   library may link a managed part), what the threaded tests link built,
#   and every test labelled threaded run under it;
# - no test leaves a file in the checkout.
#
# MIREL_JOBS: parallel jobs for builds and tests (default: one per core).
# MIREL_TEST_SEED: the seed of the shuffled orders and of the damaged-data
# sample (default: today's date, so each day tries another and a failure
# repeats with the seed it prints).
# MIREL_COMPILE_ALONE_SAMPLE: unchanged sources compiled alone besides the
# changed ones (default 30, a different set each seed; "all" for every one).
# MIREL_FUZZ_SECONDS: exploration per fuzz target (default 20).
# MIREL_FUZZ_TOTAL_SECONDS: a bound on the whole exploration's wall time
# (default 30 s a job, so that exploring stays about the same share of the
# run on any machine: 60 s on two cores, about 3 s a target; on eight the
# 20 s a target take 80 s); the gate of kept inputs always runs whole.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

# Where python3 on the PATH is a version manager's shim (a script that looks
# the interpreter up again at every call, a second or more of processor time
# apiece), the run's python3 is the interpreter it leads to, first on the
# PATH: the same interpreter, started directly.
python_dir=$(dirname "$(python3 -c 'import sys; print(sys.executable)')")
if [ -x "$python_dir/python3" ]; then
    export PATH="$python_dir:$PATH"
fi

jobs="${MIREL_JOBS:-$(nproc)}"
seed="${MIREL_TEST_SEED:-$(date -u +%Y%m%d)}"
export MIREL_JOBS="$jobs"
# The damaged-data player runs start two players at a time themselves, and
# hold two of CTest's job slots (tests/CMakeLists.txt).
export GTEST_RANDOM_SEED=$((seed % 99991 + 1))
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vexil-ccache}"
# Paths relative to the checkout, so that every clone (CI makes a fresh one)
# shares the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR=1

started=$SECONDS
# Each stage's time, and every test's (CTest's JUnit reports, one a test
# stage, under the build folders): printed at the end, passed or not, as a
# table of stages and the slowest tests.
# Beside the wall time, each stage's processor time (user + system of every
# process it waited for): on a shared or loaded machine the wall time follows
# the load, the processor time hardly at all; processor seconds over the
# cores, plus the serial parts, estimates the wall time on an idle machine.
stage_names=()
stage_starts=()
stage_cpus=()
junit_reports=()
# The processor time of this shell's waited-for children so far, in hundredths
# of a second, into $children_cpu ("times" runs in this shell, not in a
# subshell of its own, which would count no children).
times_file=$(mktemp)
children_cpu() {
    local line part total=0 minutes seconds fraction
    times >"$times_file"
    line=$(sed -n 2p "$times_file")
    for part in $line; do
        [[ $part =~ ^([0-9]+)m([0-9]+)\.([0-9]{3})s$ ]] || continue
        minutes=${BASH_REMATCH[1]} seconds=${BASH_REMATCH[2]} fraction=${BASH_REMATCH[3]}
        total=$((total + 10#$minutes * 6000 + 10#$seconds * 100 + 10#$fraction / 10))
    done
    children_cpu=$total
}
stage() {
    echo "== $1 (at $(((SECONDS - started) / 60))m$(((SECONDS - started) % 60))s)"
    stage_names+=("$1")
    stage_starts+=("$SECONDS")
    children_cpu
    stage_cpus+=("$children_cpu")
}
# ctest_run NAME ARGS...: CTest with its per-test times kept in a JUnit report.
ctest_run() {
    local report="$PWD/$1"
    shift
    rm -f "$report"
    junit_reports+=("$report")
    ctest --output-junit "$report" "$@"
}
print_times() {
    local status=$? i end cpu_end cpu_now
    # A run stopped while the window tests ran beside the others stops them.
    [ -n "${window_tests:-}" ] && kill "$window_tests" 2>/dev/null || true
    children_cpu
    cpu_now=$children_cpu
    rm -f "$times_file"
    echo "== stage times (status $status; wall, processor user + system, load average $(cut -d' ' -f1-3 /proc/loadavg))"
    for i in "${!stage_names[@]}"; do
        end=$SECONDS
        cpu_end=$cpu_now
        if [ $((i + 1)) -lt ${#stage_names[@]} ]; then
            end=${stage_starts[$((i + 1))]}
            cpu_end=${stage_cpus[$((i + 1))]}
        fi
        printf '  %6ds %7ds cpu  %s\n' $((end - stage_starts[i])) $(((cpu_end - stage_cpus[i]) / 100)) "${stage_names[$i]}"
    done
    printf '  %6ds %7ds cpu  in all\n' $((SECONDS - started)) $(((cpu_now - stage_cpus[0]) / 100))
    [ ${#junit_reports[@]} -gt 0 ] && python3 tools/slowest-tests.py 10 "${junit_reports[@]}" || true
}
trap print_times EXIT
stage "jobs $jobs, seed $seed (shuffle seed $GTEST_RANDOM_SEED)"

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

stage "format check"
bash tools/check-format.sh

stage "layer check"
python3 tools/check-layers.py

stage "build"
# Line tables and function names only (-g1): failures and stack traces still
# name files and lines, and the code is the same as with -g (debug
# information never changes it), but each compile takes a sixth less.
# The tests' own code (unoptimised) is compiled by clang, in about half the
# processor time of g++, with the headers that every test executable reads
# precompiled once by clang; the libraries under test, the player and the
# tools keep g++ at -O2. The benchmarks are only built here, never run: their own
# code compiles as the tests' does (a build for measuring them leaves
# MIREL_BENCHMARKS_UNOPTIMISED off).
normal_flags="-O2 -g1 -DNDEBUG"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIREL_BUILD_BENCHMARKS=ON \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$normal_flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$normal_flags" \
    -DMIREL_TEST_COMPILER=clang++ -DMIREL_TEST_PCH=ON -DMIREL_BENCHMARKS_UNOPTIMISED=ON >/dev/null
cmake --build build -j "$jobs"

stage "sources compiled alone"
# Checked by clang, which reads a source in about three quarters of g++'s time.
compile_alone_sample="${MIREL_COMPILE_ALONE_SAMPLE:-30}"
if [ "$compile_alone_sample" = all ]; then
    python3 tools/check-compile-alone.py --build build --jobs "$jobs" --compiler clang++
else
    python3 tools/check-compile-alone.py --build build --jobs "$jobs" --compiler clang++ \
        --sample "$compile_alone_sample" --seed "$seed"
fi

stage "tests"
# The window tests spend most of their time waiting: for the display's pace
# and for clocks that run in real time (a target game's two minutes), on a
# fraction of a core. So they run beside the others, two at a time in a
# CTest of their own, rather than each holding one of the job slots idle
# (on two cores, about four minutes of the stage).
# The tree was built whole just before, so neither run starts the build
# set-ups that the player tests require (labelled build; each a start of
# CMake and Ninja over the whole tree, one at a time, that finds nothing to
# do): those set-ups are for a test run alone in a tree where only some
# targets were built.
window_report="$PWD/build/ctest-times-window.xml"
junit_reports+=("$window_report")
rm -f "$window_report"
# Both runs write CTest's own records under build/Testing/Temporary (the
# last test log, the failed tests, the costs): there they hold one of them.
ctest --output-junit "$window_report" --test-dir build -L window -FS '.*' -j 2 --output-on-failure \
    >build/ctest-window.log 2>&1 &
window_tests=$!
tests_status=0
ctest_run build/ctest-times.xml --test-dir build -LE '^(window|build)$' -FS '.*' -j "$jobs" --output-on-failure ||
    tests_status=$?
window_status=0
wait "$window_tests" || window_status=$?
window_tests=""
echo "== the window tests (a CTest of their own, beside the others)"
cat build/ctest-window.log
[ "$tests_status" -eq 0 ] && [ "$window_status" -eq 0 ] || exit 1
check_checkout_clean "normal build"

# One tree serves the sanitizer tests and the fuzz targets: clang, address
# and undefined-behaviour sanitizers, the fuzzer's coverage instrumentation.
# Unoptimised: it compiles in about two thirds of the time that -O1 takes,
# which is most of this stage on two cores; the sanitizer tests take about
# a third longer, and the fuzzers' exploration keeps its time budget at
# fewer runs. Line tables are all the sanitizers' reports need, and they
# compile a little faster than full debug information. The engine's
# libraries are shared there: the tests, the player and the fuzz program
# link each library's instrumented code once rather than each its own copy.
# The fuzz program is built here too, beside the tests, rather than alone
# when the fuzzing starts.
stage "sanitizer build (address, undefined; fuzz targets)"
sanitize_flags="-gline-tables-only -O0"
CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG="$sanitize_flags" -DCMAKE_CXX_FLAGS_DEBUG="$sanitize_flags" \
    -DMIREL_SANITIZE=ON -DMIREL_FUZZ=ON -DMIREL_TEST_PCH=ON -DMIREL_SHARED_LIBRARIES=ON >/dev/null
# The build runs the instrumented data-folder builder, which starts the
# managed runtime: the runtime keeps its memory to the end of the process,
# as in the player (the same suppressions).
LSAN_OPTIONS="suppressions=$PWD/tests/Classes/cli/player-leaks.supp" \
    cmake --build build-sanitize -j "$jobs" --target mirel_native_tests mirel_fuzz_targets make-test-movie

stage "native tests under the sanitizers"
# A sample of the damaged-data cases: all of them ran in the normal build.
# The leak checker does not follow __tls_get_addr: this clang's runtime
# guesses a dynamic TLS block's bounds from the bytes before it when the
# block starts 16 bytes into a page, and under the address sanitizer those
# bytes are the allocator's chunk header, so now and then (on the heap's
# layout alone: the environment's size, the order of a shuffled run) it
# scanned from a small number taken for an address and died at exit
# ("Tracer caught signal 11", seen in the GL device's tests with the
# rasteriser's threads off). Glibc allocates those blocks with malloc and
# keeps them in each thread's vector, which the checker scans as the
# thread's TLS, so what they point to is still found.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1 \
    MIREL_DAMAGE_SAMPLE="${MIREL_DAMAGE_SAMPLE:-24}" MIREL_DAMAGE_SAMPLE_SEED="$seed" \
    ctest_run build-sanitize/ctest-times.xml --test-dir build-sanitize -j "$jobs" -L 'native|threaded' --output-on-failure

stage "fuzz targets"
MIREL_FUZZ_BUILD=build-sanitize MIREL_FUZZ_TOTAL_SECONDS="${MIREL_FUZZ_TOTAL_SECONDS:-$((30 * jobs))}" \
    bash tools/fuzz.sh "${MIREL_FUZZ_SECONDS:-20}"

stage "lower layers without the managed runtime, under ThreadSanitizer"
# Line tables only: the race reports need no more, and they compile faster.
# Clang: at this level it compiles the tree in about 60 % of g++'s processor
# time.
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DMIREL_TSAN=ON -DMIREL_MANAGED=OFF -DMIREL_TEST_PCH=ON >/dev/null
# The threaded tests and what they link. That the lower layers build without
# the managed runtime is held by the configure above (no library links a
# managed part: CMakeLists.txt), the layer check (none includes the runtime's
# headers) and the other two trees (every library's sources compile, with g++
# and with clang): the libraries that no threaded test links are not built
# again here.
cmake --build build-tsan -j "$jobs" --target mirel_threaded_tests
# Every test labelled threaded in the normal build must be in this one.
threaded_count() {
    ctest --test-dir "$1" -N -L threaded | sed -n 's/^Total Tests: //p'
}
if [ "$(threaded_count build)" != "$(threaded_count build-tsan)" ]; then
    echo "error: the ThreadSanitizer build has $(threaded_count build-tsan) threaded tests," \
        "the normal build $(threaded_count build)" >&2
    exit 1
fi
# Known races not yet mended are suppressed by name in tests/tsan-known.supp.
TSAN_OPTIONS="halt_on_error=1:suppressions=$PWD/tests/tsan-known.supp" \
    ctest_run build-tsan/ctest-times.xml --test-dir build-tsan -j "$jobs" -L threaded --output-on-failure
check_checkout_clean "sanitizer passes and fuzzing"
stage "done"
