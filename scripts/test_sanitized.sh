#!/usr/bin/env bash
# The sanitizer runs, apart from scripts/test.sh. Each mode builds the shared code once more,
# instrumented, in a folder of its own, and of the tests only the files it runs (as the
# executables chosen_tests and chosen_program_tests), then runs them under a virtual X server:
#
#   scripts/test_sanitized.sh [address] [FILE...]   AddressSanitizer and
#       UndefinedBehaviorSanitizer, in build-asan/: the Perform panel's stored ranges and banks,
#       the custom scales with the editor and the pads that play them, the tuning files (their
#       text decoded within their bytes) and the tuning page, each also as the program runs them.
#   scripts/test_sanitized.sh thread [FILE...]      ThreadSanitizer, in build-tsan/: the
#       engine's tests that run threads (the arpeggiator's tick, the patch send thread, MIDI
#       input with the tuning dumps it receives, the slot loader and the slot file writer), and
#       program tests whose patches are fetched from the synth on the MIDI input thread (every
#       start's fetch, a plug-in's editor closed while a fetched patch lands). A race report
#       fails its test.
#
# FILE: test files below tests/ (e.g. midi/files/HostileFilesTest.cpp) run instead of the
# mode's own list. The shared code and the JUCE modules are compiled again for each mode (the
# plain build's cached objects do not serve; a second run of the same mode is served by
# ccache). JOBS sets the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-address}"
[ $# -gt 0 ] && shift
jobs="${JOBS:-$(nproc)}"

case "$mode" in
address)
    dir=build-asan
    flags=(-DTONVANE_SANITIZE=ON)
    files=(gui/perform/PerformControlsTest.cpp program/PerformControlsTest.cpp
           app/CustomScalesTest.cpp gui/keyboard/CustomScaleTest.cpp gui/keyboard/KeyboardRulesTest.cpp
           midi/files/TuningFormatsTest.cpp gui/keyboard/TuningFilesTest.cpp gui/keyboard/TuningPageTest.cpp
           gui/keyboard/TuningTest.cpp program/TuningTest.cpp)
    ;;
thread)
    dir=build-tsan
    flags=(-DTONVANE_SANITIZE_THREAD=ON)
    files=(midi/engine/ArpRepeatTest.cpp midi/engine/ControllerBindingsTest.cpp
           midi/engine/MIDIPortTest.cpp midi/engine/MIDIProcessorInputTest.cpp
           midi/engine/MIDIProcessorOutputTest.cpp midi/engine/MIDIProcessorTest.cpp
           midi/engine/PagedTableTest.cpp midi/files/PresetLoaderTaskTest.cpp
           midi/files/SlotFileWriterTest.cpp midi/sysex/SysexProcessorIncomingTest.cpp
           derid/DeridMIDIProcessorTest.cpp
           program/ProgramStartTest.cpp program/XYPadTest.cpp program/StatusBarTest.cpp
           program/PluginEditorTest.cpp)
    ;;
*)
    echo "usage: $0 [address|thread] [test file below tests/ ...]" >&2
    exit 2
    ;;
esac
[ $# -gt 0 ] && files=("$@")

targets=()
for f in "${files[@]}"; do
    [ -f "tests/$f" ] || { echo "no test file tests/$f" >&2; exit 2; }
    case "$f" in
    program/*) targets+=(chosen_program_tests) ;;
    *) targets+=(chosen_tests) ;;
    esac
done
mapfile -t targets < <(printf '%s\n' "${targets[@]}" | sort -u)
chosen=$(IFS=';'; echo "${files[*]}")

# Line tables are all the reports need; full debug information would take gigabytes.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
    -DTONVANE_BUILD_TESTS=ON "-DTONVANE_CHOSEN_TESTS=$chosen" > "$dir-configure.log" 2>&1 ||
    { cat "$dir-configure.log"; exit 1; }
rm -f "$dir-configure.log"
cmake --build "$dir" --target "${targets[@]}" -- -j"$jobs"
cd "$dir"

labels=$(IFS='|'; echo "${targets[*]}")
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}"
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" \
    ctest --output-on-failure -j"$jobs" -L "^($labels)\$"
