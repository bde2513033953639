/*
 * Shows texts as a grid of label cells, with single or multiple selection and paging when there
 * are more items than cells. The init overloads end in the long one, which builds the labels;
 * set_items and update_items then refill those same labels for each page. Item k sits in cell k -
 * page_first. Layout goes from calc_bounds to do_flex_layout, and wrapped text is fitted
 * afterwards because it needs cell bounds. Clicks and drags change selected_index or item_flags,
 * then show_selection recolours the cells and tells the listener.
 */
#include "gui/widgets/SelectionComponent.h"

#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/LookAndFeelKeys.h"
#include "gui/widgets/LookAndFeelRules.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/WidgetColours.h"

namespace nep_gui
{
namespace
{
constexpr int caption_font_height = 12;
constexpr int caption_max_height = 12;
constexpr float empty_cell_darken = 0.4f;
constexpr float caption_darken = 0.2f;
constexpr int auto_height_pad = 10;
constexpr int min_pageable_cells = 3;
constexpr int cell_margin = 1; // around each cell in the flex layout

// The value a drag paints, shared by every grid (one drag at a time).
bool drag_paint_value = true;

// A name ending in " Bold" is split into face and style, dropping five characters including the
// space. An empty name selects the default face, with the size held to at least 0.1 so that a size
// of 0 still gives a valid font.
juce::Font cell_font(const juce::String& name, int size)
{
    if (name.isNotEmpty())
    {
        const bool bold = name.endsWith(" Bold");
        const auto face = bold ? name.dropLastCharacters(5) : name;
        return juce::Font(face, (float) size, bold ? juce::Font::bold : juce::Font::plain);
    }
    return juce::Font((float) juce::jlimit(0.1f, 10000.0f, (float) size), juce::Font::plain);
}
} // namespace

// Paging cells are recognised by these texts when colouring, clicking and hit-testing, so item
// texts must not begin with either arrow pair.
const juce::String SelectionComponent::prev_page_text = "<<";
const juce::String SelectionComponent::next_page_text = ">>";
const juce::String SelectionComponent::first_page_text = "First";
const juce::String SelectionComponent::last_page_text = "Last";

SelectionComponent::SelectionComponent() = default;

SelectionComponent::~SelectionComponent()
{
    // Leaves the modal state before the component goes away, so the modal loop doesn't keep
    // waiting for it.
    if (isCurrentlyModal())
        exitModalState(0);
}

//==============================================================================
// Paging: cell 0 is "<<" on every page but the first, the last cell ">>" on every page but
// the last. Grids of fewer than three cells cannot hold both, and show one item per page.

int SelectionComponent::page_count(int n, int m)
{
    // A result of 0 means that everything fits and paging is off. Each middle page gives up two
    // cells to the arrows: 20 items in 8 cells make 20 / 6 + 1 = 4 pages.
    if (m <= 0 || n <= m)
        return 0;
    if (m < min_pageable_cells)
        return n;
    return n / (m - 2) + 1;
}

int SelectionComponent::page_of(int i, int m)
{
    if (m < min_pageable_cells)
        return juce::jmax(0, i);
    // The first page has one arrow and so holds m - 1 items; later pages advance by m - 2. With 8
    // cells, item 6 is on page 0, item 7 on page 1 and item 19 on page 1 + 12 / 6 = 3. An index of
    // -1 gives page 0.
    if (i < m - 1)
        return 0;
    return 1 + (i - (m - 1)) / (m - 2);
}

int SelectionComponent::page_offset(int p, int m)
{
    if (m < min_pageable_cells)
        return p;
    // The offset is the item index that belongs to cell 0, even where an arrow covers that cell.
    // With 8 cells, page 1 starts at 6: the arrow hides item 6, already shown on page 0, and cell
    // 1 holds item 7.
    return (m - 2) * p;
}

//==============================================================================
juce::String SelectionComponent::wrap_text(const juce::String& t, int w)
{
    // A width of -1 turns wrapping off. Other widths must be at least 1, because the loop moves
    // past an ordinary character only when the line has room for it.
    if (t.isEmpty() || w == -1)
        return t;
    juce::String out;
    int line = 0;
    const int n = t.length();
    // Trailing spaces are trimmed before the break so that they don't push centred text off its
    // middle.
    auto end_line = [&] {
        out = out.trimEnd();
        out << "\n";
        line = 0;
    };
    int i = 0;
    bool line_start = true;
    while (i < n)
    {
        const auto ch = t[i];
        if (line_start && ch == ' ' && !out.isEmpty())
        {
            ++i; // spaces at the start of a new line are dropped
            continue;
        }
        line_start = false;
        // With at least three characters on the line, a space is a place to break. Shorter
        // beginnings stay joined to what follows, as in "A B".
        if (ch == ' ' && line >= 3)
        {
            const int next = t.indexOfChar(i + 1, ' ');
            // d counts the space and the word after it. In "one two three" with width 10, " two"
            // has d = 4 and 7 places are left, so it joins the line.
            const int d = next == -1 ? n - i : next - i;
            if (d <= w - line)
            {
                out << t.substring(i, i + d);
                line += d;
                i += d;
                // The line ends after the joined word even if more would fit, so "one two three"
                // becomes "one two" and "three". At the end of the text no break is added.
                if (i < n)
                {
                    end_line();
                    line_start = true;
                }
            }
            else
            {
                end_line();
                line_start = true;
                ++i;
            }
            continue;
        }
        // A word longer than the width is cut here. The character isn't consumed, so it opens the
        // next line.
        if (line == w)
        {
            end_line();
            line_start = true;
            continue;
        }
        out << juce::String::charToString(ch);
        ++line;
        ++i;
    }
    return out;
}

//==============================================================================
void SelectionComponent::init(int hm, int vm, int iw, int ih, int hg, int vg, int cols, int rws,
                              const juce::StringArray& new_items, const juce::String& font_name,
                              int font_size, Options::Direction dir, juce::Justification just,
                              bool show_empty, bool is_compact, bool disable_empty, bool multi,
                              bool initial_flag, bool list, Touch_Base::Listener* lp, bool state,
                              bool notify_initial, bool ignore_mouse, bool right_click)
{
    h_margin = hm;
    v_margin = vm;
    item_width = iw;
    item_height = ih;
    h_gap = hg;
    v_gap = vg;
    // Negative counts become 0, which leaves a grid without cells instead of a negative cell
    // count.
    columns = juce::jmax(0, cols);
    rows = juce::jmax(0, rws);
    direction = dir;
    justification = just;
    show_empty_cells = show_empty;
    compact = is_compact;
    disable_empty_cells = disable_empty;
    multi_select = multi;
    list_style = list;
    has_state = state;
    cells_ignore_mouse = ignore_mouse;
    // Keeps the stored options in step for callers that use this overload directly.
    options.has_state = state;
    cell_count = columns * rows;

    for (int i = cells.size(); --i >= 0;)
        cells.remove(i);
    for (int i = captions.size(); --i >= 0;)
        captions.remove(i);
    // With state, the selected index survives a rebuild and set_items shows it again; without it
    // the grid starts with nothing selected.
    if (!has_state)
        selected_index = -1;

    for (int i = 0; i < cell_count; ++i)
    {
        // StringArray returns an empty string past its end, so surplus cells start blank.
        const auto t = new_items[i];
        auto* cell = cells.add(new MyLabel(t, t, has_state && !multi_select, this));
        cell->setColour(juce::Label::textColourId, juce::Colours::white);
        normal_colour = cell->getLookAndFeel().findColour(juce::PopupMenu::backgroundColourId);
        cell->setColour(juce::Label::backgroundColourId, normal_colour);
        cell->setJustificationType(justification);
        cell->setFont(cell_font(font_name, font_size));
        cell->getProperties().set(laf_keys::wrap_words, options.wrap_width != -1);
        cell->right_click_active = right_click;
        addAndMakeVisible(cell);
        if (cells_ignore_mouse)
            cell->setInterceptsMouseClicks(false, false);
        // Long presses are switched on for touch devices, or everywhere if the option asks for it,
        // and only when there is a listener to receive them.
        if ((is_touch_form() || options.long_press_every_form) && lp != nullptr)
        {
            cell->long_press_enabled = true;
            cell->long_press_listener = lp;
            cell->long_press_every_form = options.long_press_every_form;
        }
        if (options.captions)
        {
            auto* caption = captions.add(new MyLabel("label", "label", false, nullptr));
            caption->setFont(juce::Font((float) caption_font_height, juce::Font::plain));
            addAndMakeVisible(caption);
        }
    }
    if (multi_select)
        for (int i = 0, count = list_style ? new_items.size() : cell_count; i < count; ++i)
            item_flags.add(initial_flag);

    // Needs the cells built above, since filling the items writes into them. The result says
    // whether a layout has already been done, which decides if the last step below is needed.
    bool laid_out = set_items(new_items, notify_initial, false, {});
    if (!compact)
        laid_out = calc_bounds(requested_width, requested_height) || laid_out;
    if (!laid_out)
        do_flex_layout(true);
}

void SelectionComponent::init(int cols, int rws, const Options& o, int count)
{
    // Stored first because the long init reads captions, wrap width and long-press settings from
    // the member instead of from its arguments.
    options = o;
    auto_size = o.auto_width ? true : o.auto_height;
    const auto texts = numbered_items(cols, rws, o, count);
    init(o.h_margin, o.v_margin, o.item_width, o.item_height, o.h_gap, o.v_gap, cols, rws, texts, o.font_name,
         o.font_size, o.direction, o.justification, o.show_empty_cells, o.compact, o.disable_empty_cells,
         o.multi_select, o.initial_flag, o.list_style, o.long_press_listener, o.has_state, o.notify_initial,
         o.cells_ignore_mouse, o.right_click);
}

// A count of -1 fills the grid exactly. A 4 by 2 grid with first_number 1 gets "1" to "8"; a
// first_number of -1 gives the same number of blank texts.
juce::StringArray SelectionComponent::numbered_items(int cols, int rws, const Options& o, int count)
{
    const int n = count != -1 ? count : cols * rws;
    juce::StringArray texts;
    for (int i = 0; i < n; ++i)
        texts.add(o.first_number != -1 ? juce::String(o.first_number + i) : juce::String());
    return texts;
}

void SelectionComponent::init(const juce::StringArray& new_items, const Options& o)
{
    options = o;
    auto_size = o.auto_width ? true : o.auto_height;
    init(o.h_margin, o.v_margin, o.item_width, o.item_height, o.h_gap, o.v_gap, o.columns, o.rows, new_items,
         o.font_name, o.font_size, o.direction, o.justification, o.show_empty_cells, o.compact,
         o.disable_empty_cells, o.multi_select, o.initial_flag, o.list_style, o.long_press_listener,
         o.has_state, o.notify_initial, o.cells_ignore_mouse, o.right_click);
}

//==============================================================================
bool SelectionComponent::set_items(const juce::StringArray& new_items, bool notify, bool remeasure,
                                   const juce::String& selected_text)
{
    const int n = new_items.size(), m = cell_count;
    if (compact)
    {
        // A compact grid shrinks to what the items need. Five items in 4 columns use all 4 columns
        // and (5 - 1) / 4 + 1 = 2 rows; three items use 3 columns and 1 row. Filling by columns
        // works the same way with the roles exchanged.
        if (direction == Options::rows_first)
        {
            used_columns = n <= columns ? n : columns;
            used_rows = n <= columns ? 1 : (n - 1) / juce::jmax(1, columns) + 1;
        }
        else
        {
            used_rows = n <= rows ? n : rows;
            used_columns = n <= rows ? 1 : (n - 1) / juce::jmax(1, rows) + 1;
        }
        // More items than cells would ask for more rows than exist, so the used size is capped at
        // the grid and paging covers the rest.
        used_columns = juce::jmin(used_columns, columns);
        used_rows = juce::jmin(used_rows, rows);
    }
    // New items start at the first page. With paging on, page_first is left to update_items, which
    // derives it from the page.
    pages = page_count(n, m);
    if (pages > 0)
        page = 0;
    else
        page_first = 0;
    items = new_items;
    if (multi_select)
    {
        item_flags.clearQuick();
        for (int i = 0; i < n; ++i)
            item_flags.add(false);
    }
    // A given text is looked up by its first match, and one that isn't found gives -1. Without a
    // text the previous index is kept.
    if (n > 0 && has_state)
        set_selected_item_index(selected_text.isNotEmpty() ? items.indexOf(selected_text) : selected_index,
                                notify);
    return update_items(remeasure);
}

void SelectionComponent::set_selected_item_index(int index, bool notify)
{
    if (multi_select)
    {
        // A programmatic selection in multiple mode replaces all flags by at most one.
        for (auto& f : item_flags)
            f = false;
        if (index >= 0)
        {
            if (index < item_flags.size())
                item_flags.set(index, true);
            else
                item_flags.add(true);
        }
    }
    selected_index = index;
    if (pages > 0)
    {
        // An item on another page first needs that page: update_items refills the cells, and shows
        // the selection itself when the grid has state. The page is clamped, so an index past the
        // end can't lead beyond the last page.
        const int p = page_of(index, cell_count);
        if (p == page)
            show_selection(notify, false);
        else
        {
            page = juce::jlimit(0, juce::jmax(0, pages - 1), p);
            update_items(false);
        }
    }
    else
        show_selection(notify, false);
}

bool SelectionComponent::update_items(bool remeasure)
{
    const int m = cell_count, n = items.size();
    bool has_prev = false, has_next = false;
    if (pages > 0)
    {
        page_first = page_offset(page, m);
        // Grids under three cells have no room for arrows, so neither flag is set for them.
        if (m >= min_pageable_cells)
        {
            has_prev = page != 0;
            has_next = page < pages - 1;
        }
    }
    // These are the full item texts, before captions are split off or lines wrapped, because
    // show_selection compares them with `items`. They must be refreshed before it runs.
    shown_texts.clearQuick();
    for (int i = 0; i < m; ++i)
    {
        shown_texts.add(update_item(i, true, has_prev, has_next));
        if (options.captions)
            update_item(i, false, has_prev, has_next);
    }

    if (colour_map_callback)
    {
        const auto [first, count] = page_span();
        colour_map = colour_map_callback(items, first, count);
    }

    // Automatic sizes are measured while the width is unset or differs from the one last measured,
    // so paging at a steady width doesn't repeat the work.
    if (auto_size && (options.auto_width || options.auto_height) &&
        (width == -1 || width != measured_at_width))
    {
        const int old_w = item_width, old_h = item_height;
        if (remeasure)
            measured_at_width = width;
        measure();
        // Lays out again only if measuring changed a cell size. resized() doesn't come back to
        // this method, so there is no loop.
        if (remeasure && (old_w != item_width || old_h != item_height))
            resized();
    }

    if (n > 0 && has_state)
        show_selection(false, false);
    // The texts may have changed, so fonts are refitted even if no new layout follows.
    fit_wrapped_cells();
    if (!remeasure || compact)
        return calc_bounds(requested_width, requested_height);
    return false;
}

std::optional<juce::Font> SelectionComponent::wrapped_cells_font() const
{
    // Before the first layout the cells have no width to fit into, so there is no answer yet and
    // the fonts are left as they are.
    if (options.wrap_width == -1 || cells.isEmpty() || cells[0]->getWidth() <= 0)
        return std::nullopt;
    const auto base = cell_font(options.font_name, options.font_size);
    auto fits_at = [&](const juce::Font& font) {
        for (auto* cell : cells)
        {
            const auto text = cell->getText();
            if (!cell->isVisible() || text.isEmpty())
                continue;
            const auto fit = TonvaneLookAndFeel::label_text_fit(*cell, text, font);
            // A font fails if the label would have to shrink it or if the wrapped lines don't fit
            // in the cell's area; one failing cell rejects it for the grid.
            if (fit.font.getHeight() < font.getHeight() || !laf_rules::lines_fit(font, fit.text, fit.area))
                return false;
        }
        return true;
    };
    auto font = base;
    // Goes down in half-point steps, such as 14, 13.5, 13, until all visible texts fit. At the
    // smallest height it stops whether they fit or not.
    while (font.getHeight() > laf_rules::smallest_font_height && !fits_at(font))
        font = base.withHeight(juce::jmax(laf_rules::smallest_font_height, font.getHeight() - 0.5f));
    return font;
}

void SelectionComponent::set_cells_font(const juce::Font& font)
{
    for (auto* cell : cells)
        if (cell->getFont() != font)
            cell->setFont(font);
}

void SelectionComponent::fit_wrapped_cells()
{
    auto font = wrapped_cells_font();
    if (!font)
        return;
    // A grid shown beside this one as its twin takes the same font: the smaller of the two.
    auto* twin = font_twin.getComponent();
    // A twin that can't be measured yet gives no font and isn't touched.
    const auto twins = twin != nullptr ? twin->wrapped_cells_font() : std::nullopt;
    if (twins && twins->getHeight() < font->getHeight())
        font = twins;
    set_cells_font(*font);
    // Sets the twin's font directly instead of calling its fit_wrapped_cells, which could call
    // back into this grid.
    if (twins)
        twin->set_cells_font(*font);
}

void SelectionComponent::measure()
{
    // A cell's text sits inside the label's border and the cell's margin in the flex layout.
    int widest = -1, font_height = -1;
    // Only as many items as there are cells are measured, each with its cell's font, so texts on
    // later pages don't count.
    for (int i = 0; i < items.size() && i < cells.size(); ++i)
    {
        if (items[i].isEmpty())
            continue;
        const auto font = cells[i]->getFont();
        const auto border = cells[i]->getBorderSize();
        widest = juce::jmax(widest, (int) std::ceil(font.getStringWidthFloat(items[i])) + border.getLeftAndRight() +
                                        2 * cell_margin);
        font_height = (int) std::ceil(font.getHeight());
    }
    if (options.auto_width)
    {
        if (widest != item_width)
        {
            item_width = widest;
            measured_width = widest;
        }
        // A wider reference component stretches the cells to its own width; a narrower one doesn't
        // shrink them.
        if (options.fit_width && options.bounds_reference != nullptr &&
            options.bounds_reference->getWidth() > widest)
            item_width = options.bounds_reference->getWidth();
    }
    // The height only grows: a font 15 high asks for 15 + 10 = 25, and an item_height already
    // above that stays.
    if (options.auto_height)
        item_height = juce::jmax(item_height, font_height + auto_height_pad);
}

juce::String SelectionComponent::update_item(int i, bool is_cell, bool has_prev, bool has_next)
{
    auto* label = is_cell ? cells[i] : captions[i];
    if (label == nullptr)
        return {};
    const int m = cell_count, n = items.size();
    // A paged grid of one or two cells shows its single item in cell 0 and leaves the other blank.
    const bool small_grid = m < min_pageable_cells && pages > 0;
    bool visible = (i < n || show_empty_cells);
    if (compact)
        visible = visible && used_columns > 0 && i / used_columns < used_rows;
    // Hidden cells return an empty text, which keeps them from matching the selection, and the
    // layout skips them.
    if (!visible)
    {
        label->setVisible(false);
        return {};
    }
    const int k = page_first + i;
    juce::String t = small_grid && i > 0 ? juce::String() : items[k];
    // Kept before the caption split and wrapping, because this unchanged text is what the
    // selection is matched against.
    const auto item_text = t;
    juce::String caption_text;
    if (options.captions)
    {
        // The first colon divides the text: "Mode: Fast" gives the caption "Mode" and the cell
        // text "Fast". Without a colon the whole text stays in the cell.
        const int colon = t.indexOfChar(':');
        if (colon >= 0)
        {
            caption_text = t.substring(0, colon).trim();
            t = t.substring(colon + 1).trim();
        }
    }
    if (t.isNotEmpty() && options.wrap_width != -1)
        t = wrap_text(t, options.wrap_width);

    if (is_cell)
    {
        auto tooltip = tooltips[k];
        auto just = justification;
        if (i == 0 && has_prev)
        {
            // `page` counts from 0, so it equals the previous page's number counted from 1: on the
            // third of 4 pages this reads "<< 2/4". With Shift the cell offers the jump to the
            // first page.
            t = prev_page_text + " " + juce::String(page) + "/" + juce::String(pages);
            label->modifier_texts[MyLabel::shift] = first_page_text;
            label->modifier_colours[MyLabel::shift] = juce::Colours::transparentBlack;
            just = juce::Justification::centred;
            tooltip = {};
        }
        else if (i == m - 1 && has_next)
        {
            // Two more than the zero-based page is the next page counted from 1: the first of 4
            // pages shows ">> 2/4".
            t = next_page_text + " " + juce::String(page + 2) + "/" + juce::String(pages);
            label->modifier_texts[MyLabel::shift] = last_page_text;
            label->modifier_colours[MyLabel::shift] = juce::Colours::transparentBlack;
            just = juce::Justification::centred;
            tooltip = {};
        }
        else
            label->modifier_texts[MyLabel::shift] = {};
        label->setJustificationType(just);
        label->setText(t, juce::dontSendNotification);
        label->setTooltip(tooltip);
        label->setEnabled(!(disable_empty_cells && t.isEmpty()));
    }
    else
    {
        label->setJustificationType(juce::Justification::centredLeft);
        // An arrow covers an item of another page, and that item's caption must not appear above
        // it.
        const bool page_cell = (i == 0 && has_prev) || (i == m - 1 && has_next);
        label->setText(page_cell ? juce::String() : caption_text, juce::dontSendNotification);
    }
    label->setVisible(true);
    return is_cell ? item_text : juce::String();
}

//==============================================================================
void SelectionComponent::show_selection(bool notify, bool plain)
{
    // With `plain` set, a single-selection grid is painted as if nothing were selected while
    // selected_index is still intact, so callers can unlight the cell and then report it.
    const auto sel_default = selected_colour;
    const auto selected_text = items[selected_index];
    for (int i = 0; i < cells.size(); ++i)
    {
        auto* cell = cells[i];
        auto sel = sel_default, base = normal_colour;
        juce::Colour colour;
        bool selected = false;
        const auto map_entry = i < colour_map.size() ? colour_map[i] : juce::Colours::transparentBlack;
        // A transparent entry means that the cell has no colour of its own and uses the normal
        // ones.
        const bool mapped = map_entry != juce::Colours::transparentBlack && !map_entry.isTransparent();
        if (multi_select)
        {
            const int k = page_first + i;
            if (k >= item_flags.size())
                break;
            const bool f = item_flags[k];
            const auto text = cell->getText();
            if (text.startsWith(prev_page_text) || text.startsWith(next_page_text))
                colour = page_button_colour;
            else if (list_style && mapped)
                colour = f ? sel : map_entry;
            else
                colour = f ? sel : base;
            selected = f;
        }
        else
        {
            // A coloured cell shows a darkened form of its colour at rest and the full colour when
            // selected, unless an override is set.
            if (mapped)
            {
                base = darken_by(map_entry, options.darken_amount);
                sel = options.selected_colour_override.isTransparent() ? map_entry
                                                                       : options.selected_colour_override;
            }
            // Comparing the index as well as the text keeps duplicates apart: of two items with
            // the same text, only the chosen one lights up. An empty text isn't shown as selected.
            selected = !plain && selected_text.isNotEmpty() && shown_texts[i] == selected_text &&
                       page_first + i == selected_index;
            colour = selected ? sel : base;
            const auto text = cell->getText();
            if (text.startsWith(prev_page_text) || text.startsWith(next_page_text))
                colour = page_button_colour;
        }
        // Applied after the state colour is chosen, so disabled blanks are dimmed whatever colour
        // they had.
        if (disable_empty_cells && cell->getText().isEmpty())
            colour = darken_by(colour, empty_cell_darken);
        if (selected)
        {
            selected_cell_colour = base;
            cell->hover_colour = sel;
            if (options.captions && i < captions.size())
                captions[i]->hover_colour = darken_by(sel, caption_darken);
        }
        if (options.frame_selected)
            cell->frame = selected;
        cell->normal_colours[0] = colour;
        // Equal hover and resting colours mean that these cells don't change under the mouse.
        if (multi_select || plain)
            cell->hover_colour = colour;
        cell->set_background(cell->normal_colours[cell->colour_index & 1]);
        if (options.captions && i < captions.size())
        {
            const auto c = darken_by(colour, caption_darken);
            captions[i]->normal_colours[0] = c;
            if (multi_select || plain)
                captions[i]->hover_colour = c;
            captions[i]->set_background(c);
        }
    }
    // Told last, when the cells already show the new state. An inactive grid or an index of -1
    // stays silent.
    if (notify && !inactive && listener != nullptr && selected_index != -1)
        listener->selection_clicked(this, selected_index, items[selected_index],
                                    juce::ModifierKeys::getCurrentModifiers().getRawFlags());
}

void SelectionComponent::clear_selection(bool)
{
    // The index is reset last because the listener still has to be told which item was released.
    show_selection(false, true);
    if (listener != nullptr && selected_index != -1)
        listener->selection_released(this, selected_index, items[selected_index]);
    selected_index = -1;
}

void SelectionComponent::set_has_state(bool has)
{
    has_state = has;
    options.has_state = has;
    for (auto* c : cells)
    {
        c->highlight_requested = has;
        c->highlight_active = has;
    }
    // A grid without state can't keep a selection, so a current one is released on the switch.
    if (!has)
        clear_selection();
}

std::pair<int, int> SelectionComponent::page_span() const
{
    const int m = cell_count, n = items.size();
    if (pages > 0 && m >= min_pageable_cells)
    {
        // Counts real items and leaves out the arrow cells. With 8 cells and 20 items, page 0
        // covers 0 to 6, page 1 starts at 7 with 6 items, and page 3 starts at 7 + 2 * 6 = 19 with
        // just 1.
        const int first = page == 0 ? 0 : (m - 1) + (page - 1) * (m - 2);
        const int end = page == 0 ? m - 1 : first + m - 2;
        return { first, juce::jmin(n, end) - first };
    }
    if (pages > 0)
        return { page, juce::jmin(n, page + 1) - page };
    return { 0, n };
}

// Fetches new colours for the current page without refilling texts or laying out again.
void SelectionComponent::refresh_colour_map(bool show)
{
    if (colour_map_callback)
    {
        const auto [first, count] = page_span();
        colour_map = colour_map_callback(items, first, count);
    }
    if (show)
        show_selection(false, false);
}

void SelectionComponent::set_selected(const std::vector<bool>& flags, bool)
{
    item_flags.clearQuick();
    for (bool f : flags)
        item_flags.add(f);
    // Recolours without notifying, so flags set from outside don't come back as a user's choice.
    show_selection(false, false);
}

void SelectionComponent::set_font_size(int size)
{
    for (auto* c : cells)
        c->setFont(juce::Font(juce::jlimit(0.1f, 10000.0f, (float) size), juce::Font::plain));
    // New glyph sizes change what the items need, so an automatically sized grid goes through its
    // items again.
    if (auto_size)
        set_items(items, true, true, {});
}

//==============================================================================
int SelectionComponent::used_columns_or_columns() const
{
    // A negative used count means that it hasn't been worked out yet, so the full grid size
    // applies.
    return compact && used_columns >= 0 ? used_columns : columns;
}

int SelectionComponent::used_rows_or_rows() const
{
    return compact && used_rows >= 0 ? used_rows : rows;
}

bool SelectionComponent::calc_bounds(int w_limit, int h_limit)
{
    const int cols = used_columns_or_columns(), rws = used_rows_or_rows();
    // Four columns of 60 with a gap of 2 and a margin of 3 need 240 + 6 + 6 = 252 pixels.
    int w = item_width * cols + juce::jmax(0, cols - 1) * h_gap + 2 * h_margin;
    auto fit = [](int r, int limit) { return r == 0 ? 0 : (limit == -1 ? r : juce::jmin(limit, r)); };
    // A reference component takes priority over the parent, and either one replaces the natural
    // width. A limit of -1 means no limit.
    if (options.fit_width && options.bounds_reference != nullptr)
        w = fit(options.bounds_reference->getWidth(), w_limit);
    else if (options.fit_width && getParentComponent() != nullptr && getParentWidth() != 0)
        w = fit(getParentWidth(), w_limit);
    else if (w != 0 && w_limit != -1)
        w = juce::jmin(w, w_limit);
    if (options.at_least_combo_width && options.width_reference != nullptr)
    {
        // Each column becomes at least as wide as the combo's box, without a label on its left:
        // 120 wide with a label of 40 and 2 columns gives 160. This comes after the limit, so it
        // may exceed it.
        int r = options.width_reference->getWidth();
        if (auto* mc = dynamic_cast<MultiCombo*>(options.width_reference))
            if (mc->has_label() && mc->is_label_left())
                r -= mc->label_width;
        w = juce::jmax(w, r * cols);
    }
    int h = item_height * rws + juce::jmax(0, rws - 1) * v_gap + 2 * v_margin;
    if (options.fit_height && options.bounds_reference != nullptr)
        h = options.bounds_reference->getHeight();
    else if (options.fit_height && getParentComponent() != nullptr && getParentHeight() != 0)
        h = getParentHeight();
    if (h_limit != -1)
        h = juce::jmin(h, h_limit);
    // A size of 0 means unknown here, so the last known one is kept.
    if (w != 0)
        width = w;
    if (h != 0)
        height = h;
    // The return value tells the caller whether the cells have been laid out here; on false it has
    // to do that itself.
    if (auto_size || compact)
    {
        do_flex_layout(false);
        return true;
    }
    return false;
}

void SelectionComponent::do_flex_layout(bool use_current_size)
{
    // The component's real size replaces the computed one, except for a dimension that is still 0.
    if (use_current_size)
    {
        if (getWidth() != 0)
            width = getWidth();
        if (getHeight() != 0)
            height = getHeight();
    }
    // At least 1, because both are used as divisors below.
    const int C = juce::jmax(1, used_columns_or_columns());
    const int grid_rows = juce::jmax(1, used_rows_or_rows());
    const bool with_captions = options.captions && direction == Options::rows_first;
    // Captions get rows of their own: grid row 1 puts its captions in box 2 and its cells in box
    // 3.
    const int R = with_captions ? grid_rows * 2 : grid_rows;

    // Created at full size, since the flex items below keep pointers to these boxes and the vector
    // must not move them.
    std::vector<juce::FlexBox> row_boxes((size_t) R);
    for (auto& b : row_boxes)
        b.flexDirection = juce::FlexBox::Direction::row;
    auto cell_item = [&](juce::Component& c) {
        juce::FlexItem item(c);
        item.flexGrow = 1.0f;
        item.flexShrink = 1.0f;
        item.flexBasis = 0.0f;
        item.margin = with_captions ? juce::FlexItem::Margin(0, (float) cell_margin, 0, (float) cell_margin)
                                    : juce::FlexItem::Margin((float) cell_margin);
        return item;
    };
    for (int k = 0; k < cells.size(); ++k)
    {
        if (!cells[k]->isVisible())
            continue;
        // By rows with 4 columns, cell 5 goes to row 5 / 4 = 1; by columns with 3 rows it goes to
        // row 5 % 3 = 2.
        int row = direction == Options::rows_first ? k / C : k % grid_rows;
        if (with_captions)
        {
            if (row * 2 + 1 >= R)
                continue;
            row_boxes[(size_t) (row * 2)].items.add(cell_item(*captions[k]));
            row_boxes[(size_t) (row * 2 + 1)].items.add(cell_item(*cells[k]));
        }
        else if (row < R)
            row_boxes[(size_t) row].items.add(cell_item(*cells[k]));
    }
    juce::FlexBox outer;
    outer.flexDirection = juce::FlexBox::Direction::column;
    for (int r = 0; r < R; ++r)
    {
        juce::FlexItem item(row_boxes[(size_t) r]);
        item.flexGrow = 1.0f;
        item.flexShrink = 1.0f;
        item.flexBasis = 0.0f;
        if (with_captions && r % 2 == 0)
        {
            // Caption rows stop growing at this height, so spare space goes to the cells.
            item.maxHeight = (float) caption_max_height;
            item.margin = juce::FlexItem::Margin(1, 0, 0, 0);
        }
        outer.items.add(item);
    }
    // Leaves one pixel on each side for the frame drawn in paint(): a width of 100 gives the cells
    // 98.
    outer.performLayout(juce::Rectangle<int>(1, 1, juce::jmax(0, width - 2), juce::jmax(0, height - 2)));
    fit_wrapped_cells();
}

void SelectionComponent::resized()
{
    // calc_bounds lays out automatic and compact grids from the computed size; the others follow
    // the component's actual size.
    if (!calc_bounds(requested_width, requested_height))
        do_flex_layout(true);
}

void SelectionComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
    g.setColour(juce::Colours::white);
    g.drawRect(getLocalBounds(), 1);
}

bool SelectionComponent::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        // Escape takes the same way out as a click outside a modal grid.
        inputAttemptWhenModal();
        return true;
    }
    return false;
}

void SelectionComponent::inputAttemptWhenModal()
{
    // Posted rather than handled at once, so the listener is told after the current input event
    // has been dealt with and may then remove the grid.
    postCommandMessage(command_dismissed);
}

void SelectionComponent::handleCommandMessage(int id)
{
    // An index of -1 with an empty text tells the listener that the grid was dismissed without a
    // choice.
    if (id == command_dismissed && listener != nullptr)
        listener->selection_clicked(this, -1, {}, juce::ModifierKeys::getCurrentModifiers().getRawFlags());
}

//==============================================================================
int SelectionComponent::cell_index_of(const juce::Component* c) const
{
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i] == c)
            return i;
    return -1;
}

void SelectionComponent::label_clicked(MyLabel* label, const juce::String& t, int modifiers,
                                       bool double_click)
{
    const juce::ModifierKeys mods(modifiers);
    const bool page_cell = t.startsWith(prev_page_text) || t.startsWith(next_page_text) ||
                           t == first_page_text || t == last_page_text;
    // A click on an arrow changes the page and leaves the selection alone. The first and last page
    // texts are the Shift texts given to the arrow cells in update_item.
    if (page_cell && pages > 0)
    {
        if (t.startsWith(prev_page_text))
            page = juce::jmax(0, page - 1);
        else if (t.startsWith(next_page_text))
            page = juce::jmin(pages - 1, page + 1);
        else if (t == first_page_text)
            page = 0;
        else
            page = pages - 1;
        update_items(false);
    }
    else if (const int i = cell_index_of(label); i >= 0)
    {
        const int k = page_first + i;
        if (multi_select)
        {
            // A right click in a list asks about the clicked item and keeps the selection.
            if (list_style && mods.isRightButtonDown())
            {
                if (!inactive && listener != nullptr && k < items.size())
                    listener->selection_clicked(this, k, items[k], modifiers);
                return;
            }
            // Clicking an already selected list item changes nothing and returns before the click
            // callback.
            if (list_style && k < item_flags.size() && item_flags[k])
                return;
            // Flags are padded up to the clicked item so that the accesses below stay within the
            // array.
            while (item_flags.size() <= k)
                item_flags.add(false);
            if (list_style && !mods.isCommandDown())
            {
                // Shift adds the whole stretch from the last clicked item: with item 2 clicked
                // before, a click on 5 turns on 2 to 5. Flags outside the stretch stay as they
                // are.
                if (mods.isShiftDown() && selected_index >= 0)
                {
                    for (int j = juce::jmin(selected_index, k); j <= juce::jmax(selected_index, k); ++j)
                        item_flags.set(j, true);
                }
                else
                {
                    // The flags are saved before a plain click replaces them by the single clicked
                    // item.
                    previous_flags = item_flags;
                    for (int j = 0; j < items.size(); ++j)
                        item_flags.set(j, false);
                    item_flags.set(k, true);
                }
                // The clicked item becomes the starting point of the next Shift click.
                selected_index = k;
            }
            else
            {
                selected_index = k;
                item_flags.set(k, !item_flags[k]);
            }
            show_selection(true, false);
        }
        else if (options.deselect_on_second_click && k == selected_index)
            clear_selection();
        else
        {
            selected_index = k;
            show_selection(true, false);
        }
    }
    // Runs for arrows as well as items, after the grid has updated itself.
    if (click_callback)
        click_callback(label, t, modifiers, double_click);
}

// Takes a position relative to the grid. Arrows, blank cells past the last item and places outside
// the cells give -1.
int SelectionComponent::item_at(juce::Point<int> position) const
{
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i]->getBounds().contains(position))
        {
            const auto t = cells[i]->getText();
            if (t.startsWith(prev_page_text) || t.startsWith(next_page_text))
                return -1;
            const int k = page_first + i;
            return k < items.size() ? k : -1;
        }
    return -1;
}

void SelectionComponent::label_released(MyLabel*, const juce::String&, bool long_pressed)
{
    // With state the selection outlasts the press, so the release is only reported, and not after
    // a long press.
    if (inactive || has_state)
    {
        if (listener != nullptr && !long_pressed)
            listener->selection_released(this, selected_index, items[selected_index]);
        return;
    }
    if (listener != nullptr && selected_index != -1)
    {
        // Without state the cell is lit only while pressed: it is unlit first, then reported, and
        // the index is forgotten last because the report needs it.
        show_selection(false, true);
        listener->selection_released(this, selected_index, items[selected_index]);
        selected_index = -1;
    }
}

void SelectionComponent::process_drag(const juce::MouseEvent& e, bool start)
{
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return;
    // Drag painting is for grids whose cells let the mouse through; otherwise the labels handle
    // the clicks themselves.
    if (!cells_ignore_mouse)
        return;
    // The event may come from another component, so its position is converted to this grid's
    // coordinates before cells are tested.
    const auto pos = e.getEventRelativeTo(this).getPosition();
    int i = -1;
    for (int j = 0; j < cells.size(); ++j)
        if (cells[j]->getBounds().contains(pos))
            i = j;
    if (i < 0)
        return;
    const int k = page_first + i;
    // The first cell decides the whole stroke: starting on a cell that is off turns on the cells
    // passed over, and starting on one that is on turns them off.
    if (start)
        drag_paint_value = k < item_flags.size() ? !item_flags[k] : true;
    while (item_flags.size() <= k)
        item_flags.add(false);
    item_flags.set(k, drag_paint_value);
    selected_index = k;
    // The listener is told for each drag event over a cell, also when the flag already had the
    // painted value.
    show_selection(true, false);
}
} // namespace nep_gui
