// The randomise panel's rules as tables (arguments per mode, the dials rule, what each mode
// shows) and the panel itself without a window: its fresh state, its captions on each form, the
// controls its mode lays out, and the sections' randomiser it installs while it lives.
#include "gui/perform/RandControls.h"

#include "app/AppState.h"
#include "gui/panels/UIComponent_Section.h"
#include "midi/params/Parameters.h"

#include "support/FormFactor.h"

#include <gtest/gtest.h>

using nep_gui::RandControls;
namespace rules = nep_gui::rand_rules;

namespace
{
using Form = tonvane_test::Form_Factor;

/** Settings that differ in every field, so that a value passed in the wrong place shows. */
rules::Settings distinct(int mode)
{
    // No two numbers are alike, so swapped arguments cannot cancel out. The two preset numbers are
    // both valid selections, which preset mode needs to return anything.
    rules::Settings s;
    s.mode = mode;
    s.percentage = 81;
    s.affinity = -23;
    s.noise = 17;
    s.movement = 12;
    s.preset_count = 640;
    s.direction = 1;
    s.preset_1 = 5;
    s.preset_2 = 9;
    s.source = -1;
    s.clip = false;
    s.dials = true;
    return s;
}
} // namespace

// The expected values read as mode, four mode-dependent values, then the dials flag. For Rel,
// movement 12, clip off as 0, direction 1 and noise 17 give { 1, 12, 0, 1, 17, true }.
TEST(RandRules, EachModePassesItsOwnFourValues)
{
    struct Case
    {
        const char* what;
        rules::Settings s;
        rules::Arguments expected;
    };
    // The settings come in by value, so a change touches this row's copy alone.
    auto with = [](rules::Settings s, auto change) {
        change(s);
        return s;
    };
    const Case cases[] = {
        { "Abs: percentage, affinity, clip, 0", distinct(0), { 0, 81, -23, 0, 0, true } },
        { "Abs with clip", with(distinct(0), [](auto& s) { s.clip = true; }), { 0, 81, -23, 1, 0, true } },
        { "Rel: movement, clip, direction, noise", distinct(1), { 1, 12, 0, 1, 17, true } },
        { "Preset: both patches, affinity, noise", distinct(2), { 2, 5, 9, -23, 17, true } },
        { "Combi: count, percentage, noise, source", distinct(3), { 3, 640, 81, 17, -1, true } },
        { "no mode: the previous randomisation again", distinct(-1), { -1, 0, 0, 0, 0, true } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto a = rules::arguments(c.s, false);
        // Has to be an ASSERT: the next line dereferences the optional, which is undefined when it
        // is empty.
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(*a, c.expected);
    }
}

TEST(RandRules, PresetWithoutASelectionRandomisesNothing)
{
    // One missing patch is enough to refuse, whichever side it is on; -1 stands for no selection.
    for (auto [first, second] : { std::pair{ -1, 3 }, std::pair{ 3, -1 }, std::pair{ -1, -1 } })
    {
        auto s = distinct(rules::preset);
        s.preset_1 = first;
        s.preset_2 = second;
        EXPECT_FALSE(rules::arguments(s, false).has_value()) << first << " " << second;
        // Other modes do not read the preset selectors.
        s.mode = rules::absolute;
        // The same settings, still with a missing patch, pass as soon as the mode is absolute, so
        // the refusal belongs to preset mode and not to the -1 itself.
        EXPECT_TRUE(rules::arguments(s, false).has_value());
    }
}

// The rule is toggle and not all. The four cases are the whole truth table; only toggle on with
// all off gives true.
TEST(RandRules, DialsOnlyIsTheToggleUnlessAllControlsAreAskedFor)
{
    struct Case
    {
        bool toggle, all, dials;
    };
    for (auto c : { Case{ true, false, true }, Case{ true, true, false }, Case{ false, false, false },
                    Case{ false, true, false } })
    {
        EXPECT_EQ(rules::dials_only(c.toggle, c.all), c.dials) << c.toggle << c.all;
        auto s = distinct(rules::relative);
        s.dials = c.toggle;
        // Checks that arguments() applies the same rule to its last value. Dereferencing without a
        // check is fine in relative mode, which does not depend on a preset selection.
        EXPECT_EQ(rules::arguments(s, c.all)->dials_only, c.dials);
    }
}

TEST(RandRules, EachModeShowsItsControls)
{
    // percentage, movement, affinity, noise, direction, clip, presets, source, preset count
    struct Case
    {
        int mode;
        std::array<bool, 9> shown;
    };
    const Case cases[] = {
        { rules::absolute, { 1, 0, 1, 0, 0, 1, 0, 0, 0 } },
        { rules::relative, { 0, 1, 0, 1, 1, 1, 0, 0, 0 } },
        { rules::preset, { 0, 0, 1, 1, 0, 0, 1, 0, 0 } },
        { rules::combi, { 1, 0, 0, 1, 0, 0, 0, 1, 1 } },
        { rules::none, { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        const auto v = rules::visibility(c.mode);
        // The order must match the column comment and the table. All nine are bools, so a swapped
        // pair would still compile and compare the wrong controls.
        const std::array<bool, 9> got{ v.percentage, v.movement, v.affinity, v.noise,       v.direction,
                                       v.clip,       v.presets,  v.source,   v.preset_count };
        EXPECT_EQ(got, c.shown) << "mode " << c.mode;
    }
}

TEST(RandControls, AFreshPanelHoldsTheDefaults)
{
    RandControls panel;
    panel.init();
    EXPECT_EQ(panel.getName(), "RandControls");
    EXPECT_EQ(panel.mode_selector.getText(), "Abs");
    EXPECT_EQ(panel.direction_selector.getText(), "Up/Down");
    // The source list has its three items but none chosen, hence index -1.
    EXPECT_EQ(panel.source_selector.getSelectedItemIndex(), -1);
    EXPECT_EQ(panel.source_selector.getNumItems(), 3);
    EXPECT_FALSE(panel.undo_button.isEnabled());
    EXPECT_TRUE(panel.exclude_button.getClickingTogglesState());
    EXPECT_FALSE(panel.exclude_button.getToggleState());

    const auto s = panel.read_settings();
    EXPECT_EQ(s.mode, rules::absolute);
    EXPECT_EQ(s.percentage, 100);
    EXPECT_EQ(s.affinity, 0);
    EXPECT_EQ(s.noise, 0);
    // Movement starts at the bottom of its 5 to 50 range, so 0 is never a possible reading.
    EXPECT_EQ(s.movement, 5);
    EXPECT_EQ(s.direction, 2);
    EXPECT_TRUE(s.clip);
    EXPECT_TRUE(s.dials);
    EXPECT_EQ(s.preset_1, -1); // until the patch panel fills them
    EXPECT_EQ(s.preset_2, -1);

    // Ranges and the bipolar sliders' double-click value.
    struct Range
    {
        nep_gui::MySlider* s;
        double lo, hi;
    };
    for (auto r : { Range{ &panel.percentage, 0, 100 }, Range{ &panel.noise, -50, 50 },
                    Range{ &panel.affinity, -50, 50 }, Range{ &panel.movement, 5, 50 } })
    {
        EXPECT_EQ(r.s->getMinimum(), r.lo) << r.s->getName();
        EXPECT_EQ(r.s->getMaximum(), r.hi) << r.s->getName();
    }
    // Both run from -50 to 50, so the bar grows from the middle and a double click goes back to 0.
    for (auto* s : { &panel.noise, &panel.affinity })
    {
        EXPECT_TRUE(s->centred_bar);
        EXPECT_EQ(s->getDoubleClickReturnValue(), 0.0);
        EXPECT_TRUE(s->isDoubleClickReturnEnabled());
    }
}

TEST(RandControls, CaptionsFollowTheForm)
{
    struct Case
    {
        bool phone, tablet;
        const char *exclude, *dials;
        bool undo_laid_out;
    };
    for (auto c : { Case{ false, false, "Exclude Rand", "Dials Only", true },
                    Case{ false, true, "Exclude Rand", "Dials Only", false },
                    Case{ true, false, "Excl", "Dials", false } })
    {
        // Declared before the panel, so the form is already set while the panel is built and laid
        // out, and is destroyed after it.
        Form form(c.phone, c.tablet);
        RandControls panel;
        panel.init();
        // Setting a size runs the layout at once, and the captions and the undo button's
        // visibility are read after it. Only the desktop form shows Undo.
        panel.setBounds(0, 0, 700, 60);
        EXPECT_EQ(panel.exclude_button.getButtonText(), c.exclude);
        EXPECT_EQ(panel.dials_toggle.getButtonText(), c.dials);
        EXPECT_EQ(panel.undo_button.isVisible(), c.undo_laid_out);
    }
}

TEST(RandControls, TheModeLaysOutItsControlsInsideThePanel)
{
    RandControls panel;
    panel.init();
    panel.setBounds(0, 0, 1000, 55);
    // The rule constants double as item indexes of the mode selector. Absolute is what a fresh
    // panel shows, so coming last, after Combi, its selection is a real change.
    const std::pair<int, juce::Array<juce::Component*>> modes[] = {
        { rules::relative, { &panel.movement, &panel.direction_selector, &panel.noise, &panel.clip_toggle } },
        { rules::preset, { &panel.noise, &panel.preset_1, &panel.affinity, &panel.preset_2 } },
        { rules::combi, { &panel.preset_count, &panel.percentage, &panel.noise, &panel.source_selector } },
        { rules::absolute, { &panel.percentage, &panel.affinity, &panel.clip_toggle } },
    };
    for (auto& [mode, shown] : modes)
    {
        SCOPED_TRACE(mode);
        // Sent synchronously, so the new layout is in place before the checks below.
        panel.mode_selector.setSelectedItemIndex(mode, juce::sendNotificationSync);
        for (auto* c : shown)
        {
            EXPECT_TRUE(c->isVisible()) << c->getName();
            EXPECT_TRUE(panel.getLocalBounds().contains(c->getBounds())) << c->getName();
            // An empty rectangle at the origin also counts as inside the panel, so a control that
            // was never placed would pass the bounds check without this one.
            EXPECT_GT(c->getWidth(), 0) << c->getName();
        }
        for (auto* c : { &panel.rand_button, &panel.undo_button, &panel.exclude_button })
            EXPECT_TRUE(panel.getLocalBounds().contains(c->getBounds()));
        // Also checks hiding: percentage must vanish in relative and preset mode, and the first
        // preset selector in every mode but preset.
        const auto v = rules::visibility(mode);
        EXPECT_EQ(panel.percentage.isVisible(), v.percentage);
        EXPECT_EQ(panel.preset_1.isVisible(), v.presets);
    }
    // The desktop shows Combi's source, unchangeable.
    panel.mode_selector.setSelectedItemIndex(rules::combi, juce::sendNotificationSync);
    EXPECT_FALSE(panel.source_selector.isEnabled());
}

TEST(RandControls, TheNewestLivePanelIsTheSectionsRandomiser)
{
    // The hook is static and shared by the whole program, so this holds only if no panel from an
    // earlier test is still alive.
    EXPECT_FALSE(nep_gui::UIComponent_Section::m_randomiser);
    {
        auto first = std::make_unique<RandControls>();
        EXPECT_TRUE(nep_gui::UIComponent_Section::m_randomiser);
        {
            // The inner scope makes the newer panel go first while the older one lives on, which
            // is the order that needs the hook handed back.
            RandControls second;
            EXPECT_TRUE(nep_gui::UIComponent_Section::m_randomiser);
        }
        // The first panel took the hook back.
        ASSERT_TRUE(nep_gui::UIComponent_Section::m_randomiser);
        nep_midi::Parameters unbound;
        // Calls through the hook the first panel holds again. With parameters bound to no engine
        // the call must return quietly and leave Undo disabled.
        nep_gui::UIComponent_Section::m_randomiser(unbound, -1, {}, false, false); // no engine: nothing
        EXPECT_FALSE(first->undo_button.isEnabled());
    }
    // The last panel's end empties the hook; otherwise a section could still call into a destroyed
    // panel.
    EXPECT_FALSE(nep_gui::UIComponent_Section::m_randomiser);
}
