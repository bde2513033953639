#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs,
# under a virtual X server, every test of the model (app_tests and midi_tests), and of the rest
# the tests that read files or other outside input (damaged and hostile files, host states,
# scans, fetched images, the audition's folder, the organiser's file view), a bulk transfer
# cancelled mid-wait and patch conversions on several threads at once. Not part of scripts/test.sh: on a 2-core machine the
# extra build of the shared code takes about a quarter of an hour. JOBS sets the parallel jobs
# (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONVANE_SANITIZE=ON \
    -DTONVANE_BUILD_TESTS=ON > build-asan-configure.log 2>&1 || { cat build-asan-configure.log; exit 1; }
rm -f build-asan-configure.log
cmake --build build-asan --target midi_tests derid_tests app_tests gui_tests program_tests -- -j"$jobs"
cd build-asan

# The derid, GUI and program tests that read files or other outside input.
files='Audition\.|PresetsUIFiles\.|PresetsUIButtons\.|PresetsUI\.|MainWindowPatch\.|SubPanelFavourites\.'
files+='|Skin_Images_Test\.|DeridBankCommands\.|DeridZipBank\.|DeridMainWindow\.'
files+='|DeridSysexProcessorStore\.FetchedNameField'
files+='|BulkPresetTask\.|PresetsUIFetch\.CancelWakes'
files+='|BrowserEdit\.TheFilesView'
files+='|DeridImageConversion\.(ConversionsOnTwo|EncodesOfTyped|DecodesOnSeveral)'
# A tuning dump from the MIDI input thread, applied on the message thread (also in midi_tests).
files+='|SysexIncoming\.ATuningDumpFromTheInputThread'

run() { xvfb-run -a -s "-screen 0 1280x800x24 -noreset" ctest --output-on-failure -j"$jobs" "$@"; }
status=0
run -L '^(app_tests|midi_tests)$' || status=1
run -R "^($files)" || status=1
exit $status
