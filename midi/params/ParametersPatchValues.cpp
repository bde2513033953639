// Values between the collection and the other places a sound lives: a patch's own parameter
// collection, the "Parameters" element of the saved state, and the synth.
#include "midi/params/Parameters.h"

namespace nep_midi
{
namespace
{
bool has_midi_number(const Parameter& p)
{
    return p.cc != -1 || p.nrpn != -1 || p.ctrl_alt != -1;
}

/** The restore prefix of key names by the engine's current part. */
juce::String old_prefix(int part)
{
    if (part == 1)
        return "Synth_";
    if (part == 2)
        return "Session_";
    return "Mono_";
}
} // namespace

void Parameters::store(juce::XmlElement& parent)
{
    const int part = engine.current_part.load();
    const int instance = engine.current_instance.load();
    auto* e = parent.createNewChildElement(parameters_element);
    for (auto& owned : params)
    {
        const auto& p = *owned;
        if (p.index == -1 || p.part != part || p.instance != instance || !store_param(p))
            continue;
        if (p.value_type == Value_Type::patch_name || p.store_key.isEmpty())
            continue;
        if (p.get_current_val() == p.get_default())
            continue;
        e->setAttribute(p.store_key, p.get_midi_val(unset_value, false, false));
    }
}

void Parameters::restore(const juce::XmlElement& e)
{
    // Every parameter, bound to a control or not, goes to its default first: a refreshing walk
    // would visit only the bound ones and leave the others at stale values.
    set_defaults(true, false, juce::dontSendNotification, -1, {});

    const juce::XmlElement* values = nullptr;
    for (auto* child : e.getChildIterator())
        if (child->getTagName().equalsIgnoreCase(parameters_element))
        {
            values = child;
            break;
        }

    if (values != nullptr)
    {
        const auto prefix = old_prefix(engine.current_part.load());
        for (int i = 0; i < values->getNumAttributes(); ++i)
        {
            auto* p = get_param_(prefix + values->getAttributeName(i), false, true);
            if (p == nullptr)
                continue;
            p->set_val_from_midi(values->getAttributeValue(i).getIntValue(), false, false);
            p->dirty = false;
        }
    }
    update_dirty_state(true, nullptr);
}

void Parameters::load_values(const Parameters& patch_params, bool send)
{
    if (load_sends_image)
    {
        // The image form: the patch model writes the patch into the image before this call.
        if (send)
            send_sysex_buf(true);
        return;
    }

    const int part = engine.current_part.load();
    const int instance = engine.current_instance.load();
    for (auto& owned : params)
    {
        auto& p = *owned;
        if (p.index == -1 || p.part != part || p.instance != instance)
            continue;
        const auto* q = patch_params.get_param(p.index);
        if (q == nullptr)
            continue;
        const int v = q->get_current_val();
        if (v != p.get_current_val() && p.set_val(v, false))
            p.set_awaiting_update(true, false);
        if (send && has_midi_number(p))
            output_control(p, v);
    }
}

void Parameters::store_values(Parameters& patch_params)
{
    if (!dirty)
        return;
    const int part = engine.current_part.load();
    const int instance = engine.current_instance.load();
    for (auto& owned : params)
    {
        const auto& p = *owned;
        if (p.index == -1 || p.part != part || p.instance != instance)
            continue;
        auto* q = patch_params.get_param(p.index);
        if (q != nullptr && q->get_current_val() != p.get_current_val())
            q->set_val(p.get_current_val(), false);
    }
    dirty = false;
}

bool Parameters::load_gui(bool enable, bool) const
{
    if (!enable)
        return false;
    const int part = engine.current_part.load();
    const int instance = engine.current_instance.load();
    for (auto& owned : params)
    {
        auto& p = *owned;
        if (p.index == -1 || p.part != part || p.instance != instance || p.never_dirty)
            continue;
        const bool texts = p.text_val.isNotEmpty() || p.patch_text_val.isNotEmpty();
        const bool differs =
            texts ? p.text_val.get() != p.patch_text_val.get() : p.val.load() != p.patch_val.load();
        if (differs)
            p.dirty = false;
    }
    return false;
}

void Parameters::send_all(bool)
{
    // The control output sends nothing while no MIDI engine is attached.
    for (auto& owned : params)
        if (has_midi_number(*owned))
            output_control(*owned, owned->get_current_val());
}

void Parameters::send_section(int section, bool)
{
    for (auto& owned : params)
        if (owned->ui_section == section && has_midi_number(*owned))
            output_control(*owned, owned->get_current_val());
}

void Parameters::send_sysex_buf(bool refresh)
{
    if (refresh)
        store_gui_to_sysex(nullptr, false, false);
    // Sending the image belongs to the SysEx layer, which overrides this.
}
} // namespace nep_midi
