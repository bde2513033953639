/*
 * Puts a caption and a control in one cell and paints the extras around them: a frame, a fading
 * ping outline, a dirty tint and the corner that shows macro and modulation mappings.
 * set_has_label stores the caption's settings and resized splits the cell from them, so a change
 * to those settings has to end in a layout. The corner's hover flags live on the wrapped
 * UIControl: the mouse methods set them and painting reads them. mapping_corner gives painting and
 * mouse handling the same view of what can be mapped.
 */
#include "gui/panels/LabeledControl.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "app/Clock.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/panels/UIComponent_Section.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
LabeledControl::LabeledControl(const juce::String& name) : UIComponent_Base(nullptr, name)
{
    m_label.setName(name);
    addChildComponent(m_label);
}

LabeledControl::~LabeledControl()
{
    stopTimer();
}

void LabeledControl::set_has_label(bool has_label, Pos pos, int label_width, int label_size, int font_height,
                                   int colour_index, const juce::String& short_text)
{
    m_pos = pos;
    m_label_width = label_width;
    m_colour_index = colour_index;
    m_has_label = m_label_visible = has_label;
    m_label.setVisible(has_label);
    if (pos == Pos::left_vertical)
        m_vertical_caption = true;

    if (has_label)
    {
        // With a font height of 12 and no label size, the label size becomes 12 too; an explicit
        // size is kept.
        if (font_height != -1)
        {
            m_font_height = font_height;
            if (label_size == -1)
                label_size = font_height;
        }
        if (label_size != -1)
            m_label_size = label_size;
        m_label.setJustificationType(m_justification);
        if (colour_index == -1)
            m_label.setColour(juce::Label::textColourId, juce::Colours::white);
        else
            apply_caption_colour();
        // The component name is the starting text; caption_by_label may replace it, so it has to
        // run after this.
        m_label.setText(getName(), juce::dontSendNotification);
        m_label.setFont(juce::Font(panel_rules::limited_font_height((float) m_font_height)));
        // Clicks pass through the caption to this component, whose mouse methods need them for the
        // mapping corner.
        m_label.setInterceptsMouseClicks(false, false);
        if (short_text.isNotEmpty())
            m_short_text = short_text;
    }
    resized();
}

void LabeledControl::apply_caption_colour()
{
    if (m_colour_index == -1)
        return;
    // Without an application or state the colour stays as it is; lookAndFeelChanged tries again
    // later.
    if (auto* app = get_app())
        if (auto* state = app->get_app_state())
            m_label.setColour(juce::Label::textColourId,
                              panel_rules::palette_entry(state->get_colours().list, m_colour_index));
}

void LabeledControl::set_label_visible(bool visible)
{
    m_label_visible = visible;
    m_label.setVisible(visible);
    resized();
}

void LabeledControl::ping()
{
    // A ping during a fade starts again from full level.
    m_ping_level = 1.0f;
    repaint();
    startTimer(ping_interval_ms);
}

void LabeledControl::set_label_colour(juce::Colour colour)
{
    // The frame keeps this colour, but a caption with a palette index goes back to its palette
    // entry when lookAndFeelChanged next applies it.
    m_label.setColour(juce::Label::textColourId, colour);
    m_frame_colour = colour;
}

void LabeledControl::timerCallback()
{
    bool ended = false;
    m_ping_level = panel_rules::next_ping_level(m_ping_level, ended);
    if (ended)
        stopTimer();
    repaint();
}

void LabeledControl::lookAndFeelChanged()
{
    apply_caption_colour();
}

void LabeledControl::paint(juce::Graphics& g)
{
    if (m_show_frame)
    {
        // A disabled control gets half the opacity: 255 becomes 128. The cast picks the byte
        // overload of withAlpha, not the float one that takes 0 to 1.
        auto colour = m_frame_colour;
        if (!isEnabled())
            colour = colour.withAlpha((juce::uint8) juce::roundToInt(colour.getAlpha() / 2.0f));
        g.setColour(colour);
        g.drawRect(getLocalBounds().toFloat(), 1.0f);
    }
    paint_mapping_corner(g);
}

LabeledControl::Mapping_Corner LabeledControl::mapping_corner()
{
    Mapping_Corner c;
    // part is filled in even when the gate stays shut, so a caller that needs just the control can
    // test part alone.
    c.part = dynamic_cast<UIControl*>(get_control());
    auto* p = c.part != nullptr ? c.part->param : nullptr;
    if (p == nullptr || p->owner == nullptr || findParentComponentOfClass<User_Layout_Marker>() != nullptr)
        return c;
    c.gate = true;
    c.has_macros = !p->owner->macro_dest_map.empty();
    const auto mods = p->owner->mod_dest_maps.find(0);
    c.has_mods = mods != p->owner->mod_dest_maps.end() && !mods->second.empty();
    return c;
}

void LabeledControl::paint_mapping_corner(juce::Graphics& g)
{
    // An open gate proves that part and its param are not null, which is why both are used below
    // without a test.
    const auto [part, gate, has_macros, has_mods] = mapping_corner();
    if (!gate)
        return;
    auto* app = part->get_app();
    auto* state = app != nullptr ? app->get_app_state() : nullptr;
    const auto* p = part->param;
    if (state == nullptr || !state->get_switch("has_extended_macro_mod_map") ||
        !state->get_setting_bool("show_macro_mod_map", false) ||
        (p->macro_dest_index == -1 && p->mod_dest_index == -1) || (!has_macros && !has_mods))
        return;
    // The mapped flags are refreshed before they are passed on, and after the tests above, so a
    // corner that is switched off skips the work.
    part->update_mapping_status(false);
    const auto corner = panel_rules::mapping_corner(
        has_macros, has_mods, p->macro_dest_index, p->mod_dest_index, part->mapped_to_macro,
        part->mapped_to_mod, part->macro_indicator_hot, part->mod_indicator_hot);
    if (corner.macro_shown)
    {
        g.setColour(corner.macro_colour);
        g.fillRect(corner.macro);
    }
    if (corner.mod_shown)
    {
        g.setColour(corner.mod_colour);
        g.fillRect(corner.mod);
    }
}

void LabeledControl::mouseMove(const juce::MouseEvent& e)
{
    const auto [part, gate, has_macros, has_mods] = mapping_corner();
    if (part == nullptr)
        return;
    const auto at = e.getPosition();
    part->macro_indicator_hot = gate && panel_rules::in_macro_corner(at, has_macros);
    part->mod_indicator_hot = part->is_in_mod_indicator(at);
    repaint_corner();
}

void LabeledControl::repaint_corner()
{
    // At most 8 by 16 pixels, cut to the component: one 5 wide and 30 high repaints 5 by 16.
    if (getWidth() > 0 && getHeight() > 0)
        repaint(0, 0, juce::jmin(getWidth(), 8), juce::jmin(getHeight(), 16));
}

void LabeledControl::mouseDown(const juce::MouseEvent& e)
{
    const auto corner = mapping_corner();
    auto* part = corner.part;
    if (part == nullptr)
        return;
    const bool gate = corner.gate, has_macros = corner.has_macros;
    const auto at = e.getPosition();
    auto* p = part->param;
    // Uses the listener and p unchecked, so the branches below must vouch for both before calling
    // it; the macro branch relies on the gate for p.
    auto show = [&](bool mod) {
        const auto info = part->listener->uic_get_mapped_info(p);
        auto menu = mod ? build_mapped_slots_menu(info.mod_slot_names, info.mod_slot_params, p)
                        : build_mapped_slots_menu(info.macro_slot_names, info.macro_slot_params, p);
        // The parameter record carries no modulation map id: every mod slot is in map 0.
        Mapped_Slots_Context context{ this, part->listener, mod, 0 };
        // The call returns before a choice is made, so the context is captured by value rather
        // than by reference to this method's locals.
        menu.showMenuAsync(juce::PopupMenu::Options(),
                           [context](int r) { handle_mapped_slots_result(r, context); });
    };
    if (part->mapped_to_macro && gate && has_macros && panel_rules::in_macro_corner(at, true))
    {
        if (part->listener != nullptr && p->macro_dest_index != -1)
            show(false);
        part->macro_indicator_hot = false;
        repaint_corner();
    }
    else if (part->mapped_to_mod && part->is_in_mod_indicator(at))
    {
        if (p != nullptr && part->listener != nullptr && p->mod_dest_index != -1)
            show(true);
        part->mod_indicator_hot = false;
        repaint_corner();
    }
}

void LabeledControl::do_mapping_status_update(bool notify_main_gui)
{
    // Read when the delayed call fires, so the latest request decides for those still waiting.
    m_notify_main_gui = notify_main_gui;
    // The component may be deleted during the delay; the safe pointer is then null and nothing is
    // done.
    nep_app::Clock::get().call_after(mapping_refresh_ms, [safe = juce::Component::SafePointer<LabeledControl>(this)] {
        if (safe == nullptr)
            return;
        if (auto* part = dynamic_cast<UIControl*>(safe->get_control()))
            part->update_mapping_status(true);
        if (!safe->m_notify_main_gui)
            return;
        // The window is found by name among the parents; a control outside it sends nothing. The
        // command is posted, so it runs after this callback.
        for (auto* c = safe->getParentComponent(); c != nullptr; c = c->getParentComponent())
            if (c->getName() == MainGUI_Base::component_name)
            {
                c->postCommandMessage(MainGUI_Base::cmd_update_envelope);
                return;
            }
    });
}

// Drawn over the children, since the control could otherwise cover the outline.
void LabeledControl::paintOverChildren(juce::Graphics& g)
{
    if (m_ping_level <= 0.0f)
        return;
    g.setColour(juce::Colours::white.withAlpha((juce::uint8) panel_rules::ping_alpha(m_ping_level)));
    g.drawRect(getLocalBounds().toFloat(), 1.0f);
}

void LabeledControl::resized()
{
    const auto layout = panel_rules::caption_layout(m_pos, m_has_label && m_label_visible, getWidth(),
                                                    getHeight(), m_label_width, (int) m_label_size);
    if (m_has_label && m_label_visible)
    {
        m_label.setBounds(layout.caption);
        fit_caption();
    }
    if (auto* control = get_control())
        control->setBounds(layout.control);
}

void LabeledControl::fit_caption()
{
    // A caption squeezed by a small cell gets a smaller font rather than being cut or running
    // into the control below it.
    if (m_vertical_caption)
        return;
    // Starts from the full font, not the current one, so a caption shrunk earlier can grow back in
    // a larger cell.
    const auto wanted = juce::Font(panel_rules::limited_font_height((float) m_font_height));
    const auto area = m_label.getBorderSize().subtractedFrom(m_label.getLocalBounds());
    const float h = panel_rules::fitted_caption_height(wanted.getHeight(), wanted.getStringWidthFloat(m_label.getText()),
                                                       area.getWidth(), area.getHeight(), min_caption_height);
    // The tolerance skips font changes too small to matter, such as 12 to 12.005.
    if (std::abs(m_label.getFont().getHeight() - h) > 0.01f)
        m_label.setFont(wanted.withHeight(h));
}

void LabeledControl::handleCommandMessage(int id)
{
    m_label.setColour(juce::Label::backgroundColourId,
                      id != command_clean ? juce::Colour(0x80800080) : juce::Colour(0x00000000));
}

void LabeledControl::show_dirty(bool dirty)
{
    const int command = dirty ? command_dirty : command_clean;
    // Components may be changed only on the message thread, so a call from another thread is
    // posted and takes effect later.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        handleCommandMessage(command);
    else
        postCommandMessage(command);
}

// The kinds ----------------------------------------------------------------------------------------

LabelSlider::LabelSlider(const juce::String& name, bool bipolar, juce::Slider::TextEntryBoxPosition text_box)
    : Labeled_Kind(name), m_slider(name, bipolar, nullptr, text_box)
{
    addAndMakeVisible(m_slider);
}

void LabelSlider::set_has_label(bool has_label, Pos pos, int label_width, int label_size, int font_height,
                                int colour_index, const juce::String& short_text)
{
    LabeledControl::set_has_label(has_label, pos, label_width, label_size, font_height, colour_index,
                                  short_text);
    // A vertical bar slider counts as having a vertical caption, which makes fit_caption leave the
    // font alone in later layouts.
    if (m_slider.getSliderStyle() == juce::Slider::LinearBarVertical)
        m_vertical_caption = true;
}

LabelNoteSlider::LabelNoteSlider(const juce::String& name, int octave_offset)
    : Labeled_Kind(name), m_note_slider(name, octave_offset)
{
    addAndMakeVisible(m_note_slider);
}

void LabelNoteSlider::set_has_label(bool has_label, Pos pos, int label_width, int label_size, int font_height,
                                    int colour_index, const juce::String& short_text)
{
    LabeledControl::set_has_label(has_label, pos, label_width, label_size, font_height, colour_index,
                                  short_text);
    // The slider's style is known here and not in the base, so the vertical caption rule of
    // LabelSlider is applied again.
    if (m_note_slider.getSliderStyle() == juce::Slider::LinearBarVertical)
        m_vertical_caption = true;
}

LabelMultiCombo::LabelMultiCombo(const juce::String& name) : Labeled_Kind(name), m_combo(name)
{
    addAndMakeVisible(m_combo);
}

void caption_by_label(UIComponent_Section& s)
{
    // Controls and parameters pair up by index, so the shorter list sets the limit; a null
    // parameter or a control of another kind is skipped without shifting the pairs.
    const int n = juce::jmin(s.m_section_controls.size(), s.m_params.size());
    for (int i = 0; i < n; ++i)
        if (auto* labelled = dynamic_cast<LabeledControl*>(s.m_section_controls[i]))
            if (auto* p = s.m_params[i])
            {
                auto text = p->label;
                if (text.isEmpty())
                {
                    // A name such as osc/cutoff gives Cutoff; without a slash the whole name is
                    // used.
                    const auto last = p->get_name().fromLastOccurrenceOf("/", false, false);
                    text = last.substring(0, 1).toUpperCase() + last.substring(1);
                }
                labelled->m_label.setText(text, juce::dontSendNotification);
            }
}
} // namespace nep_gui
