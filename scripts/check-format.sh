#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what clang-format (repo .clang-format) makes of
# it, and names the files. Fix with: clang-format -i <file>
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -d '' files < <(find Source tests bench Resources fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if ! report="$(clang-format --dry-run --Werror "${files[@]}" 2>&1)"; then
    differing="$(grep -oE '^[^:]+:[0-9]+:[0-9]+: (error|warning)' <<<"$report" | cut -d: -f1 | sort -u || true)"
    echo "clang-format differs for:"
    sed 's/^/  /' <<<"${differing:-$report}"
    exit 1
fi
echo "clang-format: ${#files[@]} files formatted"
