#pragma once

// The patch browser's rules as plain functions: the Internal listing with its counts, the
// filter items and what a choice writes into the pane's filter, the four cell colourings, the
// colour lists of categories and genres, which controls show, and the panel's and the pane's
// layouts. The panel and its panes gather their state, ask these, and apply the answers.
#include "gui/patches/PresetBrowserSelectionComponent.h"

#include <functional>
#include <optional>
#include <vector>

namespace nep_gui::browser_rules
{
using ViewMode = PresetBrowserSelectionComponent::ViewMode;

//==============================================================================================
// Colour modes of a pane.

enum Colour_Mode : int
{
    colour_none = 1,
    colour_location = 2,
    colour_state = 3,
    colour_category = 4,
    colour_genre = 5
};

/** What the cell colours of `mode` mean, for the "Colour" filter's tip; empty for no colours. */
juce::String colour_legend(int mode);

/** The colour mode that follows a view: state for Internal and User, location for External,
    none for Files. */
int default_colour_mode(ViewMode view);
/** A pane's mode combo switched to `view`: location and state swap with the view, any other
    mode stays. */
int colour_mode_after_view_change(int mode, ViewMode view);
/** The panel's "Colour" filter at `index` ("[Default]", "None", "Category", "Genre") for a pane
    showing `view`. */
int colour_mode_for_item(int index, ViewMode view);

//==============================================================================================
// Filter items and what a choice writes into the left pane.

extern const juce::StringArray rating_item_names; // "[All]", "*****" ... "*", "[None]", "[Rated]"
extern const juce::StringArray colour_item_names; // "[Default]", "None", "Category", "Genre"
extern const juce::String all_item;               // "[All]"

/** "[All]", then each name followed by " (" + its count + ")"; 0 where `counts` is short. */
juce::StringArray counted_items(const juce::StringArray& names, const std::vector<int>& counts);
/** A custom field's value names, each after the first with its count (counts[i - 1]). */
juce::StringArray custom_field_items(const juce::StringArray& values, const std::vector<int>& counts);
/** The rating filter's items with the counts of the six rating entries (entry r + 1 holds
    rating r, -1 ... 4); "[Rated]" counts every rated patch. */
juce::StringArray rating_items(const std::vector<int>& rating_counts);
/** The rating a choice of the rating filter writes: -3 for "[All]" or no choice, -1 for
    "[None]", -2 for "[Rated]", 4 ... 0 for five stars down to one. */
int rating_for_item(int index);
/** The text a rebuilt list keeps selected: its item `selected`, empty when that is outside. */
juce::String kept_selection(const juce::StringArray& items, int selected);

//==============================================================================================
// The Internal listing.

/** What the listing reads of one custom field of the database. */
struct Custom_Field
{
    int values = 0;  // entries of the field's value list ("[All]" included)
    int minimum = 0; // the value that the field's first value name stands for
    int params = 0;
};

/** What the listing reads of one patch. */
struct Patch_Facts
{
    juce::String plain_name;
    juce::String listed_text; // location, ": ", name
    int category = -1;
    int genre = -1;
    int rating = -1;
    /** Per custom field, per parameter: the patch's value and whether the clauses hold. */
    std::vector<std::vector<std::pair<int, bool>>> custom;
};

struct Internal_Filter
{
    int first_slot = 0;
    int end_slot = 0; // one past the range
    int category = -1;
    int genre = -1;
    int rating = -3;
    juce::String search;
    /** Per custom field: its selection (0: all); empty: no custom-field test. */
    std::vector<int> custom_selections;
};

struct Listing
{
    std::vector<int> slots;
    juce::StringArray texts;
    std::vector<int> category_counts, genre_counts;
    std::vector<int> rating_counts; // six entries: rating r at r + 1
    std::vector<std::vector<int>> custom_counts;
};

/** Category and genre values that size the count lists: 0 to 127. */
constexpr int max_counted_value = 127;

/** The slot range of bank `bank` (-1: every slot of `size`). */
std::pair<int, int> slot_range(int bank, int size, int max_size, int banks);

/** Lists the `count` patches that `facts` describes in slot order and counts every one of them,
    listed or not. */
Listing list_internal(int count, const std::function<Patch_Facts(int slot)>& facts,
                      const Internal_Filter& filter, const std::vector<Custom_Field>& fields);

//==============================================================================================
// Cells.

/** The grid's columns: doubled for the left pane in full screen while the bank filter shows
    "[All]". */
int grid_columns(int columns, bool right_pane, bool full_screen, bool all_banks);

namespace cell_colours
{
constexpr juce::uint32 empty_slot = 0xFF202020;
constexpr juce::uint32 init_slot = 0xFFB8B8B8;
constexpr juce::uint32 duplicate = 0xFF6F4F4F;
constexpr const char* duplicate_mark = "[DUPL]";
constexpr const char* empty_name = "[Empty]";
constexpr const char* init_name = ": Init";
/** Dark slate grey with red, green and blue each x 0.625. */
juce::Colour named_slot();
} // namespace cell_colours

/** The colours of the page of `count` items from `start`, each from that item's own text and
    data; a page after the first starts with the back cell's transparent black. */
juce::Array<juce::Colour> location_colours(const juce::StringArray& texts, int start, int count,
                                           const std::vector<bool>& in_synth, juce::Colour combo_background,
                                           juce::Colour accent);
juce::Array<juce::Colour> state_colours(const juce::StringArray& texts, int start, int count,
                                        const std::vector<bool>& duplicate_items);
/** By category or genre: `value(item)` gives the item's value (-1: none); entry value + 1 of
    `list` is its colour. */
juce::Array<juce::Colour> attribute_colours(const juce::StringArray& texts, int start, int count,
                                            const std::function<int(int item)>& value,
                                            const juce::Array<juce::Colour>& list);

//==============================================================================================
// Category and genre colours.

constexpr int default_colour_count = 20;
constexpr const char* category_colours_setting = "category_cols";
constexpr const char* genre_colours_setting = "genre_cols";

/** Entry 0 transparent, then purple, blue, green, red, yellow and dark orange in three shades,
    and teal. */
const juce::Array<juce::Colour>& default_colours();
/** One colour per "," token: its leading number's low 32 bits; a token without a number is
    transparent black. An empty text holds none. */
juce::Array<juce::Colour> parse_colours(const juce::String& text);
/** Unsigned decimal ARGB values joined by ",". */
juce::String format_colours(const juce::Array<juce::Colour>& colours);
/** The stored list (when there is one) padded with the defaults up to 20 entries. */
juce::Array<juce::Colour> category_colour_list(bool stored, const juce::String& text);
/** The stored list as it is, else the 20 defaults. */
juce::Array<juce::Colour> genre_colour_list(bool stored, const juce::String& text);
/** Entry `index` becomes `colour`; a list too short is first padded with the defaults (beyond
    them transparent black). */
void set_colour_at(juce::Array<juce::Colour>& list, int index, juce::Colour colour);
/** A filter grid's item colours: entry i for item i, opaque black where the list ends. */
juce::Array<juce::Colour> filter_item_colours(const juce::Array<juce::Colour>& list, int items);

//==============================================================================================
// What shows.

struct Panel_Visibility_Input
{
    bool db_mode = false;
    juce::String source; // the text "Mode" shows
    bool categories = false, genres = false;
    bool show_category = true, show_genre = true, show_rating = true;
    bool rating_switch = true;
};

struct Panel_Visibility
{
    bool left_pane = true, path_list = false;
    bool category = false, genre = false, rating = false;
    bool pack = false, colour = false, search = false;
};

/** The source text names the Internal or Storage source (case-sensitive). */
bool is_internal_source(const juce::String& source);
bool is_storage_source(const juce::String& source);
Panel_Visibility panel_visibility(const Panel_Visibility_Input& in);

/** A choice of source: the left pane's view and what the filter bar enables. */
struct Source_Change
{
    ViewMode view = ViewMode::Internal;
    bool pack_enabled = false;
    bool db_enabled = false;
    bool db_mode = false;
    bool database_menu = false; // the left pane takes the database's context menu
};
Source_Change source_change(const juce::String& source, bool db_toggle);

/** The pane: the bank filter in the Internal view of a set of two banks or more; the user
    bank's controls in the User view. */
bool bank_combo_visible(ViewMode view, int banks);
bool user_controls_visible(ViewMode view);

/** The left pane lists part of a bank: a category, genre, rating or pack filter is set (the
    search text does not count). */
bool is_filtered(const nep_app::BrowserDB_Interface::FilterOptions& f);

//==============================================================================================
// Drops between the organiser's panes.

/** The drag hint above the right pane. Panes that show one set swap, copy or insert; panes
    that show different sets copy between them, over what the target slots hold. */
juce::String drag_hint(ViewMode left, ViewMode right, const juce::String& command_word);

/** A slot a copy may fill without asking: empty, or holding an init patch. */
bool holds_init_patch(const juce::String& name);

struct Drop_Question
{
    juce::String title, message;
    juce::StringArray buttons; // the first one goes ahead
};

/** The question a copy asks before it writes over `overwritten` (the names the target slots
    hold, in order) in the set `target` shows, `word` being that set's patch word; none when a
    slot holds no patch but an init patch, or when the drop is no copy. */
std::optional<Drop_Question> overwrite_question(bool copy, ViewMode target, const juce::StringArray& overwritten,
                                                const juce::String& word);

//==============================================================================================
// User banks.

constexpr const char* user_bank_folder_name = "user";
constexpr const char* user_bank_extension = ".xml";
constexpr const char* default_bank_name = "Bank 1";
constexpr const char* invalid_bank_title = "Save Bank";
constexpr const char* invalid_bank_message = "Invalid bank name: ";
/** Why "Export" stays disabled: the program has nowhere to export a user bank to. */
constexpr const char* export_unavailable_tip =
    "This program has no bank export; Save keeps the bank as a file";

/** The file of the user bank `name` in `folder`: the name made a legal file name, with ".xml".
    None (`juce::File()`) for a name holding "/", "\" or "..", one with nothing legal in it, or
    one whose file would not lie directly in the folder. */
juce::File user_bank_file(const juce::File& folder, const juce::String& name);

//==============================================================================================
// Layout.

struct Panel_Layout_Input
{
    juce::Rectangle<int> bounds;
    bool organiser = false;
    bool categories = false, genres = false, rating = true;
    int custom_filters = 0;
};

struct Panel_Layout
{
    juce::Rectangle<int> mode, category, genre, pack, db, organise, caption, search, rating, colour;
    juce::Rectangle<int> left, right, selection_hint, drag_hint;
    std::vector<juce::Rectangle<int>> custom;
};

Panel_Layout panel_layout(const Panel_Layout_Input& in);

struct Pane_Layout
{
    juce::Rectangle<int> mode, bank, user_bank, new_button, delete_button, save, name, export_button, grid;
    juce::Rectangle<int> transfer; // the file view's ">>", in the Files view
};

/** Without the organiser flag the grid (or the file view) fills the pane; with it a control row
    of the view's controls comes first. */
Pane_Layout pane_layout(juce::Rectangle<int> bounds, bool organiser, ViewMode view);
} // namespace nep_gui::browser_rules
