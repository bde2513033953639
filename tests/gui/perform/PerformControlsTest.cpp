// The Perform panel alone: bank morph, Store, Store To and Init, exclusion, zoom visibility,
// mapping ranges and inversion over a combo target, the custom parameter's names and the stored
// element.
#include "gui/perform/PerformControls.h"
#include "gui/panels/LabeledControl.h"
#include "gui/perform/PerformanceMixer.h"
#include "support/MessageLoop.h"
#include "support/ParameterFixtures.h"

#include <gtest/gtest.h>

#include <climits>

using nep_gui::PerformControls;
namespace perform_rules = nep_gui::perform_rules;

TEST(PerformRules, MorphValueTable)
{
    struct Case
    {
        int a, b, amount, expected;
    } cases[] = {
        { 0, 127, 0, 0 },
        { 0, 127, 64, 64 },
        { 0, 127, 126, 126 },
        { 0, 127, 127, 126 },
        { 127, 0, 1, 126 },
        { 127, 0, 0, 127 },
        { 10, 20, 127, 20 },
        { 10, 20, 126, 20 },
        { -64, 63, 64, -64 + 64 },
        { 20, 10, 64, 20 + (int) (64 / 127.0 * -11) },
        { 5, 5, 90, 5 },
        // Bank values at the ends of the int range: the difference needs 33 bits.
        { INT_MAX, INT_MIN, 64, -16909321 },
        { INT_MIN, INT_MAX, 127, 2113665007 },
        { INT_MIN, INT_MAX, 0, INT_MIN },
        { 0, INT_MAX, 126, 2130574327 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(perform_rules::morph_value(c.a, c.b, c.amount), c.expected) << c.a << " " << c.b << " " << c.amount;
}

TEST(PerformRules, MappedRangesAndFractions)
{
    EXPECT_EQ(perform_rules::mapped_range(0, 127, 25, 75), juce::Range<int>(31, 95));
    EXPECT_EQ(perform_rules::mapped_range(0, 4, 0, 100), juce::Range<int>(0, 4));
    EXPECT_EQ(perform_rules::mapped_range(-64, 63, 50, 100), juce::Range<int>(-64 + 63, 63));
    EXPECT_EQ(perform_rules::mapped_range(INT_MIN, INT_MAX, 50, 100), juce::Range<int>(-1, INT_MAX));
    EXPECT_EQ(perform_rules::mapped_range(0, 127, -5, 2000000000), juce::Range<int>(0, 127)); // 0 and 100
    EXPECT_DOUBLE_EQ(perform_rules::range_fraction(0, INT_MIN, INT_MAX), 2147483648.0 / 4294967295.0);
    EXPECT_DOUBLE_EQ(perform_rules::range_fraction(0, 0, 127), 0.0);
    EXPECT_DOUBLE_EQ(perform_rules::range_fraction(127, 0, 127), 1.0);
    EXPECT_DOUBLE_EQ(perform_rules::range_fraction(200, 0, 127), 0.0); // outside: 0
}

TEST(PerformRules, ZoomVisibility)
{
    struct Case
    {
        bool perform, page, zoom, any, selected, visible;
    } cases[] = {
        { true, false, false, true, false, true }, // the main window's panel shows all
        { true, true, false, true, false, false }, // on the page only the selected
        { true, true, false, true, true, true },
        { true, true, true, true, false, true },     // while selecting, all
        { false, false, false, false, false, true }, // none selected: all
        { false, false, false, true, false, false }, // the page's sets filter in every layout
    };
    for (const auto& c : cases)
        EXPECT_EQ(perform_rules::control_visible(c.perform, c.page, c.zoom, c.any, c.selected), c.visible);
}

namespace
{
/** A panel of `n` controls of a page's set (no custom parameters, no engine). */
struct Set_Panel
{
    Set_Panel(int n, bool bipolar) : panel("Set")
    {
        panel.init(nullptr, nullptr, n, bipolar, {});
        panel.setBounds(0, 0, 400, 200);
        tonvane_test::drain_messages();
    }
    int value(int i) { return (int) panel.slider_of(i)->getValue(); }
    void set(int i, int v) { panel.slider_of(i)->setValue(v, juce::dontSendNotification); }
    PerformControls panel;
};
} // namespace

TEST(PerformControlsPanel, BankMorphLeavesEqualAndExcludedControlsAlone)
{
    Set_Panel s(4, false);
    auto& p = s.panel;
    // Control 0 differs, control 1 is equal in both banks, control 2 differs but is excluded.
    p.set_bank_value(0, 0, 0), p.set_bank_value(1, 0, 127);
    p.set_bank_value(0, 1, 40), p.set_bank_value(1, 1, 40);
    p.set_bank_value(0, 2, 0), p.set_bank_value(1, 2, 100);
    p.show_exclude(true);
    p.exclude_buttons[2]->setToggleState(true, juce::sendNotificationSync);
    p.show_exclude(false);
    ASSERT_TRUE(p.is_excluded(2));
    s.set(1, 99), s.set(2, 77);

    p.morph(0, 1, 64, 0);
    EXPECT_EQ(s.value(0), 64);
    EXPECT_EQ(s.value(1), 99); // equal values without force: untouched
    EXPECT_EQ(s.value(2), 77);
    p.morph(0, 1, 0, 0);
    EXPECT_EQ(s.value(0), 0); // amount 0: bank A
    p.morph(0, 1, 64, 1);
    EXPECT_EQ(s.value(1), 40); // with force
    EXPECT_EQ(s.value(2), 77); // excluded, also with force
    // Banks outside 0..15 do nothing.
    p.morph(0, 16, 127, 1);
    p.load_bank(-1);
    p.store_bank(16);
    EXPECT_EQ(s.value(0), 64);
}

TEST(PerformControlsPanel, StoreToInitAndBankClicksOnBothKindsOfRange)
{
    for (const bool bipolar : { false, true })
    {
        Set_Panel s(3, bipolar);
        auto& p = s.panel;
        s.set(0, 10), s.set(1, 20), s.set(2, 30);
        // Store To, then a click on bank "5": stores into bank 4, releases, makes it current.
        p.store_to_button.setToggleState(true, juce::sendNotificationSync);
        p.bank_selector.choose_index(4);
        EXPECT_EQ(p.get_bank_value(4, 1), 20);
        EXPECT_FALSE(p.store_to_button.getToggleState());
        EXPECT_EQ(p.get_current_bank(), 4);
        // Store writes the current bank; the next click loads.
        s.set(1, 25);
        p.store_button.triggerClick();
        tonvane_test::drain_messages();
        EXPECT_EQ(p.get_bank_value(4, 1), 25);
        p.bank_selector.choose_index(0);
        EXPECT_EQ(s.value(1), 0);
        p.bank_selector.choose_index(4);
        EXPECT_EQ(s.value(1), 25);

        // Init sets every control to 0 (the middle of a bipolar range) and stores the bank.
        p.init_button.triggerClick();
        tonvane_test::drain_messages();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(s.value(i), 0) << bipolar;
            EXPECT_EQ(p.get_bank_value(4, i), 0);
        }
        EXPECT_EQ(p.slider_of(0)->getMinimum(), bipolar ? -64 : 0);
    }
}

TEST(PerformControlsPanel, ExclusionShowAndHideCopyTheBits)
{
    Set_Panel s(2, false);
    auto& p = s.panel;
    p.show_exclude(true);
    EXPECT_TRUE(p.exclude_buttons[0]->isVisible());
    EXPECT_FALSE(p.exclude_buttons[0]->getToggleState());
    p.exclude_buttons[1]->setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(p.is_excluded(1)); // copied at once while shown
    p.show_exclude(false);
    EXPECT_FALSE(p.exclude_buttons[0]->isVisible());
    EXPECT_TRUE(p.is_excluded(1));
    p.show_exclude(true);
    EXPECT_TRUE(p.exclude_buttons[1]->getToggleState()); // the bit shows again
}

TEST(PerformControlsPanel, SnapshotRestoresAndResetValuesAreTaken)
{
    Set_Panel s(2, false);
    auto& p = s.panel;
    s.set(0, 12);
    p.snapshot_mode(true);
    s.set(0, 90);
    p.snapshot_mode(false);
    EXPECT_EQ(s.value(0), 12);
    p.set_reset_vals();
    EXPECT_EQ(p.slider_of(0)->reset_value, 12);
    p.reset_mode(true);
    EXPECT_TRUE(p.slider_of(1)->reset_on_release);
}

namespace
{
/** The "Perform" panel over a collection with its sixteen custom parameters and a few
    targets bound to real controls. */
struct Mapping_Fixture
{
    Mapping_Fixture()
    {
        first = fx.add("/zero/first/param"); // index 0
        for (int n = 1; n <= 16; ++n)
            fx.add("/custom/" + juce::String(n), [](nep_midi::Parameter& p) { p.xy_mappable = false; });
        choice = fx.add("/filter/mode/select", [](nep_midi::Parameter& p) {
            p.min = 0;
            p.max = 4;
        });
        level = fx.add("/amp/level/knob", [](nep_midi::Parameter& p) { p.display_name = "Amp Level"; });
        first->control = &first_knob;
        combo.m_combo.addItemList({ "A", "B", "C", "D", "E" }, 1);
        choice->control = &combo;
        level->control = &level_knob;
        level_knob.m_slider.setRange(0, 127, 1);
        first_knob.m_slider.setRange(0, 127, 1);
        panel.set_parameters(&fx.params);
        panel.init(nullptr, nullptr);
    }
    ~Mapping_Fixture()
    {
        for (auto& p : fx.params.get_params())
            if (p != nullptr)
                p->control = nullptr;
    }
    tonvane_test::Parameter_Fixture fx;
    nep_midi::Parameter *first = nullptr, *choice = nullptr, *level = nullptr;
    nep_gui::LabelSlider first_knob{ "First", false };
    nep_gui::LabelSlider level_knob{ "Level", false };
    nep_gui::LabelMultiCombo combo{ "Mode" };
    PerformControls panel;
};
} // namespace

TEST(PerformControlsMapping, InvertedComboTargetOfFiveItems)
{
    Mapping_Fixture f;
    auto& p = f.panel;
    ASSERT_TRUE(p.map_control(0, &f.combo));
    auto& slider = *p.slider_of(0);
    EXPECT_EQ(slider.getMinimum(), 0);
    EXPECT_EQ(slider.getMaximum(), 4);
    slider.setValue(3, juce::sendNotificationSync);
    EXPECT_EQ(f.combo.m_combo.getSelectedItemIndex(), 3); // the fourth item

    // Command on Map inverts.
    p.map_buttons[0]->setToggleState(true, juce::dontSendNotification);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::commandModifier);
    p.buttonClicked(p.map_buttons[0]);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    ASSERT_TRUE(p.is_inverted(0));
    slider.setValue(0, juce::sendNotificationSync);
    EXPECT_EQ(f.combo.m_combo.getSelectedItemIndex(), 4);
    slider.setValue(4, juce::sendNotificationSync);
    EXPECT_EQ(f.combo.m_combo.getSelectedItemIndex(), 0);
    // Moving the combo on its own panel moves the control the other way.
    f.combo.m_combo.setSelectedItemIndex(1, juce::sendNotificationSync);
    EXPECT_EQ((int) slider.getValue(), 3);
}

TEST(PerformControlsMapping, CustomNameAfterMappingAndClearingAndRangePercentages)
{
    Mapping_Fixture f;
    auto& p = f.panel;
    auto* custom3 = f.fx.params.get_param_("/custom/3");
    ASSERT_TRUE(p.map_control(2, &f.level_knob));
    EXPECT_EQ(custom3->display_name, "(Amp Level)");
    EXPECT_EQ(custom3->remote_target, f.level);
    EXPECT_EQ(f.level->remote_source, custom3);
    p.clear_control(2);
    EXPECT_EQ(custom3->display_name, "Custom 3");
    EXPECT_EQ(custom3->remote_target, nullptr);
    EXPECT_EQ(f.level->remote_source, nullptr);

    // A target without a known parameter maps nothing.
    juce::Component stranger;
    EXPECT_FALSE(p.map_control(2, &stranger));
    EXPECT_FALSE(p.map_control(16, &f.level_knob));
}

TEST(PerformControlsStorage, ElementHoldsControlsRangesAndBanks)
{
    Mapping_Fixture f;
    auto& p = f.panel;
    ASSERT_TRUE(p.map_control(5, &f.level_knob));
    ASSERT_TRUE(p.map_control(1, &f.first_knob)); // parameter index 0
    p.set_bank_value(0, 5, 64);
    juce::XmlElement root("perform_controls");
    p.store(root);
    auto* perform = root.getChildByName("Perform");
    ASSERT_NE(perform, nullptr);
    auto* controls = perform->getChildByName("Controls");
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->getStringAttribute("id_5"), juce::String(f.level->index));
    EXPECT_EQ(controls->getStringAttribute("min_5"), "0");
    EXPECT_EQ(controls->getStringAttribute("max_5"), "100");
    EXPECT_EQ(controls->getStringAttribute("id_1"), "0");
    EXPECT_EQ(controls->getNumAttributes(), 6);
    auto* banks = perform->getChildByName("Banks");
    ASSERT_NE(banks, nullptr);
    EXPECT_EQ(banks->getNumAttributes(), 1);
    EXPECT_EQ(banks->getStringAttribute("val_5"), "64");

    // Read back by a second panel, with a narrowed range that applies at once.
    controls->setAttribute("min_5", 25);
    controls->setAttribute("max_5", 75);
    PerformControls second;
    second.set_parameters(&f.fx.params);
    second.init(nullptr, nullptr);
    second.restore(root);
    EXPECT_EQ(second.get_mapped(5), f.level);
    EXPECT_EQ(second.get_mapped(1), f.first);
    EXPECT_EQ(second.get_bank_value(0, 5), 64);
    EXPECT_EQ(second.slider_of(5)->getMinimum(), 31);
    EXPECT_EQ(second.slider_of(5)->getMaximum(), 95);

    // Without "Controls" the mappings stay; an empty one clears them.
    auto no_controls = juce::parseXML("<p><PERFORM><Banks/></PERFORM></p>");
    second.restore(*no_controls);
    EXPECT_EQ(second.get_mapped(5), f.level);
    auto empty_controls = juce::parseXML("<p><Perform><Controls/></Perform></p>");
    second.restore(*empty_controls);
    EXPECT_EQ(second.get_mapped(5), nullptr);

    // The older form names parameters.
    auto old =
        juce::parseXML("<p><Perform><Custom index=\"7\" param=\"" + f.level->name + "\"/></Perform></p>");
    second.restore(*old);
    EXPECT_EQ(second.get_mapped(7), f.level);
}

TEST(PerformControlsStorage, StoredNumbersAreKeptToTheirRanges)
{
    // Percentages are 0 to 100 whatever the stored text holds; the level knob runs 0 to 127.
    struct Case
    {
        const char *min, *max;
        int min_pct, max_pct, low, high;
    } cases[] = {
        { "2000000000", "100", 100, 100, 127, 127 },
        { "-2000000000", "2000000000", 0, 100, 0, 127 },
        { "25", "99999999999999999999999", 25, 100, 31, 127 },
        { "x", "-1", 0, 0, 0, 0 },
        { "50", "75", 50, 75, 63, 95 },
    };
    for (const auto& c : cases)
    {
        Mapping_Fixture f;
        auto xml = juce::parseXML("<p><Perform><Controls id_5=\"" + juce::String(f.level->index) +
                                  "\" min_5=\"" + c.min + "\" max_5=\"" + c.max + "\"/></Perform></p>");
        f.panel.restore(*xml);
        ASSERT_EQ(f.panel.get_mapped(5), f.level) << c.min << " " << c.max;
        EXPECT_EQ(f.panel.get_min_pct(5), c.min_pct) << c.min;
        EXPECT_EQ(f.panel.get_max_pct(5), c.max_pct) << c.max;
        EXPECT_EQ(f.panel.slider_of(5)->getMinimum(), c.low) << c.min;
        EXPECT_EQ(f.panel.slider_of(5)->getMaximum(), c.high) << c.max;
    }

    // Indexes beyond the int range are no parameter's; bank values saturate at its ends and
    // then morph between them.
    Mapping_Fixture f;
    auto xml = juce::parseXML("<p><Perform><Controls id_0=\"99999999999999999999\" id_1=\"-4294967296\"/>"
                              "<Banks val_0=\"2147483647\" val_16=\"-2147483648\" val_1=\"99999999999\""
                              " val_17=\"-99999999999\" val_2=\"-7\" val_3=\"-99999999999\""
                              " val_19=\"17043581\"/></Perform></p>");
    ASSERT_TRUE(f.panel.map_control(1, &f.level_knob));
    f.panel.restore(*xml);
    EXPECT_EQ(f.panel.get_mapped(0), nullptr);
    EXPECT_EQ(f.panel.get_mapped(1), f.level); // left as it was
    const struct
    {
        int bank, control, value;
    } banks[] = { { 0, 0, INT_MAX }, { 1, 0, INT_MIN }, { 0, 1, INT_MAX }, { 1, 1, INT_MIN },
                  { 0, 2, -7 },      { 0, 3, INT_MIN }, { 1, 3, 17043581 } };
    for (const auto& b : banks)
        EXPECT_EQ(f.panel.get_bank_value(b.bank, b.control), b.value) << b.bank << " " << b.control;
    f.panel.morph(0, 1, 64, 0); // -16909321: the control's own range keeps it at 0
    EXPECT_EQ(f.panel.slider_of(0)->getValue(), 0);
    f.panel.morph(0, 1, 0, 0);
    EXPECT_EQ(f.panel.slider_of(0)->getValue(), 127);
    // Ends further apart than an int holds still morph to the value between them: from INT_MIN
    // to 17043581 is 2164527229, plus one 2164527230, times 126 / 127 is 2147483708.5, cut to
    // 2147483708, and INT_MIN + 2147483708 = 60.
    f.panel.morph(0, 1, 126, 0);
    EXPECT_EQ(f.panel.slider_of(3)->getValue(), 60);
}

// The mixer alone: its channel and the Mute link.

TEST(PerformanceMixer, OneChannelWithoutCustomKnobsMirrorsMuteToALinkedButton)
{
    nep_gui::PerformanceMixer mixer(nep_gui::PerformanceMixer_Options{}, 1);
    mixer.setBounds(0, 0, 200, 300);
    ASSERT_EQ(mixer.channels.size(), 1);
    auto& channel = *mixer.channels[0];
    EXPECT_TRUE(channel.custom_knobs.isEmpty());
    EXPECT_EQ(channel.level.getMaximum(), 127);
    EXPECT_FALSE(channel.level.getBounds().isEmpty());

    // Without a linked button only Mute changes.
    channel.mute.triggerClick();
    tonvane_test::drain_messages();
    EXPECT_TRUE(channel.mute.getToggleState());

    juce::ToggleButton linked;
    channel.set_linked_button(&linked);
    channel.mute.triggerClick();
    tonvane_test::drain_messages();
    EXPECT_FALSE(linked.getToggleState()); // Mute went off and took the linked button with it
    EXPECT_FALSE(channel.mute.getToggleState());
    linked.setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(channel.mute.getToggleState());
    channel.set_linked_button(nullptr);
}
