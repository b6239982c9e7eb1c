#!/usr/bin/env bash
# Splits the output of a player that ran several seeds one after the other
# into a file a seed, PREFIX followed by the seed: the lines up to the first
# observation line of the kind MARKER are the first seed's, those from each
# MARKER line on are the seed that the line names ("seed": N).
# Usage: split-rounds.sh OUTPUT MARKER FIRST_SEED PREFIX
set -u
awk -v seed="$3" -v prefix="$4" -v marker="{\"observation\": \"$2\"" '
    BEGIN { out = prefix seed }
    index($0, marker) == 1 {
        match($0, /"seed": [0-9]+/)
        close(out)
        out = prefix substr($0, RSTART + 8, RLENGTH - 8)
    }
    { print > out }' "$1"
