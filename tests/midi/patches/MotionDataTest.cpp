// Motion lanes of a patch: creation from the options, the "Motion" element and reading it back.
#include "midi/patches/MotionData.h"

#include "support/Printers.h"

#include <functional>

#include <gtest/gtest.h>

using nep_midi::MotionData;

namespace
{
// Builds options for a grid of steps by values per step, leaving the value limit, names and
// colours at their defaults. MotionData makes slot_count slots of steps * values_per_step values
// each, so lanes(8, 3, 6) gives six slots of 24. Arguments are passed on unchecked, which lets a
// test hand in negative or oversized numbers and see them limited by MotionData itself.
MotionData::Options lanes(int steps, int values_per_step, int slot_count = 4)
{
    MotionData::Options o;
    o.num_banks = 2;
    o.num_sliders = steps;
    o.slot_count = slot_count;
    o.values_per_slider = values_per_step;
    return o;
}

// With the header and line breaks gone, one string comparison covers tags, attribute order and
// values together.
juce::String one_line(const juce::XmlElement& xml)
{
    return xml.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// Callers dereference the result at once, so the text must be well-formed. The expectation prints
// the text on failure but does not stop the test.
std::unique_ptr<juce::XmlElement> parse(const juce::String& text)
{
    auto xml = juce::parseXML(text);
    EXPECT_NE(xml, nullptr) << text;
    return xml;
}

// Gives one flag per character, true only for '1'. Row length matters, because comparing vectors
// also compares sizes: flags("11") does not equal flags("1100").
std::vector<bool> flags(const char* row)
{
    std::vector<bool> v;
    for (auto* c = row; *c != 0; ++c)
        v.push_back(*c == '1');
    return v;
}

// Four steps of four values; slot 1 stepped, slot 2 smooth, slots 0 and 3 unassigned.
MotionData make_filled()
{
    MotionData data(lanes(4, 4));
    // This row differs from the step flags of both slots, so a mix-up between global and slot
    // flags shows.
    data.global_step_flags = flags("1011");

    auto& stepped = *data.get_slot(1);
    stepped.destination = 5;
    stepped.on = true;
    stepped.smooth = false;
    stepped.step_flags = flags("1100");
    // The value encodes its place: step 2, sub-index 1 holds 21. Swapped indexes would therefore
    // give a visibly different number.
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 4; ++k)
            stepped.set_value(s, k, s * 10 + k);
    // Replaces 23 with a negative number, so the sign has to survive the trip through text.
    stepped.set_value(2, 3, -5);

    auto& smooth = *data.get_slot(2);
    smooth.destination = 7;
    smooth.on = false;
    smooth.smooth = true;
    smooth.step_flags = flags("0001");
    for (int s = 0; s < 4; ++s)
    {
        smooth.set_value(s, 0, 100 + s);
        smooth.set_value(s, 2, 9); // sub-values of a smooth slot are not written
    }
    return data;
}

// Describes a slot as a new object holds it: aimed at 0, on, smooth, all values and flags zero. It
// serves after creation and reset, and also for slots that a restore must leave alone. The
// expected lengths come from the slot's own dimensions, so a wrong slot size has to be caught by a
// separate check.
void expect_cleared(const MotionData::MotionSlot& slot, int index)
{
    EXPECT_EQ(slot.slot_index, index);
    EXPECT_EQ(slot.destination, 0);
    EXPECT_TRUE(slot.on);
    EXPECT_TRUE(slot.smooth);
    EXPECT_EQ(slot.values, std::vector<int>((size_t) (slot.get_num_steps() * slot.get_values_per_step()), 0));
    EXPECT_EQ(slot.step_flags, std::vector<bool>((size_t) slot.get_num_steps(), false));
}
} // namespace

TEST(MotionData, CreationMakesClearedSlotsAndOffGlobalFlags)
{
    MotionData data(lanes(8, 3, 6));
    ASSERT_EQ(data.get_num_slots(), 6);
    for (int i = 0; i < 6; ++i)
    {
        expect_cleared(*data.get_slot(i), i);
        // Checks the size against a fixed number, 8 steps * 3 values, since expect_cleared takes
        // its length from the slot.
        EXPECT_EQ(data.get_slot(i)->values.size(), 24u);
    }
    EXPECT_EQ(data.global_step_flags, std::vector<bool>(8, false));
    // Valid indexes run from 0 to 5. Just outside either end the result is null, not the nearest
    // slot.
    EXPECT_EQ(data.get_slot(6), nullptr);
    EXPECT_EQ(data.get_slot(-1), nullptr);
}

TEST(MotionData, OptionsDefaultsGiveFourSlotsOfFourValuesPerStep)
{
    const MotionData::Options o;
    EXPECT_EQ(o.num_banks, 0);
    EXPECT_EQ(o.num_sliders, 0);
    EXPECT_EQ(o.max_value, 127);
    EXPECT_EQ(o.slot_count, 4);
    EXPECT_EQ(o.values_per_slider, 4);
    EXPECT_EQ(o.background_colour, juce::Colours::black);
    EXPECT_EQ(o.bar_colour, juce::Colours::white);
    EXPECT_EQ(o.highlight_colour, juce::Colours::red);
    EXPECT_TRUE(o.param_names.isEmpty());

    // The default step count is 0, so the slots exist but hold no values, and there are no global
    // flags.
    MotionData data(o);
    EXPECT_EQ(data.get_num_slots(), 4);
    EXPECT_EQ(data.get_values_per_step(), 4);
    EXPECT_TRUE(data.global_step_flags.empty());
}

TEST(MotionData, OptionsOutsideTheirRangesAreKeptInRange)
{
    auto o = lanes(3, 9, 2);
    MotionData wide(o);
    EXPECT_EQ(wide.get_values_per_step(), MotionData::max_values_per_step);
    // 3 steps * 5 values: the nine requested values per step were cut to the maximum.
    EXPECT_EQ(wide.get_slot(0)->values.size(), 15u);

    // Negative counts become 0, and storing and restoring must still work on such an empty object.
    MotionData negative(lanes(-4, -1, -2));
    EXPECT_EQ(negative.get_num_slots(), 0);
    EXPECT_EQ(negative.get_num_steps(), 0);
    juce::XmlElement patch("Patch");
    negative.store(patch);
    // Offers three flags to an object without steps and a slot index that has no slot; both have
    // to be dropped. The patch element was filled before this call, so the comparison below
    // concerns store alone.
    negative.restore(*parse("<Motion on=\"111\"><Slot index=\"0\" param=\"3\"/></Motion>"));
    EXPECT_EQ(one_line(patch), "<Patch><Motion/></Patch>");
}

TEST(MotionData, StoreWritesTheMotionElement)
{
    auto data = make_filled();
    juce::XmlElement patch("Patch");
    data.store(patch);

    // Each Data row holds one sub-index across all steps, with a colon after every number, the
    // last one included. Row 1 of the stepped slot is thus 1:11:21:31:, and the -5 of step 2,
    // sub-index 3 is third in row 3. Slots 0 and 3 are still as created and are left out.
    EXPECT_EQ(one_line(patch), "<Patch><Motion on=\"1011\">"
                               "<Slot index=\"1\" on=\"1\" smooth=\"0\" param=\"5\" steps_on=\"1100\">"
                               "<Data index=\"0\" data=\"0:10:20:30:\"/>"
                               "<Data index=\"1\" data=\"1:11:21:31:\"/>"
                               "<Data index=\"2\" data=\"2:12:22:32:\"/>"
                               "<Data index=\"3\" data=\"3:13:-5:33:\"/>"
                               "</Slot>"
                               "<Slot index=\"2\" on=\"0\" smooth=\"1\" param=\"7\" steps_on=\"0001\">"
                               "<Data index=\"0\" data=\"100:101:102:103:\"/>"
                               "</Slot>"
                               "</Motion></Patch>");
}

TEST(MotionData, RoundTripThroughThePatchElement)
{
    const auto written = make_filled();
    juce::XmlElement patch("Patch");
    // Storing from a copy keeps the const original as the reference for the comparisons below.
    auto copy = written;
    copy.store(patch);

    MotionData read(lanes(4, 4));
    // Here restore gets the enclosing patch element and finds the Motion child in it. Other tests
    // pass the Motion element itself, so both forms have to work.
    read.restore(patch);

    EXPECT_EQ(read.global_step_flags, written.global_step_flags);
    const auto& stepped = *read.get_slot(1);
    EXPECT_EQ(stepped.destination, 5);
    EXPECT_TRUE(stepped.on);
    EXPECT_FALSE(stepped.smooth);
    EXPECT_EQ(stepped.step_flags, flags("1100"));
    EXPECT_EQ(stepped.values, written.get_slot(1)->values);
    EXPECT_EQ(stepped.get_value(2, 3), -5);

    const auto& smooth = *read.get_slot(2);
    EXPECT_EQ(smooth.destination, 7);
    EXPECT_FALSE(smooth.on);
    EXPECT_TRUE(smooth.smooth);
    EXPECT_EQ(smooth.step_flags, flags("0001"));
    for (int s = 0; s < 4; ++s)
    {
        EXPECT_EQ(smooth.get_value(s, 0), 100 + s);
        // The source held 9 here, but the row was not written, so the reading object keeps its
        // initial 0.
        EXPECT_EQ(smooth.get_value(s, 2), 0) << "only sub-index 0 of a smooth slot travels";
    }

    // Unassigned slots are not written and stay as a fresh object made them.
    expect_cleared(*read.get_slot(0), 0);
    expect_cleared(*read.get_slot(3), 3);
}

TEST(MotionData, SmoothSlotAppliesOnlySubIndexZero)
{
    MotionData data(lanes(2, 4));
    auto& slot = *data.get_slot(0);
    // Filling with 50 first tells values left alone apart from values set to zero.
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 4; ++k)
            slot.set_value(s, k, 50);

    // The row for sub-index 1 comes first on purpose: rows are chosen by their index attribute,
    // not by their position in the element.
    data.restore(*parse("<Motion><Slot index=\"0\" on=\"1\" smooth=\"1\" param=\"2\">"
                        "<Data index=\"1\" data=\"7:7:\"/><Data index=\"0\" data=\"3:4:\"/>"
                        "</Slot></Motion>"));
    // Values lie step by step, at step * 4 + sub-index. Sub-index 0 of the two steps is therefore
    // at positions 0 and 4, which take 3 and 4 while the rest keep 50.
    EXPECT_EQ(slot.values, (std::vector<int> { 3, 50, 50, 50, 4, 50, 50, 50 }));
}

TEST(MotionData, SteppedSlotReadsEverySubIndexItNames)
{
    MotionData data(lanes(3, 2));
    data.restore(*parse("<Motion><Slot index=\"1\" on=\"1\" smooth=\"0\" param=\"4\">"
                        "<Data index=\"1\" data=\"1:-2:3:\"/>"
                        "<Data index=\"2\" data=\"9:9:9:\"/>"  // beyond K: ignored
                        "<Data index=\"-1\" data=\"9:9:9:\"/>" // negative: ignored
                        "<Data data=\"8:\"/>"                  // no index: sub-index 0; short list
                        "</Slot></Motion>"));
    // With two values per step, row 1 fills positions 1, 3 and 5 with 1, -2 and 3. The row without
    // an index goes to sub-index 0, where its single 8 sets step 0 and steps 1 and 2 stay 0.
    EXPECT_EQ(data.get_slot(1)->values, (std::vector<int> { 8, 1, 0, -2, 0, 3 }));
}

TEST(MotionData, StepFlagRowsReadOnlyTheDigitOne)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Each character stands for the step at its position, whatever the character is. "12x1" sets
    // steps 0 and 3, and the blank in " 111" uses up step 0. A short row leaves the remaining
    // steps off, and characters beyond the fourth are dropped.
    const Case cases[] = {
        { "1111", "1111" }, { "11", "1100" },     { "", "0000" },     { "12x1", "1001" },
        { "0101", "0101" }, { "111111", "1111" }, { " 111", "0111" },
    };
    for (auto& c : cases)
    {
        MotionData data(lanes(4, 1));
        // Starting with all flags on shows that a short or empty row switches the remaining steps
        // off instead of leaving them as they were.
        data.global_step_flags = flags("1111");
        data.restore(*parse(juce::String("<Motion on=\"") + c.text + "\"><Slot index=\"0\" steps_on=\""
                            + c.text + "\" param=\"1\"/></Motion>"));
        EXPECT_EQ(data.global_step_flags, flags(c.expected)) << c.text;
        EXPECT_EQ(data.get_slot(0)->step_flags, flags(c.expected)) << c.text;
    }
}

TEST(MotionData, AbsentAttributesFallBack)
{
    MotionData data(lanes(4, 1));
    data.global_step_flags = flags("1010");
    auto& slot = *data.get_slot(2);
    // Values other than the defaults go in first, so the zeros expected below can only come from
    // the restore.
    slot.destination = 9;
    slot.step_flags = flags("1111");

    // No "on": the global flags stay; a bare "Slot" reads off, stepped, unassigned, no step flags.
    data.restore(*parse("<Motion><Slot index=\"2\"/></Motion>"));
    EXPECT_EQ(data.global_step_flags, flags("1010"));
    // A new slot is on and smooth. Reading false for both shows that a slot named in the file is
    // overwritten as a whole, not merged with its earlier state.
    EXPECT_FALSE(slot.on);
    EXPECT_FALSE(slot.smooth);
    EXPECT_EQ(slot.destination, 0);
    EXPECT_EQ(slot.step_flags, flags("0000"));
}

TEST(MotionData, PatchWithoutMotionLeavesTheDataUnchanged)
{
    auto data = make_filled();
    const auto before = data;
    // The Seq element also has an "on" attribute, which must not be taken for the global flags.
    data.restore(*parse("<Patch name=\"Lead\"><Values/><Seq on=\"1\"/></Patch>"));

    EXPECT_EQ(data.global_step_flags, before.global_step_flags);
    for (int i = 0; i < data.get_num_slots(); ++i)
    {
        EXPECT_EQ(data.get_slot(i)->destination, before.get_slot(i)->destination);
        EXPECT_EQ(data.get_slot(i)->values, before.get_slot(i)->values);
        EXPECT_EQ(data.get_slot(i)->step_flags, before.get_slot(i)->step_flags);
    }
}

TEST(MotionData, ElementTagsAndSlotIndexesAreChecked)
{
    // The object has the default four slots, so the indexes 4 and -1 used below lie just outside 0
    // to 3.
    MotionData data(lanes(2, 1));
    // The "Motion" child is found in any letter case; "Slot" and "Data" must match exactly.
    data.restore(
        *parse("<Patch><MOTION on=\"11\">"
               "<slot index=\"0\" param=\"3\"/>"
               "<Slot index=\"4\" param=\"3\"/>"
               "<Slot index=\"-1\" param=\"3\"/>"
               "<Slot index=\"3\" on=\"1\" smooth=\"0\" param=\"6\"><data index=\"0\" data=\"5:5:\"/></Slot>"
               "</MOTION></Patch>"));
    EXPECT_EQ(data.global_step_flags, flags("11"));
    expect_cleared(*data.get_slot(0), 0);
    EXPECT_EQ(data.get_slot(3)->destination, 6);
    // The slot's own attributes were applied although its lower-case data child was skipped, so
    // its two values stay 0.
    EXPECT_EQ(data.get_slot(3)->values, (std::vector<int> { 0, 0 }));
}

TEST(MotionData, ZeroStepsWriteNoFlagsAndNoData)
{
    MotionData data(lanes(0, 4));
    // A destination other than 0 makes the slot differ from a new one, which is what gets it
    // written at all.
    data.get_slot(0)->destination = 3;
    juce::XmlElement patch("Patch");
    data.store(patch);
    // Without steps the two flag rows differ: Motion omits its "on" attribute, while the slot
    // still writes an empty steps_on.
    EXPECT_EQ(one_line(patch), "<Patch><Motion><Slot index=\"0\" on=\"1\" smooth=\"1\" param=\"3\" "
                               "steps_on=\"\"/></Motion></Patch>");
}

TEST(MotionData, ResetClearsEverySlotAndTheGlobalFlags)
{
    // The filled object has a stepped slot and one that is off, so the check covers the switches
    // as well as values and flags.
    auto data = make_filled();
    data.reset();
    for (int i = 0; i < data.get_num_slots(); ++i)
        expect_cleared(*data.get_slot(i), i);
    EXPECT_EQ(data.global_step_flags, flags("0000"));
}

TEST(MotionData, ValueAccessOutsideTheSlotIsHarmless)
{
    MotionData data(lanes(2, 2));
    auto& slot = *data.get_slot(0);
    slot.set_value(2, 0, 5);
    // Step and sub-index are each checked on their own. As a flat position this would be 0 * 2 + 2
    // = 2, inside the list, and the 5 would land in step 1.
    slot.set_value(0, 2, 5);
    slot.set_value(-1, 0, 5);
    EXPECT_EQ(slot.values, (std::vector<int> { 0, 0, 0, 0 }));
    EXPECT_EQ(slot.get_value(5, 1), 0);

    slot.values.clear(); // a caller that shrank the list
    // Position 3 fits the slot's dimensions but not the emptied list, so access depends on the
    // list's real size too. The write is dropped and the read gives 0.
    slot.set_value(1, 1, 5);
    EXPECT_EQ(slot.get_value(1, 1), 0);
}

TEST(MotionData, ASlotAimedAtTheFirstEntryIsWrittenAndReadBack)
{
    // Destination 0 is the first entry of the editor's list. A slot is left out only when it is
    // as a fresh object holds it; files that left out every slot aimed at 0 still read.
    struct Case
    {
        const char* name;
        // Applied to slot 0 of a new object, so each case states only how the slot departs from
        // its created state.
        std::function<void(MotionData::MotionSlot&)> set;
        const char* element; // slot 0 as written, or empty when it is left out
    };
    // A smooth slot writes one Data row and a stepped one writes two, as there are two values per
    // step. In the stepped case, 7 at step 1, sub-index 1 becomes the middle number of row 1. One
    // changed switch or flag is enough to get the whole slot written.
    const Case cases[] = {
        { "smooth values", [](auto& s) { for (int i = 0; i < 3; ++i) s.set_value(i, 0, 10 + i); },
          "<Slot index=\"0\" on=\"1\" smooth=\"1\" param=\"0\" steps_on=\"000\">"
          "<Data index=\"0\" data=\"10:11:12:\"/></Slot>" },
        { "steps only", [](auto& s) { s.step_flags = flags("111"); },
          "<Slot index=\"0\" on=\"1\" smooth=\"1\" param=\"0\" steps_on=\"111\">"
          "<Data index=\"0\" data=\"0:0:0:\"/></Slot>" },
        { "off", [](auto& s) { s.on = false; },
          "<Slot index=\"0\" on=\"0\" smooth=\"1\" param=\"0\" steps_on=\"000\">"
          "<Data index=\"0\" data=\"0:0:0:\"/></Slot>" },
        { "stepped", [](auto& s) { s.smooth = false; s.set_value(1, 1, 7); },
          "<Slot index=\"0\" on=\"1\" smooth=\"0\" param=\"0\" steps_on=\"000\">"
          "<Data index=\"0\" data=\"0:0:0:\"/><Data index=\"1\" data=\"0:7:0:\"/></Slot>" },
        { "as created", [](auto&) {}, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MotionData written(lanes(3, 2, 2));
        c.set(*written.get_slot(0));
        juce::XmlElement patch("Patch");
        written.store(patch);
        const juce::String element = c.element;
        // Slot 1 is never touched, so the output holds slot 0 or nothing. With nothing inside,
        // Motion is written as a self-closing tag, which needs its own expected string.
        EXPECT_EQ(one_line(patch), element.isEmpty() ? juce::String("<Patch><Motion on=\"000\"/></Patch>")
                                                     : "<Patch><Motion on=\"000\">" + element + "</Motion></Patch>");

        // Reading into a new object makes the comparison hold for the left-out slot as well,
        // because its created state is what was omitted.
        MotionData read(lanes(3, 2, 2));
        read.restore(patch);
        const auto& slot = *read.get_slot(0);
        const auto& was = *written.get_slot(0);
        EXPECT_EQ(slot.destination, 0);
        EXPECT_EQ(slot.on, was.on);
        EXPECT_EQ(slot.smooth, was.smooth);
        EXPECT_EQ(slot.values, was.values);
        EXPECT_EQ(slot.step_flags, was.step_flags);
        expect_cleared(*read.get_slot(1), 1);
    }

    // An earlier file: only slot 1 (aimed at entry 4) was written.
    MotionData read(lanes(3, 2, 2));
    read.restore(*parse("<Patch><Motion on=\"101\"><Slot index=\"1\" on=\"1\" smooth=\"1\" param=\"4\" "
                        "steps_on=\"110\"><Data index=\"0\" data=\"1:2:3:\"/></Slot></Motion></Patch>"));
    // Slot 0 is absent from this text, so it must keep its created state.
    expect_cleared(*read.get_slot(0), 0);
    EXPECT_EQ(read.get_slot(1)->destination, 4);
    EXPECT_EQ(read.get_slot(1)->step_flags, flags("110"));
    EXPECT_EQ(read.get_slot(1)->get_value(2, 0), 3);
    EXPECT_EQ(read.global_step_flags, flags("101"));
}
