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

    MainGUI(App* app, const Options& options);
    ~MainGUI() override;

    int get_editor_main_panel_w() const override { return main_panel_w; }
    int get_editor_main_panel_h() const override { return main_panel_h; }

    /** The options this edition gives the window. */
    static Options make_options();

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
