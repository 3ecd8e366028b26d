#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang and runs each for a short budget, starting from its seed
# corpus (copied, so the checked-in seeds stay as they are). Any finding (a crash, a sanitizer report, a
# failed check, a time-out) fails the run; its input is kept in build/fuzz/findings/<target>.
# KAVO_FUZZ_SECONDS sets the budget per target (default 30); KAVO_FUZZ_SEED the random seed (default 1,
# so a run repeats; 0 draws a new one each run).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null; then
    echo "clang++ not found: fuzz targets skipped"
    exit 0
fi

seconds="${KAVO_FUZZ_SECONDS:-30}"
seed="${KAVO_FUZZ_SEED:-1}"
cmake -S fuzz -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz -j"$(nproc)"

status=0
for program in build/fuzz/fuzz_*; do
    [[ -x "$program" && -f "$program" ]] || continue
    target="$(basename "$program")"
    corpus="build/fuzz/corpus/$target"
    findings="build/fuzz/findings/$target"
    rm -rf "$corpus" "$findings"
    mkdir -p "$corpus" "$findings"
    cp -r "fuzz/corpus/${target#fuzz_}/." "$corpus/" 2>/dev/null || true
    echo "--- $target (${seconds} s)"
    if ! "$program" "$corpus" -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=2560 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$findings/" >"build/fuzz/$target.log" 2>&1; then
        echo "FAIL: $target found a fault; its input is in $findings" >&2
        tail -n 40 "build/fuzz/$target.log" >&2
        status=1
    else
        grep -E "^stat::number_of_executed_units" "build/fuzz/$target.log" || true
    fi
done
exit "$status"
