#pragma once

// The macro strip of the synth page: eight macro panels in a grid of 4 x 2 or one of them alone
// (the single view). A macro panel holds its name and position controls and two destination
// tabs ("1-4", "5-8"); a tab holds four assignment panels, each editing one destination of the
// macro ("/m1t1" .. "/m8t8": destination, button value, depth, key).
//
// Message thread only. Value callbacks are registered with each panel's owner token.
#include "derid/gui/DeridSectionBases.h"
#include "gui/main/SynthMain_Base.h"
#include "gui/widgets/MyLabel.h"
#include "midi/params/ParameterSupport.h"

namespace nep_midi
{
class MIDIProcessor;
}

namespace nep_tv::Derid
{
class Macro;
class Macros;

namespace macro_rules
{
constexpr int macros = 8;
constexpr int columns = 4;
constexpr int rows = 2;
constexpr int gap = 5;
constexpr int tabs = 2;
constexpr int dests_per_tab = 4;
constexpr int first_section = 29;
constexpr int renamed_mark = 256;
const juce::Colour unused_tab{ 0xff808080 };
const juce::Colour unused_entry{ 0xff383838 };
/** Darkens a panel with no destination; its texts stay readable on it. */
const juce::Colour unused_shade{ 0x73000000 };

/** Incoming destination values the synth may not set (768, 769). */
bool accept_incoming_dest(int value);
/** The value of a parameter's "current" or "previous" field: the value, else the default, else
    0. */
int value_or_default(int value, const nep_midi::Parameter& p);
/** A modulation depth changed: the controls of the slot's destination redraw their mapping
    mark (only while the marks are shown). */
void refresh_depth_marks(nep_midi::Parameters& params, const nep_midi::Parameter& depth);
/** Redraws the mapping marks of the controls whose macro (or mod) destination number is the
    previous or the current value of `dest`, within its part. */
void refresh_mapping_marks(nep_midi::Parameters& params, const nep_midi::Parameter& dest, bool mod);
} // namespace macro_rules

/** One destination of a macro. */
class MacroAssignment : public UIComponent_Section
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void ma_dest_changed() = 0;
    };

    /** The engine is the page's; without a page, `midi_proc`. */
    MacroAssignment(nep_app::AudioApp_Interface* app, SynthMain* page, Listener* listener, int macro, int dest,
                    nep_midi::MIDIProcessor* midi_proc = nullptr);
    ~MacroAssignment() override;

    void resized() override;
    void paint(juce::Graphics& g) override;

    Listener* m_listener = nullptr;
    int m_dest_index = 0;
    bool m_inactive = false;
    int bound_count = 0;
    nep_midi::Parameter* dest_param = nullptr;

private:
    void on_dest(int value);
    nep_midi::Callback_Owner callbacks; // last: goes first
};

/** Four destinations of a macro: "Dest A" (1 to 4) or "Dest B" (5 to 8). */
class MacroTab : public UIComponent_Section, public MacroAssignment::Listener
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void dest_changed() = 0;
    };

    MacroTab(nep_app::AudioApp_Interface* app, SynthMain* page, Macro& owner, int macro, int tab,
             Listener* listener, nep_midi::MIDIProcessor* midi_proc = nullptr);
    ~MacroTab() override;

    /** Any of the four destinations is set. */
    bool is_mapped() const;
    void show_single(bool single);
    void resized() override;
    void ma_dest_changed() override;

    Macro& m_macro;
    Listener* m_listener = nullptr;
    int m_index = 0;
    int m_tab = 0;
    bool m_single = false;
    juce::OwnedArray<MacroAssignment> m_assignments;
};

/** One macro: name, position and its two destination tabs. */
class Macro : public UIComponent_Section, public MacroTab::Listener
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void macro_name_edited(Macro& macro) = 0;
    };

    Macro(nep_app::AudioApp_Interface* app, SynthMain* page, Macros& owner, int index,
          nep_midi::MIDIProcessor* midi_proc = nullptr);
    ~Macro() override;

    void show_single(bool single);
    /** The position control as the view wants it (vertical with its value below when single). */
    void show_position(bool single);
    /** Colours the tab buttons by whether their tab is in use. */
    void refresh_tab_status();
    void select_tab(int tab);
    void populate_custom_buttons(bool redraw);
    void custom_button_pressed(int index, bool state) override;
    void combo_changed(int index) override;
    void dest_changed() override { refresh_tab_status(); }
    void labelTextChanged(juce::Label* label) override;
    void lookAndFeelChanged() override;
    void resized() override;
    /** The part colour of the page's instance; white without a colour list. */
    juce::Colour part_colour();

    int get_section_label_font_size() const override;
    int get_section_label_height_adjust() const override;
    int get_button_font_size() const override;
    int get_button_width() const override;
    /** The header sizes of this slot, single or in the strip. */
    synth_page::Header_Metrics slot_metrics() const;

    Macros& m_owner;
    juce::OwnedArray<MacroTab> m_tabs;
    juce::ListenerList<Listener> m_listeners;
    nep_gui::MyLabel m_name_label;
    int m_part = 0;
    int m_current_tab = 0;
    bool m_single_buttons = false;
    bool m_single = false;
    int m_index = 0;
    bool m_any_mapped = false;
    int bound_count = 0;
    nep_midi::Parameter* m_pos_param = nullptr;
    nep_midi::Parameter* m_name_param = nullptr;
};

/** The macro strip ("Macros"): the page base's macro strip, whose items are the eight macros. */
class Macros : public nep_gui::Macros
{
public:
    Macros(nep_app::AudioApp_Interface* app, SynthMain* page, nep_midi::MIDIProcessor* midi_proc = nullptr);
    ~Macros() override;

    void show_single(bool single) override;
    void paint(juce::Graphics&) override {}
    void resized() override;
    bool is_component_dirty(bool) const override;

    juce::Array<Macro*> m_macros; // the strip's items, in order (owned by the strip)
    bool m_single = false;
    bool m_show_tab_status = true;
    int m_selected = 0;
    nep_gui::MyTextButton m_select_vis{ "SelectVis", nullptr };
};
} // namespace nep_tv::Derid
