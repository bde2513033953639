/*
 * Builds the macro page as three nested levels: the page owns the panels, each panel owns its
 * destination tabs, and the controls are bound to parameters by path. A new destination value
 * reaches its tab through a parameter callback; the tab then adjusts its start and end sliders,
 * has the panel recolour its letter buttons and refreshes the macro's name. Edits travel as dirty
 * state between tab and panel in both directions, with a flag that keeps the two from calling each
 * other in a circle. Panels read the colour index, the current macro and the single-view flag
 * through a reference to the page, and tabs refer to the page's candidate list, so both must
 * outlive them.
 */
#include "gui/perform/VMacros.h"

#include "app/AppState.h"
#include "gui/panels/LabeledControl.h"
#include "gui/widgets/WidgetView.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/engine/VMacro.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
namespace vmacro_rules
{
juce::String destination_name(const nep_midi::Parameter& p, bool brackets, bool join_lines)
{
    auto name = p.display_name.replace("\n", join_lines ? "" : " ");
    // -1 is the mark for "no number" in both fields, so a single assigned CC or NRPN is enough to
    // leave the brackets off.
    if (brackets && p.bracket_if_no_cc && p.cc == -1 && p.nrpn == -1)
        name = "[" + name + "]";
    return name;
}

Candidates macro_candidates(const nep_midi::Parameters& params, bool brackets)
{
    Candidates c;
    // Names and parameters are added in pairs, so one position is good for both lists. The null
    // pointer at 0 is the partner of "None", and code that looks up a position has to expect it.
    c.names.add("None");
    c.params.add(nullptr);
    for (int i = 0; i < params.get_num_params(); ++i)
        if (auto* p = params.get_param(i))
        {
            c.names.add(destination_name(*p, brackets, false));
            c.params.add(p);
        }
    return c;
}

int position_of_popup_id(const Candidates& c, int id)
{
    if (id == nep_midi::Parameters::menu_id_none)
        return 0;
    // The parameter is searched by its own index instead of being computed from the id, so the
    // answer stays right even if macro_candidates() skipped a null entry. For example, id 1005
    // looks for index 5, which normally sits at position 6. The search starts at 1 because
    // position 0 holds no parameter.
    if (id >= nep_midi::Parameters::menu_id_base)
        for (int pos = 1; pos < c.params.size(); ++pos)
            if (auto* p = c.params[pos]; p != nullptr && p->index == id - nep_midi::Parameters::menu_id_base)
                return pos;
    return -1;
}
bool is_position(const nep_midi::Parameter& p)
{
    const auto name = p.get_name();
    // Paths count macros from 1, and the whole name is compared, so the matches run from
    // "/vm1/pos" to "/vm8/pos" and a destination path of the same macro does not count.
    for (int n = 1; n <= num_macros; ++n)
        if (name == "/vm" + juce::String(n) + "/pos")
            return true;
    return false;
}
} // namespace vmacro_rules

namespace
{
// The callers write the macro number into the path themselves, so the section is told not to add a
// number of its own to the name or the prefix.
UIComponent_Section::Options plain_options()
{
    UIComponent_Section::Options o;
    o.number_in_name = false;
    o.number_in_prefix = false;
    return o;
}

// Counts up from `base`: letter(2, 'a') gives "c" for a path and letter(2, 'A') gives "C" for a
// title.
juce::String letter(int k, char base)
{
    return juce::String::charToString((juce::juce_wchar)(base + k));
}

// Turns the zero-based index used in the code into the one-based number of the paths: index 0
// gives "/vm1".
juce::String macro_path(int index)
{
    return "/vm" + juce::String(index + 1);
}

/** The index of a section's control for parameter `p`, -1 without. */
int control_index(const UIComponent_Section& s, const nep_midi::Parameter* p)
{
    return p != nullptr ? s.m_params.indexOf(const_cast<nep_midi::Parameter*>(p)) : -1;
}

// A section's parameters and controls share one index, so the parameter's place in m_params picks
// the control. A null parameter, or one that this section has not bound, gives null.
juce::Component* control_for(UIComponent_Section& s, const nep_midi::Parameter* p)
{
    const int i = control_index(s, p);
    return i >= 0 ? s.m_section_controls[i] : nullptr;
}

// Each text colour is derived from the background of the same state, so a background that is
// changed elsewhere would leave the letter with the wrong contrast.
void colour_button(juce::Button& b, juce::Colour on, juce::Colour normal)
{
    b.setColour(juce::TextButton::buttonOnColourId, on);
    b.setColour(juce::TextButton::buttonColourId, normal);
    b.setColour(juce::TextButton::textColourOnId, panel_rules::contrast_colour(on));
    b.setColour(juce::TextButton::textColourOffId, panel_rules::contrast_colour(normal));
}
} // namespace

//==============================================================================================
// A destination tab.

VMacroTab::VMacroTab(nep_app::AudioApp_Interface* app, VMacro& owner, int macro, int k,
                     const vmacro_rules::Candidates& candidates, Listener* listener,
                     nep_midi::MIDIProcessor* midi_proc)
    : UIComponent_Section(app, macro_path(macro) + "/dest" + letter(k, 'a'), "Dest " + letter(k, 'A'),
                          vmacro_rules::first_tab_section + vmacro_rules::num_tabs * macro + k,
                          plain_options()),
      m_macro(owner), m_candidates(candidates), m_index(macro), m_k(k), m_listener(listener)
{
    if (midi_proc != nullptr)
        init(get_main_gui(), midi_proc);
    const auto prefix = macro_path(macro) + "/dest" + letter(k, 'a');
    // Has to be set before the get_param() calls below, which look up suffixes under this key: in
    // the first tab of the first macro, "/start" stands for "/vm1/desta/start".
    m_section_key = prefix;
    if (auto* params = get_parameters())
        bound_count = set_parameters(*params, prefix + "/");
    // A tab is made of four parameters (dest, start, end, depth). Any other count means that the
    // parameter set does not match this page, and the section is dumped.
    if (bound_count != 4)
        dump();
    caption_by_label(*this);
    m_dest = get_param("/dest");
    m_start = get_param("/start");
    m_end = get_param("/end");
    m_depth = get_param("/depth");

    if (auto* combo = dest_combo())
    {
        SelectionComponent::Options o;
        // The combo gets the names in candidate order, so the value of the destination parameter
        // can be used directly as a position in both candidate lists.
        combo->init(vmacro_rules::tab_columns, vmacro_rules::tab_rows, m_candidates.names, o);
    }
    // Without a destination these three have nothing to act on. They begin disabled, and
    // show_selection() enables them as soon as the position is not 0.
    for (auto* p : { m_start, m_end, m_depth })
        if (auto* c = control_for(*this, p))
            c->setEnabled(false);

    // The engine's links apply a destination first; the tab then shows it.
    if (m_dest != nullptr)
    {
        // The lambda captures `this`, so it is registered under the token that is the tab's last
        // member and is therefore destroyed before the fields the lambda reads.
        m_dest->add_value_updated_callback(&callbacks, [this](int v) {
            show_selection(v);
            return true;
        });
        // The callback reports later updates, so the value already present is shown by hand. This
        // calls back into a macro that is still in its constructor: update_name() runs, and
        // dest_changed() too when the value is not 0. Those two may therefore rely on the macro's
        // members, but not on its buttons or on a full set of tabs.
        show_selection(m_dest->get_current_val());
    }
}

VMacroTab::~VMacroTab() = default;

MultiCombo* VMacroTab::dest_combo()
{
    // A missing parameter gives a null control, and dynamic_cast passes null through, so the one
    // test covers an unbound destination as well as a control of another kind.
    if (auto* c = dynamic_cast<LabelMultiCombo*>(control_for(*this, m_dest)))
        return &c->m_combo;
    return nullptr;
}

MySlider* VMacroTab::slider_of(const juce::String& name)
{
    if (auto* c = dynamic_cast<LabelSlider*>(control_for(*this, get_param(name))))
        return &c->m_slider;
    return nullptr;
}

// The number of the command message is taken as a list position, so a posted selection goes the
// same way as one from the parameter callback.
void VMacroTab::handleCommandMessage(int sel)
{
    show_selection(sel);
}

void VMacroTab::show_selection(int sel)
{
    for (auto* p : { m_start, m_end, m_depth })
        if (auto* c = control_for(*this, p))
            c->setEnabled(sel != 0);

    // The ranges and the listener are handled only when the position differs from the last one
    // shown. m_last_selection starts at 0, so a tab that begins with "None" does no more than
    // disable its sliders and refresh the name.
    if (sel != m_last_selection)
    {
        // Position 0 and positions outside the list both give null. The sliders then keep their
        // old range, but the listener is still told and the position is still remembered.
        auto* target =
            juce::isPositiveAndBelow(sel, m_candidates.params.size()) ? m_candidates.params[sel] : nullptr;
        if (target != nullptr)
        {
            // Start and end have taken the destination's range and their values.
            for (auto* p : { m_start, m_end })
                if (p != nullptr)
                {
                    // The range has to come before the value, because a JUCE slider clamps what it
                    // is given. With an old range of 0 to 127 and a new one of 0 to 1023, a value
                    // of 500 set first would end up as 127.
                    if (auto* c = dynamic_cast<LabelSlider*>(control_for(*this, p)))
                        c->m_slider.setRange((double) p->min, (double) p->max, 1.0);
                    if (auto* ci = nep_gui::control_interface(*p))
                        ci->ci_set_value(p->get_current_val(), false);
                }
            repaint();
        }
        if (m_listener != nullptr)
            m_listener->dest_changed();
        m_last_selection = sel;
    }
    // Outside the test above, so the name is refreshed even when the same position is reported
    // again.
    m_macro.update_name();
}

bool VMacroTab::control_changed(int index, int value)
{
    // The base class decides whether the value is really new; only then is the macro marked. The
    // false argument makes the macro pass the mark on to all its tabs, including this one.
    const bool changed = UIComponent_Section::control_changed(index, value);
    if (changed)
        m_macro.update_dirty_state(true, false);
    return changed;
}

void VMacroTab::update_dirty_state(bool dirty, bool)
{
    UIComponent_Section::update_dirty_state(dirty, false);
    // The true argument says that the call comes from a tab. The macro then marks only itself and
    // does not go through its tabs again.
    m_macro.update_dirty_state(dirty, true);
}

void VMacroTab::show_single(bool single)
{
    m_single = single;
    for (auto* c : m_section_controls)
        if (auto* labelled = dynamic_cast<LabeledControl*>(c))
            labelled->set_label_visible(!single);
    // The size may be unchanged, in which case JUCE would not call resized() by itself, yet both
    // the labels and the single flag affect the layout.
    resized();
}

void VMacroTab::resized()
{
    set_label_colour(m_macro.m_owner.colour_index, 0.8f);
    // Only a tablet that shows one macro alone stacks the four controls, which leaves each of them
    // wide and flat, so the sliders lie horizontally there and are rotary knobs everywhere else.
    const bool stacked = nep_app::AppState::m_tablet && m_single;
    for (auto* p : { m_start, m_end, m_depth })
        if (auto* c = dynamic_cast<LabelSlider*>(control_for(*this, p)))
            c->m_slider.setSliderStyle(stacked ? juce::Slider::LinearHorizontal
                                               : juce::Slider::RotaryVerticalDrag);
    if (stacked)
        simple_layout(juce::FlexBox::Direction::column, { { 0.5f, 0.5f, 0.5f, 0.5f } }, {}, {}, {}, {});
    else
        simple_layout(juce::FlexBox::Direction::row, { { 1.0f }, { 1.0f, 1.0f, 1.0f } }, { 1.0f, 2.0f }, {},
                      {}, {});
}

//==============================================================================================
// A macro.

VMacro::VMacro(nep_app::AudioApp_Interface* app, VMacros& owner, int index,
               const vmacro_rules::Candidates& candidates, nep_midi::MIDIProcessor* midi_proc)
    : UIComponent_Section(app, macro_path(index) + "/pos", nep_app::AppState::touch_form() ? "VM" : "V-Macro",
                          vmacro_rules::first_macro_section + index, plain_options()),
      m_owner(owner), m_name_label("MacroName", nullptr), m_index(index)
{
    if (midi_proc != nullptr)
        init(get_main_gui(), midi_proc);
    m_label_height_adjust = owner.label_height_adjust;
    if (auto* params = get_parameters())
        bound_count = set_parameters(*params, macro_path(index) + "/pos");
    // The section binds the position parameter alone at this point, so its control is the one at
    // index 0.
    if (auto* labelled = dynamic_cast<LabeledControl*>(m_section_controls[0]))
        labelled->set_has_label(false, LabeledControl::Pos::top, 0, 0, 15, 0, {});

    for (int k = 0; k < m_num_dests; ++k)
        addAndMakeVisible(m_tabs.add(new VMacroTab(app, *this, index, k, candidates, this, midi_proc)));

    // Look-ups below this macro's path.
    m_section_key = macro_path(index);
    m_pos_param = get_param("/pos");

    // One click opens the editor. The last argument keeps the typed text when the label loses the
    // focus, so clicking elsewhere commits a name instead of dropping it.
    m_name_label.setEditable(true, false, false);
    m_name_label.setJustificationType(juce::Justification::centred);
    m_name_label.addListener(this);
    addAndMakeVisible(m_name_label);
    update_name();

    // The callback answers with one colour per macro of the page, in the order of the numbers in
    // the title combo. It reads m_in_use when it is called, so the colours follow the destinations
    // without a new registration.
    m_title_combo.set_colour_map_callback([this](const juce::StringArray&, int, int) {
        juce::Array<juce::Colour> colours;
        for (auto* m : m_owner.macros)
            colours.add(m->m_in_use ? macro_colour() : vmacro_rules::unused_macro);
        return colours;
    });
    populate_custom_buttons(false);
    refresh_tab_status();
}

VMacro::~VMacro()
{
    m_name_label.removeListener(this);
    // The tabs hold both a reference and a listener pointer to this macro. They are unhooked and
    // deleted here, while the macro's members still exist.
    for (auto* t : m_tabs)
        t->m_listener = nullptr;
    m_tabs.clear();
}

nep_midi::VMacro* VMacro::model()
{
    // The page's engine has priority; the section's own one is asked only when the page was built
    // without it.
    auto* engine = m_owner.midi != nullptr ? m_owner.midi : get_midi_proc();
    return engine != nullptr ? engine->vmacros.get(m_index) : nullptr;
}

juce::String VMacro::section_path() const
{
    return macro_path(m_index) + "/";
}

juce::Colour VMacro::macro_colour()
{
    auto* state = get_app_state();
    return state != nullptr ? panel_rules::palette_entry(state->get_colours().list, m_owner.colour_index)
                            : juce::Colours::white;
}

juce::Colour VMacro::first_colour()
{
    auto* state = get_app_state();
    return state != nullptr ? panel_rules::palette_entry(state->get_colours().list, 0) : juce::Colours::white;
}

void VMacro::update_name()
{
    if (auto* m = model())
    {
        // Until a patch has named it, a macro shows its derived name.
        if (m->name.isEmpty())
            m->generate_macro_name();
        // Kept as a copy so that the label still has a name to show when there is no model to ask.
        m_last_name = m->name;
    }
    // Sent without notification, or labelTextChanged() would take the refresh for an edit by the
    // user and mark the macro dirty.
    m_name_label.setText(m_last_name, juce::dontSendNotification);
}

void VMacro::populate_custom_buttons(bool redraw)
{
    juce::StringArray names{ "A", "B", "C", "D" };
    juce::Array<float> widths{ 0.6f, 0.6f, 0.6f, 0.6f };
    // Single view away from a tablet puts a "Mixer" button in front, so every letter moves one
    // place to the right. The widths have to keep one entry per name.
    if (m_single && !nep_app::AppState::m_tablet)
    {
        names.insert(0, "Mixer");
        widths = { 1.2f, 0.5f, 0.5f, 0.5f, 0.5f };
    }
    else if (m_single)
        widths = { 0.7f, 0.7f, 0.7f, 0.7f };
    const int offset = names[0] == "Mixer" ? 1 : 0;
    set_custom_buttons(names, false, widths, false, true, -1);
    // Destination buttons show their letters in every skin, not a page picture.
    for (auto* b : m_custom_buttons)
        b->getProperties().remove("page_button");
    // With "Mixer" in front, tab 2 (letter C) belongs to button 3; without it, to button 2.
    if (auto* b = m_custom_buttons[offset + m_current_tab])
        b->setToggleState(true, juce::dontSendNotification);
    select_tab(m_current_tab);
    if (redraw)
        draw_label();
    refresh_tab_status();
}

// Reads the destinations from the parameter set and not from m_tabs, because a tab can trigger
// this from its constructor, before it has been added to that array.
void VMacro::refresh_tab_status()
{
    m_in_use = false;
    // The offset is taken from the buttons that exist, not from m_single, so it fits them whatever
    // mode they were made for.
    const int offset = !m_custom_buttons.isEmpty() && m_custom_buttons[0]->getName() == "Mixer" ? 1 : 0;
    auto* params = get_parameters();
    for (int k = 0; k < m_num_dests; ++k)
    {
        auto* b = m_custom_buttons[offset + k];
        // This is also reached before populate_custom_buttons() has run, when a tab is built with
        // a destination already set. An OwnedArray answers an index beyond its end with null.
        if (b == nullptr)
            continue;
        int value = 0;
        if (auto* p = params != nullptr
                          ? params->get_param_(macro_path(m_index) + "/dest" + letter(k, 'a') + "/dest")
                          : nullptr)
            value = p->get_current_val();
        if (value != 0)
        {
            const auto on = first_colour();
            // The unpressed state takes the same colour scaled by 10/19, a little over half, so a
            // used destination differs from an unused one even when its tab is not selected.
            colour_button(*b, on, panel_rules::scale_rgb(on, 10.0f / 19.0f));
            m_in_use = true;
        }
        else
            colour_button(*b, juce::Colours::lightgrey, juce::Colours::transparentBlack);
        b->getProperties().set("in_use", value != 0);
        b->repaint();
    }
}

void VMacro::select_tab(int tab)
{
    m_current_tab = juce::jlimit(0, m_tabs.size() - 1, tab);
    const bool phone = nep_app::AppState::m_phone;
    // On a phone all the tabs stay visible, because resized() sets them side by side in a 2 x 2
    // grid. Elsewhere they share the same bounds and only the current one may show.
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs[i]->setVisible(phone || i == m_current_tab);
}

void VMacro::custom_button_pressed(int b, bool state)
{
    // The release of a button is ignored; otherwise the button that gives way to another would
    // select its own tab again.
    if (!state)
        return;
    const bool mixer_first = !m_custom_buttons.isEmpty() && m_custom_buttons[0]->getName() == "Mixer";
    if (mixer_first)
    {
        // Button 0 is "Mixer" here and selects no tab, so button 3 leads to tab 2.
        if (b >= 1)
            select_tab(b - 1);
        return;
    }
    select_tab(b);
}

void VMacro::combo_changed(int i)
{
    // The combo belongs to this panel, but its choice concerns the page: the page stores the
    // number, hides this macro and shows the chosen one.
    m_owner.current = i;
    m_owner.show_single(m_owner.single_view);
}

void VMacro::handleCommandMessage(int id)
{
    if (id == -1)
    {
        if (auto* b = m_custom_buttons[0])
            b->setToggleState(false, juce::dontSendNotification);
        return;
    }
    // A position moves the macro through the engine's links, not through the page.
}

void VMacro::labelTextChanged(juce::Label* label)
{
    if (label != &m_name_label)
    {
        UIComponent_Section::labelTextChanged(label);
        return;
    }
    const auto text = m_name_label.getText();
    // The listeners get the text before update_name() reads the name back from the model. The
    // label thus ends up with what the model holds, and returns to the earlier name if nobody has
    // stored the new one.
    m_listeners.call([this, &text](Listener& l) { l.vmacro_name_changed(m_index, text); });
    update_name();
    update_dirty_state(true, false);
}

void VMacro::update_dirty_state(bool dirty, bool from_tab)
{
    UIComponent_Section::update_dirty_state(dirty, from_tab);
    // The tabs' base version is called by its qualified name, which bypasses VMacroTab's override.
    // The override would report back to this macro once per tab.
    if (!from_tab)
        for (auto* t : m_tabs)
            t->UIComponent_Section::update_dirty_state(dirty, false);
}

bool VMacro::is_dirty(bool check_values) const
{
    if (UIComponent_Section::is_dirty(check_values))
        return true;
    // The tabs are asked with true whatever the caller passed, so `check_values` affects only the
    // macro's own section.
    for (auto* t : m_tabs)
        if (t->is_dirty(true))
            return true;
    return false;
}

void VMacro::do_init()
{
    // The calls are limited by the tabs' section numbers, 1032 + 4 * macro + slot: macro index 2
    // covers 1040 to 1043. The macro's own section, 1024 + its index, is not among them.
    if (auto* params = get_parameters())
        for (auto* t : m_tabs)
            params->set_defaults(true, true, juce::dontSendNotification, t->m_section, section_path());
    update_dirty_state(true, false);
}

void VMacro::do_reset()
{
    if (auto* params = get_parameters())
        for (auto* t : m_tabs)
            params->reset(true, true, juce::dontSendNotification, t->m_section, section_path());
    update_dirty_state(true, false);
}

void VMacro::do_rand(bool dials_only)
{
    // The last argument is true only for the final tab, which marks the end of the run for the
    // randomiser.
    if (auto* params = get_parameters(); params != nullptr && m_randomiser)
        for (int k = 0; k < m_tabs.size(); ++k)
            m_randomiser(*params, m_tabs[k]->m_section, section_path(), dials_only, k == m_tabs.size() - 1);
    update_dirty_state(true, false);
}

void VMacro::show_single(bool single)
{
    if (single != m_single)
    {
        if (single)
        {
            juce::StringArray items;
            for (int i = 1; i <= vmacro_rules::num_macros; ++i)
                items.add(juce::String(i));
            // Eight numbers fill a grid of 4 x 2. A change of num_macros needs other dimensions
            // here.
            set_combo_contents(items, 4, 2, true, 35);
        }
        else
            set_combo_contents({}, -1, -1, false, -1);
        // Has to be set before the buttons are made, since populate_custom_buttons() chooses names
        // and widths by it.
        m_single = single;
        populate_custom_buttons(false);
    }
    for (auto* t : m_tabs)
        t->show_single(single);
    m_name_label.setVisible(!single);
    if (auto* slider = dynamic_cast<LabelSlider*>(m_section_controls[0]))
        slider->m_slider.setSliderStyle(single ? juce::Slider::LinearVertical
                                               : juce::Slider::LinearHorizontal);
    // A combo in which the user has just picked another macro would keep that number, so it is set
    // back to the page's current one. A notification here would run combo_changed() and start the
    // switch again.
    m_title_combo.setSelectedItemIndex(m_owner.current, juce::dontSendNotification);
    resized();
}

void VMacro::resized()
{
    const auto body = draw_label();
    set_label_colour(m_owner.colour_index, 0.0f);
    auto* pos = m_section_controls.size() > 0 ? m_section_controls[0] : nullptr;
    auto* tab = m_tabs[0];
    const juce::FlexItem::Margin margin{ 0, 5, 5, 5 };
    juce::FlexBox box;
    if (nep_app::AppState::m_phone)
    {
        // A FlexItem made from a FlexBox keeps only a pointer to it, so the grid and its rows have
        // to live until performLayout() has run.
        juce::FlexBox grid, rows[2];
        grid.flexDirection = juce::FlexBox::Direction::column;
        for (int r = 0; r < 2; ++r)
        {
            rows[r].flexDirection = juce::FlexBox::Direction::row;
            for (int c = 0; c < 2; ++c)
                rows[r].items.add(juce::FlexItem(*m_tabs[r * 2 + c]).withFlex(1.0f).withMargin(margin));
            grid.items.add(juce::FlexItem(rows[r]).withFlex(1.0f));
        }
        box.flexDirection = juce::FlexBox::Direction::row;
        if (pos != nullptr)
            box.items.add(juce::FlexItem(*pos).withFlex(1.0f).withMargin(margin));
        box.items.add(juce::FlexItem(grid).withFlex(8.0f));
        box.performLayout(body);
        return;
    }
    if (m_single)
    {
        box.flexDirection = juce::FlexBox::Direction::row;
        if (pos != nullptr)
            box.items.add(juce::FlexItem(*pos).withFlex(1.0f).withMargin(margin));
        box.items.add(juce::FlexItem(*tab).withFlex(8.0f).withMargin(margin));
    }
    else
    {
        box.flexDirection = juce::FlexBox::Direction::column;
        box.items.add(juce::FlexItem(*tab).withFlex(6.0f).withMargin(margin));
        if (pos != nullptr)
            box.items.add(juce::FlexItem(*pos).withFlex(1.0f).withMargin(margin));
        box.items.add(juce::FlexItem(m_name_label).withFlex(1.0f).withMaxHeight(15.0f).withMargin(margin));
    }
    box.performLayout(body);
    // Only the first tab takes part in the layout. The others are laid over it, and select_tab()
    // then decides which one is seen.
    for (auto* t : m_tabs)
        if (t != tab)
            t->setBounds(tab->getBounds());
    select_tab(m_current_tab);
}

//==============================================================================================
// The page.

VMacros::VMacros(nep_app::AudioApp_Interface* app, int colour, nep_midi::MIDIProcessor* midi_proc)
    : UIComponent_Base(app, "VMacros"), colour_index(colour), midi(midi_proc)
{
    setName("VMacros");
}

VMacros::~VMacros()
{
    // The macros are deleted in the body because `candidates` is declared after them and would
    // otherwise be destroyed first, while the tabs still refer to it.
    for (int i = macros.size(); --i >= 0;)
        macros.remove(i);
}

void VMacros::build(const nep_midi::Parameters* params, bool brackets)
{
    if (!macros.isEmpty())
        return;
    // Has to be complete before the first macro is made: the tabs fill their combos from it at
    // once and keep a reference to it for later look-ups.
    candidates = params != nullptr ? vmacro_rules::macro_candidates(*params, brackets)
                                   : vmacro_rules::Candidates{ { "None" }, { nullptr } };
    for (int i = 0; i < vmacro_rules::num_macros; ++i)
    {
        auto* m = macros.add(new VMacro(m_app, *this, i, candidates, midi));
        m->setEnabled(true);
        addAndMakeVisible(m);
    }
}

void VMacros::show_values()
{
    // Also the value boxes the settings ask for, as the window's first start gave its controls.
    auto show = [](UIComponent_Section& s) {
        for (auto* p : s.m_params)
            if (auto* ci = p != nullptr ? nep_gui::control_interface(*p) : nullptr)
            {
                ci->ci_set_value(p->get_current_val(), false);
                if (p->owner != nullptr && !p->dc_flag &&
                    !nep_midi::Control_Type::is_slider_with_combo(p->control_type))
                    p->owner->update_text_box(*p);
            }
    };
    for (auto* m : macros)
    {
        show(*m);
        for (auto* t : m->m_tabs)
            show(*t);
    }
}

void VMacros::show_single(bool single)
{
    single_view = single;
    for (int i = 0; i < macros.size(); ++i)
    {
        auto* m = macros[i];
        const bool shown = !single || i == current;
        m->setVisible(shown);
        // The bounds come before the panel's own show_single(), whose layout then already works
        // with the full page.
        if (single && shown)
            m->setBounds(getLocalBounds());
        // A hidden macro gets false, so in single view just the visible one has the number combo
        // and the single layout.
        m->show_single(single && shown);
    }
}

void VMacros::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void VMacros::resized()
{
    juce::FlexBox column, lines[2];
    column.flexDirection = juce::FlexBox::Direction::column;
    for (int r = 0; r < 2; ++r)
    {
        lines[r].flexDirection = juce::FlexBox::Direction::row;
        // Macro index 5 is found in the second line, second column (1 * 4 + 1). Before build() the
        // array is empty, gives null and leaves the lines without items.
        for (int c = 0; c < 4; ++c)
            if (auto* m = macros[r * 4 + c])
                lines[r].items.add(
                    juce::FlexItem(*m).withFlex(1.0f).withMargin({ 0, c < 3 ? 5.0f : 0.0f, 0, 0 }));
        column.items.add(
            juce::FlexItem(lines[r]).withFlex(1.0f).withMargin({ 0, 0, r == 0 ? 5.0f : 0.0f, 0 }));
    }
    // In single view the grid is skipped, and the call below gives the current macro the whole
    // page.
    if (!single_view)
        column.performLayout(getLocalBounds());
    show_single(single_view);
}

bool VMacros::is_component_dirty(bool) const
{
    for (auto* m : macros)
        if (m->is_dirty(true))
            return true;
    return false;
}
} // namespace nep_gui
