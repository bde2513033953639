/*
 * Chooses what a label shows and where its mouse events go. base_text is the resting text, and the
 * held modifiers can replace it on screen through get_text() and show_text() without changing it.
 * A press runs through fixed stages, each of which can end it: disabled, forwarded to another
 * component, taken by press_callback, then reported to the listener and the mapping target.
 * mouseUp() follows the same stages, using the flags the press left behind. Opening the text
 * editor can shift a container upwards until the editor closes.
 */
#include "gui/widgets/MyLabel.h"

#include "gui/widgets/WidgetColours.h"

namespace nep_gui
{
namespace
{
/** Rule order of the modifier texts, first match wins. */
constexpr std::array<int, MyLabel::modifier_slot_count> rule_order{
    MyLabel::shift_alt_command, MyLabel::shift_command, MyLabel::shift,
    MyLabel::alt_command,       MyLabel::command,       MyLabel::alt
};

// Each test asks for at least its keys, not exactly them: with shift and command down, the shift
// slot counts as held too. That is why rule_order puts shift_command before shift and command.
bool slot_held(int slot, const juce::ModifierKeys& m)
{
    const bool s = m.isShiftDown(), c = m.isCommandDown(), a = m.isAltDown();
    switch (slot)
    {
    case MyLabel::shift:
        return s;
    case MyLabel::command:
        return c;
    case MyLabel::shift_command:
        return s && c;
    case MyLabel::alt:
        return a;
    case MyLabel::alt_command:
        return a && c;
    case MyLabel::shift_alt_command:
        return s && a && c;
    default:
        return false;
    }
}
} // namespace

MyLabel::MyLabel(const juce::String& name, Listener* l) : juce::Label(name), listener(l)
{
    setWantsKeyboardFocus(true);
}

MyLabel::MyLabel(const juce::String& name, const juce::String& t, bool highlight, Listener* l)
    : juce::Label(name, t), listener(l), base_text(t), highlight_requested(highlight),
      highlight_active(highlight && t.isNotEmpty())
{
    setWantsKeyboardFocus(true);
}

MyLabel::~MyLabel()
{
    unbind();
}

// A held slot with an empty text is passed over. With shift and command down and only the shift
// text set, shift_command is skipped and shift is returned.
int MyLabel::modifier_slot_for(const juce::ModifierKeys& mods,
                               const std::array<juce::String, modifier_slot_count>& texts)
{
    for (int slot : rule_order)
        if (slot_held(slot, mods) && texts[(size_t) slot].isNotEmpty())
            return slot;
    return -1;
}

bool MyLabel::disabled_here() const
{
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return true;
    return false;
}

void MyLabel::set_background(juce::Colour c)
{
    setColour(juce::Label::backgroundColourId, c);
    setColour(juce::Label::textColourId, contrasting_text_colour(c));
}

juce::String MyLabel::get_text(const juce::ModifierKeys& mods, bool apply_colours)
{
    // A disabled label, or one inside a disabled parent, shows its base text and keeps its colours
    // even when apply_colours is set.
    if (disabled_here())
        return base_text;
    const int slot = modifier_slot_for(mods, modifier_texts);
    const auto result = slot >= 0 ? modifier_texts[(size_t) slot] : base_text;
    // The mask keeps the index within the two normal colours: 0 and 2 pick the first, 1 and 3 the
    // second.
    const auto colour = slot >= 0 ? modifier_colours[(size_t) slot] : normal_colours[colour_index & 1];
    if (apply_colours)
        set_background(colour);
    return result;
}

bool MyLabel::has_modifier_texts() const
{
    for (int slot : { shift, command, shift_command, alt, alt_command })
        if (modifier_texts[(size_t) slot].isNotEmpty())
            return true;
    return false;
}

void MyLabel::show_text(const juce::String& t)
{
    // setText() calls textWasChanged(), which would otherwise store the modifier text as the new
    // base_text. The flag holds that off for the length of the call.
    updating_text = true;
    setText(t, juce::dontSendNotification);
    updating_text = false;
}

void MyLabel::mouseEnter(const juce::MouseEvent&)
{
    // Remembered as the unlit colour, from which mouseExit() and modifierKeysChanged() later
    // restore the background.
    hover_colour = normal_colours[0];
    const auto mods = juce::ModifierKeys::getCurrentModifiers();
    if (!mods.isAnyModifierKeyDown() && !mods.isAnyMouseButtonDown() && highlight_active)
    {
        set_background(hover_colour.brighter(hover_brighten));
        return;
    }
    if (has_modifier_texts())
        show_text(get_text(mods, true));
}

void MyLabel::mouseExit(const juce::MouseEvent&)
{
    // Restores the resting text and its colour first; the highlight's remembered colour is set
    // afterwards and so has the last word.
    if (has_modifier_texts())
        show_text(get_text(juce::ModifierKeys(), true));
    if (highlight_active)
        set_background(hover_colour);
}

void MyLabel::modifierKeysChanged(const juce::ModifierKeys& mods)
{
    if (!has_modifier_texts())
        return;
    // A held mouse button counts like a modifier key. Only while something is held does get_text()
    // set the colours; on release the background comes from hover_colour, lightened again when the
    // highlight is active.
    const bool held = mods.isAnyModifierKeyDown() || mods.isAnyMouseButtonDown();
    show_text(get_text(mods, held));
    if (!held)
        set_background(highlight_active ? hover_colour.brighter(hover_brighten) : hover_colour);
}

void MyLabel::mouseMove(const juce::MouseEvent& e)
{
    // Kept because getTooltip() is given no position of its own.
    hover_position = e.position;
    juce::Label::mouseMove(e);
}

juce::String MyLabel::getTooltip()
{
    if (tooltip_at)
        if (auto text = tooltip_at(hover_position); text.isNotEmpty())
            return text;
    return juce::Label::getTooltip();
}

void MyLabel::mouseDown(const juce::MouseEvent& e)
{
    if (disabled_here())
        return;
    if (forward_target != nullptr)
    {
        // The event is converted to the target's coordinates, as in mouseUp() and mouseDrag().
        forward_target->mouseDown(e.getEventRelativeTo(forward_target));
        return;
    }
    // The answer is kept until mouseUp(), which swallows the matching release so that the listener
    // does not hear half a click.
    press_consumed = press_callback ? press_callback(e.position) : false;
    if (press_consumed)
        return;
    press_position = e.position;
    if (mapping_target == nullptr && listener == nullptr)
        return;
    arm_long_press();
    if (!(e.mods.isLeftButtonDown() || (e.mods.isRightButtonDown() && right_click_active)))
        return;
    const auto shown = get_text(juce::ModifierKeys::getCurrentModifiers(), false);
    const int flags = e.mods.getRawFlags();
    if (listener != nullptr)
        listener->label_clicked(this, shown, flags, false);
    // By default only a press that shows a text other than base_text selects the label for
    // mapping; always_selectable lifts that condition. A nonzero answer from the target ends the
    // wait for a long press.
    if (mapping_target != nullptr && (shown != base_text || always_selectable))
        if (mapping_target->control_selected(this, label_mapping_mode, mapping_index, flags))
            cancel_long_press();
    if (highlight_active)
        hover_colour = hover_colour.brighter(hover_brighten);
}

void MyLabel::mouseUp(const juce::MouseEvent& e)
{
    if (forward_target != nullptr)
    {
        forward_target->mouseUp(e.getEventRelativeTo(forward_target));
        return;
    }
    if (press_consumed)
    {
        press_consumed = false;
        return;
    }
    if (listener != nullptr)
        listener->label_released(this, base_text, long_press_happened);
    if (long_press_armed())
    {
        if (!long_press_happened)
            cancel_long_press();
        // Tested again after the cancel, so a long press recorded by then is still reported and
        // the base mouseUp() skipped.
        if (long_press_happened)
        {
            long_press_listener->long_press_released(this);
            return;
        }
    }
    juce::Label::mouseUp(e);
}

void MyLabel::mouseDoubleClick(const juce::MouseEvent&)
{
    if (forward_target != nullptr)
    {
        // A double click is not forwarded: it opens this label's own editor, if the label is
        // editable.
        if (isEditableOnSingleClick() || isEditableOnDoubleClick())
            showEditor();
        return;
    }
    if (report_double_click && listener != nullptr)
        listener->label_clicked(this, get_text(juce::ModifierKeys::getCurrentModifiers(), false),
                                juce::ModifierKeys::getCurrentModifiers().getRawFlags(), true);
}

void MyLabel::mouseDrag(const juce::MouseEvent& e)
{
    if (forward_target != nullptr)
    {
        forward_target->mouseDrag(e.getEventRelativeTo(forward_target));
        return;
    }
    if (drag_description.isEmpty())
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr || container->isDragAndDropActive())
        return;
    // Measured from the stored press position. Ten pixels along either axis are not enough; eleven
    // start the drag.
    if (drag_exceeds(press_position, e.position))
        container->startDragging(drag_description, this, juce::ScaledImage(), false);
}

bool MyLabel::hitTest(int x, int y)
{
    return !click_through && juce::Label::hitTest(x, y);
}

void MyLabel::textWasChanged()
{
    if (updating_text)
        return;
    // Reached for changes from outside show_text(), such as an edit by the user: the new text
    // becomes the resting one, and an empty text turns the highlight off.
    base_text = getText();
    highlight_active = highlight_requested && base_text.isNotEmpty();
}

// Lifts the container when the label's bottom edge lies low. A bottom of 300 passes the limit of
// 276, so the offset is 300 - 200 = 100 and the container moves up by 100 pixels.
void MyLabel::editorShown(juce::TextEditor* editor)
{
    if (lift_container != nullptr)
    {
        int bottom = getY() + getHeight();
        // Adds the parent's position when the label sits one level deeper, to measure the bottom
        // edge in the container's coordinates.
        if (lift_parent != nullptr && lift_parent != lift_container)
            bottom += lift_parent->getY();
        if (bottom >= lift_min_bottom)
        {
            lift_offset = bottom - lift_keep_bottom;
            lift_container->setBounds(lift_container->getBounds().translated(0, -lift_offset));
            toFront(false);
        }
    }
    juce::Label::editorShown(editor);
}

void MyLabel::editorAboutToBeHidden(juce::TextEditor* editor)
{
    // The offset doubles as the sign that a lift took place: a lift is at least 276 - 200 = 76
    // pixels, so zero means there is nothing to undo.
    if (lift_container != nullptr && lift_offset != 0)
    {
        lift_container->setBounds(lift_container->getBounds().translated(0, lift_offset));
        lift_offset = 0;
    }
    juce::Label::editorAboutToBeHidden(editor);
}
} // namespace nep_gui
