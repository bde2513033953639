// The patch's category, genre and rating: as patch values or as overrides in the set's store.
#include "app/AudioApp_Interface.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"

namespace nep_midi
{
namespace
{
enum class Field
{
    cat,
    genre
};

// Returns a reference into the entry, so assigning to the result changes the stored override in
// place.
juce::int32& field_of(Preset_CustomAttributes::Attributes& a, Field f)
{
    return f == Field::cat ? a.cat : a.genre;
}
} // namespace

void Preset::set_category(int value, bool as_param, bool all_same_name, bool save)
{
    set_attribute_value(false, value, as_param, all_same_name, save);
}

void Preset::set_genre(int value, bool as_param, bool all_same_name, bool save)
{
    set_attribute_value(true, value, as_param, all_same_name, save);
}

// There are two destinations: `as_param` writes the patch's own value and the live parameter,
// otherwise the set's override entry for this name. A patch in no set changes nothing.
void Preset::set_attribute_value(bool genre, int value, bool as_param, bool all_same_name, bool save)
{
    auto* set = owner_set();
    if (set == nullptr)
        return;
    if (all_same_name && as_param)
    {
        // Each slot with this name handles its own value; passing false for `all_same_name` ends
        // the recursion after one level.
        for (const auto& q : set->get_slots())
            if (q->get_name(false, true) == m_name)
                q->set_attribute_value(genre, value, as_param, false, save);
        return;
    }
    if (as_param)
    {
        const auto key = genre ? set->get_genre_param_name() : set->get_category_param_name();
        auto* p = m_params != nullptr ? m_params->get_param_(key) : nullptr;
        // Without the parameter in the collection, the patch value isn't stored either.
        if (p == nullptr)
            return;
        // The patch holds the value now: the parameter takes it as stored, not as an edit.
        p->patch_val = value;
        p->set_val(value, false);
        set_val(key, value, true);
        p->set_awaiting_update(true, false);
        // A patch value is saved through the app by slot index; the set's attribute file isn't
        // written on this path.
        if (save && m_midi_proc != nullptr && m_midi_proc->get_app() != nullptr)
            m_midi_proc->get_app()->do_auto_save_new(m_index, false, true, false);
        return;
    }
    // Overrides are keyed by name, so one write covers every slot with that name and
    // `all_same_name` makes no difference here. Writing 0 to an entry's only non-default field
    // makes it equal a new entry, which the XML form leaves out.
    field_of(set->get_attributes().get_or_create(m_name), genre ? Field::genre : Field::cat) = value;
    if (save)
        set->get_attributes().save();
}

void Preset::set_rating(int value, bool save)
{
    auto* set = owner_set();
    if (set == nullptr)
        return;
    // Kept by name: the entry is every same-named slot's, and a patch read from a file (in no
    // slot) has one too.
    set->get_attributes().get_or_create(m_name).rating = value;
    if (save)
        set->get_attributes().save();
}

int Preset::get_category(bool from_param) const
{
    return get_attribute_value(false, from_param);
}

int Preset::get_loaded_category() const
{
    const int own = get_category(true);
    const auto* set = owner_set();
    // -1 means the patch stores no category, so a stored 0 is returned as it is and doesn't fall
    // through to the default.
    if (own != -1 || set == nullptr || m_params == nullptr)
        return own;
    const auto* p = m_params->get_param_(set->get_category_param_name());
    return p != nullptr ? p->get_default() : -1;
}

int Preset::get_genre(bool from_param) const
{
    return get_attribute_value(true, from_param);
}

int Preset::get_attribute_value(bool genre, bool from_param) const
{
    const auto* set = owner_set();
    if (set == nullptr)
        return from_param ? -1 : 0;
    if (from_param)
    {
        const auto key = genre ? set->get_genre_param_name() : set->get_category_param_name();
        // `has_val` is asked first to tell an unset value, reported as -1, from one that reads as
        // its default.
        return has_val(key) ? get_val(key, -1, {}) : -1;
    }
    // `find` adds no entry, so reading leaves the store unchanged; a name without one reads as 0,
    // none.
    const auto* a = set->get_attributes().find(m_name);
    return a == nullptr ? 0 : (genre ? a->genre : a->cat);
}

int Preset::get_rating() const
{
    const auto* set = owner_set();
    const auto* a = set != nullptr ? set->get_attributes().find(m_name) : nullptr;
    return a == nullptr ? -1 : a->rating;
}

juce::String Preset::get_attribute(const juce::String& key, const juce::String& def) const
{
    const auto* set = owner_set();
    const auto* a = set != nullptr ? set->get_attributes().find(m_name) : nullptr;
    if (a == nullptr)
        return def;
    // Keys read from the file have each '_' turned into '/', so an attribute written there as
    // "a_b" is found under "a/b".
    const auto it = a->custom.find(key);
    return it == a->custom.end() ? def : it->second;
}

bool Preset::has_attribute(const juce::String& key) const
{
    const auto* set = owner_set();
    // Tests presence only: a key stored with empty text counts as present.
    return set != nullptr && set->get_attributes().has_attrib(m_name, key);
}
} // namespace nep_midi
