# Shared by the player tests' scripts (sourced): a program started in the
# background in a process group of its own.
#
# A player that stops itself (--stop-at) stands stopped in its process
# group, and the kernel hangs up (SIGHUP, then SIGCONT) every process of a
# group that holds a stopped one once nothing in the session outside the
# group is the parent of one of them. What launched the test can leave the
# test's own group so while it runs (a job whose leader ends before the
# test does): a player in that group would end there. In a group of its
# own (job control on for its start), its outside parent is the test's
# shell for as long as the test runs; should the shell die first, the
# hang-up ends the stopped player rather than leaving it stopped for ever.

# start_in_own_group VAR COMMAND [ARGUMENTS...]: COMMAND in the background,
# in a process group of its own; its process ID in the variable VAR.
# Redirections given to the call are the command's. The caller's job
# control is as it was.
start_in_own_group() {
    local own_group_var="$1" own_group_monitor=""
    shift
    [[ $- == *m* ]] && own_group_monitor=1
    set -m
    "$@" &
    printf -v "$own_group_var" '%s' "$!"
    [ -n "$own_group_monitor" ] || set +m
}
