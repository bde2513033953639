#include "gui/patches/Audition.h"

#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"

namespace nep_gui
{
Audition::Audition()
{
    addAndMakeVisible(title);
    title.setColour(juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible(close_button);
    close_button.addListener(this);
}

Audition::~Audition()
{
    browser.reset();
}

void Audition::open(nep_midi::Presets* s, Presets_UI* p, int i, int first, const juce::String& name,
                    const juce::File& root)
{
    set = s;
    panel = p;
    index = i;
    first_slot = first;
    set_name = name;
    FileBrowserFilterState::Rules rules;
    if (set != nullptr && set->size() > 0)
        if (const auto* patch = set->get(0, false))
            rules = FileBrowserFilterState::rules_for(*set, *patch);
    rules.root_tag = name;
    filter.set_up(rules);
    if (browser == nullptr)
    {
        browser = std::make_unique<juce::FileBrowserComponent>(
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                juce::FileBrowserComponent::useTreeView | juce::FileBrowserComponent::filenameBoxIsReadOnly,
            root, &filter, nullptr);
        browser->setColour(juce::FileBrowserComponent::currentPathBoxBackgroundColourId,
                           juce::Colours::black);
        browser->setColour(juce::FileBrowserComponent::currentPathBoxTextColourId, juce::Colours::white);
        browser->setColour(juce::FileBrowserComponent::filenameBoxBackgroundColourId,
                           juce::Colours::transparentBlack);
        browser->setColour(juce::FileBrowserComponent::filenameBoxTextColourId, juce::Colours::white);
        // The browser hands its colours to its boxes when its look changes.
        browser->sendLookAndFeelChange();
        addAndMakeVisible(*browser);
        resized();
    }
    else
        browser->refresh();
    title.setText("Audition " + (set != nullptr ? set->get_plural_name() : juce::String()),
                  juce::dontSendNotification);
}

bool Audition::accepts(const juce::File& file) const
{
    return filter.is_suitable(file);
}

void Audition::resized()
{
    auto area = getLocalBounds().reduced(8);
    auto top = area.removeFromTop(28);
    close_button.setBounds(top.removeFromRight(80));
    title.setBounds(top);
    area.removeFromTop(6);
    if (browser != nullptr)
        browser->setBounds(area);
}

void Audition::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::darkgrey.darker(0.6f));
}

void Audition::buttonClicked(juce::Button* b)
{
    if (b == &close_button)
        exitModalState(0);
}
} // namespace nep_gui
