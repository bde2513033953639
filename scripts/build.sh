#!/usr/bin/env bash
# Configures and builds into build/ (the JUCE modules are compiled once, into one library).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" > build-configure.log 2>&1 || { cat build-configure.log; exit 1; }
rm -f build-configure.log
cmake --build build -- -j"$(nproc)"
