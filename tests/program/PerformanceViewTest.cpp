// The performance page as a user meets it: with the touch-style selector ("desktop_touch" in the
// settings) the selector's "Perform" opens the page, which borrows the window's XY pads and
// Perform panel and adds its own buttons to the selector; "Back" gives the panels back to the
// sub panel. "Snap" and "Auto" exclude each other, "Range" off saves the settings, and the morph
// bar morphs Perform banks.
#include "gui/perform/PerformanceView.h"
#include "app/UserFolders.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/panels/LabeledControl.h"
#include "support/ProgramPatches.h"
#include "gui/widgets/LookAndFeelRules.h"
#include "support/ProgramRig.h"

#include <gtest/gtest.h>

using tonvane_test::frames_from_host;
using tonvane_test::button_with_text;
using tonvane_test::Program;

namespace
{
Program::Options touch_selector()
{
    Program::Options o;
    o.settings = { { "desktop_touch", true } };
    return o;
}

nep_gui::PerformanceView& page(Program& p)
{
    return *p.window().performance_view;
}

void open_page(Program& p)
{
    p.settle();
    auto& perform_button = p.window().selector_button(nep_gui::MainGUI_Base::Selector_Button::perform);
    ASSERT_TRUE(perform_button.isShowing());
    p.click(perform_button);
    ASSERT_TRUE(p.wait_until([&] { return page(p).isShowing(); }));
}

bool inside_page(Program& p, juce::Component& c)
{
    return c.isShowing() && c.getParentComponent() == &p.window() &&
           page(p).getBounds().contains(c.getBounds());
}

/** Drags a slider from near its bottom to near its top. */
void push_up(Program& p, juce::Slider& slider)
{
    const auto c = slider.getLocalBounds().getCentre();
    p.drag(slider, { c.x, slider.getHeight() - 4 }, { c.x, 4 });
}

/** The "Controls" child of the Perform element in the settings file; null when none is there. */
std::unique_ptr<juce::XmlElement> stored_controls()
{
    const auto file = nep_app::UserFolders::settings().getChildFile("Tonvane-Derid.properties");
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile stored(file, o);
    auto perform = juce::parseXML(stored.getValue(nep_gui::PerformControls::element_name));
    if (perform == nullptr)
        return nullptr;
    for (auto* element : { perform.get(), perform->getChildByName(nep_gui::PerformControls::perform_tag) })
        if (element != nullptr)
            if (auto* controls = element->getChildByName(nep_gui::PerformControls::controls_tag))
                return std::make_unique<juce::XmlElement>(*controls);
    return nullptr;
}
} // namespace

TEST(PerformanceView, PerformShowsThePageWithBorrowedPanelsAndItsButtonsAndBackGivesThemBack)
{
    Program p(touch_selector());
    auto& w = p.window();
    ASSERT_NE(w.performance_view, nullptr);
    open_page(p);

    EXPECT_TRUE(inside_page(p, *w.xy_panel));
    EXPECT_TRUE(inside_page(p, *w.perform_controls));
    auto& vmacro = *page(p).get_set(nep_gui::perf_view_rules::set_vmacro);
    EXPECT_TRUE(inside_page(p, vmacro)) << "the V-Macro set is shown above the Perform panel";
    EXPECT_LT(vmacro.getY(), w.perform_controls->getY());

    for (auto* text : { "All", "Morph", "Range", "Banks", "Select", "XY Global", "Snap", "Auto" })
        EXPECT_NE(p.find_text(text), nullptr) << text;
    for (auto* text : { "Mixer", "Sliders" })
        EXPECT_EQ(p.find_text(text), nullptr) << text;

    // "All" cycles the content: "Slider" hides the pads, "XY" shows only them.
    p.click(button_with_text(p, "All"));
    ASSERT_TRUE(p.wait_until([&] { return !w.xy_panel->isShowing(); }));
    EXPECT_TRUE(inside_page(p, *w.perform_controls));
    p.click(button_with_text(p, "Slider"));
    ASSERT_TRUE(p.wait_until([&] { return w.xy_panel->isShowing(); }));
    EXPECT_FALSE(w.perform_controls->isShowing());
    EXPECT_FALSE(vmacro.isShowing());

    // "Morph" puts the bar at the page's left.
    p.click(button_with_text(p, "Morph"));
    ASSERT_TRUE(p.wait_until([&] { return page(p).get_morph_panel().isShowing(); }));
    EXPECT_LE(page(p).get_morph_panel().getRight(), w.xy_panel->getX());

    // "Select" is switched off on leaving the page; the panels go back to the sub panel.
    p.click(button_with_text(p, "Select"));
    EXPECT_TRUE(page(p).is_select_mode());
    p.click(button_with_text(p, "Back"));
    ASSERT_TRUE(p.wait_until([&] { return !page(p).isShowing(); }));
    EXPECT_FALSE(page(p).is_select_mode());
    EXPECT_FALSE(page(p).get_morph_panel().isShowing());
    p.click(w.sub_panel.xy_button);
    ASSERT_TRUE(p.wait_until([&] { return w.xy_panel->isShowing() && w.perform_controls->isShowing(); }));
    EXPECT_EQ(w.xy_panel->getParentComponent(), &w.sub_panel);
    EXPECT_EQ(w.perform_controls->getParentComponent(), &w.sub_panel);
}

TEST(PerformanceView, SnapRestoresTheXYPointsAndTheSlidersAndAutoEndsIt)
{
    Program p(touch_selector());
    auto& w = p.window();
    open_page(p);
    // A pad with both axes mapped, a custom control mapped, and the first V-Macro position's
    // slider (unmapped custom controls do not move), each through the menus a user opens.
    auto& pad = w.xy_panel->pads[0]->pad;
    p.right_click(pad);
    ASSERT_TRUE(p.choose_path("Assign X/Osc/Osc 1/Semi"));
    p.right_click(pad);
    ASSERT_TRUE(p.choose_path("Assign Y/Filter/Filter 1/Cutoff"));
    ASSERT_TRUE(pad.is_active());
    auto& perform_panel = *w.perform_controls;
    p.right_click(*perform_panel.slider_of(0));
    ASSERT_TRUE(p.choose_path("Assign/Filter/Filter 1/Res"));
    auto* custom = perform_panel.slider_of(0);
    ASSERT_TRUE(custom->isShowing());
    auto* slider = page(p).get_set(nep_gui::perf_view_rules::set_vmacro)->slider_of(0);
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(slider->isShowing());

    const int third = pad.side / 3;
    p.drag(pad, pad.getLocalBounds().getCentre(), { third, 2 * third });
    auto* semi = pad.source_param(false);
    auto* cutoff = pad.source_param(true);
    ASSERT_NE(semi, nullptr);
    ASSERT_EQ(cutoff, p.parameter("/filter1/cutoff"));
    const auto point = std::pair{ pad.axis(false).position, pad.axis(true).position };
    const auto targets = std::pair{ semi->get_current_val(), cutoff->get_current_val() };
    const double before = slider->getValue(), custom_before = custom->getValue();

    auto move = [&] {
        p.drag(pad, { third, 2 * third }, { 2 * third, third });
        push_up(p, *slider);
        push_up(p, *custom);
    };
    p.click(button_with_text(p, "Snap"));
    EXPECT_TRUE(page(p).is_snapshot_on());
    move();
    ASSERT_NE(pad.axis(false).position, point.first);
    ASSERT_NE(slider->getValue(), before);
    ASSERT_NE(custom->getValue(), custom_before);
    p.click(button_with_text(p, "Snap"));
    EXPECT_FALSE(page(p).is_snapshot_on());
    EXPECT_EQ(std::pair(pad.axis(false).position, pad.axis(true).position), point) << "the XY point";
    EXPECT_EQ(std::pair(semi->get_current_val(), cutoff->get_current_val()), targets) << "its parameters";
    EXPECT_EQ(slider->getValue(), before) << "Snap off puts the V-Macro slider back";
    EXPECT_EQ(custom->getValue(), custom_before) << "and the custom control";

    // "Auto" while "Snap" is on ends snapshot mode with its restore.
    p.click(button_with_text(p, "Snap"));
    move();
    p.click(button_with_text(p, "Auto"));
    EXPECT_FALSE(page(p).is_snapshot_on());
    EXPECT_FALSE(button_with_text(p, "Snap").getToggleState());
    EXPECT_TRUE(button_with_text(p, "Auto").getToggleState());
    EXPECT_EQ(slider->getValue(), before);
    EXPECT_EQ(pad.axis(false).position, point.first);

    // Shift on "Auto" only takes the reset values: the mode stays on.
    p.click(button_with_text(p, "Auto"), juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE(button_with_text(p, "Auto").getToggleState());
}

TEST(PerformanceView, RangeOffOrLeavingThePageSavesTheNarrowedRangeOfACustomControl)
{
    Program p(touch_selector());
    auto& w = p.window();
    open_page(p);
    auto& perform_panel = *w.perform_controls;
    p.right_click(*perform_panel.slider_of(0));
    ASSERT_TRUE(p.choose_path("Assign/Filter/Filter 1/Cutoff")); // "Assign" saves nothing itself

    p.click(button_with_text(p, "Range"));
    auto& range = *perform_panel.range_sliders[0];
    ASSERT_TRUE(p.wait_until([&] { return range.isShowing(); }));
    for (int i = 0; i < perform_panel.get_num_custom(); ++i)
        EXPECT_EQ(perform_panel.range_sliders[i]->isVisible(), perform_panel.get_mapped(i) != nullptr)
            << "only a mapped control has a range slider: " << i;
    const int x = range.getWidth() / 2;
    p.drag(range, { x, (int) range.getPositionOfValue(100.0) }, { x, (int) range.getPositionOfValue(50.0) });
    const int narrowed = perform_panel.get_max_pct(0);
    ASSERT_LT(narrowed, 100);
    auto before = stored_controls();
    EXPECT_TRUE(before == nullptr || before->getIntAttribute("max_0", 100) == 100) << "not saved yet";

    p.click(button_with_text(p, "Range"));
    EXPECT_FALSE(range.isVisible());
    auto after = stored_controls();
    ASSERT_NE(after, nullptr) << "Range off saved the settings";
    EXPECT_EQ(after->getIntAttribute("id_0", -1), p.parameter("/filter1/cutoff")->index);
    EXPECT_EQ(after->getIntAttribute("max_0", -1), narrowed);

    // Leaving the page ends range editing too, saved: the strip shows no range sliders over its
    // controls and its pads take drags again.
    p.click(button_with_text(p, "Range"));
    ASSERT_TRUE(p.wait_until([&] { return range.isShowing(); }));
    p.drag(range, { x, (int) range.getPositionOfValue(0.0) }, { x, (int) range.getPositionOfValue(20.0) });
    const int raised = perform_panel.get_min_pct(0);
    ASSERT_GT(raised, 0);
    p.click(button_with_text(p, "Back"));
    auto left = stored_controls();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->getIntAttribute("min_0", -1), raised);
    p.click(w.sub_panel.xy_button);
    ASSERT_TRUE(p.wait_until([&] { return perform_panel.isShowing(); }));
    EXPECT_FALSE(range.isVisible());
    EXPECT_FALSE(w.xy_panel->pads[0]->range_mode);
}

TEST(PerformanceView, TheBarsNameARenamedVirtualMacroAndAMappedTarget)
{
    Program p(touch_selector());
    auto& w = p.window();
    // A stored patch whose first virtual macro moves a parameter and carries its own name,
    // chosen in the patch panel.
    auto& panel = *w.get_presets_ui();
    const int slot = panel.current_index.load() + 3;
    auto* patch = p.app().get_presets()->get(slot, false, true, true);
    ASSERT_NE(patch, nullptr);
    patch->set_val("/vm1/desta/dest", 1, false);
    patch->get_vmacro_names().set(0, "Sweep");
    ASSERT_TRUE(p.pick(panel.preset_selector, slot % 128));
    p.settle();
    ASSERT_EQ(p.engine().vmacros.get(0)->name, "Sweep");

    open_page(p);
    auto* vmacro = page(p).get_set(nep_gui::perf_view_rules::set_vmacro)->slider_of(0);
    ASSERT_NE(vmacro->get_label(), nullptr);
    EXPECT_EQ(vmacro->get_label()->getText(), "Sweep");
    // The page's compact bars show a mapped target's name inside the bar.
    auto& perform_panel = *w.perform_controls;
    p.right_click(*perform_panel.slider_of(0));
    ASSERT_TRUE(p.choose_path("Assign/Filter/Filter 1/Cutoff"));
    auto* caption = perform_panel.slider_of(0)->get_label();
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isShowing());
    EXPECT_EQ(caption->getText(), p.parameter("/filter1/cutoff")->display_name);
    for (int i = 0; i < perform_panel.get_num_custom(); ++i)
        if (perform_panel.get_mapped(i) == nullptr)
        {
            auto* unmapped = perform_panel.slider_of(i)->get_label();
            ASSERT_NE(unmapped, nullptr) << "an unmapped bar says so: " << i;
            EXPECT_TRUE(unmapped->isShowing()) << i;
            EXPECT_EQ(unmapped->getText(), "[None]") << i;
        }
}

TEST(PerformanceView, TheMorphBarMorphsBetweenPerformBanksOneAndTwo)
{
    Program p(touch_selector());
    auto& w = p.window();
    open_page(p);
    auto& perform = *w.perform_controls;
    // A free first control (earlier starts on the same settings may have mapped it), and the
    // banks' contents as a user would have stored them.
    if (perform.get_mapped(0) != nullptr)
    {
        p.right_click(*perform.slider_of(0));
        ASSERT_TRUE(p.choose("Clear"));
    }
    perform.set_bank_value(0, 0, 0);
    perform.set_bank_value(1, 0, 100);
    const int patch_loads = frames_from_host(p);

    p.click(button_with_text(p, "Morph"));
    auto& bar = page(p).get_morph_panel().bar;
    ASSERT_TRUE(p.wait_until([&] { return bar.isShowing(); }));
    p.settle(); // the page lays the bar out after showing it
    // The selector beside each end names the bank that end reaches.
    auto& morph = page(p).get_morph_panel();
    EXPECT_EQ(morph.preset_1.getText(), "1");
    EXPECT_EQ(morph.preset_2.getText(), "2");
    EXPECT_GT(morph.preset_1.getY(), bar.getBounds().getCentreY()) << "bank 1 beside the bar's bottom";
    EXPECT_LT(morph.preset_2.getBottom(), bar.getBounds().getCentreY()) << "bank 2 beside its top";
    // The exclude button's caption fits its box whole, in the font the look-and-feel draws it with.
    auto& exclude = morph.exclude_button;
    ASSERT_TRUE(exclude.isShowing());
    const auto font = exclude.getLookAndFeel().getTextButtonFont(exclude, exclude.getHeight());
    EXPECT_LE(nep_gui::laf_rules::widest_line(font, exclude.getButtonText()), (float) exclude.getWidth() - 4.0f)
        << exclude.getButtonText();
    EXPECT_TRUE(exclude.getTooltip().startsWith("Exclude Morph"));
    const auto c = bar.getLocalBounds().getCentre();
    p.drag(bar, { c.x, bar.getHeight() - 2 }, { c.x, 2 }, {}, 30);
    EXPECT_EQ((int) perform.slider_of(0)->getValue(), 100) << "the bar at its top reaches bank 2";
    EXPECT_EQ(frames_from_host(p), patch_loads) << "no patch was sent";
}

TEST(PerformanceView, TheBarsShowTheirValuesFromTheStart)
{
    Program p(touch_selector());
    auto& w = p.window();
    // Before the page opens: V-Macro 1 turned up on the V-Macro page, the first custom control
    // of the sub panel's Perform panel assigned to the filter's cutoff (at its top).
    auto* vmacro_page = p.find_text("V-Macro");
    ASSERT_NE(vmacro_page, nullptr);
    p.click(*vmacro_page);
    auto* position = p.parameter("/vm1/pos");
    ASSERT_NE(position, nullptr);
    auto* knob = dynamic_cast<nep_gui::LabelSlider*>(position->control);
    ASSERT_NE(knob, nullptr);
    ASSERT_TRUE(knob->isShowing());
    const auto centre = knob->m_slider.getLocalBounds().getCentre();
    p.drag(knob->m_slider, centre, centre - juce::Point<int>(0, 30));
    ASSERT_GT(position->get_current_val(), 0);
    p.click(w.sub_panel.xy_button);
    ASSERT_TRUE(p.wait_until([&] { return w.perform_controls->isShowing(); }));
    p.right_click(*w.perform_controls->slider_of(0));
    ASSERT_TRUE(p.choose_path("Assign/Filter/Filter 1/Cutoff"));
    auto* cutoff = p.parameter("/filter1/cutoff");
    ASSERT_EQ(cutoff->get_current_val(), cutoff->max);

    open_page(p);
    auto& vmacros = *page(p).get_set(nep_gui::perf_view_rules::set_vmacro);
    struct Case
    {
        juce::Slider* bar;
        int value; // what it stands for
        bool filled;
    };
    for (const auto& c : { Case{ vmacros.slider_of(0), position->get_current_val(), true },
                           Case{ vmacros.slider_of(1), 0, false },
                           Case{ w.perform_controls->slider_of(0), cutoff->max, true },
                           Case{ w.perform_controls->slider_of(1), 0, false } })
    {
        SCOPED_TRACE(c.bar->getName());
        ASSERT_TRUE(c.bar->isShowing());
        EXPECT_EQ((int) c.bar->getValue(), c.value);
        // Near its foot a bar is drawn filled where its value lies above the bottom.
        const auto picture = p.snapshot(*c.bar);
        const auto foot = picture.getPixelAt(picture.getWidth() / 2, picture.getHeight() - 4);
        EXPECT_EQ(foot.getBrightness() > 0.2f, c.filled) << foot.toDisplayString(true);
    }
}
