// The Vurarazevi window's synth page seen through the page base: the window's page list, single
// macro and mod views asked for by the window's mapping, instances, dirty tracking over the
// page's sections and strips; the patch colour button bound to its parameter; the window as a
// listener of the parameter collection.
#include "derid/gui/DeridMainGUI.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "gui/widgets/PatchColourButton.h"
#include "gui/widgets/WidgetView.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "support/DeridAppStart.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

using nep_tv::Derid::MainGUI;
using nep_tv::Derid::SynthMain;
using Panel = SynthMain::Panel;

namespace
{
/** The edition's window on a started application, built as the application builds it. */
struct Window_Rig
{
    Window_Rig()
    {
        app->get_app_state()->set_setting(MainGUI::edit_buffer_setting, true, false);
        window = std::make_unique<MainGUI>(app.get(), MainGUI::make_options());
        window->init(true);
        window->setBounds(0, 0, 1700, 850);
    }
    ~Window_Rig()
    {
        window.reset();
        tonvane_test::drain_messages();
    }

    nep_midi::Parameters& params() { return *app->get_params(); }
    nep_midi::Parameter& param(const juce::String& path)
    {
        auto* p = params().get_param_(path);
        EXPECT_NE(p, nullptr) << path;
        return *p;
    }
    SynthMain& page() { return *window->get_synth_page_of(-1); }
    /** Makes `p`'s part and instance the ones the dirty counts look at. */
    void focus(const nep_midi::Parameter& p)
    {
        params().get_engine_state().current_part.store(p.part);
        params().get_engine_state().current_instance.store(p.instance);
    }

    std::unique_ptr<nep_tv::Derid::App> app = tonvane_test::start_without_processor(true);
    std::unique_ptr<MainGUI> window;
};

/** The colour at the middle of the button as it paints itself. */
juce::Colour dot_colour(nep_gui::PatchColourButton& button)
{
    button.setSize(20, 20);
    const auto image = button.createComponentSnapshot(button.getLocalBounds(), false, 1.0f);
    return image.getPixelAt(10, 10);
}
} // namespace

TEST(DeridSynthPageBase, TheWindowHoldsTheEditionsPageAsItsSynthPage)
{
    Window_Rig r;
    auto* base = r.window->get_synth_main(-1);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(r.window->synth_mains.size(), 1);
    EXPECT_EQ(base, static_cast<nep_gui::SynthMain_Base*>(&r.page()));
    EXPECT_EQ(r.window->get_synth_page(), base);
    EXPECT_EQ(base->main_gui, r.window.get());
    // One instance: none when a single one counts as none, else the first.
    EXPECT_EQ(base->get_instance(true), -1);
    EXPECT_EQ(base->get_instance(false), 0);
    EXPECT_EQ(base->get_num_instances(), 1);
    // The base walks every section of the page and both strips.
    EXPECT_EQ(base->sections.size(), 30);
    ASSERT_NE(base->macros, nullptr);
    ASSERT_NE(base->mods, nullptr);
    EXPECT_EQ(base->macros->items.size(), 8);
    EXPECT_EQ(base->mods->items.size(), 32);
    EXPECT_EQ(base->macros.get(), r.page().get_macros());
    EXPECT_EQ(base->mods.get(), r.page().get_mods());
}

TEST(DeridSynthPageBase, MappingShowsTheSingleMacroOrModOnThePage)
{
    Window_Rig r;
    auto& page = r.page();
    auto* macros = page.get_macros();
    auto* mods = page.get_mods();
    ASSERT_EQ(r.params().macro_slot_count, 8);

    // Slot 13 is the sixth destination of the second macro: its second tab (destinations 5-8).
    // Slot 10 is the third destination of the same macro: the first tab.
    const struct
    {
        int slot, macro, tab;
    } cases[] = { { 13, 1, 1 }, { 10, 1, 0 }, { 63, 7, 1 }, { 0, 0, 0 } };
    for (const auto& c : cases)
    {
        r.window->uic_show_macro(c.slot);
        EXPECT_TRUE(page.single_macro) << c.slot;
        EXPECT_TRUE(macros->m_single) << c.slot;
        EXPECT_EQ(macros->m_selected, c.macro) << c.slot;
        EXPECT_EQ(macros->current, c.macro) << c.slot;
        EXPECT_TRUE(macros->m_macros[c.macro]->isVisible()) << c.slot;
        EXPECT_EQ(macros->m_macros[c.macro]->m_current_tab, c.tab) << c.slot;
        EXPECT_TRUE(macros->m_macros[c.macro]->m_tabs[c.tab]->isVisible()) << c.slot;
        EXPECT_FALSE(macros->m_macros[c.macro]->m_tabs[1 - c.tab]->isVisible()) << c.slot;
        for (int i = 0; i < macros->m_macros.size(); ++i)
            if (i != c.macro)
                EXPECT_FALSE(macros->m_macros[i]->isVisible()) << c.slot << " " << i;
    }

    // The mod view goes with it: both single views always change together.
    r.window->uic_show_mod(0, 9);
    EXPECT_TRUE(page.single_mod);
    EXPECT_EQ(mods->m_selected, 9);
    EXPECT_TRUE(mods->m_mods[9]->isVisible());
    EXPECT_FALSE(mods->m_mods[8]->isVisible());
    EXPECT_TRUE(mods->isVisible());
    EXPECT_TRUE(macros->isVisible());

    // Outside the synth view the window leaves the page alone.
    page.show_single_mod(false, 0, -1);
    EXPECT_FALSE(page.single_macro);
    r.window->set_view_mode(nep_gui::main_rules::view_macro);
    r.window->uic_show_macro(13);
    EXPECT_FALSE(page.single_macro);
}

TEST(DeridSynthPageBase, TheBaseShowsAWholeStripOverThePage)
{
    Window_Rig r;
    auto& page = r.page();
    nep_gui::SynthMain_Base& base = page;
    base.show_macros(true);
    EXPECT_TRUE(page.get_macros()->isVisible());
    EXPECT_FALSE(page.get_mods()->isVisible());
    EXPECT_EQ(page.get_macros()->getBounds(), page.getLocalBounds());
    for (auto* panel : page.get_panel_list())
        EXPECT_FALSE(panel->isVisible()) << panel->getName();

    base.show_mods(true);
    EXPECT_FALSE(page.get_macros()->isVisible());
    EXPECT_TRUE(page.get_mods()->isVisible());

    base.show_mods(false);
    EXPECT_FALSE(page.get_mods()->isVisible());
    EXPECT_TRUE(page.panel(Panel::mixer)->isVisible());
}

TEST(DeridSynthPageBase, DirtyTrackingReachesTheSectionsAndTheStrips)
{
    Window_Rig r;
    auto& page = r.page();
    nep_gui::SynthMain_Base& base = page;
    auto& detune = r.param("/voice/detune");
    auto& depth = r.param("/mod3/depth");
    r.focus(detune);
    EXPECT_FALSE(base.is_dirty(true));

    // A section parameter: the page and its section are dirty.
    detune.set_val(detune.patch_val.load() + 1, true);
    r.window->update_dirty_state(true, true);
    EXPECT_TRUE(base.dirty);
    EXPECT_TRUE(base.is_dirty(true));
    EXPECT_TRUE(page.panel(Panel::voice)->m_title_label.getText().startsWith("*"));
    EXPECT_FALSE(page.panel(Panel::mixer)->m_title_label.getText().startsWith("*"));
    detune.set_val(detune.patch_val.load(), true);
    r.window->update_dirty_state(true, true);
    EXPECT_FALSE(base.dirty);
    EXPECT_FALSE(page.panel(Panel::voice)->m_title_label.getText().startsWith("*"));

    // A mod slot: the sections are clean, the page's deep question sees the strip; the slot's
    // title shows it.
    depth.set_val(depth.patch_val.load() == 10 ? 11 : 10, true);
    r.window->update_dirty_state(true, true);
    EXPECT_FALSE(base.dirty);
    EXPECT_TRUE(base.is_dirty(true));
    EXPECT_TRUE(page.get_mods()->m_mods[2]->m_title_label.getText().startsWith("*"));
    EXPECT_FALSE(page.get_mods()->m_mods[3]->m_title_label.getText().startsWith("*"));
}

TEST(DeridSynthPageBase, ThePatchColourButtonFollowsAndSetsItsParameter)
{
    Window_Rig r;
    auto& colour = r.param(MainGUI::patch_colour_path);
    auto* bar = r.window->get_status_bar();
    ASSERT_NE(bar, nullptr);
    auto& button = bar->colour_button;
    const auto& palette = nep_gui::asm_patch_colours();
    EXPECT_EQ(button.colours, palette);
    EXPECT_EQ(button.value_base, 1);
    EXPECT_TRUE(bar->show_colour_button);
    EXPECT_EQ(colour.control, &button);
    EXPECT_EQ(nep_gui::control_interface(colour), &button);

    // Model to button: a loaded or received value shows its palette entry; values outside
    // 1..32 show the nearest end.
    const struct
    {
        int value, index;
    } shown[] = { { 1, 0 }, { 18, 17 }, { 31, 30 }, { 32, 31 }, { 0, 0 }, { 100, 31 } };
    for (const auto& c : shown)
    {
        colour.set_val_with_ui_update(c.value);
        r.params().update_ui(true);
        EXPECT_EQ(dot_colour(button), palette[c.index]) << c.value;
    }

    // Button to model: a pick sets the value (index + 1) and the patch panel shows a change.
    auto* panel = r.window->get_presets_ui();
    ASSERT_NE(panel, nullptr);
    panel->dirty_shown = false;
    auto picker = button.make_picker();
    ASSERT_NE(picker, nullptr);
    picker->setBounds(juce::Rectangle<int>(208, 104));
    juce::ModifierKeys none;
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    // The cell of index 29 (column 5, row 3).
    const juce::Point<float> at(5 * 26 + 13.0f, 3 * 26 + 13.0f);
    picker->mouseUp(juce::MouseEvent(mouse, at, none, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, picker.get(), picker.get(),
                                     juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false));
    EXPECT_EQ(colour.get_current_val(), 30);
    EXPECT_EQ(button.current_index, 29);
    tonvane_test::drain_messages();
    EXPECT_TRUE(panel->dirty_shown.load());

    // A value handed over beyond the palette is limited to the parameter's range.
    button.value_callback(colour.max + 50);
    EXPECT_EQ(colour.get_current_val(), colour.max);
}

TEST(DeridSynthPageBase, TheWindowHearsParameterUpdatesOnTheMessageThread)
{
    Window_Rig r;
    auto& detune = r.param("/voice/detune");
    r.focus(detune);
    auto& title = r.page().panel(Panel::voice)->m_title_label;
    ASSERT_FALSE(title.getText().startsWith("*"));

    // The window listens to the collection: an update notice reaches the section of the
    // parameter, which re-evaluates its dirty mark.
    detune.set_val(detune.patch_val.load() + 1); // plain store: nobody is told
    EXPECT_FALSE(title.getText().startsWith("*"));
    r.params().param_updated(&detune);
    EXPECT_TRUE(title.getText().startsWith("*"));

    // From another thread the call is posted: nothing is touched before the message loop runs.
    detune.set_val(detune.patch_val.load());
    std::thread([&] { r.window->pl_parameter_updated(&detune); }).join();
    EXPECT_TRUE(title.getText().startsWith("*"));
    tonvane_test::drain_messages();
    EXPECT_FALSE(title.getText().startsWith("*"));

    // A posted call finds the window gone and does nothing; the window left the listeners.
    auto* params = &r.params();
    detune.set_val(detune.patch_val.load() + 1);
    std::thread([&] { r.window->pl_parameter_updated(&detune); }).join();
    r.window.reset();
    tonvane_test::drain_messages();
    params->param_updated(&detune);
    detune.set_val(detune.patch_val.load());
}
