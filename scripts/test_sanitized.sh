#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs,
# under a virtual X server, the MIDI engine's tests and the tests of hostile input (files, host
# states, scans, fetched images, start-up files), a bulk transfer cancelled mid-wait and patch
# conversions on several threads at once. Not part of scripts/test.sh: on a 2-core
# machine the extra build of the shared code takes about a quarter of an hour. JOBS sets the
# parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONVANE_SANITIZE=ON \
    -DTONVANE_BUILD_TESTS=ON > build-asan-configure.log 2>&1 || { cat build-asan-configure.log; exit 1; }
rm -f build-asan-configure.log
cmake --build build-asan --target midi_tests derid_tests app_tests gui_tests -- -j"$jobs"
cd build-asan
hostile='XmlInput|HostileFiles|SysexBuffer|PresetsXml\.HostileOrOversized|SynthSeqData'
hostile+='|BrowserDB\.(HostileFiles|SysexFilesNeed|UnreadableIndex)|DeridZipBank\.HostileFiles'
hostile+='|DeridSysexProcessorStore\.FetchedNameField|PluginState\.HostileHostState'
hostile+='|ApplicationStart\.(UnreadableFiles|StorageThatCannot)'
hostile+='|BulkPresetTask\.|PresetsUIFetch\.CancelWakes'
hostile+='|DeridImageConversion\.(ConversionsOnTwo|EncodesOfTyped|DecodesOnSeveral)'
exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" \
    ctest --output-on-failure -j"$jobs" -R "^(MIDI|Controller|PagedTable|$hostile)"
