/*
 * Keeps an ordered list of patch slots and gives them out by index, by bank and by name. Lookups
 * that ask for loading go through `load_slot`, which may read the slot's file; the others return
 * the slot as it stands in memory. Duplicates and plain names come from a name cache, rebuilt
 * under `slot_lock` once its dirty flag is set, while popups and `get_names` ask the slots
 * themselves. Views that follow the names register a watch with the set and are told later on the
 * message thread.
 */
#include "midi/patches/Presets.h"

#include <algorithm>
#include <map>

namespace nep_midi
{
// A bank count below 1 becomes 1, and -1 for `writable_banks` makes every bank writable: 4 banks
// with -1 give 4 writable ones.
Presets::Presets(const juce::String& set_name_, const juce::String& patch_word_,
                 const juce::String& plural_word_, int max_size_, int sysex_category, int banks,
                 int writable_banks, bool)
    : Storage_Base("Presets"), bank_file_name(set_name_.toLowerCase()), set_name(set_name_),
      patch_word(patch_word_), plural_word(plural_word_), sysex_cat(sysex_category), max_size(max_size_),
      num_banks(std::max(1, banks)),
      num_write_banks(writable_banks == -1 ? std::max(1, banks) : writable_banks),
      attributes(std::make_unique<Preset_CustomAttributes>())
{
}

Presets::~Presets()
{
    // Patches are released here, last slot first, while the lock and the names notice still exist.
    // Left to member destruction, the notice would go before the slots.
    attributes.reset();
    while (!slots.empty())
        slots.pop_back();
    name_cache.clear();
    restored_state.reset();
    temp[1].reset();
    temp[0].reset();
}

void Presets::add(Preset* p, bool reset)
{
    if (p == nullptr)
        return;
    // The owner comes first, so that the reset below runs on a patch already tied to this set.
    p->set_owner(this);
    if (reset)
        p->set_defaults({}, false, false, false, -1, -1);
    slots.emplace_back(p);
}

void Presets::set_temp_preset(int i, Preset* p)
{
    if (p != nullptr)
    {
        p->set_owner(this);
        p->set_temp(true);
    }
    // Any i other than 1 means patch 0. The patch held there before is deleted, so pointers to it
    // end here; null just empties the place.
    temp[(size_t) (i == 1 ? 1 : 0)].reset(p);
}

Preset* Presets::get(bool)
{
    return get(current, false, true, true);
}

// Makes `index` current before any range check, so a call that returns null still moves the
// current slot. Without `load` the slot may not have its file's contents yet.
Preset* Presets::get(int index, bool make_current, bool load, bool alert)
{
    if (make_current)
        current = index;
    if (load)
        return load_slot(index, alert);
    return juce::isPositiveAndBelow(index, size()) ? slots[(size_t) index].get() : nullptr;
}

const Preset* Presets::get(int index, bool load) const
{
    if (load)
        return load_slot(index, true);
    return juce::isPositiveAndBelow(index, size()) ? slots[(size_t) index].get() : nullptr;
}

void Presets::set_num(int max_size_, int banks, int writable_banks)
{
    max_size = max_size_;
    num_banks = std::max(1, banks);
    num_write_banks = writable_banks == -1 ? num_banks : writable_banks;
    const int keep = num_banks * max_size;
    while ((int) slots.size() > keep && keep >= 0)
        slots.pop_back();
}

// Callers hold `slot_lock`, since the cache is emptied and refilled in place.
void Presets::rebuild_names() const
{
    // Cleared first: a rename while the names are read marks the cache again.
    names_dirty = false;
    name_cache.clear();
    for (const auto& s : slots)
        name_cache.add(s->get_name(false, true));
}

void Presets::set_update_hashes(bool now)
{
    // Without `now` the rebuild is left to the next reader of the cache.
    names_dirty = true;
    if (now)
    {
        const std::lock_guard<std::recursive_mutex> hold(slot_lock);
        rebuild_names();
    }
}

juce::String Presets::get_bank_name(int bank) const
{
    return juce::String::charToString((juce::juce_wchar)('A' + bank));
}

juce::String Presets::format_bank_and_patch(int bank, int patch, bool as_patch_name) const
{
    if (as_patch_name)
    {
        const auto* t = temp[0].get();
        // With 128 slots in 2 banks, bank 1 and patch 3 give index 1 * 64 + 3 = 67, shown as "68"
        // when there is no temporary patch to name it.
        const int index = bank * get_per_bank_size() + patch;
        return t != nullptr ? t->get_preset_name(index, true) : juce::String(index + 1);
    }
    if (bank == -1)
        return juce::String(patch);
    return bank_word + " " + get_bank_name(bank) + ", " + juce::String(patch);
}

juce::String Presets::get_name(int index, const juce::String& name) const
{
    // Does not load the slot, so the name is the one in memory; a non-empty `name` takes its
    // place.
    const auto* slot = get(index, false);
    if (slot == nullptr)
        return {};
    const int per_bank = get_per_bank_size();
    const auto prefix = num_banks <= 1 ? slot->get_preset_name(-1, true)
                                       : format_bank_and_patch(index / per_bank, index % per_bank, true);
    return prefix + ": " + (name.isNotEmpty() ? name : slot->get_name(false, true));
}

juce::StringArray Presets::get_names(int bank, bool with_prefix) const
{
    juce::StringArray names;
    const int per_bank = get_per_bank_size();
    const int first = bank == -1 ? 0 : bank * per_bank;
    // The last bank may be partly filled: with 100 slots and 2 banks of 64, bank 1 covers 64 to
    // 99. Each slot listed is loaded first, which can mean one file read per slot.
    const int last = std::min(size(), bank == -1 ? max_size : first + per_bank);
    for (int index = first; index < last; ++index)
    {
        const auto* slot = get(index, true);
        if (slot == nullptr)
            continue;
        names.add(with_prefix ? format_bank_and_patch(index / per_bank, index % per_bank, true) + ": " +
                                    slot->get_name(false, true)
                              : slot->get_name(false, true));
    }
    return names;
}

// With `fill` the result has one entry per slot, the index of the nearest earlier slot of the same
// name or -1; without it, just the indices of the repeats. Names A, B, A, A give -1, -1, 0, 2 or
// 2, 3.
std::vector<int> Presets::get_duplicates(bool fill) const
{
    // The loader thread renames slots as it reads their files.
    const std::lock_guard<std::recursive_mutex> hold(slot_lock);
    if (names_dirty)
        rebuild_names();
    std::map<juce::String, int> seen;
    std::vector<int> result;
    for (int i = 0; i < name_cache.size(); ++i)
    {
        const auto& name = name_cache[i];
        const auto it = seen.find(name);
        const bool duplicate = it != seen.end() && !name.startsWith("Init") && !name.contains("[Empty]");
        if (fill)
            result.push_back(duplicate ? it->second : -1);
        else if (duplicate)
            result.push_back(i);
        // Updated for repeats too, so that a third copy points to the second and not to the first.
        seen[name] = i;
    }
    return result;
}

juce::StringArray Presets::get_plain_names() const
{
    // The loader thread renames slots as it reads their files.
    const std::lock_guard<std::recursive_mutex> hold(slot_lock);
    if (names_dirty)
        rebuild_names();
    return name_cache;
}

bool Presets::match_and_clauses(const Preset& p, const juce::StringArray& clauses) const
{
    for (const auto& clause : clauses)
    {
        juce::StringArray tokens;
        tokens.addTokens(clause, ",", {});
        const auto name = tokens.size() > 0 ? tokens[0] : juce::String();
        const int wanted = tokens.size() > 1 ? tokens[1].getIntValue() : 0;
        // A parameter the patch lacks counts as 0: "x,0" holds for a patch without x, "x,1" does
        // not. An empty clause list matches every patch.
        const bool holds = p.has_val(name) ? p.get_val0(name, -1, {}) == wanted : wanted == 0;
        if (!holds)
            return false;
    }
    return true;
}

void Presets::get_presets_as_popup(juce::PopupMenu& menu, int first_id, bool titled) const
{
    const int per_bank = get_per_bank_size();
    for (int b = 0; b < num_banks; ++b)
    {
        juce::PopupMenu sub;
        for (int j = 0; j < per_bank; ++j)
        {
            const int index = b * per_bank + j;
            const auto* slot = get(index, true);
            // Null here means the index is past the last slot, so the rest of the bank is empty
            // too.
            if (slot == nullptr)
                break;
            const auto label =
                num_banks >= 2 ? format_bank_and_patch(b, j, true) : slot->get_preset_name(-1, true);
            // Item ids run on across the banks, so the chosen id minus `first_id` is the slot
            // index.
            sub.addItem(first_id + index, label + ": " + slot->get_name(false, true), true, false);
        }
        if (num_banks > 1)
            menu.addSubMenu(bank_word + " " + get_bank_name(b), sub);
        else if (titled)
            menu.addSubMenu(plural_word, sub);
        else
            menu = sub;
    }
}

// Reads the current slot without loading it. A name the slot lacks leaves `value` untouched; a
// held `no_value` is written to `value` but still returns false.
bool Presets::Current_Values::get_val(const juce::String& name, int instance, int& value) const
{
    const auto* slot = set.get(set.get_current(), false);
    if (slot == nullptr)
        return false;
    const int v = slot->get_val(name, instance, {});
    if (v == Preset::no_value && !slot->has_val(name))
        return false;
    value = v;
    return v != Preset::no_value;
}

void Presets::attach_loaded_values(Parameters& params)
{
    // Points at a member of this set, so the collection must not read it once the set is gone.
    params.loaded_patch_values = &current_values;
}

//==============================================================================
// Following the slot names.

Presets::Names_Watch::Names_Watch(std::function<void()> changed_) : changed(std::move(changed_))
{
}

Presets::Names_Watch::~Names_Watch()
{
    // Takes the watch off the set's list, which holds bare pointers.
    watch(nullptr);
}

void Presets::Names_Watch::watch(Presets* s)
{
    // Keeps a watch from being listed twice. A set that has been deleted reads as null here and
    // needs no removal.
    if (s == set.get())
        return;
    if (auto* old = set.get())
        old->watches.erase(std::remove(old->watches.begin(), old->watches.end(), this), old->watches.end());
    set = s;
    if (s != nullptr)
        s->watches.push_back(this);
}

void Presets::Names_Notice::handleAsyncUpdate()
{
    // A watch may end another one, or itself, while they are told.
    const auto told = set.watches;
    // Goes through a copy, and looks each watch up in the live list before touching it, as an
    // earlier callback may have deleted it.
    for (auto* w : told)
        if (std::find(set.watches.begin(), set.watches.end(), w) != set.watches.end() && w->changed)
            w->changed();
}
} // namespace nep_midi
