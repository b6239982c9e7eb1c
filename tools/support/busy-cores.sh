# Sourced by the frame-time scripts: LOAD=high puts a busy loop on every core
# of the machine outside the measured set (a loaded machine, as CI's on a
# shared one), LOAD=low (the default) leaves them be. The loops end with the
# script.
# start_busy_cores MEASURED_CORES (taskset's list)
busy_pids=()
start_busy_cores() {
    [ "${LOAD:-low}" = high ] || return 0
    local others
    others=$(python3 -c '
import os, sys
def cores(spec):
    out = set()
    for part in spec.split(","):
        a, _, b = part.partition("-")
        out.update(range(int(a), int(b or a) + 1))
    return out
print(" ".join(str(c) for c in range(os.cpu_count()) if c not in cores(sys.argv[1])))' "$1")
    local c
    for c in $others; do
        taskset -c "$c" sh -c 'while :; do :; done' &
        busy_pids+=($!)
    done
}
stop_busy_cores() {
    local pid
    for pid in "${busy_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    busy_pids=()
}
