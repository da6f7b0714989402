#!/usr/bin/env bash
# Measures what the plug-in's window costs a host on this machine's OpenGL
# driver (llvmpipe under Xvfb in CI), for one or more builds side by side,
# interleaved case by case so they share the machine's load.
#
#   scripts/picture-bench.sh load BUILD_DIR...      cores, late audio blocks and
#                                                   message-thread gaps, 20 s a case
#   scripts/picture-bench.sh close TRIALS BUILD_DIR...
#                                                   two windows: one renders, the other
#                                                   opens and closes at a random time
#                                                   in its first second
#   scripts/picture-bench.sh snap OUT_DIR BUILD_DIR...
#                                                   the standalone program's picture
#                                                   snapshot at each scale, tone and key
#
# "load" runs, at scales 1.3 and 2: no window (the machine's own figures), the
# window idle, and the window with every widget repainted each 5 ms.
# SECONDS_PER_CASE (default 20) and SCALES (default "1.3 2") override.
set -u
here="$(cd "$(dirname "$0")/.." && pwd)"
mode="${1:-}"
shift || true

host_of() { echo "$1/bench/lumeth_picture_host_artefacts/Release/lumeth_picture_host"; }
bundle_of() { echo "$1/plugin/Lumeth_artefacts/Release/VST3/Lumeth.vst3"; }
run_host() {   # build scale args...
    local build="$1" scale="$2"; shift 2
    local home; home="$(mktemp -d)"
    HOME="$home" LUMETH_DEMO=1 LUMETH_SCALE="$scale" \
        timeout 300 xvfb-run -a -s "-screen 0 1920x1200x24" \
        "$(host_of "$here/build")" "$(bundle_of "$build")" "$@" 2>/dev/null
    local rc=$?
    rm -rf "$home"
    return $rc
}

case "$mode" in
load)
    seconds="${SECONDS_PER_CASE:-20}"
    for scale in ${SCALES:-1.3 2}; do
        for case in none idle repaint; do
            for build in "$@"; do
                args=(--seconds "$seconds" --warmup 4)
                [ "$case" = none ] && args+=(--windows 0)
                [ "$case" = repaint ] && args+=(--repaint-ms 5)
                line="$(run_host "$build" "$scale" "${args[@]}" | tail -1)"
                printf '%-5s %-8s %-28s %s\n' "$scale" "$case" "$(basename "$(dirname "$build")")/$(basename "$build")" "$line"
                [ "$case" = none ] && break   # the machine's own figures: once
            done
        done
    done
    ;;
close)
    trials="$1"; shift
    declare -A crashes
    for build in "$@"; do crashes["$build"]=0; done
    for ((t = 1; t <= trials; ++t)); do
        ms=$((RANDOM % 1000))
        for build in "$@"; do
            run_host "$build" 1.3 --windows 2 --warmup 3 --close-after-ms "$ms" > /dev/null
            rc=$?
            if [ $rc -ne 0 ]; then
                crashes["$build"]=$((crashes["$build"] + 1))
                echo "trial $t ($ms ms): $build exit $rc"
            fi
        done
    done
    for build in "$@"; do echo "$build: ${crashes[$build]} of $trials crashed"; done
    ;;
snap)
    out="$1"; shift
    mkdir -p "$out"
    for build in "$@"; do
        app="$build/plugin/Lumeth_artefacts/Release/Standalone/Lumeth"
        tag="$(basename "$(dirname "$build")")"
        for scale in ${SCALES:-1.3 2}; do
            for tone in 0 1 2; do
                for key in 0 1; do
                    home="$(mktemp -d)"
                    shot="$out/$tag-scale$scale-tone$tone-key$key.png"
                    rm -f "$shot"
                    HOME="$home" TMPDIR="$home" LUMETH_DEMO=1 LUMETH_SILENT=1 LUMETH_SCALE="$scale" LUMETH_TONE="$tone" \
                        LUMETH_KEY="$key" LUMETH_SNAP="$shot" \
                        timeout 120 xvfb-run -a -s "-screen 0 1920x1200x24" "$app" > /dev/null 2>&1 &
                    pid=$!
                    for _ in $(seq 1 1100); do [ -s "$shot" ] && break; sleep 0.1; done
                    sleep 0.5
                    kill "$pid" 2> /dev/null; wait "$pid" 2> /dev/null
                    rm -rf "$home"
                    echo "$shot $( [ -s "$shot" ] && echo written || echo MISSING )"
                done
            done
        done
    done
    ;;
*)
    sed -n '2,19p' "$0"
    exit 2
    ;;
esac
