#!/usr/bin/env bash
# The sanitizer runs, apart from scripts/test.sh. Each mode builds the shared code and the test
# programs it runs once more, instrumented, in a folder of its own, and runs its tests under a
# virtual X server:
#
#   scripts/test_sanitized.sh [address]   AddressSanitizer and UndefinedBehaviorSanitizer, in
#       build-asan/: every test of the model (app_tests and midi_tests) and, of the rest, the
#       tests that read files or other outside input (damaged and hostile files, host states,
#       scans, fetched images, the audition's folder, the organiser's file view, tuning files),
#       the stored numbers of the Perform panel and the custom scales with the pads they play, a
#       bulk transfer cancelled mid-wait and patch conversions on several threads at once.
#   scripts/test_sanitized.sh thread      ThreadSanitizer, in build-tsan/: the engine's tests
#       that run threads (the arpeggiator's tick, the patch send thread, MIDI input, the slot
#       loader and the slot file writer). A race report fails its test.
#
# Each build is long: the shared code, the JUCE modules and the test programs are compiled
# again, and the plain build's cached objects do not serve. The address build was measured at
# about 220 CPU-minutes: close to two hours on two cores, half an hour on eight idle ones, far
# longer on a busy machine. The thread build compiles the same shared code but only two of the
# test programs. JOBS sets the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-address}"
jobs="${JOBS:-$(nproc)}"

case "$mode" in
address)
    dir=build-asan
    flags=(-DTONVANE_SANITIZE=ON)
    targets=(midi_tests derid_tests app_tests gui_tests program_tests)
    ;;
thread)
    dir=build-tsan
    flags=(-DTONVANE_SANITIZE_THREAD=ON)
    targets=(midi_tests derid_tests)
    ;;
*)
    echo "usage: $0 [address|thread]" >&2
    exit 2
    ;;
esac

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" \
    -DTONVANE_BUILD_TESTS=ON > "$dir-configure.log" 2>&1 || { cat "$dir-configure.log"; exit 1; }
rm -f "$dir-configure.log"
cmake --build "$dir" --target "${targets[@]}" -- -j"$jobs"
cd "$dir"

run() { xvfb-run -a -s "-screen 0 1280x800x24 -noreset" ctest --output-on-failure -j"$jobs" "$@"; }
status=0
if [ "$mode" = address ]; then
    # The derid, GUI and program tests that read files, stored settings or other outside input.
    files='Audition\.|PresetsUIFiles\.|PresetsUIButtons\.|PresetsUI\.|MainWindowPatch\.|SubPanelFavourites\.'
    files+='|Skin_Images_Test\.|DeridBankCommands\.|DeridZipBank\.|DeridMainWindow\.'
    files+='|DeridSysexProcessorStore\.FetchedNameField'
    files+='|BulkPresetTask\.|PresetsUIFetch\.CancelWakes'
    files+='|BrowserEdit\.TheFilesView'
    files+='|DeridImageConversion\.(ConversionsOnTwo|EncodesOfTyped|DecodesOnSeveral)'
    files+='|PerformRules\.|PerformControlsPanel\.|PerformControlsMapping\.|PerformControlsStorage\.'
    files+='|CustomScaleEditor\.|KeyboardPads\.|TuningFiles\.|TuningPage[A-Za-z]*\.'
    files+='|PerformControls\.|TuningProgram\.'

    run -L '^(app_tests|midi_tests)$' || status=1
    run -R "^($files)" || status=1
else
    threads='ArpRepeat[A-Za-z]*\.|MIDIProcessor[A-Za-z]*\.|MIDIPort[A-Za-z]*\.|PagedTable\.'
    threads+='|ControllerBindings\.|PresetLoaderTask\.|SlotFileWriter\.|DeridMIDIProcessor\.'
    TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}" run -R "^($threads)" || status=1
fi
exit $status
