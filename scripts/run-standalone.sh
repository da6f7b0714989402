#!/usr/bin/env bash
# Sets up, builds and starts the standalone program. Without a display it runs
# under a virtual one; without an audio device it runs in demo mode, and the
# program plays on its own silent device.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"
"$root/scripts/build.sh"
build=${LUMETH_BUILD_DIR:-"$root/build"}
app="$build/plugin/Lumeth_artefacts/Release/Standalone/Lumeth"

if [ ! -e /dev/snd/controlC0 ]; then
    if [ -z "${LUMETH_DEMO:-}" ]; then
        echo "No audio device found: starting in demo mode (LUMETH_DEMO=1)."
        export LUMETH_DEMO=1
    fi
    # No output opens: the program runs its engine on its silent device,
    # one block a period by the clock.
    echo "No sound card: the program plays on its silent audio device."
fi

if [ -z "${DISPLAY:-}" ]; then
    echo "No display: running under Xvfb."
    xvfb-run -a -s "-screen 0 1920x1200x24" "$app" "$@"
else
    "$app" "$@"
fi
