// The synth page base with real section panels of the edition's table: instances, the macro
// and mod views, dirty tracking and the patch name.
#include "gui/main/SynthMain_Base.h"

#include "app/AppState.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/panels/LabeledControl.h"
#include "gui/widgets/MySlider.h"
#include "midi/params/Parameters.h"
#include "support/MainWindowRig.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using nep_gui::MainGUI_Base;
using nep_gui::SynthMain_Base;
using nep_gui::UIComponent_Section;

namespace
{
/** A page that records which layout it was asked for. */
class Test_Page : public tonvane_test::Test_Synth_Page
{
public:
    using Test_Synth_Page::Test_Synth_Page;
    // Only records the area, so the page's children stay wherever the test put them and a layout
    // pass shows up as one more entry in the list.
    void perform_desktop_layout(const juce::Rectangle<int>& area) override
    {
        desktop_layouts.push_back(area);
    }
    void set_macro_bounds(bool single) const override
    {
        // The page exists before its macros are assigned, so a null pointer has to be tolerated
        // here. A single macro gets a fixed 300 by 200 area, while the full view takes the whole
        // page.
        if (macros != nullptr)
            macros->setBounds(single ? juce::Rectangle<int>(0, 0, 300, 200) : getLocalBounds());
    }
    std::vector<juce::Rectangle<int>> desktop_layouts;
};

// Builds one page with a voice section, three macros of two tabs each and four mods. The page
// belongs to the window once it is added there, and `page` is only a borrowed pointer. The voice
// section and the tabs belong to the rig, so the destructor has to take things down in order.
struct Page_Rig : tonvane_test::Patch_Rig
{
    Page_Rig()
    {
        auto& ps = params();
        detune = ps.get_param_("/voice/detune");
        density = ps.get_param_("/voice/density");
        ps.get_engine_state().current_part.store(detune->part);
        ps.get_engine_state().current_instance.store(detune->instance);
        for (auto* p : { detune, density })
        {
            // The stored patch value and the current value both start at the default. Dirty tests
            // depend on this, because a parameter counts as changed when the two differ.
            p->patch_val = p->get_default();
            p->set_val(p->get_default(), false);
        }

        auto owned = std::make_unique<Test_Page>(*window, "Synth");
        // The raw pointer is taken while `owned` still holds the page, since `owned` is empty
        // after the release further down.
        page = owned.get();
        voice = std::make_unique<UIComponent_Section>(app.get(), "/voice", "Voice", detune->get_ui_section(),
                                                      nep_gui::Section_Options{});
        voice->set_parameters({ detune, density }, false, false, false);
        page->addAndMakeVisible(*voice);
        // The list gets a plain pointer; the rig keeps ownership. Dirty tracking looks at the
        // sections in this list, so being a visible child alone would not be enough.
        page->sections.add(voice.get());

        page->macros = std::make_unique<nep_gui::Macros>(app.get());
        for (int i = 0; i < 3; ++i)
        {
            auto* m = page->macros->add_item(std::make_unique<UIComponent_Section>(
                app.get(), "/m" + juce::String(i + 1), "Macro", 29 + i, nep_gui::Section_Options{}));
            juce::Array<juce::Component*> pages;
            // The tabs are members of the rig and are only shown by the macro section, which must
            // therefore not delete them.
            for (auto& tab : tabs[(size_t) i])
            {
                m->addAndMakeVisible(tab);
                pages.add(&tab);
            }
            page->macros->set_pages(i, pages);
        }
        page->mods = std::make_unique<nep_gui::Mods>(app.get());
        for (int i = 0; i < 4; ++i)
            page->mods->add_item(std::make_unique<UIComponent_Section>(
                app.get(), "/mod" + juce::String(i + 1), "Mod", 37, nep_gui::Section_Options{}));
        page->addChildComponent(*page->macros);
        page->addChildComponent(*page->mods);
        // Ownership passes to the window here, after the sections, macros and mods are in place.
        // The page is sized afterwards, so that layout already finds its children.
        window->synth_mains.add(owned.release());
        page->setBounds(0, 0, 1000, 600);
        tonvane_test::drain_messages();
    }
    ~Page_Rig()
    {
        // The voice section goes first, while its parent page is still alive to detach it from.
        // Clearing the list then deletes the page with its macros and mods, before the tabs and
        // the base rig are destroyed as members and base of this object.
        voice.reset();
        window->synth_mains.clear();
    }

    nep_midi::Parameter* detune = nullptr;
    nep_midi::Parameter* density = nullptr;
    Test_Page* page = nullptr;
    std::unique_ptr<UIComponent_Section> voice;
    std::array<std::array<juce::Component, 2>, 3> tabs;
};
} // namespace

TEST(SynthPage, InstancesCountFromTheFirstPart)
{
    struct Case
    {
        int num_instances, first_part, instance;
        bool single_as_none;
        int expected;
    };
    // The result is the page's instance less the first part: 2 - 1 = 1 in the fourth case. In the
    // last, 1 - 3 = -2 falls below zero and gives -1. With a single instance, `single_as_none`
    // decides between -1 and 0.
    const Case cases[] = {
        { 1, 0, 0, true, -1 }, { 1, 0, 0, false, 0 },  { 2, 0, 1, true, 1 },
        { 2, 1, 2, false, 1 }, { 2, 3, 1, false, -1 },
    };
    for (auto& c : cases)
    {
        MainGUI_Base::Options o;
        o.num_instances = c.num_instances;
        o.first_part = c.first_part;
        // Every case gets a new rig and window, because the options are passed to the window's
        // constructor.
        tonvane_test::Patch_Rig r;
        tonvane_test::Patch_Window w(r.app.get(), o, "Instances");
        tonvane_test::Test_Synth_Page page(w, "Synth");
        page.instance = c.instance;
        EXPECT_EQ(page.get_instance(c.single_as_none), c.expected) << c.num_instances << " " << c.instance;
        EXPECT_EQ(page.get_num_instances(), c.num_instances);
    }
}

TEST(SynthPage, ColourComesFromTheTableAndIsTransparentBeyondIt)
{
    Page_Rig r;
    // A reference to the live list, so the assignment below changes what the page reads. With two
    // entries, index 1 is the last valid one and index 2 is just past the end.
    auto& list = r.state().edit_colours().list;
    list = { juce::Colours::red, juce::Colours::green };
    r.page->instance = 1;
    EXPECT_EQ(r.page->get_colour(), juce::Colours::green);
    r.page->instance = 2;
    EXPECT_EQ(r.page->get_colour(), juce::Colours::transparentBlack);
}

TEST(SynthPage, ZeroSizedPageIsNotLaidOut)
{
    Page_Rig r;
    // Building the rig has already sized the page, so those recorded layouts must go before
    // counting.
    r.page->desktop_layouts.clear();
    r.page->setBounds(0, 0, 0, 300);
    // Called directly as well, so the check covers an explicit layout request as well as a size
    // change. One zero dimension is enough: the height here is 300.
    r.page->resized();
    EXPECT_TRUE(r.page->desktop_layouts.empty());
    r.page->setBounds(0, 0, 800, 300);
    // Stops the test if nothing was recorded, as back() on an empty vector is undefined.
    ASSERT_FALSE(r.page->desktop_layouts.empty());
    EXPECT_EQ(r.page->desktop_layouts.back(), juce::Rectangle<int>(0, 0, 800, 300));
}

TEST(SynthPage, MacroAndModViews)
{
    Page_Rig r;
    auto& page = *r.page;
    page.show_macros(true);
    EXPECT_TRUE(page.macros->isVisible());
    EXPECT_FALSE(page.mods->isVisible());
    EXPECT_FALSE(r.voice->isVisible()); // the full macro view hides the page's other children

    page.show_macros(false);
    page.show_mods(true);
    EXPECT_TRUE(page.mods->isVisible());
    EXPECT_FALSE(page.macros->isVisible());
    page.show_mods(false);
    EXPECT_FALSE(page.mods->isVisible());

    // A single macro shows its strip alone on the chosen destination page.
    page.show_single_macro(true, 2, 5);
    EXPECT_TRUE(page.single_macro);
    EXPECT_TRUE(page.macros->isVisible());
    EXPECT_EQ(page.macros->current, 2);
    EXPECT_EQ(page.macros->get_current_page(2), 1); // 5 / 4 destinations per page
    EXPECT_FALSE(r.tabs[2][0].isVisible());
    EXPECT_TRUE(r.tabs[2][1].isVisible());
    // The other two strips must be hidden, not merely covered, and the chosen one then fills the
    // whole macro area.
    for (int i = 0; i < page.macros->items.size(); ++i)
        EXPECT_EQ(page.macros->items[i]->isVisible(), i == 2) << i;
    EXPECT_EQ(page.macros->items[2]->getBounds(), page.macros->getLocalBounds());

    // Without a macro the selection stays.
    page.show_single_macro(true, -1, -1);
    EXPECT_EQ(page.macros->current, 2);

    // Before the page is complete, a single macro ends a single mod view.
    page.show_single_mod(true, 0, 1);
    // While `created` is false the two single views exclude each other, in either order: the mod
    // view has just ended the macro view, and the macro call below ends the mod view.
    EXPECT_TRUE(page.single_mod);
    EXPECT_FALSE(page.single_macro);
    page.show_single_macro(true, 0, -1);
    EXPECT_FALSE(page.single_mod);

    // Once `created` is set, both single views may be on together. The macro view left on by the
    // previous call therefore survives the next one. The mod's index is the third argument,
    // whereas the macro's is the second.
    page.created = true;
    page.show_single_mod(true, 0, 3);
    EXPECT_TRUE(page.single_macro);
    EXPECT_TRUE(page.single_mod);
    EXPECT_EQ(page.mods->current, 3);
}

TEST(SynthPage, DirtyTrackingOverItsSections)
{
    Page_Rig r;
    auto& page = *r.page;
    r.window->clear_dirty(true);
    // Clearing may itself post, so the log is emptied afterwards and the counts below start from
    // zero.
    r.window->dirty_posts.clear();
    EXPECT_FALSE(page.is_dirty(true));

    // An edit through the section's own control.
    auto* control = r.voice->m_section_controls[0];
    // The section may hold a bare slider or a labelled one that wraps it, so both are tried. If
    // neither cast succeeds, the pointer stays null and the assertion ends the test.
    juce::Slider* slider = dynamic_cast<nep_gui::MySlider*>(control);
    if (slider == nullptr)
        if (auto* labelled = dynamic_cast<nep_gui::LabelSlider*>(control))
            slider = &labelled->m_slider;
    ASSERT_NE(slider, nullptr);
    // The step is relative to the default value and needs room below the slider's maximum; at the
    // maximum the value would be clamped and nothing would become dirty. The drain lets any queued
    // follow-up work finish before the checks.
    slider->setValue(slider->getValue() + 1.0, juce::sendNotificationSync);
    tonvane_test::drain_messages();
    EXPECT_NE(r.detune->get_current_val(), r.detune->patch_val.load());
    EXPECT_TRUE(page.is_dirty(true));
    page.refresh_dirty(true);
    EXPECT_TRUE(page.dirty);
    ASSERT_EQ(r.window->dirty_posts.size(), 1u);
    EXPECT_TRUE(r.window->dirty_posts[0]);

    // The window's walk refreshes the page as well.
    r.detune->patch_val = r.detune->get_current_val();
    // The edited value has just become the patch value, so the difference is gone without moving
    // the slider. The walk clears the page's flag and adds a second post to the first.
    r.window->update_dirty_state(true, true);
    EXPECT_FALSE(page.dirty);
    ASSERT_EQ(r.window->dirty_posts.size(), 2u);
}

TEST(SynthPage, PatchNameFollowsChangesAndRenames)
{
    Page_Rig r;
    auto& page = *r.page;
    EXPECT_EQ(page.patch_name.getName(), "PatchName");
    // The calls go through the listener interface and reach the page's overrides by virtual
    // dispatch, with no preset object needed.
    nep_midi::Preset::Listener& listener = page;
    listener.preset_changed(0, 3, "Bright Keys", false, true);
    EXPECT_EQ(page.patch_name.getText(), "Bright Keys");
    EXPECT_EQ(r.bar->name.getText(), "Bright Keys");
    EXPECT_TRUE(r.bar->use_shown_name);
    // A rename updates the page's label too, but it also switches off the bar's `use_shown_name`,
    // which the change before had switched on.
    listener.preset_renamed(0, 3, "Dark Keys");
    EXPECT_EQ(page.patch_name.getText(), "Dark Keys");
    EXPECT_FALSE(r.bar->use_shown_name);
}
