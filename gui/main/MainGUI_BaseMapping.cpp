// Control mapping from the main window: what a parameter is mapped to, and mapping it to an XY
// pad axis, a custom performance control, a macro destination or a modulation slot. A macro or
// modulation mapping lives in the patch's destination and depth parameters; XY and custom
// mappings live in their panels.
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "gui/panels/UIComponent_Section.h"
#include "midi/engine/MIDIProcessor.h"

namespace nep_gui
{
namespace
{
/** What the macro and modulation walks share: the captions, the destination list and the ids. */
struct Slot_Walk
{
    // The members are references, so a Slot_Walk passed by value still fills the lists of the
    // result. It is built from a plain brace list, so the order here must match both calls in
    // uic_get_mapped_info: names, texts, targets, destinations, ticks. Swapping two of one type
    // would compile and mix up the lists.
    juce::StringArray& names;
    juce::StringArray& texts;
    std::vector<const nep_midi::Parameter*>& targets;
    std::vector<const nep_midi::Parameter*>& dest_params;
    std::vector<bool>& mapped;
};

// Weighs the channels by how bright they look, to choose black or white text. Pure green gives
// 0.587 and counts as bright; pure red gives 0.299 and does not. Alpha is ignored, so transparent
// black counts as dark.
bool text_is_brighter_than_half(juce::Colour c)
{
    return 0.299f * c.getFloatRed() + 0.587f * c.getFloatGreen() + 0.114f * c.getFloatBlue() > 0.5f;
}
} // namespace

// Turns a general path and an instance number into the name of one instance's parameter and looks
// it up. Callers must expect null, which also stands for a missing collection.
nep_midi::Parameter* MainGUI_Base::destination_parameter(const juce::String& path, int instance)
{
    auto* params = collection();
    return params != nullptr ? params->get_param_(params->get_instance_param_name(path, instance)) : nullptr;
}

// Gathers everything the mapping menu needs for one parameter. The XY and custom entries are
// filled even when p is null; the macro and modulation lists then stay empty. For those lists each
// slot adds one caption, and the other lists stay in step with it only while the slot's parameters
// exist.
UIControl::MappedInfo MainGUI_Base::uic_get_mapped_info(const nep_midi::Parameter* p)
{
    UIControl::MappedInfo info;
    auto* params = collection();
    if (xy_panel != nullptr)
    {
        info.global_xy = xy_panel->get_mapped(true);
        info.patch_xy = xy_panel->get_mapped(false);
    }
    // One entry is added per custom control, null where there is no panel, so that the position in
    // the list is the control's number.
    for (int i = 0; i < PerformControls::num_custom; ++i)
        info.custom.push_back(perform_controls != nullptr ? perform_controls->get_mapped(i) : nullptr);
    if (params == nullptr || p == nullptr)
        return info;

    // One destination slot: its caption always, the rest only while its parameters exist.
    auto walk_slot = [&](Slot_Walk w, const juce::String& caption, const juce::String& dest_path,
                         const juce::String& depth_path, const nep_midi::ParameterMap& list, bool depth_check,
                         int own_id, auto id_of) {
        // Added before the first possible return, so the position of a caption is the slot number
        // even if a slot has no parameters.
        w.names.add(caption);
        const auto* dest = destination_parameter(dest_path, p->builder_tag);
        if (dest == nullptr)
            return;
        w.dest_params.push_back(dest);
        const int v = dest->get_current_val();
        const auto shown = list.get_names(true);
        // A value outside the name list gives an empty name instead of a bad access. For value 3
        // named "Cutoff" with depth 20 the text below becomes "Cutoff (20)"; for an unknown value
        // it is just " (20)".
        const auto text = juce::isPositiveAndBelow(v, shown.size()) ? shown[v] : juce::String();
        const auto* depth_param = destination_parameter(depth_path, p->builder_tag);
        if (depth_param == nullptr)
            return;
        const int depth = depth_param->get_current_val();
        w.texts.add(text + " (" + juce::String(depth) + ")");
        // The tick says that this slot points at p. If depth counts, a slot aimed at p with depth
        // 0 is not ticked; if it does not, the destination alone decides.
        w.mapped.push_back(v == own_id && !(depth_check && depth == 0));
        const nep_midi::Parameter* target = nullptr;
        // What marks a free slot depends on the synth: depth 0 where depth counts, otherwise
        // destination 0. Only a used slot is searched for, and the first parameter with the id is
        // taken.
        if (!(depth_check ? depth == 0 : v == 0))
            for (auto& q : params->get_params())
                if (id_of(*q) == v)
                {
                    target = q.get();
                    break;
                }
        // Null is added for a free slot too, which keeps this list as long as the texts and ticks.
        w.targets.push_back(target);
    };

    // Macros are the outer loop and their slots the inner one, so an entry's position is macro
    // times slot count plus slot. With 4 slots per macro, slot 1 of macro 2 is entry 9.
    // uic_map_macro takes this number apart again, so the two must keep the same order.
    if (!params->macro_dest_map.empty() && params->macro_count > 0)
        for (int m = 0; m < params->macro_count; ++m)
            for (int d = 0; d < params->macro_slot_count; ++d)
                walk_slot({ info.macro_slot_names, info.macro_slot_texts, info.macro_slot_params,
                            info.macro_slot_params2, info.macro_slot_ticks },
                          params->get_macro_dest_name(m, d), params->get_macro_param_name(m, d, "dest"),
                          params->get_macro_param_name(m, d, "depth"), params->macro_dest_map,
                          params->macro_depth_check, p->macro_dest_index,
                          [](const nep_midi::Parameter& q) { return q.macro_dest_index; });

    // A key without a slot count or destination list maps nothing.
    const int key = p->mod_dest_map;
    // Parameters with the same key share one group of slots and one destination list. Both lookups
    // use find, so asking about an unknown key adds no entry to the maps.
    const auto count = params->mod_slot_counts.find(key);
    const auto list = params->mod_dest_maps.find(key);
    if (!params->mod_slot_counts.empty() && !params->mod_dest_maps.empty() &&
        count != params->mod_slot_counts.end() && list != params->mod_dest_maps.end())
        for (int s = 0; s < count->second; ++s)
            walk_slot({ info.mod_slot_names, info.mod_slot_texts, info.mod_slot_params, info.mod_slot_params2,
                        info.mod_slot_ticks },
                      params->get_mod_dest_name(key, s), params->get_mod_param_name(key, s, "dest"),
                      params->get_mod_param_name(key, s, "depth"), list->second, params->mod_depth_check,
                      p->mod_dest_index, [](const nep_midi::Parameter& q) { return q.mod_dest_index; });
    return info;
}

//==============================================================================================
// Mapping.

void MainGUI_Base::uic_map_xy(const nep_midi::Parameter* p, bool global, int pad, bool y_axis, bool save)
{
    // Both mapping and unmapping need the panel; without it nothing changes and nothing is saved.
    if (xy_panel == nullptr)
        return;
    if (p != nullptr)
        xy_panel->map_control(global, pad, y_axis, p->get_name());
    else if (xy_panel->is_global() == global)
        xy_panel->unmap(pad, y_axis);
    else
    {
        // unmap takes no global flag and works on the set the panel is using. To clear an axis in
        // the other set, the panel is switched over, the axis is cleared and the earlier set is
        // restored. Leaving out the last step would leave the panel showing the wrong set.
        const bool previous = xy_panel->is_global();
        xy_panel->use_global(global, true);
        xy_panel->unmap(pad, y_axis);
        xy_panel->use_global(previous, true);
    }
    // Only global mappings lead to an auto save, as those of a patch are not kept with the
    // application's state.
    if (global && save)
        if (auto* a = get_app())
            a->do_auto_save(true, true, false);
}

void MainGUI_Base::uic_map_custom(nep_midi::Parameter* p, int index, bool save)
{
    if (perform_controls == nullptr)
        return;
    // The panel is given the parameter's control, not the parameter, so the mapping is made with
    // whatever control currently belongs to it.
    if (p != nullptr)
        perform_controls->map_control(index, p->control);
    else
        perform_controls->clear_control(index);
    if (save)
        if (auto* a = get_app())
            a->do_auto_save(true, true, false);
}

namespace
{
/** Sets a destination or depth parameter as an edit: dirty state updated, awaiting the synth. */
void set_destination(nep_midi::Parameter& p, int value)
{
    p.set_val(value, true);
    p.set_awaiting_update(true, false);
}

/** A slot mapped from the menu moves its destination at once: a depth of 0 (the slot then moves
    nothing and does not count as mapped) becomes half the depth's positive range. */
void give_depth(nep_midi::Parameter* depth, bool depth_counts)
{
    // A maximum of 127 gives 63. A maximum of 1 would give 0 by the division, so the result is
    // raised to 1. A depth that is already set, negative ones included, is kept, and a depth
    // without a positive range is left alone.
    if (depth != nullptr && depth_counts && depth->get_current_val() == 0 && depth->max > 0)
        set_destination(*depth, juce::jmax(1, depth->max / 2));
}
} // namespace

void MainGUI_Base::finish_slot_mapping(nep_midi::Parameter& p)
{
    // On touch forms the map selection ends with the mapping.
    if (is_touch_form())
        if (auto* s = state())
        {
            selector_button(Selector_Button::map).setToggleState(true, juce::dontSendNotification);
            s->set_option_button_val("select_map", 0);
        }
    // Redraws the control so that it shows its new mapping state; a parameter without a control on
    // screen has none.
    if (p.control != nullptr)
        p.control->repaint();
}

// Slot is the flat number over all macros, as listed by uic_get_mapped_info. Mapping writes the
// parameter's macro id into the slot's destination; clearing writes 0 to destination and depth.
void MainGUI_Base::uic_map_macro(nep_midi::Parameter* p, int slot, bool clear)
{
    auto* params = collection();
    // The test for a positive slot count also protects the division and the remainder below.
    if (p == nullptr || params == nullptr || params->macro_slot_count <= 0 || slot < 0)
        return;
    // With 4 slots per macro, slot 9 gives macro 2 and, by the remainder, its slot 1.
    const int m = slot / params->macro_slot_count;
    const int d = slot % params->macro_slot_count;
    auto* dest = destination_parameter(params->get_macro_param_name(m, d, "dest"), p->builder_tag);
    // Returning here leaves the depth, the view and the selection as they were, so a mapping is
    // never half made.
    if (dest == nullptr)
        return;
    set_destination(*dest, clear ? 0 : p->macro_dest_index);
    auto* depth = destination_parameter(params->get_macro_param_name(m, d, "depth"), p->builder_tag);
    // A missing depth parameter is accepted in both branches: here by the test, and in give_depth
    // by its own.
    if (clear && depth != nullptr)
        set_destination(*depth, 0);
    else if (!clear)
        give_depth(depth, params->macro_depth_check);
    // Only a new mapping brings its macro into view; after clearing, the page stays where it is.
    if (!clear)
        uic_show_macro(slot);
    finish_slot_mapping(*p);
}

// Works like uic_map_macro, except that slot counts within the parameter's own key and needs no
// splitting.
void MainGUI_Base::uic_map_mod(nep_midi::Parameter* p, int slot, bool clear)
{
    auto* params = collection();
    if (p == nullptr || params == nullptr || slot < 0)
        return;
    const int key = p->mod_dest_map;
    auto* dest = destination_parameter(params->get_mod_param_name(key, slot, "dest"), p->builder_tag);
    if (dest == nullptr)
        return;
    // The old target's control is redrawn by the next housekeeping update.
    if (const int old = dest->get_current_val(); old != 0)
        for (auto& q : params->get_params())
            if (q->mod_dest_index == old && q->mod_dest_instance == p->builder_tag)
            {
                // Id and instance must both fit, since several instances share an id. The old
                // target is only marked and the engine's flag set, while the newly mapped control
                // is repainted directly at the end.
                q->repaint_pending = true;
                if (auto* engine = get_midi_proc())
                    engine->set_ui_needs_update(true);
                break;
            }
    set_destination(*dest, clear ? 0 : p->mod_dest_index);
    auto* depth = destination_parameter(params->get_mod_param_name(key, slot, "depth"), p->builder_tag);
    if (clear && depth != nullptr)
        set_destination(*depth, 0);
    else if (!clear)
        give_depth(depth, params->mod_depth_check);
    if (!clear)
        uic_show_mod(key, slot);
    finish_slot_mapping(*p);
}

void MainGUI_Base::uic_show_macro(int slot)
{
    // Takes the flat slot number and splits it as uic_map_macro does. Outside the synth view
    // nothing is shown, and the slot count is tested before it is divided by.
    auto* params = collection();
    if (!is_synth_view() || params == nullptr || params->macro_slot_count <= 0)
        return;
    if (auto* page = get_synth_main(-1))
        page->show_single_macro(true, slot / params->macro_slot_count, slot % params->macro_slot_count);
}

void MainGUI_Base::uic_show_mod(int key, int slot)
{
    if (!is_synth_view())
        return;
    // The argument has no effect: get_synth_main returns the page of the current part, or null
    // when there is none.
    if (auto* page = get_synth_main(-1))
        page->show_single_mod(true, key, slot);
}

juce::StringArray MainGUI_Base::xyp_get_rand_assignments() const
{
    // The cast is needed because get_app is not const; the application is only asked here. One of
    // another kind gives an empty list.
    auto* a = dynamic_cast<nep_audio_app::AudioApp_Base*>(const_cast<MainGUI_Base*>(this)->get_app());
    return a != nullptr ? a->get_rand_assignments() : juce::StringArray();
}

const nep_midi::Parameter* MainGUI_Base::xyp_get_rand_assignment(const juce::String& name, bool flag) const
{
    auto* a = dynamic_cast<nep_audio_app::AudioApp_Base*>(const_cast<MainGUI_Base*>(this)->get_app());
    return a != nullptr ? a->get_rand_assignment(name, flag) : nullptr;
}

//==============================================================================================
// Section labels and the end of mapping.

void MainGUI_Base::highlight_section_labels(bool on, nep_app::Mapping_Interface::MappingMode mode)
{
    auto* params = collection();
    for (auto* s : m_sections)
    {
        // Sections without a number and titles that are not among the window's section labels keep
        // their colours.
        if (s == nullptr || s->m_section == -1 || !m_section_labels.contains(&s->m_title_label))
            continue;
        const int section = s->m_section;
        juce::Colour highlight = juce::Colours::transparentBlack;
        if (on)
        {
            // Randomise mode reads its own selection; every other mode reads the morph selection.
            // Without a collection there is none and the sections count as unselected.
            const auto* selection = params == nullptr ? nullptr
                                    : mode == nep_app::Mapping_Interface::mapping_randomise
                                        ? &params->rand_sections
                                        : &params->morph_sections;
            // The number is checked against 127 and the list's size before it is used as an index.
            // In a list of 10, section 12 counts as unselected.
            const bool selected = selection != nullptr && section <= 127 &&
                                  section < (int) selection->size() && (*selection)[(size_t) section];
            highlight = juce::Colour(selected ? highlight_selected : highlight_unselected);
        }
        auto& label = s->m_title_label;
        label.getProperties().set("highlighted", on);
        // Colour slot 1 holds the highlight, so hovering with modifiers returns to it.
        label.normal_colours[1] = highlight;
        label.colour_index = on ? 1 : 0;
        // The text colour is worked out from the background actually shown, so the title stays
        // readable both highlighted and in its own colour.
        const auto background = on ? highlight : s->m_title_colour;
        label.setColour(juce::Label::backgroundColourId, background);
        label.setColour(juce::Label::textColourId,
                        text_is_brighter_than_half(background) ? juce::Colours::black : juce::Colours::white);
    }
}

// Ends a running mapping in the collection and then releases the buttons that may have started it.
// The view and page switches call it, so that no mapping goes on behind a page that is no longer
// shown.
void MainGUI_Base::cancel_mapping()
{
    if (auto* params = collection())
        params->map_control(nullptr, false, nep_app::Mapping_Interface::mapping_cancel);
    if (xy_panel != nullptr)
        for (auto* pad : xy_panel->pads)
        {
            // The buttons are released without notification; otherwise their handlers would run as
            // if the user had clicked them.
            pad->map_x.setToggleState(false, juce::dontSendNotification);
            pad->map_y.setToggleState(false, juce::dontSendNotification);
        }
    if (perform_controls != nullptr)
        for (auto* buttons : { &perform_controls->learn_buttons, &perform_controls->map_buttons })
            for (auto* b : *buttons)
                b->setToggleState(false, juce::dontSendNotification);
}

// The argument is ignored and the current part decides. A part outside the list gives null, which
// callers have to test for.
SynthMain_Base* MainGUI_Base::get_synth_main(int)
{
    return current_part >= 0 && current_part < synth_mains.size() ? synth_mains[current_part] : nullptr;
}

bool MainGUI_Base::is_synth_view() const
{
    // Only the plain synth view counts. Whether the synth page is visible is a separate question,
    // which set_view_mode puts to synth_page_view.
    return view_mode == main_rules::view_synth;
}
} // namespace nep_gui
