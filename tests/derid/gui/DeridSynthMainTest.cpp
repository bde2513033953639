// The Vurarazevi section bases and the synth page built from the edition's table on a MIDI
// engine with a fake synth: metrics per form, numbering, header buttons and pings, the page's
// panels and strips, value callbacks, and values going out to and coming in from the synth.
#include "derid/gui/DeridSynthMain.h"

#include "derid/gui/DeridEnv.h"
#include "derid/gui/DeridLFO.h"
#include "gui/panels/LabeledControl.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MySlider.h"
#include "midi/params/Parameter.h"
#include "support/DeridAppStart.h"
#include "support/DeridSynthRig.h"
#include "support/DeridPanelRig.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using namespace nep_tv::Derid;
using synth_page::Family;
using synth_page::Panel;
using Bytes = std::vector<std::vector<juce::uint8>>;

namespace
{
/** The form flags of the application state, restored when it goes. */
struct Form_Flags
{
    // The initialiser list reads both flags before the body overwrites them, so what gets put back
    // is the state from before this object. Declare it ahead of the section or page under test:
    // title flags are checked straight after construction below, with no later call to refresh
    // them.
    Form_Flags(bool tablet, bool phone)
        : old_tablet(nep_app::AppState::m_tablet), old_phone(nep_app::AppState::m_phone)
    {
        nep_app::AppState::m_tablet = tablet;
        nep_app::AppState::m_phone = phone;
    }
    // Runs however the scope is left, including the early return of a failed ASSERT. The flags are
    // static, so without this a phone or tablet setting would carry over into the tests that
    // follow.
    ~Form_Flags()
    {
        nep_app::AppState::m_tablet = old_tablet;
        nep_app::AppState::m_phone = old_phone;
    }
    bool old_tablet, old_phone;
};

/** The panel rig with the synth page built over it. */
struct Page_Rig : tonvane_test::Derid_Panel_Rig
{
    using Derid_Panel_Rig::Derid_Panel_Rig;
    // The page was built on the rig's engine and table, which belong to the base class, so it is
    // dropped while they still exist.
    ~Page_Rig() { page.reset(); }
    /** A message from the synth, handled on the device's thread before this returns. */
    void from_synth(const Bytes& messages) { inject(messages); }
    // The size is set after construction, which is what lays the panels out on the desktop form.
    // When called a second time, the new page is constructed before the assignment deletes the old
    // one, so the tests reset `page` first to keep two pages from sharing one engine.
    SynthMain& build()
    {
        page = std::make_unique<SynthMain>(nullptr, nullptr, engine);
        page->setBounds(0, 0, 1700, 830);
        return *page;
    }

    // Null until build() is called and again after a reset; references returned by build() die
    // with it.
    std::unique_ptr<SynthMain> page;
};

using tonvane_test::nrpn;

/** The control of parameter `name` in a section, and its inner slider. */
juce::Component* control_of(nep_gui::UIComponent_Section& s, const juce::String& name)
{
    // m_params and m_section_controls run in parallel: the index of a parameter is also the index
    // of its control. Empty entries in m_params are skipped, and the first match wins.
    for (int i = 0; i < s.m_params.size(); ++i)
        if (s.m_params[i] != nullptr && s.m_params[i]->name == name)
            return s.m_section_controls[i];
    // An unknown name gives null. Callers check for it or cast the result, except the delay test,
    // which dereferences it at once and so depends on both time parameters being present.
    return nullptr;
}

// A control may sit bare in the section or inside a labelled wrapper, so the wrapper is peeled off
// first. dynamic_cast passes null through, so a missing name and a control of another kind both
// come back as null.
nep_gui::MySlider* slider_of(nep_gui::UIComponent_Section& s, const juce::String& name)
{
    auto* c = control_of(s, name);
    if (auto* labelled = dynamic_cast<nep_gui::LabeledControl*>(c))
        c = labelled->get_control();
    return dynamic_cast<nep_gui::MySlider*>(c);
}

juce::StringArray header_names(UIComponent_AutoSection& s)
{
    return s.m_header_buttons.names();
}
} // namespace

//==============================================================================================
// Section bases.

TEST(DeridSectionBases, MetricsNumberingAndTheFirmwareSwitch)
{
    // The flag sets the table's firmware switch. Only the engine is needed here; no page is built.
    Page_Rig r(false);
    // The index is zero-based while the names count from one: index 3 gives "/mutant4" and "Mutant
    // 4", and the section number is the family's first plus the index, 15 + 3 = 18.
    UIComponent_AutoSection mutant(nullptr, nullptr, "/mutant", 3, 4, "Mutant", 15, {});
    mutant.init(nullptr, r.engine);
    EXPECT_EQ(mutant.m_section_key, "/mutant4");
    EXPECT_EQ(mutant.m_plain_prefix, "/mutant");
    EXPECT_EQ(mutant.m_display_name, "Mutant 4");
    EXPECT_EQ(mutant.m_section, 18);
    EXPECT_TRUE(mutant.m_auto);
    EXPECT_EQ(mutant.m_page_count, 4);
    EXPECT_EQ(mutant.get_section_label_font_size(), 30);
    EXPECT_EQ(mutant.get_section_label_height_adjust(), 0);
    EXPECT_EQ(mutant.get_button_font_size(), 11);
    EXPECT_EQ(mutant.get_button_width(), 32);
    EXPECT_EQ(mutant.title_strip_size(), 30);

    // A section without an instance index takes its key, title and number as given.
    UIComponent_Section voice(nullptr, nullptr, "/voice", "Voice", 27, {});
    voice.init(nullptr, r.engine);
    EXPECT_FALSE(voice.m_os2); // before init_section
    voice.init_section();
    EXPECT_FALSE(voice.m_os2); // the switch is off in this table
    EXPECT_EQ(voice.get_button_width(), 32);

    // A second rig with the switch on, alive beside the first. Each section follows the engine
    // passed to its own init(), so `voice2` sees this table and not the one above.
    Page_Rig on(true);
    UIComponent_Section voice2(nullptr, nullptr, "/voice", "Voice", 27, {});
    voice2.init(nullptr, on.engine);
    EXPECT_FALSE(voice2.m_os2);
    // init() alone leaves m_os2 false even with the switch on; it is init_section() that picks the
    // value up. Code that depends on m_os2 has to run after this call.
    voice2.init_section();
    EXPECT_TRUE(voice2.m_os2);
}

TEST(DeridSectionBases, TabletAndPhoneTitles)
{
    {
        Form_Flags tablet(true, false);
        UIComponent_Section s(nullptr, nullptr, "/amp", "", 21, {});
        // init() is never called here, so init_section() has to settle the title and metrics
        // without an engine.
        s.init_section();
        EXPECT_TRUE(s.m_show_label); // the tablet keeps its title row
        EXPECT_FALSE(s.m_vertical_label);
        EXPECT_EQ(s.get_button_font_size(), 15);
        EXPECT_EQ(s.get_button_width(), 40);
        EXPECT_EQ(s.get_section_label_font_size(), 30);
    }
    {
        Form_Flags phone(false, true);
        UIComponent_Section empty(nullptr, nullptr, "/amp", "", 21, {});
        empty.init_section();
        EXPECT_FALSE(empty.m_show_label); // no title column for an empty title
        EXPECT_FALSE(empty.m_title_label.isVisible());
        EXPECT_TRUE(empty.m_vertical_label);
        EXPECT_FALSE(empty.m_title_buttons);
        EXPECT_EQ(empty.m_ab_button.findColour(juce::TextButton::buttonColourId), juce::Colours::grey);

        // Neither init() nor init_section() is called: these title flags already hold after
        // construction. The title is not empty, so unlike the section above this one keeps its
        // label, set vertically.
        UIComponent_AutoSection osc(nullptr, nullptr, "/osc", 1, 3, "Osc", 0, {});
        EXPECT_TRUE(osc.m_show_label);
        EXPECT_TRUE(osc.m_vertical_label);
        EXPECT_FALSE(osc.m_title_buttons);
        EXPECT_EQ(osc.get_button_width(), 40);
    }
}

//==============================================================================================
// The page.

TEST(DeridSynthMain, BuildsEveryPanelAndStripFromTheCatalogue)
{
    // Each pass has a rig and page of its own, so nothing built for one firmware setting is
    // carried into the other.
    for (bool os2 : { false, true })
    {
        Page_Rig r(os2);
        auto& page = r.build();
        EXPECT_EQ(page.num_panels(), 30);
        EXPECT_TRUE(page.mismatched.isEmpty()) << page.mismatched.joinIntoString(" ");
        // The newer firmware adds one control to the arpeggiator, nine to the voice panel (40 to
        // 49) and one to the third envelope, while the second filter has eight either way.
        EXPECT_EQ(page.built_controls(Panel::arp), os2 ? 16 : 15);
        EXPECT_EQ(page.built_controls(Panel::voice), os2 ? 49 : 40);
        EXPECT_EQ(page.built_controls(Panel::env3), os2 ? 24 : 23);
        EXPECT_EQ(page.built_controls(Panel::filter2), 8);
        for (const auto& e : synth_page::panel_catalogue())
        {
            auto* p = page.panel(e.panel);
            // Ends the test here on a missing panel, since the next lines dereference it.
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->m_section, e.section) << e.title;
            EXPECT_EQ(p->m_section_key, e.prefix);
            EXPECT_EQ(p->getParentComponent(), &page);
            EXPECT_EQ(p->m_options.has_ab, e.has_ab) << e.title;
        }
        ASSERT_EQ(page.get_macros()->m_macros.size(), 8);
        ASSERT_EQ(page.get_mods()->m_mods.size(), 32);
        EXPECT_EQ(page.get_macros()->m_macros[3]->m_section, 32);
        EXPECT_EQ(page.get_mods()->m_mods[11]->m_section_key, "/mod12");
        // Slot 12 has index 11, so with consecutive numbers the slots start at 48 - 11 = 37. Macro
        // index 3 at 32 puts the first macro at 29, and eight macros then fill 29 to 36, just
        // below the slots.
        EXPECT_EQ(page.get_mods()->m_mods[11]->m_section, 48);
        EXPECT_EQ(page.get_mods()->m_mods[11]->m_combo_width, 48);
        EXPECT_EQ(page.get_mods()->m_mods[11]->m_button_width, 32);
        // The strips exist from the start but stay hidden until a header button or a ping asks for
        // them.
        EXPECT_FALSE(page.get_macros()->isVisible());
        EXPECT_FALSE(page.get_mods()->isVisible());
    }
}

TEST(DeridSynthMain, DefaultViewAndHeaderButtons)
{
    Page_Rig r;
    auto& page = r.build();
    std::set<Panel> visible;
    // Relies on the Panel values running from 0 to num_panels - 1 without gaps.
    for (int i = 0; i < synth_page::num_panels; ++i)
        if (page.panel((Panel) i)->isVisible())
            visible.insert((Panel) i);
    // Comparing whole sets catches a panel that shows when it should not as well as one that is
    // missing. Of each numbered family only the first instance is on view.
    EXPECT_EQ(visible, (std::set<Panel>{ Panel::osc1, Panel::mutant1, Panel::ring_noise, Panel::mixer, Panel::filter1,
                                         Panel::amp, Panel::env1, Panel::lfo1, Panel::pre_fx, Panel::delay,
                                         Panel::reverb, Panel::post_fx }));
    // Hidden instances are laid out too, in the same cell as the one shown, so changing the page
    // is only a matter of visibility.
    EXPECT_EQ(page.panel(Panel::osc2)->getBounds(), page.panel(Panel::osc1)->getBounds());

    // A filter panel shows "Auto", "1", "2", "Ex"; "Ex" expands both filters, which then show "X".
    auto* f1 = page.instance(Family::filter, 0);
    auto* f2 = page.instance(Family::filter, 1);
    EXPECT_EQ(header_names(*f1), (juce::StringArray{ "Auto", "1", "2", "Ex" }));
    EXPECT_TRUE(f1->m_header_buttons.button(0)->getToggleState()); // follows the synth
    EXPECT_TRUE(f1->m_header_buttons.button(1)->getToggleState()); // its own number
    EXPECT_EQ(f1->m_header_buttons.button(0)->getWidth(), 32);
    f1->m_header_buttons.button(3)->triggerClick();
    // triggerClick() only posts the click, so the message loop has to run before its effect can be
    // checked. The same holds for each click below.
    tonvane_test::drain_messages();
    EXPECT_TRUE(page.is_expanded(Family::filter));
    EXPECT_EQ(header_names(*f1), juce::StringArray{ "X" });
    EXPECT_EQ(header_names(*f2), juce::StringArray{ "X" });
    EXPECT_FALSE(f2->m_auto);
    EXPECT_TRUE(f2->isVisible());
    // The second filter needs a cell of its own when expanded and borrows that of the LFO, which
    // is why the LFO has to hide.
    EXPECT_EQ(f2->getBounds(), page.panel(Panel::lfo1)->getBounds());
    EXPECT_FALSE(page.panel(Panel::lfo1)->isVisible());
    // "X" collapses them and the follow flags come back on.
    f2->m_header_buttons.button(0)->triggerClick();
    tonvane_test::drain_messages();
    EXPECT_FALSE(page.is_expanded(Family::filter));
    EXPECT_TRUE(f2->m_auto);
    EXPECT_EQ(header_names(*f2), (juce::StringArray{ "Auto", "1", "2", "Ex" }));
    EXPECT_TRUE(f2->m_header_buttons.button(0)->getToggleState());
    // Back in the collapsed state both filters share one cell again, and the first is the one
    // shown.
    EXPECT_FALSE(f2->isVisible());

    // "Auto" off on one LFO turns it off on all five, without a layout change.
    auto* l3 = page.instance(Family::lfo, 2);
    l3->m_header_buttons.button(0)->triggerClick();
    tonvane_test::drain_messages();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(page.instance(Family::lfo, i)->m_auto) << i;
    // Instance buttons choose the LFO shown.
    l3->m_header_buttons.button(4)->triggerClick();
    tonvane_test::drain_messages();
    // Button 0 is "Auto", so button n carries the number n and selects page n - 1: button 4 shows
    // LFO 4, which is page 3.
    EXPECT_EQ(page.get_state().page_of(Family::lfo), 3);
    EXPECT_TRUE(page.panel(Panel::lfo4)->isVisible());
    EXPECT_FALSE(page.panel(Panel::lfo1)->isVisible());

    // The mixer's "Voice" and the voice panel's "Mixer".
    auto* mixer = dynamic_cast<UIComponent_Section*>(page.panel(Panel::mixer));
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->m_header_buttons.names(), (juce::StringArray{ "Arp", "Voice", "Ribbon/System", "Macro/Mod" }));
    EXPECT_EQ(mixer->m_header_buttons.button(2)->getWidth(), 96); // 3 x 32
    mixer->m_header_buttons.button(1)->triggerClick();
    tonvane_test::drain_messages();
    EXPECT_TRUE(page.panel(Panel::voice)->isVisible());
    EXPECT_FALSE(page.panel(Panel::mixer)->isVisible());
    dynamic_cast<UIComponent_Section*>(page.panel(Panel::voice))->m_header_buttons.button(0)->triggerClick();
    tonvane_test::drain_messages();
    EXPECT_TRUE(page.panel(Panel::mixer)->isVisible());

    // "Macro/Mod" shows both strips in the mixer cell, two thirds and one third.
    mixer->m_header_buttons.button(3)->triggerClick();
    tonvane_test::drain_messages();
    EXPECT_TRUE(page.get_macros()->isVisible());
    EXPECT_TRUE(page.get_mods()->isVisible());
    EXPECT_FALSE(page.panel(Panel::mixer)->isVisible());
    // The mixer is hidden at this point but keeps its bounds, so it can still tell where the cell
    // lies.
    const auto cell = page.panel(Panel::mixer)->getBounds();
    EXPECT_EQ(page.get_macros()->getX(), cell.getX());
    EXPECT_EQ(page.get_mods()->getRight(), cell.getRight());
    // The tolerance covers rounding to whole pixels: a cell 500 wide could split into 333 and 167,
    // where twice 167 is 334.
    EXPECT_NEAR(page.get_macros()->getWidth(), 2 * page.get_mods()->getWidth(), 2);
}

TEST(DeridSynthMain, PingsBringTheirSectionIntoView)
{
    Page_Rig r;
    auto& page = r.build();
    // The pinging section need not own the parameter. An oscillator section pings an LFO and a mod
    // slot here, and the page works out what to show from the parameter.
    auto* any = page.instance(Family::osc, 0);
    any->ping_param(r.table.get("/lfo3/rate"));
    EXPECT_EQ(page.get_state().page_of(Family::lfo), 2);
    EXPECT_TRUE(page.panel(Panel::lfo3)->isVisible());

    any->ping_param(r.table.get("/mod12/depth"));
    EXPECT_TRUE(page.get_state().single_mod);
    // The name counts from one and the selection from zero, so "/mod12" selects 11. In this single
    // view the neighbouring slot is hidden.
    EXPECT_EQ(page.get_mods()->m_selected, 11);
    EXPECT_TRUE(page.get_mods()->m_mods[11]->isVisible());
    EXPECT_FALSE(page.get_mods()->m_mods[10]->isVisible());

    // A pinged control of the pinging section flashes.
    auto* lfo3 = page.instance(Family::lfo, 2);
    // The wrapper itself is wanted here, not the slider inside it, because the flash timer runs on
    // the wrapper.
    auto* labelled = dynamic_cast<nep_gui::LabeledControl*>(control_of(*lfo3, "/lfo3/rate"));
    ASSERT_NE(labelled, nullptr);
    lfo3->ping_param(r.table.get("/lfo3/rate"));
    EXPECT_TRUE(labelled->isTimerRunning());
}

TEST(DeridSynthMain, ControlsTalkToTheSynthBothWays)
{
    Page_Rig r;
    auto& page = r.build();
    auto& voice = *page.panel(Panel::voice);
    auto* detune = slider_of(voice, "/voice/detune"); // NRPN 63:57
    ASSERT_NE(detune, nullptr);

    // The synchronous notification runs the slider's callback before setValue() returns, so the
    // bytes can be compared without draining messages.
    detune->setValue(40.0, juce::sendNotificationSync);
    EXPECT_EQ(r.synth->sent_bytes(), nrpn(63, 57, 40));

    // From the synth: the parameter changes, and the control follows at the main window's
    // next housekeeping tick (which refreshes the parameters awaiting an update).
    r.synth->clear_sent();
    r.from_synth(nrpn(63, 57, 77));
    tonvane_test::drain_messages();
    EXPECT_EQ(r.table.get("/voice/detune")->get_current_val(), 77);
    r.table.params.update_ui(true);
    EXPECT_EQ((int) detune->getValue(), 77);
    // Both the incoming value and the control's refresh could set off a send; the list was cleared
    // before the message came in, so either would show up here.
    EXPECT_TRUE(r.synth->sent_bytes().empty()); // the echo does not go back out
}

TEST(DeridSynthMain, DelayTimeFollowsBpmSyncAndCallbacksGoWithThePage)
{
    Page_Rig r;
    auto* sync = r.table.get("/fx/del/bpmsync");
    ASSERT_NE(sync, nullptr);
    // Set before the page exists, so the first two checks show that building it reads the current
    // value and does not wait for a change.
    sync->set_val(1, true);
    auto& page = r.build();
    auto& delay = *page.panel(Panel::delay);
    EXPECT_FALSE(control_of(delay, "/fx/del/time")->isVisible());
    EXPECT_TRUE(control_of(delay, "/fx/del/timesync")->isVisible());
    sync->set_val(0, true);
    tonvane_test::drain_messages();
    EXPECT_TRUE(control_of(delay, "/fx/del/time")->isVisible());
    EXPECT_FALSE(control_of(delay, "/fx/del/timesync")->isVisible());

    // The page goes; its callbacks and bindings go with it, and the synth can still talk.
    const auto before = sync->get_num_value_updated_callbacks();
    r.page.reset();
    // Changes the value with the page gone. A callback left behind would now run against a
    // destroyed page.
    sync->set_val(1, true);
    tonvane_test::drain_messages();
    EXPECT_LT(sync->get_num_value_updated_callbacks(), before + 1);
    r.from_synth(nrpn(63, 57, 12));
    tonvane_test::drain_messages();
    // The value reaches the table through the engine alone, with no page needed.
    EXPECT_EQ(r.table.get("/voice/detune")->get_current_val(), 12);
    r.build(); // and a page can be built again
    EXPECT_TRUE(r.page->mismatched.isEmpty());
}

TEST(DeridSynthMain, TouchFormsPlaceNothingAndFollowTheirOwnRules)
{
    Page_Rig r;
    {
        Form_Flags phone(false, true);
        auto& page = r.build();
        // The phone puts titles at the left, except the mixer's, which stays on top.
        EXPECT_TRUE(page.panel(Panel::amp)->m_vertical_label);
        EXPECT_FALSE(page.panel(Panel::mixer)->m_vertical_label);
        EXPECT_TRUE(page.panel(Panel::mixer)->m_show_label);
        for (int i = 0; i < synth_page::num_panels; ++i)
        {
            const auto p = (Panel) i;
            const bool fx = p == Panel::pre_fx || p == Panel::delay || p == Panel::reverb || p == Panel::post_fx;
            EXPECT_EQ(page.panel(p)->isVisible(), fx) << synth_page::panel_entry(p).title;
            // build() gave the page its full desktop size, yet no panel received bounds: on the
            // touch forms the page leaves placement alone.
            EXPECT_TRUE(page.panel(p)->getBounds().isEmpty());
        }
        // The page goes while the phone flags are still set, and before the next build() so that
        // the two forms never have pages alive together.
        r.page.reset();
    }
    {
        Form_Flags tablet(true, false);
        auto& page = r.build();
        page.set_mobile_layout(1);
        EXPECT_EQ(page.get_mobile_layout(), 1);
        page.set_child_visibility();
        // Unlike the desktop's default view, this layout shows the second oscillator, and together
        // with the effects.
        EXPECT_TRUE(page.panel(Panel::osc2)->isVisible());
        EXPECT_TRUE(page.panel(Panel::delay)->isVisible());
        EXPECT_FALSE(page.panel(Panel::mixer)->isVisible());
        EXPECT_TRUE(page.panel(Panel::mixer)->getBounds().isEmpty());
    }
}

//==============================================================================================
// The real macro and mod strips on the page.

namespace
{
// The counterpart of slider_of() for combos. The labelled form holds its combo as a member, so the
// pointer returned is into the wrapper and lasts only as long as it does.
nep_gui::MultiCombo* combo_of(nep_gui::UIComponent_Section& s, const juce::String& name)
{
    auto* c = control_of(s, name);
    if (auto* labelled = dynamic_cast<nep_gui::LabelMultiCombo*>(c))
        return &labelled->m_combo;
    return dynamic_cast<nep_gui::MultiCombo*>(c);
}
} // namespace

TEST(DeridSynthMain, BuildsTheEnvelopeAndLFOPanels)
{
    Page_Rig r;
    auto& page = r.build();
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NE(dynamic_cast<Env*>(page.instance(Family::env, i)), nullptr) << i;
        EXPECT_NE(dynamic_cast<LFO*>(page.instance(Family::lfo, i)), nullptr) << i;
    }
    EXPECT_EQ(page.instance(Family::env, 2)->m_section_key, "/env3");
    EXPECT_EQ(header_names(*page.instance(Family::lfo, 0)),
              juce::StringArray({ "Auto", "1", "2", "3", "4", "5", "Ex" }));
}

TEST(DeridSynthMain, ChosenDestinationsReachTheSynthAndTheSynthsSelectTheirItem)
{
    Page_Rig r;
    auto& page = r.build();
    auto* target = page.get_macros()->m_macros[1]->m_tabs[0]->m_assignments[0]; // /m2t1
    auto* slot = page.get_mods()->m_mods[4];                                    // /mod5
    auto* target_combo = combo_of(*target, "/m2t1/dest");
    auto* slot_combo = combo_of(*slot, "/mod5/dest");
    ASSERT_NE(target_combo, nullptr);
    ASSERT_NE(slot_combo, nullptr);

    // Position 1 is destination number 560 (arpeggiator mode): 4 x 128 + 48.
    target_combo->choose_index(1);
    EXPECT_EQ(r.synth->sent_bytes(), nrpn(62, 56, 560));
    // The table stores the position in the list while the message carries the destination number,
    // so one choice appears as 1 here and as 560 on the wire.
    EXPECT_EQ(r.table.get("/m2t1/dest")->get_current_val(), 1);
    r.synth->clear_sent();
    slot_combo->choose_index(1);
    EXPECT_EQ(r.table.get("/mod5/dest")->get_current_val(), 1);

    // 513 ("Osc 1" semi) sent by the synth selects position 11.
    r.from_synth(nrpn(62, 56, 513));
    tonvane_test::drain_messages();
    r.table.params.update_ui(true);
    // The reverse mapping: 513 is 4 x 128 + 1 on the wire and becomes position 11 in both the
    // table and the combo.
    EXPECT_EQ(r.table.get("/m2t1/dest")->get_current_val(), 11);
    EXPECT_EQ(target_combo->getSelectedItemIndex(), 11);
}

TEST(DeridSynthMain, AModSlotDestinationTravelsOnTheEditionsSharedNumber)
{
    tonvane_test::Derid_Table table;
    tonvane_test::DeridSynthRig rig;
    // The wiring runs both ways: the engine needs the table to place incoming messages, and the
    // table needs the engine to send changes out.
    rig.engine().set_parameters(&table.params, &table.params);
    table.params.set_midi_processor(&rig.engine());
    {
        // The inner scope destroys the page before the table and engine are parted below.
        SynthMain page(nullptr, nullptr, &rig.engine());
        page.setBounds(0, 0, 1700, 830);
        auto* slot = page.get_mods()->m_mods[4]; // /mod5
        auto* slot_combo = combo_of(*slot, "/mod5/dest");
        ASSERT_NE(slot_combo, nullptr);
        // Leaves only the bytes of the choice itself for the comparison.
        rig.device->clear_sent();
        slot_combo->choose_index(1);
        EXPECT_EQ(rig.device->sent_bytes(), nrpn(62, 4, 560)); // the source's number, 62:4
        EXPECT_EQ(table.get("/mod5/dest")->get_current_val(), 1);

        // 513 is no source: on 62:4 it is the slot's destination, position 11.
        for (const auto& m : nrpn(62, 4, 513))
            rig.device->inject(juce::MidiMessage(m.data(), (int) m.size()));
        // The order matters: the injected messages are let through the device first, then the
        // message loop delivers what they posted, and only then is the control refreshed from the
        // table.
        rig.devices.flush();
        tonvane_test::drain_messages();
        table.params.update_ui(true);
        EXPECT_EQ(table.get("/mod5/dest")->get_current_val(), 11);
        EXPECT_EQ(slot_combo->getSelectedItemIndex(), 11);
    }
    // `rig` was declared after `table` and so is destroyed first; without this the table would be
    // left pointing at an engine that is gone.
    table.params.set_midi_processor(nullptr);
    rig.engine().set_parameters(nullptr, nullptr);
}

TEST(DeridSynthMain, SingleViewsOfTheStripsThroughThePage)
{
    Page_Rig r;
    auto& page = r.build();
    page.show_single_macro(true, 3, 5); // destination 5 is on the second tab
    page.show_single_mod(true, -1, 9);
    auto* macros = page.get_macros();
    auto* mods = page.get_mods();
    EXPECT_TRUE(macros->m_single);
    EXPECT_TRUE(macros->m_macros[3]->isVisible());
    EXPECT_FALSE(macros->m_macros[0]->isVisible());
    EXPECT_TRUE(macros->m_macros[3]->m_tabs[1]->isVisible());
    EXPECT_TRUE(mods->m_mods[9]->isVisible());
    // Resizing after the single views were chosen shows that the layout honours them: the one
    // macro and the one slot each fill their whole strip.
    page.setBounds(0, 0, 1600, 800);
    EXPECT_EQ(macros->m_macros[3]->getBounds(), macros->getLocalBounds());
    EXPECT_EQ(mods->m_mods[9]->getBounds(), mods->getLocalBounds());

    // Called directly, not through a click, so there is nothing to drain. Leaving from a mod slot
    // ends the single view of the macros as well, and the first macro is back on view.
    mods->m_mods[9]->custom_button_pressed(0, true); // "Mixer"
    EXPECT_FALSE(mods->m_single);
    EXPECT_FALSE(macros->m_single);
    EXPECT_TRUE(macros->m_macros[0]->isVisible());
}
