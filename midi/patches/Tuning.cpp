/*
 * Keeps a patch's tuning table, its stored form and the engine's live table in step. Changes go
 * into the patch's own table and are stored from there; load_gui() hands that table to the engine,
 * and save_gui() brings the edited entries back.
 */
#include "midi/patches/Tuning.h"

#include "midi/engine/MIDIProcessor.h"

#include <juce_events/juce_events.h>

namespace nep_midi
{
Tuning::Tuning(nep_app::AppState* state, MIDIProcessor* midi, int slot, const juce::String& name)
    : Preset(midi, slot, name, kind), table(state, slot)
{
    table.clear();
    table.restore();
    // A stored name replaces the constructor's. It equals table.name already, so set_name() stores
    // nothing unless storable_name() alters it.
    if (table.name.isNotEmpty())
        set_name(table.name, false);
}

Tuning::~Tuning() = default;

void Tuning::set_name(const juce::String& given, bool notify)
{
    // The name is stored in front of the entries: it must not hold their separators.
    const auto name = TuningData::TuningTable::storable_name(given);
    Preset::set_name(name, false);
    juce::ignoreUnused(notify);
    if (name != table.name)
    {
        table.name = name;
        table.store();
    }
}

int Tuning::set_defaults(juce::String name, bool, bool, bool, int, int)
{
    set_name(name, false);
    table.clear();
    table.name = name;
    table.store();
    return 0;
}

int Tuning::load_gui(const LoadGUIOptions& options, bool)
{
    if (m_midi_proc != nullptr)
    {
        auto& live = m_midi_proc->live_tuning_table;
        live.settings = table.settings;
        live.slot = table.slot;
        live.modified = table.modified;
        live.received = table.received;
        live.name = table.name;
        live.entries = table.entries;
    }

    if (auto* listener = options.preset_listener)
    {
        // Temporary patches report -1 as their index. Off the message thread the call is queued,
        // and the lock is released before the update is triggered.
        const int index = m_temp ? -1 : m_index;
        if (juce::MessageManager::existsAndIsCurrentThread())
            listener->preset_changed(options.part_index, index, m_name, false, false);
        else
        {
            {
                const std::lock_guard<std::mutex> hold(details_lock);
                m_details_updates.push_back({ listener, m_name, index, options.part_index });
            }
            triggerAsyncUpdate();
        }
    }
    return 0;
}

int Tuning::save_gui(int, bool, bool clear_modified)
{
    if (m_midi_proc != nullptr)
    {
        auto& live = m_midi_proc->live_tuning_table;
        if (clear_modified)
            live.modified = false;
        table.entries = live.entries;
    }
    // Runs without an engine too, and then writes the table as it stands.
    table.store();
    return 0;
}

void Tuning::restore(const juce::XmlElement& e)
{
    // Only an element with this attribute empties the table; otherwise the present table stays and
    // is stored again.
    if (e.hasAttribute("tuning"))
    {
        table.clear();
        table.parse_storage_data(e.getStringAttribute("tuning"), false);
    }
    table.store();
    m_loaded = true;
}

void Tuning::store(juce::XmlElement& e)
{
    table.store(e);
    m_loaded = true;
}
} // namespace nep_midi
