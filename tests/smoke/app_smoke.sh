#!/usr/bin/env bash
# Starts the real application, finds its "KAVO AI" window, checks the 800 x 720 content, saves a
# screenshot and closes the window as a window manager would; the app must exit with code 0.
set -euo pipefail

app="$1"
probe="$2"
out="$3"
mkdir -p "$out"

work="$(mktemp -d)"
trap 'kill -9 "${pid:-0}" "${ATOMS_PID:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/programdata" "$work/tmp"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" KAVO_PROGRAMDATA="$work/programdata" TMPDIR="$work/tmp"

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
