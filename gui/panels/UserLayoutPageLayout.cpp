// The user layout page's geometry: a column of the selector (or the edit tools), the grid rows
// and the snapshot selector, rebuilt on every call; the widgets are only shown and placed.
#include "gui/panels/UserLayoutPage.h"

namespace nep_gui
{
namespace
{
// With a zero basis and a grow factor of 1, the item claims a full share of the height but is
// capped at `bar_height`. What it can't use goes to the grid rows.
juce::FlexItem bar(juce::Component& c)
{
    return juce::FlexItem(c)
        .withFlex(1.0f, 1.0f, 0.0f)
        .withMaxHeight((float) CustomLayout::bar_height)
        .withMargin(juce::FlexItem::Margin(0, 0, (float) CustomLayout::bar_gap, 0));
}

// An item without a component: it takes up its share of a row so that the neighbouring cells keep
// their column width.
juce::FlexItem grow(float g)
{
    return juce::FlexItem().withFlex(g, 1.0f, 0.0f);
}
} // namespace

// Hides the widgets of both views, so that a layout pass shows just the cells it places. Without
// this, cells left over from a larger grid, the other half or the other view would stay on screen
// at their old bounds.
void CustomLayout::hide_cells()
{
    for (auto* c : m_section_controls)
        if (c != nullptr)
            c->setVisible(false);
    for (auto* a : { &app_combos, &param_combos, &display_combos })
        for (auto* c : *a)
            c->setVisible(false);
    for (auto* a : { &min_sliders, &max_sliders })
        for (auto* s : *a)
            s->setVisible(false);
}

void CustomLayout::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    // A FlexItem only points to its nested box, so `boxes` must keep the rows and cells alive
    // until `performLayout` at the end has run.
    juce::OwnedArray<juce::FlexBox> boxes;
    juce::FlexBox main;
    main.flexDirection = juce::FlexBox::Direction::column;

    if (edit_mode)
    {
        auto* tools = boxes.add(new juce::FlexBox());
        const std::pair<juce::Component*, float> tool_items[] = {
            { &cols_combo, 1.0f },  { &rows_combo, 1.0f },   { &clear_button, 2.0f },
            { &copy_button, 2.0f }, { &paste_button, 2.0f }, { &half_button, 2.0f }
        };
        for (auto& [c, g] : tool_items)
            tools->items.add(juce::FlexItem(*c)
                                 .withFlex(g, 1.0f, 0.0f)
                                 .withMargin(juce::FlexItem::Margin(
                                     0, c == &half_button ? 0.0f : (float) tool_gap, 0, 0)));
        main.items.add(juce::FlexItem(*tools)
                           .withFlex(1.0f, 1.0f, 0.0f)
                           .withMaxHeight((float) bar_height)
                           .withMargin(juce::FlexItem::Margin(0, 0, (float) bar_gap, 0)));
        // The labels are rebuilt on each edit layout because the column count may have changed.
        // They start hidden, and `add_edit_cell` shows those of the half on display.
        column_labels.clear();
        if (cols > half_columns)
            for (int c = 1; c <= cols; ++c)
            {
                auto* l = column_labels.add(new juce::Label(juce::String(c), juce::String(c)));
                l->setColour(juce::Label::textColourId, juce::Colours::white);
                l->setJustificationType(juce::Justification::centred);
                addChildComponent(l);
            }
    }
    else
    {
        for (auto* l : column_labels)
            l->setVisible(false);
        if (num_pages >= 2 && show_pages)
            main.items.add(bar(page_selector));
    }

    // Must come before `add_grid_rows`, which makes the placed cells visible again.
    hide_cells();
    add_grid_rows(main, boxes);

    if (!edit_mode && show_snapshots)
        main.items.add(bar(snapshot_selector));
    main.performLayout(getLocalBounds().toFloat());
}

void CustomLayout::add_grid_rows(juce::FlexBox& main, juce::OwnedArray<juce::FlexBox>& boxes)
{
    // A wide edit grid is shown in halves. With 8 columns and `edit_half` 1, `first` is 6 and
    // `shown` is 2. At a page width of 618 each cell is capped at (618 - 18) / 6 = 100, so those
    // two columns stay as narrow as the six of the first half.
    const bool halves = edit_mode && cols > half_columns;
    const int first = halves && edit_half != 0 ? half_columns : 0;
    const int shown = halves ? (edit_half == 0 ? half_columns : cols - half_columns) : cols;
    const int max_width = halves ? (getWidth() - half_reserve) / half_columns : -1;

    for (int r = 0; r < rows; ++r)
    {
        auto* row = boxes.add(new juce::FlexBox());
        for (int k = 0; k < shown; ++k)
        {
            const int column = first + k;
            // Cells are numbered row by row over the full column count, not over the columns
            // shown: with 8 columns, row 1, column 6 is cell 14 in either half.
            const int i = r * cols + column;
            if (edit_mode)
            {
                add_edit_cell(*row, boxes, i, column, max_width, r == 0);
                continue;
            }
            auto* c = i < m_section_controls.size() ? m_section_controls[i] : nullptr;
            const bool placed =
                dynamic_cast<Plain_Control*>(c) != nullptr || dynamic_cast<LabeledControl*>(c) != nullptr ||
                dynamic_cast<juce::Slider*>(c) != nullptr || dynamic_cast<juce::Button*>(c) != nullptr ||
                dynamic_cast<juce::ComboBox*>(c) != nullptr;
            // A `LabelNoteSlider` is made visible, but a spacer holds its column, so this layout
            // doesn't set its bounds. Null entries and controls of other classes also leave a
            // spacer.
            const bool own_place = placed && dynamic_cast<LabelNoteSlider*>(c) == nullptr;
            if (c != nullptr)
                c->setVisible(true);
            row->items.add(own_place ? juce::FlexItem(*c).withFlex(1.0f, 1.0f, 0.0f) : grow(1.0f));
        }
        main.items.add(juce::FlexItem(*row).withFlex(1.0f, 1.0f, 0.0f));
    }
}

void CustomLayout::add_edit_cell(juce::FlexBox& row, juce::OwnedArray<juce::FlexBox>& boxes, int i,
                                 int column, int max_width, bool first_row)
{
    // The grid may have more cells than edit widgets exist; such a cell becomes a spacer. The
    // parameter, display, min and max arrays share this index and must have equal lengths, since
    // only this one is checked.
    if (!juce::isPositiveAndBelow(i, param_combos.size()))
    {
        row.items.add(grow(1.0f));
        return;
    }
    auto* cell = boxes.add(new juce::FlexBox());
    cell->flexDirection = juce::FlexBox::Direction::column;
    // Shows a widget and stacks it under those added before, so the order of the calls below is
    // the order on screen.
    auto put = [&](juce::Component& c, int bottom) {
        c.setVisible(true);
        cell->items.add(juce::FlexItem(c)
                            .withFlex(1.0f, 1.0f, 0.0f)
                            .withMaxHeight((float) cell_item_height)
                            .withMargin(juce::FlexItem::Margin(0, 0, (float) bottom, 0)));
    };
    if (first_row && cols > half_columns && column_labels[column] != nullptr)
        put(*column_labels[column], cell_item_gap);
    if (multi_app && app_combos[i] != nullptr)
        put(*app_combos[i], cell_item_gap);
    // Refreshes the chooser just before it is shown, so cells outside the visible half cost
    // nothing until they appear.
    fill_items(i);
    put(*param_combos[i], cell_item_gap);
    put(*display_combos[i], cell_item_gap);
    put(*min_sliders[i], cell_slider_gap);
    put(*max_sliders[i], cell_slider_gap);

    auto item =
        juce::FlexItem(*cell)
            .withFlex(1.0f, 1.0f, 0.0f)
            .withMargin(juce::FlexItem::Margin(0, (float) cell_side_margin, 0, (float) cell_side_margin));
    // A `max_width` of -1 means the whole grid is shown and the columns share the full width.
    if (max_width > 0)
        item = item.withMaxWidth((float) max_width);
    row.items.add(item);
}
} // namespace nep_gui
