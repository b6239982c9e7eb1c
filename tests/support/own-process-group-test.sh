#!/usr/bin/env bash
# A program that stops itself, started by a test whose process group is
# left orphaned while it stands stopped (the job that launched the test
# ends first): started plainly it is hung up and never continues; started
# by start_in_own_group it stays stopped, and continues when the test
# continues it. The plain start is the fault the helper is there for: were
# it not hung up here, the scene would prove nothing about the helper.
#
# Each scene runs in a session of its own (setsid) whose shell starts a job
# (a process group of its own); the job's leader starts the test's shell
# in its group and ends while the stopped program stands, so that the
# group's only parent outside it is gone (the test's shell goes to a parent
# outside the session).
# Usage: own-process-group-test.sh
set -u
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../Classes/cli/checks.sh"

# The test's part of a scene: starts the program, waits for it to stop
# itself, tells the leader, waits for the leader to end, then says in
# $folder/after what became of the program, continues it and says how it
# ended. The hang-up reaches this shell too in the plain scene: it ignores
# it, so that it lives to say so.
cat >"$work/test-part.sh" <<'EOF'
set -u
mode="$1" folder="$2" leader="$3"
. "$4"
state_of() { local s=""; { read -r _ _ s _ <"/proc/$1/stat"; } 2>/dev/null; echo "${s:-gone}"; }
until_state() { # pid states... : true once the process is in one of them (within 60 s)
    local pid="$1" i s
    shift
    for ((i = 0; i < 6000; ++i)); do
        s="$(state_of "$pid")"
        for want in "$@"; do [ "$s" = "$want" ] && return 0; done
        sleep 0.01
    done
    return 1
}
program=(sh -c 'kill -STOP $$; echo continued >"$1"' sh "$folder/continued")
if [ "$mode" = own ]; then
    start_in_own_group pid "${program[@]}" </dev/null
else
    "${program[@]}" </dev/null &
    pid=$!
fi
# Not before the start: the program would inherit it.
trap '' HUP
until_state "$pid" T || { echo "never stopped" >"$folder/after"; exit 1; }
[ "$(ps -o pgid= -p "$pid" | tr -d ' ')" = "$pid" ] && echo own >"$folder/group" || echo shared >"$folder/group"
: >"$folder/stopped"
until_state "$leader" gone Z || { echo "the leader did not end" >"$folder/after"; exit 1; }
# The kernel hangs the group up as the leader ends, before it is a zombie:
# a hung-up program is no longer stopped by now.
state_of "$pid" >"$folder/after"
kill -CONT "$pid" 2>/dev/null
wait "$pid"
echo "$?" >"$folder/status"
: >"$folder/done"
EOF

# scene MODE: the scene with the program started plainly or in its own group.
scene() {
    local folder="$work/$1"
    mkdir -p "$folder"
    setsid -w bash -c '
        set -m
        bash -c "
            bash \"\$1/test-part.sh\" \"\$2\" \"\$3\" \$\$ \"\$4\" &
            for ((i = 0; i < 6000; ++i)); do [ -e \"\$3/stopped\" ] && break; sleep 0.01; done" job "$@" &
        set +m
        wait' scene "$work" "$1" "$folder" "$here/own-process-group.sh" </dev/null
    local i
    for ((i = 0; i < 6000; ++i)); do
        [ -e "$folder/done" ] && break
        sleep 0.01
    done
}

scene plain
check plain-shares-the-group "$([ "$(cat "$work/plain/group" 2>&1)" = shared ]; echo $?)" \
    "$(cat "$work/plain/group" 2>&1)"
check plain-is-hung-up "$([ ! -e "$work/plain/continued" ] && [ -e "$work/plain/done" ] &&
    [ "$(cat "$work/plain/status")" = $((128 + 1)) ]; echo $?)" \
    "after the leader ended: $(cat "$work/plain/after" 2>&1), status $(cat "$work/plain/status" 2>&1)"

scene own
check own-group "$([ "$(cat "$work/own/group" 2>&1)" = own ]; echo $?)" "$(cat "$work/own/group" 2>&1)"
check own-stays-stopped "$([ "$(cat "$work/own/after" 2>&1)" = T ]; echo $?)" \
    "after the leader ended: $(cat "$work/own/after" 2>&1)"
check own-continues "$([ -e "$work/own/continued" ] && [ "$(cat "$work/own/status")" = 0 ]; echo $?)" \
    "status $(cat "$work/own/status" 2>&1)"

finish own-process-group
