#pragma once

// The synth page: the paged panel that holds the section panels of one synth instance, the
// patch-name editor, the macro strip and the modulation-matrix strip. Every section panel of the
// page is built with the page's `SynthMain_Interface`, through which it reaches the application,
// the main window and the page's display state. The edition derives the real page and supplies
// its layouts; the base keeps the macro and mod view state, dirty tracking over the page's
// sections, the patch-name display and instance numbering. Message thread only.
#include "gui/panels/SynthMain_Interface.h"
#include "gui/panels/UIComponent_Paged.h"
#include "gui/panels/UIComponent_Section.h"
#include "midi/patches/Preset.h"

#include <memory>
#include <vector>

namespace nep_app
{
class AudioApp_Interface;
}

namespace nep_gui
{
class MainGUI_Base;

/** A strip of section panels of which one can be shown alone (the single view): the macro
    strip and the modulation-matrix strip grow from it. The strip owns its panels. */
class Section_Strip : public UIComponent_Base
{
public:
    Section_Strip(nep_app::AudioApp_Interface* app, const juce::String& name);
    ~Section_Strip() override;

    /** Takes `panel` (owned) as the next item and makes it a child. */
    UIComponent_Section* add_item(std::unique_ptr<UIComponent_Section> panel);
    /** With `on` only the item at `current` is visible and fills the strip; otherwise all are. */
    virtual void show_single(bool on);
    /** Any item differs from the loaded patch. */
    bool is_component_dirty(bool deep) const override;
    void resized() override;

    juce::OwnedArray<UIComponent_Section> items;
    int current = 0;
    bool single = false;
};

/** The macro strip: one panel per macro, each with pages of destination tabs. */
class Macros : public Section_Strip
{
public:
    explicit Macros(nep_app::AudioApp_Interface* app) : Section_Strip(app, "Macros") {}

    /** The destination-page components of macro `macro` (not owned; children of its panel). */
    void set_pages(int macro, const juce::Array<juce::Component*>& pages);
    /** Macro `macro` shows the page that holds destination `tab`; only that page is visible. */
    void select_dest_page(int macro, int tab);
    int get_current_page(int macro) const;

    int dests_per_page = 4;

private:
    std::vector<juce::Array<juce::Component*>> pages_of;
    std::vector<int> current_page;
};

/** The modulation-matrix strip: one panel per slot. */
class Mods : public Section_Strip
{
public:
    explicit Mods(nep_app::AudioApp_Interface* app) : Section_Strip(app, "Mods") {}
};

class SynthMain_Base : public UIComponent_Paged,
                       public SynthMain_Interface,
                       public juce::ComboBox::Listener,
                       public nep_midi::Preset::Listener
{
public:
    static constexpr const char* patch_name_component = "PatchName";

    SynthMain_Base(MainGUI_Base& main_gui, const juce::String& name);
    /** A page of `window` (which may be null: a page shown on its own) for `app`. */
    SynthMain_Base(nep_app::AudioApp_Interface* app, MainGUI_Base* window, const juce::String& name);
    ~SynthMain_Base() override;

    // SynthMain_Interface
    nep_app::AudioApp_Interface* get_app() override;
    const nep_app::AudioApp_Interface* get_app() const override;
    void setup_flex(bool) override { resized(); }
    juce::Colour get_colour() const override;
    void clear_dirty(bool) override {}
    void refresh_dirty(bool show) override;
    int get_instance(bool single_as_none) const override;
    int get_num_instances() const override;
    void custom_button_pressed(int, bool) override { set_child_visibility(); }
    void custom_button_pressed(const juce::String&, int, bool) override {}
    void resized() override;
    void set_child_visibility() override;
    bool is_visible() const override { return isVisible(); }
    bool is_full_screen() const override;
    void post_command_message(int id) override { postCommandMessage(id); }
    void handleCommandMessage(int) override {}
    void show_macros(bool show) override;
    void show_mods(bool show) override;
    bool is_showing_macros() const { return macros_shown; }
    bool is_showing_mods() const { return mods_shown; }
    void show_single_macro(bool show, int macro, int tab) override;
    void show_single_mod(bool show, int dest, int slot) override;
    void set_enabled(bool enabled) override { setEnabled(enabled); }
    void update_dynamic_content() override {}
    int get_mobile_layout() const override { return -1; }
    void mod_depth_changed(int, int) override {}
    void update_dirty_against_preset(bool) override {}

    // The page's own operations.
    virtual void selected() {}
    /** Any section differs from the loaded patch; `deep` also asks the macro and mod strips. */
    virtual bool is_dirty(bool deep) const;
    /** Lays every envelope section out again. */
    virtual void update_envelope();
    /** The patch name shown here and on the status bar; true. */
    virtual bool show_preset_changed(int category, int index, const juce::String& name, bool,
                                     bool name_pending);
    virtual bool show_preset_renamed(int category, int index, const juce::String& name);
    void preset_changed(int category, int index, const juce::String name, bool a, bool pending) override
    {
        show_preset_changed(category, index, name, a, pending);
    }
    void preset_renamed(int category, int index, const juce::String name) override
    {
        show_preset_renamed(category, index, name);
    }
    void comboBoxChanged(juce::ComboBox*) override {}

    // Layouts the edition supplies.
    virtual void perform_desktop_layout(const juce::Rectangle<int>&) {}
    virtual void perform_tablet_layout(const juce::Rectangle<int>&) {}
    virtual void perform_phone_layout(const juce::Rectangle<int>&, int) {}
    virtual void set_macro_bounds(bool) const {}
    virtual void set_mod_bounds(bool) const {}

    // Panel base.
    void paint(juce::Graphics& g) override;
    void parentSizeChanged() override { resized(); }
    bool long_press_clicked(juce::Component*) override { return false; }
    void long_press_released(juce::Component*) override {}
    bool option_button_clicked(juce::Component*, const juce::String&) override { return false; }
    void set_page(int) override { set_child_visibility(); }

    MainGUI_Base* main_gui = nullptr; // the window that holds the page; null for a page on its own
    int instance = 0;
    juce::TextEditor patch_name{ patch_name_component };
    juce::Array<UIComponent_Section*> sections; // not owned, in registration order
    bool dirty = false;
    bool macros_shown = false;
    bool mods_shown = false;
    bool single_macro = false;
    bool single_mod = false;
    bool created = false;
    std::unique_ptr<Macros> macros;
    std::unique_ptr<Mods> mods;

private:
    bool layout_switch_on() const;
};
} // namespace nep_gui
