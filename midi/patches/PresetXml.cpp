// The content of a "Patch" element: values, fixed image regions, motion and step data, XY
// slots and virtual macro names.
#include "midi/params/Parameters.h"
#include "midi/files/XmlInput.h"
#include "midi/patches/Presets.h"

namespace nep_midi
{
namespace
{
// store and restore share these element names, so changing one makes restore pass over that
// element in files already written.
const juce::String parameters_tag{ "Parameters" };
const juce::String sysex_tag{ "Sysex" };
const juce::String data_tag{ "Data" };
const juce::String xy_tag{ "XY" };
const juce::String vmacros_tag{ "VMacros" };
const juce::String full_name_switch{ "preset_storage_use_full_xml_name" };

using nep_midi::xml_input::first_child;

/** Optional blanks, a sign and digits; 0 without digits. */
int lenient_int(const juce::String& text)
{
    return text.getIntValue();
}

int int_attribute(const juce::XmlElement& e, const juce::String& name, int def)
{
    // The default stands in for a missing attribute only: one that is present without digits reads
    // as 0, whatever `def` is.
    return e.hasAttribute(name) ? lenient_int(e.getStringAttribute(name)) : def;
}
} // namespace

// Writes each assigned slot as attributes numbered by its position. With `skip_zero`, a zero
// minimum or maximum and an unset inversion are left out; read_xy_slots reads them back as 0 and
// false.
void Preset::write_xy_slots(const XYSlots& slots, juce::XmlElement& e, bool skip_zero)
{
    for (int n = 0; n < num_xy_slots; ++n)
    {
        const auto& slot = slots[(size_t) n];
        if (slot.id < 0)
            continue;
        const auto suffix = juce::String(n);
        // Ids are written one higher than they are held: position 0 becomes 1 and position 4
        // becomes 5.
        e.setAttribute("id_" + suffix, slot.id + 1);
        if (!skip_zero || slot.min != 0)
            e.setAttribute("min_" + suffix, slot.min);
        if (!skip_zero || slot.max != 0)
            e.setAttribute("max_" + suffix, slot.max);
        if (!skip_zero || slot.inv)
            e.setAttribute("inv_" + suffix, slot.inv ? 1 : 0);
    }
}

// Fills only the slots whose id attribute is present and leaves the others as they were, so a
// caller that wants an exact copy passes slots already cleared.
void Preset::read_xy_slots(XYSlots& slots, const juce::XmlElement& e)
{
    // A missing percentage reads as 0 and others are brought into range: 130 becomes 100 and -5
    // becomes 0.
    auto percent = [&e](const juce::String& name) { return juce::jlimit(0, 100, int_attribute(e, name, 0)); };
    for (int n = 0; n < num_xy_slots; ++n)
    {
        const auto suffix = juce::String(n);
        if (!e.hasAttribute("id_" + suffix))
            continue;
        // Stored as position + 1; 0 reads as the first position too.
        int id = int_attribute(e, "id_" + suffix, 0);
        // A stored 5 gives position 4, and both 1 and 0 give position 0. A negative id is not
        // lowered and becomes -1 below, an unassigned slot.
        if (id > 0)
            --id;
        auto& slot = slots[(size_t) n];
        slot.id = id < 0 ? -1 : id;
        slot.min = percent("min_" + suffix);
        slot.max = percent("max_" + suffix);
        slot.inv = int_attribute(e, "inv_" + suffix, 0) == 1;
    }
}

// Writes the patch as children of `e`, leaving out what a read can supply by itself, such as
// values at their default and empty texts. The names and the version handling have to match what
// restore expects.
void Preset::store(juce::XmlElement& e)
{
    if (!m_data.vals.empty() && m_params != nullptr)
    {
        auto* values = e.createNewChildElement(parameters_tag);
        const bool full = get_switch(full_name_switch, true);
        const auto xml_name = [full](const Parameter& p) {
            // The short key is used when the switch is off and neither underscore flag is set.
            // restore puts the set's patch name back in front of such keys.
            return (full || p.underscore_key || p.underscore_key2) ? p.key_name : p.store_key;
        };
        for (const auto& [name, value] : m_data.vals)
        {
            const auto* p = m_params->get_param_(name);
            // A value equal to its default is left out, because a value missing from the patch is
            // read as the default. Text parameters are written from their own map below.
            if (p == nullptr || !p->patch_value || value == p->get_default() ||
                p->value_type == Value_Type::text)
                continue;
            const auto attr = xml_name(*p);
            // A key that XML does not allow as an attribute name is skipped, and the other values
            // are still written.
            if (juce::XmlElement::isValidXmlName(attr))
                values->setAttribute(attr, value);
        }
        for (const auto& [name, text] : m_data.text_vals)
        {
            const auto* p = m_params->get_param_(name);
            if (p == nullptr || !p->patch_value || text.isEmpty())
                continue;
            const auto attr = xml_name(*p);
            if (juce::XmlElement::isValidXmlName(attr))
                values->setAttribute(attr, text);
        }
    }

    if (!m_fixed_sysex_data.empty())
    {
        auto* sysex = e.createNewChildElement(sysex_tag);
        for (const auto& f : m_fixed_sysex_data)
        {
            auto* d = sysex->createNewChildElement(data_tag);
            d->setAttribute("start", f.start);
            // This is JUCE's own base64 form, which carries the byte count in front, so it has to
            // be read with MemoryBlock::fromBase64Encoding as restore does.
            d->setAttribute("data", juce::MemoryBlock(f.data.data(), f.data.size()).toBase64Encoding());
        }
    }

    if (m_motion != nullptr)
        m_motion->store(e);
    if (m_seq != nullptr)
        m_seq->store(e);

    // The XY element is written even when no slot is assigned, and assigned slots get their zeros
    // written out too.
    write_xy_slots(m_data.xy, *e.createNewChildElement(xy_tag), false);

    juce::XmlElement* vmacros = nullptr;
    for (int i = 0; i < m_vmacro_names.size(); ++i)
        if (m_vmacro_names[i].isNotEmpty())
        {
            // The element is made at the first name that is not empty, so a patch without macro
            // names gets none. The number in the attribute keeps the position across gaps: names
            // at 0 and 2 become name_0 and name_2.
            if (vmacros == nullptr)
                vmacros = e.createNewChildElement(vmacros_tag);
            vmacros->setAttribute("name_" + juce::String(i), m_vmacro_names[i]);
        }

    m_loaded = true;
}

// Rebuilds the patch from its element in a fixed order: clear what is held, put in defaults where
// needed, then lay the element's values over them. Parts that cannot be matched or decoded are
// skipped one by one, so the rest still loads.
void Preset::restore(const juce::XmlElement& e)
{
    const bool full = get_switch(full_name_switch, true);
    auto* set = owner_set();
    // An element without a version attribute counts as version 1, which also decides how its
    // values are converted below.
    const int version = int_attribute(e, "version", 1);
    // The element is the whole patch: what it leaves out (every default, an empty mapping) is
    // never what the patch held before. A patch without values reads each as its default; the
    // defaults are written out where values follow or another version's defaults apply.
    clear_for_read();
    const auto* values = first_child(e, parameters_tag);
    if (values != nullptr || set == nullptr || version != set->get_version())
        set_defaults({}, false, false, false, -1, version);

    if (values != nullptr)
    {
        if (m_params != nullptr)
        {
            // One pass over the attributes: indexed access walks the attribute list each time.
            juce::NamedValueSet attributes;
            attributes.setFromXmlAttributes(*values);
            for (const auto& attribute : attributes)
            {
                const auto attr_name = attribute.name.toString();
                const auto text = attribute.value.isBinaryData() ? values->getStringAttribute(attr_name)
                                                                 : attribute.value.toString();
                const auto n = mangle_param_name(attr_name);
                // A short key gets the set's patch name in front: under a patch name P, the
                // attribute x is looked up as P_x. Keys with a leading underscore, full names and
                // patches without a set use the name as it is.
                const auto key =
                    (full || n.startsWith("_") || set == nullptr) ? n : set->get_patch_name() + "_" + n;
                auto* p = m_params->get_param_(key, false, true);
                // In this set a short key that is not found under the set's own prefix gets a
                // second try with "Patch_".
                if (p == nullptr && !full && set != nullptr && set->get_set_name() == "Favourites")
                    p = m_params->get_param_("Patch_" + n, false, true);
                if (p == nullptr)
                    continue;
                if (p->value_type == Value_Type::text)
                    set_val(p->get_name(), text, true);
                else
                    set_val(p->get_name(), convert_preset_val(p, version, lenient_int(text)), true);
            }
        }
    }

    if (const auto* sysex = first_child(e, sysex_tag))
    {
        // The stored regions replace those held and are not merged with them. Without a Sysex
        // element this step is passed over.
        m_fixed_sysex_data.clear();
        for (auto* d : sysex->getChildIterator())
        {
            juce::MemoryBlock block;
            if (!block.fromBase64Encoding(d->getStringAttribute("data")))
                continue;
            const int start = int_attribute(*d, "start", 0);
            // A missing start reads as 0 and has to pass the same test as a written one; a region
            // that fails is dropped.
            if (!is_fixed_region(start))
                continue;
            const auto* bytes = static_cast<const juce::uint8*>(block.getData());
            m_fixed_sysex_data.push_back({ start, { bytes, bytes + block.getSize() } });
        }
    }

    // Motion and step data are read from the patch element itself, the one store hands them, and
    // not from a child picked here.
    if (m_motion != nullptr)
        m_motion->restore(e);
    if (m_seq != nullptr)
        m_seq->restore(e);

    if (const auto* xy = first_child(e, xy_tag))
        read_xy_slots(m_data.xy, *xy);

    // Names go only into positions the list already has: with four entries, name_4 is ignored. A
    // position without an attribute keeps its current name.
    if (const auto* vmacros = first_child(e, vmacros_tag))
        for (int i = 0; i < m_vmacro_names.size(); ++i)
        {
            const auto attr = "name_" + juce::String(i);
            if (vmacros->hasAttribute(attr))
                m_vmacro_names.set(i, vmacros->getStringAttribute(attr));
        }

    m_loaded = true;
}
} // namespace nep_midi
