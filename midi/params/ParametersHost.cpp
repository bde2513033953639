// The host parameter bridge of the plug-in builds: stable host slots with reserved
// placeholders, writes of synth values to the host, and host changes coming back without being
// taken for, or echoed back as, new edits.
#include "midi/params/Parameters.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "app/Clock.h"
#include "app/DebugLines.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/HostParameters.h"

namespace nep_midi
{
// Counts the calls of create_host_map, including those that return early outside plug-in builds,
// and is shown in its debug line.
int Parameters::host_map_calls = 0;

namespace
{
constexpr int max_host_slots = 2048;
constexpr int default_reserve = 32;

// The thread id as an integer, so that host_ptr can hold it and use 0 for "no write under way".
std::uintptr_t this_thread()
{
    return (std::uintptr_t) juce::Thread::getCurrentThreadId();
}

juce::int64 now_ms()
{
    return nep_app::Clock::get().now_ms();
}
} // namespace

// Without a MIDI processor the mode reads as 0.
int Parameters::get_remote_mode() const
{
    return midi_processor != nullptr ? midi_processor->get_settings().remote_mode : 0;
}

Parameter* Parameters::get_host_param(int host_index) const
{
    if (host_index < 0 || host_index >= (int) host_params.size())
        return nullptr;
    return host_params[(size_t) host_index];
}

bool Parameters::takes_host_values(const Parameter& p)
{
    // A placeholder is not one of the collection's exposed parameters.
    return p.host_exposed && p.value_type != Value_Type::text && p.value_type != Value_Type::patch_name;
}

// Puts a value into the host parameter without notifying listeners from here. A value outside min
// to max is dropped, not clamped, and min equal to max returns early because the division would
// fail.
void Parameters::restore_host_value(Parameter& p, int value)
{
    auto* host = p.host_param;
    if (host == nullptr || p.max == p.min)
        return;
    const double normalised = ((double) value - p.min) / ((double) p.max - p.min);
    if (normalised < 0.0 || normalised > 1.0)
        return;
    // The host parameter's own change callback comes back as the echo of this write.
    p.host_val2 = value;
    p.host_ptr = this_thread();
    host->setValue((float) normalised);
    p.host_ptr = 0;
}

// Remembers a value whose echo may still arrive from the host. The newest entry must stay the last
// value written, because apply_host_change reads back() as the current one. With before_last the
// value therefore goes in just ahead of it.
void Parameters::record_pending(Parameter& p, int value, bool before_last)
{
    const juce::SpinLock::ScopedLockType hold(p.host_lock);
    Parameter::HostPending::Entry entry{ value, now_ms() };
    auto& pending = p.host_pending;
    if (before_last && !pending.empty())
        pending.insert(pending.end() - 1, entry);
    else
        pending.push_back(entry);
    // Drops the oldest entries first, so the list stays bounded even if the host never echoes.
    while ((int) pending.size() > host_pending_limit)
        pending.erase(pending.begin());
}

//==============================================================================
int Parameters::create_host_map(int reserve)
{
    // A reserve of -1 selects the default of 32; 0 asks for no reserved slots.
    const int n = reserve == -1 ? default_reserve : reserve;
    const int calls = ++host_map_calls;
    if (!nep_app::AppState::plugin_build())
        return -1;

    // Both lists are emptied together because hand_over fills them together, in the same order.
    host_params.clear();
    if (app != nullptr)
        app->clearParameters();

    std::vector<Parameter*> exposed;
    for (auto& p : params)
        if (p != nullptr && p->host_exposed)
            exposed.push_back(p.get());
    const int count = (int) exposed.size();
    nep_app::debug_line("create_host_map: " + juce::String(count) + " entries, " + juce::String(calls));

    // Indexes that parameters already hold are marked first, so new ones cannot take them and
    // existing slots stay stable.
    std::vector<bool> used((size_t) max_host_slots, false);
    for (auto* p : exposed)
        if (juce::isPositiveAndBelow(p->host_index, max_host_slots))
            used[(size_t) p->host_index] = true;

    int free = 0;
    if (reserve_slots && n > 0)
        for (int i = 0; i < juce::jmin(n, max_host_slots); ++i)
            if (!used[(size_t) i])
                ++free;
    // Example: 40 exposed parameters, two of them already on slots 0 and 1, and a reserve of 32
    // leave 30 free slots and a total of 70.
    const int total = count + free;

    // Parameters without an index are placed after the reserve. In the example the other 38 get
    // slots 32 to 69.
    const int start = reserve_slots ? juce::jmax(0, n) : 0;
    if (start < max_host_slots)
    {
        int next = start;
        for (auto* p : exposed)
        {
            if (p->host_index != -1)
                continue;
            while (next < max_host_slots && used[(size_t) next])
                ++next;
            if (next >= max_host_slots)
                break;
            used[(size_t) next] = true;
            if (next < total)
                p->host_index = next;
        }
    }

    // If two parameters carry the same index, emplace keeps the first and ignores the second.
    std::map<int, Parameter*> by_slot;
    for (auto* p : exposed)
        if (p->host_index >= 0 && p->host_index < total)
            by_slot.emplace(p->host_index, p);

    // The raw pointer is stored before release() empties the unique_ptr. Without an app the host
    // object is destroyed on return and host_param is left as it was.
    auto hand_over = [this](Parameter& p, std::unique_ptr<juce::AudioProcessorParameter> host) {
        host_params.push_back(&p);
        if (app == nullptr)
            return;
        p.host_param = host.get();
        app->addParameter(host.release());
    };

    for (int i = 0; i < total; ++i)
    {
        // The free slots are taken to be the last ones of the reserve. In the example slots 2 to
        // 31 become Reserved1 to Reserved30.
        if (reserve_slots && n - free <= i && i < n)
        {
            const auto name = "Reserved" + juce::String(i - (n - free) + 1);
            auto placeholder = std::make_unique<Parameter>(name);
            // The reference stays valid after the move below, which transfers ownership but does
            // not relocate the object. host_params holds only a raw pointer, so host_placeholders
            // has to keep it alive.
            auto& r = *placeholder;
            r.name = r.name_path = r.display_name = name;
            r.index = 0;
            r.ch_slot = 0;
            r.cc = 0;
            r.nrpn = 0;
            r.min = 0;
            r.max = 127;
            r.def_val = -1;
            r.host_index = i;
            r.val = -1;
            // No owner: a host change of a placeholder reaches nothing.
            host_placeholders.push_back(std::move(placeholder));
            hand_over(r, std::make_unique<TonvaneHostInt>(&r, name, 0, 1, 0));
            continue;
        }

        auto it = by_slot.find(i);
        if (it == by_slot.end())
            continue;
        auto& p = *it->second;
        switch (p.control_type)
        {
        case Control_Type::combo:
        case Control_Type::knob_with_combo:
        case Control_Type::horizontal_slider_with_combo:
        case Control_Type::radio:
            // This continue applies to the slot loop, so a list parameter without texts gets no
            // host entry.
            if (p.value_texts.isEmpty())
                continue;
            // Only the exact pair "off", "on", in that order, becomes a switch; other lists become
            // a choice.
            if (p.value_texts.size() == 2 && p.value_texts[0] == "off" && p.value_texts[1] == "on")
                hand_over(p, std::make_unique<TonvaneHostBool>(&p, p.display_name, p.get_default() == 1));
            else
            {
                const int def = p.get_default();
                hand_over(p, std::make_unique<TonvaneHostChoice>(&p, p.display_name, p.value_texts,
                                                                 def == 0 ? 1 : def));
            }
            break;
        default:
            hand_over(p, std::make_unique<TonvaneHostInt>(&p, p.display_name, p.min, p.max, p.get_default()));
            break;
        }
    }

    // The host is told once, after the whole list has been rebuilt.
    if (app != nullptr)
        app->updateHostDisplay();
    host_map_built = true;
    return (int) host_params.size();
}

//==============================================================================
void Parameters::update_host(bool force, int part)
{
    // Sends the current values of all mapped parameters, or of one part when part is not -1.
    // Parameters with dc_flag go out only in remote mode 2.
    if (!nep_app::AppState::plugin_build())
        return;
    const int remote_mode = get_remote_mode();
    for (auto& owned : params)
    {
        if (owned == nullptr)
            continue;
        auto& p = *owned;
        if (p.host_index == -1 || (part != -1 && p.part != part))
            continue;
        if (p.dc_flag && remote_mode != 2)
            continue;
        update_host_from_synth(p, p.get_current_val(), force, false);
    }
}

// Writes a synth value to the host and notes beforehand which echoes to expect, since the host may
// answer later and on another thread.
bool Parameters::update_host_from_synth(Parameter& p, int value, bool force, bool gesture)
{
    if (p.host_param != nullptr)
    {
        // Converts the host's present value back to the parameter's range: with 0 to 127, 0.25
        // gives 31.75 and so 32. It is recorded before the new value, so a late report of it is
        // recognised as old.
        const int shown = p.min + juce::roundToInt((p.max - p.min) * (double) p.host_param->getValue());
        if (shown != value)
            record_pending(p, shown);
    }
    record_pending(p, value);

    // The value is set before the thread mark, because a callback during the write compares
    // against it. The mark is cleared afterwards, or later host changes on this thread would pass
    // for echoes.
    p.host_val2 = value;
    p.host_ptr = this_thread();
    const bool result = update_host(p, value, force, gesture, false);
    p.host_ptr = 0;

    // Nothing was written, so no echo will come. Left in place, the entry could swallow a real
    // host change to the same value.
    if (!result)
    {
        const juce::SpinLock::ScopedLockType hold(p.host_lock);
        if (!p.host_pending.empty() && p.host_pending.back().value == value)
            p.host_pending.pop_back();
    }
    return result;
}

// Returns true when the value was written or a write of this parameter is already under way, and
// false when it was held back or the host already has it.
bool Parameters::update_host(Parameter& p, int value, bool force, bool gesture, bool)
{
    if (p.host_index == -1)
        return false;

    if (p.host_ptr.load() != this_thread())
    {
        // A write that does not come from the synth side makes earlier pending values stale.
        const juce::SpinLock::ScopedLockType hold(p.host_lock);
        p.host_pending.clear();
    }

    const int remote_mode = get_remote_mode();
    // Parameters with dc_flag need remote mode 2 or higher. Others are held back only if host_skip
    // is set and the mode is 0 or 2.
    if (p.dc_flag)
    {
        if (remote_mode < 2)
            return false;
    }
    else if (p.host_skip && (remote_mode == 0 || remote_mode == 2))
        return false;

    if (!p.midi_received.load())
        p.host_written = true;

    // unset_value stands for the parameter's stored value.
    if (value == unset_value)
        value = p.val;
    // Starts at 0, which also covers value equal to min and a range of zero width. With 1 to 5, a
    // value of 3 gives 0.5; a value out of range is sent as 0.
    double normalised = 0.0;
    if (value != p.min && p.max != p.min)
    {
        normalised = ((double) value - p.min) / ((double) p.max - p.min);
        if (normalised < 0.0 || normalised > 1.0)
            normalised = 0.0;
    }

    auto* host = p.host_param;
    if (host == nullptr)
        return false;
    // Compared as float, the type the host parameter returns; a double would often differ by
    // rounding alone.
    if (!force && host->getValue() == (float) normalised)
        return false;
    // Notifying the host can lead back here for the same parameter. The guard ends that recursion.
    if (p.host_write_guard)
        return true;

    p.host_write_guard = true;
    if (gesture)
        gestures.set_value(host, (float) normalised);
    else
    {
        // setValue alone does not inform the listeners, so the message is sent separately.
        host->setValue((float) normalised);
        host->sendValueChangedMessageToListeners((float) normalised);
    }
    p.host_write_guard = false;
    return true;
}

//==============================================================================
void Parameters::audioProcessorParameterChanged(juce::AudioProcessor*, int host_index, float normalised)
{
    // The echo of a write this thread is making to the host is taken at once, as on the
    // message thread.
    auto* queue = host_change_queue.load();
    // The lookup can give null for an unknown index; off the message thread such a change is still
    // queued and is dropped later in apply_host_change. With no queue set, changes are applied at
    // once on the calling thread.
    const auto* p = get_host_param(host_index);
    if (queue != nullptr && !juce::MessageManager::existsAndIsCurrentThread() &&
        (p == nullptr || p->host_ptr.load() != this_thread()))
    {
        queue->take(host_index, normalised);
        return;
    }
    apply_host_change(host_index, normalised);
}

// Sorts a host change into an echo or a new value, stores it, and passes on only new values to the
// synth.
void Parameters::apply_host_change(int host_index, float normalised)
{
    auto* found = get_host_param(host_index);
    if (found == nullptr || !takes_host_values(*found))
        return;
    auto* p = found;
    // A one-shot flag: it swallows a single change and resets itself.
    if (p->skip_host_change)
    {
        p->skip_host_change = false;
        return;
    }

    const int v = p->min + juce::roundToInt((p->max - p->min) * (double) normalised);

    bool echo = false;
    bool decided = false;
    // The callback came from inside our own write. A value other than the one being written is
    // noted as pending and dropped, so it cannot overwrite the newer one.
    if (p->host_ptr.load() == this_thread())
    {
        if (v != p->host_val2.load())
        {
            record_pending(*p, v, true);
            return;
        }
        echo = decided = true;
    }
    else
    {
        const juce::SpinLock::ScopedLockType hold(p->host_lock);
        auto& pending = p->host_pending;
        const auto now = now_ms();
        // Old entries go first, since a value that was never echoed would otherwise block a
        // genuine change much later.
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [now](const Parameter::HostPending::Entry& e) {
                                         return now - e.time > host_echo_ms;
                                     }),
                      pending.end());
        // With 10, 20 and 30 pending, an incoming 30 is the current echo, 20 is ignored as
        // outdated, and 40 stays undecided.
        if (!pending.empty())
        {
            if (pending.back().value == v)
                echo = decided = true;
            else
                for (size_t i = 0; i + 1 < pending.size(); ++i)
                    if (pending[i].value == v)
                        return; // a late echo of an older write
        }
    }
    // For a parameter with a controller, a value that matches the controller's current one is
    // already in the synth and need not be sent again.
    if (!decided && (p->cc != -1 || p->nrpn != -1))
        echo = get_curr_cc_val(*p) == p->get_midi_val(v, false, false);

    // The host's echo of the editor's own write is an edit; one of a value the synth sent marks
    // one only when incoming MIDI does.
    const bool own_write = decided;
    // Parameters with dc_flag never mark an edit here. An echo recognised only by its controller
    // value follows midi_sets_dirty, and everything else marks one.
    const bool update_dirty =
        p->dc_flag ? false : ((echo && !own_write) ? engine.midi_sets_dirty.load() : true);
    // A false result from set_val ends the handling, so neither the control nor the synth is
    // touched.
    if (!p->set_val((double) normalised, update_dirty))
        return;
    if (!update_dirty)
        p->patch_val = p->get_current_val(); // marks no edit: the patch's own value
    // The control shows the new value on the window's next refresh. A synth's value comes back
    // here later than its controller marked the parameter, and a refresh in between has
    // cleared that mark.
    p->awaiting_update = true;

    auto finish = [this] {
        if (midi_processor != nullptr)
            midi_processor->set_ui_needs_update(true);
    };

    // A parameter with dc_flag passes its value on to another one, found through its display name.
    // In remote mode 0 it stops after storing its own value.
    if (p->dc_flag)
    {
        const int remote_mode = get_remote_mode();
        if (remote_mode == 0)
            return;
        if (p->control != nullptr && control_view != nullptr && control_view->is_slider(*p))
        {
            p->set_awaiting_update(true, false);
            if (remote_mode == 2 && !p->host_written)
                update_host(*p, (int) normalised, false, true, false);
        }
        const auto& display = p->display_name;
        auto* other =
            display.length() > 3 ? get_param_(display.substring(1, display.length() - 2), true) : nullptr;
        if (other == nullptr || !other->set_val((double) normalised, false))
            return finish();
        // From here on the steps act on the target parameter, while echo still holds what was
        // decided for the first one.
        p = other;
    }

    if (!echo)
        p->update_from_host = true;

    // The app can take over the change by returning true; then nothing is sent from here, but the
    // UI is still refreshed.
    if (app != nullptr && app->host_update(*p, normalised))
        return finish();

    // An echo ends here. Sending it out would return to the synth a value it already has.
    if (echo)
    {
        p->update_from_midi.exchange(false);
        return finish();
    }

    // The parameter's own callback goes first, and the value is output as a controller only if
    // that callback returns false.
    if (!p->call_host_updated_callback(p->get_current_val()))
        output_control(*p, p->get_current_val());
    finish();
}
} // namespace nep_midi
