// The patch browser's rules as tables: filter items and what a choice writes, the Internal
// listing with its counts, columns, the four cell colourings, the category and genre colour
// lists, what shows after a source change, and the panel's layout.
#include "gui/patches/BrowserRules.h"
#include "gui/patches/PatchMoves.h"

#include <gtest/gtest.h>

using namespace nep_gui::browser_rules;
using View = nep_gui::PresetBrowserSelectionComponent::ViewMode;

namespace
{
// Colours are compared as eight hex digits, alpha first. toHexString drops leading zeros, so
// transparent black comes out as "0" and needs the padding to read "00000000".
juce::StringArray argb_texts(const juce::Array<juce::Colour>& colours)
{
    juce::StringArray out;
    for (auto c : colours)
        out.add(juce::String::toHexString(c.getARGB()).paddedLeft('0', 8));
    return out;
}

// The expected side has to be formatted exactly like the colours above, or equal values would
// compare as different texts.
juce::StringArray argb_texts(std::initializer_list<juce::uint32> values)
{
    juce::StringArray out;
    for (auto v : values)
        out.add(juce::String::toHexString(v).paddedLeft('0', 8));
    return out;
}
} // namespace

//==============================================================================================
// Filter items.

TEST(BrowserFilterItems, CountsFollowTheirNamesAndTheRatingsRunFromFiveStarsDown)
{
    // Counts pair with names by position. "[All]" is put in front and carries no count, so a
    // name's place in the result is one higher than its place in the input.
    EXPECT_EQ(counted_items({ "Bass", "Lead", "Pad" }, { 3, 0, 7 }),
              juce::StringArray({ "[All]", "Bass (3)", "Lead (0)", "Pad (7)" }));
    // A count list shorter than the names reads 0.
    EXPECT_EQ(counted_items({ "Bass", "Lead" }, { 4 }),
              juce::StringArray({ "[All]", "Bass (4)", "Lead (0)" }));
    // With no names the list still holds "[All]", so there is an entry to select.
    EXPECT_EQ(counted_items({}, {}), juce::StringArray({ "[All]" }));

    // Entries 0 ... 5 hold ratings -1 ... 4: "[None]" is entry 0, "*****" entry 5.
    EXPECT_EQ(rating_items({ 2, 1, 0, 4, 5, 6 }),
              juce::StringArray({ "[All]", "***** (6)", "**** (5)", "*** (4)", "** (0)", "* (1)",
                                  "[None] (2)", "[Rated] (16)" }));

    // Here the names already start with "[All]", so the first count belongs to the second name: 5
    // goes to "User 1", and "User 2" lies past the counts and reads 0.
    EXPECT_EQ(custom_field_items({ "[All]", "User 1", "User 2" }, { 5 }),
              juce::StringArray({ "[All]", "User 1 (5)", "User 2 (0)" }));
}

// Items 1 to 6 map to 5 minus the index: item 1 gives 4, item 6 gives -1. Ratings are thus one
// less than the stars shown, and 0 means one star, not unrated. Below the real ratings, -2 stands
// for rated at all and -3 for no filter.
TEST(BrowserFilterItems, ARatingChoiceWritesItsRatingAndARebuiltListKeepsTheChoice)
{
    const std::pair<int, int> cases[] = {
        { -1, -3 }, // no choice
        { 0, -3 },  // "[All]"
        { 1, 4 },   // "*****"
        { 4, 1 },   // "**"
        { 5, 0 },   // "*"
        { 6, -1 },  // "[None]"
        { 7, -2 },  // "[Rated]"
    };
    for (auto [index, rating] : cases)
        EXPECT_EQ(rating_for_item(index), rating) << index;

    // A selection is kept by index and its text is read from the new list, so the count shown is
    // the new one. The list has four entries, which makes 3 the last valid index and 4 the first
    // one beyond it.
    const auto rebuilt = counted_items({ "Bass", "Lead", "Pad" }, { 3, 0, 7 });
    EXPECT_EQ(kept_selection(rebuilt, 2), "Lead (0)");
    EXPECT_EQ(kept_selection(rebuilt, 4), ""); // beyond the new list: nothing shows
    EXPECT_EQ(kept_selection(rebuilt, -1), "");
}

//==============================================================================================
// The Internal listing.

namespace
{
// One slot's facts. In each custom pair the first part is the value and the second tells whether
// the parameter's clauses hold. A value of -1 in category, genre or rating means that none is set.
struct Fixture_Patch
{
    const char* name;
    int category, genre, rating;
    std::vector<std::pair<int, bool>> custom; // one custom field of one parameter
};

// Six slots: two banks of three.
const std::vector<Fixture_Patch> fixture = {
    { "Bright Pad", 2, 1, 4, { { 11, true } } },
    { "Deep Bass", 0, -1, -1, { { 13, true } } },
    { "PAD Wide", 2, 3, 0, { { 11, false } } }, // its clauses do not hold
    { "Lead", 200, 128, 2, { { 99, true } } },  // values of a foreign file
    { "Init", -1, -1, -1, {} },
    { "pad soft", 5, 1, 1, { { 12, true } } },
};

// "[All]", then the values 10 ... 12.
const std::vector<Custom_Field> fixture_fields{ { 4, 10, 1 } };

// Runs the listing over the fixture, which is asked for one slot at a time through the callback.
// Slot 1, for instance, hands over the plain name "Deep Bass" and the listed text "A2: Deep Bass".
Listing list(const Internal_Filter& f)
{
    return list_internal((int) fixture.size(),
                         [](int slot) {
                             const auto& p = fixture[(size_t) slot];
                             Patch_Facts facts;
                             facts.plain_name = p.name;
                             facts.listed_text = "A" + juce::String(slot + 1) + ": " + p.name;
                             facts.category = p.category;
                             facts.genre = p.genre;
                             facts.rating = p.rating;
                             // The facts hold one list of values per custom field. A single push
                             // matches the single entry in fixture_fields, and the two have to
                             // stay in step.
                             facts.custom.push_back(p.custom);
                             return facts;
                         },
                         f, fixture_fields);
}

// Bank -1 selects both banks, so all six slots pass. Tests start from this filter and narrow the
// fields they are about.
Internal_Filter whole_set()
{
    Internal_Filter f;
    std::tie(f.first_slot, f.end_slot) = slot_range(-1, (int) fixture.size(), 6, 2);
    return f;
}
} // namespace

TEST(BrowserInternalListing, FiltersListTheirSlotsInOrder)
{
    struct Case
    {
        const char* what;
        std::function<void(Internal_Filter&)> set;
        std::vector<int> slots;
    };
    // The expected slots follow from the fixture. "pad" matches slots 0, 2 and 5 whatever their
    // case, and all three are rated, slot 2 with the lowest rating of 0. A filter that took 0 for
    // unrated would lose that slot.
    const Case cases[] = {
        { "everything", [](Internal_Filter&) {}, { 0, 1, 2, 3, 4, 5 } },
        { "rated, text in any case",
          [](Internal_Filter& f) { f.rating = -2, f.search = "pad"; },
          { 0, 2, 5 } },
        { "unrated", [](Internal_Filter& f) { f.rating = -1; }, { 1, 4 } },
        { "one star", [](Internal_Filter& f) { f.rating = 0; }, { 2 } },
        { "genre", [](Internal_Filter& f) { f.genre = 1; }, { 0, 5 } },
        { "first bank, category",
          [](Internal_Filter& f) {
              // Six slots in two banks give three per bank, so bank 0 covers slots 0 to 2. Slots 0
              // and 2 are the ones there with category 2.
              std::tie(f.first_slot, f.end_slot) = slot_range(0, 6, 6, 2);
              f.category = 2;
          },
          { 0, 2 } },
        { "second bank",
          [](Internal_Filter& f) { std::tie(f.first_slot, f.end_slot) = slot_range(1, 6, 6, 2); },
          { 3, 4, 5 } },
        // Selection 2 wants value 11, and the parameter's clauses must hold.
        { "custom field", [](Internal_Filter& f) { f.custom_selections = { 2 }; }, { 0 } },
        { "custom field, all",
          [](Internal_Filter& f) { f.custom_selections = { 0 }; },
          { 0, 1, 2, 3, 4, 5 } },
    };
    for (const auto& c : cases)
    {
        // Each case changes a fresh filter, so no setting leaks from one case into the next.
        auto f = whole_set();
        c.set(f);
        const auto l = list(f);
        EXPECT_EQ(l.slots, c.slots) << c.what;
        EXPECT_EQ(l.texts.size(), (int) c.slots.size()) << c.what;
    }
    // Texts run parallel to slots and carry the listed form with its slot label, not the plain
    // name.
    EXPECT_EQ(list(whole_set()).texts[2], "A3: PAD Wide");
}

TEST(BrowserInternalListing, CountsTakeEveryPatchButNoForeignValues)
{
    // A narrow filter: the counts still cover the whole set.
    auto f = whole_set();
    // The second bank alone would leave three slots, and the search text then matches none of
    // them. The listing is empty while the counts below still see six patches.
    std::tie(f.first_slot, f.end_slot) = slot_range(1, 6, 6, 2);
    f.search = "nothing like it";
    const auto l = list(f);
    EXPECT_TRUE(l.slots.empty());
    // Category 200 and genre 128 do not size the lists.
    EXPECT_EQ(l.category_counts, (std::vector<int>{ 1, 0, 2, 0, 0, 1 }));
    // The highest genre counted is 3, so there are four entries: slots 0 and 5 at index 1, slot 2
    // at index 3. Genre -1 is not counted.
    EXPECT_EQ(l.genre_counts, (std::vector<int>{ 0, 2, 0, 1 }));
    // Index 0 counts the unrated patches, so rating r is found at r + 1: slots 1 and 4 give the
    // leading 2, slot 0 with rating 4 the last 1. Slot 3 counts here, although its category and
    // genre are left out.
    EXPECT_EQ(l.rating_counts, (std::vector<int>{ 2, 1, 1, 1, 0, 1 }));
    // Values 11, 13 and 12 count at 1, 3 and 2; 99 lies outside; unheld clauses count nothing.
    ASSERT_EQ(l.custom_counts.size(), 1u);
    // The index is the value minus 10, the first value of the field. A selection is one higher
    // because "[All]" comes first: value 11 is counted at index 1 but chosen by selection 2. Slot
    // 2 also holds 11, but its clauses fail, so the count stays 1.
    EXPECT_EQ(l.custom_counts[0], (std::vector<int>{ 0, 1, 1, 1 }));
}

TEST(BrowserCells, TheLeftPaneDoublesItsColumnsInFullScreenOverAllBanks)
{
    struct Case
    {
        bool right, full_screen, all_banks;
        int columns;
    };
    // Doubling needs three things at once: the left pane, full screen and all banks. Each later
    // row takes away one of them and falls back to the 10 columns passed in.
    const Case cases[] = {
        { false, true, true, 20 },
        { true, true, true, 10 },
        { false, false, true, 10 },
        { false, true, false, 10 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(grid_columns(10, c.right, c.full_screen, c.all_banks), c.columns);
}

//==============================================================================================
// Cell colours.

TEST(BrowserCellColours, StateColouringOfALaterPageStartsWithTheBackCell)
{
    // The texts before the loop's plain "Pad" names matter by position: items 0, 9, 10 and 11 are
    // replaced, so that both pages below meet special cells.
    juce::StringArray texts;
    for (int i = 0; i < 30; ++i)
        texts.add("A" + juce::String(i + 1) + ": Pad " + juce::String(i));
    texts.set(0, "A1: [Empty]");
    texts.set(9, "A10: Init");
    texts.set(10, "A11: [Empty]");
    texts.set(11, "");
    // Both flags fall on the second page. Item 11 has an empty text and stays transparent, item 12
    // has a name and takes the duplicate colour.
    std::vector<bool> duplicates(30, false);
    duplicates[11] = true; // an empty item is never marked
    duplicates[12] = true;

    // Ten cells: the second page shows items 9 ... 16 between "<<" and ">>".
    EXPECT_EQ(argb_texts(state_colours(texts, 9, 8, duplicates)),
              argb_texts({ 0x00000000, 0xFFB8B8B8, 0xFF202020, 0x00000000, 0xFF6F4F4F, 0xFF1D3131, 0xFF1D3131,
                           0xFF1D3131, 0xFF1D3131 }));
    // A page that starts at item 0 has no back cell, so the result has exactly one colour per
    // item: the empty slot, then a plain patch.
    EXPECT_EQ(argb_texts(state_colours(texts, 0, 2, duplicates)), argb_texts({ 0xFF202020, 0xFF1D3131 }));
}

// The flag of an item decides before its text does. Item 0 is in the synth and takes the darkened
// accent, item 1 is not and shows the duplicate colour for its "[DUPL]" mark. Item 3 has the same
// mark but no flag, so the mark does not count.
TEST(BrowserCellColours, LocationColouringMarksSynthNamesAndDuplicates)
{
    const juce::StringArray texts{ "Bright", "[DUPL] Bright", "Deep", "[DUPL] Deep" };
    // Only the first three items have a flag: the fourth keeps the base colour.
    const std::vector<bool> in_synth{ true, false, false };
    // 0x30 brighter by 0.1 is 0x42; the accent CF 4A 20 darker by 0.4 is 93 34 16.
    EXPECT_EQ(argb_texts(location_colours(texts, 0, 4, in_synth, juce::Colour(0xFF303030),
                                          juce::Colour(0xFFCF4A20))),
              argb_texts({ 0xFF933416, 0xFF6F4F4F, 0xFF424242, 0xFF424242 }));
}

TEST(BrowserCellColours, CategoryColouringTakesEntryValuePlusOne)
{
    const juce::StringArray texts{ "a", "b", "", "c", "d" };
    // The page starts at item 1, so the value of item 0 is not shown. Value 2 takes list entry 3,
    // which is 0xFF000004. Value -1 would reach entry 0 by the same sum, yet it gives transparent
    // black, as do the empty text and the 9 beyond the list.
    const std::vector<int> values{ 0, 2, 0, -1, 9 };
    const juce::Array<juce::Colour> list{ juce::Colour(0xFF000001), juce::Colour(0xFF000002),
                                          juce::Colour(0xFF000003), juce::Colour(0xFF000004) };
    EXPECT_EQ(argb_texts(attribute_colours(
                  texts, 1, 4, [&](int item) { return values[(size_t) item]; }, list)),
              argb_texts({ 0x00000000, 0xFF000004, 0x00000000, 0x00000000, 0x00000000 }));
}

TEST(BrowserCellColours, ColourModesFollowTheView)
{
    EXPECT_EQ(default_colour_mode(View::Internal), colour_state);
    EXPECT_EQ(default_colour_mode(View::User), colour_state);
    EXPECT_EQ(default_colour_mode(View::External), colour_location);
    EXPECT_EQ(default_colour_mode(View::Files), colour_none);

    // State and location colouring belong to certain views and give way to the default of the new
    // view. Category colouring works in both kinds, so the choice survives the change.
    EXPECT_EQ(colour_mode_after_view_change(colour_state, View::External), colour_location);
    EXPECT_EQ(colour_mode_after_view_change(colour_location, View::Internal), colour_state);
    EXPECT_EQ(colour_mode_after_view_change(colour_location, View::User), colour_state);
    EXPECT_EQ(colour_mode_after_view_change(colour_category, View::External), colour_category);

    // "[Default]" follows each pane's view; the others set both panes alike.
    EXPECT_EQ(colour_mode_for_item(0, View::External), colour_location);
    EXPECT_EQ(colour_mode_for_item(0, View::Internal), colour_state);
    EXPECT_EQ(colour_mode_for_item(1, View::Internal), colour_none);
    EXPECT_EQ(colour_mode_for_item(2, View::External), colour_category);
    EXPECT_EQ(colour_mode_for_item(3, View::User), colour_genre);
}

//==============================================================================================
// Category and genre colours.

TEST(BrowserColourLists, DefaultsAreTheTwentyShades)
{
    // Entry 0 is transparent because it stands for no value: lookups add one to the category or
    // genre, so value 0 gets the purple of entry 1.
    EXPECT_EQ(argb_texts(default_colours()),
              argb_texts({ 0x00000000, 0xFF800080, 0xFF9D3A9D, 0xFFAF5FAF, 0xFF0000FF, 0xFF3A3AFF, 0xFF5F5FFF,
                           0xFF008000, 0xFF3A9D3A, 0xFF5FAF5F, 0xFFFF0000, 0xFFFF3A3A, 0xFFFF5F5F, 0xFFC4C400,
                           0xFFFFFF00, 0xFFFFFF5F, 0xFFFF8C00, 0xFFFFA63A, 0xFFFFB75F, 0xFF3A9D9D }));
}

TEST(BrowserColourLists, StoredListsAreReadTokenByToken)
{
    // 4286578816 is purple; the low 32 bits of a longer number; a sign; bad tokens keep their
    // place as transparent black.
    EXPECT_EQ(argb_texts(parse_colours("4286578816, 4294901760x,abc,,8589934591,-1")),
              argb_texts({ 0xFF800080, 0xFFFF0000, 0x00000000, 0x00000000, 0xFFFFFFFF, 0xFFFFFFFF }));
    // Writing uses unsigned decimal numbers with a comma and no space. 0xFF800080 is above the
    // signed 32-bit range, so a signed conversion would print a negative number.
    EXPECT_EQ(format_colours({ juce::Colour(0xFF800080), juce::Colour(0x00000000) }), "4286578816,0");
    // Empty text means no colours, not one bad token that would become a single transparent entry.
    EXPECT_TRUE(parse_colours("").isEmpty());

    // Categories: three stored colours, then the defaults 3 ... 19.
    const auto categories = category_colour_list(true, "1,2,3");
    ASSERT_EQ(categories.size(), 20);
    EXPECT_EQ(categories[2].getARGB(), 3u);
    EXPECT_EQ(categories[3], default_colours()[3]);
    EXPECT_EQ(categories[19], default_colours()[19]);
    // Genres: the stored list as it is.
    EXPECT_EQ(genre_colour_list(true, "1,2,3").size(), 3);
    // When the first argument is false, the genre list is the full set of defaults.
    EXPECT_EQ(genre_colour_list(false, {}), default_colours());
    // The filter grid reads opaque black beyond the list.
    EXPECT_EQ(argb_texts(filter_item_colours(genre_colour_list(true, "1,2,3"), 5)),
              argb_texts({ 0x00000001, 0x00000002, 0x00000003, 0xFF000000, 0xFF000000 }));
}

TEST(BrowserColourLists, APickBeyondTheEndPadsWithTheDefaultsFirst)
{
    // Starts from three stored colours, so a pick at index 10 leaves a gap from 3 to 9. The gap
    // takes the defaults of the same indexes and the list grows to eleven.
    auto list = genre_colour_list(true, "1,2,3");
    set_colour_at(list, 10, juce::Colour(0xFF123456));
    ASSERT_EQ(list.size(), 11);
    EXPECT_EQ(list[2].getARGB(), 3u); // genre 1 keeps its colour
    EXPECT_EQ(list[3], default_colours()[3]);
    EXPECT_EQ(list[9], default_colours()[9]);
    EXPECT_EQ(list[10].getARGB(), 0xFF123456u);
    // An index inside the list replaces its entry in place, and the size stays the same.
    set_colour_at(list, 2, juce::Colour(0xFF00FF00));
    EXPECT_EQ(list[2].getARGB(), 0xFF00FF00u);
    EXPECT_EQ(list.size(), 11);
}

//==============================================================================================
// What shows.

TEST(BrowserVisibility, SourcesEnableTheFiltersAndTheFolderList)
{
    struct Case
    {
        const char* source;
        bool db_toggle;
        View view;
        bool pack, db, db_mode, database_menu;
    };
    // The toggle leads to database mode only where the database is enabled: "Internal" has it
    // switched on and still reports false. "Cloud" differs from "Storage" in having the database
    // menu but no pack filter.
    const Case cases[] = {
        { "Storage", false, View::External, true, true, false, false },
        { "Storage", true, View::External, true, true, true, false },
        { "Internal", true, View::Internal, false, false, false, false },
        { "Cloud", true, View::External, false, true, true, true },
    };
    for (const auto& c : cases)
    {
        const auto s = source_change(c.source, c.db_toggle);
        EXPECT_EQ(s.view, c.view) << c.source;
        EXPECT_EQ(s.pack_enabled, c.pack) << c.source;
        EXPECT_EQ(s.db_enabled, c.db) << c.source;
        EXPECT_EQ(s.db_mode, c.db_mode) << c.source;
        EXPECT_EQ(s.database_menu, c.database_menu) << c.source;
    }

    // Storage in database mode shows the folder list in place of the left pane, with the filters
    // beside it. The genre filter stays hidden because the input reports no genres.
    Panel_Visibility_Input in;
    in.source = "Storage";
    in.categories = true;
    in.db_mode = true;
    auto v = panel_visibility(in);
    EXPECT_TRUE(v.path_list);
    EXPECT_FALSE(v.left_pane);
    EXPECT_TRUE(v.category && v.rating && v.pack && v.search && v.colour);
    EXPECT_FALSE(v.genre); // no genres

    // A source that is neither hides every filter.
    in.source = "Cloud";
    in.db_mode = false;
    v = panel_visibility(in);
    EXPECT_TRUE(v.left_pane);
    EXPECT_FALSE(v.category || v.rating || v.pack || v.search || v.colour);

    // The bank choice needs the Internal view and more than one bank. A single bank leaves nothing
    // to choose.
    EXPECT_TRUE(bank_combo_visible(View::Internal, 8));
    EXPECT_FALSE(bank_combo_visible(View::Internal, 1));
    EXPECT_FALSE(bank_combo_visible(View::User, 8));
}

//==============================================================================================
// Layout.

TEST(BrowserLayout, TheBrowserKeepsTheSlotsOfMissingFiltersAndTheOrganiserClosesThem)
{
    // The two layouts differ in the category flag alone, so equal positions prove that the empty
    // slot is kept. The mode box is 25 high with a gap of 5, which puts the category at 30. The
    // left pane begins at 210 and takes the rest of the width, 1700 - 210 = 1490.
    Panel_Layout_Input in;
    in.bounds = { 0, 0, 1700, 195 };
    in.categories = true;
    in.genres = true;
    const auto with = panel_layout(in);
    in.categories = false;
    const auto without = panel_layout(in);
    EXPECT_TRUE(without.category.isEmpty());
    EXPECT_EQ(without.genre, with.genre);
    EXPECT_EQ(without.pack, with.pack);
    EXPECT_EQ(without.db, with.db);
    EXPECT_EQ(with.mode, juce::Rectangle<int>(0, 0, 100, 25));
    EXPECT_EQ(with.category, juce::Rectangle<int>(0, 30, 100, 40));
    EXPECT_EQ(with.left, juce::Rectangle<int>(210, 0, 1490, 195));

    // The same input goes on with the organiser switched on. Now the filters close up: without
    // categories, genre moves to the height where category was.
    in.organiser = true;
    in.bounds = { 0, 0, 1704, 570 };
    in.categories = true;
    const auto organiser_with = panel_layout(in);
    in.categories = false;
    const auto organiser_without = panel_layout(in);
    EXPECT_EQ(organiser_without.genre.getY(), organiser_with.category.getY());
    EXPECT_TRUE(organiser_with.mode.isEmpty());
    // Two panes share what the filter column leaves: (1704 - 100 - 5 - 5 - 2) / 2.
    EXPECT_EQ(organiser_with.left.getWidth(), 796);
    EXPECT_EQ(organiser_with.right.getWidth(), 796);
    EXPECT_EQ(organiser_with.selection_hint.getHeight(), 15);
    EXPECT_EQ(organiser_with.left.getY(), 17);
    // The button ends at 540 + 25 = 565, five above the bottom edge of 570, and shares its left
    // edge with the rating filter.
    EXPECT_EQ(organiser_with.organise, juce::Rectangle<int>(organiser_with.rating.getX(), 540, 100, 25));

    // Without a rating filter "Organise" goes under "Colour".
    in.rating = false;
    EXPECT_EQ(panel_layout(in).organise.getX(), panel_layout(in).colour.getX());
}

TEST(BrowserLayout, AnOrganiserPaneHasAControlRowForItsView)
{
    const juce::Rectangle<int> bounds{ 0, 0, 800, 400 };
    // Outside the organiser there is no control row, and the grid fills the whole area.
    EXPECT_EQ(pane_layout(bounds, false, View::User).grid, bounds);

    const auto internal = pane_layout(bounds, true, View::Internal);
    // The row is 25 high with a gap of 5 below, so the grid starts at 30 and keeps 400 - 30 = 370.
    // Across, the mode box ends at 105 and the bank box follows at 110.
    EXPECT_EQ(internal.mode, juce::Rectangle<int>(5, 0, 100, 25));
    EXPECT_EQ(internal.bank, juce::Rectangle<int>(110, 0, 75, 25));
    EXPECT_EQ(internal.grid, juce::Rectangle<int>(0, 30, 800, 370));
    EXPECT_TRUE(internal.new_button.isEmpty());

    const auto user = pane_layout(bounds, true, View::User);
    EXPECT_TRUE(user.bank.isEmpty());
    EXPECT_EQ(user.user_bank.getWidth(), 150);
    EXPECT_EQ(user.export_button.getX(), user.name.getRight()); // no margin before Export
    EXPECT_TRUE(user.transfer.isEmpty());

    // The file view takes the grid's place; ">>" sits at its bottom right.
    const auto files = pane_layout(bounds, true, View::Files);
    EXPECT_EQ(files.grid, juce::Rectangle<int>(0, 30, 800, 370));
    // The right edge is 745 + 50 = 795 and the bottom 375 + 20 = 395, five inside the pane both
    // ways. The button therefore lies over the file view's area.
    EXPECT_EQ(files.transfer, juce::Rectangle<int>(745, 375, 50, 20));
}

TEST(BrowserUserBanks, BankNamesMakeFilesInTheFolderOrNone)
{
    // The folder serves as a path only. Nothing is written to it here, as the test compares names
    // and parents.
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("user");
    struct Case
    {
        const char* name;
        const char* file; // empty: refused
    } cases[] = {
        { "Live Set", "Live Set.xml" },
        { "Bank 1", "Bank 1.xml" },
        { "What? <Now>", "What Now.xml" }, // characters no file name takes are dropped
        { "../favourites", "" },
        { "..", "" },
        { "a..b", "" },
        { "a/b", "" },
        { "sub\\bank", "" },
        { "???", "" }, // nothing legal left
        { "", "" },
    };
    for (const auto& c : cases)
    {
        const auto file = user_bank_file(folder, c.name);
        // A refused name gives the default-constructed File, which callers can tell from a real
        // path. Separators and ".." are refused outright, while characters such as "?" are dropped
        // and the rest is kept. A name made of nothing else ends up refused too.
        if (*c.file == 0)
            EXPECT_EQ(file, juce::File()) << c.name;
        else
        {
            EXPECT_EQ(file.getFileName(), c.file) << c.name;
            // The parent check proves that an accepted name stays directly inside the user folder.
            EXPECT_EQ(file.getParentDirectory(), folder) << c.name;
        }
    }
}

//==============================================================================================
// Drops between the organiser's panes.

TEST(BrowserDrops, EachPairOfPanesTellsWhatADropOverwritesAndACopyOverAPatchAsksFirst)
{
    using nep_gui::patch_moves::Operation;
    const juce::String swap_hint =
        "DRAG & DROP: Hold CTRL to insert; SHIFT to copy; Normal operation is swap. Hit ESC to cancel drop";
    // The pair of sets is named in pane order, left first, whichever way the drag goes.
    const auto between = [](const char* sets) {
        return juce::String("DRAG & DROP: Between ") + sets +
               " a copy replaces init patches at once, named ones after a question; CTRL to insert; in one "
               "pane "
               "SHIFT copies, else swap. ESC cancels";
    };
    const auto from_database = [](const char* set) {
        return juce::String("DRAG & DROP: From the database to ") + set +
               " a copy replaces init patches at once, named ones after a question; CTRL to insert. Hit ESC "
               "to "
               "cancel drop";
    };
    const juce::String files_hint = "FILES: Highlighting a patch file loads it and sends it to the synth; \">>\" "
                                    "copies it into the selected slot after a question. Nothing is dragged from here";
    struct Case
    {
        View left, right;
        bool from_left, onto_left, shift, command;
        Operation operation;
        bool asks; // over a slot that holds "Lead"
        juce::String hint;
    };
    const auto I = View::Internal, U = View::User, E = View::External, F = View::Files;
    // Each row gives both views, where the drag starts and ends, the two keys, and what should
    // come of it. Copies are the only operations that ask: swaps and inserts overwrite no patch.
    const Case cases[] = {
        // One set: a plain drop swaps, Shift copies (and asks), the command key inserts.
        { I, I, true, false, false, false, Operation::swap, false, swap_hint },
        { I, I, true, false, true, false, Operation::copy, true, swap_hint },
        { I, I, false, false, false, true, Operation::insert, false, swap_hint },
        { U, U, false, true, true, false, Operation::copy, true, swap_hint },
        // Two sets: between the panes a drop copies, with or without Shift.
        { U, I, true, false, false, false, Operation::copy, true, between("User and Internal") },
        { U, I, true, false, true, false, Operation::copy, true, between("User and Internal") },
        { I, U, false, true, false, false, Operation::copy, true, between("Internal and User") },
        { I, U, true, false, false, true, Operation::insert, false, between("Internal and User") },
        // Within one pane of the pair the set is one.
        { U, I, false, false, false, false, Operation::swap, false, between("User and Internal") },
        // The database is no set: only its cells go, into the right pane.
        { E, I, true, false, false, false, Operation::copy, true, from_database("Internal") },
        { E, U, true, false, false, true, Operation::insert, false, from_database("User") },
        // Beside the file view nothing can be dragged: the hint says what the file view does.
        { F, I, false, false, false, false, Operation::swap, false, files_hint },
        { F, U, false, false, false, false, Operation::swap, false, files_hint },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String((int) c.left) + "/" + juce::String((int) c.right) + " from " +
                     (c.from_left ? "left" : "right") + " onto " + (c.onto_left ? "left" : "right"));
        EXPECT_EQ(drag_hint(c.left, c.right, "CTRL"), c.hint);
        const auto source = c.from_left ? c.left : c.right;
        const auto target = c.onto_left ? c.left : c.right;
        // Source and target count as one set when the pane is the same or when both panes show the
        // same view. Internal to Internal across the panes therefore swaps, while User to Internal
        // copies.
        const bool one_set = c.from_left == c.onto_left || source == target;
        const auto op = nep_gui::patch_moves::operation_for(c.command, c.shift, one_set);
        EXPECT_EQ(op, c.operation);
        // Two slots are hit, but "Init P3" is an init patch and does not count, so the message
        // speaks of "Lead" alone. With the first argument false there is no question whatever the
        // names are.
        const auto q = overwrite_question(op == Operation::copy, target, { "Init P3", "Lead" }, "Patch");
        ASSERT_EQ(q.has_value(), c.asks);
        if (q)
        {
            EXPECT_EQ(q->title, "Copy Patch");
            EXPECT_EQ(q->message, juce::String("This copy overwrites the patch \"Lead\" in ") +
                                      (target == View::Internal ? "Internal." : "User."));
            EXPECT_EQ(q->buttons, juce::StringArray({ "Overwrite", "Cancel" }));
        }
    }

    // Empty slots and init patches are overwritten without a question; several patches are
    // counted and the first four named.
    EXPECT_FALSE(overwrite_question(true, View::Internal, { "Init Patch", "", "<Empty>", "[Empty]" }, "Patch"));
    // Of the six names "Init" drops out, which leaves five. The first four are spelled out and "E"
    // is covered by the dots.
    const auto many = overwrite_question(true, View::User, { "A", "Init", "B", "C", "D", "E" }, "Patch");
    // The next line reads through the optional, so an empty one has to stop the test first.
    ASSERT_TRUE(many.has_value());
    EXPECT_EQ(many->message, "This copy overwrites 5 patches: \"A\", \"B\", \"C\", \"D\", ... in User.");
}
