// The tool panels the constructor builds in their least form; the issues that grow them fill
// them in.
#include "gui/main/MainGUI_Base.h"

#include "midi/engine/MIDIProcessor.h"

namespace nep_gui
{
void MainGUI_Base::build_tool_panels()
{
    // No application pointer: the page finds it through the window. It builds its rows in its
    // second phase, after the window's own, once the application has made the tuning set.
    tuning = std::make_unique<Tuning>(nullptr, get_midi_proc());
    addChildComponent(*tuning);
    post_create_panels.add(tuning.get());

    rand_controls = std::make_unique<RandControls>();
    morph_controls = std::make_unique<MorphControls>();
    sub_favourites = std::make_unique<Favourites>();
    browser = std::make_unique<PresetBrowser>(PresetBrowser::browser_name, false);
    for (juce::Component* c : { (juce::Component*) rand_controls.get(), (juce::Component*) morph_controls.get(),
                                (juce::Component*) sub_favourites.get(), (juce::Component*) browser.get() })
        sub_panel.addChildComponent(c);
    rand_controls->add_listener(&tool_link);
    morph_controls->add_listener(&tool_link);
    sub_favourites->add_listener(&tool_link);
    sub_panel.rand_controls = rand_controls.get();
    sub_panel.morph_controls = morph_controls.get();
    sub_panel.favourites = sub_favourites.get();
    sub_panel.browser = browser.get();
    sub_panel.rand_exclude_button = &rand_controls->exclude_button;
    sub_panel.morph_exclude_button = &morph_controls->exclude_button;
    post_create_panels.add(sub_favourites.get());

    organiser_favourites = std::make_unique<Favourites>();
    organiser = std::make_unique<PresetBrowser>(PresetBrowser::organiser_name, true);
    addChildComponent(*organiser_favourites);
    addChildComponent(*organiser);
    organiser_favourites->add_listener(&organiser_favourites_link);
}

void MainGUI_Base::release_tool_panels()
{
    hover_arrow_keys.attach(nullptr);
    sub_panel.rand_controls = sub_panel.morph_controls = sub_panel.favourites = sub_panel.browser = nullptr;
    sub_panel.rand_exclude_button = sub_panel.morph_exclude_button = nullptr;
    post_create_panels.removeFirstMatchingValue(sub_favourites.get());
    post_create_panels.removeFirstMatchingValue(tuning.get());
    if (organiser_favourites != nullptr)
        organiser_favourites->remove_listener(&organiser_favourites_link);
}

void MainGUI_Base::parentHierarchyChanged()
{
    hover_arrow_keys.attach(getParentComponent() != nullptr || isOnDesktop() ? getTopLevelComponent() : nullptr);
}
} // namespace nep_gui
