// The parameter record: defaults, registration from the collection's context, the default
// value, value maps and the dump line.
#include "midi/params/Parameter.h"
#include "support/ParameterFixtures.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using nep_midi::Parameter;
using tonvane_test::Parameter_Fixture;

// Most numeric fields start at -1, the mark for not set, and add() later fills many of those from
// the collection's context. The port differs: it starts at 0, which counts as set, so a record
// must put -1 there to take the context's port.
TEST(Parameter, NewRecordHasTheDocumentedDefaults)
{
    Parameter p("/patch/category", 7);
    EXPECT_EQ(p.path, "/patch/category");
    EXPECT_EQ(p.min, 0);
    EXPECT_EQ(p.max, 127);
    EXPECT_EQ(p.cc, -1);
    EXPECT_EQ(p.midi_offset, -1);
    EXPECT_EQ(p.value_type, nep_midi::Value_Type::not_set);
    EXPECT_EQ(p.part, -1);
    EXPECT_EQ(p.port, 0);
    EXPECT_EQ(p.index, -1);
    EXPECT_EQ(p.entry_id, -1);
    EXPECT_EQ(p.ui_set_val.load(), nep_midi::unset_value);
    EXPECT_EQ(p.grid_cells, (std::array<int, 4>{-1, -1, 100, 25}));
    EXPECT_TRUE(p.may_vary && p.may_randomise && p.may_morph && p.bracket_if_no_cc);
    EXPECT_TRUE(p.use_vals);
    EXPECT_EQ(p.control_type, nep_midi::Control_Type::knob);
    EXPECT_EQ(p.colour, juce::Colours::transparentBlack);
}

TEST(Parameter, AddFillsUnsetFieldsFromTheContext)
{
    Parameter_Fixture f;
    auto& c = f.params;
    c.ctx_part = 1;
    c.ctx_instance = 0;
    c.ctx_port = 3;
    c.ctx_ch_slot = 2;
    // Added to the offsets that the record has set: 7 + 100 = 107 and 9 + 100 = 109.
    c.ctx_sysex_base = 100;
    // Part and section go into one number, ui_section: 2 * 100 + 5 = 205.
    c.ctx_ui_part = 2;
    c.ctx_section = 5;
    c.ctx_colour_index = 4;
    c.ctx_value_type = nep_midi::Value_Type::u16_le;
    c.ctx_value_box_width = 50;
    c.ctx_tag = 9;
    c.ctx_tag2 = 8;
    c.ctx_part_prefix = "fx";
    c.ctx_flag6 = true;
    c.ctx_flag25 = true;
    c.ctx_force_flag14 = true;
    c.ctx_force_display_flag = true;
    c.ctx_fourteen_bit = true;
    c.sysex_midi_bytes = 1;

    auto* p = f.add("/pre/dry_wet", [](Parameter& q) {
        q.sysex_offset = 7;
        q.sysex_offset2 = 9;
    });
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->part, 1);
    EXPECT_EQ(p->instance, 0);
    EXPECT_EQ(p->port, 0); // a port of 0 is set and stays
    EXPECT_EQ(p->ch_slot, 2);
    EXPECT_EQ(p->sysex_offset, 107);
    EXPECT_EQ(p->sysex_offset2, 109);
    EXPECT_EQ(p->ui_section, 205);
    EXPECT_EQ(p->colour_index, 4);
    EXPECT_EQ(p->value_type, nep_midi::Value_Type::u16_le);
    EXPECT_EQ(p->value_box_width, 50);
    EXPECT_EQ(p->builder_tag, 9);
    EXPECT_EQ(p->ctx_tag2, 8);
    EXPECT_EQ(p->part_prefix, "fx");
    EXPECT_TRUE(p->no_channel);
    EXPECT_TRUE(p->host_exposed);
    EXPECT_TRUE(p->sysex_trace);
    EXPECT_TRUE(p->grid_flags[3]);
    EXPECT_TRUE(p->fourteen_bit);
    EXPECT_EQ(p->midi_bytes, 1);
    EXPECT_EQ(p->owner, &f.params);

    // Fields the table set are kept.
    auto* q = f.add("/osc/level", [](Parameter& r) {
        r.part = 2;
        r.instance = 3;
        // Unlike the default 0, -1 leaves the port open, so add() takes 3 from the context.
        r.port = -1;
        r.ch_slot = 0;
        r.ui_section = 7;
        r.colour_index = 1;
        r.value_type = nep_midi::Value_Type::wide_byte;
        r.value_box_width = 20;
        r.no_channel = false;
        // A bool has no spare value that means not set, so false alone looks like an untouched
        // field. The fixed flag marks it as chosen, and add() then leaves it alone although the
        // context asks for true.
        r.no_channel_fixed = true;
        r.host_exposed = false;
        r.host_exposed_fixed = true;
    });
    EXPECT_EQ(q->part, 2);
    EXPECT_EQ(q->instance, 3);
    EXPECT_EQ(q->port, 3);
    EXPECT_EQ(q->ch_slot, 0);
    // Adding the base regardless would give -1 + 100 = 99, which looks like a real offset.
    EXPECT_EQ(q->sysex_offset, -1); // an unset offset gets no base
    EXPECT_EQ(q->ui_section, 7);
    EXPECT_EQ(q->colour_index, 1);
    EXPECT_EQ(q->value_type, nep_midi::Value_Type::wide_byte);
    EXPECT_EQ(q->value_box_width, 20);
    EXPECT_FALSE(q->no_channel);
    EXPECT_FALSE(q->host_exposed);
}

TEST(Parameter, AddAppliesTheContextRanges)
{
    Parameter_Fixture f;
    f.params.ctx_min = -10;
    f.params.ctx_max = 10;
    f.params.ctx_midi_min = 0;
    f.params.ctx_midi_max = 20;
    f.params.ctx_midi_range_flag = false;

    auto* p = f.add("/a/b");
    EXPECT_EQ(p->min, -10);
    EXPECT_EQ(p->max, 10);
    EXPECT_EQ(p->midi_min, 0);
    EXPECT_EQ(p->midi_max, 20);
    EXPECT_FALSE(p->midi_range_flag);

    auto* kept = f.add("/a/c", [](Parameter& q) {
        q.min = 1;
        q.max = 5;
        // The defaults 0 and 127 are ordinary values, so add() can't tell a chosen range from an
        // untouched one. keep_range makes the record's own 1 to 5 win over the context's -10 to
        // 10; keep_midi_range does the same for the MIDI range and midi_range_flag.
        q.keep_range = true;
        q.midi_min = 3;
        q.midi_max = 4;
        q.keep_midi_range = true;
    });
    EXPECT_EQ(kept->min, 1);
    EXPECT_EQ(kept->max, 5);
    EXPECT_EQ(kept->midi_min, 3);
    EXPECT_EQ(kept->midi_max, 4);
    EXPECT_TRUE(kept->midi_range_flag);

    // Half a range in the context is no range.
    f.params.ctx_min = 3;
    // With -1 here the pair is incomplete, so the minimum of 3 is dropped as well and the record
    // keeps 0 to 127 instead of becoming 3 to 127.
    f.params.ctx_max = -1;
    f.params.ctx_midi_min = -1;
    auto* half = f.add("/a/d");
    EXPECT_EQ(half->min, 0);
    EXPECT_EQ(half->max, 127);
    EXPECT_EQ(half->midi_min, -1);
}

TEST(Parameter, AddGivesTheDefaultMidiRangeOnlyWithoutOne)
{
    Parameter_Fixture f;
    f.params.ctx_default_midi_range = true;
    auto* p = f.add("/a/b");
    EXPECT_EQ(p->midi_min, 0);
    EXPECT_EQ(p->midi_max, 127);
    // One end set by the record is enough to block the default range, and the other end is not
    // completed: the result is -1 and 60, not 0 and 60.
    auto* q = f.add("/a/c", [](Parameter& r) { r.midi_max = 60; });
    EXPECT_EQ(q->midi_min, -1);
    EXPECT_EQ(q->midi_max, 60);
}

TEST(Parameter, ContextType11BecomesFourteenBitType12)
{
    Parameter_Fixture f;
    f.params.ctx_value_type = nep_midi::Value_Type::unsigned_14bit;
    // The record's fourteen_bit turns the context's type into fourteen_bit. With
    // fourteen_bit_default also set, or with fourteen_bit off, the context's type stays as it is.
    EXPECT_EQ(f.add("/a/b", [](Parameter& p) { p.fourteen_bit = true; })->value_type,
              nep_midi::Value_Type::fourteen_bit);
    EXPECT_EQ(f.add("/a/c",
                    [](Parameter& p) {
                        p.fourteen_bit = true;
                        p.fourteen_bit_default = true;
                    })
                  ->value_type,
              11);
    EXPECT_EQ(f.add("/a/d")->value_type, nep_midi::Value_Type::unsigned_14bit);
}

TEST(Parameter, ExternalAppKeepsItsOwnMidiBytes)
{
    Parameter_Fixture f;
    f.params.sysex_midi_bytes = 1;
    EXPECT_EQ(f.add("/a/b")->midi_bytes, 1);
    f.params.sysex_midi_bytes = -1; // no SysEx layer: the record's own value
    EXPECT_EQ(f.add("/a/c", [](Parameter& p) { p.midi_bytes = 2; })->midi_bytes, 2);
}

TEST(Parameter, RangeFillsTheValueList)
{
    Parameter_Fixture f;
    // Both ends are included, so 0 to 3 gives four values. A range that runs backwards gives an
    // empty list, not a descending one, and a list the record brings itself is not touched.
    auto* p = f.add("/a/b", [](Parameter& q) {
        q.range_first = 0;
        q.range_last = 3;
    });
    EXPECT_EQ(p->vals, juce::Array<int>({0, 1, 2, 3}));
    auto* backwards = f.add("/a/c", [](Parameter& q) {
        q.range_first = 3;
        q.range_last = 0;
    });
    EXPECT_TRUE(backwards->vals.isEmpty());
    auto* listed = f.add("/a/d", [](Parameter& q) {
        q.vals = {7};
        q.range_first = 0;
        q.range_last = 3;
    });
    EXPECT_EQ(listed->vals, juce::Array<int>({7}));
}

TEST(Parameter, PathIsSplitIntoItsFirstThreePieces)
{
    Parameter_Fixture f;
    // The leading slash makes the first piece empty, so the useful names start at path_2.
    // "/fx/del/time" splits into an empty piece, fx, del and time, and time has no field among
    // these three. Missing pieces are left empty.
    auto* p = f.add("/patch/category");
    EXPECT_EQ(p->path_1, "");
    EXPECT_EQ(p->path_2, "patch");
    EXPECT_EQ(p->path_3, "category");
    auto* q = f.add("/fx/del/time");
    EXPECT_EQ(q->path_2, "fx");
    EXPECT_EQ(q->path_3, "del");
    auto* r = f.add("/dummy");
    EXPECT_EQ(r->path_2, "dummy");
    EXPECT_EQ(r->path_3, "");
}

TEST(Parameter, TheCollectionKeepsItsOwnCopy)
{
    Parameter_Fixture f;
    Parameter p("/osc/level", 0);
    p.max = 50;
    // add() copies the record into the collection and writes the new index back to p. Later
    // changes to p do not reach the copy.
    ASSERT_TRUE(p.add(&f.params));
    p.max = 10;
    auto* copy = f.params.get_param(p.index);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &p);
    EXPECT_EQ(copy->max, 50);
}

TEST(Parameter, DefaultOfAFourteenBitNrpnIsShifted)
{
    Parameter p("/a/b", 0);
    // The shift is seven bits: 64 * 128 = 8192. It applies to a fourteen-bit record with an NRPN
    // number. In the steps below, the combo knob, a list whose entries are the values, and a
    // missing NRPN number all give the plain 64.
    p.def_val = 64;
    p.nrpn = 10;
    p.fourteen_bit = true;
    p.fourteen_bit_default = true;
    EXPECT_EQ(p.get_default(), 8192);
    p.control_type = nep_midi::Control_Type::knob_with_combo;
    EXPECT_EQ(p.get_default(), 64);
    p.control_type = nep_midi::Control_Type::knob;
    p.vals_are_values = true;
    p.vals = {1, 2};
    EXPECT_EQ(p.get_default(), 64);
    p.vals.clear();
    EXPECT_EQ(p.get_default(), 8192);
    p.nrpn = -1;
    EXPECT_EQ(p.get_default(), 64);
}

TEST(Parameter, DumpPrintsZeroForAnUnsetValueAndDefault)
{
    Parameter p("/a/b", 0);
    p.name = "/a/b";
    p.val = nep_midi::unset_value;
    p.def_val = nep_midi::unset_value;
    // The record was never added, so its index is still -1. An unset value falls back to the
    // default and an unset default to 0, so the marker number itself is not printed.
    EXPECT_EQ(p.dump_text(), "Index: -1, name: /a/b, val: 0, sysex_offset: -1, host_index: -1");
    p.def_val = 12;
    EXPECT_EQ(p.dump_text(), "Index: -1, name: /a/b, val: 12, sysex_offset: -1, host_index: -1");
}

TEST(Parameter, SetMapChoosesTheImageList)
{
    Parameter p("/a/b", 0);
    p.set_map({1, 2, 3}, {}, false);
    EXPECT_EQ(p.vals, juce::Array<int>({1, 2, 3}));
    EXPECT_EQ(p.sysex_vals, juce::Array<int>({1, 2, 3})); // no MIDI number: a copy
    EXPECT_FALSE(p.use_vals);

    p.set_map({4, 5}, {8, 9}, true);
    EXPECT_EQ(p.sysex_vals, juce::Array<int>({8, 9}));
    EXPECT_TRUE(p.use_vals);

    // Setting cc gives the record a MIDI number, so the empty list in the next call replaces {8,
    // 9} and is not filled from the first list.
    p.cc = 7;
    p.set_map({4, 5}, {}, true);
    EXPECT_TRUE(p.sysex_vals.isEmpty()); // with a MIDI number the given image list stands
}

TEST(Parameter, UpdateOptionsTakesTheMapsChoices)
{
    nep_midi::ParameterMap map;
    map.entries = {{"Mod/Cutoff", 10, 100}, {"Mod/Reso", 11, 101}, {"Mod/Pan", 12, 102}};
    Parameter p("/m1d1/dest", 0);
    p.update_options(map);
    EXPECT_EQ(p.max, 2);
    EXPECT_EQ(p.vals, juce::Array<int>({10, 11, 12}));
    EXPECT_EQ(p.sysex_vals, juce::Array<int>({100, 101, 102}));
    EXPECT_EQ(p.value_map.get_names(false), juce::StringArray({"Mod/Cutoff", "Mod/Reso", "Mod/Pan"}));
    // The value is a place in the list, and place 1 is Mod/Reso. With both flags false the number
    // comes from vals, with both true from sysex_vals.
    EXPECT_EQ(p.get_midi_val(1, false, false), 11);
    EXPECT_EQ(p.get_midi_val(1, true, true), 101);
}

TEST(Parameter, UpdateSuffixStoresTheText)
{
    Parameter p("/a/b", 0);
    juce::Component control;
    p.control = &control;
    p.update_suffix("Hz", true);
    EXPECT_EQ(p.suffix, "Hz");
}
