#!/usr/bin/env bash
# Starts the real application, finds its "KAVO AI" window, checks the 800 x 720 content, saves a
# screenshot and closes the window as a window manager would; the app must exit with code 0.
# With a fourth argument "hostile-profiles" the profile library holds entries that must not stall or
# break the start (a FIFO, a link to /dev/zero, a huge file, an orphan temporary file, an unreadable
# file) and one good profile; the log must name each refused entry.
set -euo pipefail

app="$1"
probe="$2"
out="$3"
fixture="${4:-}"
mkdir -p "$out"

work="$(mktemp -d)"
trap 'kill -9 "${pid:-0}" "${ATOMS_PID:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/programdata" "$work/tmp"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" KAVO_PROGRAMDATA="$work/programdata" TMPDIR="$work/tmp"

expected_log_lines=()
if [[ "$fixture" == hostile-profiles ]]; then
    library="$work/programdata/Corvane/shared/lib/profile/User/Default"
    mkdir -p "$library"
    good="freqReducedClean,rightResultsClean,leftResultsClean"$'\r\n'"1000,30,30"$'\r\n'
    printf '%s' "$good" >"$library/Good.csv"
    mkfifo "$library/pipe.csv"
    ln -s /dev/zero "$library/zero.csv"
    truncate -s 64M "$library/huge.csv"
    printf '%s' "$good" >"$library/.Crashed.tmp-4242-1-9f.csv"
    printf '%s' "$good" >"$library/locked.csv"
    chmod 000 "$library/locked.csv"
    expected_log_lines+=(
        "Skipping hearing profile file $library/pipe.csv: is not a regular file"
        "Skipping hearing profile file $library/zero.csv: is not a regular file"
        "Skipping hearing profile file $library/huge.csv: larger than 1048576 bytes"
        "Skipping hidden hearing profile file: $library/.Crashed.tmp-4242-1-9f.csv"
    )
    # Root reads every file, so the unreadable file is only refused for other users.
    if [[ "$(id -u)" != 0 ]]; then
        expected_log_lines+=("Skipping hearing profile file $library/locked.csv: cannot be opened: Permission denied")
    fi
fi

# Keep the window-manager atoms alive for the whole run (see the probe).
coproc ATOMS { exec "$probe" prepare; }
read -r _ <&"${ATOMS[0]}"
(cd "$work" && exec "$app") >"$out/app.log" 2>&1 &
pid=$!

# The framework may replace the native window while it starts up: wait until the same window is
# found twice in a row.
previous=""
for _ in $(seq 1 30); do
    read -r window width height < <("$probe" find "KAVO AI" 60000)
    [[ "$window" == "$previous" ]] && break
    previous="$window"
    sleep 1
done
echo "window $window content ${width}x${height}"
if [[ "$width" != 800 || "$height" != 720 ]]; then
    echo "FAIL: expected 800x720 content" >&2
    exit 1
fi

"$probe" screenshot "$window" "$out/app_window.png"
echo "screenshot: $out/app_window.png"

"$probe" close "$window"
for _ in $(seq 1 300); do
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: app did not exit after close" >&2
    exit 1
fi
set +e
wait "$pid"
code=$?
set -e
echo "exit code $code"
[[ "$code" == 0 ]]

# A debug build reports leaked objects and failed assertions in its output.
if grep -E "Leaked objects detected|JUCE Assertion failure" "$out/app.log"; then
    echo "FAIL: the app reported leaks or assertion failures" >&2
    exit 1
fi

for line in "${expected_log_lines[@]}"; do
    if ! grep -qxF -- "$line" "$out/app.log"; then
        echo "FAIL: the log lacks: $line" >&2
        exit 1
    fi
done
