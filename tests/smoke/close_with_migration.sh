#!/usr/bin/env bash
# Closing the main window while the modal "v1.0 MIGRATION" window is open with a row's check box
# focused: the app must close the migration window first and exit with code 0, reporting no fault.
#
#   close_with_migration.sh <app> <stand-in server> <window probe> <input driver> <layout probe> <out>
set -euo pipefail
app="$1" standin="$2" probe="$3" input="$4" layout_probe="$5" out="$6"
mkdir -p "$out"
work="$(mktemp -d)"
source "$(dirname "$0")/app_session.sh"
trap session_cleanup EXIT

session_prepare
add_old_product_files
: >"$out/app.log"
start_app "$out/app.log"
sign_in

click migration
read -r migration _ _ < <("$probe" find "KAVO Migration Tool" 20000) || fail "the migration window did not open"
sleep 1
# The first row's check box: the table starts 171 pixels down the dialog, its check column is 30 wide.
"$input" click "$migration" 30 183 || fail "cannot click the check box"
sleep 1
"$probe" screenshot "$migration" "$out/migration.png" || true

"$probe" close "$window"
expect_clean_exit 60 "$out/app.log"
echo "closed with the migration window open: exit code 0"
