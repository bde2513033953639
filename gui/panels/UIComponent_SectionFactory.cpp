#include "gui/panels/UIComponent_Section.h"

#include "app/AppState.h"
#include "gui/main/MainGUI_Base.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
namespace
{
/** Captions show a parameter without a controller number in square brackets. */
constexpr bool bracket_names = true;
constexpr int default_combo_font_height = 15;
constexpr int popup_hide_ms = 2000;
constexpr int radio_button_pad = 15;

// Where the parameter record keeps the attributes the factory reads.
juce::String short_name(const nep_midi::Parameter& p)
{
    return p.short_name.isNotEmpty() ? p.short_name : p.display_name;
}
bool bipolar(const nep_midi::Parameter& p)
{
    return p.centre != -1;
}
int caption_height(const nep_midi::Parameter& p)
{
    return p.caption_height;
}
int grid_columns(const nep_midi::Parameter& p)
{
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
    return p.colour2;
}
bool has_controller(const nep_midi::Parameter& p)
{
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
    default:
        return juce::Slider::RotaryVerticalDrag;
    }
}

void set_up_inner_slider(Plain_Slider& s, Control_Kind kind, bool popup, const nep_midi::Parameter& p)
{
    s.setSliderStyle(style_of(kind));
    s.setTextBoxStyle(juce::Slider::NoTextBox, false, 80, 20);
    s.setPopupDisplayEnabled(popup, popup, nullptr, popup_hide_ms);
    s.m_display_kind = p.display_mode;
    s.m_display_a = p.display_a;
    s.m_display_b = p.display_b;
}
/** A performance copy of a labelled slider: not mappable, named apart, and moving together with
    the slider the parameter is bound to. */
void share_with_bound(const nep_midi::Parameter& p, LabelSlider& copy)
{
    copy.m_slider.m_can_map = false;
    copy.m_slider.setName(copy.m_slider.getName() + " (perf)");
    // Unbound, the copy takes the parameter's range here, or the shared value would be clamped
    // to the slider's own.
    copy.m_slider.setRange((double) p.min, (double) p.max, 1.0);
    if (auto* bound = dynamic_cast<LabelSlider*>(p.control))
    {
        copy.m_slider.setValue(bound->m_slider.getValue(), juce::dontSendNotification);
        copy.m_slider.getValueObject().referTo(bound->m_slider.getValueObject());
    }
}
} // namespace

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

int UIComponent_Section::set_parameters(const juce::Array<nep_midi::Parameter*>& params, bool perf,
                                        bool with_app_name, bool)
{
    get_main_gui();
    release_bindings();
    for (int i = m_section_controls.size(); --i >= 0;)
        m_section_controls.remove(i);
    m_params = params;

    auto* proc = get_midi_proc();
    const bool popups = proc != nullptr && proc->is_show_val() && !proc->is_show_vals();

    int count = 0;
    for (auto* p : params)
    {
        if (p == nullptr)
        {
            m_section_controls.add(nullptr);
            continue;
        }
        if (!juce::isPositiveAndBelow(p->control_type, num_control_kinds))
        {
            // Control i stays parameter i: an unknown kind keeps an empty slot.
            m_section_controls.add(nullptr);
            continue;
        }
        auto* control = make_control(*p, perf, with_app_name, popups && !p->show_value_box);
        control->setWantsKeyboardFocus(false);
        if (auto* plain = dynamic_cast<Plain_Control*>(control))
        {
            plain->m_owner = this;
            plain->set_param(p);
        }
        m_section_controls.add(control);
        const bool radio = dynamic_cast<Plain_Radio*>(control) != nullptr;
        if (!radio && !perf)
            add_control_component(control, p->name, -1, p->ch_slot);
        if (p->hidden)
            control->setVisible(false);
        ++count;
    }
    for (auto* b : { &m_ab_button, &m_rand_button, &m_init_button, &m_reset_button, &m_opt_button })
        b->m_font_size = get_button_font_size();
    return count;
}

// Every control the factory makes is created here, by kind.
juce::Component* UIComponent_Section::make_control(nep_midi::Parameter& p, bool perf, bool with_app_name,
                                                   bool popup)
{
    auto* state = get_app_state();
    auto* window = get_main_gui();
    const auto palette = state != nullptr ? state->get_colours().list : juce::Array<juce::Colour>();

    juce::String name;
    if (with_app_name && state != nullptr)
        name = state->get_short_app_display_name(false) + "-" + p.display_name;
    else
        name = perf ? p.display_name : short_name(p);
    if (bracket_names && p.bracket_if_no_cc && !has_controller(p))
        name = "[" + name + "]";
    const int font = m_label_font_size;
    const int height = with_app_name ? 2 * font + 2 : caption_height(p);
    // The parameter records carry no palette index, so captions stay white.
    const int colour_index = -1;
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
        auto* c = new LabelSlider(name, bipolar(p));
        set_up_inner_slider(c->m_slider, kind, popup, p);
        addAndMakeVisible(c);
        caption(*c, -1, colour_index);
        if (kind == Control_Kind::rotary)
            c->m_slider.m_value_texts = p.display_names;
        c->m_slider.set_param(&p);
        c->m_slider.addListener(this);
        if (perf)
            share_with_bound(p, *c);
        return c;
    }
    case Control_Kind::rotary_combo:
    case Control_Kind::horizontal_combo: {
        auto* c = new LabelSlider(name, bipolar(p));
        set_up_inner_slider(c->m_slider, kind, false, p);
        caption(*c, -1, colour_index);
        if (window != nullptr && window->get_global_combo_font_size() != -1)
            c->m_slider.getProperties().set("font_size", window->get_global_combo_font_size());
        c->m_slider.set_has_combo(value_names(p));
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
        const int columns = grid_columns(p) == -1 ? 1 : grid_columns(p);
        const int rows =
            grid_rows_of(p) == -1 ? panel_rules::grid_rows(value_names(p).size(), columns) : grid_rows_of(p);
        juce::ignoreUnused(rows);
        int font_height = combo_font_height(p) == -1 ? default_combo_font_height : combo_font_height(p);
        if (window != nullptr && window->get_global_combo_font_size() != -1)
        {
            font_height = window->get_global_combo_font_size();
            c->m_combo.getProperties().set("font_size", font_height);
        }
        if (!value_names(p).isEmpty())
            c->m_combo.addItemList(value_names(p), 1);
        else
            c->m_combo.addItemList(p.value_map.get_names(true), 1);
        c->m_combo.setSelectedId(c->m_combo.getItemId(0), juce::dontSendNotification);
        caption(*c, combo_width(p), -1);
        addAndMakeVisible(c);
        return c;
    }
    case Control_Kind::toggle: {
        auto* c = new Plain_Button(name);
        c->set_toggle(p.extra_texts);
        c->set_param(&p);
        if (window != nullptr)
            c->m_font_size = window->get_global_toggle_font_size();
        auto colour = toggle_colour(p);
        if (colour.getARGB() == 0 && window != nullptr)
            colour = window->get_global_toggle_colour();
        c->set_on_colour(colour);
        if (colour.getARGB() == 0)
            c->setColour(juce::TextButton::textColourOnId, juce::Colours::white);
        addAndMakeVisible(c);
        if (auto* bound = perf ? dynamic_cast<Plain_Button*>(p.control) : nullptr)
        {
            c->setToggleState(bound->getToggleState(), juce::dontSendNotification);
            c->getToggleStateValue().referTo(bound->getToggleStateValue());
        }
        return c;
    }
    case Control_Kind::radio: {
        auto* c = new Plain_Radio(name);
        const auto names = value_names(p);
        if (!p.radio.positions.isEmpty())
        {
            for (auto& row : p.radio.positions)
                c->m_rows.emplace_back(row.begin(), row.end());
            c->m_row_sizes.assign(p.radio.sizes.begin(), p.radio.sizes.end());
        }
        else
            c->m_rows.push_back(std::vector<float>((size_t) names.size(), 1.0f));
        const int font_size = window != nullptr ? window->get_global_radio_font_size() : -1;
        auto colour = radio_colour(p);
        if (colour.getARGB() == 0 && window != nullptr)
            colour = window->get_global_radio_colour();
        if (colour.getARGB() == 0 && perf)
            colour = panel_rules::palette_entry(palette, -1);
        for (auto& text : names)
        {
            c->add_button(text, font_size);
            c->m_buttons.getLast()->set_on_colour(colour);
        }
        if (p.show_label)
        {
            c->m_has_caption = true;
            c->m_caption.setFont(juce::Font((float) font));
            c->m_caption.setJustificationType(juce::Justification::centred);
            c->m_caption.setText(name, juce::dontSendNotification);
            c->m_caption.setVisible(true);
        }
        addAndMakeVisible(c);
        if (auto* bound = perf ? dynamic_cast<Plain_Radio*>(p.control) : nullptr)
            c->m_value_slider.getValueObject().referTo(bound->m_value_slider.getValueObject());
        // The radio binds itself, on its own channel.
        c->set_midi_ch(p.ch_slot);
        if (auto* params = get_parameters())
            if (auto* q = params->get_param_(p.name))
                if (c->add_control_component(c, q->index, -1, 0))
                    c->set_param(q);
        return c;
    }
    case Control_Kind::text_label: {
        auto* c = new Plain_Label(name);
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
    return new Plain_Slider(short_name(p), bipolar(p));
}
} // namespace nep_gui
