#!/usr/bin/env bash
# Compares the app's start with a bare JUCE window app's, both built in the same build: starts each
# in turn (app, bare, app, bare, ...) under Xvfb, times from the start until the window is mapped and
# until its first frame is drawn, reads the memory in use once the window has been shown for a while,
# and prints the medians and the ratios app / bare (the median of the pairwise ratios).
#
#   bench/startup_vs_bare_window.sh [build-folder] [starts] [profiles]
#
# build-folder: where KavoAI and bench/ were built (default build/release; build it as Release);
# starts: starts of each program (default 10); profiles: downloaded tests in the profile library the
# app scans at start, besides the six factory profiles (default 3). Runs itself under xvfb-run when no
# display is set.
set -euo pipefail

repository="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-build/release}")"
starts="${2:-10}"
profiles="${3:-3}"
settle_ms=1000

if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$starts" "$profiles"
fi

app="$build/KavoAI"
bare="$build/bench/kavo_bare_window"
timer="$build/bench/kavo_launch_timer"
for program in "$app" "$bare" "$timer"; do
    [[ -x "$program" ]] || { echo "missing $program: build the project first" >&2; exit 2; }
done

work="$(mktemp -d)"
trap 'kill "${HOLD_PID:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/programdata" "$work/tmp" "$work/cwd"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" KAVO_PROGRAMDATA="$work/programdata" \
    TMPDIR="$work/tmp"

# A profile library as a user's: the factory profiles and downloaded tests of 37 rows each.
factory="$KAVO_PROGRAMDATA/Corvane/shared/lib/profile/Factory/Default"
library="$KAVO_PROGRAMDATA/Corvane/shared/lib/profile/Server/account"
mkdir -p "$factory" "$library"
cp "$repository"/Resources/standin-profiles/h_factory_*.csv "$factory/"
for ((i = 1; i <= profiles; i++)); do
    {
        printf 'freqReducedClean,rightResultsClean,leftResultsClean\r\n'
        for ((row = 0; row < 37; row++)); do
            printf '%d,%d,%d\r\n' $((20 + row * 500)) $((20 + (i + row) % 30)) $((18 + (i + row) % 30))
        done
    } >"$library/Test $i.csv"
done

# Keeps the window-manager atoms alive between starts (a bare X server resets when its last client leaves).
coproc HOLD { exec "$timer" hold; }
read -r _ <&"${HOLD[0]}"

run() { # title program -> "mapped drawn rss"
    local line
    line="$(cd "$work/cwd" && "$timer" measure "$1" "$settle_ms" "$work/output.log" "$2")"
    [[ "$line" == *"exit=0" ]] || echo "warning: $2 did not exit cleanly: $line" >&2
    sed -E 's/mapped_ms=([^ ]+) drawn_ms=([^ ]+) rss_kb=([^ ]+).*/\1 \2 \3/' <<<"$line"
}

# One start of each first, not counted: the first start creates the shared folders.
run "KAVO AI" "$app" >/dev/null
run "Bare JUCE Window" "$bare" >/dev/null

printf '%-6s %12s %12s %10s   %12s %12s %10s\n' start "app mapped" "app drawn" "app RSS" "bare mapped" "bare drawn" "bare RSS"
results="$work/results"
: >"$results"
for ((i = 1; i <= starts; i++)); do
    read -r app_mapped app_drawn app_rss < <(run "KAVO AI" "$app")
    read -r bare_mapped bare_drawn bare_rss < <(run "Bare JUCE Window" "$bare")
    printf '%-6s %9s ms %9s ms %7s kB   %9s ms %9s ms %7s kB\n' "$i" "$app_mapped" "$app_drawn" "$app_rss" \
        "$bare_mapped" "$bare_drawn" "$bare_rss"
    echo "$app_mapped $app_drawn $app_rss $bare_mapped $bare_drawn $bare_rss" >>"$results"
done

python3 - "$results" <<'PY'
import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
column = lambda i: [row[i] for row in rows]
ratio = lambda a, b: statistics.median(row[a] / row[b] for row in rows)
print()
print(f"median app:  mapped {statistics.median(column(0)):.1f} ms, drawn {statistics.median(column(1)):.1f} ms, "
      f"RSS {statistics.median(column(2)) / 1024:.1f} MB")
print(f"median bare: mapped {statistics.median(column(3)):.1f} ms, drawn {statistics.median(column(4)):.1f} ms, "
      f"RSS {statistics.median(column(5)) / 1024:.1f} MB")
print(f"ratio app/bare (median of {len(rows)} pairs): window mapped {ratio(0, 3):.2f}x, "
      f"window drawn {ratio(1, 4):.2f}x, memory in use {ratio(2, 5):.2f}x")
PY
