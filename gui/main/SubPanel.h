#pragma once

#include "gui/panels/UIComponent_Base.h"
#include "gui/widgets/MyTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_midi
{
class Preset;
class Presets;
} // namespace nep_midi

namespace nep_gui
{
class MainGUI_Base;

/** The strip under the main view: a row of seven mode buttons (one radio group) over the tool
    panel of the chosen mode. The settings page and the MIDI monitor belong to the main window and
    are moved in while their mode is laid out; the other tool panels join through their slots as
    they are built. Message thread. */
class SubPanel : public UIComponent_Base, public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void sp_show_sub_panel(bool open) = 0;
        virtual void sp_show_presets(bool show) = 0;
    };

    /** The panel's own modes (the main window's sub modes of the same numbers). */
    enum Mode : int
    {
        mode_hide = 0,
        mode_settings = 1,
        mode_xy = 2,
        mode_perf = 3,
        mode_xy_perf = 4,
        mode_rand_morph = 7,
        mode_favourites = 10,
        mode_browser = 11,
        mode_midi_monitor = 12
    };

    static constexpr const char* component_name = "SubPanel";
    static constexpr int mode_group = 1;
    static constexpr int row_bottom_margin = 5;
    static constexpr int desktop_xy_width = 600;
    static constexpr int xy_width_with_rhm = 780;

    explicit SubPanel(MainGUI_Base* owner);
    ~SubPanel() override;

    void ui_post_create() override;
    void buttonClicked(juce::Button* button) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void set_child_visibility() override;

    /** The randomise and morph panels' exclusion modes: one at a time. The mode that was on
        ends quietly when the other starts (its exclusions are stored). */
    void exclude_rand(bool on);
    void exclude_morph(bool on);
    bool is_rand_excluding() const { return rand_excluding; }
    bool is_morph_excluding() const { return morph_excluding; }

    // Favourites: `plugin` chooses the plug-in favourites.
    void favourite_selected(int index, bool plugin);
    void store_favourite(int index, bool plugin, nep_midi::Preset* unused);
    void clear_favourite(int index, bool plugin);

    int get_mode() const { return mode; }
    /** Shows the XY panel, the Perform panel or both (modes 2 to 4); "XY / Performance" shows
        both. Other modes are left to the row's buttons. */
    void show_tool_mode(int tool_mode);
    /** The buttons in the row for the current switches, in order. */
    juce::Array<MyTextButton*> row_buttons();

    MainGUI_Base* const owner;
    Listener* listener = nullptr;

    /** Tool panels of the modes that join as they are built (not owned; null: none yet). */
    juce::Component* xy_panel = nullptr;
    juce::Component* perform_controls = nullptr;
    juce::Component* rand_controls = nullptr;
    juce::Component* morph_controls = nullptr;
    juce::Component* favourites = nullptr;
    juce::Component* browser = nullptr;
    /** Told whether the browser shows; it populates itself on its first showing. */
    std::function<void(bool)> browser_showing;
    /** Builds the favourites strip into its slot when its mode first shows. */
    std::function<void()> build_favourites;

    juce::Label randomise_label{ "Randomise", "Randomise" };
    juce::Label morph_label{ "Morph", "Morph" };
    MyTextButton hide_button{ "Hide", nullptr };
    MyTextButton settings_button{ "Settings", nullptr };
    MyTextButton xy_button{ "XY / Performance", nullptr };
    MyTextButton rand_morph_button{ "Randomise / Morph", nullptr };
    MyTextButton favourites_button{ "Favourites", nullptr };
    MyTextButton browse_button{ "Browse", nullptr };
    MyTextButton midi_monitor_button{ "MIDI Monitor", nullptr };

    bool has_xy = false, has_perf = false, has_rand = false, has_morph = false, has_presets = false,
         has_setup = false, has_favourites = false, has_patch_browse = false;

    /** The mode buttons in their order along the strip. */
    juce::Array<MyTextButton*> mode_buttons()
    {
        return { &hide_button,       &settings_button, &xy_button,          &rand_morph_button,
                 &favourites_button, &browse_button,   &midi_monitor_button };
    }

private:
    juce::Component* settings_page();
    void set_mode(int new_mode);

    int mode = mode_hide;
    bool rand_excluding = false;
    bool morph_excluding = false;
    juce::FlexBox content;
    juce::FlexBox row;
    juce::FlexBox column;
    juce::FlexBox rand_morph_column;
};
} // namespace nep_gui
