#!/usr/bin/env bash
# Saves survive a kill. The headless player saves the game's state file and
# the tower store's file again and again while the replay holds a finger
# down, and is killed (SIGKILL) at a random moment of that saving; 20 kills
# in two save folders, ten after one another in each. After every kill both
# files are whole (their exact lengths) and the next run loads them through
# the game's own loaders; only the files' temporary names are left beside
# them. Then damaged saves, a table of cases: the damaged file is refused
# with a line that names it, the other save still loads, and the damaged
# file is left where it is. The moments come from a seed that is printed
# (VEXIL_KILL_SEED repeats a run).
# Usage: vexil-save-kill-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
here="$(dirname "$0")"
. "$here/checks.sh"

seed="${VEXIL_KILL_SEED:-$$}"
RANDOM=$seed
echo "kill moments from seed $seed"
# The built tower has 18 completed layers: the state file is the record and
# two towers, the tower store's file one tower.
state_length=$((36 + 2 * (8 + 4 * 19 + 54 * 28)))
tower_length=$((8 + 4 * 19 + 54 * 28))
printf '3 touch down 0 20 30\n' >"$work/finger.replay"
# Waits of a fraction of a second without a process each: read's time-out on
# a pipe that nothing writes to (a sleep program started every 50 ms costs
# more processor time than the players it waits for on a loaded machine).
mkfifo "$work/never"
exec {never}<>"$work/never"
pause() { read -r -t "$1" -u "$never" _; }
: >"$work/none.replay"

# Started in the background, the player takes the place of its subshell, so
# that $! is the player itself.
run() { # folder output replay quit-after
    VEXIL_OBSERVE=savekill VEXIL_SAVE_FOLDER="$1" VEXIL_SAVING_MARK="$1-saving" XDG_DATA_HOME="$work/xdg" XDG_CONFIG_HOME="$work/xdg" \
        exec "$vexil" --data "$data" --headless --draw-screenshots-only --fixed-fps 60 --quit-after "$4" \
        --resolution 40x60 --input-replay "$3" >"$2" 2>&1 </dev/null
}

size_of() {
    stat -c %s "$1" 2>/dev/null || echo none
}

# The names in a folder, hidden ones too, on one line (the shell's own
# globbing: no process per round).
names_in() { # folder
    local - entries=() entry line=""
    shopt -s nullglob dotglob
    entries=("$1"/*)
    for entry in "${entries[@]}"; do line+="${entry##*/} "; done
    printf '%s\n' "$line"
}

# A check whose message is made only when it fails (the messages read the
# run's output with other programs): verdict NAME STATUS FUNCTION [ARGS...],
# the function printing the message.
verdict() {
    if [ "$2" -eq 0 ]; then check "$1" 0 ""; else check "$1" "$2" "$("${@:3}")"; fi
}

found() { # output -> "lastMove tower" as the run found the files
    python3 - "$1" <<'PY'
import json, sys
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    if line.startswith('{"observation": "savesFound"'):
        o = json.loads(line)
        print("%s %s" % (str(o["lastMove"]).lower(), str(o["tower"]).lower()))
        break
else:
    print("none")
PY
}

# One folder's rounds: each run first loads what the last kill left, then
# saves until it is killed a random 0 to 250 ms after its first save.
kill_rounds() { # folder-name moments...
    local name="$1" folder="$work/$1" round=0
    shift
    mkdir -p "$folder"
    for moment in "$@"; do
        round=$((round + 1))
        local out="$work/$name-$round"
        rm -f "$folder-saving"
        run "$folder" "$out" "$work/finger.replay" 100000 &
        local pid=$!
        # The player makes the mark at its first save, with what it found
        # (its output comes in blocks and is lost with the kill). The mark
        # counts once it holds its line: a kill between the file's making
        # and its writing would leave it empty.
        local waited=0
        while [ ! -s "$folder-saving" ] && [ "$waited" -lt 1200 ] && kill -0 "$pid" 2>/dev/null; do
            pause 0.05
            waited=$((waited + 1))
        done
        local delay
        printf -v delay '0.%03d' "$moment"
        pause "$delay"
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        local found="none none"
        if [ -s "$folder-saving" ]; then read -r found <"$folder-saving"; else moment=never; fi
        echo "$moment $found $(size_of "$folder/LastMove.sav") $(size_of "$folder/Tower0.sav") $(names_in "$folder")" \
            >"$out.result"
    done
}

moments=()
for i in $(seq 1 20); do moments+=($((RANDOM % 250))); done
kill_rounds a "${moments[@]:0:10}" &
kill_rounds b "${moments[@]:10:10}" &
wait

never_saved() { # what output
    echo "$1: it never saved: $(tail -5 "$2")"
}
not_loaded() { # what found output
    echo "$1: the last kill's files did not load: $2; $(grep -h 'GameSnapshot\|TowerSaveState' "$3" | head -3)"
}
for name in a b; do
    for round in $(seq 1 10); do
        read -r moment lastMove tower stateSize towerSize files <"$work/$name-$round.result"
        what="folder $name, round $round, killed $moment ms into its saving"
        [ "$moment" != never ]
        verdict "$name$round-saved" $? never_saved "$what" "$work/$name-$round"
        if [ "$round" -eq 1 ]; then
            [ "$lastMove $tower" = "false false" ]
            check "$name$round-fresh" $? "$what: a fresh folder held saves: $lastMove $tower"
        else
            [ "$lastMove $tower" = "true true" ]
            verdict "$name$round-loaded" $? not_loaded "$what" "$lastMove $tower" "$work/$name-$round"
        fi
        [ "$stateSize $towerSize" = "$state_length $tower_length" ]
        check "$name$round-whole" $? "$what: LastMove.sav is $stateSize bytes and Tower0.sav $towerSize," \
            "expected $state_length and $tower_length"
        # What the folder held right after this round's kill.
        left=""
        for entry in $files; do
            case "$entry" in
            LastMove.sav | Tower0.sav | LastMove.sav.tmp | Tower0.sav.tmp) ;;
            *) left+="$entry " ;;
            esac
        done
        [ -z "$left" ]
        check "$name$round-nothing-else" $? "$what: left in the folder: $left"
    done
done

# Damaged saves, on what the kills left: file, damage, what the run must
# find ("lastMove tower"), the line that names the damaged file.
damage() { # file how
    case "$2" in
    cut) truncate -s 1000 "$1" ;;
    layers) printf '\x7f\x00\x00\x00' | dd of="$1" bs=1 seek=0 conv=notrunc status=none ;;
    esac
}
cases=(
    "LastMove.sav cut false_true GameSnapshot: the game's state file .*LastMove.sav is refused"
    "Tower0.sav layers true_false TowerSaveState: the tower file .*Tower0.sav is refused"
)
number=0
for c in "${cases[@]}"; do
    number=$((number + 1))
    read -r file how expected line <<<"$c"
    folder="$work/damaged$number"
    cp -r "$work/a" "$folder"
    rm -f "$folder"/*.tmp
    damage "$folder/$file" "$how"
    size=$(size_of "$folder/$file")
    run "$folder" "$work/damaged$number.out" "$work/none.replay" 4 &
done
wait
number=0
for c in "${cases[@]}"; do
    number=$((number + 1))
    read -r file how expected line <<<"$c"
    out="$work/damaged$number.out"
    what_found="$(found "$out")"
    [ "$what_found" = "${expected/_/ }" ]
    check "damaged-$file-$how-found" $? "found $what_found, expected ${expected/_/ }: $(tail -5 "$out")"
    grep -q "$line" "$out"
    check "damaged-$file-$how-named" $? "no line '$line': $(grep -h 'GameSnapshot\|TowerSaveState' "$out" | head -3)"
    [ -f "$work/damaged$number/$file" ]
    check "damaged-$file-$how-kept" $? "the damaged file is gone"
done

finish vexil-save-kill
