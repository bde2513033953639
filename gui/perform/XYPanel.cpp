#include "gui/perform/XYPanel.h"

#include "midi/params/Parameters.h"

namespace nep_gui
{
XYUI::XYUI(XYPanel& owner, int n) : panel(owner), number(n)
{
    addAndMakeVisible(map_x);
    addAndMakeVisible(map_y);
}

XYPanel::XYPanel()
{
    for (int i = 0; i < num_pads; ++i)
        addAndMakeVisible(pads.add(new XYUI(*this, i)));
}

XYPanel::~XYPanel() = default;

void XYPanel::use_global(bool global, bool)
{
    global_in_use = global;
}

const nep_midi::Parameter* XYPanel::slot_param(const nep_midi::Preset::XYSlot& slot) const
{
    if (parameters == nullptr || slot.id < 0)
        return nullptr;
    return parameters->get_param(slot.id);
}

std::vector<const nep_midi::Parameter*> XYPanel::get_mapped(bool global) const
{
    const auto& slots = global ? global_slots : patch_slots;
    std::vector<const nep_midi::Parameter*> out;
    for (auto& s : slots)
        out.push_back(slot_param(s));
    return out;
}

void XYPanel::map_control(bool global, int pad, bool y_axis, const juce::String& name)
{
    if (parameters == nullptr || pad < 0 || pad >= num_pads)
        return;
    auto* p = parameters->get_param_(name);
    if (p == nullptr || !p->xy_mappable)
        return;
    auto& slot = (global ? global_slots : patch_slots)[(size_t) slot_of(pad, y_axis)];
    slot = {};
    slot.id = p->index;
    pads[pad]->changed = true;
}

void XYPanel::unmap(int pad, bool y_axis)
{
    if (pad < 0 || pad >= num_pads)
        return;
    (global_in_use ? global_slots : patch_slots)[(size_t) slot_of(pad, y_axis)] = {};
    pads[pad]->changed = true;
}

void XYPanel::store(juce::XmlElement& e) const
{
    auto* global = e.createNewChildElement(global_tag);
    for (auto& s : global_slots)
    {
        auto* x = global->createNewChildElement(slot_tag);
        const auto* p = slot_param(s);
        x->setAttribute("param", p != nullptr ? p->get_name() : juce::String());
        x->setAttribute("min", (int) s.min);
        x->setAttribute("max", (int) s.max);
        x->setAttribute("inv", s.inv);
    }
}

void XYPanel::restore(const juce::XmlElement& e)
{
    const auto* global = e.getChildByName(global_tag);
    if (global == nullptr)
        return;
    size_t i = 0;
    for (auto* x : global->getChildWithTagNameIterator(slot_tag))
    {
        if (i >= global_slots.size())
            break;
        nep_midi::Preset::XYSlot s;
        const auto* p =
            parameters != nullptr ? parameters->get_param_(x->getStringAttribute("param")) : nullptr;
        s.id = p != nullptr ? p->index : -1;
        s.min = x->getIntAttribute("min", 0);
        s.max = x->getIntAttribute("max", 100);
        s.inv = x->getBoolAttribute("inv", false);
        global_slots[i++] = s;
    }
}
} // namespace nep_gui
