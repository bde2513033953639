#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace nep_midi
{
class Parameters;

/** The choices of a selector parameter whose values stand for other parameters (a macro or
    modulation destination list): each entry pairs a display name with the selector value that
    picks it and the number stored for it in the patch image. Built on the message thread while
    the parameter table is set up; read-only afterwards. Message thread only. */
class ParameterMap
{
public:
    struct Entry
    {
        juce::String name;   // display name
        int value = 0;       // the selector value that picks it
        int sysex_value = 0; // the number stored in the patch image for it
    };

    ParameterMap() = default;
    explicit ParameterMap(Parameters* owner_, int instance_ = -1) : owner(owner_), instance(instance_) {}

    /** Appends one entry per name whose parameter exists (see the source for the path rule).
        `values` gives each entry's value; `sysex_values` its image number (empty: the running
        entry count; exactly {-1}: the same as `values`). Names without a value are skipped.
        Returns the number of entries appended. */
    int add(juce::String prefix, const juce::String& base, juce::StringArray names,
            const std::vector<int>& values, std::vector<int> sysex_values);

    /** One number per entry: its value when `sysex_is_value` is set, else its image number. */
    juce::Array<int> get_sysex_map() const;

    /** The entries' values in order. */
    juce::Array<int> get_values() const;

    /** The entries' names; line breaks become blanks, and with `first_slash_to_space` the first
        "/" of each name too. */
    juce::StringArray get_names(bool first_slash_to_space) const;
    /** `get_names(true)`, made once and shared with the copies made after it: the parameters
        whose options are copies of one list, and each control of them, show the same names.
        Made again when the entries' names are no longer the ones it was made from. */
    const juce::StringArray& shown_names() const;

    int size() const { return (int) entries.size(); }
    bool empty() const { return entries.empty(); }

    Parameters* owner = nullptr; // collection in which names are looked up (not owned)
    bool mark_dest = false;      // add writes macro_dest_index / macro_dest_instance of each found parameter
    bool mark_dest2 = false;     // add writes mod_dest_index / mod_dest_instance / mod_dest_map
    bool sysex_is_value = false;
    int slot = 0;
    int instance = -1;
    juce::String title;
    juce::StringArray groups;
    std::vector<Entry> entries;
    int count_hint = 0;

private:
    struct Shown_Names
    {
        juce::StringArray names;
        std::vector<const void*> sources; // each entry's name text it was made from
    };
    mutable std::shared_ptr<const Shown_Names> shown_names_cache;
};
} // namespace nep_midi
