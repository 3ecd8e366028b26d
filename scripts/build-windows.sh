#!/usr/bin/env bash
# Builds the Windows x64 version of the app with MinGW-w64, cross-compiled on this Debian machine:
# build/win/KavoAI.exe, one self-contained file with its icon, version information and manifest.
#   bash scripts/build-windows.sh        the app alone
#   bash scripts/build-windows.sh all    the core library, the app and the test programs (scripts/test.sh
#                                        runs those under Wine)
# zlib, libpng and libjpeg for Windows are built once from Debian's source packages into a cache folder
# (scripts/windows-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
source scripts/build-env.sh

export KAVO_WIN_DEPS="${KAVO_WIN_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/kavo/win-deps}"
bash scripts/windows-deps.sh

kavo_configure . build/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DKAVO_WIN_DEPS="$KAVO_WIN_DEPS"

if [[ "${1:-}" == all ]]; then
    cmake --build build/win -j"$(nproc)"
else
    cmake --build build/win -j"$(nproc)" --target KavoAI
fi
echo "Built: $PWD/build/win/KavoAI.exe"
