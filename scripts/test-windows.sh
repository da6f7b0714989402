#!/usr/bin/env bash
# Runs the Windows build's tests under Wine (builds it first when missing):
# the unit, realtime and update suites and the VST3 host test as Windows
# programs, the Windows standalone in demo mode per tone and key, and the
# golden cases of the Windows build against the Linux build's output.
#
# Every Wine run is contained in the Windows build folder: its own Wine prefix
# and home there, WINEDEBUG=-all, a timeout per run, and its wineserver ended
# after it. The Linux build ($LUMETH_BUILD_DIR, build/) must be built already:
# its standalone test drives the Windows program, and its golden output is
# the reference.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMETH_WIN_BUILD_DIR:-"$root/build-windows"}
linux_build=${LUMETH_BUILD_DIR:-"$root/build"}

[ -f "$build/tests/lumeth_tests.exe" ] || "$root/scripts/build-windows.sh"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24" "$0" "$@"
fi

wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver64
export WINEPREFIX="$build/wine/prefix" WINEDEBUG=-all WINEARCH=win64
# No prompts for Wine's .NET and HTML engines, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
# Wine links the Windows user's folders into HOME: keep them in the build.
export HOME="$build/wine/home"
mkdir -p "$HOME" "$build/wine/logs"
trap '"$server" -k 2>/dev/null || true' EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    timeout -k 10 300 "$wine" wineboot -i >/dev/null 2>&1 || true
    "$server" -w
fi

# Windows' own folders as Unix paths: the per-user application-data folder
# and the temporary folder, asked of Windows itself.
windows_folder() {
    local win
    win=$(cd "$build" && timeout -k 10 60 "$wine" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')
    (cd "$build" && timeout -k 10 60 "$wine" winepath.exe -u "$win" 2>/dev/null | tr -d '\r')
}
app_data=$(windows_folder APPDATA)
temp_unix=$(windows_folder TEMP)
"$server" -k 2>/dev/null || true
case "$app_data$temp_unix" in
    "$WINEPREFIX"/*"$WINEPREFIX"/*) ;;
    *) echo "Wine's folders lie outside its prefix: '$app_data', '$temp_unix'" >&2; exit 1 ;;
esac

# What one test process leaves for the next: on Linux each has a HOME of its
# own; under Wine they share the prefix's user folders, so those are cleared.
fresh_user_folders() {
    rm -rf "$app_data/Verent Audio" "$app_data/Lumeth" "$temp_unix/lumeth-gl.log"
}

failed=()
# run NAME SECONDS FOLDER PROGRAM [ARGS...]: one Windows program under Wine,
# from FOLDER, its output in wine/logs/NAME.log.
run() {
    local name=$1 seconds=$2 folder=$3
    shift 3
    local log="$build/wine/logs/$name.log" rc=0 start=$SECONDS
    fresh_user_folders
    (cd "$folder" && timeout -k 10 "$seconds" "$wine" "$@") >"$log" 2>&1 || rc=$?
    "$server" -k 2>/dev/null || true
    "$server" -w 2>/dev/null || true
    local summary
    summary=$(grep -E '^\[  (PASSED|FAILED|SKIPPED) ' "$log" | tr '\n' ' ' || true)
    echo "windows $name: exit $rc, $((SECONDS - start)) s. $summary"
    if [ "$rc" -ne 0 ]; then
        grep -E '^\[  FAILED  \]|Failure' "$log" | head -20 || true
        [ "$rc" -eq 124 ] && echo "windows $name: timed out after $seconds s"
        failed+=("$name")
    fi
}

# run_each NAME SECONDS FOLDER PROGRAM: every test of a GoogleTest program in
# a process of its own, as CTest runs them on Linux.
run_each() {
    local name=$1 seconds=$2 folder=$3 program=$4 list suite="" line rc=0 start=$SECONDS
    local log="$build/wine/logs/$name.log"
    list=$(cd "$folder" && timeout -k 10 120 "$wine" "$program" --gtest_list_tests 2>/dev/null | tr -d '\r') || true
    "$server" -k 2>/dev/null || true
    : >"$log"
    local passed=0 failures=()
    while IFS= read -r line; do
        case "$line" in
            " "*) ;;
            "") continue ;;
            *) suite=${line%% *}; continue ;;
        esac
        local test=${line#  }
        test=${test%% *}
        local one=0
        fresh_user_folders
        (cd "$folder" && timeout -k 10 "$seconds" "$wine" "$program" "--gtest_filter=$suite$test") >>"$log" 2>&1 || one=$?
        "$server" -k 2>/dev/null || true
        "$server" -w 2>/dev/null || true
        if [ "$one" -eq 0 ]; then passed=$((passed + 1)); else failures+=("$suite$test"); rc=1; fi
    done <<<"$list"
    echo "windows $name: $passed tests passed, ${#failures[@]} failed, $((SECONDS - start)) s. ${failures[*]}"
    if [ "$rc" -ne 0 ] || [ "$passed" -eq 0 ]; then
        grep -E 'Failure' -A4 "$log" | head -30 || true
        failed+=("$name")
    fi
}

tests="$build/tests"
host="$tests/host/lumeth_host_test_artefacts/Release"
run unit 900 "$tests" ./lumeth_tests.exe --gtest_brief=1
run realtime 600 "$tests" ./lumeth_realtime_tests.exe --gtest_brief=1
run_each update 300 "$tests/update" ./lumeth_update_tests.exe
run host 600 "$host" ./lumeth_host_test.exe

# The golden cases: this build's output beside the Linux build's.
golden="$build/wine/golden"
rm -rf "$golden"
mkdir -p "$golden/windows" "$golden/linux"
LUMETH_GOLDEN_DUMP="Z:${golden//\//\\}\\windows" run golden 300 "$tests" ./lumeth_tests.exe \
    '--gtest_filter=Tones/Golden.*'
(cd "$linux_build/tests" && LUMETH_GOLDEN_DUMP="$golden/linux" ./lumeth_tests '--gtest_filter=Tones/Golden.*' \
    >"$build/wine/logs/golden-linux.log" 2>&1) || failed+=("golden-linux")
for f in "$golden/linux"/*.txt; do
    name=$(basename "$f" .txt)
    if [ ! -f "$golden/windows/$name.txt" ]; then
        echo "windows golden $name: no Windows output"
        failed+=("golden-$name")
        continue
    fi
    worst=$(paste -d ' ' <(grep -v '^#' "$f") <(grep -v '^#' "$golden/windows/$name.txt") | awk '
        { for (i = 1; i <= 2; ++i) { d = $i - $(i + 2); if (d < 0) d = -d; if (d > w) w = d } n++ }
        END { if (n == 0) print "none"; else printf "%.3g\n", w }')
    echo "windows golden $name: largest difference from Linux $worst"
    if [ "$worst" = none ] || awk -v w="$worst" 'BEGIN { exit !(w > 1e-5) }'; then
        failed+=("golden-$name")
    fi
done

# The engine runs on every x86-64 processor: outside the AVX2 forms of its
# per-bin loops (the functions named ...Wide, engine/dsp/VectorClones.h) the
# DSP library has no AVX instruction, and it has those forms.
vex=$(x86_64-w64-mingw32-objdump -d -C --no-show-raw-insn "$build/engine/liblumeth_dsp.a" | awk '
    /^[0-9a-f]+ <.*>:$/ { fn = $0; next }
    /^ +[0-9a-f]+:\t+v[a-z0-9]+/ { if (fn ~ /Wide\(/) wide++; else { bad++; if (!(fn in seen)) { seen[fn]; print "  " fn } } }
    END { printf "%d %d\n", wide, bad }')
echo "windows baseline code: $(echo "$vex" | tail -1 | awk '{ printf "%d AVX instructions in the wide forms, %d elsewhere", $1, $2 }')"
if [ "$(echo "$vex" | tail -1 | awk '{ print ($1 > 0 && $2 == 0) ? "ok" : "bad" }')" != ok ]; then
    echo "$vex" | sed '$d' | head -20
    failed+=("baseline-code")
fi

# The standalone under Wine: the Linux standalone test drives the Windows
# program, one run at a time. Wine's temporary folder holds the log.
standalone_test="$linux_build/tests/standalone/lumeth_standalone_test_artefacts/Release/lumeth_standalone_test"
fresh_user_folders
start=$SECONDS
rc=0
LUMETH_WINE_BUILD="$build" LUMETH_WINE_TEMP="$temp_unix" timeout -k 10 1800 "$standalone_test" \
    '--gtest_filter=WineStandalone.*' >"$build/wine/logs/standalone.log" 2>&1 || rc=$?
"$server" -k 2>/dev/null || true
echo "windows standalone: exit $rc, $((SECONDS - start)) s. $(grep -E '^\[  (PASSED|FAILED|SKIPPED) ' "$build/wine/logs/standalone.log" | tr '\n' ' ')"
grep -E 'case pixels lit' "$build/wine/logs/standalone.log" || true
if [ "$rc" -ne 0 ] || grep -q '^\[  SKIPPED' "$build/wine/logs/standalone.log"; then
    grep -E 'Failure|Expected|Which is|Value of' -A3 "$build/wine/logs/standalone.log" | head -40 || true
    failed+=("standalone")
fi

if [ "${#failed[@]}" -gt 0 ]; then
    echo "windows tests failed: ${failed[*]} (logs in $build/wine/logs)"
    exit 1
fi
echo "windows tests passed (logs in $build/wine/logs)"
