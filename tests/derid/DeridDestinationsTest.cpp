// The destination list of the macro targets and modulation slots.
#include "derid/DeridDestinations.h"
#include "support/DeridTable.h"

#include <gtest/gtest.h>

using tonvane_test::Derid_Table;

namespace
{
void append(std::vector<int>& v, std::initializer_list<int> numbers)
{
    v.insert(v.end(), numbers);
}

// Both ends are included: 352 to 359 adds eight numbers.
void append_run(std::vector<int>& v, int first, int last)
{
    for (int n = first; n <= last; ++n)
        v.push_back(n);
}

// The destination number of every position, as the list is written.
std::vector<int> expected_numbers()
{
    // Position 0 is "None". The order of the appends is the order of the positions, so an
    // insertion shifts everything after it. This entry and the next two lines make 20, which puts
    // number 556 at position 20.
    std::vector<int> v{ 0 };
    append(v, { 560, 566, 567, 565, 562, 563, 564, 561, 568, 569 });
    append(v, { 513, 570, 554, 514, 571, 555, 515, 572, 516 });
    append(v, { 556, 287, 284, 293, 290 });
    append_run(v, 352, 359);
    append(v, { 557, 288, 285, 294, 291 });
    append_run(v, 360, 367);
    append(v, { 558, 289, 286, 295, 292 });
    append_run(v, 368, 375);
    append(v, { 559, 278, 282, 283, 279 });
    append_run(v, 376, 383);
    append(v, { 259, 263, 265, 267, 257, 269, 264, 266, 268, 260, 270, 305, 306, 307, 309, 308 });
    append(v, { 296, 297, 299, 298, 609, 608, 614, 302, 300, 301, 611, 610, 615, 612, 258 });
    append(v, { 623, 624, 622, 628, 629, 631, 630, 632, 633, 634, 635, 636, 638, 626, 627, 625 });
    // Groups the numbers by envelope: the first pass gives 529, 534, 539, 544 and 549, so one
    // envelope's five entries lie together although their numbers are five apart.
    for (int e = 1; e <= 5; ++e)
        append(v, { 528 + e, 533 + e, 538 + e, 543 + e, 548 + e });
    for (int l = 1; l <= 5; ++l)
        append(v, { 516 + l, 522 + l });
    append_run(v, 576, 607);
    append_run(v, 336, 343);
    append_run(v, 346, 351);
    append(v, { 261, 262 });
    // The controllers close the list: 640 sits at position 202 and 767 at position 329.
    append_run(v, 640, 767);
    return v;
}

/** A collection that can lose a parameter's entry name before its destination list is built. */
struct Forgetful_Parameters : nep_tv::Derid::Parameters
{
    juce::String forget;

    // Runs during init_parameters, so the name to lose must be set before that call. The entry is
    // gone from the name map by the time the base class builds its list.
    void process_macro_mod_dests(int instance) override
    {
        name_map.erase(forget);
        nep_tv::Derid::Parameters::process_macro_mod_dests(instance);
    }
};
} // namespace

TEST(DeridDestinations, ThreeHundredThirtyEntries)
{
    Derid_Table t;
    const auto& map = t.params.macro_dest_map;
    const auto expected = expected_numbers();
    ASSERT_EQ(expected.size(), 330u);
    ASSERT_EQ(map.size(), nep_tv::Derid::destination_count);
    for (int i = 0; i < map.size(); ++i)
    {
        // An entry carries two numbers: value is what goes out as a parameter change, sysex_value
        // is what lies in the image, and the latter is simply the position.
        EXPECT_EQ(map.entries[(size_t) i].value, expected[(size_t) i]) << i;
        EXPECT_EQ(map.entries[(size_t) i].sysex_value, i);
    }

    const auto names = map.get_names(true);
    const std::pair<int, const char*> texts[] = {
        { 0, "None" },
        { 1, "Arp Mode" },
        { 6, "Arp Octave Mode" },
        { 11, "Osc 1 Semi" },
        { 19, "All Osc Pitch" },
        { 72, "Ring Mod Depth" },
        { 103, "Pre-FX Param1" },
        { 119, "Env 1 Attack" },
        { 154, "Mod Depth 1" },
        { 193, "Macro 8" },
        { 199, "Voice Glide Time" },
        { 200, "CV Mod Out 1" },
        { 202, "CC 0" },
        { 329, "CC 127" },
    };
    for (auto& [i, text] : texts)
        EXPECT_EQ(names[i], text) << i;
    EXPECT_EQ(map.groups, juce::StringArray({ "Osc", "Mutant", "Env", "LFO", "Filter" }));
    EXPECT_FALSE(map.sysex_is_value);

    EXPECT_EQ(t.params.mod_slot_counts.at(0), 32);
    EXPECT_EQ(t.params.mod_dest_maps.at(0).size(), 330);
}

TEST(DeridDestinations, EveryDestRowChoosesFromTheList)
{
    Derid_Table t;
    int rows = 0;
    for (int m = 0; m < 8; ++m)
        for (int d = 0; d < 8; ++d)
        {
            // 8 macros with 8 targets and 32 modulation slots make the 96 rows; 329 is the last
            // position in a list of 330.
            auto* dest = t.get(t.params.get_macro_param_name(m, d, "dest"));
            ASSERT_NE(dest, nullptr);
            EXPECT_EQ(dest->max, 329);
            ++rows;
        }
    for (int s = 0; s < 32; ++s)
    {
        auto* dest = t.get(t.params.get_mod_param_name(0, s, "dest"));
        ASSERT_NE(dest, nullptr);
        EXPECT_EQ(dest->max, 329);
        ++rows;
    }
    EXPECT_EQ(rows, 96);

    // Position 1 goes out as the arpeggiator mode's number and lies in the image as 1.
    auto& dest = *t.get("/m1t1/dest");
    EXPECT_EQ(dest.get_midi_val(1, false, false), 560);
    EXPECT_EQ(dest.get_midi_val(1, true, true), 1);
    EXPECT_EQ(dest.get_midi_val(202, false, false), 640);
    EXPECT_EQ(dest.get_val_from_midi(640, false), 202);
    EXPECT_EQ(t.get("/mod32/dest")->get_midi_val(329, false, false), 767);
}

TEST(DeridDestinations, ListedParametersKnowTheirPosition)
{
    Derid_Table t;
    auto& semi = *t.get("/osc1/semi");
    EXPECT_EQ(semi.macro_dest_index, 11);
    EXPECT_EQ(semi.mod_dest_index, 11);
    EXPECT_EQ(semi.macro_dest_instance, -1);
    EXPECT_EQ(semi.mod_dest_instance, -1);
    EXPECT_EQ(semi.mod_dest_map, 0);
    EXPECT_EQ(t.get("/mod1/depth")->macro_dest_index, 154);
    EXPECT_EQ(t.get("/m8/pos")->mod_dest_index, 193);
    EXPECT_EQ(t.get("/fx/rev/drywet")->macro_dest_index, 115);
    auto& on = *t.get("/arp/on");
    // -1 marks a parameter that is not a destination.
    EXPECT_EQ(on.macro_dest_index, -1);
    EXPECT_EQ(on.mod_dest_index, -1);
}

TEST(DeridDestinations, AMissingParameterShortensTheList)
{
    // Supplies the application state here. It is declared before the collection that points to
    // that state, so it outlives it.
    tonvane_test::Derid_Table t;
    Forgetful_Parameters params;
    params.forget = "/mutant4/warp8";
    params.set_app_state(&t.state);
    params.init_parameters();

    const auto& map = params.macro_dest_map;
    ASSERT_EQ(map.size(), 329);
    // The lost entry was position 71, number 383. Those before it keep their positions, the later
    // ones move up by one, and the highest position a row accepts falls from 329 to 328.
    EXPECT_EQ(map.entries[70].value, 382); // warp 7
    EXPECT_EQ(map.entries[71].value, 259); // the ring modulator moved up
    EXPECT_EQ(map.entries[328].value, 767);
    EXPECT_EQ(params.get_param_("/mod1/dest")->max, 328);
}

TEST(DeridDestinations, MacroFieldNames)
{
    Derid_Table t;
    // Arguments count from 0 and names from 1, so (7, 7) gives m8t8; a target of -1 leaves the
    // target part out.
    EXPECT_EQ(t.params.get_macro_param_name(0, -1, "pos"), "/m1/pos");
    EXPECT_EQ(t.params.get_macro_param_name(7, 7, "dest"), "/m8t8/dest");
    EXPECT_EQ(t.params.get_macro_param_name(2, 7, "dest"), "/m3t8/dest");
    EXPECT_EQ(t.get("/m3t8/dest")->path, "/macro_3_t_8/dest");
}
