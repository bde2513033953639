#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh -DTONVANE_BUILD_TESTS=OFF
exec build/TonvaneDerid_artefacts/Release/Standalone/Tonvane-Derid "$@"
