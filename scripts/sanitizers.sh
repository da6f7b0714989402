#!/usr/bin/env bash
# Builds the test suites with AddressSanitizer + UndefinedBehaviorSanitizer and
# with ThreadSanitizer, and runs them: the unit, realtime, editor and update
# tests under the first, the concurrency and update tests under the second.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

run=()
[ -z "${DISPLAY:-}" ] && run=(xvfb-run -a -s "-screen 0 1920x1200x24")

asan="$root/build-asan"
cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DLUMETH_SANITIZE=address;undefined"
cmake --build "$asan" -j"$jobs" --target lumeth_tests lumeth_realtime_tests lumeth_editor_tests lumeth_update_tests \
    lumeth_host_test
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "${run[@]}" ctest --test-dir "$asan" -L "unit|realtime" --output-on-failure -j"$jobs" --timeout 900
# The bundle in a host, with damaged and crafted projects.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS="suppressions=$root/tests/editor/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "${run[@]}" ctest --test-dir "$asan" -R '^HostedLumeth\.(DamagedProjectsLoadSafely|StateRoundTripsThroughTheHost)$' \
    --output-on-failure --timeout 900
# The editor and update tests open windows: the system's X11 and font
# libraries keep caches that LeakSanitizer would report; they are suppressed
# by name.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS="suppressions=$root/tests/editor/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "${run[@]}" ctest --test-dir "$asan" -L "editor|update" --output-on-failure -j"$jobs" --timeout 900

tsan="$root/build-tsan"
cmake -S "$root" -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMETH_SANITIZE=thread
cmake --build "$tsan" -j"$jobs" --target lumeth_tests lumeth_update_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    "${run[@]}" ctest --test-dir "$tsan" -R '^Concurrency\.' --output-on-failure --timeout 900
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    "${run[@]}" ctest --test-dir "$tsan" -L update --output-on-failure -j"$jobs" --timeout 900
