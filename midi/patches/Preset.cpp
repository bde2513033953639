/*
 * Holds one patch as named values and texts next to its raw sysex image, and converts between the
 * two. `from_sysex` rebuilds the values from the image and sets aside the bytes of the kept
 * regions; `to_sysex` writes values, name and those bytes back into the same image. Neither
 * follows the other by itself: after a value changes, the image is stale until `to_sysex` runs.
 * Renaming, copying, swapping and resetting all end in `notify_owner_names_changed`, which tells
 * the owning set. Details meant for listeners wait in a locked queue that `handleAsyncUpdate`
 * empties.
 */
#include "midi/patches/Preset.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"
#include "midi/sysex/SysexProcessor.h"

namespace nep_midi
{
Preset::Preset(MIDIProcessor* midi, int index, const juce::String& name, const juce::String& buffer_name,
               bool)
    : Storage_Base("Preset"), m_midi_proc(midi), m_index(index), m_name(name)
{
    jassert(midi != nullptr);
    m_sysex_buf.label = buffer_name;
    m_params = midi != nullptr ? midi->get_parameters() : nullptr;
    if (const auto* sysex = midi != nullptr ? midi->get_sysex_processor() : nullptr)
        m_data.vals.set_names(sysex->get_value_slots()->names);

    // Fills the list to its fixed length with empty names, since `clear_for_read` blanks the
    // entries by position and adds none.
    for (int i = 0; i < num_vmacro_names; ++i)
        m_vmacro_names.add({});

    if (auto* app = midi != nullptr ? midi->get_app() : nullptr)
    {
        const auto& options = app->get_options();
        // With a count of 0 the pointer stays null, so users of the motion lanes, and likewise of
        // the sequencer data below, must test it first.
        if (options.motion.num_banks != 0)
            m_motion = std::make_unique<MotionData>(options.motion);
        if (options.synth_seq.track_count != 0)
            m_seq =
                std::make_unique<SynthSeqData>(options.synth_seq.track_count, options.synth_seq.num_steps);
    }
}

Preset::~Preset()
{
    // Drops an update that is still pending, so that no callback reaches a destroyed patch.
    cancelPendingUpdate();
}

Presets* Preset::owner_set() const
{
    // Null when the patch has no owner, and also when the owner is another kind of set.
    return dynamic_cast<Presets*>(m_owner);
}

bool Preset::get_switch(const juce::String& name, bool def) const
{
    const nep_app::AppState* state = nullptr;
    if (m_params != nullptr)
        state = m_params->get_app_state();
    // The default only answers when there is no application state; otherwise the state's own
    // answer is returned unchanged.
    if (state == nullptr)
        return def;
    return state->get_switch(name);
}

void Preset::notify_owner_names_changed(const juce::String& before) const
{
    // Done even when the name is the same, because callers also come here after changing values.
    // The rename notice below needs a real difference from `before`.
    if (m_owner != nullptr)
        m_owner->set_update_hashes(false);
    // The temporary patches are no slots: no view lists them.
    if (before != m_name && !m_temp)
        if (auto* set = owner_set())
            set->slot_renamed();
}

std::vector<Sysex_Buffer::FixedSysexData> Preset::kept_regions() const
{
    std::vector<Sysex_Buffer::FixedSysexData> regions;
    const auto* proc = m_midi_proc != nullptr ? m_midi_proc->get_sysex_processor() : nullptr;
    // Only regions with mode 1 are kept. The processor's come first, then the image's own; a
    // region listed in both appears twice, which does no harm because both copies are taken from
    // the same image.
    if (proc != nullptr)
        for (const auto& f : proc->fixed_runs)
            if (f.mode == 1)
                regions.push_back(f);
    for (const auto& f : m_sysex_buf.fixed_data)
        if (f.mode == 1)
            regions.push_back(f);
    return regions;
}

bool Preset::is_fixed_region(int start) const
{
    // Compares start offsets only: for a region at 10 with length 4, 10 matches and 12 does not.
    for (const auto& f : kept_regions())
        if (f.offset == start)
            return true;
    return false;
}

//==============================================================================
bool Preset::has_val(const juce::String& name) const
{
    return m_data.vals.count(name) != 0 || m_data.text_vals.count(name) != 0;
}

int Preset::get_val(const juce::String& name, int index, juce::String prefix) const
{
    // No copy of the name in the common case.
    const auto* v = index == -1 ? m_data.vals.get(name) : m_data.vals.get("/" + prefix + juce::String(index + 1) + name);
    return v == nullptr ? no_value : *v;
}

int Preset::get_val0(const juce::String& name, int index, juce::String prefix) const
{
    // Tells a missing value from a stored one that happens to equal `no_value`: the first reads as
    // 0, the second is returned as it is.
    const int v = get_val(name, index, prefix);
    return v == no_value &&
                   !m_data.vals.count(index == -1 ? name : "/" + prefix + juce::String(index + 1) + name)
               ? 0
               : v;
}

int Preset::get_val_with_default(const juce::String& name, int def) const
{
    const auto* v = m_data.vals.get(name);
    return v == nullptr ? def : *v;
}

bool Preset::set_val(const juce::String& name, int value, bool check, bool)
{
    // The value is stored either way; without `check` the result is false even if it changed.
    const bool changed = m_data.vals.set(name, value);
    return check && changed;
}

bool Preset::set_val(const juce::String& name, const juce::String& value, bool check, bool)
{
    // An unchecked empty text leaves an existing entry alone, whereas a checked one erases it
    // below. Empty texts are thus not stored, and a missing entry stands for an empty text.
    if (!check)
    {
        if (value.isNotEmpty())
            m_data.text_vals[name] = value;
        return false;
    }
    const auto it = m_data.text_vals.find(name);
    const bool changed = it == m_data.text_vals.end() || it->second != value;
    if (value.isNotEmpty())
        m_data.text_vals[name] = value;
    else if (changed && it != m_data.text_vals.end())
        m_data.text_vals.erase(it);
    return changed;
}

//==============================================================================
juce::String Preset::get_name(bool with_prefix, bool flag) const
{
    // With the prefix, index 4 and the name "Lead" give "5: Lead".
    return with_prefix ? get_preset_prefix(m_index, flag) + ": " + m_name : m_name;
}

void Preset::set_name(const juce::String& name, bool into_image)
{
    const auto before = m_name;
    m_name = name;
    if (into_image)
        m_sysex_buf.set_name(name, nullptr, 32);
    notify_owner_names_changed(before);
}

juce::String Preset::get_preset_prefix(int index, bool) const
{
    return juce::String(index + 1);
}

juce::String Preset::get_preset_name(int index, bool) const
{
    // Returns a one-based number, not the stored name; -1 stands for this patch's own index.
    return juce::String((index == -1 ? m_index : index) + 1);
}

//==============================================================================
int Preset::from_sysex(bool take_name, bool, int category)
{
    // An explicit category wins, then the owner's, then the part named by the image.
    if (category == -1 && m_owner != nullptr)
        category = m_owner->get_sysex_cat();
    if (category == -1)
        category = m_sysex_buf.part; // a patch of no set: the part its image describes
    // Cleared before the image is looked at, so a call without an image returns -1 and leaves the
    // patch without values.
    m_data.vals.clear();
    m_data.text_vals.clear();
    m_fixed_sysex_data.clear();

    auto* proc = m_midi_proc != nullptr ? m_midi_proc->get_sysex_processor() : nullptr;
    const auto* image = m_sysex_buf.get_data();
    const int size = m_sysex_buf.size;
    if (image == nullptr)
        return -1;

    int count = 0;
    if (proc != nullptr && m_params != nullptr)
        for (const auto& owned : m_params->get_params())
        {
            // Takes mapped parameters of this category's first instance whose offset lies inside
            // the image. The patch name is left out because it is read separately at the end.
            const auto* p = owned.get();
            if (p == nullptr || p->part != category || p->instance != 0 ||
                Value_Type::is_unmapped(p->value_type) || p->value_type == Value_Type::patch_name ||
                !juce::isPositiveAndBelow(p->sysex_offset, size))
                continue;
            if (p->value_type == Value_Type::text)
            {
                set_val(p->get_name(), Sysex_Values::read_text(image, size, p->sysex_offset, p->sysex_len),
                        false);
                continue;
            }
            const int number = proc->get_sysex_buf(*p, image, -1, false, false);
            // No entry is made for such a parameter: `get_val` then answers `no_value`, and
            // `to_sysex` writes the default.
            if (number == unset_value)
                continue;
            set_val(p->get_name(), p->get_val_from_midi(number, true), false);
            ++count;
        }

    // Saves the bytes of regions that lie wholly inside the image: with a size of 100, offset 96
    // and length 4 fit, while length 5 is dropped.
    for (const auto& f : kept_regions())
        if (f.offset >= 0 && f.length > 0 && f.offset + f.length <= size)
            m_fixed_sysex_data.push_back({ f.offset, { image + f.offset, image + f.offset + f.length } });

    if (take_name)
    {
        const auto name = m_sysex_buf.get_name();
        // An empty name in the image keeps the present one. The name is not written back, as it
        // has just come from there.
        if (name.isNotEmpty())
            set_name(name, false);
    }
    // Text values are not part of the count, unlike in `to_sysex`.
    return proc != nullptr ? count : -1;
}

int Preset::to_sysex(bool, bool)
{
    auto* proc = m_midi_proc != nullptr ? m_midi_proc->get_sysex_processor() : nullptr;
    auto* image = m_sysex_buf.get_data();
    if (proc == nullptr || image == nullptr)
        return -1;
    const int size = m_sysex_buf.size;
    const int category = get_sysex_category();

    int written = 0;
    if (m_params != nullptr)
        for (const auto& owned : m_params->get_params())
        {
            const auto* p = owned.get();
            if (p == nullptr || p->part != category || p->instance != 0 ||
                Value_Type::is_unmapped(p->value_type) || !juce::isPositiveAndBelow(p->sysex_offset, size))
                continue;
            if (p->value_type == Value_Type::patch_name)
                continue;
            if (p->value_type == Value_Type::text)
            {
                const auto it = m_data.text_vals.find(p->get_name());
                // A missing text is written as an empty one, so that no old characters stay in the
                // image.
                const auto text = it == m_data.text_vals.end() ? juce::String() : it->second;
                Sysex_Values::write_text(text, image, size, p->sysex_offset, p->sysex_len);
                ++written;
                continue;
            }
            const auto it = m_data.vals.find(p->get_name());
            const int value = it == m_data.vals.end() ? p->get_default() : it->second;
            if (proc->set_sysex_buf(*p, p->get_midi_val(value, false, true), image))
                ++written;
        }
    // The order matters: the kept bytes go in after parameters and name, so they win wherever the
    // areas overlap. Their range is checked again because the image may have another size than
    // when they were saved.
    m_sysex_buf.set_name(m_name, nullptr, 32);
    for (const auto& f : m_fixed_sysex_data)
        if (f.start >= 0 && f.start + (int) f.data.size() <= size)
            std::copy(f.data.begin(), f.data.end(), image + f.start);
    return written;
}

void Preset::set_attribs_from_sysex()
{
    auto* set = owner_set();
    const auto* image = m_sysex_buf.get_data();
    if (set == nullptr || m_params == nullptr || image == nullptr)
        return;
    for (const auto& name : { set->get_category_param_name(), set->get_genre_param_name() })
        if (const auto* p = m_params->get_param_(name))
            if (juce::isPositiveAndBelow(p->sysex_offset, m_sysex_buf.size))
                set_val(name, (int) image[p->sysex_offset], true);
}

//==============================================================================
void Preset::set(const nep_app::Preset_Interface& other, bool)
{
    // A reference cast throws `std::bad_cast` if the other object is not a `Preset`.
    const auto& o = dynamic_cast<const Preset&>(other);
    const auto before = m_name;
    if (&o != this)
    {
        m_name = o.m_name;
        // Only the name and `m_data` are copied; index, owner, sysex image and kept bytes stay
        // with this patch.
        m_data = o.m_data;
    }
    notify_owner_names_changed(before);
}

void Preset::swap(nep_app::Preset_Interface& other)
{
    auto& o = dynamic_cast<Preset&>(other);
    // Both names are saved before the exchange, because the two patches may have different owners
    // and each must be told about its own old name.
    const auto before = m_name;
    const auto other_before = o.m_name;
    if (&o != this)
    {
        std::swap(m_data.vals, o.m_data.vals);
        std::swap(m_data.text_vals, o.m_data.text_vals);
        std::swap(m_name, o.m_name);
    }
    notify_owner_names_changed(before);
    o.notify_owner_names_changed(other_before);
}

//==============================================================================
int Preset::get_default_val(const Parameter* p, int) const
{
    // The version makes no difference here: the parameter has one default.
    return p->get_default();
}

int Preset::set_defaults(juce::String name, bool only_dirty, bool apply, bool check, int instance,
                         int version)
{
    int count = 0;
    const int category = get_sysex_category();
    if (m_params != nullptr)
    {
        const auto prefix = m_params->part_path_base;
        const auto instance_prefix = prefix + juce::String(instance + 1);
        auto* set = owner_set();
        // Version -1 means the current one. A patch outside a set that is given any other version
        // asks `get_default_val`.
        const bool same_version = version == -1 || (set != nullptr && version == set->get_version());

        for (const auto& owned : m_params->get_params())
        {
            auto* p = owned.get();
            if (p == nullptr || !p->patch_value || !process_set_default(p))
                continue;
            const auto pname = p->get_name();
            // Limits the reset to one instance by the parameter's path. With the base "/p",
            // instance 0 accepts "/p1/vol" but not "/p2/vol"; "/p12/vol" fails because position 3
            // must be a slash, so only single-digit numbers match.
            if (instance != -1)
            {
                if (!pname.startsWith(prefix) || pname.length() < 4 ||
                    !juce::CharacterFunctions::isDigit(pname[2]) || pname[3] != '/' ||
                    !pname.startsWith(instance_prefix))
                    continue;
            }
            // Category 1 also takes in parameters with an underscore key, whatever their part;
            // otherwise part and first instance must match.
            if (!((category == 1 && p->underscore_key) || (p->part == category && p->instance == 0)))
                continue;
            if (only_dirty)
            {
                if (p->never_dirty || !Parameters::is_param_dirty(*p))
                    continue;
                p->dirty = false;
            }
            // Names may be shared by several parameters. Only the one found by name goes on, so a
            // shared value is reset and counted once.
            if (m_params->get_param_(pname) != p)
                continue;

            if (p->value_type == Value_Type::text)
            {
                const juce::String def_text;
                if (set_val(pname, def_text, check))
                {
                    ++count;
                    if (apply && p->set_val(def_text, true))
                        p->set_awaiting_update(true, false);
                }
                continue;
            }
            const int def = same_version ? p->get_default() : get_default_val(p, version);
            // `set_val` reports a change only with `check`. Without it the default is still
            // stored, but it is neither counted nor applied to the live parameter.
            if (set_val(pname, def, check))
            {
                ++count;
                if (apply && p->set_val(def, true))
                    p->set_awaiting_update(true, false);
            }
        }
    }

    if (name.isNotEmpty())
        set_name(name, false);
    // Slots that already hold -1 are not counted, so the result reflects real changes.
    for (auto& slot : m_data.xy)
        if (slot.id != -1)
        {
            slot.id = -1;
            ++count;
        }
    if (m_motion != nullptr)
        m_motion->reset();
    if (m_seq != nullptr)
        m_seq->reset();
    // Passes the present name as the old one, so only the hash flag is touched; `set_name` has
    // already reported a rename.
    notify_owner_names_changed(m_name);
    return count;
}

std::unique_ptr<Preset> Preset::make_scratch() const
{
    // Copies the image but no values or name, so the copy has to be filled, for instance by
    // `from_sysex`. Being temporary, it sends no rename notice.
    auto scratch = std::make_unique<Preset>(m_midi_proc, -1, juce::String(), m_sysex_buf.label);
    scratch->m_sysex_buf = m_sysex_buf;
    scratch->set_temp(true);
    return scratch;
}

void Preset::clear_for_read()
{
    // Every value goes, those set_defaults leaves alone too (other parts, the performance
    // rows): a file that leaves a value out holds its default.
    m_data.vals.clear();
    m_data.text_vals.clear();
    m_data.xy.fill({});
    for (int i = 0; i < m_vmacro_names.size(); ++i)
        m_vmacro_names.set(i, {});
    m_fixed_sysex_data.clear();
    // Needed before reading, because `MotionData::restore` leaves slots the file does not mention
    // as they are.
    if (m_motion != nullptr)
        m_motion->reset();
    if (m_seq != nullptr)
        m_seq->reset();
}

//==============================================================================
void Preset::handleAsyncUpdate()
{
    for (;;)
    {
        PresetDetailsUpdate update;
        {
            // The lock covers only taking the oldest entry and is released before the listener is
            // called. A listener can thus queue another update without blocking on the mutex, and
            // the loop delivers that one too before it ends.
            const std::lock_guard<std::mutex> hold(details_lock);
            if (m_details_updates.empty())
                return;
            update = m_details_updates.front();
            m_details_updates.erase(m_details_updates.begin());
        }
        if (update.listener != nullptr)
            update.listener->preset_changed(update.category, update.index, update.name, false, false);
    }
}
} // namespace nep_midi
