/*
 * Carries parameter state to the JUCE widgets that display it. A Bound_Widget sorts a component
 * into one stock kind (slider, combo box, button, text editor or label) and, separately, notes
 * whether it implements Control_Interface; the show and apply methods then branch on those
 * pointers. A static map from component to Bound_Widget lets calls for a listed control reuse that
 * sorting. Widget_View is the single shared object that parameters call; it looks the widget up
 * there and otherwise sorts the component afresh for that one call. The map holds plain pointers,
 * so an entry must be unlisted before its Bound_Widget goes away.
 */
#include "gui/widgets/WidgetView.h"

#include "midi/params/Parameters.h"

#include <unordered_map>

namespace nep_gui
{
using nep_midi::Parameter;

namespace
{
constexpr int default_value_box_width = 32;
constexpr int value_box_height = 12;
constexpr int value_popup_ms = 2000;

/** The listed widget of each bound control, by the component the parameter points at. Room
    for a whole window's controls is made at once. */
std::unordered_map<const juce::Component*, Bound_Widget*>& listed()
{
    static std::unordered_map<const juce::Component*, Bound_Widget*> map = [] {
        std::unordered_map<const juce::Component*, Bound_Widget*> m;
        m.reserve(4096);
        return m;
    }();
    return map;
}
} // namespace

Bound_Widget Bound_Widget::of(juce::Component* c)
{
    Bound_Widget w(c);
    w.find_kind();
    return w;
}

void Bound_Widget::find_kind()
{
    // Set before the null check, so a widget without a control also counts as sorted and is not
    // examined again.
    found = true;
    if (control == nullptr)
        return;
    if ((slider = dynamic_cast<juce::Slider*>(control)) == nullptr)
        if ((combo = dynamic_cast<juce::ComboBox*>(control)) == nullptr)
            if ((button = dynamic_cast<juce::Button*>(control)) == nullptr)
                if ((editor = dynamic_cast<juce::TextEditor*>(control)) == nullptr)
                    label = dynamic_cast<juce::Label*>(control);
    // Independent of the kind above: a slider that also carries the mix-in has both `slider` and
    // `compound` set.
    compound = dynamic_cast<Parameter::Control_Interface*>(control);
}

const Bound_Widget* Bound_Widget::find(const Parameter& p)
{
    if (p.control == nullptr)
        return nullptr;
    auto& map = listed();
    const auto it = map.find(p.control);
    // The entry must also belong to this parameter. If the component is listed for another one,
    // the result is null and the caller sorts the component itself.
    if (it == map.end() || it->second->param != &p)
        return nullptr;
    // Sorting waits for the first lookup, because listing a widget stores only its address; later
    // lookups reuse the result.
    if (!it->second->found)
        it->second->find_kind();
    return it->second;
}

void Bound_Widget::list(Bound_Widget& w)
{
    // A second Bound_Widget listed for the same component replaces the first.
    if (w.control != nullptr)
        listed()[w.control] = &w;
}

void Bound_Widget::unlist(const Bound_Widget& w)
{
    auto& map = listed();
    const auto it = map.find(w.control);
    // Erases only its own entry. If A was listed and then B for the same component, unlisting A
    // leaves B in place.
    if (it != map.end() && it->second == &w)
        map.erase(it);
}

//==============================================================================
// Showing

bool Bound_Widget::show_value(Parameter& p, int value) const
{
    // The edition's hook: true when the widget's change notification must run.
    auto notify_hook = [&p](int shown_value) {
        return p.owner != nullptr && p.owner->update_ui(p, shown_value);
    };

    if (auto* s = slider)
    {
        // The hook stands first so that short-circuiting cannot skip it: it runs even when
        // `ui_flag` is already set.
        const bool notify = notify_hook(value) || p.ui_flag.load();
        // Must come before setValue, since it compares the new value with the one the slider still
        // shows.
        if (!notify)
            record_shown_value(p, *s, value);
        s->setValue(value, notify ? juce::sendNotificationSync : juce::dontSendNotification);
        // JUCE does not call valueChanged for a silent or unchanged setValue, so these control
        // types get it explicitly.
        if (nep_midi::Control_Type::is_slider_with_combo(p.control_type))
            s->valueChanged();
        if (p.repaint_after_update && compound != nullptr)
            compound->ci_repaint();
        return true;
    }

    if (auto* c = combo)
    {
        const bool notify = p.ui_flag.load();
        // A value past the last item becomes -1, which leads to id 0, JUCE's "nothing selected".
        // With 4 items, value 3 picks the last one and value 4 clears the selection.
        const int i = value < c->getNumItems() ? value : -1;
        if (!notify)
            record_shown_value(p, *c, i);
        const int id = i >= 0 ? c->getItemId(i) : 0;
        c->setSelectedId(id, notify ? juce::sendNotificationSync : juce::dontSendNotification);
        // Unlike the slider and button branches, the hook runs after the change, gets the item
        // index, and has no say in the notification.
        notify_hook(i);
        return true;
    }

    if (auto* b = button)
    {
        bool notify = true;
        if (!notify_hook(value) && !p.ui_flag.load())
        {
            record_shown_value(p, *b, value);
            notify = false;
        }
        b->setToggleState(value != 0, notify ? juce::sendNotificationSync : juce::dontSendNotification);
        if (!p.extra_texts.isEmpty())
        {
            // Any non-zero value uses the second text; if the list holds only one, the button's
            // text becomes empty.
            const int entry = value == 0 ? 0 : 1;
            const auto text = entry < p.extra_texts.size() ? p.extra_texts[entry] : juce::String();
            if (text != b->getButtonText())
            {
                b->setButtonText(text);
                b->repaint();
            }
        }
        return true;
    }

    if (editor != nullptr)
        return true;

    if (auto* l = label)
    {
        // The label shows the parameter's stored text, not `value`, so that text must be up to
        // date before this call.
        l->setText(p.text_val.get(), p.ui_flag.load() ? juce::sendNotification : juce::dontSendNotification);
        return true;
    }

    if (auto* ci = compound)
    {
        // Reached only when the control is none of the stock kinds. The inner component is
        // compared before ci_set_value changes it, and the result stays false although the value
        // was passed on.
        record_shown_value(p, ci->ci_get_real_control(), value);
        ci->ci_set_value(value, false);
    }
    return false;
}

void Bound_Widget::record_shown_value(Parameter& p, juce::Component* c, int value)
{
    if (c == nullptr)
        return;
    if (auto* s = dynamic_cast<juce::Slider*>(c))
        record_shown_value(p, *s, value);
    else if (auto* combo_box = dynamic_cast<juce::ComboBox*>(c))
        record_shown_value(p, *combo_box, value);
    else if (auto* b = dynamic_cast<juce::Button*>(c))
        record_shown_value(p, *b, value);
}

void Bound_Widget::record_shown_value(Parameter& p, const juce::Slider& s, int value)
{
    // The cast drops the fraction: a slider at 63.7 counts as already showing 63, and `ui_set_val`
    // is left alone.
    if ((int) s.getValue() != value)
        p.ui_set_val = value;
}

void Bound_Widget::record_shown_value(Parameter& p, const juce::ComboBox& c, int value)
{
    if (c.getSelectedItemIndex() != value)
        p.ui_set_val = value;
}

void Bound_Widget::record_shown_value(Parameter& p, const juce::Button& b, int value)
{
    // Only on and off are compared, and an end of the range is recorded rather than the value.
    // With a range of 0 to 127, value 5 on a button that is off records 127; on one that is on,
    // nothing.
    if (b.getToggleState() != (value != 0))
        p.ui_set_val = value != 0 ? p.max : p.min;
}

void Bound_Widget::show_on_xy(int value) const
{
    if (compound != nullptr)
        compound->ci_update_xy(compound, value);
}

void Bound_Widget::show_dirty(bool dirty) const
{
    if (compound != nullptr)
        compound->ci_set_dirty(dirty);
}

void Bound_Widget::apply_text_box(Parameter& p, const nep_midi::Text_Box_Options& options) const
{
    // The popup stands in for the box: it is used only when neither the options nor the parameter
    // ask for a permanent one.
    const bool popup = options.show_val && !options.show_vals && !p.show_value_box;

    auto* s = slider;
    // A compound that is not itself a slider may wrap one; the box settings then go to that inner
    // slider.
    if (s == nullptr && compound != nullptr)
        s = dynamic_cast<juce::Slider*>(compound->ci_get_real_control());
    if (s == nullptr || s->getName() == "MorphBar")
        return;

    if (options.show_vals || p.show_value_box)
    {
        // Left takes precedence over above, and below is the fallback.
        const auto position = p.value_box_left ? juce::Slider::TextBoxLeft
                              : options.above  ? juce::Slider::TextBoxAbove
                                               : juce::Slider::TextBoxBelow;
        s->setTextBoxStyle(position, false,
                           p.value_box_width == -1 ? default_value_box_width : p.value_box_width,
                           value_box_height);
        s->setColour(juce::Slider::textBoxHighlightColourId, juce::Colours::white);
    }
    else
        s->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);

    s->setPopupDisplayEnabled(popup, popup, nullptr, value_popup_ms);
    s->resized();
}

void Bound_Widget::apply_fine_control(bool on) const
{
    if (auto* s = slider)
    {
        s->setVelocityBasedMode(on);
        // Holding Ctrl, Alt or Command during a drag swaps between velocity and ordinary dragging.
        if (on)
            s->setVelocityModeParameters(10.0, 1, 0.0, true, juce::ModifierKeys::ctrlAltCommandModifiers);
    }
}

void Bound_Widget::apply_double_click(int target) const
{
    // A target of -1 turns the double-click off.
    if (compound != nullptr)
        compound->ci_set_double_click(target != -1, target);
}

void Bound_Widget::apply_mapping(Parameter& p, nep_app::Mapping_Interface* target, MappingMode mode,
                                 bool on) const
{
    auto* ci = compound;
    if (ci == nullptr || !ci->ci_can_map())
        return;
    if (mode == MappingMode::mapping_randomise || mode == MappingMode::mapping_morph)
    {
        if (mode == MappingMode::mapping_morph && control->getName() == "MorphBar")
            return;
        // A parameter that may not vary has its control disabled while the mode is on. The call
        // that ends it must pass the same kind of mode with `on` false, because the other branch
        // does not enable the control again.
        if (!p.may_vary)
            control->setEnabled(!on);
        // The initial selection comes from the parameter's own randomise or morph flag; other
        // modes start unselected.
        ci->ci_set_mapping_target(target, mode,
                                  mode == MappingMode::mapping_randomise ? p.may_randomise : p.may_morph);
    }
    else
        ci->ci_set_mapping_target(target, mode, false);
    control->repaint();
}
Parameter::Control_Interface* control_interface(const Parameter& p)
{
    return dynamic_cast<Parameter::Control_Interface*>(p.control);
}

Widget_View& Widget_View::get()
{
    static Widget_View view;
    return view;
}

void Widget_View::install(nep_midi::Parameters* params)
{
    // Installing again on the same parameters changes nothing.
    if (params != nullptr && params->get_control_view() != &get())
        params->set_control_view(&get());
}

// Every call goes to the widget the binding of the parameter's control found; a control the
// application bound without a binding gets the same rules through its widget found on the spot.
bool Widget_View::show_value(Parameter& p, int value)
{
    if (auto* w = Bound_Widget::find(p))
        return w->show_value(p, value);
    return Bound_Widget::of(p.control).show_value(p, value);
}

void Widget_View::record_shown_value(Parameter& p, juce::Component* c, int value)
{
    Bound_Widget::record_shown_value(p, c, value);
}

void Widget_View::show_on_xy(Parameter& p, int value)
{
    if (auto* w = Bound_Widget::find(p))
        w->show_on_xy(value);
    else
        Bound_Widget::of(p.control).show_on_xy(value);
}

void Widget_View::repaint_if_showing(Parameter& p)
{
    // isVisible reads the component's own flag only, so a control inside a hidden parent still
    // gets the repaint call.
    if (p.control != nullptr && p.control->isVisible())
        p.control->repaint();
}

void Widget_View::repaint(Parameter& p)
{
    if (p.control != nullptr)
        p.control->repaint();
}

void Widget_View::show_dirty(Parameter& p, bool dirty)
{
    if (auto* w = Bound_Widget::find(p))
        w->show_dirty(dirty);
    else
        Bound_Widget::of(p.control).show_dirty(dirty);
}

void Widget_View::apply_text_box(Parameter& p, const nep_midi::Text_Box_Options& options)
{
    if (auto* w = Bound_Widget::find(p))
        w->apply_text_box(p, options);
    else
        Bound_Widget::of(p.control).apply_text_box(p, options);
}

void Widget_View::apply_fine_control(Parameter& p, bool on)
{
    if (auto* w = Bound_Widget::find(p))
        w->apply_fine_control(on);
    else
        Bound_Widget::of(p.control).apply_fine_control(on);
}

void Widget_View::apply_double_click(Parameter& p, int target)
{
    if (auto* w = Bound_Widget::find(p))
        w->apply_double_click(target);
    else
        Bound_Widget::of(p.control).apply_double_click(target);
}

void Widget_View::apply_mapping(Parameter& p, nep_app::Mapping_Interface* target, MappingMode mode, bool on)
{
    if (p.control == nullptr)
        return;
    if (auto* w = Bound_Widget::find(p))
        w->apply_mapping(p, target, mode, on);
    else
        Bound_Widget::of(p.control).apply_mapping(p, target, mode, on);
}

bool Widget_View::is_bound_to(const Parameter& p, juce::Component* c) const
{
    // A direct child of the bound control counts as bound too, such as the inner slider of a
    // compound; deeper descendants do not.
    return c != nullptr && p.control != nullptr && (p.control == c || p.control == c->getParentComponent());
}

bool Widget_View::is_slider(const Parameter& p) const
{
    return dynamic_cast<juce::Slider*>(p.control) != nullptr;
}

std::function<bool()> Widget_View::watch(juce::Component* c) const
{
    // The returned function may outlive the component: the safe pointer turns null on deletion and
    // the answer becomes false. A null `c` gives false from the start.
    return [safe = juce::Component::SafePointer<juce::Component>(c)] { return safe != nullptr; };
}
} // namespace nep_gui
