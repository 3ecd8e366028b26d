#!/usr/bin/env bash
# The stand-in program as the run command uses it: it reports its address through --url-file, answers
# the demo account's sign-in on loopback, ends cleanly on SIGTERM, and with --two-factor makes the demo
# account ask for a code by the given road, printing the code it "sent".
set -euo pipefail
program="$1"
work="$(mktemp -d)"
pid=""
trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "$*"; cat "$work/output.txt"; exit 1; }

# Starts the program with the given options; sets pid and url.
start() {
    rm -f "$work/url"
    "$program" --url-file "$work/url" "$@" > "$work/output.txt" &
    pid=$!
    for _ in $(seq 100); do [[ -s "$work/url" ]] && break; sleep 0.1; done
    url="$(head -n 1 "$work/url")"
    [[ "$url" =~ ^http://127\.0\.0\.1:[0-9]+/$ ]] || fail "unexpected address: $url"
}

stop() {
    kill -TERM "$pid"
    wait "$pid" || fail "the stand-in did not end cleanly"
    pid=""
    head -n 1 "$work/output.txt" | grep -qx "$url" || fail "first line is not the address"
}

# post <path> <body> [bearer token]: prints the answer.
post() {
    printf '%s' "$2" > "$work/body.json"
    local auth=()
    [[ -n "${3:-}" ]] && auth=(-H "Authorization: Bearer $3")
    curl -s -X POST "${url}$1" -H "Content-Type: application/json" "${auth[@]}" -d @"$work/body.json"
}

# field <name> <answer>: the text value of one key of a flat JSON answer.
field() { sed -n "s/.*\"$1\": *\"\\([^\"]*\\)\".*/\\1/p" <<< "$2"; }

login='{"email":"demo@kavo.example","password":"KavoDemo1"}'
sendCode=api/v1/authentication/two-factor-authentication/login-send-code/
verify=api/v1/authentication/two-factor-authentication/verify-code/

start
answer="$(post api/v1/authentication/auth/login/ "$login")"
[[ -n "$(field token "$answer")" ]] || fail "no token for the demo account: $answer"
[[ -z "$(field two_factor_auth_contact_type "$answer")" ]] || fail "the demo account asks for a code: $answer"
stop
grep -q "POST /api/v1/authentication/auth/login/ -> 200" "$work/output.txt" || fail "request not printed"

# road, the contact type the login answer names (empty on the legacy roads), the code's route.
while IFS="|" read -r road contactType sentBy; do
    start --two-factor "$road"
    answer="$(post api/v1/authentication/auth/login/ "$login")"
    [[ "$(field two_factor_auth_contact_type "$answer")" == "$contactType" ]] || fail "$road: $answer"
    pending="$(field token "$answer")$(field temp_token "$answer")"
    [[ "$road" == legacy* ]] && { [[ "$answer" == *'"detail": "Two factor'* ]] || fail "$road: $answer"; }

    codeAnswer="$(post "$sendCode" '{"email":"demo@kavo.example"}')"
    [[ -n "$(field message "$codeAnswer")" ]] || fail "$road: no code sent: $codeAnswer"
    [[ -n "$(field temp_token "$codeAnswer")" ]] && pending="$(field temp_token "$codeAnswer")"
    [[ -n "$pending" ]] || fail "$road: no temporary token"

    for _ in $(seq 50); do grep -q "Two-factor code for demo@kavo.example" "$work/output.txt" && break; sleep 0.1; done
    line="$(grep "Two-factor code for demo@kavo.example" "$work/output.txt")" || fail "$road: code not printed"
    [[ "$line" == *"($sentBy"* ]] || fail "$road: $line"
    code="${line##*: }"
    [[ "$code" =~ ^[0-9]{6}$ ]] || fail "$road: code '$code'"

    wrong="$(printf '%06d' $(((10#$code + 1) % 1000000)))"
    refused="$(post "$verify" "{\"email\":\"demo@kavo.example\",\"verification_code\":\"$wrong\"}" "$pending")"
    [[ -n "$(field detail "$refused")" ]] || fail "$road: a wrong code was not refused: $refused"
    verified="$(post "$verify" "{\"email\":\"demo@kavo.example\",\"verification_code\":\"$code\"}" "$pending")"
    [[ -n "$(field token "$verified")" ]] || fail "$road: the code did not verify: $verified"
    stop
done <<'ROADS'
email|email|e-mail
sms|sms|SMS
legacy||e-mail
legacy-no-temp-token||e-mail
ROADS
echo "stand-in program OK"
