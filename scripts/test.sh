#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite under a virtual
# X server. The output ends with ctest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh -DTONVANE_BUILD_TESTS=ON
cd build
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" ctest --output-on-failure -j"$(nproc)"
