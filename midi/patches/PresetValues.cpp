/*
 * Keeps a patch's numbers in two stores: names found in the shared table go into arrays indexed by
 * slot, the others into an ordered map. A look-up by name asks the table first and turns to the
 * map only when the table lacks the name, so no name sits in both. Iterators merge the two in
 * code-point order, and so need a position in each store.
 */
#include "midi/patches/PresetValues.h"

#include <algorithm>

namespace nep_midi
{
Value_Names::Value_Names(std::vector<juce::String> sorted) : names(std::move(sorted))
{
    slots.reserve(names.size());
    // The slot is the index in the sorted list, so slot order is name order; the merging iterator
    // and slot_from rely on this.
    for (size_t k = 0; k < names.size(); ++k)
        slots.emplace(names[k], (int) k);
}

//==============================================================================
void Preset_Values::set_names(std::shared_ptr<const Value_Names> table)
{
    if (table == names)
        return;
    // The values are copied out by name before the table is replaced, because iteration reads
    // names through the table and an old slot means nothing in a new one.
    std::vector<std::pair<juce::String, juce::int32>> kept;
    kept.reserve(size());
    for (const auto& [name, value] : *this)
        kept.emplace_back(name, value);
    names = std::move(table);
    // Swapping with an empty vector also releases the memory. An empty `present` is what makes
    // set_slot size both arrays for the new table.
    std::vector<juce::int32>().swap(values);
    std::vector<juce::uint8>().swap(present);
    table_count = 0;
    extras.clear();
    for (const auto& [name, value] : kept)
        try_emplace(name, value);
}

void Preset_Values::make_slots()
{
    const auto count = (size_t) table_size();
    values.assign(count, 0);
    present.assign(count, 0);
}

int Preset_Values::slot_from(const juce::String& name) const
{
    // Without a table its size is 0 too, so slot 0 is already the end position.
    if (names == nullptr)
        return 0;
    const auto& all = names->all();
    // With the table names A, C and E, the name D gives 2, the slot of E; a name after E gives 3,
    // the table size.
    return (int) (std::lower_bound(all.begin(), all.end(), name, Code_Point_Less()) - all.begin());
}

Preset_Values::iterator Preset_Values::find(const juce::String& name)
{
    // The iterator also needs the first extra after `name`, so that stepping on continues in
    // order: from C in the table with extras B and D, the next entry is D and B is not visited
    // again.
    if (const int slot = names != nullptr ? names->slot_of(name) : -1; slot >= 0)
        return has_slot(slot) ? iterator(this, slot, extras.lower_bound(name)) : end();
    const auto it = extras.find(name);
    return it == extras.end() ? end() : iterator(this, slot_from(name), it);
}

Preset_Values::const_iterator Preset_Values::find(const juce::String& name) const
{
    if (const int slot = names != nullptr ? names->slot_of(name) : -1; slot >= 0)
        return has_slot(slot) ? const_iterator(this, slot, extras.lower_bound(name)) : end();
    const auto it = extras.find(name);
    return it == extras.end() ? end() : const_iterator(this, slot_from(name), it);
}

const juce::int32* Preset_Values::get(const juce::String& name) const
{
    if (const int slot = names != nullptr ? names->slot_of(name) : -1; slot >= 0)
        return has_slot(slot) ? &values[(size_t) slot] : nullptr;
    const auto it = extras.find(name);
    return it == extras.end() ? nullptr : &it->second;
}

bool Preset_Values::set(const juce::String& name, juce::int32 value)
{
    if (const int slot = names != nullptr ? names->slot_of(name) : -1; slot >= 0)
    {
        // Presence is tested before the number, since an absent slot can still hold an old one.
        const bool changed = !has_slot(slot) || values[(size_t) slot] != value;
        set_slot(slot, value);
        return changed;
    }
    // A missing name is inserted with `value`, so the comparison below would find no difference;
    // `added` reports that case as a change.
    const auto [it, added] = extras.try_emplace(name, value);
    const bool changed = added || it->second != value;
    it->second = value;
    return changed;
}

std::pair<Preset_Values::iterator, bool> Preset_Values::try_emplace(const juce::String& name,
                                                                    juce::int32 value)
{
    if (const int slot = names != nullptr ? names->slot_of(name) : -1; slot >= 0)
    {
        const bool added = !has_slot(slot);
        if (added)
            set_slot(slot, value);
        return { iterator(this, slot, extras.lower_bound(name)), added };
    }
    const auto [it, added] = extras.try_emplace(name, value);
    return { iterator(this, slot_from(name), it), added };
}

size_t Preset_Values::erase(const juce::String& name)
{
    if (const int slot = names != nullptr ? names->slot_of(name) : -1; slot >= 0)
    {
        if (!has_slot(slot))
            return 0;
        // Only the mark is cleared. The number stays in `values`, which is why reads by name check
        // has_slot first.
        present[(size_t) slot] = 0;
        --table_count;
        return 1;
    }
    return extras.erase(name);
}

void Preset_Values::clear()
{
    // The arrays keep their size, so the next value kept by slot does not have to make them again.
    std::fill(present.begin(), present.end(), (juce::uint8) 0);
    table_count = 0;
    extras.clear();
}

bool operator==(const Preset_Values& a, const Preset_Values& b)
{
    if (a.size() != b.size())
        return false;
    if (a.names == b.names)
    {
        if (a.extras != b.extras)
            return false;
        // has_slot is also false while the arrays are not made yet, so a patch that never held a
        // value equals one that was cleared.
        for (int k = 0; k < a.table_size(); ++k)
            if (a.has_slot(k) != b.has_slot(k) || (a.has_slot(k) && a.values[(size_t) k] != b.values[(size_t) k]))
                return false;
        return true;
    }
    // With different tables the slots cannot be compared, but both sides iterate in code-point
    // order. The sizes are equal here, so `j` does not run past its last entry.
    auto j = b.begin();
    for (const auto& [name, value] : a)
    {
        if (j->first != name || j->second != value)
            return false;
        ++j;
    }
    return true;
}
} // namespace nep_midi
