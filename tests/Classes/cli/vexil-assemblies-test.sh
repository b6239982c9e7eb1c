#!/usr/bin/env bash
# The player with a damaged "Managed" folder: the engine assembly missing,
# zeroed, a directory, a pipe, a link to /dev/zero or a 4 GiB sparse file
# ends start-up with exit status 1 and a line saying why, at once, and so
# does the game's script assembly missing, a directory or zeroed; a core
# library planted in "Managed" is never loaded (the run succeeds); no crash
# report is written into the working folder.
# Usage: vexil-assemblies-test.sh VEXIL DATA_FOLDER
set -u
vexil="$1"
data="$2"
. "$(dirname "$0")/checks.sh"

fresh() { # a copy of the data folder to damage
    rm -rf "$work/Data"
    cp -r "$data" "$work/Data"
}

run() {
    (cd "$work" && timeout 60 "$vexil" --data "$work/Data" --headless --quit-after 3 --fixed-fps 60 \
        >"$work/out" 2>"$work/err" </dev/null)
}

engine="$work/Data/Managed/MirelEngine.dll"
for damage in missing zeroed directory pipe dev-zero sparse; do
    fresh
    size=$(stat -c %s "$engine")
    rm -f "$engine"
    case "$damage" in
        missing) ;;
        zeroed) head -c "$size" /dev/zero >"$engine" ;;
        directory) mkdir "$engine" ;;
        pipe) mkfifo "$engine" ;;
        dev-zero) ln -s /dev/zero "$engine" ;;
        sparse) truncate -s 4G "$engine" ;;
    esac
    run
    status=$?
    check "$damage-status" $((status != 1)) "exit $status, expected 1: $(cat "$work/out" "$work/err")"
    grep -qFx 'PlayerInitEngineGraphics: The engine assembly "Managed/MirelEngine.dll" could not be loaded: scripts cannot run' "$work/out"
    check "$damage-line" $? "standard output: $(cat "$work/out")"
done

# The game's own script assembly missing, unreadable or damaged: start-up
# fails the same way, naming it.
scripts="$work/Data/Managed/MirelTestBehaviours.dll"
for damage in missing directory zeroed; do
    fresh
    size=$(stat -c %s "$scripts")
    rm -f "$scripts"
    case "$damage" in
        missing) expected='is missing' ;;
        directory) mkdir "$scripts"; expected='cannot be read: not a regular file' ;;
        zeroed) head -c "$size" /dev/zero >"$scripts"; expected='could not be loaded' ;;
    esac
    run
    status=$?
    check "scripts-$damage-status" $((status != 1)) "exit $status, expected 1: $(cat "$work/out" "$work/err")"
    grep -qFx "PlayerInitEngineGraphics: The script assembly \"Managed/MirelTestBehaviours.dll\" $expected: the game's scripts cannot run" "$work/out"
    check "scripts-$damage-line" $? "standard output: $(cat "$work/out")"
    grep -q "does not match the file name" "$work/out"
    check "scripts-$damage-no-class-mismatch" $((! $?)) "standard output: $(cat "$work/out")"
done

# An assembly of the data folder under the core library's name.
fresh
cp "$work/Data/Managed/MirelEngine.dll" "$work/Data/Managed/mscorlib.dll"
run
status=$?
check planted-corlib-status $((status != 0)) "exit $status, expected 0: $(cat "$work/out" "$work/err")"
grep -qFx "Ran 3 frames" "$work/out"
check planted-corlib-frames $? "standard output: $(cat "$work/out")"

ls "$work" | grep -q '^mono_crash'
check no-crash-reports $((! $?)) "crash reports in the working folder: $(ls "$work")"

finish vexil-assemblies
