#pragma once

#include "gui/widgets/MyTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_gui
{
class MainGUI_Base;

/** The strip under the main view: its mode buttons, one radio group. The panels the modes show
    join it as they are built. Message thread. */
class SubPanel : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void sp_show_sub_panel(bool) {}
        virtual void sp_show_presets(bool) {}
    };

    static constexpr const char* component_name = "SubPanel";
    static constexpr int mode_group = 1;

    explicit SubPanel(MainGUI_Base* owner);
    ~SubPanel() override;

    void resized() override;

    MainGUI_Base* const owner;
    juce::Label randomise_label{ "Randomise", "Randomise" };
    juce::Label morph_label{ "Morph", "Morph" };
    MyTextButton hide_button{ "Hide", nullptr };
    MyTextButton settings_button{ "Settings", nullptr };
    MyTextButton xy_button{ "XY / Performance", nullptr };
    MyTextButton rand_morph_button{ "Randomise / Morph", nullptr };
    MyTextButton favourites_button{ "Favourites", nullptr };
    MyTextButton browse_button{ "Browse", nullptr };
    MyTextButton midi_monitor_button{ "MIDI Monitor", nullptr };

    /** The mode buttons in their order along the strip. */
    juce::Array<MyTextButton*> mode_buttons()
    {
        return { &hide_button,       &settings_button, &xy_button,          &rand_morph_button,
                 &favourites_button, &browse_button,   &midi_monitor_button };
    }
};
} // namespace nep_gui
