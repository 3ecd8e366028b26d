# Sourced by the test command: X displays for GUI test cases that run side by side.
#
# start_test_displays <count> <folder>
#   Starts <count> Xvfb displays (24-bit, 1280 x 1024), each through xvfb-run, which picks a free display
#   number. Their cookies go into one authority file that XAUTHORITY then names, and <folder>/pool holds
#   one file per display, named by its number: KAVO_TEST_DISPLAY_POOL names that folder, and each test
#   process takes a display no other one holds (tests/support/TestMain.cpp). DISPLAY is the first.
# stop_test_displays
#   Ends them: each holder ends, and its xvfb-run stops the server and removes its files.
test_display_holders=()
test_display_runners=()
test_display_servers=()

start_test_displays() {
    local count="$1" folder="$2" index
    mkdir -p "$folder"
    export XAUTHORITY="$folder/Xauthority"
    : >"$XAUTHORITY"
    rm -rf "$folder/pool"
    mkdir -p "$folder/pool"
    for ((index = 0; index < count; index++)); do
        local ready="$folder/display-$index"
        rm -f "$ready"
        # The child writes its display and authority file once the server answers, then holds it open.
        xvfb-run -a -s "-screen 0 1280x1024x24" \
            bash -c 'echo "$DISPLAY $XAUTHORITY $$" >"$1.tmp" && mv "$1.tmp" "$1" && exec sleep infinity' _ "$ready" \
            >/dev/null 2>&1 &
        test_display_runners+=("$!")
        local waited=0
        until [[ -s "$ready" ]]; do
            if ((waited++ > 300)) || ! kill -0 "$!" 2>/dev/null; then
                echo "Could not start test display $index" >&2
                return 1
            fi
            sleep 0.1
        done
        local display authority holder
        read -r display authority holder <"$ready"
        test_display_holders+=("$holder")
        # The server's process, from the lock file it holds for its display.
        local server
        read -r server <"/tmp/.X${display#:}-lock"
        test_display_servers+=("$server:${display#:}")
        xauth -f "$authority" nextract - "$display" | xauth -f "$XAUTHORITY" nmerge -
        : >"$folder/pool/${display#:}"
        ((index > 0)) || export DISPLAY="$display"
    done
    export KAVO_TEST_DISPLAY_POOL="$folder/pool"
}

stop_test_displays() {
    local pid
    for pid in "${test_display_holders[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${test_display_runners[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    # A server that was resetting (its last client had just gone) when xvfb-run asked it to end can
    # miss the request and outlive its xvfb-run.
    local server
    for server in "${test_display_servers[@]}"; do
        end_leftover_display_server "${server%%:*}" "${server#*:}"
    done
    test_display_holders=()
    test_display_runners=()
    test_display_servers=()
}

# end_leftover_display_server <pid> <display number>: asks the server to end until it has, for 5 s at
# most, then kills it and removes its lock and socket.
end_leftover_display_server() {
    local pid="$1" number="$2" tries
    for ((tries = 0; tries < 50; tries++)); do
        display_server_running "$pid" || return 0
        kill "$pid" 2>/dev/null || true
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    rm -f "/tmp/.X$number-lock" "/tmp/.X11-unix/X$number"
}

display_server_running() {
    local status
    status="$(ps -o stat=,comm= -p "$1" 2>/dev/null)" || return 1
    [[ "$status" != Z* && "$status" == *Xvfb ]]
}
