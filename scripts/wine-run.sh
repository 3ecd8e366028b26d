#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix, which is made on first use:
#   wine-run.sh <prefix folder> <program.exe> [arguments...]
# The exit code is the program's; its standard output and error come out together once it has ended.
# Run every program of one prefix with the same DISPLAY, or end the prefix's Wine server in between
# (`wineserver -k`): a server started without a display serves later runs without one.
set -euo pipefail

prefix="$1"
shift

export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
# No .NET or HTML engine is installed into the prefix: nothing here needs them, and asking would stall.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

ready="$prefix/.kavo-ready-1"
if [[ ! -f "$ready" ]]; then
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [[ ! -f "$ready" ]]; then
            "$wine" wineboot --init >/dev/null 2>&1
            # Xvfb has no window manager, and Wine waits for one to confirm each of its windows that is
            # hidden (seconds per dialog): Wine places the windows itself instead.
            "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
            "$wineserver" --wait
            touch "$ready"
        fi
    ) 9>"$prefix.lock"
fi

# The program's output goes through a file: Wine may leave a helper process behind (the console host of a
# console program that was terminated), which would otherwise hold the caller's pipe open after the
# program has ended.
output="$(mktemp)"
trap 'rm -f "$output"' EXIT
status=0
"$wine" "$@" >"$output" 2>&1 </dev/null || status=$?
cat "$output"
exit "$status"
