# Sourced by the frame-time scripts: what each of them needs around its own
# measurement.

# need_player VEXIL: stops the script when the player is not built.
need_player() {
    [ -x "$1" ] || { echo "no player at $1 (build it first)" >&2; exit 1; }
}

# median [FORMAT]: the median of the numbers on standard input, one a line,
# printed with printf's FORMAT (default awk's print); nothing for no numbers.
median() {
    sort -g | awk -v format="${1:-}" '{ v[NR] = $1 } END {
        if (!NR) exit
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        if (format == "") print m; else printf format, m }'
}

# frame_field FIELD OUTPUT: a figure (mean, median, ...) of the player's
# frame-statistics line in OUTPUT, "Frame time over N frames after the
# first: mean M ms, median D ms, ...".
frame_field() {
    sed -nE "s/^Frame time over [0-9]+ frames after the first: .*$1 ([0-9.]+) ms.*/\\1/p" "$2"
}

# other_cores CORES CORE: the cores of taskset's list CORES other than CORE,
# as a list for taskset (empty when CORE is the only one).
other_cores() {
    taskset -c "$1" python3 -c '
import os, sys
print(",".join(str(c) for c in sorted(os.sched_getaffinity(0)) if c != int(sys.argv[1])))' "$2"
}
