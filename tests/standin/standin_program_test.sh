#!/usr/bin/env bash
# The stand-in program as the run command uses it: it reports its address through --url-file, answers
# the demo account's sign-in on loopback, and ends cleanly on SIGTERM.
set -euo pipefail
program="$1"
work="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

"$program" --url-file "$work/url" > "$work/output.txt" &
pid=$!
for _ in $(seq 100); do [[ -s "$work/url" ]] && break; sleep 0.1; done
url="$(head -n 1 "$work/url")"
[[ "$url" =~ ^http://127\.0\.0\.1:[0-9]+/$ ]] || { echo "unexpected address: $url"; exit 1; }

printf '%s' '{"email":"demo@kavo.example","password":"KavoDemo1"}' > "$work/body.json"
answer="$(curl -s -X POST "${url}api/v1/authentication/auth/login/" -H "Content-Type: application/json" \
    -d @"$work/body.json")"
[[ "$answer" == *'"token": "'* ]] || { echo "no token for the demo account: $answer"; exit 1; }

kill -TERM "$pid"
wait "$pid" || { echo "the stand-in did not end cleanly"; exit 1; }
head -n 1 "$work/output.txt" | grep -qx "$url" || { echo "first line is not the address"; cat "$work/output.txt"; exit 1; }
grep -q "POST /api/v1/authentication/auth/login/ -> 200" "$work/output.txt"
echo "stand-in program OK"
