/*
 * Builds and reads an ordered list of entries, each pairing a shown name with a raw value and a
 * patch-image number. `add` resolves names to parameters through `owner` and appends the ones it
 * finds, and the getters turn the list into parallel arrays in which one index means the same
 * entry. Parameters can record their position here, so reordering or removing entries would leave
 * those positions wrong. Parameters must be registered before `add` looks them up, as unknown
 * names are passed over.
 */
#include "midi/params/ParameterMap.h"

#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"

namespace nep_midi
{
// Returns the number of entries appended, which is below the number of names when some are
// unknown.
int ParameterMap::add(juce::String prefix, const juce::String& base, juce::StringArray names,
                      const std::vector<int>& values, std::vector<int> sysex_values)
{
    // A lone -1 is shorthand for image numbers equal to the values.
    if (sysex_values.size() == 1 && sysex_values[0] == -1)
        sysex_values = values;

    int appended = 0;
    for (int i = 0; i < names.size(); ++i)
    {
        // Every name needs its value (and its image number when those are given); a shorter
        // list is a fault of the caller's table, and the names past its end are left out.
        if ((size_t) i >= values.size() || (!sysex_values.empty() && (size_t) i >= sysex_values.size()))
        {
            jassertfalse;
            break;
        }

        juce::String path;
        // A leading colon bypasses instance renaming: ":/osc1" with "type" gives "/osc1/type".
        if (base.startsWithChar(':'))
            path = base.substring(1) + "/" + names[i];
        else
        {
            path = base + "/" + names[i];
            if (owner != nullptr)
                path = owner->get_instance_param_name(path, instance);
        }

        // Position counts entries, not names: if the second of three names is unknown in an empty
        // map, the third still takes `values[2]` but lands at position 1.
        const int n = (int) entries.size();
        const int image_number = sysex_values.empty() ? n : sysex_values[(size_t) i];

        // A placeholder takes up a position under an empty name, keeping later entries in step,
        // and marks no parameter.
        if (path == "/dummy")
        {
            entries.push_back({{}, values[(size_t) i], image_number});
            ++appended;
            continue;
        }

        auto* p = owner != nullptr ? owner->get_param_(path) : nullptr;
        if (p == nullptr)
            continue;

        // A parameter added again keeps only its latest position.
        if (mark_dest)
        {
            p->macro_dest_index = n;
            p->macro_dest_instance = instance;
        }
        if (mark_dest2)
        {
            p->mod_dest_index = n;
            p->mod_dest_instance = instance;
            p->mod_dest_map = slot;
        }
        entries.push_back({prefix + "/" + p->short_name, values[(size_t) i], image_number});
        ++appended;
    }
    return appended;
}

juce::Array<int> ParameterMap::get_sysex_map() const
{
    juce::Array<int> result;
    result.ensureStorageAllocated((int) entries.size());
    for (const auto& e : entries)
        result.add(sysex_is_value ? e.value : e.sysex_value);
    return result;
}

juce::Array<int> ParameterMap::get_values() const
{
    juce::Array<int> result;
    result.ensureStorageAllocated((int) entries.size());
    for (const auto& e : entries)
        result.add(e.value);
    return result;
}

juce::StringArray ParameterMap::get_names(bool first_slash_to_space) const
{
    juce::StringArray result;
    for (const auto& e : entries)
    {
        // The CR LF pair goes first, so that it becomes one space and not two.
        auto text = e.name.replace("\r\n", " ").replaceCharacters("\r\n", "  ");
        if (first_slash_to_space)
        {
            // Only the first slash changes: "A/B/C" becomes "A B/C".
            const int slash = text.indexOfChar('/');
            if (slash >= 0)
                text = text.substring(0, slash) + " " + text.substring(slash + 1);
        }
        result.add(text);
    }
    return result;
}

// The reference is into the cache, which a later call replaces once entries have changed, so
// callers should not hold on to it.
const juce::StringArray& ParameterMap::shown_names() const
{
    // A copied name shares its text with the original, so comparing where each text lives finds
    // a changed list without comparing the texts.
    auto source_of = [](const Entry& e) { return (const void*) e.name.getCharPointer().getAddress(); };
    bool current = shown_names_cache != nullptr && shown_names_cache->sources.size() == entries.size();
    for (size_t i = 0; current && i < entries.size(); ++i)
        current = shown_names_cache->sources[i] == source_of(entries[i]);
    if (!current)
    {
        auto made = std::make_shared<Shown_Names>();
        made->names = get_names(true);
        for (const auto& e : entries)
            made->sources.push_back(source_of(e));
        shown_names_cache = std::move(made);
    }
    return shown_names_cache->names;
}
} // namespace nep_midi
