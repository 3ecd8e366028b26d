# The end of a smoke test that closes the app's window (sourced, not run). The caller defines fail,
# which ends the test.

# After a close request: the app process $1 must end within 30 s, with exit code 0.
expect_clean_exit() {
    local code
    for _ in $(seq 1 300); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$1" 2>/dev/null && fail "the app did not exit after close"
    set +e
    wait "$1"
    code=$?
    set -e
    echo "exit code $code"
    [[ "$code" == 0 ]] || fail "exit code $code"
}
