/*
 * Counts a run of messages in captured traffic and finds the slider of a named parameter in a page
 * section.
 */
#include "support/DeridWindowRig.h"

#include "gui/panels/LabeledControl.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/widgets/MySlider.h"

#include <algorithm>

namespace tonvane_test
{
int occurrences(const std::vector<std::vector<juce::uint8>>& sent, const std::vector<std::vector<juce::uint8>>& run)
{
    int n = 0;
    // Overlapping matches count: the run A A occurs twice in A A A. A run longer than the traffic
    // gives 0.
    for (size_t i = 0; i + run.size() <= sent.size(); ++i)
        if (std::equal(run.begin(), run.end(), sent.begin() + (long) i))
            ++n;
    return n;
}

nep_gui::MySlider* slider_of(nep_gui::UIComponent_Section& s, const juce::String& name)
{
    // Parameters and controls are matched by position. The first parameter of that name decides,
    // even when its control is no slider and the result is null.
    for (int i = 0; i < s.m_params.size(); ++i)
        if (s.m_params[i] != nullptr && s.m_params[i]->name == name)
        {
            juce::Component* c = s.m_section_controls[i];
            if (auto* labelled = dynamic_cast<nep_gui::LabeledControl*>(c))
                c = labelled->get_control();
            return dynamic_cast<nep_gui::MySlider*>(c);
        }
    return nullptr;
}
} // namespace tonvane_test
