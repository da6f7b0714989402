#!/usr/bin/env bash
# Sets up, builds and starts the standalone program. Without a display it runs
# under a virtual one; without an audio device it runs in demo mode, on a
# silent ALSA device set up for this run alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"
"$root/scripts/build.sh"
build=${LUMETH_BUILD_DIR:-"$root/build"}
app="$build/plugin/Lumeth_artefacts/Release/Standalone/Lumeth"

silent_alsa=""
trap '[ -z "$silent_alsa" ] || rm -f "$silent_alsa"' EXIT

if [ ! -e /dev/snd/controlC0 ]; then
    if [ -z "${LUMETH_DEMO:-}" ]; then
        echo "No audio device found: starting in demo mode (LUMETH_DEMO=1)."
        export LUMETH_DEMO=1
    fi
    # The program only runs its engine while an audio device is open. ALSA
    # reads the system's configuration and then a default device that plays
    # into nothing, from a file of this run's own; the user's files stay as
    # they are.
    if [ -z "${ALSA_CONFIG_PATH:-}" ]; then
        alsa_dir=${ALSA_CONFIG_DIR:-/usr/share/alsa}
        silent_alsa=$(mktemp "${TMPDIR:-/tmp}/lumeth-alsa.XXXXXX")
        printf '<%s/alsa.conf>\npcm.!default { type null }\n' "$alsa_dir" > "$silent_alsa"
        export ALSA_CONFIG_PATH="$silent_alsa"
        echo "No sound card: ALSA plays into a silent device for this run."
    fi
fi

if [ -z "${DISPLAY:-}" ]; then
    echo "No display: running under Xvfb."
    xvfb-run -a -s "-screen 0 1920x1200x24" "$app" "$@"
else
    "$app" "$@"
fi
