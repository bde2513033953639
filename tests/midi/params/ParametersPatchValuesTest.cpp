// Values between the collection, a patch's parameter collection, the "Parameters" element and
// the synth.
#include "midi/params/Parameters.h"
#include "support/Printers.h"
#include "support/SectionFixtures.h"

#include <gtest/gtest.h>

using nep_midi::Parameter;
using nep_midi::Parameters;
using tonvane_test::Section_Fixture;

namespace
{
/** Parameters under the part prefix "synth": key names "Synth_..." and store keys without it. */
struct Synth_Params : Section_Fixture
{
    // The engine's part and the prefix are in place before the first add, so the key names can
    // take up the prefix. Both are arguments, which lets a test pair a prefix with a part it does
    // not belong to.
    explicit Synth_Params(const juce::String& part_prefix = "synth", int part = 1)
    {
        params.get_engine_state().current_part = part;
        params.ctx_part_prefix = part_prefix;
        auto in_part = [part](Parameter& p) { p.part = part; };
        rate = add("/lfos/rate", [&](Parameter& p) {
            in_part(p);
            p.def_val = 10;
            p.cc = 20;
        });
        depth = add("/lfos/depth", [&](Parameter& p) {
            in_part(p);
            p.midi_offset = 64; // internal -64..63 is MIDI 0..127
            p.min = -64;
            p.max = 63;
        });
        name = add("/patch/name", [&](Parameter& p) {
            in_part(p);
            p.value_type = nep_midi::Value_Type::patch_name;
        });
        // The 14-bit parameter holds its default as the upper seven bits, so a value has to be 64
        // * 128 = 8192 to count as the default; a plain 64 would not.
        fine = add("/osc/fine", [&](Parameter& p) {
            in_part(p);
            p.nrpn = 300;
            p.fourteen_bit = true;
            p.fourteen_bit_default = true;
            p.def_val = 64; // 8192 in 14-bit units
            p.max = 16383;
        });
        // No test here makes part 9 the current one, so this parameter shows what store and load
        // leave alone.
        other = add("/lfos/delay", [](Parameter& p) { p.part = 9; });
    }

    Parameter *rate, *depth, *name, *fine, *other;
};

juce::String attributes_of(const juce::XmlElement& e)
{
    // The attributes are joined in the order the element holds them, so comparing the result also
    // checks the order in which they were written.
    juce::StringArray out;
    for (int i = 0; i < e.getNumAttributes(); ++i)
        out.add(e.getAttributeName(i) + "=" + e.getAttributeValue(i));
    return out.joinIntoString(" ");
}
} // namespace

TEST(ParametersPatchValues, StoredElementHoldsOnlyValuesThatDifferFromTheirDefaults)
{
    Synth_Params f;
    EXPECT_EQ(f.rate->key_name, "Synth_Rate");
    EXPECT_EQ(f.rate->store_key, "Rate");

    f.params.set_defaults(false, false, juce::dontSendNotification, -1, {});
    f.rate->val = 12;
    f.depth->val = -4;      // MIDI 60
    f.name->val = 5;        // a name is never stored
    f.other->val = 3;       // another part
    f.fine->val = 64 * 128; // its default

    juce::XmlElement root("State");
    f.params.store(root);
    auto* e = root.getChildByName("Parameters");
    ASSERT_NE(e, nullptr);
    // Depth is stored as its MIDI number, -4 + 64 = 60. Fine is missing because 64 * 128 is its
    // default, and name and other are missing although both are away from 0.
    EXPECT_EQ(attributes_of(*e), "Rate=12 Depth=60");
}

TEST(ParametersPatchValues, RestoreResetsToDefaultsThenReadsTheElement)
{
    Synth_Params f;
    f.rate->val = 99;
    f.depth->val = 20;
    f.fine->val = 5;

    // The element name is matched ignoring case; unknown keys are skipped; text reads as 0.
    auto xml = juce::parseXML("<State><parameters Depth=\"60\" Bogus=\"3\" Rate=\"abc\"/></State>");
    ASSERT_NE(xml, nullptr);
    f.params.restore(*xml);

    EXPECT_EQ(f.depth->val.load(), -4);
    // A key that is present wins over the default even when its text is no number, so rate ends at
    // 0 and not at its default 10.
    EXPECT_EQ(f.rate->val.load(), 0);
    EXPECT_EQ(f.fine->val.load(), 64 * 128);
    EXPECT_FALSE(f.depth->dirty.load());
    // set_defaults sent every changed parameter first.
    EXPECT_FALSE(f.params.sent.empty());
}

TEST(ParametersPatchValues, RestoreWithoutElementLeavesDefaults)
{
    Synth_Params f;
    f.rate->val = 99;
    f.params.restore(juce::XmlElement("State"));
    EXPECT_EQ(f.rate->val.load(), 10);
}

// The fixture's prefix shapes the key names, while restore picks its prefix from the current part:
// 1 gives synth, 2 gives session, and 0 and 3 give mono. 33 differs from the default 10, so a
// missed lookup shows.
TEST(ParametersPatchValues, RestorePrefixFollowsTheCurrentPart)
{
    struct Row
    {
        int part;
        const char* part_prefix;
        const char* key;
    };
    const Row rows[] = { { 1, "synth", "Synth_Rate" },
                         { 2, "session", "Session_Rate" },
                         { 3, "mono", "Mono_Rate" },
                         { 0, "mono", "Mono_Rate" } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.part);
        Synth_Params f(row.part_prefix, row.part);
        EXPECT_EQ(f.rate->key_name, row.key);
        auto xml = juce::parseXML("<State><Parameters Rate=\"33\"/></State>");
        f.params.restore(*xml);
        EXPECT_EQ(f.rate->val.load(), 33);
    }
    // Under another part the names are looked up under another prefix and not found.
    Synth_Params f("synth", 2);
    // Restore now looks for Session_Rate, but the parameter is called Synth_Rate; the 33 is
    // dropped and the reset leaves 10.
    f.params.restore(*juce::parseXML("<State><Parameters Rate=\"33\"/></State>"));
    EXPECT_EQ(f.rate->val.load(), 10);
}

TEST(ParametersPatchValues, StoreAndRestoreRoundTrip)
{
    Synth_Params a, b;
    a.params.set_defaults(false, false, juce::dontSendNotification, -1, {});
    a.rate->val = 40;
    a.fine->val = 1000;
    juce::XmlElement root("State");
    a.params.store(root);

    // Depth is at its default in a and so is not stored. b gets from 30 back to the same value
    // because restore resets first.
    b.depth->val = 30;
    b.params.restore(root);
    for (int i = 0; i < a.params.get_num_params(); ++i)
    {
        if (a.params.get_param(i)->part != 1)
            continue;
        EXPECT_EQ(b.params.get_param(i)->get_current_val(), a.params.get_param(i)->get_current_val()) << i;
    }
}

TEST(ParametersPatchValues, LoadTakesThePatchValuesAndSendsThem)
{
    Synth_Params gui, patch;
    patch.rate->val = 50;
    patch.depth->val = 7;
    gui.rate->val = 10;

    // Fine is sent as 0 although both sides already hold 0, so a load does not compare before
    // sending. Depth takes its 7 but has neither cc nor nrpn and is not sent.
    gui.params.load_values(patch.params, true);
    EXPECT_EQ(gui.rate->val.load(), 50);
    EXPECT_EQ(gui.depth->val.load(), 7);
    EXPECT_TRUE(gui.rate->awaiting_update.load());
    EXPECT_EQ(gui.other->val.load(), 0); // another part
    // Only parameters with a MIDI number are sent.
    EXPECT_EQ(gui.params.sent,
              (std::vector<std::pair<int, int>>{ { gui.rate->index, 50 }, { gui.fine->index, 0 } }));

    gui.params.sent.clear();
    // With this switch the load sends one whole image in place of a message per parameter. The
    // recording adds up over calls, so it was cleared first.
    gui.params.load_sends_image = true;
    gui.params.load_values(patch.params, true);
    EXPECT_TRUE(gui.params.sent.empty());
    EXPECT_EQ(gui.params.image_sends, (std::vector<bool>{ true }));
}

TEST(ParametersPatchValues, StoreIntoAPatchOnlyWhenDirty)
{
    Synth_Params gui, patch;
    gui.rate->val = 77;
    gui.params.store_values(patch.params); // clean: nothing happens
    EXPECT_EQ(patch.rate->val.load(), 0);

    // Writing val does not by itself move is_dirty; the state has to be recomputed before
    // store_values acts on it.
    gui.params.update_dirty_state(false, nullptr);
    ASSERT_TRUE(gui.params.is_dirty());
    gui.params.store_values(patch.params);
    EXPECT_EQ(patch.rate->val.load(), 77);
    EXPECT_FALSE(gui.params.is_dirty());
}

// The argument decides whether the dirty flags are cleared. A never_dirty parameter is passed
// over, so a flag set on it by hand stays.
TEST(ParametersPatchValues, LoadGuiClearsDirtyFlags)
{
    Synth_Params f;
    f.rate->val = 3;
    f.rate->dirty = true;
    f.name->never_dirty = true;
    f.name->dirty = true;
    f.name->val = 4;
    f.params.load_gui(false);
    EXPECT_TRUE(f.rate->dirty.load());
    EXPECT_FALSE(f.params.load_gui(true));
    EXPECT_FALSE(f.rate->dirty.load());
    EXPECT_TRUE(f.name->dirty.load());
}

TEST(ParametersPatchValues, SendAllAndSendSection)
{
    Synth_Params f;
    f.rate->ui_section = 4;
    f.rate->val = 12;
    // ctrl_alt gives depth a MIDI number, so unlike in the load test it is sent. The recorded
    // value is the internal 0, without the offset of 64.
    f.depth->ctrl_alt = 5;
    f.depth->ui_section = 5;
    f.params.send_all();
    EXPECT_EQ(f.params.sent, (std::vector<std::pair<int, int>>{
                                 { f.rate->index, 12 }, { f.depth->index, 0 }, { f.fine->index, 0 } }));
    f.params.sent.clear();
    f.params.send_section(4);
    EXPECT_EQ(f.params.sent, (std::vector<std::pair<int, int>>{ { f.rate->index, 12 } }));
}
