// The Perform panel's mapping: Map buttons and the application's mapping mode, mapping and
// clearing a custom control, the context menu, MIDI learn, the stored element and OSC.
#include "gui/perform/PerformControls.h"

#include "app/AppState.h"
#include "app/TextValues.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/widgets/Radio.h"
#include "gui/widgets/UIControl.h"
#include "gui/widgets/WidgetColours.h"
#include "gui/widgets/XYSource.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/OSCOutput.h"
#include "midi/params/Parameters.h"

#include <limits>

namespace nep_gui
{
namespace
{
// A learn button's colour: the button colour at 1/2 once learned, at 1/5 before.
constexpr int learned_divisor = 2, unlearned_divisor = 5;

/** A stored index or bank value: any int. */
int read_stored_int(const juce::String& text)
{
    // The bounds are int's own limits, so no int is turned away here. Code that uses the result as
    // a control number has to check it, as restore does for the older form.
    return nep_app::read_int_in(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

int read_stored_percent(const juce::String& text)
{
    return nep_app::read_int_in(text, perform_rules::min_percent, perform_rules::max_percent);
}

/** The target's value as a custom control of narrower range sees it: at the range's end while
    the target lies beyond it. A move of the control writes through to the target; a value the
    target holds outside the range is never written back clamped. */
class Ranged_Value : public juce::Value::ValueSource, private juce::Value::Listener
{
public:
    // Copying a juce::Value shares its source, so target follows the same value object as the
    // target's own control. Listening to it is what brings changes made there to valueChanged.
    Ranged_Value(const juce::Value& target_value, juce::Slider& control)
        : target(target_value), slider(&control)
    {
        target.addListener(this);
    }
    ~Ranged_Value() override { target.removeListener(this); }

    juce::var getValue() const override
    {
        const double v = target.getValue();
        // With a slider range of 20 to 80 and a target at 100 this reads 80, while the target
        // keeps 100. Once the slider is gone the target's value is read as it stands.
        return slider != nullptr ? juce::jlimit(slider->getMinimum(), slider->getMaximum(), v) : v;
    }
    void setValue(const juce::var& v) override { target = v; }

private:
    // The argument true dispatches at once. juce::Value has already delivered the target's change
    // asynchronously, so another deferred message would only make the control lag further behind.
    void valueChanged(juce::Value&) override { sendChangeMessage(true); }

    juce::Value target;
    // The source is reference counted and a juce::Value elsewhere may hold it longer than the
    // slider lives, so the pointer has to be one that turns null.
    juce::Component::SafePointer<juce::Slider> slider;
};
} // namespace

// OSC ----------------------------------------------------------------------------------------------

bool PerformControls::osc_on()
{
    auto* engine = get_midi_proc();
    auto* osc = engine != nullptr ? engine->get_osc_output() : nullptr;
    // True only when the engine and its OSC output both exist, which is why send_osc may
    // dereference them without further tests.
    return osc != nullptr && osc->values_on;
}

// Builds one message from the control number, the word and then the arguments given, each sent in
// its own type. A call with 2, "val" and 0.5 gives the int 2, the string "val" and the float 0.5.
void PerformControls::send_osc(int i, const juce::String& what, const juce::var& a, const juce::var& b,
                               const juce::var& c)
{
    if (!osc_on())
        return;
    juce::OSCMessage m{ juce::OSCAddressPattern(osc_address) };
    m.addInt32(i);
    m.addString(what);
    for (auto* v : { &a, &b, &c })
    {
        // A void argument is skipped rather than sent as a placeholder, so the length of the
        // message varies with the arguments given.
        if (v->isVoid())
            continue;
        // Text is tested first, then double. Whatever is left, a bool included, goes out as an
        // int, so a caller that wants a float must pass a floating-point value.
        if (v->isString())
            m.addString(v->toString());
        else if (v->isDouble())
            m.addFloat32((float) (double) *v);
        else
            m.addInt32((int) *v);
    }
    get_midi_proc()->get_osc_output()->send_osc(m);
}

// Mapping ------------------------------------------------------------------------------------------

nep_midi::Parameter* PerformControls::get_mapped(int i)
{
    auto* t = get_target(i);
    return t != nullptr ? param_bound_to(t) : nullptr;
}

bool PerformControls::map_control(int i, juce::Component* target)
{
    // An index out of range, a missing target or a target without a parameter returns false before
    // the mapping is touched. control_selected relies on this when no Map button is active and its
    // index is -1.
    if (!juce::isPositiveAndBelow(i, count) || target == nullptr)
        return false;
    refresh_midi_mapped_status();
    auto* p = param_bound_to(target);
    if (p == nullptr)
        return false;
    auto* slider = slider_of(i);

    // The target's value and, where it has one, its value object.
    int v = nep_midi::unset_value;
    juce::Value* shared = nullptr;
    juce::Slider* target_slider = nullptr;
    // Labelled sliders and radios keep their value in an inner slider, so they are unwrapped
    // before the target is tried as a plain slider.
    if (auto* labelled = dynamic_cast<LabelSlider*>(target))
        target_slider = &labelled->m_slider;
    else if (auto* radio = dynamic_cast<Radio*>(target))
        target_slider = &radio->value_slider;
    else
        target_slider = dynamic_cast<juce::Slider*>(target);
    juce::ComboBox* combo = nullptr;
    if (auto* labelled = dynamic_cast<LabelMultiCombo*>(target))
        combo = &labelled->m_combo;
    else
        combo = dynamic_cast<juce::ComboBox*>(target);
    if (target_slider != nullptr)
    {
        v = (int) target_slider->getValue();
        shared = &target_slider->getValueObject();
    }
    else if (combo != nullptr)
    {
        // A combo's own value object holds the item id, not the index used here, so shared stays
        // null. The panel listens to the combo instead, and target_combos remembers which one so
        // that clear_control can stop listening.
        v = combo->getSelectedItemIndex();
        combo->addListener(this);
        target_combos[(size_t) i] = combo;
    }
    else if (auto* button = dynamic_cast<juce::Button*>(target))
    {
        v = button->getToggleState() ? 1 : 0;
        shared = &button->getToggleStateValue();
    }

    auto* collection = params();
    const auto colour = p->colour_index != -1 && collection != nullptr
                            ? collection->get_colour(p->colour_index)
                            : juce::Colours::white;
    // The percentages must hold their final values before this call, because the slider's range is
    // worked out from them here. restore therefore writes them first.
    const auto range = perform_rules::mapped_range(p->min, p->max, min_pct[(size_t) i], max_pct[(size_t) i]);
    if (slider != nullptr)
    {
        // The slider is cut loose from its old value object before its range changes. setRange
        // pulls the current value into the new range, and while still linked that would write to
        // the previous target: a value of 90 would become 50 there under a new range of 0 to 50.
        slider->getValueObject().referTo(juce::Value());
        slider->setRange(range.getStart(), range.getEnd(), 1.0);
        // A parameter that has no value yet shows its default. This is a starting position only,
        // which the linking step further down replaces when the target has a value of its own.
        int start = p->val.load();
        if (start == nep_midi::unset_value)
            start = p->get_default();
        slider->setValue(start, juce::dontSendNotification);
        slider->setColour(juce::Slider::thumbColourId, colour);
        slider->centred_bar = p->centre != -1;
    }
    targets[(size_t) i] = target;
    set_control_caption(i, p->display_name, colour, true);
    // The range sliders and mapping labels can be fewer than the controls, so each array is
    // checked against its own size. The asynchronous notification reaches listeners after this
    // method has returned, when the mapping is complete.
    if (i < range_sliders.size())
        range_sliders[i]->setMinAndMaxValues(min_pct[(size_t) i], max_pct[(size_t) i],
                                             juce::sendNotificationAsync);
    if (i < mapping_labels.size())
        mapping_labels[i]->setText(p->display_name, juce::dontSendNotification);
    if (slider != nullptr)
    {
        // Linking comes after setRange because Ranged_Value reads the slider's limits. The new
        // Value takes ownership of the source. The second branch serves combos, which have no
        // shared value: with a maximum of 9, item 2 puts an inverted control at 7.
        if (shared != nullptr)
            slider->getValueObject().referTo(juce::Value(new Ranged_Value(*shared, *slider)));
        else if (v != nep_midi::unset_value)
            slider->setValue(is_inverted(i) ? (int) slider->getMaximum() - v : v, juce::dontSendNotification);
    }

    // The custom parameter takes over the target's limits, centre and MIDI range, so that a value
    // means the same on both. Its name is the target's in brackets.
    if (auto* c = custom_param(i))
    {
        c->min = p->min;
        c->max = p->max;
        c->centre = p->centre;
        c->midi_min = p->midi_min;
        c->midi_max = p->midi_max;
        c->display_name = "(" + p->display_name + ")";
        // The custom parameter starts where its target is, so that a controller's first value
        // counts as a change.
        if (const int now = p->get_current_val(); now != c->val.load())
            c->set_val(now, false);
        // A choice's custom parameter holds the item and the control the position (turned
        // round when inverted): no refresh puts the item on the control.
        if (combo != nullptr)
            c->awaiting_update = false;
        if (c->host_param != nullptr)
        {
            // The host is given the value read from the target's control, or the parameter's
            // stored value if the control gave none. When both are unset it is given 0.
            const int now = v != nep_midi::unset_value ? v : p->val.load();
            const double x =
                now == nep_midi::unset_value ? 0.0 : perform_rules::range_fraction(now, p->min, p->max);
            c->host_param->setValueNotifyingHost((float) x);
        }
        if (auto* a = app_of())
            a->updateHostDisplay();
        // The two parameters point at each other. When several controls map onto one parameter,
        // the last one mapped holds remote_source, and clear_control allows for that.
        c->remote_target = p;
        p->remote_source = c;
    }

    // Nothing is sent until the engine has finished starting, so mappings made before then produce
    // no OSC messages from here.
    auto* engine = get_midi_proc();
    if (osc_on() && engine != nullptr && engine->is_startup_complete())
    {
        send_osc(i, "name", p->get_name());
        // Each channel is sent at nine tenths and cut to a whole number, so 255 goes out as 229
        // and 200 as 180.
        send_osc(i, "colour", (int) (colour.getRed() * 0.9), (int) (colour.getGreen() * 0.9),
                 (int) (colour.getBlue() * 0.9));
        const int current = p->val.load();
        // The value is sent as a fraction of the parameter's full range, not of the narrowed one.
        // An unset value goes out as 0.
        const float x = current == nep_midi::unset_value
                            ? 0.0f
                            : (float) perform_rules::range_fraction(current, p->min, p->max);
        send_osc(i, "val", x);
        send_osc(i, "val", x);
    }
    return true;
}

// Expects a valid index, which both callers have checked. A labelled control takes the caption,
// colour and enabled state, while a plain slider takes only the text.
void PerformControls::set_control_caption(int i, const juce::String& text, juce::Colour colour, bool enabled)
{
    auto* c = custom_controls[i];
    if (auto* labelled = dynamic_cast<LabelSlider*>(c))
    {
        const auto shown = perform_rules::caption_or_unmapped(text);
        labelled->m_label.setText(shown, juce::dontSendNotification);
        labelled->m_label.setColour(juce::Label::textColourId, colour);
        labelled->m_slider.text = shown;
        labelled->setEnabled(enabled);
        show_bar_caption(i);
    }
    else if (auto* slider = slider_of(i))
        slider->text = text;
    c->repaint();
}

void PerformControls::clear_control(int i)
{
    // Undoes what map_control set up. An index out of range is ignored, so control_selected can
    // pass on -1 when no Map button is active.
    if (!juce::isPositiveAndBelow(i, count))
        return;
    auto* slider = slider_of(i);
    // The link is cut before anything else is reset. Otherwise the range change and the
    // setValue(0.0) below would write through to the former target and change its parameter.
    if (slider != nullptr && get_target(i) != nullptr)
        slider->getValueObject().referTo(juce::Value());
    // combo is a reference to the array slot, so setting it to null empties the slot itself.
    // Without removeListener the old choice would go on notifying this panel.
    if (auto& combo = target_combos[(size_t) i]; combo != nullptr)
    {
        combo->removeListener(this);
        combo = nullptr;
    }
    set_control_caption(i, {}, juce::Colours::white, false);
    targets[(size_t) i] = nullptr;
    if (slider != nullptr)
    {
        // The target's (narrowed) range goes with it: bank values of a free control keep theirs.
        set_own_range(*slider);
        slider->setValue(0.0, juce::dontSendNotification);
        slider->setColour(juce::Slider::thumbColourId, juce::Colours::darkgrey);
    }
    // The next mapping starts with the full range. Choosing a new target through control_selected
    // passes through here, so a narrowed range does not carry over to it.
    min_pct[(size_t) i] = 0;
    max_pct[(size_t) i] = 100;
    if (auto* c = custom_param(i))
    {
        c->display_name = "Custom " + juce::String(i + 1);
        if (auto* a = app_of())
            a->updateHostDisplay();
        // The target's back link is cut only if it still leads here. If controls 0 and 3 share a
        // parameter and 3 was mapped last, clearing 0 leaves the link of 3 in place.
        if (c->remote_target != nullptr && c->remote_target->remote_source == c)
            c->remote_target->remote_source = nullptr;
        c->remote_target = nullptr;
    }
    if (i < mapping_labels.size())
        mapping_labels[i]->setText("[None]", juce::dontSendNotification);
    send_osc(i, "name", juce::String());
}

void PerformControls::map_button_clicked(int index, bool on)
{
    const auto mods = juce::ModifierKeys::currentModifiers;
    // Set before the modifiers are looked at: the loop below spares only this button, and with -1
    // it switches all of them off.
    mapping_index = on ? index : -1;
    if (!mapping_active && !on)
    {
        // A Map button switched off outside mapping mode is no target of ours: nothing to do.
        return;
    }
    for (int k = 0; k < map_buttons.size(); ++k)
        if (k != mapping_index)
            map_buttons[k]->setToggleState(false, juce::dontSendNotification);
    if (mods.isShiftDown())
    {
        // A click that switched the button off has just set mapping_index to -1, so it is put
        // back. control_selected without a component then clears the control, saves and ends
        // mapping mode.
        mapping_index = index;
        control_selected(nullptr, mapping_assign, 0, 0);
        return;
    }
    if (mods.isCommandDown())
    {
        // Only a real change of state turns the position round, since doing it twice would undo
        // it. With a maximum of 9, position 2 becomes 7. Mapping mode is left as it was.
        if (index < (int) inverted.size() && inverted[(size_t) index] != on)
        {
            inverted[(size_t) index] = on;
            // A control on a choice shows the item's position the other way round now.
            if (auto* s = slider_of(index); s != nullptr && target_combos[(size_t) index] != nullptr)
                s->setValue(s->getMaximum() - s->getValue(), juce::dontSendNotification);
        }
        return;
    }
    // The collection carries out the mapping mode, and mapping_active is the panel's own record of
    // it, which the early return above depends on.
    if (auto* p = params())
        p->map_control(this, on, mapping_assign);
    mapping_active = on;
}

bool PerformControls::control_selected(juce::Component* c, MappingMode mode, int state, int)
{
    // This mode only records which controls are selected for zooming. It returns before the
    // mapping state is touched, so a pending assignment survives it.
    if ((int) mode == UIControl::mode_select_3)
    {
        const int i = index_of_control(c);
        if (i >= 0)
            zoom_selection[(size_t) i] = state == 1;
        return true;
    }
    const int i = mapping_index;
    const bool mappable = c != nullptr && dynamic_cast<XYSource_Interface*>(c) != nullptr;
    clear_control(i);
    // A clear without a new target is saved as well. Only a map_control call that fails leaves the
    // change unsaved.
    bool save = true;
    if (mappable)
    {
        juce::Component* target = c;
        // The component may be a button inside a Radio, without a parameter of its own. The
        // radio's param_index then leads to the control registered for that parameter. If this
        // finds nothing, c stays the target and map_control returns false.
        if (param_bound_to(c) == nullptr)
            if (auto* radio = dynamic_cast<Radio*>(c->getParentComponent()))
                if (auto* p = params() != nullptr ? params()->get_param(radio->param_index) : nullptr;
                    p != nullptr && p->control != nullptr)
                    target = p->control;
        save = map_control(i, target);
    }
    if (save)
        auto_save();
    // Mapping mode ends whether or not the assignment worked, so a component that cannot be mapped
    // also uses up the Map button's turn.
    if (auto* p = params())
        p->map_control(this, false, mapping_assign);
    mapping_active = false;
    if (juce::isPositiveAndBelow(i, map_buttons.size()))
        map_buttons[i]->setToggleState(false, juce::dontSendNotification);
    mapping_index = -1;
    return true;
}

bool PerformControls::long_press_clicked(juce::Component* c)
{
    // A long press on a Map button does the same as a Shift click. Any other component gives -1
    // here and nothing changes.
    const int k = map_buttons.indexOf(dynamic_cast<MyTextButton*>(c));
    if (k >= 0)
    {
        mapping_index = k;
        control_selected(nullptr, mapping_assign, 0, 0);
    }
    return true;
}

// Context menu ------------------------------------------------------------------------------------

juce::PopupMenu PerformControls::build_menu(int i)
{
    juce::PopupMenu menu;
    if (get_target(i) != nullptr)
    {
        menu.addItem(menu_clear, "Clear");
        menu.addSeparator();
    }
    const bool labelled = dynamic_cast<LabelSlider*>(custom_controls[i]) != nullptr;
    if (labelled)
        if (auto* collection = params())
        {
            juce::PopupMenu assign;
            std::vector<int> indices;
            // Offers only parameters that are mappable, belong in menus and have a control, since
            // menu_chosen needs that control as the target.
            for (auto& p : collection->get_params())
                if (p != nullptr && p->xy_mappable && p->control != nullptr && p->in_param_menus)
                    indices.push_back(p->index);
            collection->get_mappable_params_as_popup(indices, assign, false, {});
            menu.addSubMenu("Assign", assign);
            menu.addSeparator();
        }
    if (!nep_app::AppState::touch_form())
    {
        // Without a port learned_id gives -1, so the menu then shows a disabled "MIDI Learn"
        // rather than an "Unmap" entry.
        const int id = learned_id(i);
        auto* engine = get_midi_proc();
        const bool port = has_learn_port();
        if (id != -1 && engine != nullptr)
            menu.addItem(menu_unlearn, "Unmap " + engine->get_callback_id_str(id), port);
        else
            menu.addItem(menu_learn, "MIDI Learn", port);
    }
    return menu;
}

void PerformControls::show_menu(int i)
{
    if (!juce::isPositiveAndBelow(i, count))
        return;
    auto menu = build_menu(i);
    // The menu is asynchronous and the panel may be deleted while it is open, so the callback goes
    // through a safe pointer.
    juce::Component::SafePointer<PerformControls> safe(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(custom_controls[i]), [safe, i](int r) {
        if (safe != nullptr)
            safe->menu_chosen(i, r);
    });
}

void PerformControls::menu_chosen(int i, int r)
{
    const bool labelled =
        juce::isPositiveAndBelow(i, count) && dynamic_cast<LabelSlider*>(custom_controls[i]) != nullptr;
    if (r == menu_clear)
    {
        clear_control(i);
        if (labelled)
            auto_save();
    }
    else if (r == menu_learn)
        arm_learn(i, false);
    else if (r == menu_unlearn)
        forget_learn(i, false);
    else if (r >= menu_assign && labelled)
    {
        // Entries of the Assign submenu are read as menu_assign plus the parameter's index, so
        // menu_assign + 12 selects parameter 12. The fixed ids are tested first because this
        // branch takes everything from menu_assign upwards.
        auto* collection = params();
        auto* p = collection != nullptr ? collection->get_param(r - menu_assign) : nullptr;
        if (p != nullptr && p->control != nullptr)
            map_control(i, p->control);
    }
}

// MIDI learn ---------------------------------------------------------------------------------------

bool PerformControls::has_learn_port()
{
    auto* engine = get_midi_proc();
    // A true result also guarantees an engine, so the methods below that test this first can
    // dereference the engine and the port directly.
    return engine != nullptr && engine->get_num_ports() > nep_midi::MIDIProcessor::control_port &&
           engine->get_port(nep_midi::MIDIProcessor::control_port) != nullptr;
}

int PerformControls::learned_id(int j)
{
    // The result -1 covers three cases: no port, no such control, and nothing learned.
    if (!has_learn_port() || !juce::isPositiveAndBelow(j, count))
        return -1;
    return get_midi_proc()->get_port(nep_midi::MIDIProcessor::control_port)->get_bound_id(custom_controls[j]);
}

void PerformControls::arm_learn(int j, bool from_button)
{
    if (!has_learn_port() || !juce::isPositiveAndBelow(j, count))
        return;
    auto* c = custom_param(j);
    if (c == nullptr)
    {
        // A control of the page's sets learns for the custom parameter of its number.
        if (auto* collection = params())
            c = collection->get_param_("/custom/" + juce::String(j + 1));
    }
    if (c == nullptr)
        return;
    // The engine takes the controller id on the input thread and binds it on the message
    // thread, where the rest follows through the safe pointer.
    juce::Component::SafePointer<PerformControls> safe(this);
    get_midi_proc()->arm_learn(c->index, custom_controls[j], [safe, j, from_button](int) {
        if (safe == nullptr)
            return;
        safe->auto_save();
        if (from_button)
            safe->handleCommandMessage(j);
    });
    warn_if_learn_cannot_arrive(get_midi_proc());
}

void PerformControls::forget_learn(int j, bool from_button)
{
    if (has_learn_port() && juce::isPositiveAndBelow(j, count))
    {
        auto* port = get_midi_proc()->get_port(nep_midi::MIDIProcessor::control_port);
        const int id = port->get_bound_id(custom_controls[j]);
        // With nothing bound there is nothing to remove, but the save and the button's reset below
        // still take place.
        if (id != -1)
        {
            port->set_ch_callback(id, nullptr);
            port->set_ch_cc(id, nullptr);
        }
    }
    auto_save();
    // Posted rather than called, so handleCommandMessage runs after the current callback has
    // returned.
    if (from_button)
        postCommandMessage(j);
}

void PerformControls::handleCommandMessage(int id)
{
    // The id is the control's number. The button is switched off silently, so its click handling
    // does not run again.
    if (juce::isPositiveAndBelow(id, learn_buttons.size()))
        learn_buttons[id]->setToggleState(false, juce::dontSendNotification);
    refresh_midi_mapped_status();
}

void PerformControls::refresh_midi_mapped_status()
{
    auto* state = get_app_state();
    const auto base = state != nullptr ? state->get_colours().button : juce::Colours::white;
    auto* engine = get_midi_proc();
    for (int j = 0; j < learn_buttons.size(); ++j)
    {
        auto* b = learn_buttons[j];
        const int id = learned_id(j);
        // A base channel of 200 becomes 100 once learned and 40 before. The text colour follows,
        // black on the brighter button and white on the darker one.
        b->setColour(juce::TextButton::buttonColourId,
                     scale_rgb(base, 1, id != -1 ? learned_divisor : unlearned_divisor));
        b->setColour(juce::TextButton::textColourOffId,
                     id != -1 ? juce::Colours::black : juce::Colours::white);
        b->setTooltip(id != -1 && engine != nullptr ? engine->get_callback_id_str(id) : juce::String());
    }
}

// Storage ------------------------------------------------------------------------------------------

void PerformControls::store(juce::XmlElement& e)
{
    auto* perform = e.createNewChildElement(perform_tag);
    if (app_of() != nullptr || params() != nullptr)
    {
        // Created even when no control is mapped. Its presence tells restore to use this form and
        // to clear each control that has no id, instead of looking for the older one.
        auto* controls = perform->createNewChildElement(controls_tag);
        for (int i = 0; i < count; ++i)
            if (auto* p = get_mapped(i))
            {
                // Index 0 is a parameter like any other.
                controls->setAttribute("id_" + juce::String(i), p->index);
                controls->setAttribute("min_" + juce::String(i), min_pct[(size_t) i]);
                controls->setAttribute("max_" + juce::String(i), max_pct[(size_t) i]);
            }
    }
    auto* bank_values = perform->createNewChildElement(banks_tag);
    // Zeros are left out, so a missing bank attribute stands for 0.
    for (int k = 0; k < (int) banks.size(); ++k)
        if (banks[(size_t) k] != 0)
            bank_values->setAttribute("val_" + juce::String(k), banks[(size_t) k]);
}

void PerformControls::restore(const juce::XmlElement& e)
{
    const juce::XmlElement* perform = nullptr;
    for (auto* child : e.getChildIterator())
        if (child->getTagName().equalsIgnoreCase(perform_tag))
        {
            perform = child;
            break;
        }
    // Without a Perform element the present mappings and bank values stay as they are.
    if (perform == nullptr)
        return;
    auto child_named = [perform](const char* tag) -> const juce::XmlElement* {
        for (auto* child : perform->getChildIterator())
            if (child->getTagName().equalsIgnoreCase(tag))
                return child;
        return nullptr;
    };
    auto* collection = params();
    if (auto* controls = child_named(controls_tag); controls != nullptr && count > 0)
        for (int i = 0; i < count; ++i)
        {
            const auto key = "id_" + juce::String(i);
            if (!controls->hasAttribute(key))
            {
                clear_control(i);
                continue;
            }
            const int index = read_stored_int(controls->getStringAttribute(key));
            auto* p = collection != nullptr ? collection->get_param(index) : nullptr;
            if (p == nullptr || p->control == nullptr)
                continue;
            // The stored range applies to the mapping at once.
            min_pct[(size_t) i] = read_stored_percent(controls->getStringAttribute("min_" + juce::String(i)));
            max_pct[(size_t) i] = read_stored_percent(controls->getStringAttribute("max_" + juce::String(i)));
            map_control(i, p->control);
        }
    else if (collection != nullptr)
    {
        // The older form: one "Custom" child per mapped control, by parameter name.
        bool any = false;
        for (auto* x : perform->getChildWithTagNameIterator(custom_tag))
        {
            any = true;
            // A child without an index gets -1, fails the range check below and is skipped.
            const int i = x->hasAttribute("index") ? read_stored_int(x->getStringAttribute("index")) : -1;
            auto* p = collection->get_param_(x->getStringAttribute("param"));
            if (juce::isPositiveAndBelow(i, count) && p != nullptr && p->control != nullptr)
                map_control(i, p->control);
        }
        juce::ignoreUnused(any);
    }
    if (auto* bank_values = child_named(banks_tag))
        for (int k = 0; k < (int) banks.size(); ++k)
            banks[(size_t) k] = // a position of a control mapped onto any parameter
                read_stored_int(bank_values->getStringAttribute("val_" + juce::String(k)));
}
} // namespace nep_gui
