// The edition's parameter collection: build order, performance rows and their forwarding,
// virtual macros, firmware-2 rows, grouping, colours, defaults and rebuilds.
#include "derid/DeridParameters.h"
#include "support/DeridTable.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using tonvane_test::Derid_Table;

namespace
{
// Looks a row up by name and gives its position in the collection, or -1 when there is no such
// row. The -1 lets a table of expected positions also state that a group is absent.
int index_of(const Derid_Table& t, const juce::String& name)
{
    auto* p = t.get(name);
    return p != nullptr ? p->index : -1;
}
} // namespace

TEST(DeridParameters, PerformanceRowsComeFirst)
{
    Derid_Table t;
    // The controls are numbered from 1 and the rows from 0, so /custom/1 sits at 0 and /custom/16
    // at 15. For these rows the host index equals the row index, so a row inserted ahead of them
    // would shift both.
    for (int n = 1; n <= 16; ++n)
    {
        auto* p = t.get("/custom/" + juce::String(n));
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(p->index, n - 1);
        EXPECT_EQ(p->host_index, n - 1);
        EXPECT_TRUE(p->dc_flag);
    }
    for (int pad = 1; pad <= 4; ++pad)
    {
        auto* x = t.get("/xy" + juce::String(pad) + "/x");
        auto* y = t.get("/xy" + juce::String(pad) + "/y");
        ASSERT_TRUE(x != nullptr && y != nullptr) << pad;
        // Pads follow the 16 custom controls as x/y pairs: pad 1 gives 14 + 2 = 16 for x and 17
        // for y, pad 4 gives 22 and 23. That leaves 24 for the morph row.
        EXPECT_EQ(x->index, 14 + 2 * pad);
        EXPECT_EQ(y->index, 15 + 2 * pad);
        EXPECT_EQ(x->host_index, 14 + 2 * pad);
        EXPECT_EQ(y->host_index, 15 + 2 * pad);
    }
    auto* morph = t.params.get_param(24);
    ASSERT_NE(morph, nullptr);
    EXPECT_EQ(morph->path, "/morph");
    // Morph is marked as exposed to the host in the loop below, yet has no host index of its own.
    // The two properties are independent, and code must not take one from the other.
    EXPECT_EQ(morph->host_index, -1);
    EXPECT_FALSE(morph->dc_flag);

    // 16 custom controls, 8 pad axes and morph make 25 rows, 0 to 24. They have no controller,
    // NRPN or sysex address, so -1 is expected in each of those fields.
    for (int i = 0; i < 25; ++i)
    {
        auto* p = t.params.get_param(i);
        EXPECT_EQ(p->part, -1) << i; // in no image
        EXPECT_EQ(p->instance, -1) << i;
        EXPECT_EQ(p->sysex_offset, -1) << i;
        EXPECT_EQ(p->cc, -1) << i;
        EXPECT_EQ(p->nrpn, -1) << i;
        EXPECT_FALSE(p->may_vary) << i;
        EXPECT_FALSE(p->xy_mappable) << i;
        EXPECT_TRUE(p->host_exposed) << i;
    }
    EXPECT_EQ(t.params.get_param(25)->path, "/patch/id");
}

namespace
{
// Stands in for the real collection and records outgoing control values instead of sending them,
// so a test can see which parameter was forwarded and with what value.
struct Forwarding_Collection : nep_tv::Derid::Parameters
{
    void output_control(nep_midi::Parameter& p, int value) override { sent.push_back({ &p, value }); }
    // Holds plain pointers to rows of the collection, in the order of the calls. They are compared
    // by identity only.
    std::vector<std::pair<nep_midi::Parameter*, int>> sent;
};
} // namespace

TEST(DeridParameters, CustomControlForwardsToItsTarget)
{
    // Declared before the collection, so it is destroyed after it and the pointer handed over
    // below stays valid for the collection's whole life. It is set before the rows are built.
    nep_tv::Derid::AppState state(nullptr);
    Forwarding_Collection c;
    c.set_app_state(&state);
    c.init_parameters();

    auto* custom = c.get_param_("/custom/3");
    auto* target = c.get_param_("/filter1/cutoff");
    ASSERT_TRUE(custom != nullptr && target != nullptr);

    // Not mapped: nothing goes out.
    EXPECT_TRUE(custom->set_val(10, false));
    // set_val still reports success without a target; an unmapped control is a normal state, not a
    // failure.
    EXPECT_TRUE(c.sent.empty());

    custom->remote_target = target;
    EXPECT_TRUE(custom->set_val(64, false));
    ASSERT_EQ(c.sent.size(), 1u);
    // The recorded parameter is the target, not the custom control that was moved, and the value
    // 64 arrives unscaled.
    EXPECT_EQ(c.sent[0].first, target);
    EXPECT_EQ(c.sent[0].second, 64);

    // Another custom control is not affected.
    EXPECT_TRUE(c.get_param_("/custom/4")->set_val(5, false));
    // The count stays at 1 from the earlier call, which shows that the mapping belongs to
    // /custom/3 alone.
    EXPECT_EQ(c.sent.size(), 1u);
}

TEST(DeridParameters, TableWithoutVirtualMacrosAndFirmware2EndsWithTheFXTable)
{
    Derid_Table t(false, false);
    // 25 performance rows, 1159 synth rows and 33 FX rows give 1217. The last synth row is
    // therefore at 1183 and the FX rows fill 1184 to 1216.
    ASSERT_EQ(t.params.get_num_params(), 25 + 1159 + 33);
    EXPECT_EQ(t.params.get_param(25 + 1159 - 1)->path, "/misc/mixsolo");
    EXPECT_EQ(t.params.get_param(t.params.get_num_params() - 1)->name, "/fx/post/sc");
    EXPECT_EQ(t.get("/vmacro/1"), nullptr);
    EXPECT_EQ(t.get("/arp/stepoffset"), nullptr);
}

TEST(DeridParameters, OrderOfTheGroupsAfterTheSynthTable)
{
    // Virtual macros start at 1217 and take 8 * 19 = 152 rows, so the 28 firmware-2 rows start at
    // 1369, or at 1217 when the macros are left out. A -1 means the group must be absent.
    struct
    {
        bool os2, vmacro;
        int count;
        int first_vmacro;
        int first_firmware2;
    } cases[] = {
        { true, true, 1397, 1217, 1369 },
        { true, false, 1245, -1, 1217 },
        { false, true, 1369, 1217, -1 },
    };
    for (auto& c : cases)
    {
        Derid_Table t(c.os2, c.vmacro);
        EXPECT_EQ(t.params.get_num_params(), c.count);
        EXPECT_EQ(index_of(t, "/vmacro/1"), c.first_vmacro);
        EXPECT_EQ(index_of(t, "/arp/stepoffset"), c.first_firmware2);
    }
}

TEST(DeridParameters, VirtualMacroRows)
{
    Derid_Table t;
    for (int m = 1; m <= 8; ++m)
    {
        SCOPED_TRACE(m);
        // Each macro takes 19 rows: value, position and name, then four destinations of four rows.
        // Macro 1 starts at 1217 and macro 8 at 1350, ending at 1368.
        const int base = 1217 + 19 * (m - 1);
        auto* value = t.params.get_param(base);
        auto* pos = t.params.get_param(base + 1);
        auto* name = t.params.get_param(base + 2);
        EXPECT_EQ(value->path, "perf/vmacro/" + juce::String(m));
        EXPECT_EQ(value->ui_section, 1023 + m);
        EXPECT_FALSE(value->may_randomise);
        EXPECT_FALSE(value->may_morph);
        EXPECT_FALSE(value->patch_value);
        EXPECT_FALSE(value->section_value);
        EXPECT_FALSE(value->host_exposed);
        EXPECT_TRUE(value->plain_key);
        EXPECT_TRUE(value->not_in_patch);

        EXPECT_EQ(pos->path, "vmacros/vmacro_" + juce::String(m) + "/pos");
        EXPECT_EQ(pos->control_type, nep_midi::Control_Type::horizontal_slider);
        EXPECT_TRUE(pos->show_value_box);
        EXPECT_EQ(pos->value_box_width, 50);
        EXPECT_EQ(pos->menu_name, "VMacro " + juce::String(m) + " Pos");
        // The short name carries no macro number, so it is the same for all eight macros and
        // cannot identify a single row.
        EXPECT_EQ(pos->short_name, "macro_pos");
        EXPECT_TRUE(pos->host_exposed);
        EXPECT_FALSE(pos->in_param_menus);
        EXPECT_EQ(pos->host_index, -1);

        EXPECT_EQ(name->control_type, nep_midi::Control_Type::label);
        EXPECT_FALSE(name->host_exposed);

        const char* letters[] = { "a", "b", "c", "d" };
        for (int j = 0; j < 4; ++j)
        {
            // Skips the three leading rows, then four per destination: destination c (j = 2) of
            // macro 1 starts at 1217 + 3 + 8 = 1228.
            const int at = base + 3 + 4 * j;
            auto* dest = t.params.get_param(at);
            auto* start = t.params.get_param(at + 1);
            auto* end = t.params.get_param(at + 2);
            auto* depth = t.params.get_param(at + 3);
            EXPECT_EQ(dest->path, "vmacros/vmacro_" + juce::String(m) + "::dest_" + letters[j] + "/dest");
            // Sections run on from the macros' own 1024 to 1031, four per macro: macro 1 has 1032
            // to 1035 and macro 8 ends at 1063.
            EXPECT_EQ(dest->ui_section, 1032 + 4 * (m - 1) + j);
            EXPECT_EQ(dest->value_texts, juce::StringArray("None"));
            // With "None" as the sole text, 0 is the one valid choice in a freshly built table.
            EXPECT_EQ(dest->max, 0);
            EXPECT_TRUE(dest->choice);
            EXPECT_TRUE(dest->grid_flags[0]);
            EXPECT_FALSE(dest->grid_flags[1]);
            EXPECT_EQ(dest->short_name, juce::String("macro_dest_") + letters[j] + "_dest");
            EXPECT_EQ(start->short_name, juce::String("macro_dest_") + letters[j] + "_start");
            EXPECT_EQ(start->def_val, 0);
            EXPECT_EQ(end->def_val, 127);
            EXPECT_EQ(depth->def_val, 127);
            for (auto* p : { dest, start, end, depth })
            {
                EXPECT_EQ(p->part, 1);
                EXPECT_EQ(p->instance, 0);
                // Unlike the performance rows these name a part and an instance, but they still
                // have no byte in the image.
                EXPECT_EQ(p->sysex_offset, -1);
                EXPECT_FALSE(p->host_exposed);
                EXPECT_FALSE(p->in_param_menus);
                EXPECT_FALSE(p->xy_mappable);
                EXPECT_TRUE(p->not_in_patch);
            }
        }
    }
}

TEST(DeridParameters, Firmware2Rows)
{
    Derid_Table t;
    auto* step = t.get("/arp/stepoffset");
    ASSERT_NE(step, nullptr);
    // -32 is image value 0 and +32 is 64; the byte is shared with a fixed byte of the image.
    EXPECT_EQ(step->get_midi_val(-32, true, true), 0);
    EXPECT_EQ(step->get_midi_val(32, true, true), 64);
    EXPECT_EQ(step->get_midi_val(0, true, true), 32);

    EXPECT_EQ(t.get("/voice/mod8")->sysex_offset, 2410);
    EXPECT_EQ(t.get("/lfo5/semilock")->sysex_offset, 2334);

    // The pedal offers three choices, told apart by 0, 8, 16 on input, stored as 0, 1, 2.
    auto* pedal = t.get("/voice/suspedal");
    ASSERT_NE(pedal, nullptr);
    EXPECT_EQ(pedal->get_val_from_midi(8, false), 1);
    EXPECT_EQ(pedal->get_val_from_midi(16, false), 2);
    EXPECT_EQ(pedal->get_midi_val(2, true, true), 2);

    auto* quantize = t.get("/env3/quantize");
    ASSERT_NE(quantize, nullptr);
    EXPECT_EQ(quantize->ui_section, 7);
    // Input is spread in steps of 8, so 64 selects choice 8, while the stored value is the choice
    // number itself.
    EXPECT_EQ(quantize->get_val_from_midi(64, false), 8);
    EXPECT_EQ(quantize->get_midi_val(8, true, true), 8);

    auto* redux = t.get("/osc2/bitredux");
    ASSERT_NE(redux, nullptr);
    EXPECT_EQ(redux->nrpn_ext2, 1);
    EXPECT_EQ(redux->value_texts[11], "2");
}

TEST(DeridParameters, GroupsByNamePrefix)
{
    Derid_Table t;
    const auto osc1 = t.params.get_parameters_for_prefix("/osc1");
    ASSERT_EQ(osc1.size(), 23); // 22 rows and the firmware-2 bit reduction
    EXPECT_EQ(osc1.getFirst()->name, "/osc1/mode");
    // Groups keep build order, so the firmware-2 row comes after the 22 from the synth table
    // although it shares their prefix.
    EXPECT_EQ(osc1.getLast()->name, "/osc1/bitredux");
    EXPECT_EQ(t.params.get_parameters_for_prefix("/osc3").size(), 5);
    EXPECT_EQ(t.params.get_parameters_for_prefix("/mixer").size(), 16);
    EXPECT_EQ(t.params.get_parameters_for_prefix("/custom").size(), 16);
    EXPECT_TRUE(t.params.get_parameters_for_prefix("/nothing").isEmpty());

    for (auto& p : t.params.get_params())
        EXPECT_EQ(p->owner, &t.params);
}

TEST(DeridParameters, RebuildGivesTheSameTable)
{
    Derid_Table t;
    const auto first = tonvane_test::csv_lines(t.params);
    t.rebuild();
    EXPECT_EQ(tonvane_test::csv_lines(t.params), first);
    // Still 23: a rebuild that kept the old groups would list each row twice and give 46.
    EXPECT_EQ(t.params.get_parameters_for_prefix("/osc1").size(), 23);
    // The patch rows keep the section the collection holds before any section is set.
    EXPECT_EQ(t.get("/patch/id")->ui_section, -1);
}

TEST(DeridParameters, Colours)
{
    Derid_Table t;
    // White is expected here while the colour list is still empty, so index 10 does not depend on
    // the list.
    EXPECT_EQ(t.params.get_colour(10), juce::Colours::white);
    EXPECT_EQ(t.params.get_colour(-1), juce::Colours::transparentBlack);
    EXPECT_EQ(t.params.get_colour(0), juce::Colours::transparentBlack); // no colour list

    t.state.edit_colours().list = { juce::Colour(0xff102030), juce::Colour(0xff405060) };
    EXPECT_EQ(t.params.get_colour(0), juce::Colour(0xff102030));
    EXPECT_EQ(t.params.get_colour(1), juce::Colour(0xff405060));
    // The list has two entries, so 2 is the first index past its end; it must yield transparent
    // black rather than read beyond the list.
    EXPECT_EQ(t.params.get_colour(2), juce::Colours::transparentBlack);
    EXPECT_EQ(t.params.get_colour(9), juce::Colours::transparentBlack);
    EXPECT_EQ(t.params.get_colour(11), juce::Colours::white);
}

TEST(DeridParameters, DefaultsOfTheWholePatchNameTheMacros)
{
    Derid_Table t;
    // The macro rows come with their section; two stand in for them here.
    for (int m : { 1, 8 })
    {
        // The path is given in its long form, while the lookups below use the short name /m1/name.
        nep_midi::Parameter p("/macro_" + juce::String(m) + "/name", 0);
        p.value_type = nep_midi::Value_Type::text;
        p.add(&t.params);
    }
    auto* m1 = t.get("/m1/name");
    auto* m8 = t.get("/m8/name");
    ASSERT_TRUE(m1 != nullptr && m8 != nullptr);

    // This call comes first, while the names are still unset, so the names found later can only
    // come from the call with -1, which stands for the whole patch.
    t.params.set_defaults(false, true, juce::dontSendNotification, 0, {});
    EXPECT_EQ(m1->text_val.get(), "");

    t.params.set_defaults(false, true, juce::dontSendNotification, -1, {});
    EXPECT_EQ(m1->text_val.get(), "Macro1");
    EXPECT_EQ(m8->text_val.get(), "Macro8");
}

TEST(DeridParameters, UpdateUiLeavesTheGenericUpdateToRun)
{
    Derid_Table t;
    EXPECT_FALSE(t.params.update_ui(*t.get("/filter1/routing"), 1));
}
