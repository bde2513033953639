/*
 * Works out what a patch browser shows, where it shows it and what it asks, as free functions that
 * take plain values and return plain values without touching a component. Combo texts carry the
 * counts that list_internal gathers, and item numbers turn back into the filter values it tests,
 * so texts, counts and numbers must keep the same order. The colour functions take item texts and
 * a page start and return a colour for each cell of that page. The layout functions run a FlexBox
 * layout and hand back rectangles. Between calls nothing is kept but constant tables and a palette
 * built on first use.
 */
#include "gui/patches/BrowserRules.h"

#include "app/TextValues.h"
#include "midi/patches/Preset.h"

namespace nep_gui::browser_rules
{
const juce::String all_item = "[All]";
// The order is a contract: rating_items and rating_for_item work from these positions, so an item
// moved here would show another item's count and filter by another rating.
const juce::StringArray rating_item_names{ "[All]", "*****", "****", "***", "**", "*", "[None]", "[Rated]" };
const juce::StringArray colour_item_names{ "[Default]", "None", "Category", "Genre" };

namespace
{
constexpr int rating_entries = 6; // ratings -1 ... 4
// Positions in rating_item_names. none_item is also the mirror point that turns a star item into
// its count entry: entry = none_item - item.
constexpr int none_item = 6;
constexpr int rated_item = 7;
// Positions in colour_item_names; position 0, "[Default]", has no constant because
// colour_mode_for_item treats it like an unknown index.
constexpr int colour_item_none = 1;
constexpr int colour_item_category = 2;
constexpr int colour_item_genre = 3;
constexpr float location_brighten = 0.1f;
constexpr float accent_darken = 0.4f;
constexpr float named_slot_scale = 0.625f;

juce::String with_count(const juce::String& text, const std::vector<int>& counts, int i)
{
    // An index past the counts reads as 0, so a count list that grew only as far as the highest
    // value seen still serves a longer list of names.
    const int n = i >= 0 && i < (int) counts.size() ? counts[(size_t) i] : 0;
    return text + " (" + juce::String(n) + ")";
}

/** The page's colours, one per item from `start`, with the back cell's entry first. */
juce::Array<juce::Colour> page_colours(int start, int count,
                                       const std::function<juce::Colour(int item)>& colour)
{
    juce::Array<juce::Colour> out;
    // Pages after the first begin with a back cell, so their result has count + 1 entries; without
    // the extra entry the colours would sit one cell off.
    if (start != 0)
        out.add(juce::Colours::transparentBlack);
    for (int j = 0; j < count; ++j)
        out.add(colour(start + j));
    return out;
}

// Grows the counts on demand: value 5 on an empty list makes six entries, the last holding 1.
// Negative values, meaning no value, are dropped, and the upper limit bounds how much memory a
// stray value can claim.
void count_value(std::vector<int>& counts, int value)
{
    if (value < 0 || value > max_counted_value)
        return;
    if ((int) counts.size() <= value)
        counts.resize((size_t) value + 1, 0);
    ++counts[(size_t) value];
}

// Wanted codes are -3 for all, -2 for any rated patch and -1 for unrated ones; 0 to 4 must match
// exactly. One star is rating 0, so it does pass "[Rated]".
bool rating_passes(int wanted, int rating)
{
    return wanted == -3 || (wanted == -2 && rating >= 0) || wanted == rating;
}

// A patch must satisfy all the fields that have a selection. Selections and fields pair up by
// index, and the longer list's surplus is ignored.
bool custom_passes(const Patch_Facts& p, const Internal_Filter& f, const std::vector<Custom_Field>& fields)
{
    for (size_t k = 0; k < fields.size() && k < f.custom_selections.size(); ++k)
    {
        const int s = f.custom_selections[k];
        // Selection 0 is the field's first item and means no filtering; a field without parameters
        // has nothing to compare, so it lets the patch through.
        if (s == 0 || fields[k].params == 0)
            continue;
        // A field of several parameters is decided by its first.
        if (k >= p.custom.size() || p.custom[k].empty())
            return false;
        // Selection 1 stands for the field's minimum: with minimum 10, selection 3 wants value 12.
        // This is the same offset custom_field_items uses to place its counts.
        const auto [value, clauses_hold] = p.custom[k].front();
        if (!clauses_hold || value != s + fields[k].minimum - 1)
            return false;
    }
    return true;
}
} // namespace

//==============================================================================================
// Colour modes.

juce::String colour_legend(int mode)
{
    switch (mode)
    {
    case colour_location:
        return "Cell colours: marked (the accent colour, darkened), a patch whose name is among the synth's "
               "patches (its tip says where); brown, a name the list repeats; grey, the others";
    case colour_state:
        return "Cell colours: light grey, an init patch; dark grey, an empty slot; brown, a name another "
               "slot repeats; slate, the other patches";
    case colour_category:
        return "Cell colours: the colour of the patch's category; none, no category";
    case colour_genre:
        return "Cell colours: the colour of the patch's genre; none, no genre";
    default:
        break;
    }
    return {};
}

int default_colour_mode(ViewMode view)
{
    switch (view)
    {
    case ViewMode::Internal:
    case ViewMode::User:
        return colour_state;
    case ViewMode::External:
        return colour_location;
    // The file view has no slots to colour by state or location, so it drops through to no
    // colouring.
    case ViewMode::Files:
        break;
    }
    return colour_none;
}

// Keeps the user's mode across views except for the two that depend on the view: location becomes
// state for Internal and User, and state becomes location for External. Category, genre and none
// survive, and a change to the file view alters nothing.
int colour_mode_after_view_change(int mode, ViewMode view)
{
    if ((view == ViewMode::Internal || view == ViewMode::User) && mode == colour_location)
        return colour_state;
    if (view == ViewMode::External && mode == colour_state)
        return colour_location;
    return mode;
}

int colour_mode_for_item(int index, ViewMode view)
{
    switch (index)
    {
    case colour_item_none:
        return colour_none;
    case colour_item_category:
        return colour_category;
    case colour_item_genre:
        return colour_genre;
    // Takes "[Default]" at 0 as well as -1 for no selection and any index past the list.
    default:
        return default_colour_mode(view);
    }
}

//==============================================================================================
// Filter items.

juce::StringArray counted_items(const juce::StringArray& names, const std::vector<int>& counts)
{
    // "[All]" takes position 0, so names[i] with counts[i] lands at item i + 1; item 1 therefore
    // belongs to category or genre 0.
    juce::StringArray items{ all_item };
    for (int i = 0; i < names.size(); ++i)
        items.add(with_count(names[i], counts, i));
    return items;
}

juce::StringArray custom_field_items(const juce::StringArray& values, const std::vector<int>& counts)
{
    juce::StringArray items;
    // The first value is the field's own "no filter" entry and gets no count, which is why the
    // counts lag the items by one.
    for (int i = 0; i < values.size(); ++i)
        items.add(i == 0 ? values[i] : with_count(values[i], counts, i - 1));
    return items;
}

// Expects counts laid out as rating + 1. With {3, 0, 1, 0, 0, 2} the items read "***** (2)", "**
// (1)", "[None] (3)" and "[Rated] (3)", and the other star items show 0.
juce::StringArray rating_items(const std::vector<int>& rating_counts)
{
    juce::StringArray items{ rating_item_names[0] };
    // "*****" holds rating 4, at entry 5; "*" rating 0 at entry 1; "[None]" entry 0.
    for (int item = 1; item < none_item; ++item)
        items.add(with_count(rating_item_names[item], rating_counts, none_item - item));
    items.add(with_count(rating_item_names[none_item], rating_counts, 0));
    int rated = 0;
    // Starts at entry 1 because entry 0 holds the unrated patches; the second bound guards against
    // a shorter count list.
    for (int e = 1; e < rating_entries && e < (int) rating_counts.size(); ++e)
        rated += rating_counts[(size_t) e];
    items.add(rating_item_names[rated_item] + " (" + juce::String(rated) + ")");
    return items;
}

// Gives the codes rating_passes understands. Anything at or below 0, including -1 for no
// selection, means all ratings.
int rating_for_item(int index)
{
    if (index <= 0)
        return -3;
    if (index == none_item)
        return -1;
    return 5 - index; // "*****" 4 ... "*" 0, "[Rated]" -2
}

juce::String kept_selection(const juce::StringArray& items, int selected)
{
    return juce::isPositiveAndBelow(selected, items.size()) ? items[selected] : juce::String();
}

//==============================================================================================
// The Internal listing.

std::pair<int, int> slot_range(int bank, int size, int max_size, int banks)
{
    // Bank -1 means the whole set, up to its current size.
    if (bank == -1)
        return { 0, size };
    // The result is half-open: 512 slots in 4 banks give bank 2 the range 256 to 384. The end is
    // not clipped to the set's size, which does no harm in list_internal because its loop stops at
    // count.
    const int per_bank = banks >= 2 ? max_size / banks : max_size;
    return { bank * per_bank, bank * per_bank + per_bank };
}

// Visits each slot once, in order, and does two jobs: it tallies the facts for the filter combos,
// then tests the patch against the filters. Slots outside the chosen bank are visited too, so the
// tallies cover the whole set.
Listing list_internal(int count, const std::function<Patch_Facts(int slot)>& facts, const Internal_Filter& f,
                      const std::vector<Custom_Field>& fields)
{
    Listing out;
    // Sized before the loop because ratings are counted by direct index, unlike category and genre
    // counts, which grow as values turn up.
    out.rating_counts.assign((size_t) rating_entries, 0);
    for (const auto& field : fields)
        out.custom_counts.emplace_back((size_t) juce::jmax(0, field.values), 0);

    for (int slot = 0; slot < count; ++slot)
    {
        const auto p = facts(slot);

        // Every patch is counted, listed or not: the filters show what each choice would give.
        count_value(out.category_counts, p.category);
        count_value(out.genre_counts, p.genre);
        // Shifts rating -1 to entry 0 and rating 4 to entry 5; the range test keeps the index
        // within the six entries.
        if (p.rating >= -1 && p.rating <= 4)
            ++out.rating_counts[(size_t) (p.rating + 1)];
        for (size_t k = 0; k < fields.size() && k < p.custom.size(); ++k)
            for (const auto& [value, clauses_hold] : p.custom[k])
            {
                // With minimum 1, value 3 goes to entry 2, which custom_field_items shows beside
                // values[3]. Each parameter of the field whose clauses hold adds one, so a patch
                // can count more than once.
                const int entry = value - fields[k].minimum;
                auto& field_counts = out.custom_counts[k];
                if (clauses_hold && entry >= 0 && entry < (int) field_counts.size())
                    ++field_counts[(size_t) entry];
            }

        // Must come after the counting above; moved up, it would shrink the counts to the chosen
        // bank.
        if (slot < f.first_slot || slot >= f.end_slot)
            continue;
        if (f.category != -1 && f.category != p.category)
            continue;
        if (f.genre != -1 && f.genre != p.genre)
            continue;
        if (!rating_passes(f.rating, p.rating))
            continue;
        // The search looks at the plain name rather than the listed text, so anything the listed
        // text adds cannot match.
        if (f.search.isNotEmpty() && !p.plain_name.containsIgnoreCase(f.search))
            continue;
        if (!f.custom_selections.empty() && !custom_passes(p, f, fields))
            continue;
        // The two lists grow together: texts[i] is the text of absolute slot slots[i]. Later
        // lookups by item depend on that.
        out.slots.push_back(slot);
        out.texts.add(p.listed_text);
    }
    return out;
}

//==============================================================================================
// Cells.

int grid_columns(int columns, bool right_pane, bool full_screen, bool all_banks)
{
    // Doubles the columns just for a full-screen browser showing all banks, and never for the
    // right pane.
    return !right_pane && full_screen && all_banks ? 2 * columns : columns;
}

juce::Colour cell_colours::named_slot()
{
    const auto c = juce::Colours::darkslategrey;
    auto scaled = [](juce::uint8 v) { return (juce::uint8)(v * named_slot_scale); };
    // Scales the three channels and truncates, so 79 becomes 49; alpha is left alone, which keeps
    // the colour opaque.
    return juce::Colour(scaled(c.getRed()), scaled(c.getGreen()), scaled(c.getBlue()), c.getAlpha());
}

juce::Array<juce::Colour> location_colours(const juce::StringArray& texts, int start, int count,
                                           const std::vector<bool>& in_synth, juce::Colour combo_background,
                                           juce::Colour accent)
{
    const auto base = combo_background.brighter(location_brighten);
    const auto found = accent.darker(accent_darken);
    return page_colours(start, count, [&](int item) {
        if (item >= 0 && item < (int) in_synth.size())
        {
            // Tested before the duplicate mark, so a name that is both in the synth and repeated
            // shows as found. Items beyond in_synth get the base colour.
            if (in_synth[(size_t) item])
                return found;
            if (texts[item].startsWith(cell_colours::duplicate_mark))
                return juce::Colour(cell_colours::duplicate);
        }
        return base;
    });
}

juce::Array<juce::Colour> state_colours(const juce::StringArray& texts, int start, int count,
                                        const std::vector<bool>& duplicate_items)
{
    return page_colours(start, count, [&](int item) {
        // An index past the texts yields an empty string in a JUCE StringArray, so unused cells at
        // the end of a page come out transparent.
        const auto& t = texts[item];
        if (t.isEmpty())
            return juce::Colours::transparentBlack;
        // The order of tests decides overlaps: a repeated name wins over an empty slot, and an
        // empty slot over an init patch.
        if (item >= 0 && item < (int) duplicate_items.size() && duplicate_items[(size_t) item])
            return juce::Colour(cell_colours::duplicate);
        if (t.contains(cell_colours::empty_name))
            return juce::Colour(cell_colours::empty_slot);
        if (t.contains(cell_colours::init_name))
            return juce::Colour(cell_colours::init_slot);
        return cell_colours::named_slot();
    });
}

juce::Array<juce::Colour> attribute_colours(const juce::StringArray& texts, int start, int count,
                                            const std::function<int(int item)>& value,
                                            const juce::Array<juce::Colour>& list)
{
    return page_colours(start, count, [&](int item) {
        if (texts[item].isEmpty())
            return juce::Colours::transparentBlack;
        const int v = value(item);
        // Entry 0 of the list belongs to "no value", so value v takes entry v + 1. Value -1 and
        // values past the list stay transparent.
        return v >= 0 && v + 1 < list.size() ? list[v + 1] : juce::Colours::transparentBlack;
    });
}

//==============================================================================================
// Category and genre colours.

const juce::Array<juce::Colour>& default_colours()
{
    // Built once, on the first call. Entry 0 is the transparent one for "none"; then come four
    // hues in three shades, three yellows, three oranges and a teal, 20 entries in all. Categories
    // and genres find their colour by position, so a reordering recolours them.
    static const juce::Array<juce::Colour> colours = [] {
        juce::Array<juce::Colour> c{ juce::Colours::transparentBlack };
        for (auto base :
             { juce::Colours::purple, juce::Colours::blue, juce::Colours::green, juce::Colours::red })
            c.addArray({ base, base.brighter(0.3f), base.brighter(0.6f) });
        c.addArray({ juce::Colours::yellow.darker(0.3f), juce::Colours::yellow,
                     juce::Colours::yellow.brighter(0.6f) });
        const auto orange = juce::Colours::darkorange;
        c.addArray({ orange, orange.brighter(0.3f), orange.brighter(0.6f) });
        c.add(juce::Colours::teal.brighter(0.3f));
        return c;
    }();
    return colours;
}

juce::Array<juce::Colour> parse_colours(const juce::String& text)
{
    juce::Array<juce::Colour> out;
    if (text.isEmpty())
        return out;
    for (const auto& token : juce::StringArray::fromTokens(text, ",", ""))
    {
        // Reads 64 bits because an opaque ARGB value exceeds a signed 32-bit integer; 4278190080
        // is opaque black, and so is -16777216 after the casts. A token without a number becomes
        // transparent instead of being skipped, so the colours after it keep their positions.
        const auto value = nep_app::parse_leading_int64(token);
        out.add(juce::Colour(value ? (juce::uint32)(juce::uint64) *value : 0u));
    }
    return out;
}

juce::String format_colours(const juce::Array<juce::Colour>& colours)
{
    juce::StringArray tokens;
    // Writes unsigned decimals, the form parse_colours reads back to the same colours.
    for (const auto& c : colours)
        tokens.add(juce::String((juce::uint64) c.getARGB()));
    return tokens.joinIntoString(",");
}

juce::Array<juce::Colour> category_colour_list(bool stored, const juce::String& text)
{
    auto list = stored ? parse_colours(text) : juce::Array<juce::Colour>();
    // Fills a short or absent list from the defaults at the same positions; stored entries are
    // kept, even beyond the default count.
    for (int i = list.size(); i < default_colour_count; ++i)
        list.add(default_colours()[i]);
    return list;
}

juce::Array<juce::Colour> genre_colour_list(bool stored, const juce::String& text)
{
    // Unlike the category list, a stored genre list is not filled up: a stored empty text gives an
    // empty list, and genres past its end have no colour.
    return stored ? parse_colours(text) : default_colours();
}

void set_colour_at(juce::Array<juce::Colour>& list, int index, juce::Colour colour)
{
    if (index < 0)
        return;
    // Closes the gap before the index: setting index 5 in a list of two first adds entries 2, 3
    // and 4 from the defaults, or transparent ones past their end. A negative index changes
    // nothing.
    while (list.size() < index)
    {
        const int k = list.size();
        list.add(k < default_colours().size() ? default_colours()[k] : juce::Colours::transparentBlack);
    }
    // After the loop the size is at least the index, so the remaining case is exactly one past the
    // end, where adding puts the colour at the index.
    if (index < list.size())
        list.set(index, colour);
    else
        list.add(colour);
}

juce::Array<juce::Colour> filter_item_colours(const juce::Array<juce::Colour>& list, int items)
{
    juce::Array<juce::Colour> out;
    // Returns exactly `items` entries whatever the list's length, with black for those it lacks.
    for (int i = 0; i < items; ++i)
        out.add(i < list.size() ? list[i] : juce::Colours::black);
    return out;
}

//==============================================================================================
// What shows.

bool is_internal_source(const juce::String& source)
{
    return source.contains("Internal");
}

bool is_storage_source(const juce::String& source)
{
    return source.contains("Storage");
}

Panel_Visibility panel_visibility(const Panel_Visibility_Input& in)
{
    Panel_Visibility v;
    v.left_pane = !in.db_mode;
    v.path_list = in.db_mode;
    // The filters apply to the synth's own patches and to storage; for any other source they all
    // hide, whatever the switches say.
    const bool filterable = is_internal_source(in.source) || is_storage_source(in.source);
    v.category = in.categories && in.show_category && filterable;
    v.genre = in.genres && in.show_genre && filterable;
    v.rating = in.rating_switch && in.show_rating && filterable;
    v.pack = v.colour = v.search = filterable;
    return v;
}

Source_Change source_change(const juce::String& source, bool db_toggle)
{
    Source_Change c;
    const bool internal = is_internal_source(source);
    const bool storage = is_storage_source(source);
    // Internal decides the view, and everything that is not Internal, storage included, is shown
    // as External.
    c.view = internal ? ViewMode::Internal : ViewMode::External;
    c.pack_enabled = storage;
    c.db_enabled = !internal;
    // The toggle is ignored while the source is Internal, so the database mode cannot stay on
    // where its button is disabled.
    c.db_mode = !internal && db_toggle;
    c.database_menu = !internal && !storage;
    return c;
}

bool bank_combo_visible(ViewMode view, int banks)
{
    return view == ViewMode::Internal && banks >= 2;
}

bool user_controls_visible(ViewMode view)
{
    return view == ViewMode::User;
}

bool is_filtered(const nep_app::BrowserDB_Interface::FilterOptions& f)
{
    // These are the "all" values of each filter; rating uses -3 because -1 and -2 already mean
    // unrated and rated.
    return f.category != -1 || f.genre != -1 || f.rating != -3 || f.pack != -1;
}

juce::File user_bank_file(const juce::File& folder, const juce::String& name)
{
    // Refused before the name is made legal, since that step strips separators and would quietly
    // turn "a/b" into the bank "ab".
    if (name.containsChar('/') || name.containsChar('\\') || name.contains(".."))
        return {};
    const auto legal = juce::File::createLegalFileName(name);
    if (legal.trim().isEmpty())
        return {};
    const auto file = folder.getChildFile(legal + user_bank_extension);
    // The result must lie directly in the folder; otherwise an empty File comes back, which
    // callers must take as a refusal.
    return file.getParentDirectory() == folder ? file : juce::File();
}

//==============================================================================================
// Layout.

namespace
{
constexpr float filter_h = 40.0f;
constexpr float gap = 5.0f;
constexpr float mode_h = 25.0f;
constexpr float db_h = 20.0f;
constexpr float caption_h = 15.0f;
constexpr float search_h = 20.0f;
constexpr float hint_h = 15.0f;
constexpr float hint_gap = 2.0f;
constexpr float column_w = 100.0f;
constexpr int organise_rise = 30;
constexpr int organise_h = 25;

/** A layout of boxes without components: each slot's bounds are read back after the layout. */
struct Column
{
    // Item i of the box belongs to targets[i], so both are added to together. The targets point
    // into the caller's layout, which must stay in place until read() has run.
    juce::FlexBox box;
    std::vector<juce::Rectangle<int>*> targets;

    Column() { box.flexDirection = juce::FlexBox::Direction::column; }

    void add(juce::Rectangle<int>* target, float max_h, float top = gap, float bottom = 0.0f)
    {
        juce::FlexItem item;
        // With a basis of 0 and equal growth the items share the height evenly until they reach
        // their caps; a cap of 0 or less means none, so that item takes what the others leave.
        item.flexGrow = 1.0f;
        item.flexShrink = 1.0f;
        item.flexBasis = 0.0f;
        if (max_h > 0.0f)
            item.maxHeight = max_h;
        item.margin = juce::FlexItem::Margin(top, 0.0f, bottom, 0.0f);
        box.items.add(item);
        targets.push_back(target);
    }

    void read()
    {
        for (size_t i = 0; i < targets.size(); ++i)
            if (targets[i] != nullptr)
                *targets[i] = box.items.getReference((int) i).currentBounds.toNearestInt();
    }
};

juce::FlexItem column_item(juce::FlexBox& box, float max_w, float left, float right = 0.0f)
{
    // The item refers to the box and does not copy it, so laying out the row also lays out this
    // column, and the box must outlive that call.
    juce::FlexItem item(box);
    item.flexGrow = 1.0f;
    item.flexShrink = 1.0f;
    item.flexBasis = 0.0f;
    if (max_w > 0.0f)
        item.maxWidth = max_w;
    item.margin = juce::FlexItem::Margin(0.0f, right, 0.0f, left);
    return item;
}

void browser_columns(const Panel_Layout_Input& in, Panel_Layout& out, Column& first, Column& second,
                     Column& third)
{
    // Missing filters keep their place, so those under them stay where they are.
    first.add(&out.mode, mode_h, 0.0f);
    first.add(in.categories ? &out.category : nullptr, filter_h);
    first.add(in.genres ? &out.genre : nullptr, filter_h);
    first.add(&out.pack, filter_h);
    first.add(&out.db, db_h);
    second.add(&out.organise, mode_h, 0.0f);
    second.add(&out.caption, caption_h);
    second.add(&out.search, search_h);
    if (in.rating)
        second.add(&out.rating, filter_h);
    second.add(&out.colour, filter_h);
    third.add(&out.left, 0.0f, 0.0f);
}

void organiser_columns(const Panel_Layout_Input& in, Panel_Layout& out, Column& first, Column& second,
                       Column& third)
{
    // Here an absent filter takes no room and those below move up, unlike in the browser's first
    // column.
    if (in.categories)
        first.add(&out.category, filter_h);
    if (in.genres)
        first.add(&out.genre, filter_h);
    first.add(&out.pack, filter_h);
    first.add(&out.caption, caption_h);
    first.add(&out.search, search_h);
    if (in.rating)
        first.add(&out.rating, filter_h);
    first.add(&out.colour, filter_h);
    // Sized before the loop takes addresses: growing the vector afterwards would move its elements
    // and leave the column's targets dangling.
    out.custom.resize((size_t) juce::jmax(0, in.custom_filters));
    for (auto& r : out.custom)
        first.add(&r, filter_h);
    second.add(&out.selection_hint, hint_h, 0.0f, hint_gap);
    second.add(&out.left, 0.0f, 0.0f);
    third.add(&out.drag_hint, hint_h, 0.0f, hint_gap);
    third.add(&out.right, 0.0f, 0.0f);
}
} // namespace

Panel_Layout panel_layout(const Panel_Layout_Input& in)
{
    Panel_Layout out;
    Column first, second, third;
    if (in.organiser)
        organiser_columns(in, out, first, second, third);
    else
        browser_columns(in, out, first, second, third);

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.items.add(column_item(first.box, column_w, 0.0f));
    if (in.organiser)
    {
        // The two panes share what the filter column leaves.
        row.items.add(column_item(second.box, 0.0f, gap));
        row.items.add(column_item(third.box, 0.0f, gap, 2.0f));
    }
    else
    {
        row.items.add(column_item(second.box, column_w, gap));
        row.items.add(column_item(third.box, 0.0f, gap));
    }
    // One call lays out the row and the nested columns; until it has run the items have no bounds,
    // so the reads must follow it.
    row.performLayout(in.bounds.toFloat());
    first.read();
    second.read();
    third.read();

    if (in.organiser)
    {
        // Under the rating filter; under "Colour" when there is no rating filter.
        const auto& above = in.rating ? out.rating : out.colour;
        // Placed by hand, since the organiser's columns have no item for it, and after the reads
        // because it borrows the x and width of a filter. With a bottom edge of 600 it spans 570
        // to 595.
        out.organise = { above.getX(), in.bounds.getBottom() - organise_rise, above.getWidth(), organise_h };
    }
    return out;
}

Pane_Layout pane_layout(juce::Rectangle<int> bounds, bool organiser, ViewMode view)
{
    Pane_Layout out;
    // Needs out.grid, so both paths call it after setting the grid. With the grid's right edge at
    // 400 and the bottom at 300 the button is at 345, 275, leaving 5 pixels on each side; in other
    // views its rectangle stays empty.
    auto place_transfer = [&] {
        if (view == ViewMode::Files)
            out.transfer = { out.grid.getRight() - 55, bounds.getBottom() - 25, 50, 20 };
    };
    if (!organiser)
    {
        out.grid = bounds;
        place_transfer();
        return out;
    }
    constexpr float row_h = 25.0f;
    struct Slot
    {
        juce::Rectangle<int>* target;
        float max_w;
        float left;
    };
    // The order here is the order from left to right, and the read-back further down pairs these
    // entries with the row's items by index.
    std::vector<Slot> slots{ { &out.mode, 100.0f, gap } };
    if (view == ViewMode::Internal)
        slots.push_back({ &out.bank, 75.0f, gap });
    if (view == ViewMode::User)
        for (const auto& s : std::initializer_list<Slot>{ { &out.user_bank, 150.0f, gap },
                                                          { &out.new_button, 50.0f, gap },
                                                          { &out.delete_button, 60.0f, gap },
                                                          { &out.save, 50.0f, gap },
                                                          { &out.name, 100.0f, gap },
                                                          { &out.export_button, 100.0f, 0.0f } })
            slots.push_back(s);

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    for (const auto& s : slots)
    {
        juce::FlexItem item;
        item.flexGrow = 1.0f;
        item.maxWidth = s.max_w;
        item.margin = juce::FlexItem::Margin(0.0f, 0.0f, 0.0f, s.left);
        row.items.add(item);
    }
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    juce::FlexItem row_item(row);
    row_item.flexGrow = 1.0f;
    // The controls row stops growing at 25 pixels and the grid takes the rest: of a height of 330
    // the row gets 25, the margin 5 and the grid 300.
    row_item.maxHeight = row_h;
    row_item.margin = juce::FlexItem::Margin(0.0f, 0.0f, gap, 0.0f);
    column.items.add(row_item);
    juce::FlexItem grid_item;
    grid_item.flexGrow = 1.0f;
    column.items.add(grid_item);
    column.performLayout(bounds.toFloat());
    // Laying out the column has also laid out the row nested in it, so the row's items hold their
    // final bounds here.
    for (size_t i = 0; i < slots.size(); ++i)
        *slots[i].target = row.items.getReference((int) i).currentBounds.toNearestInt();
    out.grid = column.items.getReference(1).currentBounds.toNearestInt();
    place_transfer();
    return out;
}
//==============================================================================================
// Drops between the organiser's panes.

namespace
{
juce::String set_label(ViewMode view)
{
    switch (view)
    {
    case PresetBrowserSelectionComponent::Internal: return "Internal";
    case PresetBrowserSelectionComponent::User: return "User";
    case PresetBrowserSelectionComponent::External: return "the database";
    case PresetBrowserSelectionComponent::Files: break;
    }
    return "the file view";
}

bool is_set_view(ViewMode view)
{
    return view == PresetBrowserSelectionComponent::Internal || view == PresetBrowserSelectionComponent::User;
}
} // namespace

juce::String drag_hint(ViewMode left, ViewMode right, const juce::String& command_word)
{
    // A copy over an init patch does not ask: the hint says so.
    const auto copies =
        " a copy replaces init patches at once, named ones after a question; " + command_word + " to insert";
    // Tested first because the database can be a source of drags but not a target, so the general
    // wording with swaps would not fit.
    if (left == PresetBrowserSelectionComponent::External && is_set_view(right))
        // Only the database's cells can be dragged, into the right pane.
        return "DRAG & DROP: From " + set_label(left) + " to " + set_label(right) + copies + ". Hit ESC to cancel drop";
    if (left == PresetBrowserSelectionComponent::Files)
        return "FILES: Highlighting a patch file loads it and sends it to the synth; \">>\" copies it into the "
               "selected slot after a question. Nothing is dragged from here";
    // Covers two panes on the same view and pairs where one side is not a set. What remains below
    // is Internal beside User, in either order.
    if (left == right || !is_set_view(left) || !is_set_view(right))
        return "DRAG & DROP: Hold " + command_word +
               " to insert; SHIFT to copy; Normal operation is swap. Hit ESC to cancel drop";
    return "DRAG & DROP: Between " + set_label(left) + " and " + set_label(right) + copies +
           "; in one pane SHIFT copies, else swap. ESC cancels";
}

bool holds_init_patch(const juce::String& name)
{
    // Trimmed first, so a name of blanks counts as empty. The "Init" test is a case-sensitive
    // prefix: "Init 2" passes too, and such a patch is overwritten without a question.
    const auto n = name.trim();
    return n.isEmpty() || n == nep_midi::Preset::empty_name || n == cell_colours::empty_name || n.startsWith("Init");
}

std::optional<Drop_Question> overwrite_question(bool copy, ViewMode target, const juce::StringArray& overwritten,
                                                const juce::String& word)
{
    // Other drops than copies need no question; an empty result tells the caller to go ahead at
    // once.
    if (!copy)
        return std::nullopt;
    juce::StringArray named;
    for (const auto& n : overwritten)
        if (!holds_init_patch(n))
            named.add(n.trim());
    if (named.isEmpty())
        return std::nullopt;

    // Limits the names quoted, not the count reported, so a large drop still gives a message of
    // bounded length.
    constexpr int shown = 4;
    juce::StringArray quoted;
    for (int i = 0; i < juce::jmin(shown, named.size()); ++i)
        quoted.add(named[i].quoted());
    auto list = quoted.joinIntoString(", ");
    if (named.size() > shown)
        list << ", ...";
    const auto lower = word.toLowerCase();
    // Handles words such as "patch", which becomes "patches", while "preset" becomes "presets".
    const auto plural = lower + (lower.endsWith("h") || lower.endsWith("s") ? "es" : "s");
    // One name reads: the patch "Lead". Six names read: 6 patches: "A", "B", "C", "D", ... with
    // the count taken from the named patches alone, init patches left out.
    const auto what = named.size() == 1 ? "the " + lower + " " + list
                                        : juce::String(named.size()) + " " + plural + ": " + list;
    Drop_Question q;
    q.title = "Copy " + word;
    q.message = "This copy overwrites " + what + " in " + set_label(target) + ".";
    q.buttons = { "Overwrite", "Cancel" };
    return q;
}
} // namespace nep_gui::browser_rules
