#!/usr/bin/env bash
# Starts the Windows build of the application under Wine, finds its "KAVO AI" window, checks the
# 800 x 720 content, saves a picture of it, checks the shared folder tree it makes below C:\ProgramData in
# the Wine prefix, closes the window as its close button would and expects exit code 0. First it checks
# the executable's icon groups, version block and manifest.
#   app_smoke_windows.sh <wine-run.sh> <prefix> <KavoAI.exe> <kavo_window_probe.exe> <output folder>
set -euo pipefail
source "$(dirname "$0")/app_exit.sh"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

wine_run="$1"
prefix="$2"
app="$3"
probe="$4"
out="$5"
mkdir -p "$out"

# The app must find C:\ProgramData itself: no folder set from outside.
unset KAVO_PROGRAMDATA KAVO_API_BASE_URL

probe() { "$wine_run" "$prefix" "$probe" "$@" | tr -d '\r'; }

# The executable's platform metadata (this also makes the prefix when it is new).
probe resources "Z:$app"

# The shared tree must be the app's own doing.
shared="$prefix/drive_c/ProgramData/Corvane/shared"
rm -rf "$prefix/drive_c/ProgramData/Corvane"

"$wine_run" "$prefix" "$app" >"$out/app.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

read -r window width height < <(probe find "KAVO AI" 60000)
echo "window $window content ${width}x${height}"
if [[ "$width" != 800 || "$height" != 720 ]]; then
    echo "FAIL: expected 800x720 content" >&2
    exit 1
fi

sleep 1 # let the first paint finish
probe screenshot "$window" "Z:$out/app_window.bmp"
echo "screenshot: $out/app_window.bmp"

for folder in lib/profile/Server/account lib/profile/User/Default preset/Kavo/full/User/AUTO preset/Eq preset/Limiter; do
    if [[ ! -d "$shared/$folder" ]]; then
        echo "FAIL: C:\\ProgramData\\Corvane\\shared\\${folder//\//\\} was not made" >&2
        exit 1
    fi
done
echo "shared folder tree made below C:\\ProgramData\\Corvane\\shared"

probe close "$window"
expect_clean_exit "$pid"
