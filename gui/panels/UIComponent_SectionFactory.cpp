/*
 * Builds a section's controls from a list of parameters. set_parameters drops the old controls,
 * then has make_control create a widget by kind and wire_control hand it the application, the
 * listening window and its parameter. Slot i of m_section_controls stands for entry i of the list,
 * so an entry that yields no control still takes a null slot. Ordinary controls are then
 * registered with add_control_component, while radios register themselves inside make_control.
 * Performance copies of sliders, toggles and radios share the value of the control the parameter
 * already holds, so that control has to exist before its copy is made.
 */
#include "gui/panels/UIComponent_Section.h"

#include "app/AppState.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/Radio.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
namespace
{
/** Captions show a parameter without a controller number in square brackets. */
constexpr bool bracket_names = true;
// Used for a multi combo when neither the parameter nor the window gives a size.
constexpr int default_combo_font_height = 15;
constexpr int popup_hide_ms = 2000;
// Opaque, so a lit radio button can be told from the others even when no colour is set anywhere.
constexpr juce::uint32 radio_default_on = 0xFF808080;
// Added to the label font to get the caption height: a font of 14 gives 18.
constexpr int radio_caption_pad = 4;

// Where the parameter record keeps the attributes the factory reads.
juce::String short_name(const nep_midi::Parameter& p)
{
    return p.short_name.isNotEmpty() ? p.short_name : p.display_name;
}
bool bipolar(const nep_midi::Parameter& p)
{
    // -1 stands for "no centre"; a centre of 0 still counts as bipolar.
    return p.centre != -1;
}
int caption_height(const nep_midi::Parameter& p)
{
    return p.caption_height;
}
int grid_columns(const nep_midi::Parameter& p)
{
    // Zero or less means no column count is given, and grid_options then uses one column.
    return p.grid_cells[0];
}
int grid_rows_of(const nep_midi::Parameter& p)
{
    return p.grid_cells[1];
}
int combo_width(const nep_midi::Parameter& p)
{
    return p.caption_width;
}
int combo_font_height(const nep_midi::Parameter& p)
{
    // -1 means the parameter has no size of its own.
    return p.caption_text_size;
}
juce::StringArray value_names(const nep_midi::Parameter& p)
{
    return p.value_texts;
}
juce::Colour toggle_colour(const nep_midi::Parameter& p)
{
    return p.colour;
}
juce::Colour radio_colour(const nep_midi::Parameter& p)
{
    // Radios read the second colour, toggles the first, so changing one does not affect the other.
    return p.colour2;
}
/** The grid a value set opens in: the parameter's columns and rows, else one column and as many
    rows as the values need. */
SelectionComponent::Options grid_options(const nep_midi::Parameter& p, int font_height)
{
    SelectionComponent::Options o;
    // An empty value list counts as one value, so the grid keeps at least one cell.
    const int count = juce::jmax(1, p.value_texts.size());
    o.columns = grid_columns(p) > 0 ? grid_columns(p) : 1;
    o.rows = grid_rows_of(p) > 0 ? grid_rows_of(p) : panel_rules::grid_rows(count, o.columns);
    // A size of 0 or -1 leaves the font size that Options starts with.
    if (font_height > 0)
        o.font_size = font_height;
    return o;
}
bool has_controller(const nep_midi::Parameter& p)
{
    // Each of the three numbers uses -1 for "none"; one that is set is enough to keep the caption
    // free of brackets.
    return p.cc != -1 || p.nrpn != -1 || p.ctrl_alt != -1;
}

juce::Slider::SliderStyle style_of(Control_Kind kind)
{
    switch (kind)
    {
    case Control_Kind::vertical_slider:
        return juce::Slider::LinearVertical;
    case Control_Kind::horizontal_combo:
    case Control_Kind::horizontal_slider:
        return juce::Slider::LinearHorizontal;
    // Rotary knobs, knobs with a value list and note sliders all end up here.
    default:
        return juce::Slider::RotaryVerticalDrag;
    }
}

void set_up_inner_slider(MySlider& s, Control_Kind kind, bool popup, const nep_midi::Parameter& p)
{
    s.setSliderStyle(style_of(kind));
    s.setTextBoxStyle(juce::Slider::NoTextBox, false, 80, 20);
    // The bubble follows one flag for both dragging and hovering. The null parent lets it open as
    // a window of its own, so the section does not cut it off.
    s.setPopupDisplayEnabled(popup, popup, nullptr, popup_hide_ms);
    s.display_kind = p.display_mode;
    s.display_min = p.display_a;
    s.display_max = p.display_b;
}
/** A performance copy of a labelled slider: not mappable, named apart, and moving together with
    the slider the parameter is bound to. */
void share_with_bound(const nep_midi::Parameter& p, LabelSlider& copy)
{
    copy.m_slider.can_map = false;
    copy.m_slider.setName(copy.m_slider.getName() + " (perf)");
    // Unbound, the copy takes the parameter's range here, or the shared value would be clamped
    // to the slider's own.
    copy.m_slider.setRange((double) p.min, (double) p.max, 1.0);
    // A null control, or one of another widget type, fails the cast, and the copy then keeps a
    // value of its own.
    if (auto* bound = dynamic_cast<LabelSlider*>(p.control))
    {
        // The copy takes the current value silently, then referTo makes both sliders use one Value
        // object, so that moving either one moves the other.
        copy.m_slider.setValue(bound->m_slider.getValue(), juce::dontSendNotification);
        copy.m_slider.getValueObject().referTo(bound->m_slider.getValueObject());
    }
}
} // namespace

// Looks in three steps, each tried only if the one before found nothing: the prefix as given, the
// prefix without its closing slash ("osc/1/" becomes "osc/1"), and last a scan for names that
// start with the prefix as given. The scan skips null entries.
juce::Array<nep_midi::Parameter*> UIComponent_Section::parameters_for_prefix(nep_midi::Parameters& params,
                                                                             const juce::String& prefix)
{
    auto list = params.get_parameters_for_prefix(prefix);
    if (list.isEmpty() && prefix.endsWith("/") && prefix.length() > 1)
        list = params.get_parameters_for_prefix(prefix.dropLastCharacters(1));
    if (list.isEmpty())
        for (auto& p : params.get_params())
            if (p != nullptr && p->name.startsWith(prefix))
                list.add(p.get());
    return list;
}

int UIComponent_Section::set_parameters(nep_midi::Parameters& params, const juce::String& prefix, bool, bool)
{
    return set_parameters(parameters_for_prefix(params, prefix), false, false, false);
}

// Returns the number of controls made. Null parameters and unknown kinds are not counted, so the
// result can be smaller than the number of slots.
int UIComponent_Section::set_parameters(const juce::Array<nep_midi::Parameter*>& params, bool perf,
                                        bool with_app_name, bool)
{
    get_main_gui();
    // Bindings are released while the old controls still exist; the loop below then removes the
    // controls from the back, which keeps the remaining indices valid.
    release_bindings();
    for (int i = m_section_controls.size(); --i >= 0;)
        m_section_controls.remove(i);
    // is_dirty walks this list rather than the controls, so a parameter whose slot is empty still
    // counts for the dirty mark.
    m_params = params;

    auto* proc = get_midi_proc();
    // Bubbles are for the case where values are shown on demand. With values shown permanently, or
    // without a processor, there are none, and a parameter with its own value box is left out
    // further down.
    const bool popups = proc != nullptr && proc->is_show_val() && !proc->is_show_vals();

    int count = 0;
    for (auto* p : params)
    {
        if (p == nullptr)
        {
            // A gap in the list keeps its slot, which place_grid turns into an empty cell.
            m_section_controls.add(nullptr);
            continue;
        }
        // Negative numbers are refused as well, so the cast to Control_Kind in make_control is
        // given a number in range.
        if (!juce::isPositiveAndBelow(p->control_type, num_control_kinds))
        {
            // Control i stays parameter i: an unknown kind keeps an empty slot.
            m_section_controls.add(nullptr);
            continue;
        }
        auto* control = make_control(*p, perf, with_app_name, popups && !p->show_value_box);
        wire_control(*control, *p);
        // The control itself does not ask for the keyboard focus, which leaves key presses to the
        // section's keyPressed.
        control->setWantsKeyboardFocus(false);
        m_section_controls.add(control);
        // A radio has already called add_control_component in make_control, and a performance copy
        // follows the bound control instead, so neither is registered here.
        const bool radio = dynamic_cast<Radio*>(control) != nullptr;
        if (!radio && !perf)
            add_control_component(control, p->name, -1, p->ch_slot);
        // Has to come after make_control, which makes the controls it adds visible.
        if (p->hidden)
            control->setVisible(false);
        // The dirty mark follows every change, from the mouse and from MIDI.
        p->set_value_updated_callback(this, dirty_watch_id, false);
        ++count;
    }
    for (auto* b : { &m_ab_button, &m_rand_button, &m_init_button, &m_reset_button, &m_opt_button })
        b->m_font_size = get_button_font_size();
    return count;
}

// The one place where a control gets what it asks its surroundings for: the application, the
// main window as its mapping listener, its parameter, and a host for its combo's grid.
void UIComponent_Section::wire_control(juce::Component& control, nep_midi::Parameter& p)
{
    auto* window = get_main_gui();
    auto* app = get_app();
    // A null pointer, or a component that is not a UIControl, fails the cast and is passed over,
    // so callers need not check first.
    auto wire = [&](juce::Component* c) {
        if (auto* part = dynamic_cast<UIControl*>(c))
        {
            part->app = app;
            part->listener = window;
            part->set_param(&p);
        }
    };
    wire(&control);
    auto* inner = &control;
    // For a labelled control both the frame and the widget inside it are wired, since either may
    // receive the mouse.
    if (auto* labelled = dynamic_cast<LabeledControl*>(&control))
    {
        inner = labelled->get_control();
        wire(inner);
    }
    // The combo is either the inner widget itself or the value list that a slider carries; a
    // slider without a list leaves it null and no grid is hosted.
    MultiCombo* combo = dynamic_cast<MultiCombo*>(inner);
    if (auto* slider = dynamic_cast<MySlider*>(inner))
        if ((combo = slider->get_combo()) != nullptr)
            wire(combo); // a right-click on a knob's value list opens the knob's menu
    if (combo != nullptr)
        host_combo_grid(*combo);
}

void UIComponent_Section::host_combo_grid(MultiCombo& combo)
{
    // The grid opens over the whole window, so that it is never cut at the section's edge.
    juce::Component* host = get_main_gui();
    // Without a main window the section hosts the grid itself, and the grid is then limited to the
    // section's bounds.
    if (host == nullptr)
        host = this;
    auto& grid = combo.grid_component();
    // A grid already under the right host is left there, so calling this again does no harm to its
    // place among the children.
    if (grid.getParentComponent() != host)
    {
        if (auto* old = grid.getParentComponent())
            old->removeChildComponent(&grid);
        // addChildComponent does not show the grid, so it stays closed until something opens it.
        host->addChildComponent(grid);
    }
    combo.owner = this;
    combo.grid_host = host;
}

// Every control the factory makes is created here, by kind.
juce::Component* UIComponent_Section::make_control(nep_midi::Parameter& p, bool perf, bool with_app_name,
                                                   bool popup)
{
    auto* state = get_app_state();
    auto* window = get_main_gui();
    const auto palette = state != nullptr ? state->get_colours().list : juce::Array<juce::Colour>();

    // With the application name, "Syn" and "Cutoff" give "Syn-Cutoff", and "[Syn-Cutoff]" when
    // brackets apply. Otherwise a performance copy shows the full display name and a normal
    // control the short one.
    juce::String name;
    if (with_app_name && state != nullptr)
        name = state->get_short_app_display_name(false) + "-" + p.display_name;
    else
        name = perf ? p.display_name : short_name(p);
    if (bracket_names && p.bracket_if_no_cc && !has_controller(p))
        name = "[" + name + "]";
    const int font = m_label_font_size;
    // A caption with the application name gets room for two lines of text: a font of 14 gives 30.
    const int height = with_app_name ? 2 * font + 2 : caption_height(p);
    // Captions of performance copies and of sections that colour their labels take the
    // parameter's palette entry; the others are white.
    const int colour_index = perf || m_colour_labels ? p.colour_index : -1;
    const auto short_text = p.label;
    const auto kind = (Control_Kind) p.control_type;

    auto caption = [&](LabeledControl& c, int label_width, int colour) {
        if (p.show_label)
            c.set_has_label(true, LabeledControl::Pos::top, label_width, height, font, colour, short_text);
    };

    switch (kind)
    {
    case Control_Kind::rotary:
    case Control_Kind::vertical_slider:
    case Control_Kind::horizontal_slider: {
        auto* c = new LabelSlider(name, bipolar(p), juce::Slider::NoTextBox);
        set_up_inner_slider(c->m_slider, kind, popup, p);
        addAndMakeVisible(c);
        caption(*c, -1, colour_index);
        // Only the rotary kind takes the parameter's display names as value texts; the linear
        // kinds do not.
        if (kind == Control_Kind::rotary)
            c->m_slider.value_names = p.display_names;
        c->m_slider.set_param(&p);
        c->m_slider.addListener(this);
        if (perf)
            share_with_bound(p, *c);
        return c;
    }
    case Control_Kind::rotary_combo:
    // A slider with a value list attached. No bubble is requested, and a font height of -1 is
    // passed on when the window sets no global size, which leaves the grid its own default.
    case Control_Kind::horizontal_combo: {
        auto* c = new LabelSlider(name, bipolar(p), juce::Slider::NoTextBox);
        set_up_inner_slider(c->m_slider, kind, false, p);
        caption(*c, -1, colour_index);
        int font_height = -1;
        if (window != nullptr && window->get_global_combo_font_size() != -1)
        {
            font_height = window->get_global_combo_font_size();
            c->m_slider.getProperties().set("font_size", font_height);
        }
        c->m_slider.set_has_combo(this, value_names(p), grid_options(p, font_height), true, combo_width(p),
                                  font_height, -1);
        c->m_slider.set_param(&p);
        c->m_slider.addListener(this);
        addAndMakeVisible(c);
        if (perf)
            share_with_bound(p, *c);
        return c;
    }
    case Control_Kind::multi_combo: {
        auto* c = new LabelMultiCombo(name);
        c->m_combo.set_param(&p);
        // The window's global size wins over the parameter's own: 12 with a global 18 gives 18, 12
        // without a global size stays 12, and with neither the result is 15.
        int font_height = combo_font_height(p) == -1 ? default_combo_font_height : combo_font_height(p);
        if (window != nullptr && window->get_global_combo_font_size() != -1)
        {
            font_height = window->get_global_combo_font_size();
            // add_cell reads this property to work out the cell height. It is set only for a
            // global size, so otherwise add_cell sees -1.
            c->m_combo.getProperties().set("font_size", font_height);
        }
        const auto& items = !p.value_texts.isEmpty() ? p.value_texts : p.value_map.shown_names();
        const auto options = grid_options(p, font_height);
        c->m_combo.init(options.columns, options.rows, items, options);
        // The first item is selected without notification, so building the control does not look
        // like a user's choice.
        c->m_combo.setSelectedId(c->m_combo.getItemId(0), juce::dontSendNotification);
        caption(*c, combo_width(p), -1);
        addAndMakeVisible(c);
        return c;
    }
    case Control_Kind::toggle: {
        auto* c = new MyTextButton(name, nullptr);
        c->set_toggle(true, p.extra_texts);
        if (p.extra_texts.isEmpty())
            c->setButtonText(name);
        if (window != nullptr)
            c->font_size = window->get_global_toggle_font_size();
        // An ARGB of 0 means that no colour was given. The window's colour is tried next and may
        // be 0 as well.
        auto colour = toggle_colour(p);
        if (colour.getARGB() == 0 && window != nullptr)
            colour = window->get_global_toggle_colour();
        set_on_colour(*c, colour);
        // Must follow set_on_colour, which also writes the text colour; with no colour to contrast
        // with, white replaces it.
        if (colour.getARGB() == 0)
            c->setColour(juce::TextButton::textColourOnId, juce::Colours::white);
        addAndMakeVisible(c);
        if (auto* bound = perf ? dynamic_cast<MyTextButton*>(p.control) : nullptr)
        {
            // As with sliders, the copy first takes the state silently and then shares the bound
            // button's Value.
            c->setToggleState(bound->getToggleState(), juce::dontSendNotification);
            c->getToggleStateValue().referTo(bound->getToggleStateValue());
        }
        return c;
    }
    case Control_Kind::radio: {
        auto* c = new Radio(name);
        const auto names = value_names(p);
        c->set_buttons(names);
        // A placement given by the parameter replaces the rows already in the radio. The sizes
        // become row weights only together with positions; without positions they are ignored.
        if (!p.radio.positions.isEmpty())
        {
            c->rows.clear();
            for (auto& row : p.radio.positions)
                c->rows.emplace_back(row.begin(), row.end());
            c->row_weights.assign(p.radio.sizes.begin(), p.radio.sizes.end());
        }
        const int font_size = window != nullptr ? window->get_global_radio_font_size() : -1;
        // The parameter's colour comes first, then the window's, then for a performance copy a
        // palette entry. If all fail, the buttons keep the grey set below.
        auto colour = radio_colour(p);
        if (colour.getARGB() == 0 && window != nullptr)
            colour = window->get_global_radio_colour();
        if (colour.getARGB() == 0 && perf)
            colour = panel_rules::palette_entry(palette, -1);
        for (auto* b : c->buttons)
        {
            // The font must be set on the buttons before measured_button_width runs after this
            // loop, or the widths would belong to another font.
            b->font_size = font_size;
            b->setColour(juce::TextButton::buttonOnColourId, juce::Colour(radio_default_on));
            // A transparent colour would hide which button is on.
            if (colour.getARGB() != 0)
            {
                b->saved_colour = colour;
                set_on_colour(*b, colour);
            }
        }
        // Every button gets the width of the widest text, measured in the buttons' font.
        c->widest_text = c->measured_button_width();
        c->ci_set_value(0, false);
        if (p.show_label)
        {
            c->caption_flag = true;
            c->caption.setFont(juce::Font((float) font));
            c->caption.setJustificationType(juce::Justification::centred);
            c->caption.setText(name, juce::dontSendNotification);
            c->caption_height = font + radio_caption_pad;
        }
        addAndMakeVisible(c);
        if (auto* bound = perf ? dynamic_cast<Radio*>(p.control) : nullptr)
            c->value_slider.getValueObject().referTo(bound->value_slider.getValueObject());
        // The radio binds itself, on its own channel.
        c->set_midi_ch(p.ch_slot);
        // The index is looked up by name, and param_index is stored only when the binding
        // succeeds. Without Parameters, or with an unknown name, the radio works but stays
        // unbound.
        if (auto* params = get_parameters())
            if (auto* q = params->get_param_(p.name))
                if (c->add_control_component(c, q->index, -1, 0))
                    c->param_index = q->index;
        return c;
    }
    case Control_Kind::text_label: {
        auto* c = new MyLabel(name, name, false, nullptr);
        // One click opens the editor, and text typed so far is kept when the focus moves
        // elsewhere.
        c->setEditable(true, false, false);
        c->addListener(this);
        addAndMakeVisible(c);
        return c;
    }
    case Control_Kind::note_slider: {
        auto* c = new LabelNoteSlider(name, 0);
        set_up_inner_slider(c->m_note_slider, kind, popup, p);
        caption(*c, -1, colour_index);
        c->m_note_slider.set_param(&p);
        c->m_note_slider.addListener(this);
        addAndMakeVisible(c);
        return c;
    }
    case Control_Kind::plain_slider:
        break;
    }
    // A plain slider is bound but never shown.
    return new MySlider(short_name(p), bipolar(p));
}

// Sets the lit background and the lit text together, so that the text stays readable on the chosen
// colour.
void UIComponent_Section::set_on_colour(juce::Button& button, juce::Colour colour)
{
    button.setColour(juce::TextButton::buttonOnColourId, colour);
    button.setColour(juce::TextButton::textColourOnId, panel_rules::contrast_colour(colour));
}
} // namespace nep_gui
