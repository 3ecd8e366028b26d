/*
 * Writes a POSIX shell script named curl into a folder and marks it executable, so a PATH lookup
 * of curl runs it. The script keeps its state in calls/ beside itself, raising calls/count once
 * per run and naming every record with that number.
 */
#include "support/FakeCurlProgram.h"

namespace testsupport
{
namespace
{
const char* script = R"sh(#!/bin/sh
dir="$(dirname "$0")/calls"
n=$(( $(cat "$dir/count" 2>/dev/null || echo 0) + 1 ))
echo "$n" > "$dir/count"
printf '%s\n' "$@" > "$dir/args.$n"
out=""
status=""
prev=""
for a in "$@"; do
    case "$prev" in
        -o) out="$a" ;;
        -w) status=yes ;;
        -H) case "$a" in
                @*) cat "${a#@}" > "$dir/headers.$n"; stat -c %a "${a#@}" > "$dir/headers-mode.$n" ;;
            esac ;;
        -d) cat "${a#@}" > "$dir/body.$n"; stat -c %a "${a#@}" > "$dir/body-mode.$n" ;;
    esac
    prev="$a"
done
[ -f "$dir/delay" ] && sleep "$(cat "$dir/delay")"
if [ -f "$dir/answer" ]; then
    if [ -n "$out" ]; then cat "$dir/answer" > "$out"; else cat "$dir/answer"; fi
fi
[ -n "$status" ] && cat "$dir/status"
exit "$(cat "$dir/exit")"
)sh";
} // namespace

void installFakeCurlProgram(const juce::File& folder)
{
    const auto program = folder.getChildFile("curl");
    // Line ends are forced to LF so that sh reads the script unchanged.
    program.replaceWithText(script, false, false, "\n");
    program.setExecutePermission(true);
}
} // namespace testsupport
