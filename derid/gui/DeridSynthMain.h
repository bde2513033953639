#pragma once

// The Vurarazevi synth page: one section panel for every sound section of the patch, the macro
// strip and the mod strip, laid out and shown by the rules of DeridSynthLayout.h. Header presses
// of the panels arrive in `custom_button_pressed` and change the page state; the page then lays
// itself out, applies the visibility rules and rebuilds the header buttons the rules name.
//
// The page is the window's synth page through the page base: the window holds it in its list of
// pages, and the base's single views, instance numbering and dirty tracking reach its sections
// and its macro and mod strips.
//
// Message thread only. Value callbacks are registered with the page's owner token and go with it.
#include "derid/gui/DeridMacros.h"
#include "derid/gui/DeridMods.h"
#include "derid/gui/DeridSectionBases.h"
#include "derid/gui/DeridSynthLayout.h"
#include "gui/main/SynthMain_Base.h"
#include "midi/params/ParameterSupport.h"

#include <memory>

namespace nep_tv::Derid
{
class SynthMain : public nep_gui::SynthMain_Base
{
public:
    using Panel = synth_page::Panel;
    using Family = synth_page::Family;

    /** Builds every panel, bound to `midi_proc`'s parameters (or the application's). `main_gui`
        may be null: the page then stands on its own. */
    SynthMain(nep_app::AudioApp_Interface* app, nep_gui::MainGUI_Base* main_gui, nep_midi::MIDIProcessor* midi_proc);
    ~SynthMain() override;

    nep_gui::UIComponent_Section* panel(Panel p) const { return panels[(size_t) p]; }
    UIComponent_AutoSection* instance(Family f, int i) const;
    int num_panels() const { return (int) panel_list.size(); }
    const juce::Array<nep_gui::UIComponent_Section*>& get_panel_list() const { return panel_list; }
    Macros* get_macros() const { return static_cast<Macros*>(macros.get()); }
    Mods* get_mods() const { return static_cast<Mods*>(mods.get()); }

    const synth_page::Page_State& get_state() const { return state; }
    bool is_expanded(Family f) const { return state.is_expanded(f); }
    /** The controls each panel built, for the diagnostic comparison with the catalogue. */
    int built_controls(Panel p) const;

    void custom_button_pressed(const juce::String& group, int index, bool state) override;
    void custom_button_pressed(int, bool) override {}
    void show_single_macro(bool show, int macro, int tab) override;
    void show_single_mod(bool show, int dest, int slot) override;
    void show_macros(bool show) override;
    void show_mods(bool show) override;
    void set_expanded(Family f, bool expanded);
    void collapse_expanded();
    void set_child_visibility() override;
    int get_mobile_layout() const override { return state.mobile_layout; }
    void set_mobile_layout(int layout) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Panels whose bound count differs from the catalogue's (the page is still built). */
    juce::StringArray mismatched;

private:
    void apply(const synth_page::Page_Effects& fx);
    /** Shows or hides the macro or the modulation strip (`shown`); showing one hides the other. */
    void show_strip(bool& shown, bool& other, bool show);
    void build_instance_panels();
    void build_own_panel(Panel p);
    void build_strips();
    void add_value_callbacks();
    void watch(nep_gui::UIComponent_Section& section, const juce::String& name, std::function<void(int)> fn);
    synth_page::Form form() const;

    synth_page::Page_State state;
    std::array<nep_gui::UIComponent_Section*, synth_page::num_panels> panels{};
    juce::Array<nep_gui::UIComponent_Section*> panel_list;
    std::vector<std::unique_ptr<nep_gui::UIComponent_Section>> owned;
    nep_midi::Callback_Owner callback_owner;
};
} // namespace nep_tv::Derid
