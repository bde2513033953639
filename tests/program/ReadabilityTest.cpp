// Texts read on their grounds where the user looks: the macro and modulation pages, the colour
// selector and the favourites strip beside the organiser. In the settings list's skin "4" (black
// rings on dark panels) every fader and bar of the randomise, morph, performance and macro
// panels shows its track and its value at the minimum, the centre and the maximum a user drags
// it to.
#include "derid/gui/DeridMacros.h"
#include "derid/gui/DeridMods.h"
#include "gui/panels/LabeledControl.h"
#include "gui/patches/Favourites.h"
#include "gui/patches/PresetBrowser.h"
#include "gui/perform/MorphControls.h"
#include "gui/perform/PerformControls.h"
#include "gui/perform/PerformanceView.h"
#include "gui/perform/RandControls.h"
#include "gui/widgets/SkinRegistry.h"
#include "support/Contrast.h"
#include "support/ProgramRig.h"
#include "support/ProgramViews.h"
#include "support/SliderReading.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <gtest/gtest.h>

namespace
{
using tonvane_test::Program;
using tonvane_test::text_contrast;

constexpr float readable = 0.4f;

/** Each showing label with a text inside `root`, with how far its text stands out in `shot`
    (a snapshot of `frame`). */
std::vector<std::pair<juce::String, float>> label_contrasts(juce::Component& frame, const juce::Image& shot,
                                                            juce::Component& root)
{
    std::vector<std::pair<juce::String, float>> found;
    std::function<void(juce::Component&)> visit = [&](juce::Component& c) {
        if (auto* label = dynamic_cast<juce::Label*>(&c);
            label != nullptr && label->isShowing() && label->getText().trim().isNotEmpty() && label->getHeight() > 4)
            found.emplace_back(label->getText(),
                               text_contrast(shot, frame.getLocalArea(label, label->getLocalBounds())));
        for (auto* child : c.getChildren())
            visit(*child);
    };
    visit(root);
    return found;
}

Program::Options black_ring_skin()
{
    Program::Options o;
    o.settings = { { "skin", nep_gui::real2_skin },
                   { "default_skin_set", 1 },
                   { "midi_sets_dirty", 0 },
                   { "desktop_touch", true } };
    return o;
}

juce::Slider& slider_in(juce::Component& control)
{
    if (auto* labelled = dynamic_cast<nep_gui::LabelSlider*>(&control))
        return labelled->m_slider;
    return dynamic_cast<juce::Slider&>(control);
}

/** Drags `slider` from the far end of its track past its near end (its minimum), from that end
    to its middle, and from there past its other end (its maximum): relative and absolute drags
    alike end there, and no press falls where the one before it did. After each step it reads in
    the window whether its track and its value show over the panel it stands on (the window
    painted without it). */
void expect_readable(Program& p, juce::Slider& slider, const juce::String& what)
{
    SCOPED_TRACE(what.toStdString());
    ASSERT_TRUE(slider.isShowing());
    const bool vertical = slider.getSliderStyle() == juce::Slider::LinearVertical ||
                          slider.getSliderStyle() == juce::Slider::LinearBarVertical;
    const auto track = slider.getLookAndFeel().getSliderLayout(slider).sliderBounds;
    const auto centre = track.getCentre();
    const int beyond = 40;
    // The ends of the track where the slider takes a press: a track may reach past its bounds,
    // and another control may lie over its end.
    auto& shell = p.desktop_window();
    auto pressable_from = [&](juce::Point<int> end) {
        for (auto at = end; at != centre; at += (centre - end) / std::max(1, (int) end.getDistanceFrom(centre)))
        {
            auto* hit = shell.getComponentAt(shell.getLocalPoint(&slider, at));
            if (hit == &slider || slider.isParentOf(hit))
                return at;
        }
        return centre;
    };
    const auto low_end = pressable_from(vertical ? juce::Point<int>(centre.x, track.getBottom() - 1)
                                                 : juce::Point<int>(track.getX(), centre.y));
    const auto high_end = pressable_from(vertical ? juce::Point<int>(centre.x, track.getY())
                                                  : juce::Point<int>(track.getRight() - 1, centre.y));
    struct Step
    {
        const char* name;
        juce::Point<int> from, to;
    };
    const Step steps[] = {
        { "minimum", high_end,
          vertical ? juce::Point<int>(centre.x, track.getBottom() + beyond)
                   : juce::Point<int>(track.getX() - beyond, centre.y) },
        { "centre", low_end, centre },
        { "maximum", centre,
          vertical ? juce::Point<int>(centre.x, track.getY() - beyond)
                   : juce::Point<int>(track.getRight() + beyond, centre.y) },
    };
    // A disabled control cannot be moved: it is read where it stands.
    const bool movable = slider.isEnabled();
    for (const auto& [name, from, to] : steps)
    {
        SCOPED_TRACE(name);
        if (!movable && juce::String(name) != "minimum")
            break;
        if (movable)
            p.drag(slider, from, to, {}, 8);
        p.settle();
        const double proportion = slider.valueToProportionOfLength(slider.getValue());
        if (juce::String(name) == "minimum" && movable)
            EXPECT_NEAR(proportion, 0.0, 0.001);
        else if (juce::String(name) == "centre")
            EXPECT_NEAR(proportion, 0.5, 0.1);
        else if (juce::String(name) == "maximum")
            EXPECT_NEAR(proportion, 1.0, 0.001);
        const auto image = p.snapshot(shell);
        // The same paint with the slider hidden, at once: nothing else runs in between. Where
        // the track lies is read now too, as the page may have been laid out since the press.
        slider.setVisible(false);
        const auto ground = shell.createComponentSnapshot(shell.getLocalBounds(), true, 1.0f);
        slider.setVisible(true);
        const auto area =
            shell.getLocalArea(&slider, slider.getLookAndFeel().getSliderLayout(slider).sliderBounds);
        const auto value_at = shell.getLocalPoint(
            &slider, vertical ? juce::Point<float>(0, slider.getPositionOfValue(slider.getValue()))
                              : juce::Point<float>(slider.getPositionOfValue(slider.getValue()), 0));
        const auto seen =
            tonvane_test::read_slider(image, ground, area, vertical, vertical ? value_at.y : value_at.x);
        EXPECT_GE(seen.track_shown, 0.9f);
        EXPECT_TRUE(seen.value_shown);
    }
}
} // namespace

namespace
{
void expect_macro_and_mod_texts_readable(const Program::Options& options)
{
    Program program(options);
    auto& window = program.window();
    for (auto* page : { "Macro", "Mod" })
    {
        SCOPED_TRACE(page);
        auto* button = program.find_text(page);
        ASSERT_NE(button, nullptr);
        program.click(*button);
        program.settle();
        std::vector<juce::Component*> panels;
        for (auto* a : program.find_all<nep_tv::Derid::MacroAssignment>([](auto& a) { return a.isShowing(); }))
            panels.push_back(a);
        for (auto* m : program.find_all<nep_tv::Derid::Mod>([](auto& m) { return m.isShowing(); }))
            panels.push_back(m);
        ASSERT_FALSE(panels.empty());
        const auto shot = program.snapshot(window);
        int checked = 0;
        for (auto* panel : panels)
            for (auto& [text, contrast] : label_contrasts(window, shot, *panel))
            {
                ++checked;
                EXPECT_GE(contrast, readable) << "\"" << text << "\"";
            }
        EXPECT_GT(checked, 0);
    }
}
} // namespace

TEST(Readability, TheMacroAndModPagesTextsStandOutFromTheirPanels)
{
    {
        SCOPED_TRACE("the skin of a first start");
        expect_macro_and_mod_texts_readable({});
    }
    SCOPED_TRACE("the settings list's skin 4");
    expect_macro_and_mod_texts_readable(black_ring_skin());
}

TEST(Readability, TheColourSelectorsValuesStandOutFromItsGround)
{
    Program program;
    auto* synth = program.find_text("Synth");
    ASSERT_NE(synth, nullptr);
    program.click(*synth, juce::ModifierKeys::shiftModifier);
    auto* selector = program.find<juce::ColourSelector>();
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(program.wait_until([&] { return selector->isShowing(); }));
    program.settle();
    const auto shot = program.snapshot(*selector);
    auto values = program.find_all<juce::Slider>([&](juce::Slider& s) { return selector->isParentOf(&s); });
    ASSERT_EQ(values.size(), 3u); // red, green, blue
    for (auto* slider : values)
        for (auto* box : slider->getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(box))
                EXPECT_GE(text_contrast(shot, selector->getLocalArea(label, label->getLocalBounds())), readable)
                    << label->getText();
    auto* box = program.find<juce::CallOutBox>();
    ASSERT_NE(box, nullptr);
    box->dismiss();
    ASSERT_TRUE(program.wait_until([&] { return program.find<juce::ColourSelector>() == nullptr; }));
}

TEST(Readability, TheOrganiserShowsItsFavouritesStripWithReadableNumbers)
{
    Program program;
    auto& window = program.window();
    EXPECT_EQ(window.organiser_favourites, nullptr); // built on its first show
    auto& organiser = tonvane_test::open_organiser(program);
    auto& strip = *window.organiser_favourites;
    ASSERT_TRUE(strip.isShowing());
    const auto strip_area = window.getLocalArea(&strip, strip.getLocalBounds());
    const auto organiser_area = window.getLocalArea(&organiser, organiser.getLocalBounds());
    EXPECT_FALSE(strip_area.intersects(organiser_area));
    EXPECT_TRUE(window.getLocalBounds().contains(strip_area));
    program.settle();
    const auto shot = program.snapshot(window);
    for (int i = 0; i < nep_gui::Favourites::num_slots; ++i)
    {
        auto& number = strip.slot(i, false)->index_label;
        ASSERT_TRUE(number.isShowing());
        EXPECT_EQ(number.getText(), juce::String(i + 1));
        EXPECT_GE(text_contrast(shot, window.getLocalArea(&number, number.getLocalBounds())), readable) << i + 1;
    }
    // Leaving the organiser takes the strip along.
    program.click(organiser.m_organise);
    ASSERT_TRUE(program.wait_until([&] { return !organiser.isShowing(); }));
    EXPECT_FALSE(strip.isShowing());
}

TEST(Readability, TheBlackRingSkinShowsEveryFaderOfTheRandomiseAndMorphPanels)
{
    Program program(black_ring_skin());
    auto& window = program.window();
    program.click(window.sub_panel.rand_morph_button);
    auto& rand = *window.rand_controls;
    auto& morph = *window.morph_controls;
    ASSERT_TRUE(program.wait_until([&] { return rand.isShowing() && morph.isShowing(); }));
    expect_readable(program, rand.percentage, "%age");
    expect_readable(program, rand.affinity, "Affinity");
    expect_readable(program, morph.noise, "morph Noise");
    expect_readable(program, morph.bar, "morph bar");
    ASSERT_TRUE(program.choose_in_grid(rand.mode_selector, "Rel"));
    expect_readable(program, rand.movement, "Max movement %age");
    expect_readable(program, rand.noise, "Noise");
    ASSERT_TRUE(program.choose_in_grid(rand.mode_selector, "Combi"));
    expect_readable(program, rand.preset_count, "Max number of presets");
}

TEST(Readability, TheBlackRingSkinShowsEveryFaderAndBarOfThePerformancePanels)
{
    Program program(black_ring_skin());
    auto& window = program.window();
    program.click(window.sub_panel.xy_button);
    auto& perform = *window.perform_controls;
    ASSERT_TRUE(program.wait_until([&] { return perform.isShowing(); }));
    expect_readable(program, *perform.slider_of(1), "unmapped custom control in the sub panel");
    program.right_click(*perform.slider_of(0));
    ASSERT_TRUE(program.choose_path("Assign/Filter/Filter 1/Cutoff"));
    program.settle();
    expect_readable(program, *perform.slider_of(0), "mapped custom control in the sub panel");

    program.click(window.selector_button(nep_gui::MainGUI_Base::Selector_Button::perform));
    auto& page = *window.performance_view;
    ASSERT_TRUE(program.wait_until([&] { return page.isShowing(); }));
    expect_readable(program, *perform.slider_of(0), "mapped custom control on the page");
    expect_readable(program, *perform.slider_of(1), "unmapped custom control on the page");
    auto* vmacros = page.get_set(nep_gui::perf_view_rules::set_vmacro);
    ASSERT_NE(vmacros, nullptr);
    expect_readable(program, *vmacros->slider_of(0), "V-Macro bar");
    program.click(tonvane_test::button_with_text(program, "Morph"));
    ASSERT_TRUE(program.wait_until([&] { return page.get_morph_panel().bar.isShowing(); }));
    expect_readable(program, page.get_morph_panel().bar, "page morph bar");
}

TEST(Readability, TheBlackRingSkinShowsTheMacroFadersInTheStripAndTheSingleView)
{
    Program program(black_ring_skin());
    auto* macro_page = program.find_text("Macro");
    ASSERT_NE(macro_page, nullptr);
    program.click(*macro_page);
    program.settle();
    // The amounts answer once the destination is set.
    auto* dest = program.control_of("/m1t1/dest");
    ASSERT_NE(dest, nullptr);
    auto* selector = dynamic_cast<nep_gui::MultiCombo*>(dest);
    if (auto* labelled = dynamic_cast<nep_gui::LabelMultiCombo*>(dest))
        selector = &labelled->m_combo;
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(program.pick(*selector, 1));
    program.settle();
    for (auto* name : { "/m1t1/button", "/m1t1/depth", "/m1/pos" })
    {
        auto* control = program.control_of(name);
        ASSERT_NE(control, nullptr) << name;
        expect_readable(program, slider_in(*control), name);
    }

    // "Map to Macro" opens the macro's single view: its position is a vertical fader there.
    program.click(*program.find_text("Synth"));
    program.settle();
    auto* cutoff = program.control_of("/filter1/cutoff");
    ASSERT_NE(cutoff, nullptr);
    auto* face = cutoff;
    if (auto* labelled = dynamic_cast<nep_gui::LabeledControl*>(cutoff))
        face = labelled->get_control();
    program.right_click(*face);
    ASSERT_TRUE(program.choose("Map to Macro"));
    ASSERT_TRUE(program.choose(tonvane_test::item_starting(program, "Map to ")));
    program.settle();
    auto* position = program.control_of("/m1/pos");
    ASSERT_NE(position, nullptr);
    auto& pos = slider_in(*position);
    ASSERT_TRUE(program.wait_until([&] { return pos.isShowing(); }));
    EXPECT_EQ(pos.getSliderStyle(), juce::Slider::LinearVertical);
    expect_readable(program, pos, "single view position");
    // Its value box stands below the fader and shows its value.
    EXPECT_EQ(pos.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    juce::Label* box = nullptr;
    for (auto* child : pos.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child); label != nullptr && label->isShowing())
            box = label;
    ASSERT_NE(box, nullptr);
    EXPECT_GE(box->getY(), pos.getLookAndFeel().getSliderLayout(pos).sliderBounds.getBottom() - 1);
    EXPECT_EQ(box->getText(), pos.getTextFromValue(pos.getValue()));
    EXPECT_GT(pos.getHeight(), 3 * pos.getWidth() / 2);
}

