// The panel base with real parameters of the Vurarazevi table and a MIDI engine on fake devices:
// a user edit reaches the synth once, an echo of the model does not, and the bindings go with
// the panel.
#include "gui/panels/UIComponent_Section.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/Radio.h"
#include "gui/widgets/WidgetView.h"
#include "midi/engine/MIDIPort.h"
#include "support/DeridTable.h"
#include "support/MIDIEngineRig.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using nep_gui::MultiCombo;
using nep_gui::MySlider;
using nep_gui::MyTextButton;
using nep_gui::UIComponent_Base;
using Bytes = std::vector<std::vector<juce::uint8>>;

namespace
{
/** A panel that records what the value flow tells it. */
class Recording_Panel : public UIComponent_Base,
                        public juce::ComboBox::Listener,
                        public juce::Button::Listener
{
public:
    Recording_Panel() : UIComponent_Base(nullptr, "Panel") {}
    void comboBoxChanged(juce::ComboBox* c) override { combo_box_changed(c); }
    void buttonClicked(juce::Button* b) override { button_clicked(b); }
    void sliderValueChanged(juce::Slider* s) override
    {
        ++slider_calls;
        UIComponent_Base::sliderValueChanged(s);
    }
    bool control_changed(int index, int value) override
    {
        changes.emplace_back(index, value);
        return false;
    }
    void do_control_all(const nep_midi::Parameter*, int value) override { control_all.push_back(value); }

    std::vector<std::pair<int, int>> changes;
    std::vector<int> control_all;
    int slider_calls = 0;
};

/** The edition's table on a test engine whose port 0 reaches a fake synth on channel 1. */
struct Panel_Rig
{
    Panel_Rig()
    {
        synth = &rig.devices.add_device("Synth");
        engine = &rig.start();
        engine->set_parameters(&table.params, &table.params);
        table.params.set_midi_processor(engine);
        rig.port(0).set_channel(0, 1, false);
        engine->open_out(0, "Synth", false);
        synth->clear_sent();
        panel.init(nullptr, engine);
    }
    ~Panel_Rig()
    {
        table.params.set_midi_processor(nullptr);
        engine->set_parameters(nullptr, nullptr);
    }

    nep_midi::Parameter& param(const char* name)
    {
        auto* p = table.get(name);
        if (p == nullptr)
            throw std::runtime_error(std::string("no parameter ") + name);
        return *p;
    }

    tonvane_test::Derid_Table table;
    tonvane_test::MIDIEngineRig rig;
    tonvane_test::FakeMIDIDevices::Device* synth = nullptr;
    tonvane_test::TestMIDIProcessor* engine = nullptr;
    Recording_Panel panel;
};

/** NRPN msb:lsb with a 14-bit value on channel 1, as the engine sends it. */
Bytes nrpn(int msb, int lsb, int value)
{
    return { { 0xB0, 99, (juce::uint8) msb },
             { 0xB0, 98, (juce::uint8) lsb },
             { 0xB0, 6, (juce::uint8)(value >> 7) },
             { 0xB0, 38, (juce::uint8)(value & 127) } };
}
} // namespace

TEST(PanelValueFlow, OneEditSendsOneMessageAndEchoesAreSwallowedOnce)
{
    Panel_Rig r;
    auto& detune = r.param("/voice/detune"); // NRPN 63:57, default 32
    MySlider slider("Detune");
    r.panel.addAndMakeVisible(slider);
    ASSERT_TRUE(r.panel.add_control_component(&slider, detune.index, 0, 0));
    EXPECT_EQ(slider.getMaximum(), 127.0);

    slider.setValue(40.0, juce::sendNotificationSync);
    EXPECT_EQ(r.synth->sent_bytes(), nrpn(63, 57, 40));
    EXPECT_EQ(detune.get_current_val(), 40);
    EXPECT_EQ(r.panel.changes, (std::vector<std::pair<int, int>>{ { detune.index, 40 } }));

    // The model pushes 50 into the widget: the widget's change is its echo, swallowed once.
    r.synth->clear_sent();
    r.table.params.set_ui_set_val(detune, &slider, 50);
    slider.setValue(50.0, juce::sendNotificationSync);
    EXPECT_TRUE(r.synth->sent_bytes().empty());
    EXPECT_EQ(detune.get_current_val(), 40);
    // The next different change is an edit, and it clears the record.
    slider.setValue(51.0, juce::sendNotificationSync);
    EXPECT_EQ(r.synth->sent_bytes(), nrpn(63, 57, 51));
    EXPECT_EQ(detune.ui_set_val.load(), nep_midi::unset_value);
    EXPECT_EQ(r.panel.changes.size(), 2u);

    // Binding twice is refused and changes nothing.
    EXPECT_FALSE(r.panel.add_control_component(&slider, detune.index, 0, 0));
    EXPECT_EQ(r.panel.num_registered(), 1);
}

TEST(PanelValueFlow, AParameterAPerformanceControlDrivesIsLeftToIt)
{
    Panel_Rig r;
    auto& detune = r.param("/voice/detune");
    MySlider slider("Detune");
    r.panel.addAndMakeVisible(slider);
    ASSERT_TRUE(r.panel.add_control_component(&slider, detune.index, 0, 0));

    // While driven, the widget's move is not the panel's to send or to set.
    detune.driven = true;
    slider.setValue(40.0, juce::sendNotificationSync);
    EXPECT_TRUE(r.synth->sent_bytes().empty());
    EXPECT_NE(detune.get_current_val(), 40);
    EXPECT_TRUE(r.panel.changes.empty());

    // The driven value's arrival through a custom parameter ends the mark.
    auto& custom = r.param("/custom/1");
    custom.remote_target = &detune;
    custom.set_val(40, false);
    custom.remote_target = nullptr;
    EXPECT_FALSE(detune.driven);
    EXPECT_EQ(detune.get_current_val(), 40);
    r.synth->clear_sent();
    slider.setValue(41.0, juce::sendNotificationSync);
    EXPECT_EQ(r.synth->sent_bytes(), nrpn(63, 57, 41));
}

TEST(PanelValueFlow, TogglesPassOnlyOnChangeAndCombosAtMinusOneSendNothing)
{
    Panel_Rig r;
    auto& warm = r.param("/voice/warmmode"); // NRPN 63:79, 0..1
    MyTextButton toggle("Warm", nullptr);
    toggle.setClickingTogglesState(true);
    r.panel.addAndMakeVisible(toggle);
    ASSERT_TRUE(r.panel.add_control_component(&toggle, warm.index, 0, 0));

    // The parameter is already on: switching the button on sends nothing.
    warm.set_val(1);
    toggle.setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(r.synth->sent_bytes().empty());
    // Off differs from on: it goes out as the minimum.
    toggle.setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(r.synth->sent_bytes(), nrpn(63, 79, 0));
    EXPECT_EQ(warm.get_current_val(), 0);

    auto& poly = r.param("/voice/poly");
    MultiCombo combo("Poly");
    combo.addItemList({ "A", "B", "C" }, 1);
    r.panel.addAndMakeVisible(combo);
    ASSERT_TRUE(r.panel.add_control_component(&combo, poly.index, 0, 0));
    r.synth->clear_sent();
    combo.setSelectedItemIndex(2, juce::sendNotificationSync);
    EXPECT_EQ(r.synth->sent_bytes().size(), 4u);
    EXPECT_EQ(poly.get_current_val(), 2);
    r.synth->clear_sent();
    combo.setSelectedId(0, juce::sendNotificationSync); // nothing selected: -1
    EXPECT_TRUE(r.synth->sent_bytes().empty());
    EXPECT_EQ(poly.get_current_val(), 2);
}

TEST(PanelValueFlow, AHandlerThatTakesTheValueMeansSetOnly)
{
    for (const bool takes : { true, false })
    {
        SCOPED_TRACE(takes ? "handler takes it" : "handler declines");
        Panel_Rig r;
        auto& detune = r.param("/voice/detune");
        std::vector<int> handled;
        detune.change_handler = [&](int v) {
            handled.push_back(v);
            return takes;
        };
        MySlider slider("Detune");
        r.panel.addAndMakeVisible(slider);
        ASSERT_TRUE(r.panel.add_control_component(&slider, detune.index, 0, 0));
        r.panel.get_app_state()->add_option_button("select_control_all", 1);

        slider.setValue(70.0, juce::sendNotificationSync);
        EXPECT_EQ(handled, std::vector<int>{ 70 });
        EXPECT_EQ(detune.get_current_val(), 70);
        EXPECT_EQ(r.synth->sent_bytes(), takes ? Bytes{} : nrpn(63, 57, 70));
        // Counted as sent either way, and "control all" runs.
        EXPECT_EQ(r.panel.changes.size(), 1u);
        EXPECT_EQ(r.panel.control_all, std::vector<int>{ 70 });
    }
}

TEST(PanelValueFlow, ThePanelsChannelServesSlotMinusTwo)
{
    Panel_Rig r;
    auto& detune = r.param("/voice/detune");
    detune.ch_slot = -2;
    MySlider slider("Detune");
    r.panel.addAndMakeVisible(slider);
    r.panel.set_midi_ch(5);
    ASSERT_TRUE(r.panel.add_control_component(&slider, detune.index, 0, 0));
    slider.setValue(9.0, juce::sendNotificationSync);
    const auto sent = r.synth->sent_bytes();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], (std::vector<juce::uint8>{ 0xB4, 99, 63 }));

    // Without a channel of its own, the value still reaches the model.
    Recording_Panel other;
    other.init(nullptr, r.engine);
    auto& density = r.param("/voice/density");
    density.ch_slot = -2;
    MySlider second("Density");
    other.addAndMakeVisible(second);
    ASSERT_TRUE(other.add_control_component(&second, density.index, 0, 0));
    second.setValue(3.0, juce::sendNotificationSync);
    EXPECT_EQ(density.get_current_val(), 3);
}

TEST(PanelValueFlow, EachEditReachesThePanelOnceAndTheRefreshTurnShowsMarkedValues)
{
    Panel_Rig r;
    auto& detune = r.param("/voice/detune"); // NRPN 63:57
    auto& warm = r.param("/voice/warmmode"); // 0..1
    MySlider slider("Detune"), own("Own");
    MyTextButton toggle("Warm", nullptr);
    for (juce::Component* c :
         { (juce::Component*) &slider, (juce::Component*) &own, (juce::Component*) &toggle })
        r.panel.addAndMakeVisible(*c);
    // A panel that listens to a widget itself as well, as the section's factory does.
    own.addListener(&r.panel);
    auto& density = r.param("/voice/density");
    ASSERT_TRUE(r.panel.add_control_component(&slider, detune.index, 0, 0));
    ASSERT_TRUE(r.panel.add_control_component(&own, density.index, 0, 0));
    ASSERT_TRUE(r.panel.add_control_component(&toggle, warm.index, 0, 0));
    EXPECT_EQ(r.panel.get_registered_index(&own), density.index);
    EXPECT_EQ(r.panel.get_bound_param(&toggle), &warm);

    // The panel's own callback (overridden here) hears each edit once.
    for (auto* s : { &slider, &own })
    {
        const int calls = r.panel.slider_calls;
        s->setValue(s->getValue() + 3.0, juce::sendNotificationSync);
        EXPECT_EQ(r.panel.slider_calls, calls + 1) << s->getName();
    }
    EXPECT_EQ(r.panel.changes.size(), 2u);

    // Values stored without a widget update wait for the window's refresh turn: it shows each
    // marked one once, sends nothing back, and takes the marks (the edits left theirs).
    r.table.params.update_ui(true);
    EXPECT_FALSE(density.awaiting_update.load());
    r.synth->clear_sent();
    const auto changes = r.panel.changes.size();
    detune.val = 70;
    detune.awaiting_update = true;
    warm.val = warm.get_current_val() == 0 ? 1 : 0;
    warm.awaiting_update = true;
    const int density_shown = (int) own.getValue();
    density.val = density_shown == 2 ? 3 : 2; // not marked: stays as shown (range 1 to 8)
    r.table.params.update_ui(true);
    EXPECT_EQ((int) slider.getValue(), 70);
    EXPECT_EQ(toggle.getToggleState(), warm.get_current_val() != 0);
    EXPECT_EQ((int) own.getValue(), density_shown);
    EXPECT_FALSE(detune.awaiting_update.load());
    EXPECT_FALSE(warm.awaiting_update.load());
    EXPECT_TRUE(r.synth->sent_bytes().empty());
    EXPECT_EQ(r.panel.changes.size(), changes);
    // A full turn shows every bound control.
    r.table.params.update_ui(false);
    EXPECT_EQ((int) own.getValue(), density.get_current_val());
    EXPECT_TRUE(r.synth->sent_bytes().empty());

    // A panel that goes takes its bindings along while its widgets stay: the parameter points at
    // none of them, and a refresh turn reaches none.
    auto& poly = r.param("/voice/poly");
    MultiCombo combo("Poly");
    combo.addItemList({ "A", "B", "C" }, 1);
    {
        Recording_Panel brief;
        brief.init(nullptr, r.engine);
        ASSERT_TRUE(brief.add_control_component(&combo, poly.index, 0, 0));
        EXPECT_EQ(poly.control, &combo);
        {
            // A second binding of a bound parameter is refused, and going it leaves the first.
            Recording_Panel other_panel;
            other_panel.init(nullptr, r.engine);
            MultiCombo other("Other");
            EXPECT_FALSE(other_panel.add_control_component(&other, poly.index, 0, 0));
            EXPECT_EQ(other_panel.get_registered_index(&other), poly.index);
        }
        EXPECT_EQ(poly.control, &combo);
    }
    EXPECT_EQ(poly.control, nullptr);
    combo.setSelectedItemIndex(2, juce::dontSendNotification);
    poly.val = 1;
    poly.awaiting_update = true;
    r.table.params.update_ui(false);
    EXPECT_EQ(combo.getSelectedItemIndex(), 2);
}

TEST(PanelValueFlow, ASectionLeavesNoBindingsBehind)
{
    Panel_Rig r;
    auto& detune = r.param("/voice/detune");
    {
        nep_gui::UIComponent_Section section(nullptr, "/voice", "Voice", 27, {});
        section.init(nullptr, r.engine);
        EXPECT_GT(section.set_parameters(r.table.params, "/voice/"), 0);
        ASSERT_NE(detune.control, nullptr);
        EXPECT_NE(dynamic_cast<nep_gui::LabelSlider*>(detune.control), nullptr);
        // The section's inner slider carries its edits out.
        auto* inner = &dynamic_cast<nep_gui::LabelSlider*>(detune.control)->m_slider;
        inner->setValue(12.0, juce::sendNotificationSync);
        EXPECT_EQ(r.synth->sent_bytes(), nrpn(63, 57, 12));
    }
    EXPECT_EQ(detune.control, nullptr);
    // A value from the synth after the section is gone changes the model and reaches no widget.
    detune.set_val(20, false);
    tonvane_test::drain_messages();
    EXPECT_EQ(detune.get_current_val(), 20);
}

TEST(PanelValueFlow, ARadioBindsItselfAndSendsItsChoice)
{
    Panel_Rig r;
    auto& poly = r.param("/voice/poly"); // NRPN 63:19
    poly.control_type = (int) nep_gui::Control_Kind::radio;
    nep_gui::UIComponent_Section section(nullptr, "/voice", "Voice", 27, {});
    section.init(nullptr, r.engine);
    ASSERT_EQ(section.set_parameters({ &poly }, false, false, false), 1);
    auto* radio = dynamic_cast<nep_gui::Radio*>(section.m_section_controls[0]);
    ASSERT_NE(radio, nullptr);
    const int buttons = poly.value_texts.size();
    ASSERT_EQ(radio->buttons.size(), buttons);
    EXPECT_EQ(radio->rows, (std::vector<std::vector<float>>{ std::vector<float>((size_t) buttons, 1.0f) }));
    EXPECT_TRUE(radio->buttons[0]->getToggleState());
    EXPECT_EQ(radio->value_slider.getMaximum(), (double) buttons);
    EXPECT_EQ(poly.control, radio);
    // The section's registry does not hold it; the radio's own does.
    EXPECT_EQ(section.num_registered(), 0);

    radio->buttons[1]->setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(r.synth->sent_bytes(), nrpn(63, 19, 1));
    EXPECT_FALSE(radio->buttons[0]->getToggleState());

    // Values the group has no button for leave every button as it is.
    for (int bad : { -1, buttons })
    {
        radio->ci_set_value(bad, false);
        EXPECT_TRUE(radio->buttons[1]->getToggleState());
    }
}

TEST(PanelValueFlow, TheTracedParameterLeavesALineInTheMonitor)
{
    Panel_Rig r;
    auto& detune = r.param("/voice/detune");
    MySlider slider("Detune");
    r.panel.addAndMakeVisible(slider);
    ASSERT_TRUE(r.panel.add_control_component(&slider, detune.index, 0, 0));
    r.engine->get_monitor_messages().clear();
    UIComponent_Base::m_monitor_param = detune.name;
    slider.setValue(40.0, juce::sendNotificationSync);
    // The value the widget already shows is traced but goes nowhere.
    r.panel.control_moved(detune.index, 40, false);
    UIComponent_Base::m_monitor_param = {};
    const auto texts = r.rig.monitor_texts();
    const juce::String first =
        "control_moved: " + juce::String(detune.index) + ", /voice/detune, val: 40, curr: 0, updated: 1";
    const juce::String second =
        "control_moved: " + juce::String(detune.index) + ", /voice/detune, val: 40, curr: 40, updated: 0";
    EXPECT_TRUE(texts.contains(first)) << texts.joinIntoString("\n");
    EXPECT_TRUE(texts.contains(second)) << texts.joinIntoString("\n");
    EXPECT_EQ(r.synth->sent_bytes(), nrpn(63, 57, 40));
}

TEST(PanelValueFlow, APerformanceCopyMovesWithTheBoundSlider)
{
    Panel_Rig r;
    auto& detune = r.param("/voice/detune");
    nep_gui::UIComponent_Section section(nullptr, "/voice", "Voice", 27, {});
    section.init(nullptr, r.engine);
    section.set_parameters({ &detune }, false, false, false);
    nep_gui::UIComponent_Section perf(nullptr, "/voice", "Perf", 27, {});
    perf.init(nullptr, r.engine);
    perf.set_parameters({ &detune }, true, false, false);

    auto* bound = dynamic_cast<nep_gui::LabelSlider*>(section.m_section_controls[0]);
    auto* copy = dynamic_cast<nep_gui::LabelSlider*>(perf.m_section_controls[0]);
    ASSERT_NE(bound, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_slider.getName(), detune.display_name + " (perf)");
    EXPECT_FALSE(copy->ci_can_map());
    EXPECT_EQ(detune.control, bound); // the copy is not bound
    copy->m_slider.setValue(77.0, juce::sendNotificationSync);
    tonvane_test::drain_messages();
    EXPECT_EQ(bound->m_slider.getValue(), 77.0);
    // And the other way round.
    bound->m_slider.setValue(5.0, juce::sendNotificationSync);
    tonvane_test::drain_messages();
    EXPECT_EQ(copy->m_slider.getValue(), 5.0);
}

TEST(PanelValueFlow, APerformanceRadioFollowsTheBoundRadio)
{
    Panel_Rig r;
    auto& poly = r.param("/voice/poly");
    poly.control_type = (int) nep_gui::Control_Kind::radio;
    nep_gui::UIComponent_Section section(nullptr, "/voice", "Voice", 27, {});
    section.init(nullptr, r.engine);
    section.set_parameters({ &poly }, false, false, false);
    nep_gui::UIComponent_Section perf(nullptr, "/voice", "Perf", 27, {});
    perf.init(nullptr, r.engine);
    perf.set_parameters({ &poly }, true, false, false);

    auto* bound = dynamic_cast<nep_gui::Radio*>(section.m_section_controls[0]);
    auto* copy = dynamic_cast<nep_gui::Radio*>(perf.m_section_controls[0]);
    ASSERT_NE(bound, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_GE(bound->buttons.size(), 3);
    EXPECT_EQ(poly.control, bound); // the copy is not bound

    bound->buttons[2]->setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(r.synth->sent_bytes(), nrpn(63, 19, 2));
    tonvane_test::drain_messages();
    EXPECT_EQ(copy->get_value(), 2);
    EXPECT_TRUE(copy->buttons[2]->getToggleState());
}
