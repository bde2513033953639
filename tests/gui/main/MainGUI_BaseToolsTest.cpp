// The tool panels the main window's constructor builds in their least form.
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "derid/DeridMIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"
#include "support/MainWindowRig.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using tonvane_test::Patch_Rig;

namespace
{
// Sets the form factor for one scope. The flags are static members of AppState, shared by the
// whole test process, so the destructor has to clear them or later tests would run as a phone or
// tablet. It sets both to false and does not restore earlier values, so two of these should not be
// nested.
struct Form
{
    Form(bool phone, bool tablet)
    {
        nep_app::AppState::m_phone = phone;
        nep_app::AppState::m_tablet = tablet;
    }
    ~Form() { nep_app::AppState::m_phone = nep_app::AppState::m_tablet = false; }
};
} // namespace

TEST(MainWindowTools, ThePanelsExistHiddenWithTheirNamesAndPlaces)
{
    Patch_Rig r;
    auto& w = *r.window;
    // An ASSERT, because the lines after it dereference the pointer and a null would crash the run
    // before it could be reported.
    ASSERT_NE(w.tuning, nullptr);
    EXPECT_EQ(w.tuning->getName(), "Tuning");
    EXPECT_EQ(w.tuning->getParentComponent(), &w);
    EXPECT_FALSE(w.tuning->isVisible());
    EXPECT_EQ(w.tuning->get_tuning_listener(), static_cast<nep_midi::MIDIProcessor*>(r.app->get_derid_midi()));

    EXPECT_EQ(w.browser->getName(), "PresetBrowser::Browser");
    EXPECT_FALSE(w.browser->is_organiser());
    // The organiser and the favourites strips are built when first shown.
    EXPECT_EQ(w.organiser, nullptr);
    EXPECT_EQ(w.organiser_favourites, nullptr);
    EXPECT_EQ(w.sub_favourites, nullptr);
    EXPECT_EQ(w.sub_panel.favourites, nullptr);
    using Child = nep_gui::MainGUI_Base::Layout_Child;
    // One call builds both: organiser_favourites was null above and is expected to exist straight
    // after the organiser's page is asked for.
    ASSERT_NE(w.build_page(Child::organiser), nullptr);
    ASSERT_NE(w.organiser_favourites, nullptr);
    EXPECT_EQ(w.organiser->getName(), "PresetBrowser::Organiser");
    EXPECT_TRUE(w.organiser->is_organiser());
    EXPECT_EQ(w.build_page(Child::organiser_favourites), w.organiser_favourites.get()); // built once
    // The casts give the list a single element type, as the two panels are of different classes.
    for (juce::Component* c : { (juce::Component*) w.organiser.get(), (juce::Component*) w.organiser_favourites.get() })
    {
        EXPECT_EQ(c->getParentComponent(), &w);
        EXPECT_FALSE(c->isVisible());
    }
    w.sub_panel.favourites_button.triggerClick();
    // JUCE's triggerClick posts the click as a message and returns at once, so nothing has
    // happened until the queue is drained. Checking before this line would see the old state.
    tonvane_test::drain_messages();
    ASSERT_NE(w.sub_favourites, nullptr);
    EXPECT_TRUE(w.sub_favourites->isVisible());
    // The favourites strip was just made visible, and the loop below expects every panel hidden,
    // so the sub panel is put away first.
    w.sub_panel.hide_button.triggerClick();
    tonvane_test::drain_messages();
    // The sub panel's own: children of the strip, filling its slots, hidden until their mode.
    const std::pair<juce::Component*, juce::Component*> slots[] = {
        { w.sub_panel.rand_controls, w.rand_controls.get() },
        { w.sub_panel.morph_controls, w.morph_controls.get() },
        { w.sub_panel.favourites, w.sub_favourites.get() },
        { w.sub_panel.browser, w.browser.get() },
    };
    // The sub panel's own pointer must be the very object the window holds. For the favourites
    // this also shows that the slot, null at the start, was filled when the strip was built.
    for (auto& [slot, panel] : slots)
    {
        EXPECT_EQ(slot, panel);
        EXPECT_EQ(panel->getParentComponent(), &w.sub_panel);
        EXPECT_FALSE(panel->isVisible()) << panel->getName();
    }
    EXPECT_EQ(w.rand_controls->getName(), "RandControls");
    EXPECT_EQ(w.morph_controls->getName(), "MorphControls");
    EXPECT_EQ(w.rand_controls->exclude_button.getButtonText(), "Exclude Rand");
    EXPECT_EQ(w.morph_controls->exclude_button.getButtonText(), "Exclude Morph");
    EXPECT_FALSE(w.sub_panel.browse_button.isEnabled());
}

TEST(MainWindowTools, TuningPagesFollowTheFormFactor)
{
    struct Case
    {
        bool phone, tablet;
        int pages;
    };
    for (auto c : { Case{ false, false, 1 }, Case{ false, true, 2 }, Case{ true, false, 4 } })
    {
        // Lives for one pass of the loop, so each case starts with both flags cleared by the one
        // before. The page must be made after it, since the flags are read from static state and
        // not passed in.
        Form form(c.phone, c.tablet);
        nep_gui::Tuning page(nullptr, nullptr); // no application, no engine: still a page
        EXPECT_EQ(page.m_num_pages, c.pages) << c.phone << c.tablet;
        EXPECT_EQ(page.get_tuning_listener(), nullptr);
        EXPECT_EQ(page.auto_upload_button.getButtonText(), "Auto Upload");
    }
}

TEST(MainWindowTools, ExcludeModesAreOneAtATimeAndSwitchTheCollectionsMapping)
{
    Patch_Rig r;
    auto& w = *r.window;
    auto& rand = w.rand_controls->exclude_button;
    auto& morph = w.morph_controls->exclude_button;

    rand.triggerClick();
    tonvane_test::drain_messages();
    EXPECT_TRUE(rand.getToggleState());
    EXPECT_TRUE(w.sub_panel.is_rand_excluding());

    // Morph is clicked while rand is still on; the checks that follow cover both the sub panel's
    // state and the other button's toggle, which have to change together.
    morph.triggerClick();
    tonvane_test::drain_messages();
    EXPECT_TRUE(morph.getToggleState());
    EXPECT_TRUE(w.sub_panel.is_morph_excluding());
    EXPECT_FALSE(w.sub_panel.is_rand_excluding());
    EXPECT_FALSE(rand.getToggleState()); // switched off quietly

    // A second click on the active button turns the mode off, leaving neither one excluding.
    morph.triggerClick();
    tonvane_test::drain_messages();
    EXPECT_FALSE(w.sub_panel.is_morph_excluding());
}

TEST(MainWindowTools, FavouritesShowTheSlotNamesAndEmptySlotsAreDisabled)
{
    Patch_Rig r;
    auto& w = *r.window;
    auto* source = r.set().get(0, false, false, false);
    ASSERT_NE(source, nullptr);
    source->set_name("Warm Pad", false);
    // Slot 3 is filled and its neighbour emptied, so one strip shows both states. The false picks
    // the same set as the false in strip.slot(3, false) below.
    w.store_favourite(3, false, source);
    w.clear_favourite(4, false);

    w.sub_panel.favourites_button.triggerClick();
    tonvane_test::drain_messages();
    ASSERT_NE(w.sub_favourites, nullptr);
    auto& strip = *w.sub_favourites;
    // Both sets are filled again by hand, so the button texts read below come from the slots as
    // they are now.
    strip.populate(false);
    strip.populate(true);
    EXPECT_EQ(strip.slot(3, false)->name_button.getButtonText(), "Warm Pad");
    EXPECT_TRUE(strip.slot(3, false)->name_button.isEnabled());
    EXPECT_EQ(strip.slot(4, false)->name_button.getButtonText(), "<Empty>");
    EXPECT_FALSE(strip.slot(4, false)->name_button.isEnabled());
    EXPECT_FALSE(strip.slot(4, false)->clear_button.isEnabled());
    // An empty slot can't be recalled or cleared, but it must still accept a patch, so only its
    // store button stays enabled.
    EXPECT_TRUE(strip.slot(4, false)->store_button.isEnabled());

    // The plug-in favourites are a set of their own.
    EXPECT_NE(strip.slot(3, true)->name_button.getButtonText(), "Warm Pad");
}

TEST(MainWindowTools, TheArrowKeyListenerFollowsTheWindowsTopLevelComponent)
{
    // The window watches its top-level component once it has one, and lets go when it goes.
    Patch_Rig r;
    // Declared after the rig and so destroyed before it. The window is taken out of it by hand at
    // the end, while both are still whole.
    juce::Component top;
    top.addChildComponent(*r.window);
    EXPECT_EQ(r.window->hover_arrow_keys.get_attached(), &top);
    top.removeChildComponent(r.window.get());
}
