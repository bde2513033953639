/*
 * Carries out a section's menu and key commands and keeps its dirty mark up to date. keyPressed
 * translates a key into a Section_Key, and handle_key runs it, mainly through process_menu with
 * the same ids the title menu uses. The commands act on the values through Parameters, limited to
 * m_section. process_ab swaps the current values for the reset ones and keeps them in m_ab_values
 * until it is switched off. Changes end in update_dirty_state, which compares with the patch and
 * moves to the message thread when called from another one.
 */
#include "gui/panels/UIComponent_Section.h"

#include "app/AudioAppState.h"
#include "app/Dialogs.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/perform/Envelope.h"
#include "gui/perform/EnvelopeDisplay.h"
#include "gui/widgets/XYSource.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
namespace
{
/** One row of the title menu: id, text, and whether A/B disables it. */
struct Title_Item
{
    int id;
    const char* text;
    bool off_under_ab;
};

constexpr Title_Item copy_paste_items[] = { { Title_Menu_Id::copy, "Copy", false },
                                            { Title_Menu_Id::paste, "Paste", false } };
constexpr Title_Item load_save_items[] = { { Title_Menu_Id::load, "Load", true },
                                           { Title_Menu_Id::save, "Save", true } };
constexpr Title_Item value_items[] = { { Title_Menu_Id::init, "Init", true },
                                       { Title_Menu_Id::reset, "Reset", true },
                                       { Title_Menu_Id::rand_dials, "Rand Dials", true },
                                       { Title_Menu_Id::rand_all, "Rand All", true } };

/** A held value of a parameter, or its default, or 0 when both are unset. */
int reference_value(const nep_midi::Parameter& p)
{
    // Both steps test for unset_value, so a held value of 0 is returned as it is and does not fall
    // through to the default.
    const int current = p.get_current_val();
    if (current != nep_midi::unset_value)
        return current;
    const int fallback = p.get_default();
    return fallback != nep_midi::unset_value ? fallback : 0;
}
} // namespace

// Builds the menu as plain data without touching the section. An id of 0 marks a separator, as a
// popup menu cannot use 0 for a real item.
std::vector<Title_Menu_Entry> title_menu_entries(const Section_Options& options, bool ab_in_title,
                                                 bool ab_active)
{
    std::vector<Title_Menu_Entry> entries;
    auto add = [&](const Title_Item& item) {
        // An entry is greyed only if it is marked off_under_ab and A/B is on; Init, for example,
        // is enabled before A/B and disabled during it.
        entries.push_back({ item.id, item.text, !(item.off_under_ab && ab_active), false });
    };
    auto separator = [&] { entries.push_back({ 0, {}, false, false }); };
    if (!options.has_menu)
        return entries;
    // The menu offers A/B only when the title does not. The entry stays enabled while active, so
    // the user can switch it off again here.
    if (!ab_in_title)
    {
        entries.push_back({ Title_Menu_Id::ab, "A/B", true, ab_active });
        separator();
    }
    if (options.has_copy_paste)
    {
        for (auto& item : copy_paste_items)
            add(item);
        separator();
    }
    if (options.has_load_save)
    {
        for (auto& item : load_save_items)
            add(item);
        separator();
    }
    for (auto& item : value_items)
        add(item);
    return entries;
}

Section_Key section_key_action(int key_code, const juce::ModifierKeys& mods)
{
    const bool shift = mods.isShiftDown();
    // Upper and lower case letters are treated alike. Modifiers matter only for R and the arrows,
    // so C copies with or without the command key.
    switch (juce::CharacterFunctions::toUpperCase((juce::juce_wchar) key_code))
    {
    case 'C':
        return { Section_Key::Action::copy, 0 };
    case 'P':
        return { Section_Key::Action::paste, 0 };
    case 'L':
        return { Section_Key::Action::load, 0 };
    case 'S':
        return { Section_Key::Action::save, 0 };
    case 'I':
        return { Section_Key::Action::init, 0 };
    case 'R':
        // Shift is tested first, so Shift+Command+R randomises everything rather than resetting.
        if (shift)
            return { Section_Key::Action::rand_all, 0 };
        if (mods.isCommandDown())
            return { Section_Key::Action::reset, 0 };
        return { Section_Key::Action::rand_dials, 0 };
    default:
        break;
    }
    // The arrow codes are not compile-time constants in JUCE and cannot be case labels, hence the
    // comparisons after the switch. Shift turns a step of 1 into 10.
    if (key_code == juce::KeyPress::upKey)
        return { Section_Key::Action::step, shift ? 10 : 1 };
    if (key_code == juce::KeyPress::downKey)
        return { Section_Key::Action::step, shift ? -10 : -1 };
    return {};
}

// Rebuilds the menu from nothing, so it has to run again whenever an option or the A/B state
// changes, as process_ab does.
void UIComponent_Section::setup_label_menu()
{
    m_title_menu.clear();
    bool has_item = false;
    for (auto& e : title_menu_entries(m_options, m_ab_in_title, m_ab_active))
    {
        // Separators do not count as items; a menu of separators alone would not bring up the
        // options button.
        if (e.id == 0)
            m_title_menu.addSeparator();
        else
        {
            m_title_menu.addItem(e.id, e.text, e.enabled, e.ticked);
            has_item = true;
        }
    }
    add_custom_menu_items();
    // Custom names count towards a usable menu only with a vertical label.
    if (m_vertical_label)
        for (auto& name : m_custom_names)
            has_item = has_item || name.isNotEmpty();
    m_menu_has_items = has_item;
    if (has_item)
    {
        m_opt_button.setVisible(true);
        // Removing first keeps the section registered once, however often the menu is rebuilt.
        m_opt_button.removeListener(this);
        m_opt_button.addListener(this);
    }
}

// Returns true for copy and paste and false for everything else, including commands that were
// carried out, so the result does not tell whether an id was known.
bool UIComponent_Section::process_menu(int id)
{
    auto* params = get_parameters();
    switch (id)
    {
    case Title_Menu_Id::copy:
        if (params != nullptr)
            params->copy(m_section, m_param_filter);
        return true;
    case Title_Menu_Id::paste:
        // paste() gets the first chance; when it returns true the clipboard is not used.
        if (paste())
            return true;
        if (!desktop() && m_title_buttons)
        {
            // The touch forms ask first.
            nep_app::Dialogs::get().ask(nep_app::Dialogs::Icon::question, paste_confirm_title,
                                        paste_confirm_message, { "Ok", "Cancel" },
                                        [safe = juce::Component::SafePointer<UIComponent_Section>(this)](int b) {
                                            // The answer comes later, when the section may be
                                            // gone, which the safe pointer detects. Button 0 is
                                            // "Ok".
                                            if (safe != nullptr && b == 0)
                                                safe->paste_clipboard();
                                        });
            return true;
        }
        paste_clipboard();
        return true;
    case Title_Menu_Id::load:
    case Title_Menu_Id::save:
        // Without load/save the section has no value set.
        if (m_values_index != -1)
            show_load_save_popup(id == Title_Menu_Id::load);
        return false;
    case Title_Menu_Id::init:
        do_init();
        return false;
    case Title_Menu_Id::reset:
        do_reset();
        return false;
    case Title_Menu_Id::rand_dials:
    case Title_Menu_Id::rand_all:
        do_rand(id == Title_Menu_Id::rand_all);
        return false;
    case Title_Menu_Id::ab:
        // The menu entry works as a switch, so it passes the opposite of the current state.
        process_ab(!m_ab_active, false);
        return false;
    case Title_Menu_Id::send:
        if (params != nullptr)
            params->send_section(m_section, true);
        return false;
    default:
        return false;
    }
}

void UIComponent_Section::paste_clipboard()
{
    auto* params = get_parameters();
    // The dirty check is needed only when the paste reports more than zero.
    if (params != nullptr && params->paste(true, true, juce::dontSendNotification, m_section, m_param_filter) > 0)
        update_dirty_state(true, false);
}

void UIComponent_Section::do_init()
{
    if (auto* params = get_parameters())
        params->set_defaults(true, true, juce::dontSendNotification, m_section, m_param_filter);
    // The comparison is with the patch, not the defaults, so a section can be dirty right after
    // this.
    update_dirty_state(true, false);
}

void UIComponent_Section::do_reset()
{
    if (auto* params = get_parameters())
        params->reset(true, true, juce::dontSendNotification, m_section, m_param_filter);
    update_dirty_state(true, false);
}

// Named value slots ---------------------------------------------------------------------------------

bool UIComponent_Section::save_values_slot(int slot, const juce::String& name)
{
    auto* store = dynamic_cast<nep_audio_app::AppState*>(get_app_state());
    auto* params = get_parameters();
    if (store == nullptr || params == nullptr || m_values_index == -1)
        return false;
    nep_midi::Parameters::Clipboard values;
    // Copies with an empty filter, so unlike the menu's Copy this does not apply m_param_filter.
    // The values go into a local Clipboard.
    params->copy(m_section, {}, &values);
    // The store may refuse the slot, and then nothing is written out.
    if (!store->set_slot(m_values_index, slot, name, values))
        return false;
    store->save_section_values();
    return true;
}

bool UIComponent_Section::load_values_slot(int slot)
{
    auto* store = dynamic_cast<nep_audio_app::AppState*>(get_app_state());
    auto* params = get_parameters();
    if (store == nullptr || params == nullptr || m_values_index == -1)
        return false;
    const auto* values = store->get_slot_values(m_values_index, slot);
    // A slot without a name counts as empty even if it holds values.
    if (values == nullptr || store->get_slot_name(m_values_index, slot).isEmpty())
        return false;
    // The paste works on its own copy, so it does not depend on the store's pointer while
    // parameters change.
    const auto copy = *values;
    params->paste(true, true, juce::dontSendNotification, m_section, {}, &copy);
    return true;
}

// The slot's present name is offered as the starting text, so confirming without typing saves
// under the same name. The slot number is captured by value because the dialog answers later.
void UIComponent_Section::ask_save_name(int slot)
{
    auto* store = dynamic_cast<nep_audio_app::AppState*>(get_app_state());
    const auto current = store != nullptr ? store->get_slot_name(m_values_index, slot) : juce::String();
    nep_app::Dialogs::get().ask_text(save_section_title, save_section_message,
                                     { { save_section_field, current, {} } }, { "Ok", "Cancel" },
                                     [safe = juce::Component::SafePointer<UIComponent_Section>(this),
                                      slot](int button, juce::StringArray texts) {
                                         if (safe == nullptr || button != 0)
                                             return;
                                         safe->save_values_slot(slot, texts[0]);
                                     });
}

bool UIComponent_Section::handle_key(const Section_Key& key, juce::Component* under_mouse)
{
    using A = Section_Key::Action;
    // Keys that change values are refused under A/B, as their menu items are disabled.
    const bool locked = m_ab_active && key.action != A::copy && key.action != A::step;
    // A refused key still returns true: it counts as handled and is not passed on to do something
    // else. Only a key with no action returns false.
    switch (key.action)
    {
    case A::none:
        return false;
    case A::copy:
        process_menu(Title_Menu_Id::copy);
        return true;
    case A::paste:
        if (!locked)
            process_menu(Title_Menu_Id::paste);
        return true;
    case A::load:
    case A::save:
        if (!locked)
            process_menu(key.action == A::load ? Title_Menu_Id::load : Title_Menu_Id::save);
        return true;
    case A::init:
        if (!locked)
            do_init();
        return true;
    case A::reset:
        if (!locked)
            process_menu(Title_Menu_Id::reset);
        return true;
    case A::rand_dials:
    case A::rand_all:
        if (!locked)
            process_menu(key.action == A::rand_all ? Title_Menu_Id::rand_all : Title_Menu_Id::rand_dials);
        return true;
    case A::step:
        step_control(under_mouse, key.step);
        return true;
    }
    return false;
}

void UIComponent_Section::step_control(juce::Component* c, int step)
{
    HoverArrowKeys::step_control(c, step);
}

bool UIComponent_Section::keyPressed(const juce::KeyPress& key)
{
    // The window's arrow keys and the section's find the control under the mouse alike.
    auto* window = get_main_gui();
    // Without a window the control is found from the mouse pointer directly.
    auto* under =
        window != nullptr ? window->hover_arrow_keys.under_mouse() : HoverArrowKeys::pointer_component();
    return handle_key(section_key_action(key.getKeyCode(), key.getModifiers()), under);
}

// A/B, control-all and the dirty mark --------------------------------------------------------------

void UIComponent_Section::process_ab(bool on, bool ui_only)
{
    // Needed for more than speed: a second "on" would overwrite m_ab_values with the reset values
    // and m_saved_enabled with the locked states, and the user's settings would be lost.
    if (on == m_ab_active)
        return;
    // Keeps the title button in step when A/B is ended by another route, such as the menu.
    if (!on)
        m_ab_button.setToggleState(false, juce::dontSendNotification);
    for (auto* b : { &m_rand_button, &m_init_button, &m_reset_button })
        b->setEnabled(!on);
    if (desktop() || m_title_buttons)
    {
        if (on)
        {
            // Remembers which controls were enabled, so that one already disabled before A/B stays
            // so afterwards. Null slots are recorded too, as false, to keep the positions
            // matching; a control past the end of the list is enabled.
            m_saved_enabled.clear();
            for (auto* c : m_section_controls)
            {
                m_saved_enabled.push_back(c != nullptr && c->isEnabled());
                if (c != nullptr)
                    c->setEnabled(false);
            }
        }
        else
            for (int k = 0; k < m_section_controls.size(); ++k)
                if (auto* c = m_section_controls[k])
                    c->setEnabled(k >= (int) m_saved_enabled.size() || m_saved_enabled[(size_t) k]);
    }
    // The graphical envelopes follow the lock.
    std::function<void(juce::Component&)> lock_envelopes = [&](juce::Component& c) {
        // Searches at any depth, but stops at an envelope, whose own children are not visited.
        for (auto* child : c.getChildren())
        {
            if (dynamic_cast<Envelope*>(child) != nullptr || dynamic_cast<EnvelopeDisplay*>(child) != nullptr)
                child->setEnabled(!on);
            else
                lock_envelopes(*child);
        }
    };
    lock_envelopes(*this);
    // Has to be set before the calls below, since setup_label_menu reads it to tick A/B and grey
    // the other items.
    m_ab_active = on;
    sync_look_properties();
    m_title_label.repaint();
    setup_label_menu();
    if (ui_only)
        return;
    auto* params = get_parameters();
    if (params == nullptr)
        return;
    // Copying and pasting go by name while A/B does its work; the earlier setting is put back at
    // the end.
    const bool by_name = params->clip_by_name;
    params->clip_by_name = true;
    if (on)
    {
        // The order matters: the values must be copied before reset replaces them, as this copy is
        // what switching off pastes back.
        m_ab_values.clear();
        params->copy(m_section, {}, &m_ab_values);
        params->reset(true, true, juce::dontSendNotification, m_section, {});
    }
    else
        params->paste(true, true, juce::dontSendNotification, m_section, {}, &m_ab_values);
    params->clip_by_name = by_name;
    update_dirty_state(true, false);
}

bool UIComponent_Section::is_dirty(bool evaluate) const
{
    // Without evaluate nothing is compared and the answer is false, which does not mean the
    // section matches the patch.
    if (!evaluate)
        return false;
    for (auto* p : m_params)
    {
        if (p == nullptr || p->never_dirty)
            continue;
        const auto text = p->text_val.get();
        const auto patch_text = p->patch_text_val.get();
        // Numbers are compared only when neither side has a text: 64 against a patch value of 60
        // is dirty. If either has one, the texts decide, so "Lead" against an empty patch text is
        // dirty whatever the numbers are.
        if (text.isEmpty() && patch_text.isEmpty())
        {
            if (p->get_current_val() != p->patch_val.load())
                return true;
        }
        else if (text != patch_text)
            return true;
    }
    return false;
}

void UIComponent_Section::update_dirty_state(bool evaluate, bool)
{
    if (!evaluate)
        return;
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        // The comparison reads parameters the message thread may be setting: it runs there.
        if (!m_dirty_check_posted.exchange(true))
            postCommandMessage(command_dirty_check);
        return;
    }
    const bool d = is_dirty(true);
    // The title is redrawn and the window told only when the mark flips, not on each value change.
    if (d == m_shown_dirty)
        return;
    m_shown_dirty = d;
    show_dirty();
    if (auto* window = get_main_gui())
        window->show_dirty_state(false);
}

void UIComponent_Section::show_dirty()
{
    // The star goes in front of the name, as in "*Filter", and stands alone when the title text is
    // switched off.
    m_title_label.setText(juce::String(is_dirty(true) ? "*" : "") +
                              (m_show_title_text ? m_display_name : juce::String()),
                          juce::dontSendNotification);
    draw_label();
}

void UIComponent_Section::handleCommandMessage(int id)
{
    if (id != command_dirty_check)
        return;
    // Cleared before comparing, so that a change arriving during the comparison can post a new
    // check and is not missed.
    m_dirty_check_posted = false;
    const bool d = is_dirty(true);
    if (d == m_shown_dirty)
        return;
    m_shown_dirty = d;
    show_dirty();
    if (auto* window = get_main_gui())
        window->show_dirty_state(true);
}

// Sends a value to the same parameter of the other instances. Nothing happens for a section
// without an instance or a window with fewer than two.
void UIComponent_Section::do_control_all(const nep_midi::Parameter* p, int value)
{
    auto* params = get_parameters();
    auto* window = get_main_gui();
    if (m_instance == -1 || p == nullptr || params == nullptr || window == nullptr ||
        window->m_num_instances < 2)
        return;
    const auto prefix = params->get_instance_param_name({}, m_instance);
    // The slash is part of the test so that the prefix "osc1" does not accept "osc10/level".
    if (!p->name.startsWith(prefix + "/"))
        return;
    // The rest keeps its leading slash: "osc1/level" without "osc1" is "/level", which is then
    // joined to each other instance's name. Instances lacking the parameter, or whose control is
    // not an XYSource_Interface, are skipped.
    const auto rest = p->name.substring(prefix.length());
    for (int i = 0; i < window->m_num_instances; ++i)
        if (i != m_instance)
            if (auto* q = params->get_param_(params->get_instance_param_name(rest, i)))
                if (auto* source = dynamic_cast<XYSource_Interface*>(q->control))
                    source->set_value(value);
}

bool UIComponent_Section::control_changed(int index, int value)
{
    auto* p = param_at(index);
    if (p == nullptr)
        return false;
    // A value equal to the one held, or to the default when none is held, is not a change, and the
    // dirty check is saved.
    if (value == reference_value(*p))
        return false;
    update_dirty_state(true, false);
    return true;
}

void UIComponent_Section::ping_param(nep_midi::Parameter* p)
{
    if (p == nullptr)
        return;
    // Only labelled controls can be pinged, and the search ends at the first one showing this
    // parameter.
    for (auto* c : m_section_controls)
        if (auto* labelled = dynamic_cast<LabeledControl*>(c))
            if (auto* part = dynamic_cast<UIControl*>(labelled->get_control()); part != nullptr && part->param == p)
            {
                labelled->ping();
                return;
            }
}

void UIComponent_Section::parameter_updated(int id, const nep_midi::Parameter&, int)
{
    // The id is the one set_parameters registered, so updates for other watchers are ignored. The
    // call may come from a MIDI thread, which update_dirty_state allows for.
    if (id == dirty_watch_id)
        update_dirty_state(true, false);
}
} // namespace nep_gui
