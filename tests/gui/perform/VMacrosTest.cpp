// The V-Macro page over the edition's table on a fake synth: destination lists, what a
// destination choice does to the macro and its tab, the position moving its destinations on the
// synth port (from any thread), names typed by the user, the single views; and the V-Mod rows'
// destination choice. Expected bytes are worked out by hand.
#include "gui/perform/VMacros.h"

#include "app/AppState.h"
#include "gui/panels/LabeledControl.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/engine/VMacro.h"
#include "midi/params/Parameter.h"
#include "support/DeridPanelRig.h"
#include "support/MessageLoop.h"
#include "support/ParameterFixtures.h"
#include "support/SectionFixtures.h"

#include <gtest/gtest.h>

#include <thread>

using nep_gui::VMacros;
using tonvane_test::Derid_Panel_Rig;
namespace vmacro_rules = nep_gui::vmacro_rules;

namespace
{
using Bytes = std::vector<std::vector<juce::uint8>>;

struct Page_Rig
{
    Page_Rig() : page(nullptr, 0, rig.engine)
    {
        // As the application links them when it builds the parameter maps.
        rig.engine->vmacros.link(rig.table.params);
        rig.table.state.edit_colours().list = { juce::Colour(0xFF3A8E6A) };
        page.build(&rig.table.params, true);
        page.setBounds(0, 0, 1600, 640);
    }

    nep_midi::VMacro& model(int i) { return rig.engine->vmacros.macros[(size_t) i]; }
    nep_gui::VMacro& macro(int i) { return *page.macros[i]; }
    nep_gui::VMacroTab& tab(int i, int k) { return *macro(i).m_tabs[k]; }
    /** Chooses list position `value` as destination slot `k` of macro `i`, as the combo does. */
    void choose(int i, int k, int value)
    {
        rig.param("/vm" + juce::String(i + 1) + "/dest" + juce::String::charToString('a' + k) + "/dest")
            .set_val(value, true);
    }
    int position_of(const juce::String& name) { return rig.param(name).index + 1; }

    Derid_Panel_Rig rig;
    VMacros page;
};

juce::Component* control_of(nep_gui::UIComponent_Section& s, const juce::String& name)
{
    const int i = s.m_params.indexOf(s.get_param(name));
    return i >= 0 ? s.m_section_controls[i] : nullptr;
}
} // namespace

TEST(VMacroPage, DestinationNamesStartWithNoneAndFollowTheCollection)
{
    tonvane_test::Section_Fixture f;
    auto* split = f.add("/env/attack_time", [](nep_midi::Parameter& p) { p.cc = 20; });
    split->display_name = "Attack\nTime";
    auto* with_cc = f.add("/osc/level", [](nep_midi::Parameter& p) { p.cc = 21; });
    auto* with_nrpn = f.add("/osc/tune", [](nep_midi::Parameter& p) { p.nrpn = 5; });
    auto* bare = f.add("/osc/shape", {});
    auto* unflagged = f.add("/osc/phase", [](nep_midi::Parameter& p) { p.bracket_if_no_cc = false; });

    const auto c = vmacro_rules::macro_candidates(f.params, true);
    ASSERT_EQ(c.names.size(), f.params.get_num_params() + 1);
    EXPECT_EQ(c.names[0], "None");
    EXPECT_EQ(c.params[0], nullptr);
    for (int i = 1; i < c.params.size(); ++i)
        EXPECT_EQ(c.params[i]->index, i - 1); // position p is parameter index p - 1

    struct
    {
        nep_midi::Parameter* p;
        const char* as_macro;
        const char* as_mod;
    } cases[] = {
        { split, "Attack Time", "AttackTime" },
        { with_cc, "Osc Level", "Osc Level" },
        { with_nrpn, "Osc Tune", "Osc Tune" },
        { bare, "[Osc Shape]", "Osc Shape" }, // the modulator list has no brackets
        { unflagged, "Osc Phase", "Osc Phase" },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.p->name);
        EXPECT_EQ(c.names[k.p->index + 1], k.as_macro);
        EXPECT_EQ(vmacro_rules::destination_name(*k.p, false, true), k.as_mod);
    }
    EXPECT_EQ(vmacro_rules::macro_candidates(f.params, false).names[bare->index + 1], "Osc Shape");

    // Popup ids: 1 is "None", 1000 + index a parameter, anything else no change.
    EXPECT_EQ(vmacro_rules::position_of_popup_id(c, 1), 0);
    EXPECT_EQ(vmacro_rules::position_of_popup_id(c, 1000 + with_cc->index), with_cc->index + 1);
    for (int other : { 0, 2, 999, 1000 + f.params.get_num_params() })
        EXPECT_EQ(vmacro_rules::position_of_popup_id(c, other), -1) << other;
}

TEST(VMacroPage, EightMacrosWithFourBoundTabsEach)
{
    Page_Rig r;
    ASSERT_EQ(r.page.macros.size(), 8);
    EXPECT_EQ(r.page.getName(), "VMacros");
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        auto& m = r.macro(i);
        EXPECT_EQ(m.bound_count, 1);
        EXPECT_EQ(m.m_pos_param, &r.rig.param("/vm" + juce::String(i + 1) + "/pos"));
        EXPECT_EQ(m.m_name_label.getText(), "[V-Macro " + juce::String(i + 1) + "]");
        ASSERT_EQ(m.m_custom_buttons.size(), 4);
        ASSERT_EQ(m.m_tabs.size(), 4);
        for (int k = 0; k < 4; ++k)
        {
            auto& t = r.tab(i, k);
            EXPECT_EQ(t.bound_count, 4);
            EXPECT_EQ(t.m_section, 1032 + 4 * i + k);
            EXPECT_EQ(t.getName(), "Dest " + juce::String::charToString('A' + k));
            EXPECT_EQ(t.isVisible(), k == 0); // button "A" is on
            // Nothing chosen: start, end and depth are disabled.
            for (auto* name : { "/start", "/end", "/depth" })
                EXPECT_FALSE(control_of(t, name)->isEnabled()) << name;
        }
    }
    // The destination takes 0 .. N, N the number of parameters that can be named.
    auto& dest = r.rig.param("/vm3/destb/dest");
    EXPECT_EQ(dest.min, 0);
    EXPECT_EQ(dest.max, r.rig.table.params.get_num_params());
    ASSERT_NE(r.tab(0, 0).dest_combo(), nullptr);
    EXPECT_EQ(r.tab(0, 0).dest_combo()->getNumItems(), r.rig.table.params.get_num_params() + 1);

    // Buttons show one tab at a time.
    r.macro(2).m_custom_buttons[2]->setToggleState(true, juce::sendNotificationSync);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(r.tab(2, k).isVisible(), k == 2) << k;
}

TEST(VMacroPage, ChoosingAndClearingADestination)
{
    Page_Rig r;
    auto& cutoff = r.rig.param("/filter1/cutoff");
    auto& tab = r.tab(0, 1);
    auto& m = r.model(0);

    r.rig.param("/vm1/destb/depth").set_val(100, true);
    r.choose(0, 1, r.position_of("/filter1/cutoff"));
    EXPECT_EQ(m.dests[1].param, &cutoff);
    EXPECT_EQ(m.dests[1].start, cutoff.min);
    EXPECT_EQ(m.dests[1].end, cutoff.max);
    EXPECT_EQ(m.dests[1].depth, 100); // the depth control's value
    EXPECT_EQ(r.rig.param("/vm1/destb/start").max, cutoff.max);
    EXPECT_EQ(r.rig.param("/vm1/destb/end").get_current_val(), cutoff.max);
    EXPECT_EQ(m.name, cutoff.display_name); // one destination: its full name
    EXPECT_EQ(r.macro(0).m_name_label.getText(), cutoff.display_name);
    for (auto* name : { "/start", "/end", "/depth" })
        EXPECT_TRUE(control_of(tab, name)->isEnabled()) << name;
    auto& button = *r.macro(0).m_custom_buttons[1];
    EXPECT_TRUE((bool) button.getProperties()["in_use"]);
    EXPECT_EQ(button.findColour(juce::TextButton::buttonOnColourId), juce::Colour(0xFF3A8E6A));
    // The normal colour is the on colour x 10/19: 0x3A 0x8E 0x6A give 0x1E 0x4A 0x37.
    EXPECT_EQ(button.findColour(juce::TextButton::buttonColourId), juce::Colour(0xFF1E4A37));
    EXPECT_TRUE(r.macro(0).m_in_use);

    // A second destination gives the plain number name.
    r.choose(0, 3, r.position_of("/filter1/res"));
    EXPECT_EQ(m.name, "V-Macro 1");

    // "None" empties the slot, disables its controls and greys its button.
    r.choose(0, 1, 0);
    EXPECT_EQ(m.dests[1].param, nullptr);
    for (auto* name : { "/start", "/end", "/depth" })
        EXPECT_FALSE(control_of(tab, name)->isEnabled()) << name;
    EXPECT_FALSE((bool) button.getProperties()["in_use"]);
    EXPECT_EQ(button.findColour(juce::TextButton::buttonOnColourId), juce::Colours::lightgrey);
    EXPECT_EQ(button.findColour(juce::TextButton::buttonColourId), juce::Colours::transparentBlack);
    r.choose(0, 3, 0);
    EXPECT_EQ(m.name, "[V-Macro 1]");
    EXPECT_FALSE(r.macro(0).m_in_use);

    // A value naming no parameter (a damaged patch) leaves the model alone.
    auto& dest = r.rig.param("/vm1/desta/dest");
    dest.max = dest.max + 5; // let a stray value through, as patch data would
    dest.set_val(r.rig.table.params.get_num_params() + 3, true);
    EXPECT_EQ(m.dests[0].param, nullptr);
}

TEST(VMacroPage, ReselectingKeepsTheSettingsAnotherParameterTakesItsRange)
{
    Page_Rig r;
    auto& m = r.model(1);
    const int cutoff = r.position_of("/filter1/cutoff");
    r.choose(1, 0, cutoff);
    r.rig.param("/vm2/desta/start").set_val(100, true);
    r.rig.param("/vm2/desta/end").set_val(900, true);
    r.rig.param("/vm2/desta/depth").set_val(64, true);
    EXPECT_EQ(m.dests[0].start, 100);
    EXPECT_EQ(m.dests[0].end, 900);
    EXPECT_EQ(m.dests[0].depth, 64);

    // A slot that already names the parameter (as a loaded patch leaves it) keeps its settings
    // when the choice arrives.
    r.choose(1, 0, 0);
    m.dests[0] = { &r.rig.param("/filter1/cutoff"), 100, 900, 64 };
    r.choose(1, 0, cutoff);
    EXPECT_EQ(m.dests[0].start, 100);
    EXPECT_EQ(m.dests[0].end, 900);
    EXPECT_EQ(m.dests[0].depth, 64);
    EXPECT_EQ(r.rig.param("/vm2/desta/end").get_current_val(), 900);

    // Another parameter (signed): start and end take its range, the depth control's value stays.
    auto& semi = r.rig.param("/osc1/semi");
    ASSERT_LT(semi.min, 0);
    r.choose(1, 0, r.position_of("/osc1/semi"));
    EXPECT_EQ(m.dests[0].param, &semi);
    EXPECT_EQ(m.dests[0].start, semi.min);
    EXPECT_EQ(m.dests[0].end, semi.max);
    EXPECT_EQ(m.dests[0].depth, 64);
    auto* start = r.tab(1, 0).slider_of("/start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->getMinimum(), (double) semi.min); // signed values shown
    EXPECT_EQ(r.rig.param("/vm2/desta/start").get_current_val(), semi.min);
}

TEST(VMacroPage, ThePositionMovesItsDestinationOnTheSynthPort)
{
    Page_Rig r;
    auto& cutoff = r.rig.param("/filter1/cutoff");
    r.rig.param("/vm1/desta/depth").set_val(127, true);
    r.choose(0, 0, r.position_of("/filter1/cutoff"));
    cutoff.set_val(0, false);
    tonvane_test::drain_messages();
    r.rig.clear();

    // 1024 x 64/127 = 516.03 -> 516; sent as 516 x 8 = 4128 = MSB 0x20, LSB 0x20 on NRPN 64/40.
    r.rig.param("/vm1/pos").set_val(64, true);
    EXPECT_EQ(r.model(0).pos, 64);
    EXPECT_EQ(cutoff.get_current_val(), 516);
    ASSERT_TRUE(tonvane_test::run_messages_until([&r] { return r.rig.sent().size() >= 4; }));
    EXPECT_EQ(
        r.rig.sent(),
        (Bytes{ { 0xB0, 0x63, 0x40 }, { 0xB0, 0x62, 0x28 }, { 0xB0, 0x06, 0x20 }, { 0xB0, 0x26, 0x20 } }));

    // While a loaded patch is applied the values move but nothing is sent.
    r.rig.clear();
    r.rig.engine->vmacros.send = false;
    r.rig.param("/vm1/pos").set_val(127, true);
    EXPECT_EQ(cutoff.get_current_val(), 1024);
    tonvane_test::drain_messages();
    EXPECT_TRUE(r.rig.sent().empty());
    r.rig.engine->vmacros.send = true;

    // A position arriving on another thread moves the destination on the message thread.
    std::thread midi_in([&r] { r.rig.param("/vm1/pos").set_val(0, true); });
    midi_in.join();
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return cutoff.get_current_val() == 0; }));
    EXPECT_EQ(r.model(0).pos, 0);
}

TEST(VMacroPage, TypedNamesReachTheListener)
{
    struct Names : nep_gui::VMacro::Listener
    {
        void vmacro_name_changed(int index, const juce::String& text) override
        {
            heard.add(juce::String(index) + ":" + text);
        }
        juce::StringArray heard;
    } names;
    Page_Rig r;
    auto& m = r.macro(4);
    m.m_listeners.add(&names);
    m.m_name_label.setText("Sweep", juce::sendNotificationSync);
    EXPECT_EQ(names.heard, juce::StringArray{ "4:Sweep" });
    m.m_listeners.remove(&names);
}

TEST(VMacroPage, SingleViews)
{
    Page_Rig r;
    r.page.current = 2;
    r.page.show_single(true);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(r.macro(i).isVisible(), i == 2) << i;
    auto& m = r.macro(2);
    EXPECT_EQ(m.getBounds(), r.page.getLocalBounds());
    EXPECT_FALSE(m.m_name_label.isVisible());
    // Desktop single view: "Mixer" first; button "A" (index 1) shows destination A.
    ASSERT_EQ(m.m_custom_buttons.size(), 5);
    EXPECT_EQ(m.m_custom_buttons[0]->getName(), "Mixer");
    m.custom_button_pressed(3, true);
    EXPECT_TRUE(r.tab(2, 2).isVisible());
    m.custom_button_pressed(1, true);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(r.tab(2, k).isVisible(), k == 0) << k;

    // The selector picks another macro; leaving the single view shows all eight again.
    m.combo_changed(6);
    EXPECT_TRUE(r.macro(6).isVisible());
    EXPECT_FALSE(m.isVisible());
    r.page.show_single(false);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(r.macro(i).isVisible()) << i;
    EXPECT_EQ(r.macro(6).m_custom_buttons.size(), 4);
}

TEST(VMacroPage, RandomisingAMacroCallsTheRandomiserForItsFourSectionsSendingOnTheLast)
{
    Page_Rig r;
    struct Call
    {
        int section;
        juce::String prefix;
        bool all, send;
    };
    std::vector<Call> calls;
    nep_gui::UIComponent_Section::m_randomiser = [&](nep_midi::Parameters&, int section,
                                                     const juce::String& prefix, bool all, bool send) {
        calls.push_back({ section, prefix, all, send });
    };
    for (auto [index, all] : { std::pair{ 0, false }, std::pair{ 5, true } })
    {
        SCOPED_TRACE(index);
        calls.clear();
        r.macro(index).do_rand(all);
        ASSERT_EQ(calls.size(), 4u);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(calls[(size_t) k].section, 1032 + 4 * index + k);
            EXPECT_EQ(calls[(size_t) k].prefix, "/vm" + juce::String(index + 1) + "/");
            EXPECT_EQ(calls[(size_t) k].all, all);
            EXPECT_EQ(calls[(size_t) k].send, k == 3);
        }
    }
    nep_gui::UIComponent_Section::m_randomiser = nullptr;
}
