// The virtual macros: the position-to-value rule, what a move changes and sends to a fake synth,
// the links through which the macro parameters drive them, the derived names, and their settings
// and names travelling with a patch. Expected values and bytes are worked out by hand.
#include "midi/engine/VMacro.h"

#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Preset.h"
#include "support/HexBytes.h"
#include "support/MessageLoop.h"
#include "support/PresetFixtures.h"
#include "support/Printers.h"
#include "support/WiredEngine.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using nep_midi::Parameter;
using nep_midi::VMacro;
using tonvane_test::hex_bytes;
using tonvane_test::WiredEngine;

namespace
{
/** A parameter sent as CC `cc` on MIDI channel 1, range `min`..`max`. */
Parameter* macro_cc_param(WiredEngine& w, const juce::String& path, int cc, int min = 0, int max = 127)
{
    return w.add(path, [=](Parameter& p) {
        p.cc = cc;
        p.value_type = 1;
        p.min = min;
        p.max = max;
    });
}

struct Macro_Rig
{
    Macro_Rig()
    {
        cutoff = macro_cc_param(w, "/filter1/cutoff", 74);
        reso = macro_cc_param(w, "/filter1/reso", 71);
        narrow = macro_cc_param(w, "/osc1/narrow", 20, 0, 63);
        for (auto* p : { cutoff, reso, narrow })
            p->val = 0;
    }

    VMacro& macro(int i) { return w.engine->vmacros.macros[(size_t) i]; }

    WiredEngine w;
    Parameter* cutoff = nullptr;
    Parameter* reso = nullptr;
    Parameter* narrow = nullptr;
};
} // namespace

TEST(VMacro, ValueAtAPosition)
{
    constexpr int int_max = std::numeric_limits<int>::max();
    constexpr int int_min = std::numeric_limits<int>::min();
    struct
    {
        int start, end, depth, pos;
        int expected;
    } cases[] = {
        { 10, 100, 100, 50, 37 },  // 10 + 100/127 x 90 x 50/127 = 37.90
        { 127, 0, 127, 1, 126 },   // 127 - 1
        { 0, 127, 127, 0, 0 },     // the full swing gives the position itself
        { 0, 127, 127, 64, 64 },   //
        { 0, 127, 127, 127, 127 }, //
        { 0, 127, 64, 127, 64 },   // depth 64: half way
        { 100, 20, 127, 64, 59 },  // 100 - 80 x 64/127 = 59.68
        { 33, 90, 80, 0, 33 },     // position 0 is the start whatever the depth
        { 0, -100, 127, 64, -50 }, // -50.39 truncates toward zero, not down to -51
        { -64, 63, 127, 127, 63 }, // a signed range
        { 20, 80, 0, 127, 20 },    // depth 0 never moves
        { 10, 100, 100, -1, 0 },   // outside 0..127: 0
        { 10, 100, 100, 128, 0 },  //
        { int_max, int_min, 127, 0, int_max },
        { int_max, int_min, 127, 127, int_min },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.start) + " " + juce::String(c.end) + " " + juce::String(c.depth) + " @ " +
                     juce::String(c.pos));
        const auto v = VMacro::dest_value({ nullptr, c.start, c.end, c.depth }, c.pos);
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(*v, c.expected);
    }
    // A depth beyond 127 from a damaged patch can leave the int range: no value at all.
    EXPECT_FALSE(VMacro::dest_value({ nullptr, 0, int_max, 254 }, 127).has_value());
}

TEST(VMacro, TheEngineOwnsEightEmptyMacros)
{
    WiredEngine w;
    auto& set = w.engine->vmacros;
    for (int i = 0; i < VMacro::num_macros; ++i)
    {
        auto* m = set.get(i);
        ASSERT_EQ(m, &set.macros[(size_t) i]);
        EXPECT_EQ(m->index, i);
        EXPECT_EQ(m->pos, 0);
        EXPECT_TRUE(m->name.isEmpty());
        EXPECT_FALSE(m->custom_name);
        EXPECT_EQ(m->midi, w.engine);
        for (const auto& d : m->dests)
        {
            EXPECT_EQ(d.param, nullptr);
            EXPECT_EQ(d.start, 0);
            EXPECT_EQ(d.end, 127);
            EXPECT_EQ(d.depth, 127);
        }
    }
    EXPECT_EQ(set.get(-1), nullptr);
    EXPECT_EQ(set.get(8), nullptr);
}

TEST(VMacro, MovingSendsOnlyTheValuesThatChange)
{
    Macro_Rig r;
    auto& m = r.macro(0);
    m.dests[0] = { r.cutoff, 10, 100, 100 };
    m.dests[2] = { r.reso, 127, 0, 127 };

    m.set_pos(50, true);
    EXPECT_EQ(r.cutoff->val.load(), 37);
    EXPECT_EQ(r.reso->val.load(), 77); // 127 - 127 x 50/127
    EXPECT_EQ(r.w.sent(), hex_bytes("B0 4A 25 B0 47 4D"));
    EXPECT_TRUE(r.cutoff->awaiting_update.load());
    EXPECT_TRUE(r.reso->awaiting_update.load());
    EXPECT_EQ(m.pos, 50);

    // A destination whose value stays is neither sent nor marked; with nothing changing, nothing
    // goes out at all.
    m.dests[2] = { r.reso, 77, 0, 0 }; // depth 0: stays at 77
    r.w.clear();
    r.cutoff->awaiting_update = false;
    r.reso->awaiting_update = false;
    m.set_pos(52, true); // 10 + 100/127 x 90 x 52/127 = 39.02
    EXPECT_EQ(r.cutoff->val.load(), 39);
    EXPECT_EQ(r.w.sent(), hex_bytes("B0 4A 27"));
    EXPECT_FALSE(r.reso->awaiting_update.load());
    r.w.clear();
    r.cutoff->awaiting_update = false;
    m.set_pos(52, true);
    EXPECT_TRUE(r.w.sent().empty());
    EXPECT_FALSE(r.cutoff->awaiting_update.load());
    EXPECT_EQ(m.pos, 52);
}

TEST(VMacro, WithoutSendTheValuesMoveButNothingGoesOut)
{
    Macro_Rig r;
    auto& m = r.macro(3);
    m.dests[1] = { r.cutoff, 0, 127, 127 };
    m.set_pos(90, false);
    EXPECT_EQ(r.cutoff->val.load(), 90);
    EXPECT_TRUE(r.cutoff->awaiting_update.load());
    EXPECT_TRUE(r.w.sent().empty());
}

TEST(VMacro, PositionsOutsideTheRangeDriveEveryDestinationToZero)
{
    for (int outside : { -1, 128, 1000 })
    {
        SCOPED_TRACE(outside);
        Macro_Rig r;
        auto& m = r.macro(1);
        m.dests[0] = { r.cutoff, 40, 100, 127 };
        m.dests[3] = { r.reso, 40, 100, 127 };
        m.set_pos(0, true);
        r.w.clear();
        m.set_pos(outside, true);
        EXPECT_EQ(r.cutoff->val.load(), 0);
        EXPECT_EQ(r.reso->val.load(), 0);
        EXPECT_EQ(r.w.sent(), hex_bytes("B0 4A 00 B0 47 00"));
        EXPECT_EQ(m.pos, outside);
    }
}

TEST(VMacro, ValuesOutsideTheParameterRangeAreNotApplied)
{
    Macro_Rig r;
    auto& m = r.macro(2);
    m.dests[0] = { r.narrow, 0, 127, 127 }; // the parameter takes 0..63
    m.set_pos(40, true);
    EXPECT_EQ(r.narrow->val.load(), 40);
    r.w.clear();
    r.narrow->awaiting_update = false;
    m.set_pos(100, true);
    EXPECT_EQ(r.narrow->val.load(), 40);
    EXPECT_TRUE(r.w.sent().empty());
    EXPECT_FALSE(r.narrow->awaiting_update.load());
    EXPECT_EQ(m.pos, 100);
}

TEST(VMacro, TwoSlotsOnOneParameterApplyInSlotOrder)
{
    Macro_Rig r;
    auto& m = r.macro(0);
    m.dests[0] = { r.cutoff, 0, 127, 127 };
    m.dests[1] = { r.cutoff, 127, 0, 127 };
    m.set_pos(30, true);
    EXPECT_EQ(r.cutoff->val.load(), 97);
    EXPECT_EQ(r.w.sent(), hex_bytes("B0 4A 1E B0 4A 61"));
}

TEST(VMacro, LinkedParametersDriveTheMacroWithNoPage)
{
    // The macro parameters of macro 1, linked as the application links them with the parameter
    // maps: no panel exists.
    Macro_Rig r;
    auto* pos = r.w.add("vmacros/vmacro_1/pos", {});
    auto* dest = r.w.add("vmacros/vmacro_1::dest_a/dest", {});
    auto* start = r.w.add("vmacros/vmacro_1::dest_a/start", {});
    auto* end = r.w.add("vmacros/vmacro_1::dest_a/end", {});
    auto* depth = r.w.add("vmacros/vmacro_1::dest_a/depth", {});
    for (auto* name : { "/vm1/pos", "/vm1/desta/dest", "/vm1/desta/depth" })
        ASSERT_NE(r.w.fixture.params.get_param_(name), nullptr) << name;
    depth->val = 127;
    auto& set = r.w.engine->vmacros;
    set.link(r.w.fixture.params);
    auto& m = r.macro(0);
    EXPECT_EQ(dest->max, r.w.fixture.params.get_num_params());
    EXPECT_EQ(set.slot_params(0, 0).dest, dest);
    EXPECT_EQ(set.slot_params(8, 0).dest, nullptr);

    // A destination chosen: start and end take its range and values, the depth its parameter's.
    ASSERT_TRUE(dest->set_val(r.narrow->index + 1, true));
    EXPECT_EQ(m.dests[0].param, r.narrow);
    EXPECT_EQ(m.dests[0].start, 0);
    EXPECT_EQ(m.dests[0].end, 63);
    EXPECT_EQ(m.dests[0].depth, 127);
    EXPECT_EQ(end->max, 63);
    EXPECT_EQ(end->get_current_val(), 63);
    EXPECT_EQ(m.name, r.narrow->display_name);

    // The position moves it and sends: 63 x 64/127 = 31.7 -> 31 = 0x1F on CC 20.
    r.w.clear();
    ASSERT_TRUE(pos->set_val(64, true));
    EXPECT_EQ(m.pos, 64);
    EXPECT_EQ(r.narrow->val.load(), 31);
    EXPECT_EQ(r.w.sent(), hex_bytes("B0 14 1F"));

    // Start, end and depth re-apply the position: 10 + (40 - 10) x 64/127 = 25.1 -> 25 = 0x19.
    ASSERT_TRUE(start->set_val(10, true));
    r.w.clear();
    ASSERT_TRUE(end->set_val(40, true));
    EXPECT_EQ(m.dests[0].start, 10);
    EXPECT_EQ(m.dests[0].end, 40);
    EXPECT_EQ(r.narrow->val.load(), 25);
    EXPECT_EQ(r.w.sent(), hex_bytes("B0 14 19"));

    // While a loaded patch is applied the values move and nothing goes out.
    r.w.clear();
    set.send = false;
    ASSERT_TRUE(pos->set_val(127, true));
    EXPECT_EQ(r.narrow->val.load(), 40);
    EXPECT_TRUE(r.w.sent().empty());
    set.send = true;

    // A position from another thread (a controller, the host) moves it on the message thread.
    std::thread other([pos] { pos->set_val(0, true); });
    other.join();
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return r.narrow->val.load() == 10; }));
    EXPECT_EQ(r.w.sent(), hex_bytes("B0 14 0A"));

    // "None" empties the slot; a value naming no parameter changes nothing.
    ASSERT_TRUE(dest->set_val(0, true));
    EXPECT_EQ(m.dests[0].param, nullptr);
    EXPECT_EQ(m.name, "[V-Macro 1]");
    dest->max = dest->max + 5;
    ASSERT_TRUE(dest->set_val(r.w.fixture.params.get_num_params() + 3, true));
    EXPECT_EQ(m.dests[0].param, nullptr);

    // A collection about to be rebuilt: the links go, the parameters move nothing any more.
    ASSERT_TRUE(dest->set_val(r.cutoff->index + 1, true));
    ASSERT_EQ(m.dests[0].param, r.cutoff);
    set.forget_params();
    r.w.clear();
    ASSERT_TRUE(pos->set_val(100, true));
    EXPECT_EQ(m.pos, 0);
    EXPECT_EQ(m.dests[0].param, nullptr);
    EXPECT_TRUE(r.w.sent().empty());
}

TEST(VMacro, DerivedNames)
{
    Macro_Rig r;
    auto& m = r.macro(2);
    ASSERT_EQ(r.cutoff->display_name, "Filter1 Cutoff");
    m.generate_macro_name();
    EXPECT_EQ(m.name, "[V-Macro 3]");

    m.dests[1].param = r.cutoff;
    m.generate_macro_name();
    EXPECT_EQ(m.name, "Filter1 Cutoff");

    m.dests[3].param = r.reso;
    m.generate_macro_name();
    EXPECT_EQ(m.name, "V-Macro 3");

    // A user-given name stays while a destination is set ...
    m.name = "Sweep";
    m.custom_name = true;
    m.generate_macro_name();
    EXPECT_EQ(m.name, "Sweep");
    m.dests[3].param = nullptr;
    m.generate_macro_name();
    EXPECT_EQ(m.name, "Sweep");

    // ... clearing the last destination brackets it, and the bracketed name then stays as the
    // user-given one when a destination comes back.
    m.dests[1].param = nullptr;
    m.generate_macro_name();
    EXPECT_EQ(m.name, "[V-Macro 3]");
    m.dests[0].param = r.reso;
    m.generate_macro_name();
    EXPECT_EQ(m.name, "[V-Macro 3]");
    EXPECT_TRUE(m.custom_name);

    m.custom_name = false;
    m.generate_macro_name();
    EXPECT_EQ(m.name, "Filter1 Reso");
}

TEST(VMacro, StoredDestinationValuesNameParametersByIndex)
{
    Macro_Rig r;
    auto& params = r.w.fixture.params;
    const int n = params.get_num_params();
    EXPECT_EQ(VMacro::num_dest_candidates(params), n);
    EXPECT_EQ(VMacro::dest_param(params, r.cutoff->index + 1), r.cutoff);
    EXPECT_EQ(VMacro::dest_param(params, 1), params.get_param(0));
    EXPECT_EQ(VMacro::dest_param(params, n), params.get_param(n - 1));
    for (int none : { 0, -1, n + 1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() })
        EXPECT_EQ(VMacro::dest_param(params, none), nullptr) << none;
}

TEST(VMacro, SettingsAndNamesTravelWithThePatch)
{
    tonvane_test::Preset_Fixture f;
    f.state.set_switch("has_vmacro", true);
    auto& macros = f.midi.vmacros.macros;

    // The live settings: macro 5 drives the level, macro 7 the wave.
    const auto setting = [&f](const juce::String& name, int value) {
        // The edition's row form: "/vm5/desta/dest" comes from "vmacros/vm5::desta/dest".
        const auto path =
            "vmacros/" + name.fromFirstOccurrenceOf("/", false, false).replaceFirstOccurrenceOf("/", "::");
        auto* p = f.add_current(path, [](Parameter& q) {
            q.min = -128;
            q.max = 1000;
        });
        ASSERT_EQ(p->name, name);
        ASSERT_TRUE(p->set_val(value, false));
    };
    setting("/vm5/desta/dest", f.level->index + 1);
    setting("/vm5/desta/start", -10);
    setting("/vm5/desta/end", 20);
    setting("/vm5/desta/depth", 64);
    setting("/vm7/destd/dest", f.wave->index + 1);

    auto a = f.make(0, "Named");
    a->save_gui(0, false, false);
    a->load_vmacros();
    ASSERT_EQ(macros[4].dests[0].param, f.level);
    // The user names macros 2 and 5; macro 7 keeps its derived name.
    macros[1].name = "Sweep & \"Tone\"";
    macros[1].custom_name = true;
    macros[4].name = "Level <mod>";
    macros[4].custom_name = true;
    a->save_gui(0, true, false);

    juce::XmlElement patch("Patch");
    a->store(patch);
    const auto* element = patch.getChildByName("VMacros");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getNumAttributes(), 2);
    EXPECT_EQ(element->getStringAttribute("name_1"), "Sweep & \"Tone\"");
    EXPECT_EQ(element->getStringAttribute("name_4"), "Level <mod>");
    EXPECT_FALSE(element->hasAttribute("name_6")); // derived names are not stored

    // Through the text form and into a fresh patch; the macros start over.
    const auto parsed = juce::parseXML(patch.toString());
    ASSERT_NE(parsed, nullptr);
    for (auto& m : macros)
    {
        m.name = {};
        m.custom_name = false;
        m.dests = {};
    }
    auto b = f.make(1, "Other");
    b->restore(*parsed);
    b->load_vmacros();
    EXPECT_EQ(b->get_vmacro_names()[1], "Sweep & \"Tone\"");
    EXPECT_EQ(macros[1].name, "[V-Macro 2]"); // no destination: bracketed, still the user's
    EXPECT_TRUE(macros[1].custom_name);
    EXPECT_EQ(macros[4].name, "Level <mod>");
    EXPECT_TRUE(macros[4].custom_name);
    EXPECT_EQ(macros[4].dests[0].param, f.level);
    EXPECT_EQ(macros[4].dests[0].start, -10);
    EXPECT_EQ(macros[4].dests[0].end, 20);
    EXPECT_EQ(macros[4].dests[0].depth, 64);
    EXPECT_EQ(macros[6].name, f.wave->display_name);
    EXPECT_FALSE(macros[6].custom_name);
    EXPECT_EQ(macros[0].name, "[V-Macro 1]");
}
