#pragma once

// The audition: a modal overlay of the main window with a preview file browser over patch
// files. Picking and transferring entries comes with the patch browser; here the overlay opens
// over a patch store and offers the files that fit it. Message thread.
#include "gui/patches/FileBrowserFilterState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace nep_midi
{
class Presets;
}

namespace nep_gui
{
class Presets_UI;

class Audition : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr const char* path_setting = "audition_path";

    Audition();
    ~Audition() override;

    /** Binds the store and the panel, fills the title and roots the browser (made once) at
        `root`. `set_name` (empty: no XML file is offered) is what an XML file's root element
        must name after "Tonvane-". */
    void open(nep_midi::Presets* set, Presets_UI* panel, int index, int first_slot,
              const juce::String& set_name, const juce::File& root);

    /** Whether the browser offers `file` (the patch browsers' shared filter). The browser's
        scanning thread calls it. */
    bool accepts(const juce::File& file) const;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* b) override;

    juce::FileBrowserComponent* get_browser() { return browser.get(); }
    nep_midi::Presets* get_set() const { return set; }
    Presets_UI* get_panel() const { return panel; }
    int get_first_slot() const { return first_slot; }
    int get_index() const { return index; }
    const juce::String& get_set_name() const { return set_name; }

    juce::TextButton close_button{ "Close" };
    juce::Label title{ "Audition", "Audition Patches" };

private:
    nep_midi::Presets* set = nullptr; // not owned
    Presets_UI* panel = nullptr;      // not owned
    int index = -1;
    int first_slot = 0;
    juce::String set_name;
    FileBrowserFilterState filter;
    std::unique_ptr<juce::FileBrowserComponent> browser;
};
} // namespace nep_gui
