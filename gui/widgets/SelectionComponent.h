#pragma once

// A list of items shown as a grid of label cells: paged with "<<" and ">>" cells, one selected
// item or a set of them, drag painting, colour maps, captions. The multi-combo's popup and an
// embedded picker in panels.
#include "gui/widgets/MyLabel.h"

#include <optional>
#include <utility>
#include <vector>

namespace nep_gui
{
class SelectionComponent : public juce::Component, public MyLabel::Listener, public juce::DragAndDropTarget
{
public:
    struct Options
    {
        enum Direction
        {
            rows_first = 0,   // cells fill row by row
            columns_first = 1 // column by column
        };

        Direction direction = rows_first;
        int columns = -1;
        int rows = -1;
        int h_gap = 2;
        int v_gap = 1;
        int h_margin = 5;
        int v_margin = 5;
        int item_width = 100;
        int item_height = 25;
        int first_number = 1; // -1: empty cells when built without items
        int font_size = 15;
        int wrap_width = -1;
        juce::Justification justification = juce::Justification::centred;
        bool show_empty_cells = true;
        bool compact = false;
        bool disable_empty_cells = true;
        bool auto_width = true;
        bool auto_height = false;
        bool fit_width = false;
        bool fit_height = false;
        bool at_least_combo_width = false;
        bool fill_combo_items = true;
        bool unused_flag_a = true;
        bool unused_flag_b = false;
        bool multi_select = false;
        bool initial_flag = true;
        bool list_style = false;
        bool has_state = true;
        bool deselect_on_second_click = false;
        bool frame_selected = false;
        bool notify_initial = true;
        bool cells_ignore_mouse = false;
        bool right_click = false;
        bool captions = false;
        float darken_amount = 0.0f;
        juce::String font_name;
        juce::Colour selected_colour_override = juce::Colours::transparentBlack;
        juce::Component* width_reference = nullptr;
        juce::Component* bounds_reference = nullptr;
        Touch_Base::Listener* long_press_listener = nullptr;
        bool long_press_every_form = false; // the cells' long press also on the desktop form
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Index -1: the grid was dismissed. */
        virtual void selection_clicked(juce::Component* grid, int index, const juce::String& text,
                                       int modifiers) = 0;
        virtual void selection_released(juce::Component*, int, const juce::String&) {}
        virtual juce::Array<juce::Colour> get_selection_colour_map(juce::Component*) { return {}; }
    };

    /** (every item text, the shown page's first item, its number of items) -> one colour per
        cell of the page, in cell order. */
    using Colour_Map_Callback =
        std::function<juce::Array<juce::Colour>(const juce::StringArray&, int first, int count)>;
    using Click_Callback =
        std::function<void(MyLabel*, const juce::String&, int modifiers, bool double_click)>;

    static const juce::String prev_page_text;  // "<<"
    static const juce::String next_page_text;  // ">>"
    static const juce::String first_page_text; // "First"
    static const juce::String last_page_text;  // "Last"
    static constexpr int command_dismissed = 0;

    SelectionComponent();
    ~SelectionComponent() override;

    void init(int h_margin, int v_margin, int item_width, int item_height, int h_gap, int v_gap, int columns,
              int rows, const juce::StringArray& items, const juce::String& font_name, int font_size,
              Options::Direction direction, juce::Justification justification, bool show_empty_cells,
              bool compact, bool disable_empty_cells, bool multi_select, bool initial_flag, bool list_style,
              Touch_Base::Listener* long_press_listener, bool has_state, bool notify_initial,
              bool cells_ignore_mouse, bool right_click);
    void init(int columns, int rows, const Options& options, int count = -1);
    /** Builds from `options` (its columns and rows) over `items`. */
    void init(const juce::StringArray& items, const Options& options);

    bool set_items(const juce::StringArray& items, bool notify, bool remeasure,
                   const juce::String& selected_text);
    void set_selected_item_index(int index, bool notify);
    bool update_items(bool remeasure);
    juce::String update_item(int cell, bool is_cell, bool has_prev, bool has_next);
    void show_selection(bool notify, bool plain);
    void clear_selection(bool = false);
    void set_has_state(bool has);
    void refresh_colour_map(bool show);
    void set_selected(const std::vector<bool>& flags, bool = false);
    void set_font_size(int size);
    bool calc_bounds(int width, int height);
    void do_flex_layout(bool use_current_size);
    void process_drag(const juce::MouseEvent& e, bool start);

    /** The texts a grid built from a cell count shows: numbers from `first_number`, or empty
        texts when it is -1; `count` -1 takes columns x rows. */
    static juce::StringArray numbered_items(int columns, int rows, const Options& options, int count);

    /** Text `t` wrapped to lines of `width` characters (see the rule in the source). */
    static juce::String wrap_text(const juce::String& t, int width);

    /** Pages for `n` items on `m` cells: 0 when everything fits. */
    static int page_count(int n, int m);
    /** The page that shows item `i` on `m` cells. */
    static int page_of(int i, int m);
    /** Item index of cell 0 of `page` (the "<<" cell on pages after the first). */
    static int page_offset(int page, int m);

    /** The item of the cell at `position` (grid coordinates): the cell's index plus the shown
        page's first item; -1 on no cell, a paging cell or beyond the items. */
    int item_at(juce::Point<int> position) const;

    // Accessors for owners and tests.
    int get_selected_index() const { return selected_index; }
    int get_page() const { return page; }
    int get_pages() const { return pages; }
    int get_cell_count() const { return cell_count; }
    int get_width() const { return width; }
    int get_height() const { return height; }
    MyLabel* get_cell(int i) const { return cells[i]; }
    MyLabel* get_caption(int i) const { return captions[i]; }
    const juce::StringArray& get_items() const { return items; }
    const juce::StringArray& get_shown_texts() const { return shown_texts; }
    const juce::Array<bool>& get_item_flags() const { return item_flags; }
    const Options& get_options() const { return options; }
    void set_options(const Options& o) { options = o; }
    void set_auto_size(bool on) { auto_size = on; }

    void mouseDown(const juce::MouseEvent& e) override { process_drag(e, true); }
    void mouseDrag(const juce::MouseEvent& e) override { process_drag(e, false); }
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void handleCommandMessage(int id) override;
    void inputAttemptWhenModal() override;

    void label_clicked(MyLabel* label, const juce::String& text, int modifiers, bool double_click) override;
    void label_released(MyLabel* label, const juce::String& text, bool long_pressed) override;
    /** The grid is a drop target that accepts no drag source. */
    bool isInterestedInDragSource(const SourceDetails&) override { return false; }
    void itemDropped(const SourceDetails&) override {}

    juce::StringArray tooltips;
    juce::Array<juce::Colour> colour_map;
    juce::Array<bool> item_flags;
    juce::Array<bool> previous_flags;
    Listener* listener = nullptr;
    juce::Colour selected_colour{ 0xffe0e0e0u };
    juce::Colour page_button_colour{ 0xff004200u };
    juce::Colour normal_colour = juce::Colours::black;
    juce::Colour selected_cell_colour = juce::Colours::black;
    int requested_width = -1;
    int requested_height = -1;
    int measured_width = -1;
    bool inactive = true;
    Colour_Map_Callback colour_map_callback;
    Click_Callback click_callback;
    /** A grid shown beside this one whose cells take the same font (the organiser's panes). */
    juce::Component::SafePointer<SelectionComponent> font_twin;

private:
    int cell_index_of(const juce::Component* c) const;
    /** The shown page's first item and number of items, as the colour function gets them. */
    std::pair<int, int> page_span() const;
    int used_rows_or_rows() const;
    int used_columns_or_columns() const;
    void measure();
    /** A grid that wraps its texts gives every cell the largest font, at most its own and at
        least the smallest the look-and-feel draws, at which each text of the page wraps at its
        spaces into its cell; with a twin, the smaller of the two grids' fonts, to both. */
    void fit_wrapped_cells();
    /** That font for this grid alone; none when it does not wrap its texts or has no cells. */
    std::optional<juce::Font> wrapped_cells_font() const;
    void set_cells_font(const juce::Font& font);

    Options options;
    juce::OwnedArray<MyLabel> cells;
    juce::OwnedArray<MyLabel> captions;
    juce::StringArray items;
    juce::StringArray shown_texts;
    int selected_index = -1;
    int cell_count = 0;
    int pages = 0;
    int page = 0;
    int page_first = 0; // page offset
    int width = -1, height = -1;
    int measured_at_width = -1;
    int h_gap = 2, v_gap = 1, item_width = 100, item_height = 25, columns = 0, rows = 0;
    int used_columns = -1, used_rows = -1;
    int h_margin = 5, v_margin = 5;
    juce::Justification justification = juce::Justification::centred;
    int direction = 0;
    bool show_empty_cells = true, compact = false, auto_size = true, disable_empty_cells = true;
    bool multi_select = false, list_style = false, cells_ignore_mouse = false, has_state = true;
};
} // namespace nep_gui
