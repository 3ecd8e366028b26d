#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix, which is made on first use:
#   wine-run.sh [--own-display] <prefix folder> <program.exe> [arguments...]
# The exit code is the program's; its standard output and error come out together once it has ended.
# Run every program of one prefix with the same DISPLAY, or end the prefix's Wine server in between
# (`wineserver -k`): a server started without a display serves later runs without one.
# --own-display: the program gets an X server of its own (Xvfb), and the prefix's Wine server is ended
# with it; programs run this way, each with its own prefix, can run beside each other.
set -euo pipefail

own_display=false
if [[ "${1:-}" == --own-display ]]; then
    own_display=true
    shift
fi

prefix="$1"
shift

export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
# No .NET or HTML engine is installed into the prefix: nothing here needs them, and asking would stall.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

cleanup=()
trap 'for step in "${cleanup[@]}"; do eval "$step"; done' EXIT
if $own_display; then
    display_file="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    cleanup+=("kill $xvfb_pid 2>/dev/null || true" "rm -f '$display_file'")
    for _ in $(seq 1 100); do
        [[ -s "$display_file" ]] && break
        sleep 0.1
    done
    [[ -s "$display_file" ]] || { echo "wine-run.sh: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(head -n 1 "$display_file")"
    # Runs before the X server is ended (the steps run in order): Wine's server and helpers go first.
    cleanup=("\"$wineserver\" -k 2>/dev/null || true" "${cleanup[@]}")
fi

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
cleanup+=("rm -f '$output'")
status=0
"$wine" "$@" >"$output" 2>&1 </dev/null || status=$?
cat "$output"
exit "$status"
