# Shared steps of the real-app tests that sign in (sourced, not run): a stand-in account server on
# loopback, throw-away user folders, the app started and found on the X display, the demo sign-in
# through real input events, and a close request with the app's exit checked.
#
# The sourcing script sets: app, standin, probe, input, layout_probe, out, work (an empty folder), and
# may set standin_options (an array of further options for the stand-in server).

demo_email="demo@kavo.example"
demo_password="KavoDemo1"
# What a sanitizer, the framework or the C++ runtime writes when something went wrong.
fault_pattern="ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|pure virtual method called|JUCE Assertion failure|terminate called"

app_pid=""
standin_pid=""
ATOMS_PID=""

session_cleanup() {
    [[ -n "$app_pid" ]] && kill -9 "$app_pid" 2>/dev/null || true
    [[ -n "$standin_pid" ]] && kill "$standin_pid" 2>/dev/null || true
    if [[ -n "$ATOMS_PID" ]]; then
        kill -9 "$ATOMS_PID" 2>/dev/null || true
        wait "$ATOMS_PID" 2>/dev/null || true
    fi
    rm -rf "$work"
}

fail() {
    echo "FAIL: $*" >&2
    if [[ -n "${window:-}" ]]; then
        "$probe" screenshot "$window" "$out/failure.png" 2>/dev/null && echo "screenshot: $out/failure.png" >&2
    fi
    exit 1
}

# Throw-away user folders, the window-manager atoms, the control positions and the stand-in server.
session_prepare() {
    mkdir -p "$work/probe/home" "$work/probe/programdata" "$work/probe/tmp" "$work/home" "$work/programdata" "$work/tmp"
    HOME="$work/probe/home" XDG_CONFIG_HOME="$work/probe/home/.config" KAVO_PROGRAMDATA="$work/probe/programdata" \
        TMPDIR="$work/probe/tmp" "$layout_probe" >"$work/layout.txt"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" KAVO_PROGRAMDATA="$work/programdata" TMPDIR="$work/tmp"
    token_file="$XDG_CONFIG_HOME/.kavo_studio_companion/token_data.json"
    # Web links open nothing here: the browser the app starts is a stub.
    mkdir -p "$work/bin"
    printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
    chmod +x "$work/bin/xdg-open"
    export PATH="$work/bin:$PATH"

    coproc ATOMS { exec "$probe" prepare; }
    read -r _ <&"${ATOMS[0]}"

    "$standin" --url-file "$work/standin-url" ${standin_options[@]+"${standin_options[@]}"} >"$out/standin.log" 2>&1 &
    standin_pid=$!
    for _ in $(seq 100); do
        [[ -s "$work/standin-url" ]] && break
        sleep 0.1
    done
    [[ -s "$work/standin-url" ]] || fail "the stand-in account server did not start"
    KAVO_API_BASE_URL="$(head -n 1 "$work/standin-url")"
    export KAVO_API_BASE_URL
}

point() {
    local line
    line="$(grep "^$1 " "$work/layout.txt")" || fail "no position for $1"
    echo "${line#* }"
}

click() {
    # shellcheck disable=SC2046
    "$input" click "$window" $(point "$1") || fail "cannot click $1"
}

# Old-product files, so that "v1.0 MIGRATION" has rows to show.
add_old_product_files() {
    local folder="$KAVO_PROGRAMDATA/Corvane/product/KAVO/preset/full/User"
    mkdir -p "$folder"
    for name in Warm Bright Speech; do
        printf 'name: %s\n' "$name" >"$folder/$name.yaml"
    done
}

# Starts the app (its log to $1) and sets window to its main window.
start_app() {
    "$app" >>"$1" 2>&1 &
    app_pid=$!
    local previous=""
    window=""
    for _ in $(seq 1 30); do
        read -r window _ _ < <("$probe" find "KAVO AI" 60000) || fail "window not found"
        [[ "$window" == "$previous" ]] && break
        previous="$window"
        sleep 1
    done
}

# Signs in with the demo account unless the saved token already did. A loaded machine may still be
# building the window's content when the first clicks arrive, so the form is filled again if needed.
sign_in() {
    [[ -s "$token_file" ]] && { sleep 2; return 0; }
    for _ in 1 2 3; do
        click email
        "$input" key Control_L+a
        "$input" type "$demo_email"
        click password
        "$input" key Control_L+a
        "$input" type "$demo_password"
        click login
        for _ in $(seq 1 200); do
            [[ -s "$token_file" ]] && { sleep 2; return 0; }
            sleep 0.1
        done
    done
    fail "not signed in: no saved token"
}

# Waits up to $1 seconds for the app to exit after a close request and checks its exit code (0) and
# its log ($2) for faults.
expect_clean_exit() {
    for _ in $(seq 1 $(($1 * 10))); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$app_pid" 2>/dev/null; then
        if command -v gdb >/dev/null; then
            gdb -p "$app_pid" -batch -ex "thread apply all bt" >"$out/stacks-at-close.txt" 2>&1 || true
            echo "the app's threads: $out/stacks-at-close.txt" >&2
        fi
        fail "the app did not exit within $1 s of the close request"
    fi
    local code=0
    wait "$app_pid" || code=$?
    app_pid=""
    if grep -E "$fault_pattern" "$2" >&2; then
        fail "the app reported a fault (log: $2)"
    fi
    [[ "$code" == 0 ]] || fail "the app exited with code $code (log: $2)"
}
