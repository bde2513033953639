/*
 * Builds the macro strip of a synth page: macros with tabs of destination assignments, and a
 * single view that shows one macro large. A changed destination is reported from the assignment
 * through its tab to the macro's listener interface, and the controls it maps to refresh their
 * marks. A change of view runs the other way: the strip sets its flags and selection first, and a
 * macro sets its own flag before it tells its tabs, because the tabs read the macro's flag when
 * they lay themselves out.
 */
#include "derid/gui/DeridMacros.h"

#include "app/AppState.h"
#include "derid/gui/DeridEditorPanels.h"
#include "derid/gui/DeridSynthMain.h"
#include "gui/panels/LabeledControl.h"
#include "gui/widgets/WidgetView.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"

namespace nep_tv::Derid
{
namespace macro_rules
{
// Returns false for exactly 768 and 769. MacroAssignment hangs it on its dest parameter as a
// filter for incoming values.
bool accept_incoming_dest(int value)
{
    return value != 768 && value != 769;
}

// Falls back in two stages: an unset value gives the parameter's default, and an unset default
// gives 0.
int value_or_default(int value, const nep_midi::Parameter& p)
{
    if (value != nep_midi::unset_value)
        return value;
    return p.def_val != nep_midi::unset_value ? p.def_val : 0;
}

// Updates the controls at both ends of a change of destination. A move from 5 to 9 has to reach
// the control numbered 5, which loses its mark, and the one numbered 9, which gains it. Only
// parameters of the same part count, and mod chooses which of the two index fields is compared.
void refresh_mapping_marks(nep_midi::Parameters& params, const nep_midi::Parameter& dest, bool mod)
{
    const int previous = value_or_default(dest.prev_val.load(), dest);
    const int current = value_or_default(dest.val.load(), dest);
    for (int i = 0; i < params.get_num_params(); ++i)
    {
        auto* q = params.get_param(i);
        if (q == nullptr || q->part != dest.part)
            continue;
        const int number = mod ? q->mod_dest_index : q->macro_dest_index;
        if (number < 0 || (number != previous && number != current))
            continue;
        if (auto* control = nep_gui::control_interface(*q))
            control->ci_update_mapping_status();
    }
}

// Finds the destination that belongs to a depth by swapping the word in its path, then refreshes
// the controls mapped to it. The previous value plays no part, since a new depth leaves the
// destination where it is. Does nothing unless the extended map is both present and switched on.
void refresh_depth_marks(nep_midi::Parameters& params, const nep_midi::Parameter& depth)
{
    auto* state = params.get_app_state();
    if (state == nullptr || !state->get_switch("has_extended_macro_mod_map") ||
        !state->get_setting_bool("show_macro_mod_map", false))
        return;
    const auto* dest = params.get_param_(depth.name_path.replaceFirstOccurrenceOf("depth", "dest"));
    if (dest == nullptr)
        return;
    const int value = value_or_default(dest->val.load(), *dest);
    for (int i = 0; i < params.get_num_params(); ++i)
        if (auto* q = params.get_param(i);
            q != nullptr && q->part == depth.part && q->mod_dest_index == value)
            if (auto* control = nep_gui::control_interface(*q))
                control->ci_update_mapping_status();
}
} // namespace macro_rules

namespace
{
bool touch_form()
{
    return nep_app::AppState::m_tablet || nep_app::AppState::m_phone;
}

// The callers put the number into the key and the title themselves, so the section is told not to
// add one.
nep_gui::UIComponent_Section::Options plain_options()
{
    nep_gui::UIComponent_Section::Options o;
    o.index = -1;
    o.number_in_name = false;
    o.number_in_prefix = false;
    return o;
}

// Counts up from base: tab 1 with 'a' gives b, so the second tab of the first macro has the key
// /m1/destb.
juce::String letter(int tab, char base)
{
    return juce::String::charToString((juce::juce_wchar) (base + tab));
}
} // namespace

//==============================================================================================

MacroAssignment::MacroAssignment(nep_app::AudioApp_Interface* app, SynthMain* page, Listener* listener, int m,
                                 int d, nep_midi::MIDIProcessor* midi_proc)
    : UIComponent_Section(app, page, "/m" + juce::String(m + 1) + "t" + juce::String(d + 1), "Macro Assignment",
                          macro_rules::first_section, plain_options()),
      m_listener(listener), m_dest_index(d)
{
    attach_engine(*this, page, midi_proc);
    init_section();
    if (auto* params = get_parameters())
        bound_count = set_parameters(*params, m_section_key);
    // Four parameters are expected under a key such as /m1t1; a different count calls dump.
    if (bound_count != 4)
        dump();
    nep_gui::caption_by_label(*this);
    // The title follows the changed mark ("*D1"), so it is the section's display name.
    m_display_name = "D" + juce::String(d + 1);
    m_title_label.setText(m_display_name, juce::dontSendNotification);
    m_title_label.setVisible(true);
    dest_param = get_param("/dest");
    if (dest_param != nullptr)
    {
        dest_param->add_value_updated_callback(&callbacks, [this](int v) {
            on_dest(v);
            return true;
        });
        // Brings the shade and the enabled state in line with the value already held. The call
        // goes up the listener chain while the tab and macro above are still being constructed,
        // and before this assignment is in the tab's list, so handlers there must cope with partly
        // filled lists.
        on_dest(dest_param->get_current_val());
        // The filter holds nothing of the panel; one copy serves every panel built over it.
        if (dest_param->incoming_value_filters.empty())
            dest_param->incoming_value_filters.push_back(&macro_rules::accept_incoming_dest);
    }
}

MacroAssignment::~MacroAssignment() = default;

// A destination of 0 counts as none: the button and the depth are disabled, and the panel is
// dimmed and shaded. The last step refreshes the marks of the controls mapped before and after the
// change.
void MacroAssignment::on_dest(int v)
{
    for (const char* name : { "/button", "/depth" })
        if (auto* c = control_of(*this, name))
            c->setEnabled(v != 0);
    m_frame_dim = v == 0 ? 0.5f : 0.0f;
    m_inactive = v == 0;
    repaint();
    if (m_listener != nullptr)
        m_listener->ma_dest_changed();
    if (auto* params = get_parameters(); params != nullptr && dest_param != nullptr)
        macro_rules::refresh_mapping_marks(*params, *dest_param, false);
}

void MacroAssignment::resized()
{
    simple_layout(juce::FlexBox::Direction::row, { { 1.0f }, { 1.0f }, { 1.0f } }, {}, {}, {}, {});
}

void MacroAssignment::paint(juce::Graphics& g)
{
    UIComponent_Section::paint(g);
    // Child components paint after their parent, so the shade lies over the section's own drawing
    // but under its controls.
    if (m_inactive)
        g.fillAll(macro_rules::unused_shade);
}

//==============================================================================================

MacroTab::MacroTab(nep_app::AudioApp_Interface* app, SynthMain* page, Macro& owner, int m, int t,
                   Listener* listener, nep_midi::MIDIProcessor* midi_proc)
    : UIComponent_Section(app, page, "/m" + juce::String(m + 1) + "/dest" + letter(t, 'a'), "Dest " + letter(t, 'A'),
                          macro_rules::first_section + m, plain_options()),
      m_macro(owner), m_listener(listener), m_index(m), m_tab(t)
{
    attach_engine(*this, page, midi_proc);
    init_section();
    // Destination numbers run on across the tabs: with four to a tab, the second tab passes 4 to
    // 7, which are titled D5 to D8.
    for (int k = 0; k < macro_rules::dests_per_tab; ++k)
    {
        auto* a = m_assignments.add(new MacroAssignment(app, page, this, m, t * macro_rules::dests_per_tab + k,
                                                        midi_proc));
        addAndMakeVisible(a);
    }
}

MacroTab::~MacroTab()
{
    // The assignments tell this tab of changes while they live.
    for (auto* a : m_assignments)
        a->m_listener = nullptr;
    m_assignments.clear();
}

// One destination other than 0 is enough; an assignment without a dest parameter counts as
// unmapped.
bool MacroTab::is_mapped() const
{
    for (auto* a : m_assignments)
        if (a->dest_param != nullptr && a->dest_param->get_current_val() != 0)
            return true;
    return false;
}

void MacroTab::show_single(bool single)
{
    // resized reads the macro's m_single, not this flag, so the macro has to switch its own flag
    // before it calls here.
    if (single != m_single)
    {
        m_single = single;
        resized();
    }
    for (auto* a : m_assignments)
    {
        a->m_label_top_left = single;
        a->draw_label();
    }
}

void MacroTab::resized()
{
    const auto b = getLocalBounds();
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    auto item = [](juce::Component& c, float right) {
        return juce::FlexItem(c).withFlex(1.0f, 1.0f, 0.0f).withMargin({ 0, right, 0, 0 });
    };
    // A FlexItem made from a FlexBox only points to it, so the rows are declared outside the
    // branches and last until performLayout.
    juce::FlexBox rows[2];
    if (m_macro.m_single)
    {
        rows[0].flexDirection = juce::FlexBox::Direction::row;
        for (auto* a : m_assignments)
            rows[0].items.add(item(*a, 0));
        column.items.add(juce::FlexItem(rows[0]).withFlex(1.0f));
    }
    else
    {
        for (int r = 0; r < 2; ++r)
        {
            rows[r].flexDirection = juce::FlexBox::Direction::row;
            // Fills row by row: r of 1 takes assignments 2 and 3. An index past the end gives null
            // and adds no item.
            for (int c = 0; c < 2; ++c)
                if (auto* a = m_assignments[r * 2 + c])
                    rows[r].items.add(item(*a, c == 0 ? 2.0f : 0.0f));
            column.items.add(juce::FlexItem(rows[r]).withFlex(1.0f));
        }
    }
    column.performLayout(b);
}

void MacroTab::ma_dest_changed()
{
    if (m_listener != nullptr)
        m_listener->dest_changed();
}

//==============================================================================================

Macro::Macro(nep_app::AudioApp_Interface* app, SynthMain* page, Macros& owner, int index,
             nep_midi::MIDIProcessor* midi_proc)
    : UIComponent_Section(app, page, "/m" + juce::String(index + 1), "Macro " + juce::String(index + 1),
                          macro_rules::first_section + index, plain_options()),
      m_owner(owner), m_name_label("MacroName", nullptr), m_index(index)
{
    attach_engine(*this, page, midi_proc);
    init_section();
    // m_part is used as an index into the palette, so a negative instance is taken as part 0.
    m_part = juce::jmax(0, m_synth_instance);
    if (auto* params = get_parameters())
    {
        bound_count = set_parameters(*params, m_section_key);
        m_name_param = get_param("/name");
    }
    nep_gui::caption_by_label(*this);
    if (bound_count != 4)
        dump();
    m_pos_param = get_param("/pos");
    if (nep_app::AppState::m_phone)
    {
        m_title_label.setText("M " + juce::String(index + 1), juce::dontSendNotification);
        m_title_label.setVisible(true);
    }
    m_name_label.addListener(this);
    addChildComponent(m_name_label);
    for (int t = 0; t < macro_rules::tabs; ++t)
    {
        auto* tab = m_tabs.add(new MacroTab(app, page, *this, index, t, this, midi_proc));
        if (!owner.m_show_tab_status)
        {
            tab->m_show_label = false;
            tab->m_title_label.setVisible(false);
        }
        // Added hidden, since select_tab shows one tab at a time.
        addChildComponent(tab);
    }
    // Gives one colour per macro, in the order of the combo's entries, so the list shows which
    // macros have a destination in some tab. The owner's list is read at call time, because the
    // later macros do not exist yet when this one is built.
    m_title_combo.set_colour_map_callback([this](const juce::StringArray&, int, int) {
        juce::Array<juce::Colour> colours;
        for (auto* m : m_owner.m_macros)
        {
            bool used = false;
            for (auto* t : m->m_tabs)
                used = used || t->is_mapped();
            colours.add(used ? m_title_colour : macro_rules::unused_entry);
        }
        return colours;
    });
    // Has to follow the tab loop, because it selects tab 0.
    populate_custom_buttons(false);
    refresh_tab_status();
}

// Cuts the links from the tabs and then clears them while the macro's other members still exist,
// because the tabs hold a reference to it.
Macro::~Macro()
{
    m_name_label.removeListener(this);
    for (auto* t : m_tabs)
        t->m_listener = nullptr;
    m_tabs.clear();
}

juce::Colour Macro::part_colour()
{
    auto* state = get_app_state();
    return state != nullptr ? nep_gui::panel_rules::palette_entry(state->get_colours().list, m_part)
                            : juce::Colours::white;
}

void Macro::refresh_tab_status()
{
    if (!m_owner.m_show_tab_status)
        return;
    m_any_mapped = false;
    // In the single view button 0 is the Mixer button, so tab 0 would be button 1. A tab without a
    // button still counts towards m_any_mapped.
    const int offset = m_single_buttons && m_single ? 1 : 0;
    for (int i = 0; i < m_tabs.size(); ++i)
    {
        const bool in_use = m_tabs[i]->is_mapped();
        m_any_mapped = m_any_mapped || in_use;
        auto* b = m_header_buttons.button(offset + i);
        if (b == nullptr || m_header_buttons.names()[offset + i] == "Mixer")
            continue;
        b->set_colour(in_use ? part_colour() : macro_rules::unused_tab);
        b->getProperties().set("in_use", in_use);
        b->repaint();
    }
}

void Macro::populate_custom_buttons(bool redraw)
{
    if (m_single)
        set_header_buttons({ "Mixer" }, { 1.5f });
    else
    {
        set_header_buttons({ "1-4", "5-8" }, {});
        for (int i = 0; i < m_header_buttons.size(); ++i)
        {
            auto* b = m_header_buttons.button(i);
            b->setClickingTogglesState(true);
            // One group id per macro, 1000 for the first and 1001 for the second, makes the two
            // buttons release each other.
            b->setRadioGroupId(1000 + m_index, juce::dontSendNotification);
        }
        // Set without a notification, so no press is reported and the tab has to be selected by
        // hand. Going back to the strip therefore returns to the first tab.
        m_header_buttons.button(0)->setToggleState(true, juce::dontSendNotification);
        select_tab(0);
    }
    if (redraw)
        draw_label();
    refresh_tab_status();
}

void Macro::select_tab(int tab)
{
    // The limit keeps a stray index on a real tab. At least one tab has to exist, or the upper
    // bound would be -1.
    m_current_tab = juce::jlimit(0, m_tabs.size() - 1, tab);
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs[i]->setVisible(i == m_current_tab);
}

void Macro::custom_button_pressed(int index, bool)
{
    // Here index 0 is the Mixer button, which leaves the single view and must not be taken for a
    // tab number.
    if (m_single && m_single_buttons)
    {
        if (index == 0 && m_page != nullptr)
            m_page->show_single_macro(false, -1, -1);
        return;
    }
    select_tab(index);
}

void Macro::combo_changed(int index)
{
    // Set first, because the owner's show_single reads m_selected to find the macro to show.
    m_owner.m_selected = index;
    m_owner.show_single(m_owner.m_single);
}

// Sorts edits by their source: the macro's own label goes to the listeners, other labels go to the
// base class, and both lead to an update of the dirty state.
void Macro::labelTextChanged(juce::Label* label)
{
    if (label == &m_name_label)
    {
        m_listeners.call([this](Listener& l) { l.macro_name_edited(*this); });
    }
    else
        UIComponent_Section::labelTextChanged(label);
    update_dirty_state(true, false);
    // Control 1 holds the name. An edit in it, whether the control is the label itself or contains
    // it, also sets the renamed parameter; an edit in m_name_label does not.
    auto* name_control = m_section_controls.size() > 1 ? m_section_controls[1] : nullptr;
    if (label != &m_name_label && name_control != nullptr &&
        (label == name_control || name_control->isParentOf(label)))
        if (auto* renamed = get_param("/renamed"))
            renamed->set_val(macro_rules::renamed_mark, true);
}

void Macro::lookAndFeelChanged()
{
    // The status colours are put on the buttons directly, so they are applied again once the base
    // class has dealt with the change.
    UIComponent_Section::lookAndFeelChanged();
    refresh_tab_status();
}

void Macro::show_single(bool single)
{
    // The combo is refilled only when the view really changes. The steps after this block run each
    // time, since a call may bring just a new selection.
    if (single != m_single)
    {
        if (single)
        {
            juce::StringArray items;
            for (int i = 1; i <= macro_rules::macros; ++i)
                items.add(juce::String(i));
            set_combo_contents(items, macro_rules::columns, macro_rules::rows, true, 35);
        }
        else
            set_combo_contents({}, -1, -1, false, -1);
        // Both flags must change before the steps below, because the header buttons, the tabs and
        // resized depend on them.
        m_single = single;
        m_single_buttons = single;
    }
    populate_custom_buttons(true);
    for (auto* t : m_tabs)
        t->show_single(single);
    m_name_label.setVisible(!single);
    show_position(single);
    // Silent, because a reported change could come back through combo_changed and start
    // show_single again.
    m_title_combo.setSelectedItemIndex(m_owner.m_selected, juce::dontSendNotification);
    draw_label();
    resized();
    refresh_tab_status();
}

void Macro::show_position(bool single)
{
    // The single view gives the position a tall column: a vertical fader with its value below
    // it and no caption; the strip a horizontal one with its caption beside it.
    auto* labelled =
        m_section_controls.size() > 0 ? dynamic_cast<nep_gui::LabelSlider*>(m_section_controls[0]) : nullptr;
    if (labelled != nullptr)
    {
        labelled->m_slider.setSliderStyle(single ? juce::Slider::LinearVertical
                                                 : juce::Slider::LinearHorizontal);
        labelled->set_label_visible(!single && !nep_app::AppState::m_phone);
    }
    if (m_pos_param == nullptr)
        return;
    // The flags are set before update_text_box, which is handed the parameter that carries them.
    m_pos_param->value_box_left = !single;
    m_pos_param->show_value_box = single;
    if (auto* params = get_parameters())
        params->update_text_box(*m_pos_param);
}

namespace
{
constexpr int strip_caption_width = 40;
}

void Macro::resized()
{
    const auto body = draw_label();
    set_label_colour(m_part, 0.8f);
    auto* pos = m_section_controls.size() > 0 ? m_section_controls[0] : nullptr;
    auto* name = m_name_param != nullptr && m_section_controls.size() > 1 ? m_section_controls[1] : nullptr;
    // Only the position and the name have a place in the layout; further controls of the section
    // are hidden.
    for (int i = 2; i < m_section_controls.size(); ++i)
        if (auto* c = m_section_controls[i])
            c->setVisible(false);
    // Nested by pointer like the rows in MacroTab::resized, so it must last until performLayout.
    juce::FlexBox controls;
    controls.flexDirection = m_single ? juce::FlexBox::Direction::column : juce::FlexBox::Direction::row;
    if (name != nullptr)
        controls.items.add(juce::FlexItem(*name).withFlex(1.0f, 1.0f, 0.0f).withMargin({ 0, 5, 0, 0 }));
    if (pos != nullptr)
        controls.items.add(juce::FlexItem(*pos).withFlex(4.0f, 1.0f, 0.0f));
    // Only the first tab takes part in the flex layout. The others are given its bounds
    // afterwards, so switching tabs needs no new layout.
    auto* tab = m_tabs[0];
    juce::FlexBox box;
    if (m_single)
    {
        box.flexDirection = juce::FlexBox::Direction::row;
        box.items.add(juce::FlexItem(controls).withFlex(1.0f).withMargin({ 0, 5, 5, 5 }));
        box.items.add(juce::FlexItem(*tab).withFlex(8.0f).withMargin(
            { 0, nep_app::AppState::m_tablet ? 0.0f : 5.0f, 5, 5 }));
    }
    else
    {
        box.flexDirection = juce::FlexBox::Direction::column;
        box.items.add(juce::FlexItem(*tab).withFlex(1.0f).withMargin({ 0, 5, 5, 5 }));
        box.items.add(juce::FlexItem(controls).withFlex(1.0f).withMaxHeight(30.0f));
    }
    // In the strip the position row is one control high: its caption goes beside the slider.
    if (auto* labelled = dynamic_cast<nep_gui::LabeledControl*>(pos))
    {
        labelled->m_pos = m_single ? nep_gui::LabeledControl::Pos::top : nep_gui::LabeledControl::Pos::left;
        labelled->m_label_width = strip_caption_width; // read only beside the slider
    }
    box.performLayout(body);
    // Called by hand because a new caption place can leave the bounds unchanged, and JUCE then
    // does not call resized.
    if (pos != nullptr)
        pos->resized();
    for (auto* t : m_tabs)
        if (t != tab)
            t->setBounds(tab->getBounds());
    // The chosen tab stays the one shown after every layout pass.
    select_tab(m_current_tab);
}

// The one source of the four sizes below, so that label and buttons follow the view together.
synth_page::Header_Metrics Macro::slot_metrics() const
{
    return synth_page::slot_header_metrics(m_single, nep_app::AppState::m_tablet, m_label_top_left);
}

int Macro::get_section_label_font_size() const
{
    return slot_metrics().label_font_size;
}

int Macro::get_section_label_height_adjust() const
{
    return slot_metrics().label_height_adjust;
}

int Macro::get_button_font_size() const
{
    return slot_metrics().button_font_size;
}

int Macro::get_button_width() const
{
    return slot_metrics().button_width;
}

//==============================================================================================

Macros::Macros(nep_app::AudioApp_Interface* app, SynthMain* page, nep_midi::MIDIProcessor* midi_proc)
    : nep_gui::Macros(app)
{
    setName("Macros");
    dests_per_page = macro_rules::dests_per_tab;
    addChildComponent(m_select_vis);
    // add_item receives the unique_ptr, and m_macros keeps a typed pointer to the same object.
    for (int i = 0; i < macro_rules::macros; ++i)
        m_macros.add(static_cast<Macro*>(add_item(std::make_unique<Macro>(app, page, *this, i, midi_proc))));
}

Macros::~Macros()
{
    // Both lists refer to the same macros, so they are handed over together here, while this
    // class's members still exist.
    release_strip_items(items, m_macros);
}

void Macros::show_single(bool single)
{
    // The state is held twice, m_single with single and m_selected with current. Both pairs are
    // set before the strip is rearranged, because resized reads m_single and m_selected.
    m_single = single;
    this->single = single;
    current = m_selected;
    show_strip_single(*this, m_macros, single, m_selected);
    if (!single)
        resized();
}

void Macros::resized()
{
    m_select_vis.setVisible(false);
    juce::Array<juce::Component*> strip;
    for (auto* m : m_macros)
        strip.add(m);
    layout_strip(strip, getLocalBounds(), m_single, m_selected, macro_rules::rows, macro_rules::columns, macro_rules::gap, false);
}

bool Macros::is_component_dirty(bool) const
{
    // The argument is not used. The tabs are asked as well as the macro itself, and the first
    // dirty one ends the search.
    for (auto* m : m_macros)
    {
        if (m->is_dirty(true))
            return true;
        for (auto* t : m->m_tabs)
            if (t->is_dirty(true))
                return true;
    }
    return false;
}
} // namespace nep_tv::Derid
