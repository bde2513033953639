// The main window's virtual macro and modulator pages, the motion and step-sequencer pages with
// their data in and out of the patch, the pattern-loading indication and the performance state.
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "gui/panels/LabeledControl.h"
#include "gui/perform/PerformanceView.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/patches/Preset.h"

namespace nep_gui
{
void MainGUI_Base::create_vmacros()
{
    auto* params = get_parameters();
    auto page = std::make_unique<VMacros>(get_app(), options.virtual_colour, get_midi_proc());
    // The edition lists parameters without a controller in square brackets.
    page->build(params, true);
    vmacros = std::move(page);
}

void MainGUI_Base::create_vmods()
{
    auto page = std::make_unique<VMods>(get_app(), options.virtual_colour, get_midi_proc());
    page->build(get_parameters());
    vmods = std::move(page);
}

void MainGUI_Base::build_vmacro_page()
{
    if (!switch_on("has_vmacro"))
        return;
    // The performance page's bars stood for the positions until now: the page's knobs take the
    // parameters over and the bars share their values, as when the bars were built after them.
    auto* bars =
        performance_view != nullptr ? performance_view->get_set(perf_view_rules::set_vmacro) : nullptr;
    if (bars != nullptr)
        bars->release_parameters();
    create_vmacros();
    addChildComponent(*vmacros);
    for (int i = 0; i < vmacros->macros.size(); ++i)
    {
        auto* m = vmacros->macros[i];
        m->m_listeners.remove(&vmacro_link);
        m->m_listeners.add(&vmacro_link);
        auto* knob = dynamic_cast<LabelSlider*>(m->m_section_controls[0]);
        if (auto* bar = bars != nullptr ? bars->slider_of(i) : nullptr; bar != nullptr && knob != nullptr)
            bar->getValueObject().referTo(knob->m_slider.getValueObject());
    }
    if (nep_app::AppState::m_phone)
        vmacros->show_single(true);
    // The controls show the values the macros have by now, and edits made before the page
    // existed are marked on it from the start.
    vmacros->show_values();
    for (auto* m : vmacros->macros)
        m->update_dirty_state(true, false);
}

void MainGUI_Base::add_virtual_pages()
{
    if (switch_on("has_vmod"))
    {
        create_vmods();
        addChildComponent(*vmods);
    }
}

void MainGUI_Base::set_up_lanes()
{
    auto* app = get_app();
    if (app == nullptr)
        return;
    const auto& o = app->get_options();
    const bool touch = form().touch();
    // The pages come with their switches; options without lanes leave only their buttons.
    if (switch_on("has_motion"))
    {
        motion = std::make_unique<Motion>(app);
        addChildComponent(*motion);
        set_up_motion(*motion, o.motion, touch);
        motion->listeners.add(&lanes_link);
        post_create_panels.add(motion.get());
    }
    if (switch_on("has_synth_seq"))
    {
        synth_seq = std::make_unique<SynthSeq>(app);
        addChildComponent(*synth_seq);
        set_up_synth_seq(*synth_seq, o.synth_seq, touch);
        synth_seq->listeners.add(&lanes_link);
    }
}

//==============================================================================================
// The motion lanes and the sequence between the pages and a patch. Data of another size (a
// file of other options) is fitted: what lies beyond the page is ignored, and what the patch
// does not hold keeps the page's contents.

namespace
{
const nep_midi::Preset* as_patch(const nep_app::Preset_Interface& p)
{
    return dynamic_cast<const nep_midi::Preset*>(&p);
}

nep_midi::Preset* as_patch(nep_app::Preset_Interface& p)
{
    return dynamic_cast<nep_midi::Preset*>(&p);
}

/** `to` takes the entries of `from` that it has room for. */
void copy_flags(const std::vector<bool>& from, std::vector<bool>& to)
{
    for (size_t i = 0; i < from.size() && i < to.size(); ++i)
        to[i] = from[i];
}
} // namespace

void MainGUI_Base::load_motion(const nep_app::Preset_Interface& p)
{
    const auto* patch = as_patch(p);
    const auto* data = patch != nullptr ? patch->get_motion() : nullptr;
    if (motion == nullptr || data == nullptr || motion->bank.data.empty())
        return;
    auto& bank = motion->bank;
    for (auto& slot : bank.data)
    {
        const auto* from = data->get_slot(slot.index);
        if (from == nullptr)
            continue;
        slot.parameter = from->destination;
        slot.on = from->on;
        slot.smooth = from->smooth;
        const int steps = juce::jmin(slot.num_steps, data->get_num_steps());
        const int subs = juce::jmin(slot.sub_steps, data->get_values_per_step());
        for (int st = 0; st < steps; ++st)
            for (int k = 0; k < subs; ++k)
                slot.values[(size_t) (st * slot.sub_steps + k)] = from->get_value(st, k);
        if (slot.flags.size() != (size_t) slot.num_steps)
            slot.flags.assign((size_t) slot.num_steps, true);
        copy_flags(from->step_flags, slot.flags);
    }
    copy_flags(data->global_step_flags, motion->shared_step_flags);
    bank.update_bank_names();
    bank.select_slot(bank.current, false);
    bank.show_enable_row();
    motion->show_sent();
}

void MainGUI_Base::save_motion(nep_app::Preset_Interface& p)
{
    auto* patch = as_patch(p);
    auto* data = patch != nullptr ? patch->get_motion() : nullptr;
    if (motion == nullptr || data == nullptr)
        return;
    for (const auto& slot : motion->bank.data)
    {
        auto* to = data->get_slot(slot.index);
        if (to == nullptr)
            continue;
        to->destination = slot.parameter;
        to->on = slot.on;
        to->smooth = slot.smooth;
        for (int st = 0; st < slot.num_steps; ++st)
            for (int k = 0; k < slot.sub_steps; ++k)
                to->set_value(st, k, slot.values[(size_t) (st * slot.sub_steps + k)]);
        // A slot whose steps were never switched counts every step as on.
        copy_flags(slot.flags.empty() ? std::vector<bool>((size_t) slot.num_steps, true) : slot.flags,
                   to->step_flags);
    }
    copy_flags(motion->shared_step_flags, data->global_step_flags);
}

void MainGUI_Base::load_synth_seq(const nep_app::Preset_Interface& p)
{
    const auto* patch = as_patch(p);
    const auto* data = patch != nullptr ? patch->get_seq() : nullptr;
    if (synth_seq == nullptr || data == nullptr)
        return;
    synth_seq->seq = *data;
    synth_seq->bank.set_data(&synth_seq->seq);
    synth_seq->show_sent();
}

void MainGUI_Base::save_synth_seq(nep_app::Preset_Interface& p)
{
    auto* patch = as_patch(p);
    auto* data = patch != nullptr ? patch->get_seq() : nullptr;
    if (synth_seq == nullptr || data == nullptr)
        return;
    *data = synth_seq->seq;
}

void MainGUI_Base::set_loading_pattern(bool on)
{
    if (on)
        pattern_indicator_on = pattern_blinking = true;
    else
        pattern_blink_stop = true;
}

void MainGUI_Base::set_performance(bool on)
{
    performance = on;
    if (auto* engine = get_midi_proc())
        engine->set_ui_needs_update(true);
}
void MainGUI_Base::refresh_vmacro_names()
{
    if (vmacros != nullptr)
        for (auto* macro : vmacros->macros)
            macro->update_name();
    // The performance page's V-Macro set carries the same names.
    if (performance_view != nullptr)
        performance_view->set_vmacro_names();
}
} // namespace nep_gui
