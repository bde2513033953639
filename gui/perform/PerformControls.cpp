#include "gui/perform/PerformControls.h"

#include "midi/params/Parameters.h"

namespace nep_gui
{
PerformControls::PerformControls(const juce::String& name) : Perform_Panel(name)
{
    mapped.fill(-1);
    for (int i = 0; i < num_custom; ++i)
    {
        auto* s = custom_controls.add(new juce::Slider("custom_" + juce::String(i)));
        s->setEnabled(false);
        addAndMakeVisible(s);
        auto* learn = learn_buttons.add(new juce::ToggleButton("Learn"));
        addAndMakeVisible(learn);
    }
}

PerformControls::~PerformControls() = default;

nep_midi::Parameter* PerformControls::get_mapped(int i) const
{
    if (parameters == nullptr || i < 0 || i >= num_custom)
        return nullptr;
    return parameters->get_param(mapped[(size_t) i]);
}

void PerformControls::map_control(int i, juce::Component* control)
{
    if (parameters == nullptr || control == nullptr || i < 0 || i >= num_custom)
        return;
    for (auto& p : parameters->get_params())
        if (p->control != nullptr && (p->control == control || p->control == control->getParentComponent() ||
                                      control == p->control->getParentComponent()))
        {
            mapped[(size_t) i] = p->index;
            custom_controls[i]->setEnabled(true);
            return;
        }
}

void PerformControls::clear_control(int i)
{
    if (i < 0 || i >= num_custom)
        return;
    mapped[(size_t) i] = -1;
    custom_controls[i]->setEnabled(false);
}

void PerformControls::store(juce::XmlElement& e) const
{
    auto* perform = e.createNewChildElement(perform_tag);
    for (int i = 0; i < num_custom; ++i)
        if (const auto* p = get_mapped(i))
        {
            auto* x = perform->createNewChildElement(custom_tag);
            x->setAttribute("index", i);
            x->setAttribute("param", p->get_name());
        }
}

void PerformControls::restore(const juce::XmlElement& e)
{
    const auto* perform = e.getChildByName(perform_tag);
    if (perform == nullptr)
        return;
    mapped.fill(-1);
    for (auto* x : perform->getChildWithTagNameIterator(custom_tag))
    {
        const int i = x->getIntAttribute("index", -1);
        const auto* p =
            parameters != nullptr ? parameters->get_param_(x->getStringAttribute("param")) : nullptr;
        if (i >= 0 && i < num_custom && p != nullptr)
            mapped[(size_t) i] = p->index;
    }
    for (int i = 0; i < num_custom; ++i)
        custom_controls[i]->setEnabled(mapped[(size_t) i] != -1);
}
} // namespace nep_gui
