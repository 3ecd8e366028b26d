#!/usr/bin/env bash
# A newcomer's first run, as the run command starts the app (scripts/start-app.sh: stand-in account
# server on loopback, KAVO_API_BASE_URL pointing at it), driven with real X input events: type the
# demo account, Login, open the Preset Generator, accept its first-visit notice, Randomize; then
# AUTO_A.yaml must have been written. Closing the window must end the app with exit code 0.
#
#   first_run.sh <start-app.sh> <app> <stand-in server> <window probe> <input driver> <layout probe> <out>
set -euo pipefail
source "$(dirname "$0")/app_exit.sh"
source "$(dirname "$0")/first_run_steps.sh"

start_app="$1"
app="$2"
standin="$3"
probe="$4"
input="$5"
layout_probe="$6"
out="$7"
mkdir -p "$out"

# The demo account the README lists for the run command.
demo_email="demo@kavo.example"
demo_password="KavoDemo1"

work="$(mktemp -d)"
launcher_pid=""
cleanup() {
    if [[ -n "$launcher_pid" ]]; then
        kill -TERM -- "-$launcher_pid" 2>/dev/null || true
    fi
    [[ -z "${ATOMS_PID:-}" ]] || kill -9 "$ATOMS_PID" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [[ -n "${window:-}" ]]; then
        "$probe" screenshot "$window" "$out/failure.png" || true
        echo "screenshot: $out/failure.png" >&2
    fi
    exit 1
}

# Where the controls lie, from the same layout code the app runs (a separate, throw-away home).
mkdir -p "$work/probe/home" "$work/probe/programdata" "$work/probe/tmp"
HOME="$work/probe/home" XDG_CONFIG_HOME="$work/probe/home/.config" KAVO_PROGRAMDATA="$work/probe/programdata" \
    TMPDIR="$work/probe/tmp" "$layout_probe" >"$work/layout.txt"
layout_file="$work/layout.txt"

mkdir -p "$work/home" "$work/programdata" "$work/tmp"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" KAVO_PROGRAMDATA="$work/programdata" TMPDIR="$work/tmp"
unset KAVO_API_BASE_URL

coproc ATOMS { exec "$probe" prepare; }
read -r _ <&"${ATOMS[0]}"

# Its own process group, so that a failed run can end the launcher, the stand-in and the app together.
setsid bash "$start_app" "$app" "$standin" >"$out/app.log" 2>&1 &
launcher_pid=$!

previous=""
for _ in $(seq 1 30); do
    read -r window width height < <("$probe" find "KAVO AI" 60000) || fail "window not found"
    [[ "$window" == "$previous" ]] && break
    previous="$window"
    sleep 1
done
echo "window $window content ${width}x${height}"

click() {
    # shellcheck disable=SC2046
    "$input" click "$window" $(point "$1") || fail "cannot click $1"
}

click email
"$input" type "$demo_email"
click password
"$input" type "$demo_password"
click login

token_file="$XDG_CONFIG_HOME/.kavo_studio_companion/token_data.json"
wait_for_file 60 "$token_file" || fail "not signed in: no saved token"
echo "signed in"
sleep 2

preset="$KAVO_PROGRAMDATA/Corvane/shared/preset/Kavo/full/User/AUTO/AUTO_A.yaml"
randomize_first_preset "$preset"
echo "preset written: $(head -n 1 "$preset")"
sleep 1
"$probe" screenshot "$window" "$out/first_run.png"

"$probe" close "$window"
expect_clean_exit "$launcher_pid"
launcher_pid=""

if grep -E "Leaked objects detected|JUCE Assertion failure" "$out/app.log"; then
    fail "the app reported leaks or assertion failures"
fi
