#pragma once

// The mod strip of the synth page: 32 modulation slots ("/mod1" .. "/mod32": source,
// destination, depth, key) in a grid of 8 x 4, or one of them alone (the single view). A slot
// that does nothing (no source, no destination or no depth) is drawn grey; the grey is worked out
// one message-loop turn after a change, through a posted call that is safe when the slot is gone.
//
// Message thread only. Value callbacks are registered with each slot's owner token.
#include "derid/gui/DeridSectionBases.h"
#include "gui/main/SynthMain_Base.h"
#include "midi/params/ParameterSupport.h"

namespace nep_midi
{
class MIDIProcessor;
}

namespace nep_tv::Derid
{
class Mods;

namespace mod_rules
{
constexpr int slots = 32;
constexpr int columns = 8;
constexpr int rows = 4;
constexpr int gap = 5;
constexpr int first_section = 37;
constexpr int combo_width = 48;
constexpr int button_width = 32;
const juce::Colour unused_entry{ 0xff383838 };
} // namespace mod_rules

class Mod : public UIComponent_Section
{
public:
    /** The engine is the page's; without a page, `midi_proc`. */
    Mod(nep_app::AudioApp_Interface* app, SynthMain* page, Mods& owner, int slot,
        nep_midi::MIDIProcessor* midi_proc = nullptr);
    ~Mod() override;

    /** Source, destination and depth are all set. */
    bool is_active() const;
    void show_single(bool single);
    void populate_custom_buttons(bool redraw);
    void custom_button_pressed(int index, bool state) override;
    void combo_changed(int index) override;
    void resized() override;
    void paint(juce::Graphics& g) override;

    int get_section_label_font_size() const override;
    int get_section_label_height_adjust() const override;
    int get_button_font_size() const override;
    int get_button_width() const override;
    /** The header sizes of this slot, single or in the strip. */
    synth_page::Header_Metrics slot_metrics() const;

    Mods& m_owner;
    bool m_single = false;
    bool m_single_buttons = false;
    bool m_inactive = false;
    int bound_count = 0;

private:
    /** Posts the recomputation of the grey look. */
    void post_activity();
    nep_midi::Callback_Owner callbacks; // last: goes first
};

/** The mod strip ("Mods"). */
/** The mod strip ("Mods"): the page base's mod strip, whose items are the 32 slots. */
class Mods : public nep_gui::Mods
{
public:
    Mods(nep_app::AudioApp_Interface* app, SynthMain* page, nep_midi::MIDIProcessor* midi_proc = nullptr);
    ~Mods() override;

    void show_single(bool single) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    bool m_single = false;
    int m_selected = 0;
    nep_gui::MyTextButton m_select_vis{ "SelectVis", nullptr };
    juce::Array<Mod*> m_mods; // the strip's items, in order (owned by the strip)
};
} // namespace nep_tv::Derid
