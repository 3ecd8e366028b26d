#!/usr/bin/env bash
# Starts the real application, finds its "KAVO AI" window, checks the 800 x 720 content, saves a
# screenshot and closes the window as a window manager would; the app must exit with code 0.
# With a fourth argument "hostile-profiles" the profile library holds entries that must not stall or
# break the start (a FIFO, a link to /dev/zero, a huge file, an orphan temporary file, an unreadable
# file) and one good profile; the log must name each refused entry.
# With "long-profile-answer" (and the stand-in server program as fifth argument) the app starts with a
# saved token, and the stand-in answers its profile request with a 30,000-character full name: the
# window must show, the log carry the answer cut short, and the app close with code 0.
set -euo pipefail
source "$(dirname "$0")/app_exit.sh"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

app="$1"
probe="$2"
out="$3"
fixture="${4:-}"
mkdir -p "$out"

work="$(mktemp -d)"
# Only processes this script started: "kill 0" would end the whole process group (the test runner too).
stop_started() {
    [[ -z "${pid:-}" ]] || kill -9 "$pid" 2>/dev/null || true
    [[ -z "${ATOMS_PID:-}" ]] || kill -9 "$ATOMS_PID" 2>/dev/null || true
    [[ -z "${standin_pid:-}" ]] || kill "$standin_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap stop_started EXIT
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

if [[ "$fixture" == long-profile-answer ]]; then
    standin="$5"
    long_name="$(head -c 30000 /dev/zero | tr '\0' 'N')"
    (cd "$work" && exec "$standin" --url-file url.txt --token-file token.txt --demo-full-name "$long_name") \
        >"$out/standin.log" 2>&1 &
    standin_pid=$!
    for _ in $(seq 1 300); do
        [[ -s "$work/url.txt" && -s "$work/token.txt" ]] && break
        sleep 0.1
    done
    [[ -s "$work/url.txt" && -s "$work/token.txt" ]] || { echo "FAIL: the stand-in did not start" >&2; exit 1; }
    export KAVO_API_BASE_URL="$(cat "$work/url.txt")"
    companion="$XDG_CONFIG_HOME/.kavo_studio_companion"
    mkdir -p "$companion"
    expires=$(( ($(date +%s) + 86400) * 1000 ))
    printf '{"token": "%s", "expirationTime": %s, "userFullName": "Demo", "userEmailAddress": "demo@kavo.example"}' \
        "$(cat "$work/token.txt")" "$expires" >"$companion/token_data.json"
    chmod 600 "$companion/token_data.json"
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

if [[ "$fixture" == long-profile-answer ]]; then
    # The profile request runs after start-up: wait until its answer has been taken.
    for _ in $(seq 1 300); do
        grep -q '^Profile response: ' "$out/app.log" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    grep -q 'GET /api/v1/profile/ -> 200' "$out/standin.log" || { echo "FAIL: no profile request" >&2; exit 1; }
    line="$(grep -m1 '^Profile response: ' "$out/app.log" || true)"
    if [[ ! "$line" =~ \ \([0-9]+\ bytes\)$ || ${#line} -gt 5000 ]]; then
        echo "FAIL: the profile answer is not logged cut short: ${line:0:200}" >&2
        exit 1
    fi
    echo "profile answer logged cut short: ${line: -40}"
fi

"$probe" screenshot "$window" "$out/app_window.png"
echo "screenshot: $out/app_window.png"

"$probe" close "$window"
expect_clean_exit "$pid"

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
