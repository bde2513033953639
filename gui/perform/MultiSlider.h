#pragma once

// The bar-row editor: a row of vertical value bars drawn with the mouse. `MultiSliderPanel`
// draws the bars and turns pointer positions into values; `MultiSlider` owns one panel, optional
// per-bar value labels and an optional row of enable cells, and tells its listeners of every
// value the user sets. It knows nothing of parameters: the embedding panel configures the range
// and look, feeds it values and reacts to its callbacks.
//
// Units: a bar's internal value lies between the minimum and the maximum; the value reported to
// listeners (and kept in the bar row's value list) is the internal value minus the minimum plus
// the output offset. The panel keeps internal values; values handed in as reported are converted
// on entry.
#include "gui/panels/UIComponent_Base.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/SelectionComponent.h"

#include <vector>

namespace nep_gui
{
namespace bar_rules
{
/** The mapping of a bar panel: range and geometry. */
struct Mapping
{
    int minimum = 0;
    int maximum = 127;
    int range = 127; // divisor of the unipolar mapping
    bool bipolar = false;
    int height = 100; // bar-area height H
};

/** Pixel height of a bar for an internal value; the value itself when H is 0. */
int bar_height(const Mapping& m, int value);
/** The pixel level of a pointer y' (relative to the top offset): H at the top, 0 at the bottom,
    0 when the bar is to be cleared. */
int level_from_y(const Mapping& m, int y, bool clear);
/** The internal value of a pixel level, truncated toward zero. */
int value_from_level(const Mapping& m, int level);
/** One fine step from `value` in the direction of the pointer (up: +1), within the range. */
int fine_step(const Mapping& m, int value, bool up);
} // namespace bar_rules

/** Message thread only. */
class MultiSliderPanel : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** `value` in reported units. */
        virtual void slider_updated(int index, int value) = 0;
    };

    MultiSliderPanel();

    /** Hook: true makes a normal mouse edit set the bar to its lowest position. */
    virtual bool clear_val() const { return false; }
    /** Hook: called with every new internal value before it is stored. */
    virtual void update_slider(int, int) {}

    void mouseDown(const juce::MouseEvent& e) override { mouseDrag(e); }
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent&) override { last_fine_y = -1; }
    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Recomputes every bar height; `values_are_reported`: the value list holds reported values,
        which are converted to internal units first. */
    void calc_internal_vals(bool values_are_reported);

    /** Sets bar `index` to an internal value: hook, value, height, listeners (when `notify`),
        repaint of its column. False (and nothing changed) outside the bars or the range. */
    bool set_bar(int index, int value, bool notify);

    bar_rules::Mapping mapping() const;
    int to_reported(int internal) const { return internal - minimum + output_offset; }
    int to_internal(int reported) const { return reported + minimum - output_offset; }
    /** The column of bar i in panel coordinates. */
    juce::Rectangle<int> column_of(int i) const;
    /** The bar under x' (x less the left offset), or -1. */
    int bar_at(int x) const;

    int bar_count = 16;
    int bar_pitch = 20;
    int bar_area_height = 100;
    int minimum = 0;
    int maximum = 127;
    int output_offset = 0;
    int gap = 1;
    int shading_group = 4;
    int drawn_bar_count = 16;
    int highlighted_bar = -1;
    bool highlight_fills_bar = false;
    bool centre_line = false;
    int value_range = 127;
    bool alpha_follows_height = true;
    int bipolar_centre = -1; // -1: unipolar; any other value: bipolar
    int left_offset = 0;
    int top_offset = 0;
    int last_fine_y = -1;
    bool cell_layout = true;
    juce::Colour background_colour{ juce::Colours::black };
    juce::Colour bar_colour{ juce::Colours::white };
    juce::Colour highlight_colour{ juce::Colours::red };
    std::vector<int> values; // internal units
    std::vector<int> bar_heights;
    juce::ListenerList<Listener> listeners;
    std::vector<int> cell_starts, cell_ends;
};

/** Message thread only. */
class MultiSlider : public UIComponent_Base,
                    public juce::Button::Listener,
                    public juce::ComboBox::Listener,
                    public juce::Label::Listener,
                    public SelectionComponent::Listener,
                    public MultiSliderPanel::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The user set bar `index` to `value` (reported units). */
        virtual void slider_updated(MultiSlider* row, int index, int value) = 0;
        /** The user toggled the enable cell of bar `index`. */
        virtual void enabled_changed(MultiSlider* row, bool global, int index, bool on) = 0;
    };

    static constexpr int max_labelled_bars = 16;
    static constexpr int enable_row_height = 30;
    static constexpr int label_row_max_height = 20;

    explicit MultiSlider(std::vector<bool>* shared_enable_flags);
    ~MultiSlider() override;

    void set_num_sliders(int count, bool = false, int = 0);
    /** Replaces the values (reported units when `values_are_reported`, else internal); sends no
        callbacks. */
    void set_vals(const std::vector<int>& values, const std::vector<bool>& enabled, bool values_are_reported);
    void set_enabled(const std::vector<bool>& flags);
    /** Shows bar `index` at a reported value without telling the listeners; false (and nothing
        changed) when the bar or the value is outside the row. */
    bool show_bar(int index, int reported_value);

    // MultiSliderPanel::Listener
    void slider_updated(int index, int value) override;
    // SelectionComponent::Listener
    void selection_clicked(juce::Component* source, int index, const juce::String& name, int) override;
    void selection_released(juce::Component*, int, const juce::String&) override {}
    juce::Array<juce::Colour> get_selection_colour_map(juce::Component*) override { return {}; }
    virtual bool clear_val() const { return false; }
    void labelTextChanged(juce::Label* label) override;
    virtual void update_slider(int, int) {}
    void buttonClicked(juce::Button*) override {}
    void comboBoxChanged(juce::ComboBox*) override {}
    void sliderValueChanged(juce::Slider*) override {}

    void paint(juce::Graphics& g) override;
    void resized() override;

    MyLabel* get_value_label(int i) const { return value_labels[i]; }
    int num_value_labels() const { return value_labels.size(); }

    MultiSliderPanel panel;
    int bar_count = 16;
    bool show_value_labels = false;
    bool value_labels_present = false;
    bool show_enable_row = false;
    juce::ListenerList<Listener> listeners;
    std::vector<int> values; // reported units
    std::vector<bool> own_enable_flags;
    SelectionComponent enable_row;
    juce::OwnedArray<MyLabel> value_labels;
    bool global_enable_mode = false;
    std::vector<bool>* shared_enable_flags = nullptr;

private:
    void set_label(int index, int reported_value);
    juce::FlexBox label_row;
};
} // namespace nep_gui
