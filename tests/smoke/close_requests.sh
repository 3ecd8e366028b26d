#!/usr/bin/env bash
# A close request, as a window manager sends it (WM_DELETE_WINDOW), must end the app with exit code 0
# within 5 s, reporting no fault, in every state the window can be in. Each row of the table is one
# state, brought about through real input in a fresh session. Where the state is a request under way,
# the row's stand-in holds that answer back (then answers it with status 503), and any other the row
# names; the close request goes out while the first waits.
#
#   close_requests.sh <app> <stand-in server> <window probe> <input driver> <layout probe> <out>
set -euo pipefail
app="$1" standin="$2" probe="$3" input="$4" layout_probe="$5" root_out="$6"
mkdir -p "$root_out"
source "$(dirname "$0")/app_session.sh"

close_limit_seconds=5

# Waits up to 30 s for a line of the app's log ($1) matching the pattern $2.
wait_for_log() {
    for _ in $(seq 1 300); do
        grep -qE "$2" "$1" && return 0
        sleep 0.1
    done
    fail "no log line matching '$2'"
}

# Signed out, the login form's "Login" with empty fields: an error dialog.
error_dialog() {
    click login
    sleep 1
}

# The Sync Tests page's "Data Export Notice".
export_notice() {
    sign_in
    click pill.syncTests
    sleep 1
    click sendResults
    sleep 1
}

# With the notice up, the disabled Player pill, then the Preset Generator (which opens its own
# first-visit notice); the close request follows 0.2 s after the last click.
page_switch() {
    export_notice
    click player
    sleep 0.3
    click pill.presetGenerator
    sleep 0.2
}

# The modal "v1.0 MIGRATION" window, with a row's check box focused.
migration_window() {
    sign_in
    click migration
    read -r migration _ _ < <("$probe" find "KAVO Migration Tool" 20000) || fail "the migration window did not open"
    sleep 1
    # The first row's check box: the table starts 171 pixels down the dialog, its check column is 30 wide.
    "$input" click "$migration" 30 183 || fail "cannot click the check box"
    sleep 1
}

# After sign-in the Home page fetches the AI usage on the message thread, which waits for the answer
# (the sign-in's own steps take 2 s of it).
usage_request() {
    sign_in
    wait_for_log "$out/app.log" "GET [^ ]*/api/v1/ai/chat/usage"
}

# The usage request holds the message thread while the hearing-test list's answer arrives on the API
# thread, 1 s late: the profile request that answer starts (the session's second) waits in the message
# queue behind the usage request and behind the window-system events the close request will bring, and
# starts once the quit is under way.
usage_then_profile() {
    sign_in
    wait_for_log "$out/app.log" "GET [^ ]*/api/v1/ai/chat/usage"
    wait_for_log "$out/standin.log" "GET /api/v1/hearing-test/test/[^ ]* -> "
    sleep 2
}

# The hearing-test list, fetched on the API thread after sign-in.
tests_request() {
    sign_in
    wait_for_log "$out/app.log" "GET [^ ]*/api/v1/hearing-test/test/"
    sleep 1
}

# A question on the KAVO AI page, answered on a worker thread.
ai_answer() {
    sign_in
    click pill.aiAssistant
    sleep 1
    click aiQuestion
    "$input" type "What does the limiter do?"
    click aiSend
    wait_for_log "$out/app.log" "POST [^ ]*/api/v1/ai/chat/ "
    sleep 1
}

# state                        | stand-in options: answers held back | steps
cases=(
    "error dialog                 ||error_dialog"
    "export notice                ||export_notice"
    "page switch                  ||page_switch"
    "migration window             ||migration_window"
    "usage request, answer in 4 s |--slow-answer GET,api/v1/ai/chat/usage,4000|usage_request"
    "usage request, answer in 20 s|--slow-answer GET,api/v1/ai/chat/usage,20000|usage_request"
    "usage, then queued profile   |--slow-answer GET,api/v1/ai/chat/usage,20000 --late-answer GET,api/v1/hearing-test/test/,1000 --slow-answer GET,api/v1/profile/,20000,2|usage_then_profile"
    "tests list request           |--slow-answer GET,api/v1/hearing-test/test/,20000|tests_request"
    "AI answer                    |--slow-answer POST,api/v1/ai/chat/,20000|ai_answer"
)

failed=()
for row in "${cases[@]}"; do
    IFS="|" read -r state slow steps <<<"$row"
    state="$(echo "$state" | xargs)"
    (
        out="$root_out/${state//[^A-Za-z0-9]/_}"
        mkdir -p "$out"
        work="$(mktemp -d)"
        trap session_cleanup EXIT
        read -r -a standin_options <<<"$slow"

        session_prepare
        add_old_product_files
        : >"$out/app.log"
        start_app "$out/app.log"
        "$steps"

        # A close signs nobody out: the saved sign-in stays as it was.
        [[ ! -e "$token_file" ]] || cp "$token_file" "$work/token-before-close"
        started=$(date +%s%N)
        "$probe" close "$window"
        expect_clean_exit "$close_limit_seconds" "$out/app.log"
        [[ ! -e "$work/token-before-close" ]] || cmp -s "$work/token-before-close" "$token_file" ||
            fail "the saved sign-in changed or went at the close"
        echo "$state: exit code 0, $(( ($(date +%s%N) - started) / 1000000 )) ms after the close request"
    ) || failed+=("$state")
done

if (( ${#failed[@]} > 0 )); then
    echo "FAIL: no clean exit within $close_limit_seconds s of the close request: ${failed[*]}" >&2
    exit 1
fi
echo "every state: exit code 0 within $close_limit_seconds s of the close request"
