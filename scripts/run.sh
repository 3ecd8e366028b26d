#!/usr/bin/env bash
# Sets up the machine, builds the app (Release) and starts it. Without a display it runs under Xvfb.
# Unless KAVO_API_BASE_URL is set, it first starts the local stand-in account server on 127.0.0.1
# (demo accounts, made-up data) and points the app at it; the stand-in stops when the app exits.
# Arguments go to the stand-in, e.g. "--two-factor sms" makes the demo account ask for a code.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
source scripts/build-env.sh

kavo_configure . build/release -DCMAKE_BUILD_TYPE=Release -DKAVO_BUILD_TESTS=OFF -DKAVO_BUILD_BENCHMARKS=OFF
cmake --build build/release --target KavoAI kavo_standin_server -j"$(nproc)"

exec bash scripts/start-app.sh build/release/KavoAI build/release/tests/standin/kavo_standin_server "$@"
