/*
 * Builds the 32 modulation slots and the strip that holds them, and switches between the whole
 * grid and one slot alone. A slot binds its parameters and listens to their changes, which refresh
 * the mapping marks at once and its own grey shade through a posted call. The strip keeps the
 * shared state, m_selected and m_single: a slot's number combo writes the selection there and asks
 * the strip to show itself again. Slots refer back to the strip and its slot list, so they have to
 * go before those do.
 */
#include "derid/gui/DeridMods.h"

#include "app/AppState.h"
#include "derid/gui/DeridMacros.h"
#include "derid/gui/DeridSynthMain.h"
#include "gui/panels/LabeledControl.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"

namespace nep_tv::Derid
{
namespace
{
nep_gui::UIComponent_Section::Options slot_options(int slot)
{
    nep_gui::UIComponent_Section::Options o;
    // Slots count from 0 and keys from 1: slot 0 becomes "/mod1" and slot 31 "/mod32".
    o.index = slot;
    o.number_base = 1;
    o.number_in_name = true;
    o.number_in_prefix = true;
    o.space_before_number = true;
    o.extra_a = mod_rules::slots;
    return o;
}
} // namespace

Mod::Mod(nep_app::AudioApp_Interface* app, SynthMain* page, Mods& owner, int slot,
         nep_midi::MIDIProcessor* midi_proc)
    : UIComponent_Section(app, page, "/mod", "Mod", mod_rules::first_section, slot_options(slot)), m_owner(owner)
{
    attach_engine(*this, page, midi_proc);
    init_section();
    auto* params = get_parameters();
    if (params != nullptr)
        bound_count = set_parameters(*params, m_section_key);
    // Source, destination, depth and key make four; any other count, including 0 when there are no
    // parameters, dumps the section.
    if (bound_count != 4)
        dump();
    nep_gui::caption_by_label(*this);
    m_label_top_left = true;

    if (auto* dest = get_param("/dest"); dest != nullptr && params != nullptr)
        dest->add_value_updated_callback(&callbacks, [params, dest](int) {
            macro_rules::refresh_mapping_marks(*params, *dest, true);
            return false;
        });
    // A depth change shows or hides the mapping mark of the slot's destination.
    auto* depth = get_param("/depth");
    if (depth != nullptr && params != nullptr && params->mod_depth_check)
        depth->add_value_updated_callback(&callbacks, [params, depth](int) {
            macro_rules::refresh_depth_marks(*params, *depth);
            return false;
        });
    m_title_combo.set_colour_map_callback([this](const juce::StringArray& items, int, int) {
        juce::Array<juce::Colour> colours;
        // The second bound matters while the strip is being built, when m_mods is shorter than the
        // full set of numbers.
        for (int i = 0; i < items.size() && i < m_owner.m_mods.size(); ++i)
            colours.add(m_owner.m_mods[i]->is_active() ? m_title_colour : mod_rules::unused_entry);
        return colours;
    });
    // The key is left out because is_active does not look at it. The post made here for a bound
    // parameter also gives the slot its first grey or normal look.
    for (const char* name : { "/source", "/dest", "/depth" })
        if (auto* p = get_param(name))
        {
            p->add_value_updated_callback(&callbacks, [this](int) {
                post_activity();
                return false;
            });
            post_activity();
        }
    populate_custom_buttons(false);
}

Mod::~Mod() = default;

void Mod::post_activity()
{
    // No state is captured: activity is read when the call runs, so several queued posts end in
    // the same, current result.
    juce::Component::SafePointer<Mod> safe(this);
    juce::MessageManager::callAsync([safe] {
        if (safe == nullptr)
            return;
        safe->m_inactive = !safe->is_active();
        safe->repaint();
    });
}

bool Mod::is_active() const
{
    // Relies on the binding order: entries 0 to 2 have to be source, destination and depth. A
    // negative depth counts as set, since the test is against 0.
    if (m_params.size() < 3)
        return false;
    for (int i = 0; i < 3; ++i)
        if (m_params[i] == nullptr || m_params[i]->get_current_val() == 0)
            return false;
    return true;
}

void Mod::populate_custom_buttons(bool redraw)
{
    if (m_single)
        set_header_buttons({ "Mixer" }, { 1.5f });
    else
        set_header_buttons({}, {});
    if (redraw)
        draw_label();
}

void Mod::custom_button_pressed(int, bool)
{
    if (m_single && m_single_buttons && m_page != nullptr)
        m_page->show_single_mod(false, 0, -1);
}

void Mod::combo_changed(int index)
{
    // Stored before the call because show_single reads m_selected. Passing the current mode back
    // changes the slot without leaving the view.
    m_owner.m_selected = index;
    m_owner.show_single(m_owner.m_single);
}

void Mod::show_single(bool single)
{
    if (single)
    {
        juce::StringArray items;
        for (int i = 1; i <= mod_rules::slots; ++i)
            items.add(juce::String(i));
        set_combo_contents(items, mod_rules::columns, mod_rules::rows, true, 50);
    }
    else
        set_combo_contents({}, -1, -1, false, -1);
    if (single != m_single)
    {
        m_single_buttons = single;
        m_label_top_left = !single;
        m_single = single;
    }
    // Has to follow the change of m_single, which decides whether the "Mixer" button is there.
    populate_custom_buttons(true);
    // Sent without notification so that setting the combo does not come back through combo_changed
    // and start show_single again.
    m_title_combo.setSelectedItemIndex(m_owner.m_selected, juce::dontSendNotification);
    draw_label();
    resized();
}

void Mod::resized()
{
    simple_layout(juce::FlexBox::Direction::column, { { 1.0f, 1.0f, m_single ? 0.7f : 2.0f } }, {}, {}, {}, {});
}

void Mod::paint(juce::Graphics& g)
{
    // JUCE paints a component before its children, so the shade covers the section's own drawing
    // but lies beneath its child components.
    UIComponent_Section::paint(g);
    if (m_inactive)
        g.fillAll(macro_rules::unused_shade);
}

synth_page::Header_Metrics Mod::slot_metrics() const
{
    return synth_page::slot_header_metrics(m_single, nep_app::AppState::m_tablet, m_label_top_left);
}

int Mod::get_section_label_font_size() const
{
    return slot_metrics().label_font_size;
}

int Mod::get_section_label_height_adjust() const
{
    return slot_metrics().label_height_adjust;
}

int Mod::get_button_font_size() const
{
    return slot_metrics().button_font_size;
}

int Mod::get_button_width() const
{
    // -1 stands for no width of its own. The strip gives its slots 32 right after adding them, and
    // from then on the metrics are not consulted here.
    if (m_button_width != -1)
        return m_button_width;
    return slot_metrics().button_width;
}

//==============================================================================================

Mods::Mods(nep_app::AudioApp_Interface* app, SynthMain* page, nep_midi::MIDIProcessor* midi_proc)
    : nep_gui::Mods(app)
{
    setName("Mods");
    addChildComponent(m_select_vis);
    for (int i = 0; i < mod_rules::slots; ++i)
    {
        auto* m = static_cast<Mod*>(add_item(std::make_unique<Mod>(app, page, *this, i, midi_proc)));
        m_mods.add(m);
        m->m_combo_width = mod_rules::combo_width;
        m->m_button_width = mod_rules::button_width;
    }
}

Mods::~Mods()
{
    // The base would destroy the slots after m_mods is gone, yet they hold a reference to this
    // strip; they are released while its members still exist.
    release_strip_items(items, m_mods);
}

void Mods::show_single(bool single)
{
    m_single = single;
    this->single = single;
    current = m_selected;
    show_strip_single(*this, m_mods, single, m_selected);
    for (auto* m : m_mods)
    {
        m->m_label_top_left = !single;
        m->draw_label();
    }
    if (!single)
        resized();
}

void Mods::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void Mods::resized()
{
    m_select_vis.setVisible(false);
    juce::Array<juce::Component*> strip;
    for (auto* m : m_mods)
        strip.add(m);
    layout_strip(strip, getLocalBounds(), m_single, m_selected, mod_rules::rows, mod_rules::columns, mod_rules::gap, true);
}
} // namespace nep_tv::Derid
