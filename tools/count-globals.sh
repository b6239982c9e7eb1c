#!/usr/bin/env bash
# Counts the engine's process-wide state in a built tree, the same way each
# time, so that two commits can be compared:
#   mutable globals   writable data symbols (nm types b, B, d, D) defined in
#                     the engine's static libraries (every libMirel*.a but
#                     the tools' under tools/),
#                     function-local statics included; vtables, type
#                     information, guard variables and <iostream>'s
#                     initialiser are not state and are left out, and so are
#                     constant tables of pointers (names, rows of a table),
#                     which a position-independent build puts in writable
#                     data only for the loader to relocate them: their
#                     section is .data.rel.ro*, read-only once the program
#                     runs. A constant with a run-time initialiser (a const
#                     std::string) is writable data to nm and is counted.
#   global accessors  lines of the engine's headers (comments left out) that
#                     declare or call Get*Ptr(), Get*Manager(), Get*Instance()
#                     or Get*Singleton() without arguments: a caller reaches
#                     process-wide state through them.
#   test entry points lines of the engine's headers (comments left out)
#                     naming a function that ends in ForTest( or ForTests(.
# Usage: tools/count-globals.sh [build folder] [--list]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
list=${2:-}
mapfile -t libraries < <(find "$build" -name 'libMirel*.a' -not -path "$build/tools/*" | sort)
if [ ${#libraries[@]} -eq 0 ]; then
    echo "count-globals: no libMirel*.a under $build (build the tree first)" >&2
    exit 1
fi
# System V format: name|value|class|type|size|line|section.
globals=$(for library in "${libraries[@]}"; do
    nm -C -f sysv --defined-only "$library" 2>/dev/null | awk -F'|' '
        NF >= 7 {
            class = $3; gsub(/ /, "", class)
            section = $NF; gsub(/ /, "", section)
            name = $1; sub(/ +$/, "", name)
            if (class ~ /^[bBdD]$/ && section !~ /^\.data\.rel\.ro/) print name
        }'
done | grep -v -e '^vtable for ' -e '^typeinfo ' -e '^guard variable for ' -e '__ioinit' -e '^\.' | sort -u)
headers=(Runtime Platform PlatformDependent Classes External)
# Declarations, one a line, comments left out.
declarations() {
    (cd "$root" && grep -rnE --include=*.h "$1" "${headers[@]}" | grep -vE '^[^:]+:[0-9]+:\s*//' | sort)
}
accessors=$(declarations '\bGet[A-Za-z0-9]*(Ptr|Manager|Instance|Singleton)\(\)')
tests=$(declarations '\b[A-Za-z0-9_]+ForTests?\(')
count() { if [ -z "$1" ]; then echo 0; else printf '%s\n' "$1" | wc -l; fi; }
echo "mutable globals: $(count "$globals")"
echo "global accessors: $(count "$accessors")"
echo "test entry points in engine headers: $(count "$tests")"
if [ "$list" = --list ]; then
    printf '\n# mutable globals\n%s\n\n# global accessors\n%s\n\n# test entry points\n%s\n' "$globals" "$accessors" "$tests"
fi
