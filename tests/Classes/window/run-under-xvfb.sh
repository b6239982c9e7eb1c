#!/usr/bin/env bash
# Runs a windowed test program on a virtual X display of its own. Exits 77
# (reported by CTest as skipped) when there is no xvfb-run on this machine.
set -u
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed: windowed test skipped"
    exit 77
fi
# Windowed tests run side by side: each looks for a free display number from
# a random start, so that two starting at once rarely pick the same one.
# MIREL_XVFB_ARGS adds options of the server's own (e.g. an extension
# turned off). The server does not reset when its last client leaves: a test
# that connects right after another closed its window would find it
# resetting and be refused.
exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 800x1000x24 -noreset ${MIREL_XVFB_ARGS:-}" "$@"
