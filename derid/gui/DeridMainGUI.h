#pragma once

#include "gui/main/MainGUI_Base.h"

namespace nep_tv::Derid
{
class App;

/** The Vurarazevi main window: a 1700 x 850 main view over the sub panel. Message thread. */
class MainGUI : public nep_gui::MainGUI_Base
{
public:
    static constexpr int main_panel_w = 1700;
    static constexpr int main_panel_h = 850;
    static constexpr const char* own_component_name = "Derid_Main_GUI";
    static constexpr int logo_image_size = 36;

    MainGUI(App* app, const Options& options);
    ~MainGUI() override;

    int get_editor_main_panel_w() const override { return main_panel_w; }
    int get_editor_main_panel_h() const override { return main_panel_h; }

    /** The options this edition gives the window. */
    static Options make_options();

    // Style values every section asks the window for; constants of this edition.
    static constexpr int label_font_size = 14;
    static constexpr int combo_font_size = 18;
    static constexpr int toggle_font_size = -1; // the widget's own
    static constexpr juce::uint32 toggle_colour_argb = 0xFF503716;
    static constexpr juce::uint32 radio_colour_argb = 0xFF503716;
    int get_global_label_font_size() const override { return label_font_size; }
    int get_global_combo_font_size() const override { return combo_font_size; }
    int get_global_toggle_font_size() const override { return toggle_font_size; }
    juce::Colour get_global_toggle_colour() const override { return juce::Colour(toggle_colour_argb); }
    juce::Colour get_global_radio_colour() const override { return juce::Colour(radio_colour_argb); }

    /** Entry `index` of the application state's colour table; -1 is entry 0, and any index
        outside the table is transparent black. */
    juce::Colour get_colour(int index) const;
    /** Entry `index` of `table` by the same rule. */
    static juce::Colour colour_table_entry(const juce::Array<juce::Colour>& table, int index);

    /** The application object as the edition's; null when it is of another class. */
    App* get_app();
    const App* get_app() const;

    /** The base's steps, then the dirty state, and the patch manager no longer shows a patch
        waiting to be sent. */
    bool show_preset_changed(int category, int index, const juce::String& name, bool flag,
                             bool use_shown_name) override;
    /** Nothing: the patch manager shows renames itself. */
    bool show_preset_renamed(int, int, const juce::String&) override { return true; }

    /** The patch's image through the edition's engine (category -1: the synth's edit slot). */
    void send_patch_image(nep_midi::Preset& patch, int category, int slot) override;

    void paint(juce::Graphics& g) override;
    void resized() override;
};
} // namespace nep_tv::Derid
