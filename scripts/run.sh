#!/usr/bin/env bash
# Sets up the machine, builds the app (Release) and starts it. Without a display it runs under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKAVO_BUILD_TESTS=OFF -DKAVO_BUILD_BENCHMARKS=OFF
cmake --build build/release --target KavoAI -j"$(nproc)"

if [[ -x scripts/install-standin-data.sh ]]; then
    bash scripts/install-standin-data.sh
fi

if [[ -z "${DISPLAY:-}" ]]; then
    echo "No display: starting under Xvfb"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" build/release/KavoAI
fi
exec build/release/KavoAI
