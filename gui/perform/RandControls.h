#pragma once

// The randomise panel of the sub panel: a mode selector ("Abs", "Rel", "Preset", "Combi") with
// the amounts each mode uses, the Randomise and Undo buttons and the exclude button.
//
// The panel computes no values: every randomisation, whether started here, from a section's
// title bar or title menu, or from a V-Macro page, is one `do_rand`, which turns the panel's
// settings into the collection's `rand` arguments (`rand_rules::arguments`). While a panel
// lives it is the sections' randomiser (`UIComponent_Section::m_randomiser`); the hook goes
// with the last panel, so a rebuilt window never reaches a destroyed one.
#include "app/Mapping_Interface.h"
#include "gui/panels/UIComponent_Base.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MySlider.h"
#include "gui/widgets/MyTextButton.h"

#include <optional>

namespace nep_midi
{
class Parameters;
}

namespace nep_gui
{
class MainGUI_Base;

/** Switches the collection's exclusion mode of `mode` on or off and marks the window's section
    titles that can be clicked. Shared by the randomise and morph panels. */
void set_exclusion_mode(nep_midi::Parameters* params, MainGUI_Base* window, bool on,
                        nep_app::Mapping_Interface::MappingMode mode);

/** Randomise or morph exclusion (by `mode`) switched on or off: with `controls`, the controls
    and section titles (`set_exclusion_mode`); the application state's flag; on leaving, the
    collection's exclusions written to the settings. Shared by the two panels. */
void switch_exclusion(nep_midi::Parameters* params, MainGUI_Base* window, nep_app::AppState* state, bool on,
                      nep_app::Mapping_Interface::MappingMode mode, bool controls);

/** Hosts a selector's popup grid in `host` (the main window, so that it opens over the whole
    window), reporting to `owner`. */
void host_selector_grid(MultiCombo& selector, juce::Component* owner, juce::Component* host);

/** Fills a panel's two preset selectors with `names` in `columns` × `rows` grids hosted by
    `host` (null: the main window), the first and second item chosen. Items written "slot: name"
    show the slot over the name in the grid. */
void fill_preset_selectors(UIComponent_Base& panel, MultiCombo& first, MultiCombo& second,
                           const juce::StringArray& names, int columns, int rows,
                           juce::Component* host = nullptr);

/** Gives a panel's two preset selectors the item texts `names`, keeping what they have chosen. */
void show_preset_names(MultiCombo& first, MultiCombo& second, const juce::StringArray& names);

/** A preset selector's choice: the chosen patch of the set in use, loaded from its file when
    needed, rebuilds its SysEx image from its values. No choice (-1) does nothing. */
void load_chosen_patch(UIComponent_Base& panel, MultiCombo& selector);

/** The randomise panel's rules as data: what a mode shows and what a randomisation passes. */
namespace rand_rules
{
/** The mode selector's indices. */
enum Mode : int
{
    none = -1,
    absolute = 0,
    relative = 1,
    preset = 2,
    combi = 3
};

/** What the panel's controls hold when a randomisation starts (sliders truncated to int,
    selectors as their selected index, -1 for none). */
struct Settings
{
    int mode = absolute;
    int percentage = 100;
    int affinity = 0;
    int noise = 0;
    int movement = 5;
    int preset_count = 1;
    int direction = 2; // 0 up, 1 down, 2 up/down
    int preset_1 = -1;
    int preset_2 = -1;
    int source = -1; // -1 none, 0 patches in use, 1 patch database, 2 both
    bool clip = true;
    bool dials = true;
};

/** The collection's `rand` arguments: mode and the four values a to d, and the dials flag. */
struct Arguments
{
    int mode = 0, a = 0, b = 0, c = 0, d = 0;
    bool dials_only = true;
    bool operator==(const Arguments& o) const
    {
        return mode == o.mode && a == o.a && b == o.b && c == o.c && d == o.d && dials_only == o.dials_only;
    }
};

/** Dial-type controls only: the dials toggle, unless the caller asks for all controls. */
bool dials_only(bool dials_toggle, bool all_controls);

/** The arguments of a randomisation; none in Preset mode while a preset selector has no
    selection (nothing is randomised then). With no mode selected the values are 0 and the
    collection repeats its previous randomisation. */
std::optional<Arguments> arguments(const Settings& settings, bool all_controls);

/** The controls a mode shows; the Randomise, Undo and exclude buttons and the dials toggle
    always show. */
struct Visibility
{
    bool percentage = false, movement = false, affinity = false, noise = false, direction = false,
         clip = false, presets = false, source = false, preset_count = false;
};
Visibility visibility(int mode);
} // namespace rand_rules

/** Message thread only. */
class RandControls : public UIComponent_Base, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void exclude_rand(bool on) = 0;
    };

    static constexpr const char* component_name = "RandControls";
    // The fixed selectors' items.
    static const juce::StringArray mode_items;      // "Abs", "Rel", "Preset", "Combi"
    static const juce::StringArray direction_items; // "Up", "Down", "Up/Down"
    static const juce::StringArray source_items;    // "Internal", "Storage", "Both"
    static constexpr int slider_box_width = 30;
    static constexpr int slider_box_height = 20;
    /** Font height of the captions over the sliders; the desktop's control row is this much
        (and a gap) taller than the buttons' row. */
    static constexpr int caption_size = 12;

    RandControls();
    ~RandControls() override;

    void add_listener(Listener* l) { listeners.add(l); }
    void remove_listener(Listener* l) { listeners.remove(l); }

    /** The filling step: the three fixed selectors, "Abs" and "Up/Down" chosen, no source. */
    void init();
    void init(MainGUI_Base* main_gui, nep_midi::MIDIProcessor* midi_proc) override;

    /** One randomisation with the panel's settings: `section` a section number or -1 for
        every section, `prefix` the names to match (empty: any), `all_controls` true overrides
        the dials toggle, `send` false leaves the new values unsent. */
    void do_rand(int section, const juce::String& prefix, bool all_controls, bool send);
    /** Takes the last randomisation back and sends the whole patch. */
    void undo();

    /** Fills both preset selectors with the names of the patches in use (8 columns, `rows`
        rows), the first patch chosen in the first and the second in the second, and ranges the
        preset-count slider to 1 .. the number of patches. */
    void fill_presets(const juce::StringArray& names, int rows);

    /** Randomise exclusion ends because morph exclusion has started: the button shows off, the
        exclusions are stored and the flag clears. The controls already show the other mode and
        the listeners are not told. */
    void exclusion_taken_over();

    /** The settings the controls hold now. */
    rand_rules::Settings read_settings() const;

    void buttonClicked(juce::Button* b) override;
    void comboBoxChanged(juce::ComboBox* c) override;
    void sliderValueChanged(juce::Slider*) override {}
    void paint(juce::Graphics&) override {}
    void resized() override;

    // In declaration order; component names as the table gives them.
    MyTextButton rand_button{ "Rand", nullptr };
    MyTextButton undo_button{ "Undo", nullptr };
    MultiCombo mode_selector{ "rand_type" };
    MySlider percentage{ "pce" };
    MySlider noise{ "noise", true };
    juce::ToggleButton clip_toggle{ "Clip" };
    juce::ToggleButton dials_toggle{ "Dials only" };
    MultiCombo source_selector{ "Browser" };
    MySlider affinity{ "affinity", true };
    MultiCombo direction_selector{ "dir" };
    MultiCombo preset_1{ "Preset 1" };
    MultiCombo preset_2{ "Preset 2" };
    MyTextButton exclude_button{ "Exclude Rand", nullptr };
    MySlider movement{ "rel_pce" };
    MySlider preset_count{ "Max Preset" };

private:
    void show_mode_controls();
    void exclusion_clicked();
    void preset_chosen(MultiCombo& selector);
    void install_randomiser();
    juce::Array<juce::Component*> all_controls();

    juce::ListenerList<Listener> listeners;
    juce::FlexBox mode_row, toggles, buttons, touch_buttons, whole;
};
} // namespace nep_gui
