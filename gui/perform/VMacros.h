#pragma once

// The V-Macro page: eight macro panels, each with a position control, an editable name and four
// destination tabs ("Dest A" .. "Dest D": destination, start, end, depth). Every control is bound
// to the macro parameters ("/vm" n "/pos", "/vm" n "/dest" l "/dest" ...), so the settings travel
// with the patch. The engine's macros follow the parameters through their own links
// (nep_midi::VMacro_Set), with or without this page; the page shows them and edits the parameters.
//
// Message thread only. Value callbacks are registered with each panel's owner token.
#include "gui/panels/UIComponent_Section.h"
#include "gui/widgets/MyLabel.h"
#include "midi/params/ParameterSupport.h"

namespace nep_midi
{
class VMacro;
}

namespace nep_gui
{
class VMacro;
class VMacros;

namespace vmacro_rules
{
constexpr int num_macros = 8;
constexpr int num_tabs = 4;
constexpr int first_tab_section = 1032;
constexpr int first_macro_section = 1024;
constexpr int tab_columns = 6;
constexpr int tab_rows = 10;
const juce::Colour unused_macro{ 0xFF585858 };

/** The destination candidates of the macro tabs: "None" (no parameter), then every parameter of
    the collection in index order, so list position p stands for parameter index p - 1. */
struct Candidates
{
    juce::StringArray names;
    juce::Array<nep_midi::Parameter*> params;
};

/** A parameter's display name as a destination: line breaks become spaces (`join_lines`: they
    are dropped); in square brackets when `brackets` is on and the parameter is marked for them
    and has neither a CC nor an NRPN number. */
juce::String destination_name(const nep_midi::Parameter& p, bool brackets, bool join_lines);

/** The candidates of `params`' parameters in index order. */
Candidates macro_candidates(const nep_midi::Parameters& params, bool brackets);

/** A parameter popup id as a list position: 1 ("None") gives 0, 1000 + i the position of the
    parameter with index i, anything else -1 (no change). */
int position_of_popup_id(const Candidates& c, int id);

/** Whether `p` is a macro's position ("/vm" n "/pos"), the control the page binds per macro. */
bool is_position(const nep_midi::Parameter& p);
} // namespace vmacro_rules

/** One destination of a macro: "/vm" n "/dest" l. */
class VMacroTab : public UIComponent_Section
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void dest_changed() = 0;
    };

    VMacroTab(nep_app::AudioApp_Interface* app, VMacro& owner, int macro, int k,
              const vmacro_rules::Candidates& candidates, Listener* listener,
              nep_midi::MIDIProcessor* midi_proc);
    ~VMacroTab() override;

    void resized() override;
    /** Shows destination list position `sel`, as the engine's links have applied it. */
    void show_selection(int sel);
    void handleCommandMessage(int sel) override;
    bool control_changed(int index, int value) override;
    void update_dirty_state(bool dirty, bool) override;
    void show_single(bool single);

    /** The combo of the destination control, the slider of start, end or depth (null without). */
    MultiCombo* dest_combo();
    MySlider* slider_of(const juce::String& name);

    VMacro& m_macro;
    const vmacro_rules::Candidates& m_candidates;
    int m_index = 0; // the macro
    int m_k = 0;     // the destination slot
    int m_last_selection = 0;
    Listener* m_listener = nullptr;
    bool m_single = false;
    int bound_count = 0;
    nep_midi::Parameter* m_dest = nullptr;
    nep_midi::Parameter* m_start = nullptr;
    nep_midi::Parameter* m_end = nullptr;
    nep_midi::Parameter* m_depth = nullptr;

private:
    nep_midi::Callback_Owner callbacks; // last: goes first
};

/** One macro: "/vm" n "/pos", its name label and its four tabs. */
class VMacro : public UIComponent_Section, public VMacroTab::Listener
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        /** The user edited the name of macro `index`. */
        virtual void vmacro_name_changed(int index, const juce::String& text) = 0;
    };

    VMacro(nep_app::AudioApp_Interface* app, VMacros& owner, int index, const vmacro_rules::Candidates& candidates,
           nep_midi::MIDIProcessor* midi_proc = nullptr);
    ~VMacro() override;

    /** The engine's macro this panel edits; null without an engine. */
    nep_midi::VMacro* model();
    /** The label shows the model's name. */
    void update_name();
    void show_single(bool single);
    /** Colours the destination buttons by whether their destination is set. */
    void refresh_tab_status();
    /** Shows exactly the tab at `tab`. */
    void select_tab(int tab);
    void populate_custom_buttons(bool redraw) override;

    void resized() override;
    void handleCommandMessage(int id) override;
    void custom_button_pressed(int b, bool state) override;
    void combo_changed(int i) override;
    void dest_changed() override { refresh_tab_status(); }
    void labelTextChanged(juce::Label* label) override;
    void update_dirty_state(bool dirty, bool from_tab) override;
    bool is_dirty(bool check_values) const override;
    void do_init() override;
    void do_reset() override;
    void do_rand(bool dials_only) override;

    /** The colour of the container's colour index; white without a colour list. */
    juce::Colour macro_colour();
    /** The first colour of the application's colour list; white without one. */
    juce::Colour first_colour();

    VMacros& m_owner;
    juce::OwnedArray<VMacroTab> m_tabs;
    juce::ListenerList<Listener> m_listeners;
    MyLabel m_name_label;
    nep_midi::Parameter* m_pos_param = nullptr;
    int m_index = 0;
    int m_num_dests = vmacro_rules::num_tabs;
    int m_current_tab = 0;
    bool m_single = false;
    bool m_in_use = false;
    int bound_count = 0;
    juce::String m_last_name;

private:
    juce::String section_path() const;
    nep_midi::Callback_Owner callbacks; // last: goes first
};

/** The V-Macro page ("VMacros"): eight macros in two rows of four, or one alone. */
class VMacros : public UIComponent_Base
{
public:
    VMacros(nep_app::AudioApp_Interface* app, int colour_index, nep_midi::MIDIProcessor* midi_proc = nullptr);
    ~VMacros() override;

    /** Builds the candidate lists and the eight macros (once). */
    void build(const nep_midi::Parameters* params, bool brackets);
    /** Every control of the page takes its parameter's current value (a page built late). */
    void show_values();

    void show_single(bool single);
    void paint(juce::Graphics& g) override;
    void resized() override;
    bool is_component_dirty(bool) const override;

    juce::OwnedArray<VMacro> macros;
    vmacro_rules::Candidates candidates;
    bool single_view = false;
    int current = 0;
    int colour_index = 0;
    int label_height_adjust = -1;
    nep_midi::MIDIProcessor* midi = nullptr;
};
} // namespace nep_gui
