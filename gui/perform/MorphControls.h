#pragma once

// The morph panel: blends the current sound between two patches of the set in use. The morph
// bar's position (0 .. 127) becomes one call of the collection's `morph`; a noise slider adds
// random values and the dials toggle limits the blend to dial controls.
//
// Two uses. The sub panel's panel morphs patches, binds its bar to the table's morph parameter
// (so learned controllers, the host and mapped controls move it), offers MIDI learn on the bar
// and switches morph exclusion. The performance page's panel is a vertical bar in callback mode:
// bar moves and the exclude button go to its `Morph_Callback` instead.
//
// Threads: widgets on the message thread. The morph parameter's value callback and host
// callback are registered with this panel's owner token and go with it; a host change from
// another thread is posted to the message thread. The MIDI-learn callback runs on the MIDI
// input thread, where it touches only the port's paged tables; the control map and the
// auto-save are posted back with a SafePointer.
#include "gui/perform/RandControls.h"
#include "midi/params/ParameterSupport.h"

#include <memory>

namespace nep_midi
{
class MIDIPort;
class Parameter;
} // namespace nep_midi

namespace nep_gui
{
/** What the performance page does with its morph panel's bar and exclude button. */
class Morph_Callback
{
public:
    virtual ~Morph_Callback() = default;
    /** The bar moved to `amount` (0 .. 127); true when `name` was handled. */
    virtual bool morph(const juce::String& name, int amount, int noise) = 0;
    virtual void show_exclude(bool on) = 0;
};

/** The morph panel's rules as data. */
namespace morph_rules
{
/** The learn menu's item ids. */
constexpr int learn_item = 1;
constexpr int unmap_item = 2;

struct Learn_Menu_Item
{
    int id = learn_item;
    juce::String text;
    bool enabled = true;
};

/** The learn menu's one item: "Unmap " + the controller's text when the bar has a learned
    controller, "MIDI Learn" otherwise, disabled when there is no learn port. */
Learn_Menu_Item learn_menu_item(bool has_learn_port, int learned_id, const juce::String& learned_text);

/** The preset selectors' grid: 8 columns and min(n / 8, 12) rows, at least one. */
constexpr int preset_columns = 8;
int preset_rows(int n);
} // namespace morph_rules

/** Message thread only (see the note at the top for the callbacks). */
class MorphControls : public UIComponent_Base,
                      public SelectionComponent::Listener,
                      public juce::ComboBox::Listener,
                      public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void exclude_morph(bool on) = 0;
    };

    static constexpr const char* component_name = "MorphControls";
    static constexpr const char* morph_path = "/morph";
    static constexpr int layout_strip = 0;
    static constexpr int layout_vertical = 1;

    MorphControls();
    ~MorphControls() override;

    void add_listener(Listener* l) { listeners.add(l); }
    void remove_listener(Listener* l) { listeners.remove(l); }

    /** The table's morph parameter in `params`, or null. */
    static nep_midi::Parameter* find_morph_param(const nep_midi::Parameters& params);
    /** Binds the morph bar to the morph parameter (the sub panel's panel only). */
    void ui_post_create() override;
    /** Morphs to `amount` (0 .. 127) between the two chosen patches. */
    void do_morph(int amount);
    /** Fills both preset selectors with the names of the patches in use, the first patch chosen
        in the first and the second in the second; the selector item count becomes their
        number. */
    void fill_presets(const juce::StringArray& names);
    /** The patches' names changed: both preset selectors show the new ones, their choices stay. */
    void rename_presets(const juce::StringArray& names);

    /** Morph exclusion ends because randomise exclusion has started: the button shows off, the
        exclusions are stored and the flag clears; the listeners are not told. */
    void exclusion_taken_over();

    /** The bar's right-click action: the learn menu, opened asynchronously. */
    void show_learn_menu();
    /** Handles the learn menu's result (0: dismissed). */
    void learn_menu_chosen(int id);

    nep_midi::Parameter* get_morph_param() const { return morph_param; }

    // SelectionComponent::Listener: nothing to do here.
    void selection_clicked(juce::Component*, int, const juce::String&, int) override {}
    void selection_released(juce::Component*, int, const juce::String&) override {}
    juce::Array<juce::Colour> get_selection_colour_map(juce::Component*) override { return {}; }

    void sliderValueChanged(juce::Slider* s) override;
    void comboBoxChanged(juce::ComboBox* c) override;
    void buttonClicked(juce::Button* b) override;
    void paint(juce::Graphics&) override {}
    void resized() override;

    Morph_Callback* morph_callback = nullptr;
    int layout_style = layout_strip;
    juce::String callback_name;
    int selector_item_count = 64;
    bool callback_mode = false;

    MySlider noise{ "noise", true };
    MySlider bar{ "morph" };
    MultiCombo preset_1{ "Preset 1" };
    MultiCombo preset_2{ "Preset 2" };
    juce::TextButton exclude_button{ "Exclude Morph" };
    juce::ToggleButton dials_toggle{ "Dials only" };

private:
    void preset_chosen(MultiCombo& selector);
    void host_changed(int value);
    /** The learn port (the engine's third), or null when the engine has fewer ports. */
    nep_midi::MIDIPort* learn_port();
    void arm_learn();
    void learnt(int controller);
    void unmap(int controller);
    void release_morph_param();
    void lay_out_strip();

    juce::ListenerList<Listener> listeners;
    nep_midi::Parameter* morph_param = nullptr;
    std::weak_ptr<int> engine_watch; // the engine that owns `morph_param`
    juce::FlexBox mode_row, second_row, side_column, whole;
    nep_midi::Callback_Owner callbacks; // last: goes first
};
} // namespace nep_gui
