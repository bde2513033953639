/*
 * Lets the user draw a row of values as vertical bars. A pointer position becomes a pixel level,
 * the level a value and the value a bar height, through the stateless functions of bar_rules.
 * Dragged, typed and single shown values meet in the panel's set_bar, which checks, stores and
 * repaints, and on request reports to the row; the row then updates its label and its own list and
 * tells its listeners. Panel and row each keep a value list, in different units, and the two must
 * change together. After a change of the bar count the panel's resized has to run, since it
 * measures the cells.
 */
#include "gui/perform/MultiSlider.h"

#include <cmath>

namespace nep_gui
{
namespace bar_rules
{
// Truncates to whole pixels. Unipolar 0 to 127 at height 100: 64 gives 100 * 64 / 127 = 50.
// Bipolar bars are scaled by the maximum on both sides of a centre at half height: with maximum
// 63, 0 gives 50 and 63 gives 100, while -64 comes to -0.8 and truncates to 0.
int bar_height(const Mapping& m, int value)
{
    const float h = (float) m.height;
    if (m.height == 0)
        return value;
    if (!m.bipolar)
        return m.range != 0 ? (int) (h * (float) (value - m.minimum) / (float) m.range) : 0;
    if (m.maximum == 0)
        return (int) (h * 0.5f);
    return (int) (((float) value / (float) m.maximum) * h * 0.5f + h * 0.5f);
}

int level_from_y(const Mapping& m, int y, bool clear)
{
    if (clear)
        return 0;
    // Screen y grows downward, so the level is counted back from the height, and a pointer dragged
    // outside is held at the edge. At height 100, y 30 gives 70 and y -10 gives 100.
    return m.height - juce::jmin(juce::jmax(y, 0), m.height);
}

// Each bipolar half has its own end: for -64 to 63 at height 100, level 25 gives -64 * 25 / 50 =
// -32 and level 75 gives 63 * 25 / 50 = 31.5, cut to 31. Level 50 gives 0.
int value_from_level(const Mapping& m, int level)
{
    if (m.height <= 0)
        return m.minimum;
    if (!m.bipolar)
        return m.minimum + (int) ((double) m.range * (double) level / (double) m.height);
    const double half = (double) m.height * 0.5;
    if ((double) level <= half)
        return (int) ((double) m.minimum * (half - (double) level) / half);
    return (int) ((double) m.maximum * ((double) level - half) / half);
}

int fine_step(const Mapping& m, int value, bool up)
{
    return up ? juce::jmin(value + 1, m.maximum) : juce::jmax(value - 1, m.minimum);
}
} // namespace bar_rules

// The bar panel ---------------------------------------------------------------------------------------

namespace
{
constexpr float shaded_factor = 0.6f;
constexpr int marker_height = 5;
} // namespace

MultiSliderPanel::MultiSliderPanel() : juce::Component("MultiSliderPanel")
{
}

bar_rules::Mapping MultiSliderPanel::mapping() const
{
    bar_rules::Mapping m;
    m.minimum = minimum;
    m.maximum = maximum;
    m.range = value_range;
    m.bipolar = bipolar_centre != -1;
    m.height = bar_area_height;
    return m;
}

// Converts the list in place, so true may be passed just once for a set of reported values: with
// minimum -64 and no output offset, 64 becomes 0, and a second pass would make it -64. The heights
// then come from the internal values.
void MultiSliderPanel::calc_internal_vals(bool values_are_reported)
{
    const auto m = mapping();
    if (values_are_reported)
        for (auto& v : values)
            v = to_internal(v);
    bar_heights.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        bar_heights[i] = bar_rules::bar_height(m, values[i]);
}

juce::Rectangle<int> MultiSliderPanel::column_of(int i) const
{
    if (cell_layout && i >= 0 && i < (int) cell_starts.size())
        return { cell_starts[(size_t) i], top_offset, cell_ends[(size_t) i] - cell_starts[(size_t) i],
                 bar_area_height };
    return { left_offset + i * bar_pitch, top_offset, bar_pitch, bar_area_height };
}

// Cells leave out their margins and their right edge, so a pointer in the gap between two bars
// hits none. The fixed-pitch answer can lie beyond the last bar, so the caller still compares it
// with bar_count.
int MultiSliderPanel::bar_at(int x) const
{
    if (cell_layout)
    {
        for (size_t i = 0; i < cell_starts.size(); ++i)
            if (cell_starts[i] <= x && x < cell_ends[i])
                return (int) i;
        return -1;
    }
    return bar_pitch > 0 ? x / bar_pitch : -1;
}

// Refuses a value outside the range instead of clamping it, so mouseDrag and labelTextChanged
// clamp first. The height is stored along with the value because mouseDrag compares the pointer's
// level with it.
bool MultiSliderPanel::set_bar(int index, int value, bool notify)
{
    if (index < 0 || index >= bar_count || value < minimum || value > maximum)
        return false;
    if ((int) values.size() <= index)
        values.resize((size_t) index + 1, minimum);
    if ((int) bar_heights.size() <= index)
        bar_heights.resize((size_t) index + 1, 0);
    update_slider(index, value);
    values[(size_t) index] = value;
    bar_heights[(size_t) index] = bar_rules::bar_height(mapping(), value);
    if (notify)
    {
        const int reported = to_reported(value);
        listeners.call([index, reported](Listener& l) { l.slider_updated(index, reported); });
    }
    repaint(column_of(index).getIntersection(getLocalBounds()));
    return true;
}

void MultiSliderPanel::mouseDrag(const juce::MouseEvent& e)
{
    const int x = e.getPosition().x;
    const int y = e.getPosition().y;
    if (x < left_offset)
        return;
    const int xr = x - left_offset;
    const int yr = y - top_offset;
    const int i = bar_at(xr);
    if (i < 0 || i >= bar_count)
        return;
    // Grown here and not left to set_bar, since the fine step reads the value and the level test
    // reads the height before set_bar runs.
    if ((int) values.size() <= i)
        values.resize((size_t) i + 1, minimum);
    if ((int) bar_heights.size() <= i)
        bar_heights.resize((size_t) i + 1, 0);
    const auto m = mapping();

    if (e.mods.isShiftDown())
    {
        // Only the direction of the movement counts.
        if (last_fine_y == -1)
        {
            // The first event with Shift has nothing to compare with: it notes the position and
            // changes nothing. mouseUp clears the note, so the next gesture starts afresh.
            last_fine_y = yr;
            return;
        }
        if (yr == last_fine_y)
            return;
        const bool up = yr < last_fine_y;
        last_fine_y = yr;
        set_bar(i, bar_rules::fine_step(m, values[(size_t) i], up), true);
        return;
    }

    // Without a height value_from_level would answer the minimum, and a drag would wipe bars. The
    // fine step above needs no height.
    if (bar_area_height <= 0)
        return;
    const int level = bar_rules::level_from_y(m, yr, clear_val());
    if (level == bar_heights[(size_t) i])
        return;
    // value_range may be wider than the range itself: with 0 to 100 and a divisor of 127, the top
    // level gives 127, which set_bar would refuse without this limit.
    set_bar(i, juce::jlimit(minimum, maximum, bar_rules::value_from_level(m, level)), true);
}

void MultiSliderPanel::resized()
{
    if (cell_layout)
    {
        bar_pitch = bar_count > 0 ? (getWidth() - left_offset) / bar_count : 0;
        bar_area_height = getHeight();
        juce::FlexBox box;
        std::vector<juce::FlexItem> items;
        for (int i = 0; i < bar_count; ++i)
            box.items.add(juce::FlexItem()
                              .withFlex(1.0f, 1.0f, 0.0f)
                              .withMargin({ 0.0f, (float) gap, 0.0f, (float) gap }));
        box.performLayout(getLocalBounds().toFloat());
        cell_starts.clear();
        cell_ends.clear();
        for (auto& item : box.items)
        {
            cell_starts.push_back((int) item.currentBounds.getX());
            cell_ends.push_back((int) item.currentBounds.getRight());
        }
    }
    calc_internal_vals(false);
    repaint();
}

void MultiSliderPanel::paint(juce::Graphics& g)
{
    g.fillAll(background_colour);
    const int h_area = bar_area_height;
    const bool bipolar = bipolar_centre != -1;
    const int count = juce::jmin(bar_count, drawn_bar_count, (int) bar_heights.size());
    for (int i = 0; i < count; ++i)
    {
        juce::Rectangle<int> col;
        if (cell_layout && i < (int) cell_starts.size())
            col = column_of(i);
        else
            col = { left_offset + i * bar_pitch + gap, top_offset, bar_pitch - 2 * gap, h_area };
        if (!g.clipRegionIntersects(col))
            continue;
        // Alternate groups are dimmed: with a group of 4, bars 0 to 3 get 0.6 of the background's
        // alpha and bars 4 to 7 the whole of it. A group of 0 turns this off and avoids the
        // division.
        const float shade = shading_group != 0 && (i / shading_group) % 2 == 0 ? shaded_factor : 1.0f;
        const auto colour = highlight_fills_bar && i == highlighted_bar ? highlight_colour : bar_colour;
        const auto shaded_bg = background_colour.withMultipliedAlpha(shade);
        const int h = bar_heights[(size_t) i];
        if (!bipolar)
        {
            g.setColour(shaded_bg);
            g.fillRect(col.getX(), top_offset, col.getWidth(), h <= 0 ? h_area : h_area - h);
            auto c = colour;
            if (alpha_follows_height && h_area != 0)
                c = c.withMultipliedAlpha(((float) std::abs(h) / (float) h_area * 0.8f + 0.1f) * 0.9f);
            g.setColour(c);
            if (h > 0)
                g.fillRect(col.getX(), top_offset + h_area - h, col.getWidth(), h);
        }
        else
        {
            g.setColour(shaded_bg);
            g.fillRect(col.getX(), top_offset, col.getWidth(), h_area - 1);
            const int half = h_area / 2;
            // The bar grows from the centre: in an area of 100, height 75 fills 25 pixels above
            // the middle and height 25 fills 25 below it.
            const int length = h > half ? h - half : half - h;
            auto c = colour;
            if (alpha_follows_height && half != 0)
                c = c.withMultipliedAlpha((float) length / (float) half * 0.8f + 0.2f);
            g.setColour(c);
            if (h > half)
                g.fillRect(col.getX(), top_offset + h_area - h, col.getWidth(), length);
            else
                g.fillRect(col.getX(), top_offset + half, col.getWidth(), length);
        }
        if (i == highlighted_bar && !highlight_fills_bar)
        {
            g.setColour(highlight_colour);
            g.fillRect(col.getX(), top_offset + h_area - marker_height, col.getWidth(), marker_height);
        }
    }
    if (bipolar && centre_line)
    {
        g.setColour(bar_colour.withMultipliedAlpha(0.5f));
        g.fillRect(left_offset, top_offset + h_area / 2, getWidth() - left_offset, 1);
    }
}

// The bar row ---------------------------------------------------------------------------------------------

MultiSlider::MultiSlider(std::vector<bool>* shared)
    : UIComponent_Base(nullptr, "MultiSlider"), shared_enable_flags(shared)
{
    enable_row.setName("Enable");
    enable_row.listener = this;
    addAndMakeVisible(panel);
    addChildComponent(enable_row);
    panel.listeners.add(this);
    values.assign(64, 0);
    panel.values.assign(64, 0);
    set_num_sliders(16);
}

MultiSlider::~MultiSlider()
{
    panel.listeners.remove(this);
    value_labels.clear();
}

// Rebuilds labels and enable cells from show_value_labels and show_enable_row, so set those first.
// Above max_labelled_bars no labels are made, whatever the flag says.
void MultiSlider::set_num_sliders(int count, bool, int)
{
    value_labels.clear();
    count = juce::jmax(0, count);
    bar_count = count;
    if (count <= max_labelled_bars && show_value_labels)
    {
        for (int i = 0; i < count; ++i)
        {
            auto* label = value_labels.add(new MyLabel("Val" + juce::String(i), nullptr));
            label->setJustificationType(juce::Justification::centred);
            label->setEditable(true, true, true);
            label->addListener(this);
            addAndMakeVisible(label);
            if (i < (int) values.size())
                set_label(i, values[(size_t) i]);
        }
        value_labels_present = true;
    }
    else
        value_labels_present = false;

    if (show_enable_row)
    {
        SelectionComponent::Options o;
        o.columns = juce::jmax(1, count);
        o.rows = 1;
        o.multi_select = true;
        o.auto_width = false; // the cells share the row's width, one over each bar
        juce::StringArray items;
        for (int i = 0; i < count; ++i)
            items.add("On");
        enable_row.init(items, o);
    }
    panel.bar_count = count;
    panel.drawn_bar_count = count;
    // Called by hand: a new bar count leaves the panel's bounds as they are, so JUCE need not send
    // a resize, and the cells would keep the old count.
    panel.resized();
    resized();
}

// Labels show internal values although the caller passes reported ones. No notification is sent,
// or the update would be taken for typing.
void MultiSlider::set_label(int index, int reported_value)
{
    if (value_labels_present && index >= 0 && index < value_labels.size())
        value_labels[index]->setText(juce::String(panel.to_internal(reported_value)),
                                     juce::dontSendNotification);
}

void MultiSlider::set_vals(const std::vector<int>& new_values, const std::vector<bool>& enabled,
                           bool values_are_reported)
{
    values.clear();
    for (int v : new_values)
        values.push_back(values_are_reported ? v : panel.to_reported(v));
    for (int i = 0; i < (int) values.size() && i < value_labels.size(); ++i)
        set_label(i, values[(size_t) i]);
    // The panel gets the list as it came and converts it itself; the loop above made the row's
    // reported copy, so the two lists agree.
    panel.values = new_values;
    panel.calc_internal_vals(values_are_reported);
    panel.repaint();

    if (enabled.empty())
    {
        if (shared_enable_flags != nullptr)
            set_enabled(*shared_enable_flags);
    }
    else
    {
        own_enable_flags = enabled;
        if (!global_enable_mode)
            set_enabled(enabled);
    }
    repaint();
}

void MultiSlider::set_enabled(const std::vector<bool>& flags)
{
    enable_row.item_flags.clearQuick();
    for (bool f : flags)
        enable_row.item_flags.add(f);
}

bool MultiSlider::show_bar(int index, int reported_value)
{
    if (index < 0 || index >= bar_count)
        return false;
    // The panel does the range check, so it is asked first; on a refusal the row's list and label
    // stay as they were.
    if (!panel.set_bar(index, panel.to_internal(reported_value), false))
        return false;
    if ((int) values.size() <= index)
        values.resize((size_t) index + 1, 0);
    values[(size_t) index] = reported_value;
    set_label(index, reported_value);
    return true;
}

// Reached from the panel's set_bar when it notifies. Label and list are updated before the
// listeners run, so a listener that reads values finds the new one.
void MultiSlider::slider_updated(int index, int value)
{
    set_label(index, value);
    if (index >= 0)
    {
        if ((int) values.size() <= index)
            values.resize((size_t) index + 1, 0);
        values[(size_t) index] = value;
    }
    listeners.call([this, index, value](Listener& l) { l.slider_updated(this, index, value); });
}

void MultiSlider::selection_clicked(juce::Component* source, int index, const juce::String&, int)
{
    if (source != &enable_row || index < 0)
        return;
    const bool state = index < enable_row.item_flags.size() && enable_row.item_flags[index];
    if (!global_enable_mode)
    {
        if ((int) own_enable_flags.size() <= index)
            own_enable_flags.resize((size_t) index + 1, false);
        own_enable_flags[(size_t) index] = state;
    }
    listeners.call(
        [this, index, state](Listener& l) { l.enabled_changed(this, global_enable_mode, index, state); });
}

void MultiSlider::labelTextChanged(juce::Label* label)
{
    const int index = value_labels.indexOf(dynamic_cast<MyLabel*>(label));
    if (index < 0)
        return;
    // Typing is in internal units, as the labels show them. Text that is no number reads as 0 and
    // is then held to the range.
    const int typed = juce::jlimit(panel.minimum, panel.maximum, label->getText().getIntValue());
    label->setText(juce::String(typed), juce::dontSendNotification);
    // A typed value goes the way of a drag: the bar, the listeners and so the parameter follow.
    panel.set_bar(index, typed, true);
    repaint();
}

void MultiSlider::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void MultiSlider::resized()
{
    if (bar_count == 0)
        return;
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    if (show_enable_row)
    {
        enable_row.setVisible(true);
        column.items.add(juce::FlexItem(enable_row)
                             .withFlex(1.0f)
                             .withMinHeight((float) enable_row_height)
                             .withMaxHeight((float) enable_row_height)
                             .withMargin({ 0.0f, 0.0f, 5.0f, 0.0f }));
    }
    column.items.add(juce::FlexItem(panel).withFlex(4.0f));
    // The flex item refers to label_row, which must last until performLayout below. It is emptied
    // first, or it would still hold items for labels already deleted.
    label_row = juce::FlexBox();
    if (value_labels_present)
    {
        for (auto* l : value_labels)
            label_row.items.add(juce::FlexItem(*l).withFlex(1.0f));
        column.items.add(
            juce::FlexItem(label_row).withFlex(1.0f).withMaxHeight((float) label_row_max_height));
    }
    juce::FlexBox outer;
    outer.items.add(juce::FlexItem(column).withFlex(1.0f));
    outer.performLayout(getLocalBounds().toFloat());
}
} // namespace nep_gui
