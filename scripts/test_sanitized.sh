#!/usr/bin/env bash
# Builds the MIDI engine's tests with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs them under a virtual X server. Not part of scripts/test.sh: on a 2-core
# machine the extra build of the shared code takes about a quarter of an hour.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONVANE_SANITIZE=ON \
    -DTONVANE_BUILD_TESTS=ON > build-asan-configure.log 2>&1 || { cat build-asan-configure.log; exit 1; }
rm -f build-asan-configure.log
cmake --build build-asan --target midi_tests -- -j"$(nproc)"
cd build-asan
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" \
    ctest --output-on-failure -j"$(nproc)" -R "^(MIDI|Controller|PagedTable)"
