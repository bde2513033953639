#include "midi/params/Parameters.h"
#include "midi/engine/MIDIProcessor.h"

#include "app/AppState.h"

#include <optional>

namespace nep_midi
{
std::mutex Parameters::m_mutex;

Parameters::Parameters() : nep_app::Storage_Base("Parameters")
{
    macro_dest_map.owner = this;
}

Parameters::~Parameters()
{
    cancelPendingUpdate();
    params.clear();
    index_map.clear();
}

nep_app::AppState* Parameters::get_app_state() const
{
    return app_state != nullptr ? app_state : nep_app::AppState::m_p_instance;
}

bool Parameters::param_show_dirty() const
{
    const auto* state = get_app_state();
    if (state == nullptr)
        return false;
    // A settings lookup compares texts: the answer is kept until the settings change.
    const auto generation = (juce::uint64) state->get_settings_generation();
    const auto cached = show_dirty_cache.load(std::memory_order_acquire);
    if (show_dirty_state.load(std::memory_order_acquire) == state && (cached >> 1) == generation)
        return (cached & 1) != 0;
    const bool show = state->get_setting_bool("param_show_dirty", false);
    show_dirty_state.store(state, std::memory_order_release);
    show_dirty_cache.store((generation << 1) | (show ? 1u : 0u), std::memory_order_release);
    return show;
}

//==============================================================================
// Lookup

Parameter* Parameters::get_param_(const juce::String& name, bool by_display_name, bool by_key_name, bool,
                                  bool) const
{
    const auto& map = by_key_name ? key_name_map : (by_display_name ? display_name_map : name_map);
    auto it = map.find(name);
    return it != map.end() ? it->second : nullptr;
}

Parameter* Parameters::get_param(int i) const
{
    if (i < 0 || i >= (int) params.size())
        return nullptr;
    return params[(size_t) i].get();
}

juce::String Parameters::get_instance_param_name(const juce::String& name, int instance) const
{
    if (instance == -1)
        return name;
    return part_path_base + juce::String(instance + 1) + name;
}

juce::Array<Parameter*> Parameters::get_parameters_for_prefix(const juce::String& prefix) const
{
    auto it = prefix_groups.find(prefix);
    return it != prefix_groups.end() ? it->second : juce::Array<Parameter*>();
}

void Parameters::set_match_prefix(int n)
{
    match_prefix = n == 0 ? juce::String() : part_path_base + juce::String(n);
}

juce::String Parameters::get_part_name_prefix(int, const juce::String& name) const
{
    // This edition has no part name prefix, so the name comes back unchanged.
    return name;
}

juce::Colour Parameters::get_colour(int i) const
{
    const auto* state = get_app_state();
    if (state == nullptr || state->get_colours().list.isEmpty())
        return juce::Colours::white;
    const auto& list = state->get_colours().list;
    return list[juce::jlimit(0, list.size() - 1, i)];
}

//==============================================================================
// Walks

int Parameters::iterate_parameters(const juce::String&, const Visitor& visitor, bool, bool send,
                                   bool refresh_ui, juce::NotificationType, int section,
                                   const juce::String& prefix)
{
    if (!visitor)
        return 0;
    // What a walk sends goes out as one batch when it ends.
    std::optional<MIDIProcessor::Scoped_Send_Batch> batch;
    if (send)
        batch.emplace(midi_processor);

    const int part = engine.current_part.load();
    const int instance = engine.current_instance.load();
    static const std::vector<bool> no_sections;

    int count = 0;
    for (auto& owned : params)
    {
        auto& p = *owned;
        if (p.index == -1 || (!p.walk_flag && !p.walk_flag2))
            continue;
        if (p.part != part || p.instance != instance)
            continue;
        if (!match_section(p, no_sections, section, prefix, true))
            continue;
        if (refresh_ui && p.control == nullptr)
            continue;
        if (p.def_val == -1 && !p.has_msb_default())
            continue;

        const auto visit = visitor(p);
        if (visit.apply)
        {
            if (refresh_ui)
            {
                p.set_awaiting_update(true, false);
                if (control_view != nullptr)
                    control_view->show_on_xy(p, visit.value);
            }
            ++count;
            if (send)
                output_control(p, visit.value);
        }
        if (!visit.go_on)
            break;
    }
    return count;
}

void Parameters::output_control(Parameter& p, int value)
{
    if (midi_processor == nullptr)
    {
        p.driven = false;
        return;
    }
    // A channel slot without a channel sends on the port's default channel.
    int channel = -1;
    if (auto* port = midi_processor->get_port(p.port))
        if (const int c = port->get_channel(p.ch_slot) + 1; c >= 1)
            channel = c;
    // The walks set the value themselves, or leave it to be set here; the engine then only sends
    // it (as its MIDI number where it has one). Asked to set it as well, the engine would send
    // nothing for a value already set. Sent as transient, so the engine does not store the MIDI
    // number back: for a parameter whose MIDI range differs from its own units that store would
    // land on another value and leave a freshly loaded patch marked as changed.
    p.set_val(value, true);
    const bool numbered = p.cc != -1 || p.nrpn != -1 || p.ctrl_alt != -1;
    midi_processor->output_control(p.port, channel, p.index, numbered ? p.get_midi_val(value, false, false) : value,
                                   false, false, true, false);
    // A value a performance control drove has arrived.
    p.driven = false;
}

int Parameters::get_curr_cc_val(const Parameter& p) const
{
    return midi_processor != nullptr ? midi_processor->get_curr_cc_val(p.port, p) : -1;
}

void Parameters::clear_curr_cc_val(Parameter& p)
{
    if (midi_processor != nullptr)
        midi_processor->clear_curr_cc_val(p.port, p);
}

bool Parameters::is_part_specific(const juce::String& name) const
{
    // The third character a digit and the fourth a "/", as in "/p1/...": checked first, as
    // most names fail there.
    auto c = name.getCharPointer();
    for (int i = 0; i < 2; ++i)
        if (c.getAndAdvance() == 0)
            return false;
    if (!juce::CharacterFunctions::isDigit(c.getAndAdvance()) || *c != '/')
        return false;
    return name.startsWith(part_path_base);
}

bool Parameters::match_section(const Parameter& p, const std::vector<bool>& sections, int section,
                               const juce::String& filter, bool) const
{
    if (p.ui_section == -1)
        return section < 0;

    bool m;
    if (filter.isNotEmpty())
        m = p.name.contains(filter);
    else if (section < 0)
    {
        const int s = p.ui_section % 100;
        if (sections.empty())
            m = true;
        else if (s < 0 || (size_t) s >= sections.size())
            m = false;
        else
            m = sections[(size_t) s];
    }
    else
        m = p.ui_section == section;

    if (section == -2)
        return m;
    if (!m)
        return false;

    const auto& n = p.name;
    if (!is_part_specific(n))
        return true;
    if (match_prefix.isNotEmpty())
        return n.startsWith(match_prefix);
    if (section == -3)
    {
        // Not part 1 or 2: read in place, as the dirty count asks this on every value write.
        const auto rest = n.getCharPointer() + part_path_base.length();
        return !((rest[0] == '1' || rest[0] == '2') && rest[1] == '/');
    }
    return true;
}

//==============================================================================
// Dirty state

bool Parameters::is_param_dirty(const Parameter& p)
{
    if (p.never_dirty)
        return false;
    if (p.text_val.isNotEmpty() || p.patch_text_val.isNotEmpty())
        return p.text_val.get() != p.patch_text_val.get();
    return p.val.load() != p.patch_val.load();
}

bool Parameters::counts_dirty(const Parameter& p) const
{
    static const std::vector<bool> no_sections;
    return p.index != -1 && (p.walk_flag || p.walk_flag2) && match_section(p, no_sections, -3, {}, true) &&
           (p.def_val != -1 || p.has_msb_default());
}

std::atomic<int>* Parameters::Dirty_Counts::find(int part, int instance, bool create) noexcept
{
    // Shifted as unsigned: part may be -1 (no part yet), and a negative value must not be shifted.
    const auto key = (juce::int64) (((juce::uint64) (juce::uint32) part << 32) | (juce::uint32) instance);
    for (auto& slot : slots)
    {
        auto k = slot.key.load(std::memory_order_acquire);
        if (k == key)
            return &slot.count;
        if (k != no_key)
            continue;
        // Slots are taken in order: the first free one ends the search.
        if (!create)
            return nullptr;
        if (slot.key.compare_exchange_strong(k, key, std::memory_order_acq_rel) || k == key)
            return &slot.count;
    }
    if (create)
        overflow.store(true);
    return nullptr;
}

void Parameters::Dirty_Counts::reset() noexcept
{
    for (auto& slot : slots)
    {
        slot.count.store(0);
        slot.key.store(no_key);
    }
    overflow.store(false);
}

void report_value_change(Parameter& p) noexcept
{
    if (p.owner != nullptr)
        p.owner->count_value_change(p);
}

void Parameters::count_value_change(Parameter& p) noexcept
{
    // Two threads may write the same parameter at once: each settles the share only against
    // the values it reads after its own swap, so the last to finish leaves it right.
    for (;;)
    {
        auto* held = p.dirty_share.counter.load();
        std::atomic<int>* due = nullptr;
        if (is_param_dirty(p) && counts_dirty(p))
            due = dirty_counts.find(p.part, p.instance, true);
        if (held == due)
            return;
        if (p.dirty_share.counter.compare_exchange_strong(held, due))
        {
            if (held != nullptr)
                held->fetch_sub(1);
            if (due != nullptr)
                due->fetch_add(1);
        }
    }
}

bool Parameters::walk_dirty_state(bool mark_controls)
{
    bool found = false;
    iterate_parameters("update_dirty_state",
                       [this, &found, mark_controls](Parameter& p) {
                           const bool d = is_param_dirty(p);
                           found = found || d;
                           if (mark_controls && p.control != nullptr && control_view != nullptr)
                               control_view->show_dirty(p, d);
                           return Visit{d, 0, !found};
                       },
                       false, false, false, juce::dontSendNotification, -3, {});
    return found;
}

bool Parameters::update_dirty_state(bool notify, nep_app::Parameter_Interface* changed)
{
    if (randomising)
        return dirty;

    // Controls and listeners live on the message thread: a change made elsewhere recomputes the
    // state there. One pending task suffices, as it reads the values current when it runs.
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        if (dirty_update_pending.test_and_set())
            return dirty;
        auto* changed_param = dynamic_cast<Parameter*>(changed);
        std::weak_ptr<int> changed_watch;
        if (changed_param != nullptr)
            changed_watch = changed_param->alive.watch();
        auto watch = alive.watch();
        const bool posted =
            juce::MessageManager::callAsync([this, watch, changed_param, changed_watch, notify] {
                if (watch.expired())
                    return;
                dirty_update_pending.clear();
                const bool changed_alive = changed_param != nullptr && !changed_watch.expired();
                update_dirty_state(notify, changed_alive ? changed_param : nullptr);
            });
        if (!posted)
            dirty_update_pending.clear();
        return dirty;
    }

    // The counts give the state at once. With the dirty marks shown, the controls up to the
    // first dirty parameter are marked as the walk visits them.
    const bool show = param_show_dirty();
    if (dirty_counts.overflow.load())
        dirty = walk_dirty_state(show);
    else
    {
        const auto* count = dirty_counts.find(engine.current_part.load(), engine.current_instance.load(), false);
        dirty = count != nullptr && count->load() > 0;
        if (show)
            walk_dirty_state(true);
    }
    if (data_edited.load())
        dirty = true;

    if (notify)
    {
        const bool now = dirty;
        listeners.call([now, changed](Listener& l) { l.pl_show_dirty(now, changed); });
    }
    return dirty;
}

void Parameters::mark_data_edited()
{
    data_edited = true;
    update_dirty_state(true, nullptr);
}

void Parameters::clear_data_edits()
{
    if (data_edited.exchange(false))
        update_dirty_state(true, nullptr);
}

Parameters::Stored_Values::Stored_Values(Parameters* p) : params(p)
{
    if (params == nullptr)
        return;
    hold = params->hold_patch_values();
    data_edited = params->has_data_edits();
    for (auto& param : params->get_params())
        if (param != nullptr)
            rows.push_back({ param.get(), param->patch_val.load(), param->patch_text_val.get() });
}

void Parameters::Stored_Values::restore() const
{
    for (const auto& r : rows)
    {
        r.parameter->patch_val = r.value;
        r.parameter->patch_text_val = r.text;
    }
    if (data_edited && params != nullptr && !params->has_data_edits())
        params->mark_data_edited();
}

void Parameters::refresh_dirty()
{
    if (control_view == nullptr)
        return;
    const bool show = param_show_dirty();
    for (auto& p : params)
        if (p->control != nullptr)
            control_view->show_dirty(*p, show && is_param_dirty(*p));
}

void Parameters::param_updated(const Parameter* p)
{
    listeners.call([p](Listener& l) { l.pl_parameter_updated(p); });
}

//==============================================================================
// Mapping

bool Parameters::control_selected(juce::Component* c, MappingMode mode, int state, int)
{
    if (c == nullptr || control_view == nullptr)
        return false;
    for (auto& p : params)
    {
        if (!control_view->is_bound_to(*p, c))
            continue;
        if (mode == mapping_randomise)
            p->may_randomise = state == 1;
        else if (mode == mapping_morph)
            p->may_morph = state == 1;
        break;
    }
    return false;
}

//==============================================================================
// Images and rebuild

void Parameters::add_image(int part, int instance)
{
    add_sysex_buffer(part, instance);
}

Sysex_Buffer& Parameters::add_sysex_buffer(int part, int instance)
{
    auto& buffers = sysex_buffers.buffers;
    const int key = get_image_key(part, instance);
    auto it = buffers.find(key);
    if (it != buffers.end())
        return it->second;
    auto& buffer = buffers[key];
    buffer.part = part;
    buffer.instance = instance;
    return buffer;
}

Parameters::Image_Maps* Parameters::get_image_maps(int key)
{
    auto it = sysex_buffers.buffers.find(key);
    return it != sysex_buffers.buffers.end() ? &it->second : nullptr;
}

const Parameters::Image_Maps* Parameters::get_image_maps(int key) const
{
    auto it = sysex_buffers.buffers.find(key);
    return it != sysex_buffers.buffers.end() ? &it->second : nullptr;
}

void Parameters::clear_parameters()
{
    index_map.clear();
    name_map.clear();
    display_name_map.clear();
    key_name_map.clear();
    prefix_groups.clear();
    for (auto& image : sysex_buffers.buffers)
    {
        image.second.order_map.clear();
        image.second.offset_map.clear();
        image.second.name_map.clear();
    }
    params.clear();
    dirty_counts.reset();
    next_index = 0;
}
} // namespace nep_midi
