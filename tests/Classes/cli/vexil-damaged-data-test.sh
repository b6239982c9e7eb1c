#!/usr/bin/env bash
# The headless player on damaged copies of a data folder: flipped bytes,
# extreme header and object-table fields, truncation, in "mainData", a level
# file, the script assemblies under "Managed" and a resource image. Every run
# must end by itself within the processor time limit with exit status 0 or
# 1 (a run blocked on nothing is stopped by a bound on the clock too): no
# signal, no hang, no sanitizer report. The cases are made from a fixed seed,
# so a failing case number names the same damage on every machine.
#
# Cases listed in the known-failures file belong to faults that are known
# and not yet mended: they are reported but do not fail the test.
#
# Usage: vexil-damaged-data-test.sh VEXIL DATA_FOLDER KNOWN_FAILURES [RUNS] [SEED]
#   MIREL_DAMAGE_CASE=N runs case N alone and keeps its folder.
#   MIREL_DAMAGE_SAMPLE=K runs K of the cases, picked by
#   MIREL_DAMAGE_SAMPLE_SEED (the slow sanitizer builds run a sample, a
#   different one each day; the normal build runs every case).
#   MIREL_DAMAGE_JOBS=J runs J players at a time (default 2, as many as
#   the test holds of CTest's job slots).
set -u
vexil="$(realpath "$1")"
data="$(realpath "$2")"
known_file="$3"
runs="${4:-200}"
seed="${5:-20261213}"
limit="${MIREL_DAMAGE_TIMEOUT:-30}"
jobs="${MIREL_DAMAGE_JOBS:-2}"
. "$(dirname "$0")/checks.sh"
# Under the leak checker: the managed runtime's own memory is not ours.
export LSAN_OPTIONS="suppressions=$(realpath "$(dirname "$0")")/player-leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# The folder every case starts from: the data folder and a resource image of
# "mainData" (which the builder does not make) with deterministic contents.
base="$work/base"
cp -r "$data" "$base"
awk 'BEGIN { for (i = 0; i < 4096; ++i) printf "%c", (i * 37 + 11) % 256 }' </dev/null >"$base/mainData.resourceImage"

targets=()
for name in mainData level0 sharedassets1.assets mainData.resourceImage Managed/MirelEngine.dll Managed/MirelScript.Lang.dll \
    Managed/MirelTestBehaviours.dll; do
    [ -f "$base/$name" ] && targets+=("$name")
done

# A 64-bit linear congruential generator kept in the shell itself (no
# subshell, so that every draw moves it on): rand N sets R to 0 .. N-1.
state="$seed"
rand() {
    state=$(((state * 6364136223846793005 + 1442695040888963407) & 0x7fffffffffffffff))
    R=$(((state >> 20) % $1))
}

# The damage is drawn in the shell and written afterwards, every case's at
# once, by one program (a process for each byte would cost more than the
# runs on a loaded machine): put_byte and flip_bit note a change to a
# case's file, or nothing for a case that is drawn but not run.
writes=()
put_byte() { # file offset value
    [ "$writing" -eq 1 ] && writes+=("set $2 $3 $1")
    return 0
}

flip_bit() { # file offset bit
    [ "$writing" -eq 1 ] && writes+=("xor $2 $((1 << $3)) $1")
    return 0
}

set_length() { # file length
    [ "$writing" -eq 1 ] && writes+=("length $2 0 $1")
    return 0
}

put_u32_be() { # file offset value
    local v=$3
    put_byte "$1" "$2" $(((v >> 24) & 255))
    put_byte "$1" $(($2 + 1)) $(((v >> 16) & 255))
    put_byte "$1" $(($2 + 2)) $(((v >> 8) & 255))
    put_byte "$1" $(($2 + 3)) $((v & 255))
}

put_u32_le() { # file offset value
    local v=$3
    put_byte "$1" "$2" $((v & 255))
    put_byte "$1" $(($2 + 1)) $(((v >> 8) & 255))
    put_byte "$1" $(($2 + 2)) $(((v >> 16) & 255))
    put_byte "$1" $(($2 + 3)) $(((v >> 24) & 255))
}

extremes=(0 1 16 255 65535 2147483647 2147483648 4294967295 4294967294)
extreme() { # sets E
    rand ${#extremes[@]}
    E="${extremes[$R]}"
}

# Offset of a serialized file's object count: after the 20-byte header and
# the zero-terminated version text, the build target, the type-tree flag and
# the identifier width. Every case damages a fresh copy of the base folder,
# so each file's offset is read once, from the base copy (sets T).
declare -A table_offsets=()
object_table() { # name
    if [ -z "${table_offsets[$1]:-}" ]; then
        local at=20 bytes
        read -r -a bytes <<<"$(od -An -v -tu1 -j 20 -N 180 "$base/$1" | tr '\n' ' ')"
        while [ "${bytes[$((at - 20))]:-}" != "0" ] && [ "$at" -lt 200 ]; do
            at=$((at + 1))
        done
        table_offsets[$1]=$((at + 1 + 12))
    fi
    T="${table_offsets[$1]}"
}

# The size of a file of the base folder (every case damages a fresh copy).
declare -A sizes=()
size_of() { # name; sets S
    [ -n "${sizes[$1]:-}" ] || sizes[$1]=$(stat -c %s "$base/$1")
    S="${sizes[$1]}"
}

# Damages one file of the case folder; prints what was done.
damage() { # folder
    rand ${#targets[@]}
    local name="${targets[$R]}"
    local file="$1/$name"
    local size kind serialized=0 offset value length i count what table
    size_of "$name"
    size=$S
    rand 5
    kind=$R
    case "$name" in mainData | level0 | sharedassets1.assets) serialized=1 ;; esac
    [ "$size" -eq 0 ] && kind=4
    case "$kind" in
    0)
        rand 8
        count=$((1 + R))
        what="flip"
        for ((i = 0; i < count; ++i)); do
            rand "$size"
            offset=$R
            rand 8
            flip_bit "$file" "$offset" "$R"
            what="$what $offset"
        done
        echo "$name: $what"
        ;;
    1)
        extreme
        value=$E
        if [ "$serialized" -eq 1 ]; then
            rand 4
            offset=$((4 * R))
            put_u32_be "$file" "$offset" "$value"
            echo "$name: header field at $offset = $value"
        else
            rand $((size / 4))
            offset=$((R * 4))
            rand 2
            # Half the damaged words of an assembly are its PE header's offset.
            [ "$name" != "${name%.dll}" ] && [ "$R" -eq 0 ] && offset=60
            put_u32_le "$file" "$offset" "$value"
            echo "$name: word at $offset = $value"
        fi
        ;;
    2)
        extreme
        value=$E
        if [ "$serialized" -eq 1 ]; then
            object_table "$name"
            table=$T
            # The count, or one field of one of the first records (local ID,
            # start, size, type ID, then the 16-bit class ID and flag).
            rand 16
            offset=$((table + 4 * R))
            rand 4
            [ "$R" -eq 0 ] && offset=$table
            rand 3
            if [ "$R" -eq 0 ]; then
                rand 4
                offset=$((table + 4 + 20 * R + 16))
                put_byte "$file" "$offset" $((value & 255))
                put_byte "$file" $((offset + 1)) $(((value >> 8) & 255))
                echo "$name: class ID at $offset = $((value & 65535))"
            else
                put_u32_le "$file" "$offset" "$value"
                echo "$name: object table word at $offset = $value"
            fi
        else
            rand "$size"
            offset=$R
            put_byte "$file" "$offset" $((value & 255))
            echo "$name: byte at $offset = $((value & 255))"
        fi
        ;;
    3)
        rand "$size"
        length=$R
        set_length "$file" "$length"
        echo "$name: truncated to $length of $size"
        ;;
    4)
        rand 4096
        length=$((size + 1 + R))
        rand 2
        [ "$size" -gt 0 ] && [ "$R" -eq 0 ] && length=0
        set_length "$file" "$length"
        echo "$name: length $length of $size"
        ;;
    esac
}

declare -A known=()
if [ -f "$known_file" ]; then
    while read -r number _; do
        case "$number" in '' | \#*) continue ;; esac
        known[$number]=1
    done <"$known_file"
fi

first=0
last=$((runs - 1))
if [ -n "${MIREL_DAMAGE_CASE:-}" ]; then
    first="$MIREL_DAMAGE_CASE"
    last="$MIREL_DAMAGE_CASE"
fi

selected=()
for ((n = first; n <= last; ++n)); do
    selected+=("$n")
done
sample="${MIREL_DAMAGE_SAMPLE:-}"
if [ -n "$sample" ] && [ -z "${MIREL_DAMAGE_CASE:-}" ] && [ "$sample" -lt "${#selected[@]}" ]; then
    sample_seed="${MIREL_DAMAGE_SAMPLE_SEED:-$seed}"
    mapfile -t selected < <(printf '%s\n' "${selected[@]}" |
        shuf -n "$sample" --random-source=<(yes "$sample_seed") | sort -n)
    echo "a sample of $sample of the $runs cases (sample seed $sample_seed): ${selected[*]}"
fi
declare -A runs_case=()
for n in "${selected[@]}"; do
    runs_case[$n]=1
done

# Every case's damage is drawn in order from the seed, whatever is run; only
# the cases that run get a folder, a copy of the base folder.
for ((n = 0; n <= last; ++n)); do
    folder="$work/case$n"
    if [ -n "${runs_case[$n]:-}" ]; then
        writing=1
        writes+=("copy 0 0 $folder")
        damage "$folder" >"$folder.what"
    else
        writing=0
        damage "$folder" >/dev/null
    fi
done
printf '%s\n' "${writes[@]}" | python3 -c '
import os, shutil, sys
for line in sys.stdin:
    if not line.strip():
        continue
    what, offset, value, path = line.rstrip("\n").split(" ", 3)
    offset, value = int(offset), int(value)
    if what == "copy":
        shutil.copytree(sys.argv[1], path)
        continue
    if what == "length":
        os.truncate(path, offset)
        continue
    # Written past the end, a byte lengthens the file with zeros before it.
    with open(path, "r+b") as f:
        f.seek(offset)
        old = f.read(1)
        f.seek(offset)
        f.write(bytes([(old[0] if old else 0) ^ value if what == "xor" else value]))
' "$base"
check damage-written $? "the damage could not be written"

# Every process started costs as much as a short case on a loaded machine:
# the players are started straight from this shell (no subshell per case)
# and the shell keeps their statuses.
declare -A case_of=() statuses=()
running=0
reap() { # waits for one player to end
    local pid=""
    # The shell's notice of a killed player is not wanted: the status says it.
    wait -n -p pid 2>/dev/null
    local status=$?
    if [ -z "$pid" ]; then
        # No player left to wait for: none is counted as running.
        running=0
        return
    fi
    statuses[${case_of[$pid]}]=$status
    running=$((running - 1))
}

# The managed runtime has no verifier for a method's code: flipped bytes in
# a script assembly's method bodies can crash its compiler or collector.
# That is the runtime's limit, not a fault of ours, as long as no frame of
# the player is on the crashing thread's native stack (Mono prints that
# stack before it aborts); a crash that passes through the player's own code
# still fails the test.
runtime_crashed_on_damaged_code() { # number status
    local folder="$work/case$1"
    case "$(cat "$folder.what")" in Managed/*.dll:*) ;; *) return 1 ;; esac
    [ "$2" -eq 134 ] || [ "$2" -eq 139 ] || return 1
    grep -q "Got a SIG[A-Z]* while executing native code" "$folder.out" || return 1
    awk -v player="$vexil" '
        /Native stacktrace:/ { inside = 1; next }
        inside && /^=+$/ { if (++rules == 2) exit }
        inside && index($0, " - " player " ") { own = 1 }
        END { exit own ? 1 : 0 }' "$folder.out"
}

# Whatever a crashing runtime writes into its working folder stays in the
# scratch folder. No pixel is looked at: the frames are drawn (the damaged
# data goes through the renderer too) into a small view, whose buffers cost
# the start little.
cd "$work" || exit 1
run_limits "$limit"
for n in "${selected[@]}"; do
    while [ "$running" -ge "$jobs" ]; do
        reap
    done
    folder="$work/case$n"
    "${limited[@]}" "$vexil" --data "$folder" --headless --quit-after 5 --fixed-fps 60 --resolution 64x96 \
        >"$folder.out" 2>"$folder.err" </dev/null &
    case_of[$!]=$n
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    reap
done
cd - >/dev/null || exit 1

# The cases with a sanitizer report, found by one search over every case's
# output.
declare -A reported=()
while IFS= read -r file; do
    file="${file#case}"
    reported[${file%.*}]=1
done < <(cd "$work" && grep -lE "ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:" case*.err case*.out)

for n in "${selected[@]}"; do
    folder="$work/case$n"
    status="${statuses[$n]:-}"
    problem=""
    if [ -z "$status" ]; then
        problem="no exit status"
        status=0
    elif [ "$status" -eq 137 ]; then
        problem="no end within $limit processor seconds (or ${limited[3]} s)"
    elif [ "$status" -ne 0 ] && [ "$status" -ne 1 ]; then
        problem="exit status $status"
    fi
    if [ -n "${reported[$n]:-}" ]; then
        problem="${problem:+$problem, }sanitizer report"
    fi
    if [ -n "$problem" ] && runtime_crashed_on_damaged_code "$n" "$status"; then
        check "case $n" 0 ""
        echo "runtime limit: case $n: the managed runtime crashed inside its own code on a damaged script assembly ($(cat "$folder.what"))"
    elif [ -z "$problem" ]; then
        check "case $n" 0 ""
        [ -n "${known[$n]:-}" ] && echo "case $n passes now ($(cat "$folder.what")): take it off the known list"
    elif [ -n "${known[$n]:-}" ]; then
        check "case $n" 0 ""
        echo "known failure: case $n: $problem ($(cat "$folder.what"))"
    else
        check "case $n" 1 "$problem ($(cat "$folder.what")): $(tail -n 5 "$folder.err" "$folder.out" | tr '\n' ' ')"
    fi
done

if [ -n "${MIREL_DAMAGE_CASE:-}" ]; then
    keep="${TMPDIR:-/tmp}/vexil-damage-case$MIREL_DAMAGE_CASE"
    rm -rf "$keep"
    cp -r "$work/case$MIREL_DAMAGE_CASE" "$keep"
    echo "the damaged folder is kept in $keep"
fi

finish vexil-damaged-data
