// The "Patch" element a patch writes and reads.
#include "midi/patches/Preset.h"
#include "support/PresetFixtures.h"

#include <gtest/gtest.h>

using nep_midi::Preset;
using tonvane_test::Preset_Fixture;

namespace
{
// The caller owns the returned element. store fills an element it is handed and does not create
// the "Patch" tag itself.
std::unique_ptr<juce::XmlElement> stored(Preset& p)
{
    auto e = std::make_unique<juce::XmlElement>("Patch");
    p.store(*e);
    return e;
}
} // namespace

TEST(PresetXml, RoundTripKeepsEverything)
{
    Preset_Fixture f;
    auto a = f.make(0, "Pad");
    // Gives the patch a value for each parameter that has a default to set. Restoring fills in
    // defaults for whatever the element leaves out, so without this step the restored patch would
    // hold more values than the source and the comparison of the two maps would fail.
    a->set_defaults({}, false, false, false, -1, -1);
    a->set_val("/osc1/wave", 17, false);
    a->set_val("/osc1/level", -20, false);
    a->set_val("/global/tune", 120, false);
    a->set_val("/patch/text", juce::String("bright & warm"), false);
    a->get_fixed_sysex_data().push_back({ 40, { 1, 2, 3, 4 } });
    a->get_data().xy[3] = { 0, 10, 90, false };
    a->get_data().xy[6] = { 2, 0, 100, true };
    a->get_vmacro_names().set(1, "Sweep");
    a->get_vmacro_names().set(7, "Wide");

    const auto e = stored(*a);
    // Storing marks the source patch as loaded too; a fresh one is not.
    EXPECT_TRUE(a->is_loaded());
    EXPECT_EQ(e->getNumAttributes(), 0);
    const auto* values = e->getChildByName("Parameters");
    ASSERT_NE(values, nullptr);
    // The attribute is named by the parameter's key name, not its path: "/osc1/wave" becomes
    // Osc1_Wave, and "/global/tune" gets a leading underscore.
    EXPECT_EQ(values->getStringAttribute("Osc1_Wave"), "17");
    EXPECT_EQ(values->getStringAttribute("_Global_Tune"), "120");
    const auto* data = e->getChildByName("Sysex")->getChildByName("Data");
    EXPECT_EQ(data->getStringAttribute("start"), "40");
    EXPECT_EQ(data->getStringAttribute("data"), "4.AHv.D."); // 01 02 03 04, six bits at a time
    const auto* xy = e->getChildByName("XY");
    // Ids are written one higher than they are held: 0 is stored as "1", and the 2 of slot 6 as
    // "3". Reading takes the one off again.
    EXPECT_EQ(xy->getStringAttribute("id_3"), "1");
    EXPECT_EQ(xy->getStringAttribute("min_3"), "10");
    EXPECT_EQ(xy->getStringAttribute("max_3"), "90");
    EXPECT_EQ(xy->getStringAttribute("inv_3"), "0");
    EXPECT_EQ(xy->getStringAttribute("inv_6"), "1");
    // A free axis writes no attributes, so its absence is what marks it as free on reading.
    EXPECT_FALSE(xy->hasAttribute("id_0"));
    EXPECT_EQ(e->getChildByName("VMacros")->getStringAttribute("name_7"), "Wide");

    auto b = f.make(1, "Other");
    b->restore(*e);
    EXPECT_TRUE(b->is_loaded());
    // Whole maps are compared, so a value too many fails as surely as a missing or different one.
    EXPECT_EQ(b->get_data().vals, a->get_data().vals);
    EXPECT_EQ(b->get_data().text_vals, a->get_data().text_vals);
    EXPECT_EQ(b->get_data().xy, a->get_data().xy);
    EXPECT_EQ(b->get_vmacro_names(), a->get_vmacro_names());
    ASSERT_EQ(b->get_fixed_sysex_data().size(), 1u);
    EXPECT_EQ(b->get_fixed_sysex_data()[0].data, (std::vector<juce::uint8>{ 1, 2, 3, 4 }));
}

TEST(PresetXml, DefaultsWriteEmptyElements)
{
    Preset_Fixture f;
    auto p = f.make();
    auto empty = stored(*p);
    // A patch without values writes no Parameters element, and one without macro names no VMacros,
    // but XY is written even when it has nothing to say.
    EXPECT_EQ(empty->getChildByName("Parameters"), nullptr);
    ASSERT_NE(empty->getChildByName("XY"), nullptr);
    EXPECT_EQ(empty->getChildByName("XY")->getNumAttributes(), 0);
    EXPECT_EQ(empty->getChildByName("VMacros"), nullptr);

    p->set_defaults({}, false, false, false, -1, -1);
    auto defaults = stored(*p);
    ASSERT_NE(defaults->getChildByName("Parameters"), nullptr);
    // Values equal to their defaults are left out, so a patch full of defaults gives an element
    // with no attributes. Reading must therefore put defaults in place of whatever is not named.
    EXPECT_EQ(defaults->getChildByName("Parameters")->getNumAttributes(), 0);
}

TEST(PresetXml, LenientReading)
{
    Preset_Fixture f;
    auto p = f.make();
    // Values for the element to replace or reset: each of these three would show up below if
    // restore merely added to what the patch held.
    p->set_val("/osc1/wave", 50, false);
    p->get_data().xy[5] = { 1, 0, 100, false };
    p->get_vmacro_names().set(0, "Keep");

    // Tags in lower case, attribute names exact, loose numbers, a Data child outside the fixed
    // regions, a macro name beyond the list.
    const auto e =
        juce::parseXML("<Patch version='2'><parameters osc1_wave='9' Osc1_Level=' -7x'/>"
                       "<sysex><Data start='12' data='4.AHv.D.'/><x start='40' data='2.AH'/></sysex>"
                       "<xy id_2='0' min_2='50' max_2='50' inv_2='1' id_4='3' min_4='5' max_4='6'/>"
                       "<VMacros name_9='Lost' name_1='Set'/></Patch>");
    p->restore(*e);
    EXPECT_EQ(p->get_val("/osc1/wave", -1, {}), 3); // reset by the Parameters element, not named by it
    // Of " -7x" the leading blank is skipped and reading stops at the x, which leaves -7.
    EXPECT_EQ(p->get_val("/osc1/level", -1, {}), -7);
    ASSERT_EQ(p->get_fixed_sysex_data().size(), 1u);
    // The surviving region came from the child tagged "x": children are chosen by their start, not
    // by their tag. The one at 12 is dropped because no fixed region starts there.
    EXPECT_EQ(p->get_fixed_sysex_data()[0].start, 40);
    // A stored id of 0 reads as 0, the same as a stored 1, and not as a free axis. For slot 4 the
    // stored 3 gives 2.
    EXPECT_EQ(p->get_data().xy[2], (Preset::XYSlot{ 0, 50, 50, true }));
    EXPECT_EQ(p->get_data().xy[4], (Preset::XYSlot{ 2, 5, 6, false }));
    EXPECT_EQ(p->get_data().xy[5].id, -1); // cleared by the reset
    // The element names other macros only, so the earlier "Keep" is cleared. The list still has
    // its eight entries afterwards, since name_9 is ignored and does not extend it.
    EXPECT_EQ(p->get_vmacro_names()[0], "");
    EXPECT_EQ(p->get_vmacro_names()[1], "Set");
    EXPECT_EQ(p->get_vmacro_names().size(), 8);
}

TEST(PresetXml, WhatAnElementLeavesOutIsTheDefaultNeverWhatThePatchHeldBefore)
{
    Preset_Fixture f;
    // A performance value kept with patches outside their image part.
    auto* custom = f.add("/custom/1", [](nep_midi::Parameter& p) {
        p.part = -1;
        p.instance = -1;
    });
    ASSERT_NE(custom, nullptr);
    // Elements refer to a parameter by its key name, while set_val takes its path. The last case
    // needs both: this key in the XML text, "/custom/1" for the expected patch.
    const auto custom_key = custom->key_name;

    struct Case
    {
        const char* what;
        juce::String element;
        // Applied to a patch that already holds the defaults, so it only has to set what the
        // element itself states.
        std::function<void(Preset&)> holds; // what the element gives, over a fresh patch
    };
    const Case cases[] = {
        { "a slot file never edited", "<Patch version='1'><XY/></Patch>", [](Preset&) {} },
        { "an empty Parameters element", "<Patch><Parameters/><XY/></Patch>", [](Preset&) {} },
        { "one value, one axis", "<Patch><Parameters Osc1_Wave='9'/><XY id_1='2' max_1='60'/></Patch>",
          [](Preset& p) {
              // The element's id_1 of 2 becomes id 1. It gives no min_1, which reads as 0, and
              // max_1 is taken as 60.
              p.set_val("/osc1/wave", 9, false);
              p.get_data().xy[1] = { 1, 0, 60, false };
          } },
        { "a macro name alone", "<Patch><VMacros name_2='Wide'/></Patch>",
          [](Preset& p) { p.get_vmacro_names().set(2, "Wide"); } },
        { "the performance value", "<Patch><Parameters " + custom_key + "='5'/></Patch>",
          [](Preset& p) { p.set_val("/custom/1", 5, false); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The patch read before holds something everywhere.
        auto p = f.make(0, "Before");
        // Fills values, texts, a fixed region, an XY slot and a macro name, each different from
        // its default, so that anything restore forgets to reset is caught in one of the
        // comparisons below.
        p->set_defaults({}, false, false, false, -1, -1);
        p->set_val("/osc1/wave", 50, false);
        p->set_val("/osc1/level", -20, false);
        p->set_val("/global/tune", 150, false);
        p->set_val("/custom/1", 90, false);
        p->set_val("/patch/text", juce::String("bright"), false);
        p->get_fixed_sysex_data().push_back({ 40, { 1, 2, 3, 4 } });
        p->get_data().xy = {};
        p->get_data().xy[2] = { 5, 10, 90, true };
        p->get_vmacro_names().set(0, "Sweep");

        // Built without restore, so the comparison does not depend on the code under test for its
        // expected side.
        auto expected = f.make(0, "Before");
        expected->set_defaults({}, false, false, false, -1, -1);
        c.holds(*expected);

        // The parsed element is a temporary that lives until the end of this statement, long
        // enough for restore to read it.
        p->restore(*juce::parseXML(c.element));
        EXPECT_EQ(p->get_data().vals, expected->get_data().vals);
        EXPECT_EQ(p->get_data().text_vals, expected->get_data().text_vals);
        EXPECT_EQ(p->get_data().xy, expected->get_data().xy);
        EXPECT_EQ(p->get_vmacro_names(), expected->get_vmacro_names());
        // None of the elements has a Sysex child, so the region at 40 must be gone in each case.
        EXPECT_TRUE(p->get_fixed_sysex_data().empty());
        EXPECT_EQ(p->get_name(), "Before") << "the name is the set's business";
    }
}

TEST(PresetXml, XYSlotsKeepTheirIdsAndRangesAsStored)
{
    // Ids are positions in the window's name list, which the patch does not know: one beyond
    // the collection is kept. A negative id frees the axis; range ends are clamped to 0..100,
    // and equal or reversed ends stay (a reversed range runs the axis the other way). An axis
    // the element does not name is free, whatever it held.
    Preset_Fixture f;
    auto p = f.make();
    // The element does not mention slot 7. It must come back free with the range 0 to 100 and no
    // inversion, whereas set_defaults clears only the id and keeps the range.
    p->get_data().xy[7] = { 3, 10, 20, true };
    p->restore(*juce::parseXML("<Patch><xy id_0='999' min_0='0' max_0='100' id_1='-5' min_1='30' max_1='40' "
                               "id_2='7' min_2='50' max_2='50' id_3='1' min_3='80' max_3='20' inv_3='1' "
                               "id_4='0' min_4='-10' max_4='250' inv_4='2' id_5='2'/></Patch>"));
    // Traced by slot: 999 gives 998; -5 gives -1 but keeps 30 to 40; 7 gives 6; 1 and 0 both give
    // 0. In slot 4 the ends -10 and 250 are clamped to 0 and 100, and an inv of 2 does not count
    // as inverted. Slot 5 names only its id, so both its ends read as 0, not as the 0 to 100 of a
    // free axis.
    const Preset::XYSlot expected[] = {
        { 998, 0, 100, false }, { -1, 30, 40, false }, { 6, 50, 50, false },  { 0, 80, 20, true },
        { 0, 0, 100, false },   { 1, 0, 0, false },    { -1, 0, 100, false }, { -1, 0, 100, false },
    };
    for (int i = 0; i < Preset::num_xy_slots; ++i)
        EXPECT_EQ(p->get_data().xy[(size_t) i], expected[i]) << i;
}

TEST(PresetXml, ShortNamesWithTheSwitchOff)
{
    Preset_Fixture f;
    f.state.set_switch("preset_storage_use_full_xml_name", false);
    // The prefix applies to parameters added while it is set, so it is cleared right after this
    // one is added.
    f.params.ctx_part_prefix = "patch";
    auto* cut = f.add_current("/vcf/cut");
    f.params.ctx_part_prefix = {};
    // Establishes that the full key carries the part prefix, so the shorter attribute found below
    // is the work of store.
    ASSERT_EQ(cut->key_name, "Patch_Vcf_Cut");
    auto set = f.make_set(1, 2);
    auto* p = set->get(0, false, false, false);
    p->set_val(cut->get_name(), 77, false);
    p->set_val("/global/tune", 5, false);

    const auto e = stored(*p);
    const auto* values = e->getChildByName("Parameters");
    EXPECT_EQ(values->getStringAttribute("Vcf_Cut"), "77");
    // This key has no part prefix to lose, so it is written the same as with full names.
    EXPECT_EQ(values->getStringAttribute("_Global_Tune"), "5");

    auto* q = set->get(1, false, false, false);
    q->restore(*e);
    // Reading has to match the shortened attribute to the same parameter again, otherwise the 77
    // would be lost and the default returned.
    EXPECT_EQ(q->get_val(cut->get_name(), -1, {}), 77);
    EXPECT_EQ(q->get_val("/global/tune", -1, {}), 5);
}
