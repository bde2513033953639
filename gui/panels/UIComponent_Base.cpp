/*
 * Ties widgets to synth parameters and carries edits from the screen to the engine.
 * `add_control_component` stores a binding for a widget and registers it with the MIDI processor.
 * A widget callback looks the binding up again, turns the widget's state into an integer and drops
 * echoes of values the model set. What remains goes to `control_moved`, which sends and stores it.
 * App, window and engine are looked up when first needed and then kept, so a panel can be built
 * before it has a parent.
 */
#include "gui/panels/UIComponent_Base.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/panels/LabeledControl.h"
#include "gui/panels/PanelRules.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/ParamBinding.h"
#include "gui/widgets/Radio.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
namespace
{
/** The option button that makes an edit reach every like section. */
const char* const control_all_option = "select_control_all";

/** Parameters whose controls offer sequencer automation on the tablet form. */
const char* const seq_auto_prefixes[] = { "/s1",        "/s2",     "/ss/drum", "/ss/delay",
                                          "/ss/reverb", "/ss/sc1", "/ss/sc2" };
const char* const seq_auto_option = "seq_auto";

nep_audio_app::AudioApp_Base* as_app_base(nep_app::AudioApp_Interface* app)
{
    return dynamic_cast<nep_audio_app::AudioApp_Base*>(app);
}
} // namespace

// Shared by all panels: the name of the one parameter whose moves are traced. Empty turns tracing
// off.
juce::String UIComponent_Base::m_monitor_param;

UIComponent_Base::UIComponent_Base(nep_app::AudioApp_Interface* app, juce::String name, int, int)
    : juce::Component(name), m_app(app)
{
    if (auto* base = as_app_base(app))
    {
        m_main_gui = dynamic_cast<MainGUI_Base*>(base->get_main_gui_interface());
        m_midi_proc = base->get_midi_processor();
    }
    // The second test keeps a window from listing itself among its own panels. `init` does not add
    // to this list, so a panel that gets its window there is not in it.
    if (m_main_gui != nullptr && m_main_gui.getComponent() != this)
        m_main_gui->m_panels.add(this);
}

UIComponent_Base::~UIComponent_Base()
{
    release_bindings();
    // The selector must not call back into a panel that is gone.
    if (m_colour_selector != nullptr)
        m_colour_selector->removeComponentListener(this);
    if (m_main_gui != nullptr)
        m_main_gui->m_panels.removeFirstMatchingValue(this);
    m_app = nullptr;
    m_main_gui = nullptr;
    m_midi_proc = nullptr;
}

void UIComponent_Base::release_bindings()
{
    // Each binding clears its parameter's pointer to the control.
    m_bindings.clear();
}

void UIComponent_Base::init(MainGUI_Base* main_gui, nep_midi::MIDIProcessor* midi_proc)
{
    m_main_gui = main_gui;
    m_midi_proc = midi_proc;
    // An app given to the constructor wins over the engine's.
    if (m_app == nullptr && midi_proc != nullptr)
        m_app = midi_proc->get_app();
}

// Access -------------------------------------------------------------------------------------------

nep_app::AudioApp_Interface* UIComponent_Base::get_app(bool)
{
    // Climbs one parent at a time, and each level that finds the app keeps it. A parent that is
    // neither a window nor a panel ends the climb with null. Null is not remembered as an answer,
    // so a later call, once the panel has been placed, tries again.
    if (m_app != nullptr)
        return m_app;
    auto* parent = getParentComponent();
    if (auto* window = dynamic_cast<MainGUI_Base*>(parent))
        m_app = window->get_app();
    else if (auto* panel = dynamic_cast<UIComponent_Base*>(parent))
        m_app = panel->get_app();
    return m_app;
}

nep_midi::MIDIProcessor* UIComponent_Base::get_midi_proc(bool)
{
    if (m_midi_proc == nullptr)
        if (auto* base = as_app_base(get_app()))
            m_midi_proc = base->get_midi_processor();
    // A panel inside another panel (a labelled control, a radio) uses its parent's engine.
    if (m_midi_proc == nullptr)
        if (auto* panel = dynamic_cast<UIComponent_Base*>(getParentComponent()))
            m_midi_proc = panel->get_midi_proc();
    return m_midi_proc;
}

MainGUI_Base* UIComponent_Base::get_main_gui(bool)
{
    if (m_main_gui == nullptr)
        if (auto* base = as_app_base(get_app()))
            m_main_gui = dynamic_cast<MainGUI_Base*>(base->get_main_gui_interface());
    return m_main_gui;
}

// Tries the app, then the parameters, then the shared instance. A result therefore doesn't prove
// that an app was found, and callers still check for null.
nep_app::AppState* UIComponent_Base::get_app_state()
{
    if (auto* app = get_app())
        if (auto* state = app->get_app_state())
            return state;
    if (auto* params = get_parameters())
        return params->get_app_state();
    return nep_app::AppState::m_p_instance;
}

nep_midi::Parameters* UIComponent_Base::get_parameters()
{
    auto* proc = get_midi_proc();
    return proc != nullptr ? proc->get_parameters() : nullptr;
}

nep_midi::Parameter* UIComponent_Base::param_at(int index)
{
    auto* params = get_parameters();
    return params != nullptr ? params->get_param(index) : nullptr;
}

// Looks for exactly the component given. Bindings are keyed by the inner control, so a
// `LabeledControl` has to be unwrapped first, as `get_bound_param` does.
int UIComponent_Base::get_registered_index(juce::Component* control) const
{
    const auto it = m_bindings.find(control);
    return it == m_bindings.end() ? -1 : it->second.get_index();
}

nep_midi::Parameter* UIComponent_Base::get_bound_param(juce::Component* control)
{
    if (auto* labelled = dynamic_cast<LabeledControl*>(control))
        control = labelled->get_control();
    const auto it = m_bindings.find(control);
    return it == m_bindings.end() ? nullptr : param_at(it->second.get_index());
}

// Binding ------------------------------------------------------------------------------------------

bool UIComponent_Base::add_control_component(juce::Component* control, const juce::String& name, int port,
                                             int flag)
{
    auto* params = get_parameters();
    auto* p = params != nullptr ? params->get_param_(name) : nullptr;
    if (p == nullptr)
        return false;
    // The index form takes the flag before the port, the reverse of this one, so the two integers
    // are easily swapped. Port -1 means the panel's default port.
    return add_control_component(control, p->index, flag, port == -1 ? m_default_port : port);
}

bool UIComponent_Base::add_control_component(juce::Component* control, int index, int, int port)
{
    if (control == nullptr || m_bindings.count(control) != 0)
        return false;

    juce::Component* resolved = control;
    if (auto* labelled = dynamic_cast<LabeledControl*>(control))
        resolved = labelled->get_control();
    auto* p = param_at(index);
    // The key is the inner control, because that is what the widget callbacks pass in. The entry
    // is made before the parameter is checked: with no parameter the call returns false, yet
    // `get_registered_index` still finds the index.
    auto& binding = m_bindings.try_emplace(resolved, p, index, *resolved, *control).first->second;
    if (p == nullptr)
        return false;
    // The call also fills `m_midi_proc`, which is used directly below. Without an engine the
    // registration is skipped and the widget is still set up.
    if (get_midi_proc() != nullptr)
    {
        // The channel slot + 1; the panel's own channel for slot -2.
        int channel = p->ch_slot + 1;
        if (p->ch_slot == -2)
            channel = m_midi_ch;
        if (!m_midi_proc->register_update(port, index, control, channel, false))
            return false;
    }

    // Needs both switches, the tablet form and a matching name prefix. A name starting with
    // "/ss/delay" qualifies, while one starting with "/ss/lfo" does not.
    bool seq_option = false;
    if (auto* state = get_app_state())
        if (state->get_switch("has_seq") && state->get_switch("seq_has_auto") && nep_app::AppState::m_tablet)
            for (auto* prefix : seq_auto_prefixes)
                seq_option = seq_option || p->name.startsWith(prefix);

    auto* control_mixin = dynamic_cast<UIControl*>(resolved);
    if (control_mixin != nullptr)
        control_mixin->set_param(p);
    auto offer_option = [&] {
        if (!seq_option)
            return;
        if (auto* slider = dynamic_cast<MySlider*>(resolved))
            slider->shift_option = seq_auto_option;
        else if (auto* touch = dynamic_cast<Touch_Base*>(resolved))
            touch->options.addIfNotAlreadyThere(seq_auto_option);
    };

    // A radio passes its presses on itself (see `Radio`).
    if (dynamic_cast<Radio*>(resolved) != nullptr)
        return true;
    if (auto* slider = dynamic_cast<juce::Slider*>(resolved))
    {
        binding.hand_edits_to(*slider, this);
        // The step of 1 keeps the slider on whole numbers, so the cast to int in `widget_changed`
        // loses nothing.
        slider->setRange((double) p->min, (double) p->max, 1.0);
        offer_option();
    }
    else if (auto* combo = dynamic_cast<juce::ComboBox*>(resolved))
    {
        // The cast finds the JUCE listener only if the panel's own class implements it; otherwise
        // null is handed over. Buttons below work the same way, while sliders can use this class
        // directly.
        binding.hand_edits_to(*combo, dynamic_cast<juce::ComboBox::Listener*>(this));
        offer_option();
    }
    else if (auto* button = dynamic_cast<juce::Button*>(resolved))
        binding.hand_edits_to(*button, dynamic_cast<juce::Button::Listener*>(this));
    return true;
}

// Widget callbacks ---------------------------------------------------------------------------------

void UIComponent_Base::sliderValueChanged(juce::Slider* slider)
{
    slider_moved(slider);
}

void UIComponent_Base::slider_moved(juce::Slider* slider)
{
    widget_changed(slider, Widget_Kind::slider, slider->getValue(), 0, false);
}

void UIComponent_Base::button_clicked(juce::Button* button)
{
    widget_changed(button, Widget_Kind::button, 0.0, 0, button->getToggleState());
}

void UIComponent_Base::combo_box_changed(juce::ComboBox* combo, int)
{
    widget_changed(combo, Widget_Kind::combo, 0.0, combo->getSelectedItemIndex(), false);
}

void UIComponent_Base::radio_changed(Radio* radio)
{
    widget_changed(radio, Widget_Kind::radio, (double) radio->get_value(), 0, false);
}

// Text goes straight to the parameter. It skips the echo test and `control_moved`, so nothing here
// sends it on or copies it to like sections.
void UIComponent_Base::label_changed(juce::Label* label)
{
    const int index = get_registered_index(label);
    if (index == -1)
        return;
    if (auto* p = param_at(index))
        p->set_val(label->getText(), true);
}

// The callbacks for sliders, buttons, combo boxes and radios meet here; each fills only the
// argument its kind uses. A widget without a binding or a parameter is ignored.
void UIComponent_Base::widget_changed(juce::Component* widget, Widget_Kind kind, double slider_value,
                                      int selected, bool toggle_on)
{
    const int index = get_registered_index(widget);
    if (index == -1)
        return;
    auto* p = param_at(index);
    if (p == nullptr)
        return;

    int value = 0;
    switch (kind)
    {
    case Widget_Kind::slider:
    case Widget_Kind::radio:
        value = (int) slider_value;
        break;
    case Widget_Kind::combo:
        value = selected;
        break;
    case Widget_Kind::button:
        // With a range of 0 to 127, on gives 127 and off gives 0.
        value = toggle_on ? p->max : p->min;
        break;
    }

    // The widget following a value the model pushed into it.
    if (value == p->ui_set_val.load())
        return;
    // The mark goes as soon as the widget shows another value. Say the model pushed 64: the
    // slider's callback with 64 is dropped, and a drag to 65 clears the mark. A drag back to 64
    // then counts as an edit; with the mark still set it would be lost.
    p->ui_set_val = nep_midi::unset_value;

    // -1 means that nothing is selected, which is no value to send.
    if ((kind == Widget_Kind::combo || kind == Widget_Kind::radio) && value == -1)
        return;
    // Compares on and off rather than the numbers. If the parameter holds 64, switching the button
    // on changes nothing, so 64 is not replaced by the maximum.
    if (kind == Widget_Kind::button && toggle_on == (p->get_current_val() != 0))
        return;
    control_moved(index, value, false);
}

// Value flow -------------------------------------------------------------------------------------

juce::String UIComponent_Base::trace_line(int index, const juce::String& name, int value, int current)
{
    return "control_moved: " + juce::String(index) + ", " + name + ", val: " + juce::String(value) +
           ", curr: " + juce::String(current) + ", updated: " + (value != current ? "1" : "0");
}

void UIComponent_Base::control_moved(int index, int value, bool)
{
    auto* p = param_at(index);
    if (p == nullptr || get_midi_proc() == nullptr)
        return;
    // A performance control drives the parameter and sends it itself.
    if (p->driven)
        return;

    // The port's channel for the parameter's slot; the panel's own channel (1 to 16, -1 the
    // port's default) for slot -2. A channel that was never set goes to the port's default.
    const int port = p->port;
    int channel = -1;
    if (p->ch_slot == -2)
        channel = m_midi_ch;
    else if (auto* midi_port = port >= 0 && port < nep_midi::MIDIProcessor::num_ports
                                   ? m_midi_proc->get_port(port)
                                   : nullptr)
    {
        // Stored channels count from 0 and the output takes them from 1: a stored 4 becomes 5. A
        // negative one becomes -1.
        const int stored = midi_port->get_channel(p->ch_slot);
        channel = stored >= 0 ? stored + 1 : -1;
    }

    // Read before either branch below stores the new value. The trace comes ahead of the equality
    // test, so moves that change nothing are traced too, with "updated: 0".
    const int current = p->get_current_val();
    if (m_monitor_param.isNotEmpty() && p->name == m_monitor_param)
        m_midi_proc->add_monitor_message(trace_line(index, p->name, value, current), true, false);
    if (value == current)
        return;

    bool sent = false;
    // A local copy is called, so the call does not depend on the parameter keeping the same
    // handler while it runs. A handler that returns false leaves the value to the normal output
    // below.
    auto handler = p->change_handler;
    if (handler && handler(value))
    {
        // `output_control` is not called on this path, so the host is told here.
        if (auto* params = get_parameters())
            params->update_host(*p, value, true, true, false);
        p->set_val(value, true);
        sent = true;
    }
    else
    {
        sent = m_midi_proc->output_control(port, channel, index, value, true, true, false, false);
        // The value is stored even when sending failed; only `control_changed` depends on `sent`.
        p->set_val(value, true);
    }

    if (sent)
        control_changed(index, value);
    // Reached only for a real change, but whether or not it was sent.
    if (auto* state = get_app_state())
        if (state->get_option_button_val(control_all_option) == 1)
            do_control_all(p, value);
}

// Painting and layout ----------------------------------------------------------------------------

void UIComponent_Base::paint(juce::Graphics& g)
{
    // The black fill shows as a frame wherever the border is wider than zero. A renderer that
    // returns true has drawn the panel itself. Otherwise the inside gets a horizontal gradient,
    // dark at the left edge and lighter at the right.
    g.fillAll(juce::Colours::black);
    const int w = getWidth();
    const int h = getHeight();
    const auto inner = getLocalBounds().reduced(m_border_x, m_border_y);
    if (auto* renderer = TonvaneLookAndFeel::current_renderer())
        if (renderer->fill_panel(g, getLocalBounds(), inner, false))
            return;
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xFF282828), (float) w, (float) (h / 2),
                                           juce::Colour(0xFF101010), 0.0f, (float) (h / 2), false));
    g.fillRect(inner);
}

void UIComponent_Base::perform_flex_layout()
{
    m_flex.performLayout(panel_rules::flex_area(getWidth(), getHeight(), m_flex_margin_x, m_flex_margin_y));
}

// Goes into nested boxes before clearing the items, since the items hold the only pointers used to
// reach them.
void UIComponent_Base::clear_flex(juce::FlexBox& box)
{
    for (auto& item : box.items)
        if (item.associatedFlexBox != nullptr)
            clear_flex(*item.associatedFlexBox);
    box.items.clear();
    box.items.minimiseStorageOverheads();
}

void UIComponent_Base::clear_flex()
{
    // The tree is walked first, while the nested boxes its items point to still exist. The boxes
    // are then removed from the end, so no remaining entry has to shift.
    clear_flex(m_flex);
    for (int i = m_flex_boxes.size(); --i >= 0;)
        m_flex_boxes.remove(i);
    m_flex_boxes.minimiseStorageOverheads();
}
} // namespace nep_gui
