#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers, leak checks on), then runs every target once, which does both:
# - the gate: every kept input (tests/fixtures/fuzz/<target>/, inputs that
#   once found a fault) and every seed is run once; any failure fails;
# - then exploration from those inputs, for a bounded time from the
#   target's start; what it finds fails the run too and is kept under
#   tests/fixtures/fuzz/<target>/.
# The seeds are the serialized-file fixtures and, when a normal build made
# them, the test data folders. Artifacts go to a temporary folder, never the
# checkout.
#
# Usage: tools/fuzz.sh [seconds of exploration per target, default 20; 0: gate only]
# MIREL_JOBS: targets run at once (default: one per core).
# MIREL_FUZZ_TOTAL_SECONDS: a bound on the exploration's wall time as a whole
# (default none): with few cores each target explores for less than the
# seconds asked, so that all of them together take about that long. The gate
# is never shortened.
# MIREL_FUZZ_BUILD: an existing clang build folder configured with
# -DMIREL_FUZZ=ON to build the targets in (tools/test.sh shares its sanitizer
# build); without it build-fuzz is configured here.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
jobs="${MIREL_JOBS:-$(nproc)}"
targets=(fuzz_SerializedFile fuzz_SerializedFileOnDisk fuzz_EngineClasses fuzz_ResourceImage fuzz_AnimationCurve
    fuzz_UserDefaults fuzz_PlayerCommandLine fuzz_AccelerometerReplay fuzz_DataBuilderDescription fuzz_ShaderParser
    fuzz_ImageLoader fuzz_TextureData fuzz_ScriptFields fuzz_WavReader fuzz_Mesh fuzz_PotentiallyVisibleSet
    fuzz_InputReplay fuzz_NetPackets fuzz_NetworkViewID fuzz_WebStream fuzz_AssetBundle fuzz_NetworkManager
    fuzz_NetworkRPC fuzz_HostListReply fuzz_MasterServerRequests fuzz_GameServerRequests fuzz_HttpRequests
    fuzz_GameCentreFile fuzz_SocialReplies fuzz_AddressBook fuzz_WebPage fuzz_MovieContainer)

if [ -n "${MIREL_FUZZ_BUILD:-}" ]; then
    build="$MIREL_FUZZ_BUILD"
else
    build=build-fuzz
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DMIREL_FUZZ=ON -DMIREL_BUILD_TESTS=OFF >/dev/null
fi
# One program holds every target, named by links fuzz_<target> to it
# (tests/fuzz/CMakeLists.txt).
cmake --build "$build" -j "$jobs" --target mirel_fuzz_targets make-test-movie

# The fuzzer adds what it finds to its first corpus folder: keep the seeds
# read-only by working on copies.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir "$corpus/serialized" "$corpus/images"
cp tests/fixtures/serialize/* "$corpus/serialized/"
# Every data folder that the data-folder builder of the normal build wrote for
# the tests (those with a "mainData" or a level): files of the engine's own
# classes.
for folder in build/tests/data/*/; do
    folder=${folder%/}
    [ -f "$folder/mainData" ] || [ -f "$folder/level0" ] || continue
    for file in "$folder"/*; do
        [ -f "$file" ] && cp "$file" "$corpus/serialized/$(basename "$folder")-$(basename "$file")"
    done
done
cp tests/fixtures/serialize/valid-three-objects.assets "$corpus/images/"
# Text readers: the game's own descriptions, a preferences file, a command
# line and a replay file.
# Script fields: the stored fields of the test behaviours' FieldKinds.
mkdir "$corpus/scriptfields"
cp tests/fixtures/scriptfields/* "$corpus/scriptfields/"
mkdir "$corpus/text"
find game/data -name '*.json' -size -64k -exec cp {} "$corpus/text/" \;
cp tests/fixtures/gamecentre/*.json "$corpus/text/"
printf 'MirelUserDefaults 1\nint\tMirelGraphicsQuality\t2\nstring\tname\tplayer one\narray\tAppleLanguages\ten\n' >"$corpus/text/prefs"
printf -- '--headless\0--resolution\0320x480\0--quit-after\0060\0' >"$corpus/text/cli"
printf '0.0 0.0 0.1 -0.98\n0.016 0.02 0.2 -0.97\n' >"$corpus/text/replay"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nN:Ex;Ann;;;\r\nitem1.EMAIL;TYPE=INTERNET:ann@ex\r\n ample.org\r\nEND:VCARD\r\n' \
    >"$corpus/text/contacts.vcf"
printf '\0\0\0\0\4\0\0\0\2\0\0\0\10\0\0\0image bytes' >"$corpus/images/ranges"
# Web pages: the news host's pages of the social seed.
mkdir "$corpus/html"
cp tools/gameserver/social-seed/*.html "$corpus/html/"
# Shader texts: the shader fixtures.
mkdir "$corpus/shaders"
cp tests/fixtures/shaders/*.shader "$corpus/shaders/"
# write_seeds FOLDER TARGET: the target writes its own seeds into
# $corpus/FOLDER. The writers start in the background, $jobs at once (each
# start loads the instrumented engine); a writer that fails leaves a mark,
# and the run stops once all have ended.
write_seeds() {
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true
    done
    { MIREL_FUZZ_WRITE_SEEDS="$corpus/$1" "$build/tests/fuzz/$2" -runs=0 "$corpus/$1" >/dev/null 2>&1 ||
        touch "$corpus/seeds-failed-$2"; } &
}
# JPEG and PNG files, made by libjpeg and libpng inside the image loader's
# target (no sample files).
mkdir "$corpus/pictures"
write_seeds pictures fuzz_ImageLoader
# Serialized texture data of each kind of format, written by its target.
mkdir "$corpus/textures"
write_seeds textures fuzz_TextureData
# WAVE files of each layout, written by the WAVE reader's target.
mkdir "$corpus/sounds"
write_seeds sounds fuzz_WavReader
# Movies, written by the project's movie maker: with sound, without, and
# cut short.
mkdir "$corpus/movies"
"$build/Runtime/make-test-movie" "$corpus/movies/clip.mp4" --size 32x32 --seconds 0.4 >/dev/null 2>&1
"$build/Runtime/make-test-movie" "$corpus/movies/silent.mp4" --size 16x16 --seconds 0.2 --no-audio >/dev/null 2>&1
"$build/Runtime/make-test-movie" "$corpus/movies/sound.mp4" --seconds 0.2 --no-video >/dev/null 2>&1
head -c 3000 "$corpus/movies/clip.mp4" >"$corpus/movies/cut.mp4"
# Network packets and view-ID streams, written by their targets.
mkdir "$corpus/packets" "$corpus/viewids" "$corpus/managerpackets" "$corpus/rpcs"
write_seeds packets fuzz_NetPackets
write_seeds viewids fuzz_NetworkViewID
write_seeds managerpackets fuzz_NetworkManager
write_seeds rpcs fuzz_NetworkRPC
# A host-list reply and master-server requests, written by their targets.
mkdir "$corpus/hostlists" "$corpus/masterrequests"
write_seeds hostlists fuzz_HostListReply
write_seeds masterrequests fuzz_MasterServerRequests
# The game server's requests: a signed sign-in and a malformed turn.
mkdir "$corpus/gameserver"
write_seeds gameserver fuzz_GameServerRequests
# A raw and a compressed mesh with every channel, written by its target.
mkdir "$corpus/meshes"
write_seeds meshes fuzz_Mesh
# Compressed web streams, written by their target.
mkdir "$corpus/webstreams"
write_seeds webstreams fuzz_WebStream
# A serialized file holding a bundle, written by its target.
mkdir "$corpus/bundles"
write_seeds bundles fuzz_AssetBundle
# Curves: a float curve of two keys, a rotation curve without keys, an empty
# compressed curve.
mkdir "$corpus/curves"
printf '\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x3f\x00\x00\x80\x3f\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00\x01\x00\x00\x00\x61\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00' >"$corpus/curves/two-keys"
# A potentially-visible set of three cells and three objects over a 3 x 3
# matrix, with both spatial trees.
mkdir "$corpus/pvs"
printf '\xef\xbe\xad\xde\x05\x00\xe2\x7f\x00\x00\x00\x60\x00\x00\x00\x00\x00\x00\x00\x60\x00\x00\x00\x40\x64\x44\x54\x20\x7b\x28\x08\x00\x00\x48\x30\x00\x00\x48\x30\x00\x00\x48\x30\x00\x00\x48\x10\x00\x00\x48\x10\x00\x00\x48\x90\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00\x0c\x00\x00\x00\x10\x00\x00\x00\x20\x00\x00\x00\x00\x00\x00\x00\x40\x00\x00\x00\x80\x02\x00\x00\x00' >"$corpus/pvs/three-cells"
wait
if compgen -G "$corpus/seeds-failed-*" >/dev/null; then
    echo "error: writing the seeds failed: $(cd "$corpus" && echo seeds-failed-* | sed 's/seeds-failed-//g')" >&2
    exit 1
fi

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

seeds_of() {
    case "$1" in
        fuzz_ResourceImage) echo "$corpus/images" ;;
        fuzz_ImageLoader) echo "$corpus/pictures" ;;
        fuzz_TextureData) echo "$corpus/textures" ;;
        fuzz_Mesh) echo "$corpus/meshes" ;;
        fuzz_AnimationCurve) echo "$corpus/curves" ;;
        fuzz_WavReader) echo "$corpus/sounds" ;;
        fuzz_MovieContainer) echo "$corpus/movies" ;;
        fuzz_SerializedFile* | fuzz_EngineClasses) echo "$corpus/serialized" ;;
        fuzz_ShaderParser) echo "$corpus/shaders" ;;
        fuzz_ScriptFields) echo "$corpus/scriptfields" ;;
        fuzz_PotentiallyVisibleSet) echo "$corpus/pvs" ;;
        fuzz_NetPackets) echo "$corpus/packets" ;;
        fuzz_NetworkViewID) echo "$corpus/viewids" ;;
        fuzz_WebStream) echo "$corpus/webstreams" ;;
        fuzz_AssetBundle) echo "$corpus/bundles" ;;
        fuzz_NetworkManager) echo "$corpus/managerpackets" ;;
        fuzz_NetworkRPC) echo "$corpus/rpcs" ;;
        fuzz_GameServerRequests) echo "$corpus/gameserver" ;;
        fuzz_HostListReply) echo "$corpus/hostlists" ;;
        fuzz_MasterServerRequests) echo "$corpus/masterrequests" ;;
        fuzz_WebPage) echo "$corpus/html" ;;
        *) echo "$corpus/text" ;;
    esac
}

# run_target TARGET SECONDS: every kept input and seed once (the gate),
# then, for more than 0 seconds, exploration up to that many seconds from
# the target's start, in the same process: libFuzzer runs every input it is
# given before it mutates any, however short its time bound, so the gate is
# never cut short. One start a target rather than two: each start loads the
# instrumented engine. Output goes to a log file.
run_target() {
    local target="$1" time="$2" kept="tests/fixtures/fuzz/$1" mode="gate and exploration"
    local artifacts="$corpus/artifacts-$target" work="$corpus/work-$target"
    local inputs=() log="$corpus/$target.log"
    [ -d "$kept" ] && inputs+=("$kept")
    mkdir -p "$artifacts" "$work"
    local limits=(-runs=0)
    if [ "$time" -gt 0 ]; then
        limits=(-max_total_time="$time")
    else
        mode="gate"
    fi
    # The fuzzer writes what it adds into its first folder, the work copy;
    # the seeds and the kept inputs are only read.
    if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$build/tests/fuzz/$target" "${limits[@]}" -timeout=25 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$(seeds_of "$target")" "${inputs[@]}" \
        >"$log" 2>&1; then
        # The gate's inputs are the runs before libFuzzer's "INITED" line.
        echo "$target: $mode passed ($(grep -m1 -o '^#[0-9]*[[:space:]]*INITED' "$log" | grep -o '[0-9]*' || echo '?') inputs," \
            "$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?') runs)"
        return 0
    fi
    echo "FAILED: $target ($mode):"
    tail -n 40 "$log"
    keep_findings "$target" "$artifacts"
    return 1
}

# run_all SECONDS: every target, $jobs at once; a target that fails leaves a
# mark in the corpus folder.
run_all() {
    local target
    for target in "${targets[@]}"; do
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
            wait -n || true
        done
        { run_target "$target" "$1" || touch "$corpus/failed-$target"; } &
    done
    wait
    ! compgen -G "$corpus/failed-*" >/dev/null
}

total="${MIREL_FUZZ_TOTAL_SECONDS:-}"
if [ "$seconds" -gt 0 ] && [ -n "$total" ]; then
    # The targets run in rounds of $jobs: each round gets its share of the
    # whole, and never less than a second.
    rounds=$(((${#targets[@]} + jobs - 1) / jobs))
    share=$((total / rounds))
    [ "$share" -lt 1 ] && share=1
    [ "$share" -lt "$seconds" ] && seconds="$share"
fi
if [ "$seconds" -gt 0 ]; then
    echo "== fuzz: every kept input and seed once, then exploration up to ${seconds}s from each start, $jobs at once"
else
    echo "== fuzz gate: every kept input and seed, once, $jobs at once"
fi
run_all "$seconds" || exit 1
exit 0
