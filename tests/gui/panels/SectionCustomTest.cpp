// Custom title buttons, the options overlay, the pop-up of named value slots and automatic
// sections, on a section over real parameters of the Vurarazevi table.
#include "SectionRig.h"
#include "gui/panels/UIComponent_AutoSection.h"
#include "support/MenuItems.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <thread>

using nep_gui::UIComponent_Section;
using tonvane_test::Section_Rig;
namespace Id = nep_gui::Title_Menu_Id;

namespace
{
/** A synth page that records the header presses it is told about. */
struct Recording_Page : nep_gui::SynthMain_Interface
{
    // This page has no app behind it, and get_instance below answers -1, so sections built on it
    // are tested through the page calls alone.
    nep_app::AudioApp_Interface* get_app() override { return nullptr; }
    const nep_app::AudioApp_Interface* get_app() const override { return nullptr; }
    int get_instance(bool) const override { return -1; }
    void custom_button_pressed(const juce::String& key, int index, bool state) override
    {
        // One string per press, such as "/voice 2 off", lets a test compare the order, index and
        // state of all presses with a single list.
        calls.add(key + " " + juce::String(index) + (state ? " on" : " off"));
    }
    juce::StringArray calls;
};

/** The form switches for one test. */
struct Form
{
    // The parameters have the same names as the members. In the initialiser list the members take
    // the old global values, while inside the body the names mean the parameters, which become the
    // new global values.
    Form(bool phone, bool tablet) : phone(nep_app::AppState::m_phone), tablet(nep_app::AppState::m_tablet)
    {
        nep_app::AppState::m_phone = phone;
        nep_app::AppState::m_tablet = tablet;
    }
    // Here the names mean the members again, so the saved values go back. Declare a Form before
    // the rig: locals are destroyed in reverse order, and the section then lives entirely under
    // the chosen form.
    ~Form()
    {
        nep_app::AppState::m_phone = phone;
        nep_app::AppState::m_tablet = tablet;
    }
    bool phone, tablet;
};

// Builds a rig whose section reports to the given page; the rig supplies the section number. The
// page is captured by reference and must outlive the rig, so tests declare it first. The options
// are copied.
template <typename Section = UIComponent_Section>
tonvane_test::Section_Rig_Of<Section> rig_on(Recording_Page& page, nep_gui::Section_Options options = {})
{
    return tonvane_test::Section_Rig_Of<Section>([&page, options](int number) {
        return std::make_unique<Section>(page, "/voice", "Voice", number, options);
    });
}

// Fixes the last base argument at 3, which gives the buttons "Auto", "1", "2" and "3", and offers
// the constructor arguments that rig_on passes.
struct Auto_Section : nep_gui::UIComponent_AutoSection
{
    Auto_Section(nep_gui::SynthMain_Interface& page, const juce::String& prefix, const juce::String& name,
                 int number, const Options& options)
        : UIComponent_AutoSection(page, prefix, name, number, options, 3)
    {
    }
};

// Adds "*" to a button that is switched on, so that names, order and toggle states are checked in
// one comparison.
juce::StringArray button_texts(const UIComponent_Section& s)
{
    juce::StringArray out;
    for (auto* b : s.m_custom_buttons)
        out.add(b->getButtonText() + (b->getToggleState() ? "*" : ""));
    return out;
}
} // namespace

TEST(SectionCustomButtons, EmptyNamesKeepTheirIndexAndPressesReachThePage)
{
    Recording_Page page;
    auto r = rig_on(page);
    auto& s = *r.section;
    s.m_button_width = 40;
    s.set_custom_buttons({ "One", "", "Three" }, true, { 2.0f }, false, false, -1);
    ASSERT_EQ(s.m_custom_buttons.size(), 3);
    EXPECT_FALSE(s.m_custom_buttons[1]->isEnabled());
    // The nameless button only holds its place in the array. It has no parent and so is never
    // shown, but "Three" keeps index 2.
    EXPECT_EQ(s.m_custom_buttons[1]->getParentComponent(), nullptr);
    EXPECT_TRUE(s.m_custom_buttons[2]->isVisible());
    // A width list shorter than the buttons gives the rest factor 1.
    EXPECT_EQ(s.m_custom_buttons[0]->getWidth(), 80);
    EXPECT_EQ(s.m_custom_buttons[2]->getWidth(), 40);
    // The buttons sit in the middle group, left of A/B and "Opt".
    EXPECT_LT(s.m_custom_buttons[2]->getRight(), s.m_ab_button.getX());
    EXPECT_EQ(s.m_label_left, s.m_custom_buttons[2]->getRight());

    // triggerClick is asynchronous, so the press reaches the page only while the messages are
    // drained.
    s.m_custom_buttons[2]->triggerClick();
    tonvane_test::drain_messages();
    // The menu route subtracts custom_menu_base to get the button index. The page hears "on" for
    // it, whereas the click above arrived as "off". Id 0 on the next line is no item and reports
    // nothing.
    s.title_menu_chosen(UIComponent_Section::custom_menu_base + 2);
    s.title_menu_chosen(0);
    EXPECT_EQ(page.calls, (juce::StringArray{ s.m_section_key + " 2 off", s.m_section_key + " 2 on" }));

    // Adding continues the numbering, so "Four" gets index 3 and the earlier buttons keep theirs.
    s.add_custom_buttons({ "Four" }, true, {});
    EXPECT_EQ(button_texts(s), (juce::StringArray{ "One", "", "Three", "Four" }));
    // Replacing removes every earlier button.
    s.set_custom_buttons({ "A" }, true, {}, false, false, -1);
    EXPECT_EQ(button_texts(s), juce::StringArray{ "A" });
}

TEST(SectionCustomButtons, ARadioSetReportsItsStartingButtonOnly)
{
    Recording_Page page;
    auto r = rig_on(page);
    auto& s = *r.section;
    // The last argument is the button that starts switched on. With -1 none does, and the page is
    // told nothing.
    s.set_custom_buttons({ "A", "B", "C" }, true, {}, false, true, -1);
    EXPECT_EQ(button_texts(s), (juce::StringArray{ "A", "B", "C" }));
    EXPECT_TRUE(page.calls.isEmpty());
    EXPECT_TRUE((bool) s.m_custom_buttons[0]->getProperties()["page_button"]);

    s.set_custom_buttons({ "A", "B", "C" }, true, {}, false, true, 1);
    EXPECT_EQ(button_texts(s), (juce::StringArray{ "A", "B*", "C" }));
    // Choosing a starting button counts as a press, so the page can show the matching content from
    // the start. The call comes directly, without draining.
    EXPECT_EQ(page.calls, juce::StringArray{ s.m_section_key + " 1 on" });
    s.m_custom_buttons[2]->triggerClick();
    tonvane_test::drain_messages();
    // Switching "C" on releases "B", as the buttons form one radio group.
    EXPECT_EQ(button_texts(s), (juce::StringArray{ "A", "B", "C*" }));
}

TEST(SectionCustomButtons, AVerticalTitleOffersThemAsMenuItemsFromOneHundred)
{
    Recording_Page page;
    auto r = rig_on(page);
    auto& s = *r.section;
    // Has to be set before the buttons are given, because the names then become menu items and no
    // button objects are made.
    s.m_vertical_label = true;
    s.set_custom_buttons({ "X", "Y" }, true, {}, false, false, -1);
    EXPECT_EQ(s.m_custom_buttons.size(), 0);
    const auto lines = tonvane_test::menu_lines(s.m_title_menu);
    // The expected tail is a separator and two items, so at least three lines must exist before
    // indexing from the end.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "-");
    EXPECT_EQ(lines[lines.size() - 2], "X=100");
    EXPECT_EQ(lines.back(), "Y=101");

    // Appending keeps the earlier names, and each id still names its own index; rebuilding the
    // menu for A/B keeps them too.
    s.add_custom_buttons({ "Z" }, true, {});
    // Switching A/B changes which items are enabled and so rebuilds the menu. The custom items
    // must survive that with the same ids.
    s.process_ab(true, true);
    const auto after = tonvane_test::menu_lines(s.m_title_menu);
    ASSERT_GE(after.size(), 4u);
    const std::vector<juce::String> tail(after.end() - 4, after.end());
    EXPECT_EQ(tail, (std::vector<juce::String>{ "-", "X=100", "Y=101", "Z=102" }));
    // Item 102 is reported as index 2: "Z" was added in a later call but does not start again at
    // 0.
    s.title_menu_chosen(UIComponent_Section::custom_menu_base + 2);
    EXPECT_EQ(page.calls, juce::StringArray{ s.m_section_key + " 2 on" });
}

// Runs the overlay through both of its triggers. While m_global_mobile_options is set,
// show_mobile_options drives it and the section's own title does not. When it is cleared the roles
// swap.
TEST(SectionOptionsOverlay, LocksTheControlsWhileShownAndFollowsItsOwnTrigger)
{
    Form tablet(false, true);
    Recording_Page page;
    auto r = rig_on(page);
    auto& s = *r.section;
    s.set_custom_buttons({ "Osc", "Env" }, true, {}, false, false, -1);
    auto& controls = s.m_section_controls;

    // Hiding an overlay that was never shown enables every control.
    controls[1]->setEnabled(false);
    // Nothing was saved by an earlier show, so there is no state to put back and the disabled
    // control becomes enabled.
    s.show_mobile_options(false, true);
    EXPECT_TRUE(controls[1]->isEnabled());

    // The main window's long press reaches a section that follows it; its own title does not.
    ASSERT_TRUE(s.m_global_mobile_options);
    // The press counts as handled, yet the controls stay enabled: the overlay is left to the
    // global trigger.
    EXPECT_TRUE(s.long_press_clicked(&s.m_title_label));
    EXPECT_TRUE(controls[0]->isEnabled());
    // Gives the next show one disabled control to remember, which the hide must not enable.
    controls[1]->setEnabled(false);
    // Outside the title bar the custom buttons show only with the overlay.
    for (auto* b : s.m_custom_buttons)
        EXPECT_FALSE(b->isVisible());
    // The body rectangle is taken before the overlay appears and serves below to check that its
    // buttons stay inside the area of the controls.
    const auto body = s.draw_label();
    s.show_mobile_options(true, true);
    EXPECT_FALSE(controls[0]->isEnabled());
    EXPECT_TRUE(s.m_rand_button.isVisible());
    for (auto* b : s.m_custom_buttons)
    {
        EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(body.contains(b->getBounds())) << b->getButtonText();
    }
    EXPECT_TRUE(body.contains(s.m_rand_button.getBounds()));
    s.show_mobile_options(false, true);
    EXPECT_TRUE(controls[0]->isEnabled());
    EXPECT_FALSE(controls[1]->isEnabled()); // disabled before, disabled after
    EXPECT_FALSE(s.m_rand_button.isVisible());
    EXPECT_FALSE(s.m_custom_buttons[0]->isVisible());

    s.m_global_mobile_options = false;
    s.show_mobile_options(true, true);
    // The section no longer follows the global trigger, so the call above must not lock anything.
    EXPECT_TRUE(controls[0]->isEnabled());
    // Only a press on the title opens the overlay; one on the A/B button is turned down. Releasing
    // the title closes it again and unlocks the controls.
    EXPECT_FALSE(s.long_press_clicked(&s.m_ab_button));
    EXPECT_TRUE(s.long_press_clicked(&s.m_title_label));
    EXPECT_FALSE(controls[0]->isEnabled());
    s.long_press_released(&s.m_title_label);
    EXPECT_TRUE(controls[0]->isEnabled());
}

// Each step opens the pop-up through the menu and then reports a cell click by hand. What the
// click does depends on whether the pop-up was opened for Load or Save, on the modifiers and on
// whether the slot has a name.
TEST(SectionValueSlots, ThePopupLoadsSavesClearsAndRenames)
{
    Section_Rig r;
    auto& s = *r.section;
    tonvane_test::Slot_Settings settings(s);
    ASSERT_NE(settings.store, nullptr);
    const int set = s.m_values_index;
    const auto prefix = "_section:" + juce::String(set) + ":";
    const auto key = r.table.params.get_clip_key(*r.detune);
    r.detune->set_val(45, true);
    ASSERT_TRUE(s.save_values_slot(2, "Bright"));

    // Load: ten cells, the empty ones disabled.
    s.process_menu(Id::load);
    auto& popup = s.m_values_popup;
    ASSERT_TRUE(popup.isVisible());
    ASSERT_EQ(popup.get_items().size(), 10);
    EXPECT_EQ(popup.get_items()[2], "Bright");
    EXPECT_TRUE(popup.get_cell(2)->isEnabled());
    EXPECT_FALSE(popup.get_cell(0)->isEnabled());
    // Changes the value first, so the 45 below can only have come from the slot.
    r.detune->set_val(10, true);
    s.values_slot_clicked(2, 0);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(r.detune->get_current_val(), 45);
    s.values_slot_clicked(2, 0); // the pop-up is closed: nothing
    EXPECT_EQ(r.detune->get_current_val(), 45);

    // Save over a named slot keeps its name and writes the settings.
    s.process_menu(Id::save);
    // In Save mode an empty slot is a valid target, so cell 0, which was disabled for Load, can
    // now be clicked.
    EXPECT_TRUE(popup.get_cell(0)->isEnabled());
    r.detune->set_val(33, true);
    s.values_slot_clicked(2, 0);
    // A plain click on a named slot overwrites it without asking for a name, and the new value is
    // in the settings straight away.
    EXPECT_EQ(settings.properties.getValue(prefix + "2:" + key), "33");

    // Command clears the name in the store only.
    s.process_menu(Id::save);
    s.values_slot_clicked(2, juce::ModifierKeys::commandModifier);
    EXPECT_EQ(settings.store->get_slot_name(set, 2), "");
    // The settings still hold the old name although the store's is empty, so clearing is not
    // written through the way saving is.
    EXPECT_EQ(settings.properties.getValue(prefix + "2"), "Bright");

    // An empty slot, and Shift on a named one, ask for the name with the old one filled in.
    tonvane_test::ScriptedDialogs dialogs;
    dialogs.push_texts(0, { "Warm" });
    s.process_menu(Id::save);
    s.values_slot_clicked(4, 0);
    tonvane_test::drain_messages();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].fields[0].initial, "");
    EXPECT_EQ(settings.properties.getValue(prefix + "4"), "Warm");
    dialogs.push_texts(1, { "Cold" });
    s.process_menu(Id::save);
    // Without Shift this click would overwrite the slot at once, as it did for slot 2. Shift opens
    // the name prompt instead.
    s.values_slot_clicked(4, juce::ModifierKeys::shiftModifier);
    tonvane_test::drain_messages();
    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.requests()[1].fields[0].initial, "Warm");
    EXPECT_EQ(settings.store->get_slot_name(set, 4), "Warm"); // cancelled

    // Dismissed: nothing.
    s.process_menu(Id::load);
    // Slot -1 stands for a pop-up closed without a choice. It ends the pending load but touches no
    // value.
    s.values_slot_clicked(-1, 0);
    EXPECT_FALSE(popup.isVisible());
}

TEST(SectionValueSlots, WithoutLoadSaveTheMenuAndKeysOpenNothing)
{
    nep_gui::Section_Options options;
    options.has_load_save = false;
    Recording_Page page;
    auto r = rig_on(page, options);
    auto& s = *r.section;
    ASSERT_EQ(s.m_values_index, -1);
    s.process_menu(Id::load);
    // The key is still consumed although there is no value set to save into, so it does not travel
    // on to another component.
    EXPECT_TRUE(s.handle_key(nep_gui::section_key_action('S', {}), nullptr));
    EXPECT_FALSE(s.m_values_popup.isVisible());
}

TEST(SectionRandomise, MenuPassesTheFilterAndTheHeaderButtonPassesNone)
{
    Form tablet(false, true);
    Section_Rig r;
    auto& s = *r.section;
    s.m_param_filter = "/voice/d";
    juce::StringArray calls;
    // The handler is static and refers to the local calls list, so it must be removed before this
    // test returns.
    UIComponent_Section::m_randomiser = [&](nep_midi::Parameters&, int section, const juce::String& filter,
                                               bool all, bool) {
        calls.add(juce::String(section) + " '" + filter + "' " + (all ? "all" : "dials"));
    };
    s.process_menu(Id::rand_dials);
    s.process_menu(Id::rand_all);
    s.m_rand_button.triggerClick();
    // The header button's click is queued. It has to be delivered before the handler is removed
    // below, or the third call would be missing.
    tonvane_test::drain_messages();
    UIComponent_Section::m_randomiser = nullptr;
    const auto n = juce::String(s.m_section);
    EXPECT_EQ(calls, (juce::StringArray{ n + " '/voice/d' dials", n + " '/voice/d' all", n + " '' dials" }));
}

TEST(AutoSection, TitleButtonsFollowTheIndexAndTheAutoState)
{
    // index picks the numbered button that starts switched on, counting from 0. "Auto" takes
    // position 0, so index 1 is position 2, the button "2". Neither -1 nor 5 matches one of the
    // three buttons, and none of them is lit.
    struct Row
    {
        int index;
        bool auto_on;
        juce::StringArray texts;
    };
    const Row rows[] = {
        { 1, true, { "Auto*", "1", "2*", "3" } },
        { -1, false, { "Auto", "1", "2", "3" } }, // "Auto" switched on by the index, then set to off
        { -1, true, { "Auto*", "1", "2", "3" } },
        { 5, true, { "Auto*", "1", "2", "3" } },
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE(row.index);
        Recording_Page page;
        nep_gui::Section_Options options;
        options.index = row.index;
        auto r = rig_on<Auto_Section>(page, options);
        // Set after construction, as the constructor derives its own "Auto" state from the index.
        // Filling the buttons again then shows the state chosen here.
        r.section->set_auto(row.auto_on);
        r.section->populate_custom_buttons(true);
        EXPECT_EQ(button_texts(*r.section), row.texts);
        // Unlike the radio set above, filling these buttons with a starting choice is not reported
        // to the page.
        EXPECT_TRUE(page.calls.isEmpty());
    }
}

TEST(AutoSection, PressesPassThePrefixAndTheButtonLessOne)
{
    Recording_Page page;
    auto r = rig_on<Auto_Section>(page);
    auto& s = *r.section;
    s.populate_custom_buttons(true);
    s.m_custom_buttons[0]->triggerClick(); // "Auto" off
    s.m_custom_buttons[3]->triggerClick(); // "3"
    tonvane_test::drain_messages();
    // The reported index is the button position less one: "Auto" at 0 becomes -1 and "3" at 3
    // becomes 2. The key is the bare prefix, not the section key that ordinary custom buttons
    // send.
    EXPECT_EQ(page.calls, (juce::StringArray{ "/voice -1 off", "/voice 2 off" }));
}

TEST(AutoSection, ChangesFromTheSynthAskForTheSectionOnceAndOnlyWithAuto)
{
    Recording_Page page;
    nep_gui::Section_Options options;
    options.index = 1;
    auto r = rig_on<Auto_Section>(page, options);
    auto& s = *r.section;
    const int watch = UIComponent_Section::dirty_watch_id;

    // Several triggers from the MIDI input thread collapse into one request.
    r.detune->update_from_midi.exchange(true);
    // The triggers come from a worker that is joined before any message runs, so all three are
    // pending together and must end in a single page call.
    std::thread([&] {
        for (int i = 0; i < 3; ++i)
            s.parameter_updated(watch, *r.detune, 7);
    }).join();
    tonvane_test::drain_messages();
    EXPECT_EQ(page.calls, juce::StringArray{ "/voice 1 off" });

    // From the user, from another section or with "Auto" off: nothing.
    page.calls.clear();
    // With update_from_midi off the change counts as the user's own, and the section must not ask
    // to be shown.
    r.detune->update_from_midi.exchange(false);
    s.parameter_updated(watch, *r.detune, 7);
    auto* other = r.table.get("/filter1/type");
    ASSERT_NE(other, nullptr);
    other->update_from_midi.exchange(true);
    s.parameter_updated(watch, *other, 1);
    // Restores the flag so that "Auto" being off is the only reason left for the next trigger to
    // be ignored.
    r.detune->update_from_midi.exchange(true);
    s.set_auto(false);
    s.parameter_updated(watch, *r.detune, 7);
    tonvane_test::drain_messages();
    EXPECT_TRUE(page.calls.isEmpty());

    // Pinging still brings the section into view, and flashes its control.
    s.ping_param(r.detune);
    s.ping_param(other);
    // A ping works even though "Auto" is still off. Each parameter leads to its own section:
    // "/filter1/type" gives the prefix "/filter" and index 0, the number in the path less one,
    // while the unnumbered "/voice" gives -1.
    EXPECT_EQ(page.calls, (juce::StringArray{ "/voice -1 on", "/filter 0 on" }));
    auto* labelled = dynamic_cast<nep_gui::LabeledControl*>(s.m_section_controls[0]);
    ASSERT_NE(labelled, nullptr);
    EXPECT_EQ(labelled->m_ping_level, 1.0f);
}

TEST(SectionPaste, TouchFormsAskFirstAndTheDesktopNever)
{
    for (const bool touch : { false, true })
    {
        SCOPED_TRACE(touch ? "tablet" : "desktop");
        // Created inside the loop and before the rig, so each round builds its section under its
        // own form and restores the old one afterwards.
        Form form(false, touch);
        Section_Rig r;
        auto& s = *r.section;
        tonvane_test::ScriptedDialogs dialogs;
        r.detune->set_val(50, true);
        s.process_menu(Id::copy);
        // Moves away from the copied 50, so that a refused paste (still 10) and an accepted one
        // (50) can be told apart.
        r.detune->set_val(10, true);
        if (touch)
        {
            // Answers are used in the order they are queued: the first paste is cancelled and the
            // second, after this block, is confirmed.
            dialogs.push_button(1); // Cancel
            dialogs.push_button(0); // Ok
            s.process_menu(Id::paste);
            tonvane_test::drain_messages();
            EXPECT_EQ(r.detune->get_current_val(), 10);
            ASSERT_EQ(dialogs.requests().size(), 1u);
            EXPECT_EQ(dialogs.requests()[0].title, "Confirm Paste");
            EXPECT_EQ(dialogs.requests()[0].message, "Are you sure you want to paste the current buffer?");
            EXPECT_EQ(dialogs.requests()[0].buttons, (juce::StringArray{ "Ok", "Cancel" }));
        }
        // On the desktop this is the only paste and no answer is queued for it. On a tablet it is
        // the second one and takes the remaining "Ok".
        s.process_menu(Id::paste);
        tonvane_test::drain_messages();
        EXPECT_EQ(r.detune->get_current_val(), 50);
        EXPECT_TRUE(r.title().startsWith("*"));
        // Two prompts for the two tablet pastes show that a confirmation is not remembered for the
        // next paste.
        EXPECT_EQ(dialogs.requests().size(), touch ? 2u : 0u);
    }
}
