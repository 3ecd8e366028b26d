#!/usr/bin/env bash
# Sets up the machine, checks the formatting, builds and runs the whole test suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, runs the fuzz targets for a short budget each (when
# clang is installed), then builds the thread tests under ThreadSanitizer
# and runs them too, then builds the Windows version (core library, app, tests) with MinGW-w64 and runs
# its tests under Wine. GUI tests run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$SECONDS
# Each stage's heading carries the minutes and seconds since the start, so a log shows where time goes.
stage() {
    printf '=== [%d:%02d] %s\n' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)) "$*"
}

bash scripts/setup.sh
source scripts/build-env.sh
source scripts/test-displays.sh

stage "Format: clang-format (.clang-format)"
bash scripts/check-format.sh

jobs="$(nproc)"
cache_before="$(mktemp)"
trap 'rm -f "$cache_before"' EXIT
kavo_cache_snapshot "$cache_before"
# The sanitizer builds: line tables are all their reports need, mold links, and nothing is built that
# no test runs (the benchmarks are measured in a Release build of their own).
sanitizer_build=(-DCMAKE_BUILD_TYPE=Debug -DKAVO_DEBUG_INFO=-g1 -DKAVO_LINKER=mold -DKAVO_BUILD_BENCHMARKS=OFF
    -DKAVO_TEST_DISPLAYS=ON)
# on_test_displays <count> <build folder> <command...>: runs the command (ctest) in the build folder with
# <count> Xvfb displays. A GUI case takes one that no other running test holds, so with one display per
# job they run side by side without sharing a screen; Wine programs all use the first.
on_test_displays() (
    count="$1"
    build="$2"
    shift 2
    trap stop_test_displays EXIT
    start_test_displays "$count" "$PWD/$build/displays"
    cd "$build"
    "$@"
)

# A CI run starts from a fresh clone and never reuses a stage's build, so each stage's gigabytes of
# objects are freed once its tests pass; the three builds together would not always fit its disk.
free_stage_in_ci() {
    if [[ "${CI:-}" == "true" ]]; then
        rm -rf "$1"
    fi
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

stage "Build: AddressSanitizer + UndefinedBehaviorSanitizer"
kavo_configure . build/asan "${sanitizer_build[@]}" -DKAVO_SANITIZE=address,undefined
cmake --build build/asan -j"$jobs"

stage "Tests: all"
on_test_displays "$jobs" build/asan ctest --output-on-failure -j"$jobs" --timeout 900
# The real-input walk's seeds and counts (KAVO_INPUT_WALK_SECONDS makes it longer).
cat build/asan/input_walk/result.txt build/asan/input_walk/findings.txt 2>/dev/null || true
free_stage_in_ci build/asan

stage "Fuzz: the readers of server answers and the log redaction (libFuzzer, ${KAVO_FUZZ_SECONDS:-30} s each)"
bash scripts/fuzz.sh
free_stage_in_ci build/fuzz

stage "Build: ThreadSanitizer (thread tests)"
# Its GUI cases run one at a time: under ThreadSanitizer a case that parses a 50 MB answer needs the
# machine to itself to stay within its limits.
kavo_configure . build/tsan "${sanitizer_build[@]}" -DKAVO_SANITIZE=thread -DKAVO_SANITIZE_JUCE=ON \
    -DKAVO_THREAD_TESTS_ONLY=ON -DKAVO_TEST_DISPLAYS=OFF
cmake --build build/tsan -j"$jobs"

stage "Tests: thread (ThreadSanitizer)"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/support/tsan.supp"
on_test_displays "$jobs" build/tsan setarch "$(uname -m)" -R ctest --output-on-failure -L thread -j"$jobs" --timeout 900
free_stage_in_ci build/tsan

stage "Build: Windows (MinGW-w64): core library, app, tests"
bash scripts/build-windows.sh all

stage "Tests: Windows (under Wine)"
# Every Wine program of the run shares one prefix and one display; its Wine server is ended afterwards
# (a console host Wine leaves behind would keep it alive).
on_test_displays 1 build/win bash -c \
    'status=0; ctest --output-on-failure -j"$1" --timeout 900 || status=$?
     WINEPREFIX="$PWD/wineprefix" /usr/lib/wine/wineserver -k || true
     exit "$status"' ctest "$jobs"

kavo_cache_report "$cache_before"
stage "All tests passed"
