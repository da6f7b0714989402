#!/usr/bin/env bash
# Sets up, builds and runs every test (under a virtual display when none is there).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"
"$root/scripts/build.sh"
build=${LUMETH_BUILD_DIR:-"$root/build"}

run=()
if [ -z "${DISPLAY:-}" ]; then
    run=(xvfb-run -a -s "-screen 0 1920x1200x24")
fi
"${run[@]}" ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
