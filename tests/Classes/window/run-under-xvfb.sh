#!/usr/bin/env bash
# Runs a windowed test program on a virtual X display of its own. Exits 77
# (reported by CTest as skipped) when there is no xvfb-run on this machine.
set -u
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is not installed: windowed test skipped"
    exit 77
fi
exec xvfb-run -a -s "-screen 0 800x1000x24" "$@"
