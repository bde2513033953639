/*
 * Adds parameter display, a caption, an optional combo and mapping selection to a JUCE slider. The
 * value stays in the slider's own range: text_of() turns it into display text and
 * getValueFromText() turns typed text back. Slider and combo follow each other, the combo through
 * comboBoxChanged() and the slider through silent selections that do not echo. Caption and combo
 * rows are placed in resized(), and paint_body() moves a rotary knob below them. Mouse presses are
 * offered to menus, options and mapping before they may move the value, and a long press can cut
 * the gesture short.
 */
#include "gui/widgets/MySlider.h"

#include "app/AppState.h"
#include "gui/widgets/LookAndFeel.h"
#include "midi/params/Parameters.h"

#include <cmath>

namespace nep_gui
{
namespace
{
constexpr int msb_steps = 128;
constexpr int button_kind_control = 4; // control kind whose value is never shown as MSB
constexpr int label_row_pad = 2;
constexpr int combo_row_pad = 5;

juce::String whole(double v)
{
    return juce::String(v, 0);
}

bool is_bar_style(juce::Slider::SliderStyle s)
{
    return s == juce::Slider::LinearBar || s == juce::Slider::LinearBarVertical;
}
} // namespace

const juce::String MySlider::not_available_text = "N/A";
// The slider last reported in mode_pick_slider, shared by all sliders so that pressing the same
// one again is not reported twice. The destructor clears it, so it never points to a deleted
// slider.
MySlider* MySlider::m_p_last_selected = nullptr;

// The parameter argument is not used here; set_param() does the binding.
MySlider::MySlider(const juce::String& name, bool centred, nep_midi::Parameter*,
                   juce::Slider::TextEntryBoxPosition text_box)
    : juce::Slider(juce::Slider::LinearHorizontal, text_box), Touch_Base(nullptr, false), centred_bar(centred)
{
    setName(name);
    XYSource_Interface::kind = kind_slider;
    slider = this;
    getProperties().set(laf_keys::own_slider, true);
    getProperties().set(laf_keys::centred_bar, centred);
    getProperties().set(laf_keys::bipolar, centred);
}

MySlider::~MySlider()
{
    if (m_p_last_selected == this)
        m_p_last_selected = nullptr;
    unbind();
}

//==============================================================================
juce::String MySlider::msb_text(int iv)
{
    // Whole steps of 128, then the remainder as truncated hundredths with two digits. 200 is 1 and
    // 72/128, shown as "1.56"; 130 leaves 2/128, shown as "1.01".
    const int msb = iv / msb_steps;
    const int rem = iv - msb * msb_steps;
    const int f = (int) std::abs((float) rem / (float) msb_steps * 100.0f);
    return juce::String(msb) + (f < 10 ? ".0" : ".") + juce::String(f);
}

juce::String MySlider::tenths_text(double x)
{
    const int i = (int) x;
    const int q = i / 10;
    const int r = std::abs(i % 10);
    juce::String t;
    // Between -9 and 9 the quotient is 0 and has no sign, so the minus is added by hand: -5
    // becomes "-0.5". For -25 the quotient -2 already carries it, giving "-2.5".
    if (x < 0 && i >= -9 && i <= 9)
        t << "-";
    t << juce::String(q) << "." << juce::String(r);
    return t;
}

// The parameter's part of the automatic rule in text_of(), kept separate so that
// getValueFromText() reads typed text in the unit it was shown in. The two must change together.
bool MySlider::automatic_msb() const
{
    return param != nullptr && param->nrpn != -1 && param->fourteen_bit &&
           param->control_type != button_kind_control && param->has_msb_default();
}

// Maps the parameter's range linearly to the display range. With 0..100 shown as 0..200, the value
// 25 gives 50. A display_max of -1 turns the mapping off; a value outside the parameter's range,
// or a range of one value, gives 0.
double MySlider::display_value(double v) const
{
    if (param == nullptr || display_max == -1)
        return v;
    if (v < param->min || v > param->max || param->max == param->min)
        return 0.0;
    return (v - param->min) / (double) (param->max - param->min) * (display_max - display_min) + display_min;
}

// The reverse mapping: with 0..100 shown as 0..200, a typed 50 gives 25. Input outside the display
// range gives 0 and is not clamped to the nearer end.
double MySlider::inverse_display(double u) const
{
    if (param == nullptr || display_max == -1)
        return u;
    if (u < display_min || u > display_max || display_max == display_min)
        return 0.0;
    return (u - display_min) / (double) (display_max - display_min) * (param->max - param->min) + param->min;
}

// Asking for the text also moves the combo to the item at the truncated value. Use text_of() where
// only the text is wanted.
juce::String MySlider::getTextFromValue(double v)
{
    auto t = text_of(v);
    if (has_combo && combo != nullptr)
        select_combo_index((int) v);
    return t;
}

juce::String MySlider::text_of(double v)
{
    const int iv = (int) v;
    auto t = juce::Slider::getTextFromValue(v);
    const double maximum = getMaximum();
    // Names take precedence over the display kind. An index past the last name shows the
    // not-available text, and a negative one shows nothing.
    if (!value_names.isEmpty())
        t = iv >= value_names.size() ? not_available_text : (iv < 0 ? juce::String() : value_names[iv]);
    else
    {
        switch (display_kind)
        {
        case Display_Kind::automatic:
            if (msb_display)
                t = msb_text(iv);
            else if (param != nullptr && param->nrpn != -1 && param->fourteen_bit &&
                     param->control_type != button_kind_control)
                t = param->has_msb_default() ? msb_text(iv) : juce::String(iv);
            break;
        case Display_Kind::msb:
            t = msb_text(iv);
            break;
        case Display_Kind::tenths:
            t = tenths_text(display_value(v));
            break;
        // With a maximum of 127 and a value of 40, split shows "40 : 87", split_rev "87 : 40" and
        // reversed "87".
        case Display_Kind::split:
            t = juce::String(iv) + " : " + whole(maximum - iv);
            break;
        case Display_Kind::split_rev:
            t = whole(maximum - iv) + " : " + juce::String(iv);
            break;
        case Display_Kind::reversed:
            t = whole(maximum - iv);
            break;
        case Display_Kind::hundredths:
            t = juce::String(display_value(v) / 100.0, 2);
            break;
        default:
            break;
        }
    }
    if (param != nullptr)
    {
        // The percent sign and the suffix are added to whatever text was chosen above, value names
        // included, and both can appear.
        if (param->display_flag)
            t << "%";
        if (param->suffix.isNotEmpty())
            t << param->suffix;
    }
    return t;
}

double MySlider::getValueFromText(const juce::String& text)
{
    // The base class reads the number and the display kind then undoes its scaling. In MSB form
    // "1.50" becomes 1.5 * 128 = 192; in reversed form with a maximum of 127, "87" becomes 40.
    // Kinds not listed take the number as it is.
    const double w = juce::Slider::getValueFromText(text);
    switch (display_kind)
    {
    case Display_Kind::automatic:
        return msb_display || automatic_msb() ? w * msb_steps : w;
    case Display_Kind::msb:
        return w * msb_steps;
    case Display_Kind::tenths:
        return inverse_display(w * 10.0);
    case Display_Kind::reversed:
        return getMaximum() - w;
    case Display_Kind::hundredths:
        return inverse_display(w * 100.0);
    default:
        return w;
    }
}

void MySlider::select_combo_index(int index)
{
    if (combo == nullptr)
        return;
    // No notification is sent, so comboBoxChanged() does not write the value back to the slider.
    // An index without an item clears the selection, since id 0 means none in a JUCE combo.
    if (index >= 0 && index < combo->getNumItems())
        combo->setSelectedItemIndex(index, juce::dontSendNotification);
    else
        combo->setSelectedId(0, juce::dontSendNotification);
}

//==============================================================================
void MySlider::set_param(nep_midi::Parameter* p)
{
    param = p;
    // Published before the null check, so unbinding also resets the mapping properties.
    publish_mapping();
    if (p == nullptr)
        return;
    // The slider takes its colour from the palette entry of the parameter's colour index.
    const auto c = p->colour_index != -1 && p->owner != nullptr ? p->owner->get_colour(p->colour_index)
                                                                 : juce::Colours::white;
    // Recolours only when the remembered colour differs and at least one of the two slider colours
    // is not already set to it on this slider itself. A repeated set_param() therefore costs no
    // colour change.
    const bool changed = param_colour != c &&
                         (findColour(juce::Slider::thumbColourId) != c ||
                          !isColourSpecified(juce::Slider::thumbColourId) ||
                          findColour(juce::Slider::rotarySliderFillColourId) != c ||
                          !isColourSpecified(juce::Slider::rotarySliderFillColourId));
    if (changed)
    {
        {
            // Each setColour() can trigger colourChanged(). The flag silences both, and a single
            // base-class call follows. That call bypasses the override here, which would forget
            // param_colour.
            const juce::ScopedValueSetter<bool> hold(holding_colours, true);
            setColour(juce::Slider::thumbColourId, c);
            setColour(juce::Slider::rotarySliderFillColourId, c);
        }
        juce::Slider::colourChanged();
    }
    param_colour = c;
    if (label != nullptr && label_colour_index != -1 && p->owner != nullptr)
        label->setColour(juce::Label::textColourId, p->owner->get_colour(label_colour_index));
}

// Removing the caption deletes it. A text size of -1 keeps the earlier size. The caption's own
// colour index is cleared each time, so paint() keeps it white outside a mapping.
void MySlider::set_has_label(bool has, int text_size, const juce::String& label_text)
{
    label_width = -1;
    label_colour_index = -1;
    has_label = has;
    if (!has)
        label.reset();
    else
    {
        if (text_size != -1)
        {
            base_text_size = text_size;
            label_text_size = text_size;
        }
        label = std::make_unique<MyLabel>("Label", "Label", false, nullptr);
        addAndMakeVisible(*label);
        label->setJustificationType(juce::Justification::centredTop);
        label->setColour(juce::Label::textColourId, juce::Colours::white);
        // The caption given, else the slider's name.
        label->setText(label_text.isNotEmpty() ? label_text : getName(), juce::dontSendNotification);
        label->setFont(juce::Font(juce::jlimit(0.1f, 10000.0f, (float) base_text_size), juce::Font::plain));
        if (getSliderStyle() == juce::Slider::LinearBarVertical)
        {
            label->orientation = 1;
            label->getProperties().set(laf_keys::vertical, true);
        }
        // The caption ignores the mouse, so a drag that begins on it moves the slider.
        label->click_through = true;
        if (label_text.isNotEmpty())
            label->text = label_text;
    }
    resized();
}

void MySlider::set_has_combo(juce::Component* parent, const juce::StringArray& items,
                             const SelectionComponent::Options& options, bool has, int width, int text_size,
                             int label_height)
{
    label_width = width;
    has_combo = has;
    combo_item_names = items;
    if (text_size != -1)
    {
        base_text_size = text_size;
        // The row height may differ from the font size: label_height wins when given, else the row
        // is as high as the text size. Giving only label_height leaves the font size alone.
        label_text_size = label_height != -1 ? label_height : text_size;
    }
    else if (label_height != -1)
        label_text_size = label_height;
    if (!has)
    {
        // The combo is hidden but not deleted. The cleared has_combo flag is what keeps the other
        // methods from using it.
        if (combo != nullptr)
            combo->setVisible(false);
        resized();
        return;
    }
    combo = std::make_unique<MultiCombo>(getName());
    addAndMakeVisible(*combo);
    combo->setJustificationType(juce::Justification::centredTop);
    combo->setColour(juce::ComboBox::textColourId, juce::Colours::white);
    combo->setColour(juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    combo->setColour(juce::ComboBox::buttonColourId, juce::Colours::transparentBlack);
    // The combo's init fills its items when its options say so: filled here only otherwise.
    if (!options.fill_combo_items)
    {
        combo->addItemList(items, 1);
        combo->setSelectedItemIndex(0, juce::dontSendNotification);
    }
    combo->arrow = false;
    combo->init(options.columns, options.rows, items, options);
    if (options.bounds_reference != nullptr)
    {
        // The popup grid becomes a child of the bounds reference when there is one, else of the
        // parent, and not of the combo, whose small bounds would clip it. It is added without
        // being made visible.
        options.bounds_reference->removeChildComponent(&combo->grid_component());
        combo->owner = parent;
        options.bounds_reference->addChildComponent(combo->grid_component());
        combo->grid_host = options.bounds_reference;
    }
    else
    {
        combo->owner = parent;
        if (parent != nullptr)
        {
            parent->addChildComponent(combo->grid_component());
            combo->grid_host = parent;
        }
    }
    combo->addListener(this);
    resized();
}

void MySlider::set_mapping_target(nep_app::Mapping_Interface* target,
                                  nep_app::Mapping_Interface::MappingMode mode, bool selected)
{
    UIControl::set_mapping_target(target, mode, selected);
    publish_mapping();
    repaint();
    // The combo is disabled for as long as a mapping target is set, and enabled again when the
    // target is removed.
    if (combo != nullptr)
        combo->setEnabled(target == nullptr);
}

void MySlider::set_mapping_target_selected(bool selected)
{
    mapping_target_selected = selected;
    publish_mapping();
    repaint();
}

// The kind is -1 unless both a target and a parameter are set. It depends on both, so set_param()
// and the mapping setters each call this.
void MySlider::publish_mapping()
{
    getProperties().set(laf_keys::mapping_kind,
                        mapping_target != nullptr && param != nullptr ? (int) mapping_mode : -1);
    getProperties().set(laf_keys::mapping_on, mapping_target_selected);
    laf_keys::set_colour(*this, laf_keys::mapping_colour, frame_colours[0]);
}

void MySlider::comboBoxChanged(juce::ComboBox* c)
{
    // The item index is the value itself: the fourth item, index 3, sets the slider to 3.
    // Listeners are told asynchronously, after this callback has returned.
    setValue(c->getSelectedItemIndex(), juce::sendNotificationAsync);
}

void MySlider::valueChanged()
{
    if (!has_combo || combo == nullptr)
        return;
    const int n = combo->getNumItems();
    const double range = getMaximum() - getMinimum();
    // The item is chosen by the value's share of the range, truncated. On a range of 0 to 127 with
    // five items, 64 gives 64 / 127 * 4 = 2.01 and so index 2. A range of zero selects the first
    // item.
    const int index = range != 0.0 ? (int) (getValue() / range * (n - 1)) : 0;
    select_combo_index(index);
}

void MySlider::colourChanged()
{
    if (!holding_colours)
    {
        // A colour set from outside makes the remembered one stale; forgetting it lets the next
        // set_param() apply the parameter's colour again.
        param_colour.reset();
        juce::Slider::colourChanged();
    }
}

void MySlider::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();
    // Binding the same parameter again checks its colour against the new look-and-feel.
    set_param(param);
    repaint();
}

//==============================================================================
void MySlider::paint(juce::Graphics& g)
{
    auto highlight = frame_colours[0];
    auto text_colour = juce::Colours::white;
    const int mode = mapping_mode;
    // Only these modes distinguish selected sliders from unselected ones; in the others the first
    // frame colour is used whatever the flag says.
    if ((mode == nep_app::Mapping_Interface::mapping_randomise ||
         mode == nep_app::Mapping_Interface::mapping_morph || mode == mode_select_3 ||
         mode == mode_select_9) &&
        !mapping_target_selected)
    {
        highlight = frame_colours[1];
        text_colour = juce::Colours::grey;
    }
    // The skin says whether the mapping colour goes over the slider or behind it.
    auto* renderer = TonvaneLookAndFeel::current_renderer();
    const bool on_top = renderer != nullptr && renderer->mapping_highlight_on_top();
    // Must come before the body is drawn, or the fill would cover it. The variant on top is drawn
    // after the body instead. Without a renderer the colour goes behind.
    if (in_assignment_mode() && !on_top)
        g.fillAll(highlight);
    getProperties().set(laf_keys::centred_bar, centred_bar); // the flag is a public field
    if (body_visible)
        paint_body(g);
    if (is_bar_style(getSliderStyle()))
    {
        g.setColour(findColour(juce::Slider::textBoxOutlineColourId));
        g.drawRect(getLocalBounds(), 1);
    }
    // The caption takes the mapping text colour only when the highlight lies on top. Once the
    // target is gone it returns to white, unless a colour index gives it a colour of its own.
    if (mapping_target != nullptr)
    {
        if (in_assignment_mode() && on_top)
        {
            g.setColour(highlight);
            g.fillRoundedRectangle(1.0f, 1.0f, getWidth() - 2.0f, getHeight() - 2.0f, 5.0f);
            if (label != nullptr)
                label->setColour(juce::Label::textColourId, text_colour);
        }
    }
    else if (label != nullptr && label_colour_index == -1)
        label->setColour(juce::Label::textColourId, juce::Colours::white);
}

// The bottom edge of the lowest visible row, caption or combo. A vertical caption runs beside the
// bar and so counts as no row.
int MySlider::top_rows_height() const
{
    if (label != nullptr && label->orientation == 1)
        return 0;
    int h = 0;
    if (label != nullptr && label->isVisible())
        h = label->getBottom();
    if (combo != nullptr && has_combo && combo->isVisible())
        h = juce::jmax(h, combo->getBottom());
    return h;
}

void MySlider::paint_body(juce::Graphics& g)
{
    const int top = top_rows_height();
    // Other styles, sliders without rows and sliders too low to leave space under the rows are
    // painted by the base class over their full area. Otherwise a slider 80 high with 17 pixels of
    // rows draws its knob in the lower 63.
    if (!isRotary() || top <= 0 || top >= getHeight())
    {
        juce::Slider::paint(g);
        return;
    }
    // The knob sits under the caption and combo rows instead of behind them.
    const auto rotary = getRotaryParameters();
    getLookAndFeel().drawRotarySlider(g, 0, top, getWidth(), getHeight() - top,
                                      (float) valueToProportionOfLength(getValue()), rotary.startAngleRadians,
                                      rotary.endAngleRadians, *this);
}

int MySlider::label_row_height() const
{
    // A double is a factor of the base text size, an integer is a height in pixels: 1.5 with a
    // base size of 14 gives 21, while 15 stays 15.
    if (label_text_size.isDouble())
        return (int) ((double) label_text_size * base_text_size);
    return (int) label_text_size;
}

void MySlider::resized()
{
    const int hL = label_row_height();
    // These properties are set before the base resized(), which asks the look-and-feel for the
    // slider's layout.
    getProperties().set(laf_keys::label_row, has_label && label != nullptr && label_shown && label->orientation != 1);
    getProperties().set(laf_keys::combo_row, has_combo && combo != nullptr);
    getProperties().set(laf_keys::label_text_size, hL);
    juce::Slider::resized();
    const int W = label_width == -1 ? getWidth() : label_width;
    const int H = getSliderStyle() == juce::Slider::LinearBarVertical ? getHeight() : hL;
    if (label != nullptr)
    {
        if (label->orientation == 1)
            label->setBounds(0, 0, H + label_row_pad, getHeight());
        else
            label->setBounds((int) (W * label_inset), 0, (int) (W * label_span), H + label_row_pad);
    }
    // The combo starts where a horizontal caption ends. With a row height of 15 and both present,
    // the caption is 17 high and the combo runs from 17 to 37, the bottom edge top_rows_height()
    // then reports.
    if (combo != nullptr && has_combo)
        combo->setBounds((int) (W * label_inset), label != nullptr ? hL + label_row_pad : 0,
                         (int) (W * label_span), H + combo_row_pad);
}

//==============================================================================
bool MySlider::keyPressed(const juce::KeyPress& key)
{
    // Returning false leaves the arrow keys unhandled, so JUCE offers them to the parent
    // components and the value does not move.
    for (int code : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::leftKey,
                      juce::KeyPress::rightKey })
        if (key.isKeyCode(code))
            return false;
    return juce::Slider::keyPressed(key);
}

void MySlider::mouseDown(const juce::MouseEvent& e)
{
    const auto mods = e.mods;
    if (is_map_request(e))
    {
        if (right_click_callback)
        {
            right_click_callback();
            return;
        }
        if (ci_can_map())
        {
            show_map_rhm();
            return;
        }
    }
    // A right-click opens the menu or nothing: it never moves the value.
    if (param != nullptr && mods.isPopupMenu())
        return;
    // An option press replaces the normal one and never moves the value. The shift option comes
    // first, then the first option in the list whose button value is 1. With none active the press
    // goes on below.
    if (!options.isEmpty() && long_press_listener != nullptr)
        if (auto* a = get_app())
            if (auto* state = a->get_app_state())
            {
                if (mods.isShiftDown() && shift_option.isNotEmpty())
                {
                    long_press_listener->option_button_clicked(this, shift_option);
                    return;
                }
                for (const auto& o : options)
                    if (state->get_option_button_val(o) == 1)
                    {
                        long_press_listener->option_button_clicked(this, o);
                        return;
                    }
            }
    if (mods.isLeftButtonDown())
    {
        if (param != nullptr)
        {
            // Marks the parameter as being written from the press on; mouseUp() swaps the two
            // flags.
            param->host_writing = true;
            param->host_written = false;
            if (mapping_target != nullptr)
            {
                if (mapping_mode == nep_app::Mapping_Interface::mapping_assign)
                    mapping_target->control_selected(this, nep_app::Mapping_Interface::mapping_cancel, 0, 0);
                else if (mapping_mode == mode_select_3 || param->may_vary)
                    toggle_mapping_selection();
                return;
            }
        }
        else if (mapping_target != nullptr)
        {
            if (mapping_mode == mode_pick_slider)
            {
                // Reported only when the pick moves to another slider. Unlike the other mapping
                // modes this one does not return, so the press can still drag the value.
                if (m_p_last_selected != this)
                {
                    m_p_last_selected = this;
                    mapping_target->control_selected(
                        this, (nep_app::Mapping_Interface::MappingMode) mode_pick_slider, 0, 0);
                }
            }
            else if (mapping_mode == nep_app::Mapping_Interface::mapping_assign)
            {
                mapping_target->control_selected(this, nep_app::Mapping_Interface::mapping_cancel, 0, 0);
                return;
            }
            else
            {
                toggle_mapping_selection();
                return;
            }
        }
    }
    arm_long_press();
    juce::Slider::mouseDown(e);
    // Off the tablet form, a shift press makes the value after the press the new resting value, to
    // which mouseUp() then returns.
    if (!nep_app::AppState::m_tablet && reset_on_release &&
        juce::ModifierKeys::getCurrentModifiers().isShiftDown())
        reset_value = (int) getValue();
}

void MySlider::mouseDrag(const juce::MouseEvent& e)
{
    // On touch forms the first drag ends the wait for a long press. If the long press has already
    // happened, the drag is ignored and the value stays.
    if (is_touch_form() && mapping_target == nullptr && long_press_armed())
    {
        if (long_press_happened)
            return;
        cancel_long_press();
        if (long_press_happened)
            return;
    }
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return;
    if (param != nullptr && e.mods.isPopupMenu())
        return;
    juce::Slider::mouseDrag(e);
}

void MySlider::mouseUp(const juce::MouseEvent& e)
{
    if (long_press_armed())
    {
        if (long_press_happened)
            return;
        cancel_long_press();
        if (long_press_happened)
            return;
    }
    if (param != nullptr && e.mods.isPopupMenu())
        return;
    if (param != nullptr)
    {
        param->host_writing = false;
        param->host_written = true;
    }
    juce::Slider::mouseUp(e);
    if (reset_on_release)
    {
        // The value at release is saved before it is overwritten. With a reset value of 64 and a
        // release at 90, released_value is 90 and the slider goes back to 64, telling its
        // listeners before this returns.
        released_value = (int) getValue();
        setValue(reset_value, juce::sendNotificationSync);
    }
}

void MySlider::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (param != nullptr)
    {
        param->host_writing = true;
        param->host_written = true;
    }
    // During a mapping a double click must not reset the value, so the base class does not see it.
    if (mapping_target != nullptr)
        return;
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return;
    juce::Slider::mouseDoubleClick(e);
}

void MySlider::ci_set_value(int value, bool notify)
{
    // With a combo the change is sent even when notify is false, because JUCE calls
    // valueChanged(), which moves the combo, only for a notifying change. Listeners hear it as
    // well.
    setValue(value, notify || has_combo ? juce::sendNotificationSync : juce::dontSendNotification);
}

void MySlider::ci_set_double_click(bool enable, double value)
{
    // The modifier also lets a single click with alt held return the slider to this value.
    setDoubleClickReturnValue(enable, value, juce::ModifierKeys::altModifier);
}
} // namespace nep_gui
