// A section's custom title buttons, the options overlay of the touch forms, the pop-up of named
// value slots and the randomise hook.
#include "gui/panels/UIComponent_Section.h"

#include "app/AppState.h"
#include "app/AudioAppState.h"
#include "gui/main/MainGUI_Base.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
namespace
{
const juce::Colour custom_button_colour{ 0xFF303030 };
const char* const tablet_perform_setting = "tablet_perform";

/** How an empty value slot shows in the Save popup: "[Slot 3]". */
const juce::String empty_slot_text = "Slot";
/** Popup size: 100 x 200 on the desktop, twice that on the touch forms. */
constexpr int popup_width = 100;
constexpr int popup_height = 200;
} // namespace

UIComponent_Section::Randomiser UIComponent_Section::m_randomiser;

// Randomising ----------------------------------------------------------------------------------------

void UIComponent_Section::do_rand(bool all)
{
    // Works only while a randomise panel has installed the shared hook and the section has a
    // collection; otherwise no value changes here. The section index and name filter limit what
    // the hook touches, and `all` is passed on unchanged.
    if (auto* params = get_parameters(); params != nullptr && m_randomiser)
        m_randomiser(*params, m_section, m_param_filter, all, true);
    // Runs even when nothing was randomised, so the dirty mark always reflects the current values.
    update_dirty_state(true, false);
}

// The title menu -----------------------------------------------------------------------------------

void UIComponent_Section::title_menu_chosen(int result)
{
    if (result == 0)
        return;
    // The menu ids share one number range: fixed entries lie below 100, custom buttons start
    // there. Result 102 becomes button index 2 and is reported as pressed with state true, while
    // result 5 goes to `process_menu` as Init. A new fixed id must therefore stay below
    // `custom_menu_base`.
    if (result >= custom_menu_base)
        custom_button_pressed(result - custom_menu_base, true);
    else
        process_menu(result);
}

// Custom buttons ---------------------------------------------------------------------------------

void UIComponent_Section::add_custom_menu_items()
{
    if (!m_vertical_label || m_custom_names.isEmpty())
        return;
    m_title_menu.addSeparator();
    // Empty names are skipped but still use up their index, so the ids stay aligned with
    // `m_custom_names`. Names "A", "", "B" give the items 100 and 102, and `title_menu_chosen`
    // turns 102 back into index 2.
    for (int i = 0; i < m_custom_names.size(); ++i)
        if (m_custom_names[i].isNotEmpty())
            m_title_menu.addItem(custom_menu_base + i, m_custom_names[i], true, false);
}

// Creates one button per name, owned by `m_custom_buttons`, so a button's position in the array is
// the index callers use. A button with an empty name is never added as a child; it only holds its
// place so that later indices don't shift.
void UIComponent_Section::add_custom_button(const juce::String& name)
{
    auto* button = m_custom_buttons.add(new MyTextButton(name, nullptr));
    button->setButtonText(name);
    button->setColour(juce::TextButton::buttonColourId, custom_button_colour);
    colour_custom_button(*button);
    button->font_size = get_button_font_size();
    button->addListener(this);
    button->setWantsKeyboardFocus(false);
    if (name.isNotEmpty())
    {
        addChildComponent(button);
        // On a touch form whose buttons are not in the title, the button stays hidden until
        // `show_mobile_options` lays it out and shows it.
        button->setVisible(custom_inline());
    }
    else
        button->setEnabled(false); // keeps its index, shows nothing
    if (!desktop())
        button->lr_indent = button->tb_indent = 1;
}

// Replaces the whole set. The old buttons are deleted by the clear, so pointers to them must not
// be kept. `m_custom_in_title` has to be set before the new buttons are added, because
// `custom_inline` reads it to decide whether each one starts visible.
void UIComponent_Section::set_custom_buttons(const juce::StringArray& names, bool relayout,
                                             const juce::Array<float>& widths, bool in_title, bool radio,
                                             int selected)
{
    for (auto* b : m_custom_buttons)
        b->removeListener(this);
    m_custom_buttons.clear();
    m_custom_widths.clear();
    m_custom_names.clear();
    m_custom_in_title = in_title;

    add_custom_buttons(names, relayout, widths);
    if (!radio)
        return;
    // With a vertical label the names went to the title menu: there are no buttons here.
    for (auto* b : m_custom_buttons)
    {
        b->setClickingTogglesState(true);
        b->setRadioGroupId(custom_radio_group);
        b->getProperties().set("page_button", true);
    }
    // A `selected` of -1 leaves no button on, and an index outside the array yields null, so it is
    // ignored too. The synchronous notification makes the listener run before this call returns,
    // by which time every button exists and is in the radio group.
    if (auto* b = selected != -1 ? m_custom_buttons[selected] : nullptr)
        b->setToggleState(true, juce::sendNotificationSync);
}

// Appends to the names and widths already there, so indices carry on: after three names the next
// one has index 3, and menu id 103 in strip mode. With a vertical label no buttons are made and
// `relayout` has no effect.
void UIComponent_Section::add_custom_buttons(const juce::StringArray& names, bool relayout,
                                             const juce::Array<float>& widths)
{
    m_custom_widths.addArray(widths);
    m_custom_names.addArray(names);
    if (m_vertical_label)
    {
        // Every name so far, each with the id of its own index.
        setup_label_menu();
        return;
    }
    for (auto& name : names)
        add_custom_button(name);
    if (relayout)
        draw_label();
}

void UIComponent_Section::custom_button_pressed(int index, bool state)
{
    // The section key goes along with the index because indices start at 0 in every section. A
    // section without an owner page ignores the press.
    if (m_synth_main != nullptr)
        m_synth_main->custom_button_pressed(m_section_key, index, state);
}

// The options overlay ------------------------------------------------------------------------------

void UIComponent_Section::show_mobile_options(bool show, bool global)
{
    // Each section answers only one kind of request: the long press passes false, so it opens the
    // overlay only where `m_global_mobile_options` is false.
    if (global != m_global_mobile_options)
        return;
    if (!m_ab_active)
    {
        if (show)
        {
            // Remembers which controls were enabled before locking them, so that hiding the
            // overlay doesn't enable a control that was disabled already. Null entries are not
            // stored: for controls A, null, B the list holds two flags.
            m_saved_enabled.clear();
            for (auto* c : m_section_controls)
                if (c != nullptr)
                {
                    m_saved_enabled.push_back(c->isEnabled());
                    c->setEnabled(false);
                }
        }
        else
        {
            size_t k = 0;
            for (auto* c : m_section_controls)
                if (c != nullptr)
                {
                    // `k` counts non-null controls only, matching how the flags were saved. A
                    // control without a saved flag, as when hiding comes with no earlier show, is
                    // enabled.
                    c->setEnabled(k >= m_saved_enabled.size() || m_saved_enabled[k]);
                    ++k;
                }
        }
    }

    const auto area = draw_label();
    const float m = m_mobile_layout == 2 ? 2.0f : (nep_app::AppState::m_phone ? 2.0f : 5.0f);
    auto* state = get_app_state();
    const bool perform = state != nullptr && state->get_setting_bool(tablet_perform_setting, false);

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    auto add = [&](juce::Component& c) { row.items.add(juce::FlexItem(c).withFlex(1.0f, 1.0f, 0.0f).withMargin(m)); };
    if (!m_custom_in_title)
        for (auto* b : m_custom_buttons)
        {
            add(*b);
            if (m_palette_index != -1 && state != nullptr)
                b->setColour(juce::TextButton::buttonColourId,
                             panel_rules::divide_rgb(
                                 panel_rules::palette_entry(state->get_colours().list, m_palette_index),
                                 1.0f + m_colour_dim));
            b->font_size = get_button_font_size();
            b->toFront(false);
            b->setVisible(show);
        }
    if (m_title_buttons && !m_ab_in_title && !perform)
        add(m_ab_button);
    if (!perform)
        add(m_rand_button);

    if (m_mobile_layout == 2 || (m_title_buttons && m_mobile_layout != 0))
        row.flexDirection = juce::FlexBox::Direction::column;
    juce::FlexBox whole;
    whole.flexDirection = juce::FlexBox::Direction::column;
    if (m_title_buttons || m_mobile_layout == 0 || m_mobile_layout == 2)
    {
        whole.items.add(juce::FlexItem(row).withFlex(1.0f));
        whole.performLayout(area);
    }
    else if (m_mobile_layout == 1)
    {
        // The empty second item takes an equal share, so the buttons fill only the upper half of
        // the body: 50 pixels of a body 100 high.
        whole.items.add(juce::FlexItem(row).withFlex(1.0f));
        whole.items.add(juce::FlexItem().withFlex(1.0f));
        whole.performLayout(area);
    }

    // Raised above the section's controls, which occupy the same body area; false keeps the
    // keyboard focus where it is.
    for (auto* b : { &m_ab_button, &m_rand_button, &m_init_button, &m_reset_button })
        b->toFront(false);
    for (auto* b : { &m_rand_button, &m_init_button, &m_reset_button })
        b->setVisible(show);
    // An A/B button that lives in the title bar is not part of the overlay, so its visibility is
    // left alone.
    if (!(m_title_buttons && m_ab_in_title))
        m_ab_button.setVisible(show);
}

// Claims a long press on the title on every form, though only touch forms open the overlay.
// Presses on other components are left to the caller. `long_press_released` closes the overlay
// again, so it shows only while the title is held.
bool UIComponent_Section::long_press_clicked(juce::Component* c)
{
    if (c != &m_title_label)
        return false;
    if (!desktop())
        show_mobile_options(true, false);
    return true;
}

void UIComponent_Section::long_press_released(juce::Component* c)
{
    if (c == &m_title_label && !desktop())
        show_mobile_options(false, false);
}

// The pop-up of named value slots --------------------------------------------------------------------

void UIComponent_Section::show_load_save_popup(bool load)
{
    m_load_mode = load;
    // The same popup object serves Load and Save, so a modal state still open from an earlier call
    // is ended before the grid is rebuilt.
    if (m_values_popup.isCurrentlyModal())
        m_values_popup.exitModalState(0);

    auto* store = dynamic_cast<nep_audio_app::AppState*>(get_app_state());
    juce::StringArray names;
    for (int i = 0; i < nep_audio_app::AppState::slots_per_section; ++i)
    {
        auto name = store != nullptr ? store->get_slot_name(m_values_index, i) : juce::String();
        // Saving may go into an empty slot: it shows which one. Loading needs a named slot.
        if (name.isEmpty() && !load)
            name = "[" + empty_slot_text + " " + juce::String(i + 1) + "]";
        names.add(name);
    }

    const bool touch = !desktop();
    const int w = touch ? 2 * popup_width : popup_width;
    const int h = touch ? 2 * popup_height : popup_height;
    SelectionComponent::Options o;
    o.columns = 1;
    o.rows = nep_audio_app::AppState::slots_per_section;
    o.justification = juce::Justification::centred;
    // When loading, unnamed slots keep an empty text and so can't be picked; when saving, every
    // cell is selectable.
    o.disable_empty_cells = load;
    o.auto_width = false;
    o.item_width = w - 2 * o.h_margin;
    o.item_height = (h - 2 * o.v_margin) / o.rows - o.v_gap;
    m_values_popup.init(names, o);
    m_values_popup.listener = &m_values_popup_listener;

    // Below the title at the "Opt" button, in the main window and inside it.
    juce::Component* host = get_main_gui();
    if (host == nullptr)
        host = getTopLevelComponent();
    // The popup is a child of the host, not of this section, so the position has to be converted
    // to host coordinates.
    const auto origin = host->getLocalPoint(this, juce::Point<int>(m_opt_button.getX(), 0));
    const int window_w = host->getWidth(), window_h = host->getHeight();
    int x = origin.x;
    if (x + w > window_w)
        x = touch ? x - 100 : window_w - w;
    int y = origin.y + get_section_label_font_size() + 6;
    // Flips above the section when there is no room below. In a window 600 high, with the section
    // at 450 and a font size of 20, y starts at 476; 476 + 200 exceeds 600, so y becomes 250.
    if (y + h > window_h)
        y = origin.y - h;
    // Final clamp for both axes. The inner `jmax` keeps the upper limit from going negative when
    // the window is smaller than the popup, which then starts at 0.
    x = juce::jlimit(0, juce::jmax(0, window_w - w), x);
    y = juce::jlimit(0, juce::jmax(0, window_h - h), y);
    if (m_values_popup.getParentComponent() != host)
        host->addChildComponent(m_values_popup);
    m_values_popup.setBounds(x, y, w, h);
    m_values_popup.setVisible(true);
    m_values_popup.toFront(false);
    m_values_popup.inactive = false;
    m_values_popup.enterModalState(false);
}

void UIComponent_Section::values_slot_clicked(int index, int modifiers)
{
    // A report that arrives after the popup has closed is dropped, so one opening leads to at most
    // one load or save.
    if (!m_values_popup.isVisible())
        return;
    if (m_values_popup.isCurrentlyModal())
        m_values_popup.exitModalState(0);
    m_values_popup.setVisible(false);
    if (index < 0)
        return;

    auto* store = dynamic_cast<nep_audio_app::AppState*>(get_app_state());
    if (store == nullptr || m_values_index == -1)
        return;
    if (m_load_mode)
    {
        load_values_slot(index);
        return;
    }
    const juce::ModifierKeys mods(modifiers);
    const auto name = store->get_slot_name(m_values_index, index);
    // In Save mode a plain click on a named slot overwrites it under its existing name, and
    // Command clears the name. Shift, with or without Command, and any click on an unnamed slot
    // ask for a name first.
    if (name.isNotEmpty() && !mods.isShiftDown())
    {
        if (mods.isCommandDown())
        {
            // Cleared in the store only; written with the next save of any slot.
            const auto* values = store->get_slot_values(m_values_index, index);
            // Only the name is emptied; the slot's values are handed back as they were. The
            // conditional yields a temporary copy, so `set_slot` is not given a reference into the
            // slot it is changing.
            store->set_slot(m_values_index, index, {}, values != nullptr ? *values : nep_audio_app::AppState::SectionValues{});
            return;
        }
        save_values_slot(index, name);
        return;
    }
    ask_save_name(index);
}
} // namespace nep_gui
