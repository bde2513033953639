// The program built as a VST3 host builds it, its editor closed and opened by the host while
// patches fetched from the synth arrive: the patch is applied on the MIDI input thread whatever
// the window does, and an editor opened afterwards shows what arrived.
#include "gui/panels/LabeledControl.h"
#include "midi/params/Parameter.h"
#include "support/ProgramRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using tonvane_test::Program;
using tonvane_test::SynthEmulator;

namespace
{
// A knob of the synth page, 0..1024, kept in the patch image as a little-endian word.
constexpr const char* cutoff = "/filter1/cutoff";
constexpr size_t cutoff_image_offset = 306;

Program::Options plugin_options()
{
    Program::Options o;
    o.plugin = true;
    return o;
}

/** The synth's current patch takes `value` for the cutoff; the editor then asks for the patch. */
void fetch_with_cutoff(Program& program, int value)
{
    auto& synth = program.synth();
    const int slot = synth.current_slot();
    auto image = synth.image(slot);
    image[cutoff_image_offset] = (juce::uint8)(value & 0xff);
    image[cutoff_image_offset + 1] = (juce::uint8)(value >> 8);
    synth.set_image(slot, image);
    program.engine().sync_synth(false);
}

/** Waits on this thread without running the loop until `done` holds; false after `limit_ms` of
    a quiet machine (stretched by its load). The synth's answer and the MIDI input thread need
    no message thread: the editor's close meets the answer where it is. */
[[nodiscard]] bool wait_here(const std::function<bool()>& done, int limit_ms = 10000)
{
    const auto until =
        juce::Time::getMillisecondCounter() + (juce::uint32) tonvane_test::stretched_ms(limit_ms);
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() > until)
            return done();
        std::this_thread::yield();
    }
    return true;
}

/** The value the cutoff's knob shows; -1 while it does not show. */
double knob_value(Program& program)
{
    auto* control = program.control_of(cutoff);
    auto* knob = dynamic_cast<nep_gui::LabeledControl*>(control);
    auto* slider = dynamic_cast<juce::Slider*>(knob != nullptr ? knob->get_control() : control);
    return slider != nullptr && slider->isShowing() ? slider->getValue() : -1.0;
}
} // namespace

TEST(PluginEditor, AnEditorClosedWhileAFetchedPatchLandsShowsTheNextFetchWhenOpenedAgain)
{
    Program program(plugin_options());
    auto* p = program.parameter(cutoff);
    ASSERT_NE(p, nullptr);
    auto& sysex = program.engine().get_sysex();
    // The fetch has brought the value and ended.
    auto fetched = [&](int value) { return p->get_current_val() == value && sysex.pending.load() == 0; };

    // The host closes the editor at every moment of a fetch's answer: as it is asked for, or
    // once the synth has sent a quarter, half, three quarters or all of it (the patch is then
    // being applied on the MIDI input thread).
    juce::int64 answer_bytes = 0;
    for (int round = 0; round < 200; ++round)
    {
        SCOPED_TRACE("round " + juce::String(round));
        const int value = 100 + 4 * round;
        const auto sent_before = program.synth().stats().bytes_to_host;
        fetch_with_cutoff(program, value);
        const auto part = answer_bytes * (round % 5) / 4;
        ASSERT_TRUE(wait_here([&] { return program.synth().stats().bytes_to_host - sent_before >= part; }));
        program.close_editor();
        ASSERT_TRUE(program.wait_until([&] { return fetched(value); }));
        answer_bytes = program.synth().stats().bytes_to_host - sent_before;
        program.open_editor();
    }

    // A patch that arrives while no editor is open shows when one opens; the next one shows on
    // the open editor.
    program.close_editor();
    fetch_with_cutoff(program, 1000);
    ASSERT_TRUE(program.wait_until([&] { return fetched(1000); }));
    program.open_editor();
    ASSERT_TRUE(program.wait_until([&] { return knob_value(program) == 1000.0; }));
    fetch_with_cutoff(program, 7);
    ASSERT_TRUE(program.wait_until([&] { return knob_value(program) == 7.0; }));
    program.settle();
    program.check_screen();
}
