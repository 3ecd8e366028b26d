# Steps of the first-run smoke tests that do not depend on the platform (sourced, not run, by
# first_run.sh and first_run_windows.sh). The caller defines fail (which ends the test) and click (which
# clicks a named control), and sets layout_file to the layout probe's output.

# Waits up to $1 seconds for the file $2.
wait_for_file() {
    for _ in $(seq 1 $(($1 * 10))); do
        [[ -e "$2" ]] && return 0
        sleep 0.1
    done
    return 1
}

# The window-relative "x y" of the control named $1.
point() {
    local line
    line="$(grep "^$1 " "$layout_file")" || fail "no position for $1"
    echo "${line#* }"
}

# Opens the Preset Generator, accepts its first-visit notice and randomizes; the preset file $1 must
# appear.
randomize_first_preset() {
    click presetGenerator
    sleep 2
    click noticeAgree
    sleep 2
    click randomize
    wait_for_file 120 "$1" || fail "AUTO_A.yaml was not written"
}
