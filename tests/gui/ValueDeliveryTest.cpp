// A model change reaches real JUCE widgets once, on the message thread, and never comes back to
// the model as an edit.
#include "gui/widgets/ParamBinding.h"
#include "midi/params/Parameters.h"
#include "midi/params/UIListener.h"
#include "support/MessageLoop.h"
#include "support/SectionFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <thread>

using nep_midi::Parameter;
using nep_midi::ParameterUpdate;
using tonvane_test::Section_Fixture;

namespace
{
/** A compound control whose inner slider notifies on every set, as some widgets do. */
class Compound_Slider : public juce::Component, public Parameter::Control_Interface
{
public:
    Compound_Slider()
    {
        inner.setRange(0, 127, 1);
        addAndMakeVisible(inner);
    }
    void resized() override { inner.setBounds(getLocalBounds()); }

    void ci_show_step_auto(bool) override {}
    void ci_set_value(int value, bool) override { inner.setValue(value, juce::sendNotificationSync); }
    void ci_update_xy(Control_Interface*, int) override {}
    bool ci_can_map() const override { return true; }
    void ci_repaint() override { repaint(); }
    void ci_set_mapping_target(nep_app::Mapping_Interface*, nep_app::Mapping_Interface::MappingMode,
                               bool) override
    {
    }
    void ci_set_double_click(bool, double) override {}
    void ci_update_mapping_status() override {}
    void ci_set_dirty(bool) override {}
    juce::Component* ci_get_real_control() override { return &inner; }

    juce::Slider inner;
};

/** A slider, a combo box, a toggle button and a compound control, with a parameter each, laid
    out in a window of their own. */
struct Four_Widgets : juce::Component
{
    explicit Four_Widgets(Section_Fixture& f)
    {
        slider.setRange(0, 127, 1);
        combo.addItemList({ "Saw", "Square", "Sine", "Noise" }, 1);
        for (auto* c : std::initializer_list<juce::Component*>{ &slider, &combo, &button, &compound })
            addAndMakeVisible(c);
        p_slider = f.add("/osc1/level");
        p_combo = f.add("/osc1/wave", [](Parameter& p) { p.max = 3; });
        p_button = f.add("/osc1/sync", [](Parameter& p) { p.max = 1; });
        p_compound = f.add("/osc1/tune");
    }

    void show()
    {
        setBounds(0, 0, 400, 100);
        slider.setBounds(0, 0, 100, 100);
        combo.setBounds(100, 0, 100, 24);
        button.setBounds(200, 0, 100, 24);
        compound.setBounds(300, 0, 100, 100);
        addToDesktop(juce::ComponentPeer::windowIsTemporary);
        setVisible(true);
    }

    std::vector<Parameter*> all() const { return { p_slider, p_combo, p_button, p_compound }; }

    juce::Slider slider;
    juce::ComboBox combo;
    juce::ToggleButton button{ "Sync" };
    Compound_Slider compound;
    Parameter *p_slider, *p_combo, *p_button, *p_compound;
};

/** The four widgets, each bound to its parameter. The change handlers honour the echo record;
    anything else is a user edit, which goes back to the model. Message thread. */
class Widget_Panel : public Four_Widgets,
                     public nep_midi::UIListener,
                     private juce::Slider::Listener,
                     private juce::ComboBox::Listener,
                     private juce::Button::Listener
{
public:
    explicit Widget_Panel(Section_Fixture& f) : Four_Widgets(f), params(f.params)
    {
        slider.addListener(this);
        combo.addListener(this);
        button.addListener(this);
        compound.inner.addListener(this);
        bind(p_slider, &slider);
        bind(p_combo, &combo);
        bind(p_button, &button);
        bind(p_compound, &compound);
        show();
    }

    ~Widget_Panel() override
    {
        compound.inner.removeListener(this);
        button.removeListener(this);
        combo.removeListener(this);
        slider.removeListener(this);
    }

    void parameter_updated(int, const Parameter& p, int value) override
    {
        ++updates[p.index];
        if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++off_thread;
        params.update_ui(const_cast<Parameter*>(&p), value);
    }

    nep_midi::Parameters& params;

    std::map<int, int> updates; // per parameter index
    int off_thread = 0;
    int echoes = 0;
    std::vector<std::pair<int, int>> edits; // (index, value) sent back to the model

private:
    void bind(Parameter* p, juce::Component* c)
    {
        p->control = c;
        p->set_value_updated_callback(this, 1, false);
    }

    /** `widget_value` in the widget's own terms, `value` in parameter units. */
    void changed(Parameter& p, int widget_value, int value)
    {
        if (widget_value == p.ui_set_val.load())
        {
            ++echoes;
            return;
        }
        p.ui_set_val = nep_midi::unset_value;
        edits.emplace_back(p.index, value);
        p.set_val(value, true);
    }

    void sliderValueChanged(juce::Slider* s) override
    {
        auto& p = s == &slider ? *p_slider : *p_compound;
        changed(p, (int) s->getValue(), (int) s->getValue());
    }
    void comboBoxChanged(juce::ComboBox* c) override
    {
        changed(*p_combo, c->getSelectedItemIndex(), c->getSelectedItemIndex());
    }
    void buttonClicked(juce::Button* b) override
    {
        const bool on = b->getToggleState();
        changed(*p_button, on ? p_button->max : p_button->min, on ? 1 : 0);
    }
};

bool shows(const Widget_Panel& panel, int level, int wave, bool sync, int tune)
{
    return (int) panel.slider.getValue() == level && panel.combo.getSelectedItemIndex() == wave &&
           panel.button.getToggleState() == sync && (int) panel.compound.inner.getValue() == tune;
}
} // namespace

TEST(ValueDelivery, ModelChangesFromAWorkerReachEachWidgetOnceWithoutEcho)
{
    for (const bool through_queue : { false, true })
    {
        SCOPED_TRACE(through_queue ? "update queue" : "set_val");
        Section_Fixture f;
        Widget_Panel panel(f);
        const auto ps = panel.all();

        std::thread worker([&] {
            // A stream of controller values; the last ones are 90, 2, 1, 33.
            for (int i = 0; i <= 500; ++i)
            {
                const int values[] = { i % 91 == 0 ? 1 : (i * 7) % 128, i % 4, i % 2, (i * 3) % 128 };
                const int last[] = { 90, 2, 1, 33 };
                for (size_t k = 0; k < ps.size(); ++k)
                {
                    const int v = i == 500 ? last[k] : values[k];
                    if (through_queue)
                        f.params.add_update(ParameterUpdate{ &panel, ps[k], v, 1, {}, {} });
                    else
                        ps[k]->set_val(v, false);
                }
            }
        });
        worker.join();

        ASSERT_TRUE(tonvane_test::run_messages_until([&] { return shows(panel, 90, 2, true, 33); }));
        tonvane_test::drain_messages();
        for (auto* p : ps)
            EXPECT_EQ(panel.updates[p->index], 1) << p->name;
        EXPECT_EQ(panel.off_thread, 0);
        EXPECT_TRUE(panel.edits.empty());
        // The compound control's own notification was recognised as the model's echo.
        EXPECT_EQ(panel.echoes, 1);
    }
}

namespace
{
/** The widgets of Widget_Panel bound through the program's own binding: the slider, combo box
    and button directly, the compound control's inner slider through `widget_edited`. Edits go
    to the model and are recorded. */
class Bound_Panel : public Four_Widgets, private juce::Slider::Listener
{
public:
    explicit Bound_Panel(Section_Fixture& f) : Four_Widgets(f)
    {
        const auto sink = [this](Parameter& p, int value) {
            edits.emplace_back(p.index, value);
            p.set_val(value, true);
        };
        bindings.push_back(std::make_unique<nep_gui::Param_Binding>(*p_slider, slider, sink));
        bindings.push_back(std::make_unique<nep_gui::Param_Binding>(*p_combo, combo, sink));
        bindings.push_back(std::make_unique<nep_gui::Param_Binding>(*p_button, button, sink));
        bindings.push_back(std::make_unique<nep_gui::Param_Binding>(*p_compound, compound, sink));
        compound.inner.addListener(this);
        show();
    }

    ~Bound_Panel() override { compound.inner.removeListener(this); }

    std::vector<std::unique_ptr<nep_gui::Param_Binding>> bindings; // slider, combo, button, compound
    std::vector<std::pair<int, int>> edits; // (index, value) sent back to the model

private:
    void sliderValueChanged(juce::Slider* s) override
    {
        const int v = (int) s->getValue();
        bindings.back()->widget_edited(v, v);
    }
};
} // namespace

TEST(ValueDelivery, UserEditsStillReachTheModel)
{
    Section_Fixture f;
    Bound_Panel panel(f);

    // The model pushes values into the compound control and the slider: echoes, not edits.
    panel.p_compound->set_val(40, false);
    panel.p_slider->set_val(20, false);
    ASSERT_TRUE(tonvane_test::run_messages_until(
        [&] { return (int) panel.compound.inner.getValue() == 40 && (int) panel.slider.getValue() == 20; }));
    tonvane_test::drain_messages();
    EXPECT_TRUE(panel.edits.empty());
    for (auto& b : panel.bindings)
        EXPECT_EQ(b->get_edit_count(), 0) << b->get_param().name;

    // The user moves it to another value: an edit, which clears the record.
    panel.compound.inner.setValue(41, juce::sendNotificationSync);
    EXPECT_EQ(panel.edits, (std::vector<std::pair<int, int>>{ { panel.p_compound->index, 41 } }));
    EXPECT_EQ(panel.p_compound->ui_set_val.load(), nep_midi::unset_value);
    EXPECT_EQ(panel.p_compound->val.load(), 41);

    panel.slider.setValue(64, juce::sendNotificationSync);
    panel.combo.setSelectedItemIndex(3, juce::sendNotificationSync);
    panel.button.setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(panel.p_slider->val.load(), 64);
    EXPECT_EQ(panel.p_combo->val.load(), 3);
    EXPECT_EQ(panel.p_button->val.load(), 1);
    EXPECT_EQ(panel.edits, (std::vector<std::pair<int, int>>{ { panel.p_compound->index, 41 },
                                                              { panel.p_slider->index, 64 },
                                                              { panel.p_combo->index, 3 },
                                                              { panel.p_button->index, 1 } }));
}
