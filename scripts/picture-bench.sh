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
#   scripts/picture-bench.sh pace BUILD_DIR...      the standalone program and the VST3
#                                                   host at scale 1.3: the audio thread's
#                                                   CPU share and speed, and how far apart
#                                                   the pictures come, quiet, with a busy
#                                                   loop on every core, and across a stop
#
# "load" runs, at scales 1.3 and 2: no window (the machine's own figures), the
# window idle, and the window with every widget repainted each 5 ms.
# SECONDS_PER_CASE (default 20) and SCALES (default "1.3 2") override.
#
# "pace" watches a strip of the picture's rays on the display: each change is
# a new picture. Intervals count from SETTLE_SECONDS (default 10, the first
# picture's bound) after the start: before, the window appears and paints its
# placeholder, and its first picture, fading in from black, may look the same
# in the strip. The standalone runs in demo mode on its silent device
# (LUMETH_SILENT=1; a build without one plays on what ALSA opens, so give it
# ALSA_CONFIG_PATH), key off and on; its audio thread's CPU comes from /proc,
# the time from the window's creation to its first picture from its log.
# The speed, audio played against wall time, is the host's: the plug-in played
# on the silent device ("silent") and on the system's default ("system"), as
# the standalone plays it, for DEVICE_SECONDS (default 60). "stop" stops the program for STOP_SECONDS (default
# 60) and reports how long the next picture took after it went on. CASES
# (default "quiet busy stop") and TARGETS (default "standalone standalone-key
# vst3") choose; DEVICE_SECONDS=0 leaves the device lines out. Each line ends
# with the machine's load average.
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
pace)
    seconds="${SECONDS_PER_CASE:-20}"
    stop_for="${STOP_SECONDS:-60}"
    machine_load() { cut -d' ' -f1-3 /proc/loadavg; }
    busy_pids=()
    busy_start() { for ((i = 0; i < $(nproc); ++i)); do (while :; do :; done) & busy_pids+=($!); done; }
    busy_stop() { for p in "${busy_pids[@]}"; do kill "$p" 2> /dev/null; wait "$p" 2> /dev/null; done; busy_pids=(); }
    trap busy_stop EXIT
    # Inside the display: starts the program, watches its picture (stopping
    # it meanwhile for "stop") and reads its audio threads' CPU from /proc.
    inner='
        audio_ticks() {
            local sum=0 t
            for t in /proc/"$1"/task/*; do
                case "$(cat "$t/comm" 2> /dev/null)" in
                    "silent audio"|"JUCE ALSA") sum=$((sum + $(awk "{print \$14 + \$15}" "$t/stat"))) ;;
                esac
            done
            echo "$sum"
        }
        if [ "$TARGET" = vst3 ]; then
            "$HOST" "$BUNDLE" --warmup 0 --seconds $((TOTAL + 3)) > "$HOME/host.txt" 2> /dev/null &
        else
            "$APP" > /dev/null 2>&1 &
        fi
        pid=$!
        a0=$(audio_ticks $pid); t0=$(date +%s.%N)
        stop=(); [ "$STOP" -gt 0 ] && stop=(--stop-pid $pid --stop-at "$FROM" --stop-for "$STOP")
        "$HOST" --watch "$REGION" --seconds "$TOTAL" --count-from "$FROM" "${stop[@]}"
        a1=$(audio_ticks $pid); t1=$(date +%s.%N)
        # The first finished picture ("frame 1") after the window was made.
        awk "/editor created/ && e == \"\" { e = substr(\$2, 2) + 0 }
             /frame 1 / && f == \"\" { f = substr(\$2, 2) + 0 }
             END { if (e != \"\" && f != \"\") printf \"first_picture_s %.2f \", ((f - e + 100000) % 100000) / 1000 }" \
            "$HOME/lumeth-gl.log"
        if [ "$TARGET" = vst3 ]; then wait $pid; tail -1 "$HOME/host.txt"
        else
            awk -v a=$((a1 - a0)) -v w="$(echo "$t1 - $t0 - $STOP" | bc)" -v hz="$(getconf CLK_TCK)" \
                "BEGIN { printf \"audio_cpu_pct %.1f\\n\", 100 * a / hz / w }"
            kill $pid; wait $pid 2> /dev/null
        fi'
    settle="${SETTLE_SECONDS:-10}"
    [ "${DEVICE_SECONDS:-60}" = 0 ] || for build in "$1"; do   # the device's figures: the host's, once
        tag="$(basename "$(dirname "$build")")/$(basename "$build")"
        for device in silent system; do
            line="$(run_host "$build" 1.3 --windows 0 --warmup 2 --seconds "${DEVICE_SECONDS:-60}" --device "$device" | tail -1)"
            printf '%-6s %-14s %-22s %s | load %s\n' device "$device" "$tag" "$line" "$(machine_load)"
        done
    done
    for case in ${CASES:-quiet busy stop}; do
        for target in ${TARGETS:-standalone standalone-key vst3}; do
            [ "$target" = standalone-key ] && [ "$case" != quiet ] && continue
            for build in "$@"; do
                tag="$(basename "$(dirname "$build")")/$(basename "$build")"
                home="$(mktemp -d)"
                total=$((settle + seconds)) stop=0 key=0 region=700,400,200,60
                [ "$case" = stop ] && total=$((settle + stop_for + 15)) stop=$stop_for
                [ "$target" = standalone-key ] && key=1
                [ "$target" = vst3 ] && region=272,150,200,60
                [ "$case" = busy ] && busy_start
                out="$(HOME="$home" TMPDIR="$home" LUMETH_DEMO=1 LUMETH_SILENT=1 LUMETH_SCALE=1.3 LUMETH_KEY=$key \
                    TARGET="${target%-key}" HOST="$(host_of "$here/build")" BUNDLE="$(bundle_of "$build")" \
                    APP="$build/plugin/Lumeth_artefacts/Release/Standalone/Lumeth" TOTAL=$total STOP=$stop FROM=$settle \
                    REGION=$region timeout 400 xvfb-run -a -s "-screen 0 1920x1200x24" bash -c "$inner" 2> /dev/null)"
                [ "$case" = busy ] && busy_stop
                rm -rf "$home"
                printf '%-6s %-14s %-22s %s | load %s\n' "$case" "$target" "$tag" "$(echo $out)" "$(machine_load)"
            done
        done
    done
    ;;
*)
    sed -n '2,39p' "$0"
    exit 2
    ;;
esac
