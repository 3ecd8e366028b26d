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

source scripts/build-env.sh

seconds="${KAVO_FUZZ_SECONDS:-30}"
seed="${KAVO_FUZZ_SEED:-1}"
kavo_configure fuzz build/fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz -j"$(nproc)"

# One target per core at a time: each still runs its whole budget on a core of its own.
fuzz_target() {
    local program="$1" target corpus findings
    target="$(basename "$program")"
    corpus="build/fuzz/corpus/$target"
    findings="build/fuzz/findings/$target"
    rm -rf "$corpus" "$findings"
    mkdir -p "$corpus" "$findings"
    cp -r "fuzz/corpus/${target#fuzz_}/." "$corpus/" 2>/dev/null || true
    "$program" "$corpus" -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=2560 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$findings/" >"build/fuzz/$target.log" 2>&1
}

targets=()
for program in build/fuzz/fuzz_*; do
    [[ -x "$program" && -f "$program" ]] && targets+=("$program")
done
declare -A running=()
status=0
# Waits for one running target and reports it.
finish_one() {
    local pid="" code=0 target
    wait -n -p pid "${!running[@]}" || code=$?
    target="$(basename "${running[$pid]}")"
    unset "running[$pid]"
    if ((code == 0)); then
        echo "--- $target (${seconds} s): $(grep -E "^stat::number_of_executed_units" "build/fuzz/$target.log" || true)"
    else
        echo "FAIL: $target found a fault; its input is in build/fuzz/findings/$target" >&2
        tail -n 40 "build/fuzz/$target.log" >&2
        status=1
    fi
}
for program in "${targets[@]}"; do
    while ((${#running[@]} >= $(nproc))); do
        finish_one
    done
    fuzz_target "$program" &
    running[$!]="$program"
done
while ((${#running[@]})); do
    finish_one
done
exit "$status"
