#!/usr/bin/env bash
# A seeded random walk of real X input events against the real app, signed in to a stand-in account
# server on loopback: pills, page controls, clicks anywhere, typed texts, keys, and close requests after
# which the app must exit cleanly within 10 s and is started again. It fails on a crash, an exit code
# other than 0, a sanitizer or framework fault in the app's output, a window that stops answering for
# 30 s, or a close request that has not ended the app within 10 s.
#
# The time is shared by two walks: one with a fixed seed and one with a seed that changes per run
# (printed; KAVO_INPUT_WALK_SEED sets it). KAVO_INPUT_WALK_SECONDS sets the whole time (default 60).
# Every event is logged to <out>/events-<seed>.log, so a failure replays from its seed.
#
#   input_walk.sh <app> <stand-in server> <window probe> <input driver> <walker> <layout probe> <out>
set -euo pipefail
app="$1" standin="$2" probe="$3" input="$4" walker="$5" layout_probe="$6" out="$7"
mkdir -p "$out"
rm -f "$out/result.txt" "$out/findings.txt"

total_seconds="${KAVO_INPUT_WALK_SECONDS:-60}"
fixed_seed="${KAVO_INPUT_WALK_FIXED_SEED:-2601}"
run_seed="${KAVO_INPUT_WALK_SEED:-$(( $(date +%s%N) % 1000000007 ))}"
per_seed=$(( total_seconds / 2 ))
(( per_seed >= 10 )) || per_seed=10

total_events=0
total_restarts=0
walk_seed() {
    local seed="$1" label="$2"
    work="$(mktemp -d)"
    (
        source "$(dirname "$0")/app_session.sh"
        trap session_cleanup EXIT
        events_log="$out/events-$seed.log"
        app_log="$out/app-$seed.log"
        : >"$events_log"
        : >"$app_log"
        echo "seed $seed ($label): ${per_seed} s, events in $events_log"

        session_prepare
        add_old_product_files
        end=$(( $(date +%s) + per_seed ))
        segment=0 events=0 restarts=0
        while :; do
            left=$(( end - $(date +%s) ))
            (( left > 0 )) || break
            echo "--- app start $((restarts + 1))" >>"$app_log"
            start_app "$app_log"
            sign_in
            status=0
            count="$("$walker" "$window" "$work/layout.txt" "$((seed * 1000 + segment))" "$left" "$events_log")" || status=$?
            events=$(( events + ${count:-0} ))
            segment=$(( segment + 1 ))
            case "$status" in
                0) "$probe" close "$window" ;;
                3) ;;
                1) kill -0 "$app_pid" 2>/dev/null || expect_clean_exit 1 "$app_log"
                   if command -v gdb >/dev/null; then
                       gdb -p "$app_pid" -batch -ex "thread apply all bt" >"$out/stacks-$seed.txt" 2>&1 || true
                       echo "the app's threads: $out/stacks-$seed.txt" >&2
                   fi
                   fail "seed $seed: the window stopped answering (events: $events_log)" ;;
                *) fail "seed $seed: the walker failed with code $status" ;;
            esac
            # A close request must end the app within 10 s: one that has not is a finding that fails
            # the walk, with the threads' stacks kept.
            for _ in $(seq 1 100); do
                kill -0 "$app_pid" 2>/dev/null || break
                sleep 0.1
            done
            if kill -0 "$app_pid" 2>/dev/null; then
                echo "seed $seed: a close request did not end the app within 10 s (after event $(grep -c '^#' "$events_log") of $events_log)" |
                    tee -a "$out/findings.txt" >&2
                if command -v gdb >/dev/null; then
                    gdb -p "$app_pid" -batch -ex "thread apply all bt" >"$out/stacks-$seed.txt" 2>&1 || true
                    echo "the app's threads: $out/stacks-$seed.txt" >&2
                fi
                fail "seed $seed: the app did not exit after a close request (events: $events_log)"
            fi
            expect_clean_exit 1 "$app_log"
            restarts=$(( restarts + 1 ))
        done
        echo "seed $seed ($label): $events events sent, $restarts close requests with clean exits, 0 crashes"
        echo "$events $restarts" >"$out/summary-$seed"
    ) || { echo "FAIL with seed $seed ($label); replay: KAVO_INPUT_WALK_SEED=$seed" >&2; return 1; }
    read -r events restarts <"$out/summary-$seed"
    total_events=$(( total_events + events ))
    total_restarts=$(( total_restarts + restarts ))
}

walk_seed "$fixed_seed" "fixed"
walk_seed "$run_seed" "this run's"
echo "input walk: seeds $fixed_seed and $run_seed, $total_events events sent, $total_restarts restarts, 0 crashes" |
    tee "$out/result.txt"
