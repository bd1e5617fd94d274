#!/usr/bin/env bash
# Builds Thornvale, writes the sample data beside the executable and starts the game on it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
"$build/tools/mkdata/mkdata" all "$build/src"
cd "$build/src" && exec ./thornvale
