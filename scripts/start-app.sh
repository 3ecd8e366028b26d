#!/usr/bin/env bash
# Starts a built app the way the run command does: installs the stand-in factory hearing profiles
# when none are there, and, unless KAVO_API_BASE_URL is set, starts the local stand-in account server
# on 127.0.0.1 (demo accounts, made-up data) and points the app at it; the stand-in stops when the app
# exits. Without a display the app runs under Xvfb.
#
#   scripts/start-app.sh <app binary> <stand-in server binary> [stand-in options...]
set -euo pipefail
cd "$(dirname "$0")/.."

app="$1"
standin="$2"
shift 2

if [[ -x scripts/install-standin-data.sh ]]; then
    bash scripts/install-standin-data.sh
fi

standin_pid=""
stop_standin() {
    if [[ -n "$standin_pid" ]]; then
        kill "$standin_pid" 2>/dev/null || true
        wait "$standin_pid" 2>/dev/null || true
        standin_pid=""
    fi
}

if [[ -z "${KAVO_API_BASE_URL:-}" ]]; then
    url_file="$(mktemp)"
    trap 'stop_standin; rm -f "$url_file"' EXIT
    trap 'exit 130' INT TERM
    "$standin" --url-file "$url_file" "$@" &
    standin_pid=$!
    for _ in $(seq 100); do
        [[ -s "$url_file" ]] && break
        if ! kill -0 "$standin_pid" 2>/dev/null; then
            echo "The stand-in account server did not start" >&2
            exit 1
        fi
        sleep 0.1
    done
    if [[ ! -s "$url_file" ]]; then
        echo "The stand-in account server did not report its address" >&2
        exit 1
    fi
    KAVO_API_BASE_URL="$(head -n 1 "$url_file")"
    export KAVO_API_BASE_URL
fi

status=0
if [[ -z "${DISPLAY:-}" ]]; then
    echo "No display: starting under Xvfb"
    xvfb-run -a -s "-screen 0 1280x1024x24" "$app" || status=$?
else
    "$app" || status=$?
fi
exit "$status"
