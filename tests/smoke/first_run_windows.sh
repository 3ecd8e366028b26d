#!/usr/bin/env bash
# A newcomer's first run of the Windows build under Wine: the stand-in account server (the Windows build
# of it, on loopback) answers the app, which finds curl.exe on Wine's PATH as it would in Windows' system
# folder. Real input events (SendInput) type the demo account and click Login; the signed-in window must
# repaint with its navigation row; then open the Preset Generator, accept its first-visit notice,
# Randomize, and AUTO_A.yaml must appear below C:\ProgramData\Corvane\shared in the prefix. Closing the
# window must end the app with exit code 0.
#
#   first_run_windows.sh <wine-run.sh> <prefix> <KavoAI.exe> <kavo_standin_server.exe>
#                        <kavo_window_probe.exe> <kavo_layout_probe.exe> <folder with curl.exe> <out>
set -euo pipefail
source "$(dirname "$0")/app_exit.sh"
source "$(dirname "$0")/first_run_steps.sh"

wine_run="$1"
prefix="$2"
app="$3"
standin="$4"
probe_exe="$5"
layout_probe="$6"
curl_folder="$7"
out="$8"
rm -rf "$out"
mkdir -p "$out"

# The demo account the README lists for the run command.
demo_email="demo@kavo.example"
demo_password="KavoDemo1"

standin_pid=""
app_pid=""
# Each Wine program in a process group of its own, so that ending it ends the Windows program too.
cleanup() {
    for pid in "$app_pid" "$standin_pid"; do
        if [[ -n "$pid" ]]; then
            kill -TERM -- "-$pid" 2>/dev/null || true
        fi
    done
}
trap cleanup EXIT

probe() { "$wine_run" "$prefix" "$probe_exe" "$@" | tr -d '\r'; }

fail() {
    echo "FAIL: $*" >&2
    if [[ -n "${window:-}" ]]; then
        probe screenshot "$window" "Z:$out/failure.bmp" || true
        echo "screenshot: $out/failure.bmp" >&2
    fi
    exit 1
}

# A first run: no per-user files and no shared tree yet (the prefix is made on first use).
"$wine_run" "$prefix" cmd /c exit >/dev/null 2>&1 || true
forget_earlier_runs() {
    rm -rf "$prefix"/drive_c/users/*/AppData/Roaming/.kavo_studio_companion "$prefix/drive_c/ProgramData/Corvane"
}

# Where the controls lie, from the same layout code the app runs.
forget_earlier_runs
"$wine_run" "$prefix" "$layout_probe" | tr -d '\r' >"$out/layout.txt" || fail "layout probe: $(cat "$out/layout.txt")"
forget_earlier_runs
layout_file="$out/layout.txt"

# The factory hearing profiles that the plug-in's installer puts below C:\ProgramData, as the run
# command installs them on Linux.
KAVO_PROGRAMDATA="$prefix/drive_c/ProgramData" bash "$(dirname "$wine_run")/install-standin-data.sh"

setsid "$wine_run" "$prefix" "$standin" --url-file "Z:$out/standin-url" >"$out/standin.log" 2>&1 &
standin_pid=$!
wait_for_file 60 "$out/standin-url" || fail "the stand-in did not start: $(cat "$out/standin.log")"
base_url="$(tr -d '\r\n' <"$out/standin-url")"
echo "stand-in at $base_url"

# Windows keeps curl.exe in its system folder; Wine has none, so it comes on PATH.
unset KAVO_PROGRAMDATA
KAVO_API_BASE_URL="$base_url" WINEPATH="Z:${curl_folder//\//\\}" setsid "$wine_run" "$prefix" "$app" >"$out/app.log" 2>&1 &
app_pid=$!

read -r window width height < <(probe find "KAVO AI" 60000) || fail "window not found"
echo "window $window content ${width}x${height}"
sleep 2 # the first frame

click() {
    # shellcheck disable=SC2046
    probe click "$window" $(point "$1") || fail "cannot click $1"
}

probe screenshot "$window" "Z:$out/login.bmp"
click email
probe type "$demo_email" || fail "cannot type"
click password
probe type "$demo_password" || fail "cannot type"
click login

token_file="$(echo "$prefix"/drive_c/users/*/AppData/Roaming)/.kavo_studio_companion/token_data.json"
wait_for_file 60 "$token_file" || fail "not signed in: no saved token"
echo "signed in"
sleep 3

# The signed-in window: the navigation row replaced the login form where the Preset Generator button is.
probe screenshot "$window" "Z:$out/signed_in.bmp"
python3 - "$out/login.bmp" "$out/signed_in.bmp" $(point presetGenerator) <<'PYTHON' || fail "no repaint after sign-in"
import struct, sys

def pixels(path):
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    return data[offset:], width, height

before, width, height = pixels(sys.argv[1])
after, _, _ = pixels(sys.argv[2])
x, y = int(sys.argv[3]), int(sys.argv[4])
changed = 0
for row in range(max(0, y - 10), min(height, y + 11)):
    stored = height - 1 - row  # bottom-up rows
    for column in range(max(0, x - 40), min(width, x + 41)):
        at = (stored * width + column) * 4
        if before[at:at + 3] != after[at:at + 3]:
            changed += 1
print(f"{changed} pixels changed around the Preset Generator button")
sys.exit(0 if changed > 100 else 1)
PYTHON

preset="$prefix/drive_c/ProgramData/Corvane/shared/preset/Kavo/full/User/AUTO/AUTO_A.yaml"
randomize_first_preset "$preset"
echo "preset written: C:\\ProgramData\\Corvane\\shared\\preset\\Kavo\\full\\User\\AUTO\\AUTO_A.yaml: $(head -n 1 "$preset")"
sleep 1
probe screenshot "$window" "Z:$out/first_run.bmp"

probe close "$window"
expect_clean_exit "$app_pid"
app_pid=""
