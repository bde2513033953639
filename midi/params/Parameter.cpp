/*
 * Holds the behaviour of one synth parameter: how it joins a collection, what its current and
 * default values are, and whom it tells about changes. `add` fills the fields still unset from the
 * collection's `ctx_` settings and then registers the parameter, so a builder sets the context and
 * the explicit fields first. Value callbacks live in a list that belongs to the message thread.
 * The single host callback sits behind `host_lock`. Callbacks registered with an owner fall silent
 * once that owner is gone.
 */
#include "midi/params/Parameter.h"

#include "app/AudioApp_Interface.h"
#include "app/DebugLines.h"
#include "midi/params/Parameters.h"

#include <algorithm>

namespace nep_midi
{
Parameter::Parameter(const juce::String& path_, int) : path(path_)
{
}

Parameter::~Parameter() = default;

// Most fields use -1 for "not set", and only those take the context's value; others are
// overwritten unless their `_fixed` or `keep_` flag is set. Call it once per parameter, since a
// second call would add the sysex base again.
bool Parameter::add(Parameters* collection, int, bool)
{
    if (collection == nullptr)
        return false;
    auto& c = *collection;

    // Applies only when both ends are unset. The context's own MIDI range, further down, can still
    // replace 0..127.
    if (c.ctx_default_midi_range && midi_min == -1 && midi_max == -1)
    {
        midi_min = 0;
        midi_max = 127;
    }

    if (c.sysex_midi_bytes >= 0 && (c.app == nullptr || !c.app->is_ext_app()))
        midi_bytes = (juce::uint8) juce::jlimit(0, 255, c.sysex_midi_bytes);

    // Split at every "/", empty pieces included: "/patch/category" gives "", "patch", "category".
    juce::StringArray pieces;
    pieces.addTokens(path, "/", {});

    if (part == -1)
        part = c.ctx_part;
    if (instance == -1)
        instance = c.ctx_instance;
    if (port == -1)
        port = c.ctx_port;
    if (c.ctx_force_flag14)
        sysex_trace = true;
    if (ch_slot == -1)
        ch_slot = c.ctx_ch_slot;

    // Offsets are given relative to the context's base: 5 with a base of 100 becomes 105. An
    // offset of -1 means none and must not be shifted.
    if (sysex_offset != -1)
        sysex_offset += c.ctx_sysex_base;
    if (sysex_offset2 != -1)
        sysex_offset2 += c.ctx_sysex_base;

    // Packs two numbers into one: part 2, section 3 gives 203.
    if (ui_section == -1)
        ui_section = c.ctx_ui_part * 100 + c.ctx_section;
    if (colour_index == -1)
        colour_index = c.ctx_colour_index;
    if (value_type == Value_Type::not_set)
    {
        value_type = c.ctx_value_type;
        // Looks at the parameter's own `fourteen_bit`, before the context can switch it on below.
        // Moving that step up would change the value type of such parameters.
        if (value_type == Value_Type::unsigned_14bit && fourteen_bit && !fourteen_bit_default)
            value_type = Value_Type::fourteen_bit;
    }

    if (c.ctx_fourteen_bit)
        fourteen_bit = true;
    if (!no_channel_fixed)
        no_channel = c.ctx_flag6;
    if (!host_exposed_fixed)
        host_exposed = c.ctx_flag25;
    if (c.ctx_force_display_flag)
        grid_flags[3] = true;

    if (value_box_width == -1)
        value_box_width = c.ctx_value_box_width;

    // The context's range counts only when both ends are set, so -1 cannot be used as a limit
    // there.
    if (!keep_range && c.ctx_min != -1 && c.ctx_max != -1)
    {
        min = c.ctx_min;
        max = c.ctx_max;
    }
    if (!keep_midi_range && c.ctx_midi_min != -1 && c.ctx_midi_max != -1)
    {
        midi_min = c.ctx_midi_min;
        midi_max = c.ctx_midi_max;
        midi_range_flag = c.ctx_midi_range_flag;
    }

    ctx_tag2 = c.ctx_tag2;

    path_1 = pieces.size() > 0 ? pieces[0] : juce::String();
    path_2 = pieces.size() > 1 ? pieces[1] : juce::String();
    path_3 = pieces.size() > 2 ? pieces[2] : juce::String();

    // Values listed explicitly win. Otherwise an inclusive range is written out: 3 to 6 gives 3,
    // 4, 5, 6.
    if (vals.isEmpty() && range_first != -1 && range_last != -1 && range_first <= range_last)
    {
        vals.ensureStorageAllocated(range_last - range_first + 1);
        for (int v = range_first; v <= range_last; ++v)
            vals.add(v);
    }

    part_prefix = c.ctx_part_prefix;
    builder_tag = c.ctx_tag;
    owner = collection;

    // Registration comes last, so the collection receives the parameter with its fields and
    // `owner` already filled in.
    return c.add_data_entry(this, false);
}

bool Parameter::has_msb_default() const
{
    return nrpn != -1 && fourteen_bit && fourteen_bit_default && control_type != Control_Type::knob_with_combo &&
           !(vals_are_values && !vals.isEmpty());
}

// A default of 64 becomes 64 * 128 = 8192 when `has_msb_default` holds. The product is made in 64
// bits and clamped, so a very large `def_val` cannot overflow.
int Parameter::get_default() const
{
    if (!has_msb_default())
        return def_val;
    // A 7-bit default shifted into the upper half of the 14-bit number.
    return (int) juce::jlimit<juce::int64>(INT_MIN, INT_MAX, (juce::int64) def_val * 128);
}

int Parameter::get_current_val() const
{
    // Read once, so the test and the returned value agree even if another thread writes in
    // between.
    const int v = val;
    if (v != unset_value)
        return v;
    return def_val != unset_value ? def_val : 0;
}

void Parameter::update_options(const ParameterMap& map)
{
    map.shown_names(); // made once on the shared list, so that every copy shares it
    value_map = map;
    // The value is an index into the map, so four entries give a maximum of 3. `min` is left as it
    // was.
    max = map.size() - 1;
    set_map(map.get_values(), map.get_sysex_map(), true);
}

Parameter& Parameter::set_map(const juce::Array<int>& values, const juce::Array<int>& midi_values, bool use)
{
    if (&values != &vals)
        vals = values;
    // A parameter with a controller or NRPN number takes `midi_values` as given, even when empty.
    // Only without such a number and without MIDI values does the plain list serve for sysex too.
    if (cc != -1 || nrpn != -1 || nrpn_ext != -1 || !midi_values.isEmpty())
        sysex_vals = midi_values;
    else
        sysex_vals = values;
    use_vals = use;
    return *this;
}

void Parameter::update_suffix(const juce::String& new_suffix, bool repaint)
{
    suffix = new_suffix;
    if (repaint && owner != nullptr)
        owner->repaint_control(*this);
}

juce::String Parameter::dump_text() const
{
    return "Index: " + juce::String(index) + ", name: " + name + ", val: " + juce::String(get_current_val()) +
           ", sysex_offset: " + juce::String(sysex_offset) + ", host_index: " + juce::String(host_index);
}

void Parameter::dump() const
{
    nep_app::debug_line(dump_text());
}


//==============================================================================
void Parameter::add_value_updated_callback(const Callback_Owner* callback_owner,
                                           Value_Updated_Callback callback)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!callback)
        return;
    Value_Callback entry;
    if (callback_owner != nullptr)
    {
        // Only a weak reference is kept, so the entry does not prolong the owner's life. `owned`
        // separates an owner that has gone from an entry that never had one.
        entry.owner = callback_owner->watch();
        entry.owned = true;
    }
    entry.callback = std::move(callback);
    value_updated_callbacks.push_back(std::move(entry));
}

void Parameter::remove_value_updated_callbacks(const Callback_Owner& callback_owner)
{
    JUCE_ASSERT_MESSAGE_THREAD
    for (auto& entry : value_updated_callbacks)
    {
        if (entry.owned && callback_owner.owns(entry.owner))
        {
            // Marked now, erased when no walk over the list is running (the callback itself
            // may be the one asking).
            entry.removed = true;
            callback_walk.needs_prune = true;
        }
    }
    prune_value_updated_callbacks();
}

std::function<void(int)> Parameter::get_host_updated_callback() const
{
    const juce::SpinLock::ScopedLockType hold(host_lock);
    return host_updated_callback;
}

void Parameter::set_host_updated_callback(const Callback_Owner* callback_owner, std::function<void(int)> callback)
{
    // Declared outside the locked block because destroying a callback can run code of its captured
    // objects. If that code came back to this parameter under the spin lock, it would wait
    // forever.
    std::function<void(int)> previous;
    {
        const juce::SpinLock::ScopedLockType hold(host_lock);
        previous = std::move(host_updated_callback);
        host_updated_callback = std::move(callback);
        host_updated_owned = callback_owner != nullptr;
        host_updated_owner = callback_owner != nullptr ? callback_owner->watch() : std::weak_ptr<int>();
    }
    // `previous` goes outside the lock.
}

void Parameter::clear_host_updated_callback(const Callback_Owner& callback_owner)
{
    std::function<void(int)> previous;
    {
        const juce::SpinLock::ScopedLockType hold(host_lock);
        // Only the owner that installed the current callback can clear it; if another has replaced
        // it since, the newer one stays.
        if (!host_updated_owned || !callback_owner.owns(host_updated_owner))
            return;
        previous = std::move(host_updated_callback);
        host_updated_callback = nullptr;
        host_updated_owned = false;
        host_updated_owner.reset();
    }
}

bool Parameter::call_host_updated_callback(int value) const
{
    std::function<void(int)> callback;
    {
        const juce::SpinLock::ScopedLockType hold(host_lock);
        if (!host_updated_callback || (host_updated_owned && host_updated_owner.expired()))
            return false;
        // Copied under the lock and called after it is released, so the callback may replace or
        // clear itself. A clear from another thread does not stop a call whose copy is already
        // made.
        callback = host_updated_callback;
    }
    callback(value);
    return true;
}

bool Parameter::is_live(const Value_Callback& entry)
{
    return !entry.removed && entry.callback && !(entry.owned && entry.owner.expired());
}

size_t Parameter::get_num_value_updated_callbacks() const
{
    size_t n = 0;
    for (const auto& entry : value_updated_callbacks)
        if (is_live(entry))
            ++n;
    return n;
}

void Parameter::prune_value_updated_callbacks()
{
    // Erasing during a walk would shift entries under the loop, so it waits until `depth` is back
    // to 0.
    if (!callback_walk.needs_prune || callback_walk.depth > 0)
        return;
    callback_walk.needs_prune = false;
    value_updated_callbacks.erase(std::remove_if(value_updated_callbacks.begin(),
                                                 value_updated_callbacks.end(),
                                                 [](const Value_Callback& e) { return !is_live(e); }),
                                  value_updated_callbacks.end());
}

void Parameter::call_value_updated_callbacks(int value)
{
    if (value_updated_callbacks.empty())
        return;

    // Callbacks may add or remove callbacks: the list is a deque (adding keeps the entries in
    // place), removal only clears an entry, and entries added during the walk wait for the
    // next value.
    ++callback_walk.depth;
    // The count is taken before the first call, which is what keeps newly added callbacks out of
    // this walk.
    const size_t count = value_updated_callbacks.size();
    for (size_t i = 0; i < count && i < value_updated_callbacks.size(); ++i)
    {
        auto& entry = value_updated_callbacks[i];
        if (!is_live(entry))
        {
            callback_walk.needs_prune = true;
            continue;
        }
        entry.callback(value);
    }
    // A callback that changes the value again starts a nested walk. `depth` is then 2, and only
    // the outermost walk gets to prune.
    --callback_walk.depth;
    prune_value_updated_callbacks();
}
} // namespace nep_midi
