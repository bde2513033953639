// The patch object: values, names, copying, defaults, details notifications and its image.
#include "midi/patches/Preset.h"
#include "support/MessageLoop.h"
#include "support/PresetFixtures.h"
#include "support/TestSysexProcessor.h"

#include <gtest/gtest.h>

#include <thread>

using nep_midi::Preset;
using tonvane_test::Preset_Fixture;

TEST(Preset, FreshPatchHoldsNothing)
{
    Preset_Fixture f;
    auto p = f.make(0, "Pad");
    EXPECT_FALSE(p->has_val("/osc1/wave"));
    // An absent value reads as this sentinel, not as 0. Callers that calculate with the result
    // need has_val first, or one of the next two readers, which turn absence into 0 or into the
    // caller's own default, here 7.
    EXPECT_EQ(p->get_val("/osc1/wave", -1, {}), -2147483647);
    EXPECT_EQ(p->get_val0("/osc1/wave", -1, {}), 0);
    EXPECT_EQ(p->get_val_with_default("/osc1/wave", 7), 7);
    // A free slot has id -1, the full range 0 to 100 and no inversion.
    for (const auto& slot : p->get_data().xy)
        EXPECT_EQ(slot, (Preset::XYSlot{ -1, 0, 100, false }));
    ASSERT_EQ(p->get_vmacro_names().size(), 8);
    for (const auto& n : p->get_vmacro_names())
        EXPECT_TRUE(n.isEmpty());
    EXPECT_FALSE(p->is_loaded());
}

TEST(Preset, ValueKeysAndChecks)
{
    Preset_Fixture f;
    auto p = f.make();
    EXPECT_TRUE(p->set_val("/osc1/wave", 5, true));
    EXPECT_FALSE(p->set_val("/osc1/wave", 5, true));
    // Without the check the call returns false although it stores the 6, as the next line shows.
    // The result tells of a change only when the last argument is true.
    EXPECT_FALSE(p->set_val("/osc1/wave", 6, false));
    // The key is built from the prefix, the instance counted from 1, and the name: "osc" with
    // instance 0 gives "/osc1/wave". With instance -1 the name is already the whole key and the
    // prefix is ignored.
    EXPECT_EQ(p->get_val("/wave", 0, "osc"), 6);
    EXPECT_EQ(p->get_val("/osc1/wave", -1, "anything"), 6);

    EXPECT_TRUE(p->set_val("/patch/text", juce::String("abc"), true));
    EXPECT_FALSE(p->set_val("/patch/text", juce::String("abc"), true));
    EXPECT_TRUE(p->has_val("/patch/text"));
    EXPECT_EQ(p->get_val("/patch/text", -1, {}), Preset::no_value); // texts never read as numbers
    // An empty text without the check is ignored and "abc" stays. With the check, as two lines
    // below, it removes the key.
    EXPECT_FALSE(p->set_val("/patch/text", juce::String(), false));
    EXPECT_EQ(p->get_data().text_vals.at("/patch/text"), "abc");
    EXPECT_TRUE(p->set_val("/patch/text", juce::String(), true));
    EXPECT_FALSE(p->has_val("/patch/text"));
    EXPECT_TRUE(p->set_val("/patch/other", juce::String(), true)); // absent key reports a change
}

TEST(Preset, NamesAndLabels)
{
    Preset_Fixture f;
    auto p = f.make(4, "Brass");
    // Labels count from 1, so slot 4 is shown as "5". Index -1 stands for the patch's own slot.
    EXPECT_EQ(p->get_preset_name(-1, true), "5");
    EXPECT_EQ(p->get_preset_name(4, true), "5");
    EXPECT_EQ(p->get_name(true, false), "5: Brass");
    EXPECT_EQ(p->get_name(false, true), "Brass");

    p->set_name("Lead", true);
    EXPECT_EQ(p->get_sysex_buf().get_name(), "Lead");
    const auto* image = p->get_sysex_buf().get_data();
    EXPECT_EQ(image[5], 'L');
    // The name field starts at byte 5: "Lead" fills 5 to 8 and blanks fill 9 to 21, which is 5 +
    // 17 - 1. Without the blanks, the end of a longer earlier name would remain. Byte 22 lies just
    // past the field and must not be touched.
    EXPECT_EQ(image[9], ' '); // padded with blanks to 17 bytes
    EXPECT_EQ(image[21], ' ');
    EXPECT_EQ(image[22], 0);
}

TEST(Preset, SwapExchangesValuesAndNamesOnly)
{
    Preset_Fixture f;
    auto a = f.make(0, "A");
    auto b = f.make(1, "B");
    a->set_val("/osc1/wave", 10, false);
    a->get_data().xy[0].id = 2;
    a->get_vmacro_names().set(0, "Sweep");
    b->set_val("/osc1/wave", 20, false);

    a->swap(*b);
    EXPECT_EQ(a->get_name(), "B");
    EXPECT_EQ(b->get_name(), "A");
    EXPECT_EQ(a->get_val("/osc1/wave", -1, {}), 20);
    EXPECT_EQ(b->get_val("/osc1/wave", -1, {}), 10);
    // XY slots and macro names stay with their object when the values and the patch name change
    // places.
    EXPECT_EQ(a->get_data().xy[0].id, 2);
    EXPECT_EQ(a->get_vmacro_names()[0], "Sweep");
    EXPECT_EQ(b->get_data().xy[0].id, -1);

    // Copying differs from swapping: the XY slots come along with the values and the name, while
    // the macro names still stay behind.
    b->set(*a);
    EXPECT_EQ(b->get_name(), "B");
    EXPECT_EQ(b->get_data().xy[0].id, 2);
    EXPECT_TRUE(b->get_vmacro_names()[0].isEmpty());

    // Swapping a patch with itself must leave it as it was.
    a->swap(*a);
    EXPECT_EQ(a->get_name(), "B");
}

TEST(Preset, SetDefaultsResetsPatchParametersAndXY)
{
    Preset_Fixture f;
    auto p = f.make();
    p->set_val("/osc1/wave", 50, false);
    p->set_val("/unknown", 9, false);
    p->get_data().xy[0] = { 1, 10, 90, true };
    p->get_data().xy[3] = { 0, 20, 80, false };

    EXPECT_EQ(p->set_defaults({}, false, false, false, -1, -1), 2);
    EXPECT_EQ(p->get_val("/osc1/wave", -1, {}), 3);
    // The tune was never set in this patch: defaults are also written for values it lacks.
    EXPECT_EQ(p->get_val("/global/tune", -1, {}), 100);
    EXPECT_EQ(p->get_val("/unknown", -1, {}), 9); // keys no parameter selects stay
    // Only the id is cleared. The range and the inversion of a slot survive, so a slot read
    // afterwards may be free and still have ends other than 0 and 100.
    EXPECT_EQ(p->get_data().xy[0], (Preset::XYSlot{ -1, 10, 90, true }));
    EXPECT_EQ(p->get_data().xy[3], (Preset::XYSlot{ -1, 20, 80, false }));

    p->set_val("/osc1/wave", 50, false);
    // A name passed in renames the patch in the same call.
    EXPECT_GE(p->set_defaults("Fresh", false, true, true, -1, -1), 1);
    EXPECT_EQ(f.wave->get_current_val(), 3);
    EXPECT_EQ(p->get_name(), "Fresh");
}

TEST(Preset, DetailsFromWorkerArriveInOrderOnMessageThread)
{
    struct Listener : Preset::Listener
    {
        void preset_changed(int category, int index, const juce::String name, bool, bool) override
        {
            calls.push_back({ category, index, name });
        }
        void preset_renamed(int, int, const juce::String) override {}
        struct Call
        {
            int category, index;
            juce::String name;
        };
        // Needs no lock: the calls are expected on the message thread, which is the thread running
        // this test, and the worker has been joined before the list is first read.
        std::vector<Call> calls;
    } listener;

    Preset_Fixture f;
    auto a = f.make(3, "First");
    auto t = f.make(5, "Temp");
    t->set_temp(true);
    Preset::LoadGUIOptions options;
    options.preset_listener = &listener;

    // The patch is renamed between loads, so each notification has to carry the name held when its
    // load ran. If the name were read on delivery, all three would say "Third".
    std::thread worker([&] {
        a->load_gui(options);
        a->set_name("Second", false);
        a->load_gui(options);
        a->set_name("Third", false);
        a->load_gui(options);
        t->load_gui(options);
    });
    worker.join();
    // The message loop has not run since the worker began, so anything delivered by now would have
    // been called on the worker itself.
    EXPECT_TRUE(listener.calls.empty());
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return listener.calls.size() == 4; }));
    ASSERT_EQ(listener.calls.size(), 4u);
    std::vector<juce::String> names;
    // Separates the three loads of the first patch, whose order matters, from the temporary patch,
    // which reports index -1 although it was made for slot 5.
    for (const auto& c : listener.calls)
        if (c.index == 3)
            names.push_back(c.name);
        else
            EXPECT_EQ(c.index, -1); // the temporary patch
    EXPECT_EQ(names, (std::vector<juce::String>{ "First", "Second", "Third" }));
    EXPECT_EQ(listener.calls[0].category, 1);

    a->load_gui(options); // on the message thread: at once
    // No messages are run between the load and this check, so the fifth call can only have been
    // made directly.
    EXPECT_EQ(listener.calls.size(), 5u);
}

TEST(Preset, ImageConversionBothWays)
{
    Preset_Fixture f;
    auto* cutoff = f.add_current("/vcf/cutoff", [](nep_midi::Parameter& p) { p.sysex_offset = 30; });
    f.params.add_sysex_buffer(1, 0).set_payload(0, 1, 0, 0, 64, 5, 17, -1, {}, {}, "Init", {}, {});
    tonvane_test::Test_Sysex_Processor sysex(&f.midi);
    // Comes after the parameter and the buffer have been added, because the conversion relies on
    // both: byte 30 for the cutoff, and a 64-byte image with its name at byte 5.
    sysex.copy_registration(f.params);
    f.midi.set_sysex_processor(&sysex);

    auto a = f.make(0, "Bright");
    a->set_val(cutoff->get_name(), 99, false);
    // A fixed region is a start and raw bytes, with no parameter behind it: these four go to image
    // bytes 40 to 43.
    a->get_fixed_sysex_data().push_back({ 40, { 9, 8, 7, 6 } });
    EXPECT_GE(a->to_sysex(false, false), 1);
    const auto* image = a->get_sysex_buf().get_data();
    EXPECT_EQ(image[30], 99);
    EXPECT_EQ(image[40], 9);
    EXPECT_EQ(image[43], 6);
    EXPECT_EQ(image[5], 'B');

    auto b = f.make(1, "Other");
    std::copy(image, image + 64, b->get_sysex_buf().get_data());
    // A value the image cannot supply. Reading the image has to drop it, or leftovers of the
    // earlier patch would mix with the new one.
    b->set_val("/left/over", 1, false);
    b->from_sysex(true, false, 1);
    EXPECT_EQ(b->get_val(cutoff->get_name(), -1, {}), 99);
    EXPECT_FALSE(b->has_val("/left/over"));
    EXPECT_EQ(b->get_name(), "Bright");
    // This patch was never given a region, so its four bytes can only come from the copied image.
    ASSERT_EQ(b->get_fixed_sysex_data().size(), 1u);
    EXPECT_EQ(b->get_fixed_sysex_data()[0].data, (std::vector<juce::uint8>{ 9, 8, 7, 6 }));
}
