// Between a patch and the live parameters: load_gui, save_gui and the virtual macros.
#include "app/AppState.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"

namespace nep_midi
{
bool Preset::loads(const Parameter& p, int part_index, bool load_excluded) const
{
    if (p.part != get_sysex_category() || p.instance != part_index)
        return false;
    // A temporary patch (the editor's) leaves what is no part of a patch as it is.
    return !(m_temp && !load_excluded && p.not_in_patch && !p.load_with_patch);
}

int Preset::load_gui(const LoadGUIOptions& options, bool)
{
    const int category = get_sysex_category();
    const int part = options.part_index;
    int count = 0;

    if (m_params != nullptr)
    {
        // Each parameter's value and stored value come from this patch, all of them or none.
        auto hold = m_params->hold_patch_values();
        for (const auto& owned : m_params->get_params())
        {
            const auto* p = owned.get();
            if (p == nullptr || !loads(*p, part, options.load_excluded))
                continue;

            auto* target = m_params->get_param_(massage_param_name(p->get_name(), part));
            if (target == nullptr)
                continue;

            if (p->value_type == Value_Type::patch_name)
            {
                target->set_val(m_name, false);
                continue;
            }
            if (p->value_type == Value_Type::text)
            {
                juce::String text;
                if (has_attribute(p->get_name()))
                    text = get_attribute(p->get_name(), {});
                else if (const auto it = m_data.text_vals.find(p->get_name()); it != m_data.text_vals.end())
                    text = it->second;
                target->patch_text_val = text;
                target->set_val(text, false);
                if (!options.update_now)
                    target->set_awaiting_update(true, false);
                continue;
            }

            const int value = loaded_value(*p);
            const bool changed = target->set_val(value, false);
            if (changed || options.force_changed)
            {
                if (options.reset_preset_val)
                    target->patch_val = value;
                if (!options.update_now)
                    target->set_awaiting_update(true, false);
                ++count;
            }
            else if (options.reset_preset_val)
                target->patch_val = target->get_current_val();
        }
        hold.unlock();

        // The controls of macro and modulation destinations show the patch's assignments: the
        // model marks them, and the message thread repaints those that are showing. This may run
        // on the MIDI input thread, which reads no widget.
        bool marked = false;
        for (const auto& owned : m_params->get_params())
        {
            auto* p = owned.get();
            if (p == nullptr || (p->macro_dest_index == -1 && p->mod_dest_index == -1))
                continue;
            p->repaint_pending = true;
            marked = true;
        }
        if (auto* midi = m_params->get_midi_processor(); midi != nullptr && marked)
            midi->set_ui_needs_update(true);
    }

    if (auto* listener = options.preset_listener)
    {
        const int index = m_temp ? -1 : m_index;
        if (juce::MessageManager::existsAndIsCurrentThread())
            listener->preset_changed(category, index, m_name, false, false);
        else
        {
            {
                const std::lock_guard<std::mutex> hold(details_lock);
                m_details_updates.push_back({ listener, m_name, index, category });
            }
            triggerAsyncUpdate();
        }
    }
    // The next output of each controller is sent even when it equals the last one sent.
    if (m_midi_proc != nullptr)
        m_midi_proc->clear_curr_cc_vals(0);
    // The patch values changed after the values did: the dirty state is evaluated again, and
    // its listeners (the sections' marks) follow. The loaded patch is what the editor holds now,
    // its per-patch data (XY mappings, motion lanes, sequence) included.
    if (options.reset_preset_val && m_params != nullptr)
    {
        m_params->clear_data_edits();
        m_params->update_dirty_state(true, nullptr);
    }
    return count;
}

int Preset::loaded_value(const Parameter& p) const
{
    const auto* stored = m_data.vals.get(p.get_name());
    const int value = stored != nullptr ? *stored : p.get_default();
    // Out of range (a stored value is outside input): 0, or the default when 0 is itself
    // outside the range.
    if (value > p.max || value < p.min)
        return (0 >= p.min && 0 <= p.max) ? 0 : p.get_default();
    return value;
}

int Preset::save_gui(int index, bool dirty_only, bool refresh_dirty_state)
{
    if (m_params == nullptr)
        return -1;

    if (m_midi_proc != nullptr && get_switch("has_vmacro", false))
        for (int k = 0; k < VMacro::num_macros; ++k)
        {
            const auto& macro = m_midi_proc->vmacros.macros[(size_t) k];
            const auto name = macro.custom_name ? macro.name : juce::String();
            if (k < m_vmacro_names.size())
                m_vmacro_names.set(k, name);
            else
                m_vmacro_names.add(name);
        }

    const int category = get_sysex_category();
    int count = 0;
    auto hold = m_params->hold_patch_values();
    for (const auto& owned : m_params->get_params())
    {
        auto* p = owned.get();
        if (p == nullptr || p->part != category || p->instance != index)
            continue;
        if (dirty_only)
        {
            if (p->never_dirty || !Parameters::is_param_dirty(*p))
                continue;
            p->dirty = false;
        }
        auto* target = m_params->get_param_(massage_param_name(p->get_name(), index));
        if (target == nullptr)
            continue;
        const auto name = p->get_name();

        if (p->value_type == Value_Type::text)
        {
            if (set_val(name, target->text_val.get(), true))
                ++count;
            continue;
        }
        if (p->value_type == Value_Type::patch_name)
        {
            const auto text = target->text_val.get();
            set_name(text.isEmpty() ? juce::String(empty_name) : text, false);
            continue;
        }
        const int value = target->get_current_val();
        const auto it = m_data.vals.find(name);
        if (it != m_data.vals.end())
        {
            p->patch_val = it->second;
            if (it->second == value)
                continue;
        }
        else
            p->patch_val = 0;
        target->patch_val = value;
        if (set_val(name, value, true))
            ++count;
    }
    hold.unlock();
    if (refresh_dirty_state)
    {
        // The patch now holds what the editor shows, its motion lanes and sequence included.
        m_params->clear_data_edits();
        m_params->update_dirty_state(true, nullptr);
    }
    return count;
}

void Preset::load_vmacros()
{
    if (m_midi_proc == nullptr || m_params == nullptr || !get_switch("has_vmacro", false))
        return;

    const auto read = [this](const juce::String& key) {
        auto [it, inserted] = m_data.vals.emplace(key, 0);
        return (int) it->second;
    };

    for (int n = 1; n <= VMacro::num_macros; ++n)
    {
        auto& macro = m_midi_proc->vmacros.macros[(size_t) (n - 1)];
        for (int d = 0; d < VMacro::num_dests; ++d)
        {
            const auto base = "/vm" + juce::String(n) + "/dest" + juce::String::charToString('a' + d);
            auto& dest = macro.dests[(size_t) d];
            // A value that names no parameter (a damaged or foreign patch) leaves the slot empty.
            auto* target = VMacro::dest_param(*m_params, read(base + "/dest"));
            if (target == nullptr)
            {
                dest.param = nullptr;
                macro.generate_macro_name();
                continue;
            }
            dest = { target, read(base + "/start"), read(base + "/end"), read(base + "/depth") };
            macro.generate_macro_name();
        }
        const auto name = n - 1 < m_vmacro_names.size() ? m_vmacro_names[n - 1] : juce::String();
        if (name.isNotEmpty())
        {
            macro.name = name;
            macro.custom_name = true;
        }
        else
            macro.custom_name = false;
        macro.generate_macro_name();
    }
}
} // namespace nep_midi
