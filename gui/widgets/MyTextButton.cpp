/*
 * Runs a text button that can cycle through options, toggle between two texts, pulse, show other
 * texts under Shift or Command, and take part in parameter mapping. The text at rest is kept in
 * base_text, and hover or modifier texts replace it only on screen until the pointer leaves or the
 * keys are released. Pulsing buttons share one list, one level and one timer, which runs on one
 * button of the list and must be handed on when that button stops. A press goes through mapping,
 * option and long-press checks in mouseDown before the JUCE button sees it, and mouseUp relies on
 * the flags set there to decide whether a click follows.
 */
#include "gui/widgets/MyTextButton.h"

#include "gui/widgets/LookAndFeelKeys.h"

#include "app/AppState.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/WidgetColours.h"

namespace nep_gui
{
namespace
{
constexpr float assignment_corner = 5.0f;
// ARGB with alpha 0x80, so the text is about half transparent (128 of 255).
const juce::Colour purple_text = juce::Colour(0x80800080u);
} // namespace

juce::Array<MyTextButton*> MyTextButton::m_timer_callbacks;
// True while some button in the list runs the shared timer; pulse() relies on it to start no
// second one.
bool MyTextButton::m_master_timer = false;
float MyTextButton::m_pulse_val = 0.0f;
bool MyTextButton::m_pulse_inc = false;

MyTextButton::MyTextButton(const juce::String& name, Touch_Base::Listener* l)
    : juce::TextButton(name), Touch_Base(l, true), base_text(name)
{
    XYSource_Interface::kind = kind_text_button;
    text_button = this;
    setWantsKeyboardFocus(true);
}

MyTextButton::MyTextButton(const juce::String& name, const juce::String& short_text, Touch_Base::Listener* l)
    : MyTextButton(name, l)
{
    UIControl::text = short_text;
}

MyTextButton::~MyTextButton()
{
    // The shared pulse list never keeps a destroyed button.
    if (pulsing || m_timer_callbacks.contains(this))
        pulse(false, saved_colour, pulse_level);
    unbind();
}

void MyTextButton::set_colour(const juce::Colour& colour, bool, bool, float)
{
    // Kept because pulse(), set_options() and paint() later derive or restore colours from it.
    saved_colour = colour;
    setColour(juce::TextButton::buttonOnColourId, colour);
    setColour(juce::TextButton::textColourOnId, contrasting_text_colour(colour));
    const auto off = scale_rgb(colour, 5, 9);
    setColour(juce::TextButton::buttonColourId, off);
    setColour(juce::TextButton::textColourOffId, contrasting_text_colour(off));
}

void MyTextButton::show(const juce::String& t)
{
    if (t != getButtonText())
    {
        setButtonText(t);
        repaint();
    }
}

void MyTextButton::set_options(const juce::StringArray& new_options, std::function<void(int)> callback,
                               bool use_saved_colour, std::function<bool(bool)> enable_test)
{
    panel_flag = false;
    setClickingTogglesState(false);
    getProperties().set(laf_keys::own_colour, use_saved_colour);
    if (use_saved_colour)
    {
        // The off state takes the full saved colour here, not the scaled one that set_colour gives
        // it.
        setColour(juce::TextButton::buttonColourId, saved_colour);
        setColour(juce::TextButton::textColourOffId, contrasting_text_colour(saved_colour));
    }
    // The same list again keeps the current index, text and callback, so a repeated call does not
    // throw the user back to the first option. The toggle and colour settings above are applied on
    // every call.
    if (new_options == options)
        return;
    options = new_options;
    option_index = 0;
    option_callback = std::move(callback);
    base_text = options.isEmpty() ? juce::String() : options[0];
    show(base_text);
    if (options.isEmpty())
    {
        onClick = nullptr;
        return;
    }
    // The handler reaches the button through a safe pointer, so it does nothing once the button is
    // gone.
    juce::Component::SafePointer<MyTextButton> safe(this);
    onClick = [safe, enable_test] {
        if (safe == nullptr)
            return;
        auto& b = *safe;
        // A false answer leaves option, text and callback untouched. The test gets the current
        // toggle state.
        if (enable_test && !enable_test(b.getToggleState()))
            return;
        // Steps to the next option and wraps at the end: with three options the index runs 0, 1,
        // 2, 0. Index and text are already updated when the callback runs.
        b.option_index = b.option_index + 1 >= b.options.size() ? 0 : b.option_index + 1;
        b.update_label(b.option_index);
        if (b.option_callback)
            b.option_callback(b.option_index);
    };
}

void MyTextButton::set_toggle(bool toggles, const juce::StringArray& texts)
{
    // Every call replaces onClick, so an option-cycling handler installed by set_options goes too.
    setClickingTogglesState(toggles);
    toggle_texts = texts;
    // Only a toggle with texts keeps its text in step with its state.
    if (toggles && !texts.isEmpty())
        onClick = [this] { update_label(-1); };
    else
        onClick = nullptr;
    update_label(-1);
}

// Index -1 means "follow the toggle state": text 1 when on, text 0 when off. Other values pick an
// option if there are options, else a toggle text, where anything but 0 means the second.
// base_text changes as well, so mouseExit and mouseDown restore the new text and not the old one.
void MyTextButton::update_label(int index)
{
    if (options.isEmpty() && toggle_texts.isEmpty())
        return;
    juce::String t;
    if (index == -1)
        t = toggle_texts[getToggleState() ? 1 : 0];
    else if (!options.isEmpty())
        t = options[index]; // empty outside the options
    else
        t = toggle_texts[index != 0 ? 1 : 0];
    base_text = t;
    show(t);
}

// Turns level times value into an alpha, clamped before the cast so it cannot wrap round in eight
// bits. For example, 0.5 * 0.5 gives 0.25, then 63.75, rounded to 64.
juce::uint8 MyTextButton::pulse_alpha(float level, float value)
{
    const float a = level * value;
    if (a <= 0.0f)
        return 0;
    if (a >= 1.0f)
        return 255;
    return (juce::uint8) juce::roundToInt(a * 255.0f);
}

void MyTextButton::apply_pulse_colour()
{
    setColour(juce::TextButton::buttonColourId,
              pulse_colour.withAlpha(pulse_alpha(pulse_level, m_pulse_val)));
}

void MyTextButton::pulse(bool on, juce::Colour colour, float level, float)
{
    if (on)
    {
        // A button already pulsing keeps its first colour and level; to change them, stop it and
        // start again.
        if (m_timer_callbacks.contains(this))
            return;
        if (!m_master_timer)
        {
            // Only the direction is set. The shared level carries on from where the last pulse
            // left it.
            m_pulse_inc = true;
            startTimer(pulse_timer, pulse_period_ms);
            m_master_timer = true;
            pulse_master = true;
        }
        pulsing = true;
        pulse_colour = colour;
        pulse_level = level;
        m_timer_callbacks.add(this);
        return;
    }

    m_timer_callbacks.removeAllInstancesOf(this);
    pulsing = false;
    // If the button that owns the timer stops, the first one left in the list takes it over.
    // Otherwise the others would freeze, and with m_master_timer still true no later pulse(true)
    // would start a timer. The destructor relies on this too.
    if (pulse_master)
    {
        stopTimer(pulse_timer);
        pulse_master = false;
        m_master_timer = false;
        if (!m_timer_callbacks.isEmpty())
        {
            auto* next = m_timer_callbacks.getFirst();
            next->startTimer(pulse_timer, pulse_period_ms);
            next->pulse_master = true;
            m_master_timer = true;
        }
    }
    // Transparent black stands for "no colour given" and falls back to a shade of the saved
    // colour.
    if (colour != juce::Colours::transparentBlack)
        setColour(juce::TextButton::buttonColourId, colour);
    else
        setColour(juce::TextButton::buttonColourId, scale_rgb(saved_colour, 5, 7));
    repaint();
}

// Moves the shared level up to 1 and down to 0 in turn, clamping at each end before it reverses,
// then recolours all listed buttons so that they pulse in step.
void MyTextButton::pulse_step()
{
    if (m_pulse_inc)
    {
        m_pulse_val += pulse_rise;
        if (m_pulse_val >= 1.0f)
        {
            m_pulse_val = 1.0f;
            m_pulse_inc = false;
        }
    }
    else
    {
        m_pulse_val -= pulse_fall;
        if (m_pulse_val <= 0.0f)
        {
            m_pulse_val = 0.0f;
            m_pulse_inc = true;
        }
    }
    for (auto* b : m_timer_callbacks)
    {
        b->apply_pulse_colour();
        b->repaint();
    }
}

void MyTextButton::timerCallback(int id)
{
    if (id == pulse_timer)
        pulse_step();
    else
        Touch_Base::timerCallback(id);
}

juce::String MyTextButton::modifier_text(const juce::ModifierKeys& mods) const
{
    const bool s = mods.isShiftDown(), c = mods.isCommandDown();
    if (s && c)
    {
        // With both keys held, the first text that is set wins: the combined one, then Shift, then
        // Command.
        for (const auto* t : { &shift_command_text, &shift_text, &command_text })
            if (t->isNotEmpty())
                return *t;
        return {};
    }
    if (s)
        return shift_text;
    if (c)
        return command_text;
    return {};
}

void MyTextButton::mouseEnter(const juce::MouseEvent& e)
{
    if (!is_touch_form())
    {
        const auto t = modifier_text(juce::ModifierKeys::getCurrentModifiers());
        if (t.isNotEmpty() && t != getButtonText())
            show(t);
    }
    juce::TextButton::mouseEnter(e);
}

void MyTextButton::mouseExit(const juce::MouseEvent& e)
{
    if (!is_touch_form() && getButtonText() != base_text)
        show(base_text);
    juce::TextButton::mouseExit(e);
}

void MyTextButton::modifierKeysChanged(const juce::ModifierKeys& mods)
{
    if (!is_touch_form())
    {
        const auto t = modifier_text(mods);
        if (t.isNotEmpty())
            show(t);
        if (!mods.isShiftDown() && !mods.isCommandDown())
            show(base_text);
    }
    // Overriding this replaces JUCE's own forwarding, so the parent must be told here or it would
    // miss the key change.
    if (auto* parent = getParentComponent())
        parent->modifierKeysChanged(mods);
}

void MyTextButton::mouseDown(const juce::MouseEvent& e)
{
    // A right-click on a button that shows a parameter opens its menu (or nothing); it never
    // changes the value.
    const bool choice = param == nullptr && parent_param() != nullptr;
    if ((is_map_request(e) && ci_can_map()) || ((param != nullptr || choice) && e.mods.isPopupMenu()))
    {
        press_consumed = true;
        if (getRadioGroupId() != 0 || choice)
        {
            // The event is converted to the parent's coordinates, since the parent handles it as
            // its own press.
            if (auto* parent = getParentComponent())
                parent->mouseDown(e.getEventRelativeTo(parent));
            return;
        }
        if (is_map_request(e) && ci_can_map())
            show_map_rhm();
        return;
    }
    if (e.mods.isLeftButtonDown())
        mark_host_choice();
    press_position = e.position;
    long_press_happened = false;
    if (!is_touch_form() && getButtonText() != base_text)
        show(base_text);
    // A toggling button reports the state the click will lead to; others report true now and false
    // from mouseUp.
    if (press_callback)
        press_callback(getClickingTogglesState() ? !getToggleState() : true);

    if (!options.isEmpty() && long_press_listener != nullptr)
    {
        // Returning before the base mouseDown means the button never goes down, so the release
        // makes no click and the option does not step.
        if (e.mods.isShiftDown() && shift_option_text.isNotEmpty())
        {
            long_press_listener->option_button_clicked(this, shift_option_text);
            return;
        }
        // Otherwise the first option in list order whose stored value is 1 is reported to the
        // listener in place of a normal press.
        if (auto* a = get_app())
            if (auto* state = a->get_app_state())
                for (const auto& o : options)
                    if (state->get_option_button_val(o) == 1)
                    {
                        long_press_listener->option_button_clicked(this, o);
                        return;
                    }
    }

    if (e.mods.isLeftButtonDown() && mapping_target != nullptr)
    {
        if (mapping_mode == nep_app::Mapping_Interface::mapping_assign)
            mapping_target->control_selected(this, nep_app::Mapping_Interface::mapping_cancel, 0, 0);
        else if (getRadioGroupId() != 0)
        {
            if (auto* parent = getParentComponent())
                parent->mouseDown(e.getEventRelativeTo(parent));
        }
        else
            toggle_mapping_selection();
        // Tells mouseUp to skip the click, so selecting a control for mapping does not also
        // operate it.
        press_consumed = true;
        return;
    }

    arm_long_press();

    if (momentary_option.isNotEmpty())
        if (auto* a = get_app())
            if (auto* state = a->get_app_state())
            {
                // Holds the option at 1 while the button is pressed; mouseUp sets it back to 0.
                state->set_option_button_val(momentary_option, 1);
                if ((bool) getProperties().getWithDefault("trigger_up_and_down", false))
                    triggerClick();
            }
    juce::TextButton::mouseDown(e);
}

nep_midi::Parameter* MyTextButton::parent_param() const
{
    // Without a parent the cast yields null, so the result is null as well.
    auto* group = dynamic_cast<const UIControl*>(getParentComponent());
    return group != nullptr ? group->param : nullptr;
}

void MyTextButton::mouseUp(const juce::MouseEvent& e)
{
    // Comes before the press_consumed test, so a press taken by the mapping branch, which has
    // already reported true, still gets its false.
    if (press_callback && !getClickingTogglesState())
        press_callback(false);
    if (press_consumed)
    {
        press_consumed = false;
        return;
    }
    if (momentary_option.isNotEmpty())
        if (auto* a = get_app())
            if (auto* state = a->get_app_state())
                state->set_option_button_val(momentary_option, 0);
    if (long_press_armed())
    {
        cancel_long_press();
        // A press that became a long press ends with the listener and returns before the base
        // mouseUp, so it does not click as well.
        if (long_press_happened)
        {
            long_press_listener->long_press_released(this);
            return;
        }
    }
    // The base mouseUp runs the click handlers, which may delete this button, so it is touched
    // afterwards only if still alive.
    juce::Component::SafePointer<MyTextButton> alive(this);
    juce::TextButton::mouseUp(e);
    // A click too quick to have been painted flashes the button, and only its next paint ends
    // the flash's 10 Hz timer. A click that hid the button's page never paints it again; the
    // base's visibility step ends the flash as a hide of the button itself would.
    if (alive != nullptr && !isShowing())
        juce::TextButton::visibilityChanged();
}

void MyTextButton::mouseDrag(const juce::MouseEvent& e)
{
    if (drag_description.isNotEmpty())
        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this))
            if (!container->isDragAndDropActive())
            {
                // The drag starts only once the pointer has moved far enough from the press, so a
                // slightly shaky click stays a click.
                if (MyLabel::drag_exceeds(press_position, e.position))
                    container->startDragging(drag_description, this, juce::ScaledImage(), false);
            }
    juce::TextButton::mouseDrag(e);
}

void MyTextButton::paint(juce::Graphics& g)
{
    // The look-and-feel reads these properties while the base paints, so they must be set first.
    // Copying them at each paint means a changed field needs only a repaint.
    auto& look = getProperties();
    look.set(laf_keys::button_kind, kind);
    look.set(laf_keys::selector, selector);
    look.set(laf_keys::button_font_size, font_size);
    look.set(laf_keys::indent_x, lr_indent);
    look.set(laf_keys::indent_y, tb_indent);
    laf_keys::set_colour(*this, laf_keys::saved_colour, saved_colour);
    juce::TextButton::paint(g);
    if (!in_assignment_mode())
        return;
    // Only in these three modes does the overlay depend on the selection; in the others it takes
    // the first frame colour.
    const bool dim =
        (mapping_mode == nep_app::Mapping_Interface::mapping_randomise ||
         mapping_mode == nep_app::Mapping_Interface::mapping_morph || mapping_mode == mode_select_9) &&
        !mapping_target_selected;
    g.setColour(dim ? frame_colours[1] : frame_colours[0]);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), assignment_corner);
}

void MyTextButton::handleCommandMessage(int id)
{
    if (id == command_text_white || id == command_text_purple)
    {
        const auto c = id == command_text_white ? juce::Colours::white : purple_text;
        setColour(juce::TextButton::textColourOffId, c);
        setColour(juce::TextButton::textColourOnId, c);
        return;
    }
    // Other ids must reach the base: JUCE's triggerClick, used in mouseDown, arrives as a command
    // message.
    juce::TextButton::handleCommandMessage(id);
}

void MyTextButton::set_mapping_target_selected(bool selected)
{
    mapping_target_selected = selected;
    repaint();
}

void MyTextButton::ci_set_value(int value, bool notify)
{
    // With notify, the click and state handlers run before this returns. JUCE sends nothing if the
    // state is unchanged.
    setToggleState(value != 0, notify ? juce::sendNotificationSync : juce::dontSendNotification);
}
} // namespace nep_gui
