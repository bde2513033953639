// The user layout store against its settings texts: pages and their cells, page and snapshot
// names (with escaped separators), snapshot values, page copies, and snapshot recall through a
// wired engine. Expected texts are worked out by hand.
#include "midi/params/UserLayout.h"

#include "app/AppState.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameter.h"
#include "support/HexBytes.h"
#include "support/TestHome.h"
#include "support/WiredEngine.h"

#include "support/Printers.h"

#include <climits>
#include <gtest/gtest.h>

using nep_midi::UserLayout;
using Entry = UserLayout::LayoutEntry;

namespace
{
/** The phone form for the life of the object. */
struct Phone_Form
{
    // m_phone is static and shared by the whole test process. The old value is saved before the
    // body overwrites it and put back by the destructor, so the form does not leak into later
    // tests.
    explicit Phone_Form(bool on) : previous(nep_app::AppState::m_phone) { nep_app::AppState::m_phone = on; }
    ~Phone_Form() { nep_app::AppState::m_phone = previous; }
    bool previous;
};

/** Settings in memory, and a store over them that `load` builds (as the page panel would). */
struct Layout_Fixture
{
    // Each call builds a new store over the same settings, so a second call reads back what the
    // first store wrote. It also destroys the earlier store: references to it or its pages must
    // not be used afterwards. The 12 and 8 are the largest column and row counts a page header may
    // give.
    UserLayout& load(bool multi_app = false)
    {
        layout = std::make_unique<UserLayout>(&state);
        layout->init(multi_app, 12, 8);
        return *layout;
    }

    juce::String setting(const juce::String& key) const { return state.get_setting(key).toString(); }

    // Declared before the store that is given its address, so it is destroyed after that store.
    nep_app::AppState state{ "Tonvane-Derid", "Derid", "Derid" };
    std::unique_ptr<UserLayout> layout;
};

// The defaults equal what the reader gives a token without display and range: cell(7) is parameter
// 7, display 0, range 0 to 127. That lets the tables below spell out only what a text really sets.
Entry cell(int param, int display = 0, int min = 0, int max = 127, const juce::String& app = {})
{
    Entry e;
    e.app = app;
    e.param = param;
    e.display = display;
    e.min = min;
    e.max = max;
    return e;
}

// Copies into a vector, so that a page's cells can be compared with the vectors the test tables
// hold.
std::vector<Entry> cells_of(const UserLayout::Page& page)
{
    return { page.cells.begin(), page.cells.end() };
}

juce::StringArray names(std::initializer_list<const char*> list)
{
    juce::StringArray a;
    for (auto* n : list)
        a.add(juce::CharPointer_UTF8(n));
    return a;
}
} // namespace

namespace nep_midi
{
// Has to be in nep_midi, the namespace of LayoutEntry, for GoogleTest to find it by
// argument-dependent lookup. Entry is only an alias in this file and adds no namespace of its own.
void PrintTo(const UserLayout::LayoutEntry& e, std::ostream* os)
{
    *os << "{" << e.app << " " << e.param << ":" << e.display << ":" << e.min << ":" << e.max << "}";
}
} // namespace nep_midi

// Fresh settings ------------------------------------------------------------------------------------

TEST(UserLayout, WithoutSettingsEveryPageAndSnapshotHasItsDefault)
{
    const struct
    {
        bool phone;
        int cols, rows;
        const char* snapshot_word;
    } forms[] = { { false, 6, 5, "Snapshot " }, { true, 4, 3, "Snap " } };

    for (auto& form : forms)
    {
        SCOPED_TRACE(form.phone ? "phone" : "desktop");
        // In force before the store is built, since the form decides both the default grid and the
        // word in the snapshot names.
        Phone_Form phone(form.phone);
        Layout_Fixture f;
        auto& layout = f.load();

        ASSERT_EQ(layout.pages.size(), 6);
        for (int p = 0; p < 6; ++p)
        {
            auto& page = layout.pages.getReference(p);
            EXPECT_EQ(page.name, "Page " + juce::String(p + 1));
            EXPECT_EQ(page.cols, form.cols);
            EXPECT_EQ(page.rows, form.rows);
            // The number of default cells follows the grid: 6 by 5 gives 30 on the desktop, 4 by 3
            // gives 12 on the phone.
            EXPECT_EQ(cells_of(page), std::vector<Entry>((size_t) (form.cols * form.rows), Entry()));
            ASSERT_EQ(page.snapshots.size(), 6);
            for (int s = 0; s < 6; ++s)
            {
                EXPECT_EQ(page.snapshots[s]->name, form.snapshot_word + juce::String(s + 1));
                EXPECT_TRUE(page.snapshots[s]->values.empty());
                EXPECT_EQ(page.snapshots[s]->owner, &layout);
            }
        }
        // The first flag chooses page names (true) or the current page's snapshot names (false),
        // the second whether they are also stored. Brackets mark a page or snapshot with nothing
        // in it.
        EXPECT_EQ(layout.set_names(true, false),
                  names({ "[Page 1]", "[Page 2]", "[Page 3]", "[Page 4]", "[Page 5]", "[Page 6]" }));
        EXPECT_EQ(layout.set_names(false, false)[5], "[" + juce::String(form.snapshot_word) + "6]");
        // Showing the names writes nothing.
        EXPECT_FALSE(f.state.has_setting(UserLayout::names_key));
        EXPECT_FALSE(f.state.has_setting("layout_snapshot_names_0"));
    }
}

// Page cells ----------------------------------------------------------------------------------------

TEST(UserLayout, SingleAppPageTextsAreRead)
{
    // In the first text "4,2" is the grid and 12:1:10:90 is parameter 12 with display 1 and range
    // 10 to 90; -1 is a cell without a parameter. Cells are not padded to the grid: "2,8,-1" gives
    // a page of 2 by 8 with a single cell. When the header is not accepted, its two numbers become
    // cells themselves, so "13,2,5" yields parameters 13, 2 and 5.
    const struct
    {
        const char* text;
        int cols, rows;
        std::vector<Entry> cells;
    } cases[] = {
        { "4,2,12:1:10:90,-1,7,-1,-1,-1,-1,-1",
          4,
          2,
          { cell(12, 1, 10, 90), cell(-1), cell(7), cell(-1), cell(-1), cell(-1), cell(-1), cell(-1) } },
        // A header outside 2..12 columns or 2..8 rows, or fewer than 3 tokens: all cells, default grid.
        { "13,2,5", 6, 5, { cell(13), cell(2), cell(5) } },
        { "12,9,1", 6, 5, { cell(12), cell(9), cell(1) } },
        { "1,2,3", 6, 5, { cell(1), cell(2), cell(3) } },
        { "2,2", 6, 5, { cell(2), cell(2) } },
        { "2,8,-1", 2, 8, { cell(-1) } },
        { "12,8,-1", 12, 8, { cell(-1) } },
        // Present but empty: no cells at all.
        { "", 6, 5, {} },
        // Display, min and max only with exactly four pieces.
        { "2,2,5:1:2,12:1:10:90:5, +3:2:-5:64", 2, 2, { cell(5), cell(12), cell(3, 2, -5, 64) } },
        // Text without digits reads 0: an empty token names parameter 0.
        { "2,2,,x:y:z:w, 7junk:1", 2, 2, { cell(0), cell(0, 0, 0, 0), cell(7) } },
        { "abc,3,4", 6, 5, { cell(0), cell(3), cell(4) } },
        // Numbers beyond the int range are clamped.
        { "99999999999,3,4", 6, 5, { cell(INT_MAX), cell(3), cell(4) } },
        { "2,3,-99999999999:1:-99999999999:99999999999", 2, 3, { cell(INT_MIN, 1, INT_MIN, INT_MAX) } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        Layout_Fixture f;
        // The number in the key is the zero-based page index, so this is the third page. The text
        // must be there before load(), which builds the store that reads it.
        f.state.set_setting("layout_2", juce::String(c.text), false);
        auto& page = f.load().pages.getReference(2);
        EXPECT_EQ(page.cols, c.cols);
        EXPECT_EQ(page.rows, c.rows);
        EXPECT_EQ(cells_of(page), c.cells);
        EXPECT_EQ(f.layout->app_names.size(), 0);
    }
}

TEST(UserLayout, MultiAppPageTextsNameTheirApps)
{
    Layout_Fixture f;
    // Tokens start with the app here, so display and range need exactly five pieces:
    // Derid:7:2:0:64:9 has six and keeps only parameter 7, with the default range. An empty token
    // becomes a "[None]" cell with parameter -1, while "[None]:3" keeps its 3. Six cells are read
    // although the grid is 2 by 2, so surplus cells are not cut off.
    f.state.set_setting("layout_0", "2,2,,Derid:12:1:10:90,[None]:3,Other:4,Derid:7:2:0:64:9,Other:1:1:1:1",
                        false);
    auto& layout = f.load(true);
    auto& page = layout.pages.getReference(0);
    EXPECT_EQ(page.cols, 2);
    EXPECT_EQ(cells_of(page),
              (std::vector<Entry>{ cell(-1, 0, 0, 127, "[None]"), cell(12, 1, 10, 90, "Derid"),
                                   cell(3, 0, 0, 127, "[None]"), cell(4, 0, 0, 127, "Other"),
                                   cell(7, 0, 0, 127, "Derid"), cell(1, 1, 1, 1, "Other") }));
    // In order of first appearance, once each, "[None]" left out.
    EXPECT_EQ(layout.app_names, names({ "Derid", "Other" }));
}

TEST(UserLayout, CellWriterTexts)
{
    // A cell without a parameter is written as -1 in single-app mode, whatever its negative number
    // (-7 becomes -1), and as an empty token in multi-app mode, with or without an app. Display
    // and range follow only when a parameter is named. Missing cells are not filled in: no cells
    // on a 12 by 8 page give just "12,8".
    const struct
    {
        bool multi;
        int cols, rows;
        std::vector<Entry> cells;
        const char* text;
    } cases[] = {
        { false, 2, 2, { cell(12, 1, 10, 90), cell(-1), cell(-1), cell(-1) }, "2,2,12:1:10:90,-1,-1,-1" },
        { false, 2, 3, { cell(0, 2, -5, -1), cell(-7) }, "2,3,0:2:-5:-1,-1" },
        { false, 12, 8, {}, "12,8" },
        { true,
          2,
          2,
          { cell(12, 1, 10, 90, "Derid"), cell(-1, 0, 0, 127, "[None]"), cell(-1),
            cell(0, 0, 0, 127, "Other") },
          "2,2,Derid:12:1:10:90,,,Other:0:0:0:127" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        Layout_Fixture f;
        auto& layout = f.load(c.multi);
        juce::Array<Entry> cells;
        for (auto& e : c.cells)
            cells.add(e);
        ASSERT_TRUE(layout.save_page(3, c.cols, c.rows, cells));
        EXPECT_EQ(f.setting("layout_3"), c.text);

        auto& page = layout.pages.getReference(3);
        EXPECT_EQ(page.cols, c.cols);
        EXPECT_EQ(page.rows, c.rows);
        // In memory the cells stay exactly as passed in, including the -7 that the text holds as
        // -1. Such a cell changes to -1 only when a store reads the text again.
        EXPECT_EQ(page.cells, cells);
    }
}

TEST(UserLayout, SavedPageReadsBackAndUnknownPageIsRefused)
{
    Layout_Fixture f;
    auto& layout = f.load();
    juce::Array<Entry> cells{
        cell(12, 1, 10, 90), cell(-1), cell(40, 2, 0, 64), cell(-1), cell(-1), cell(-1)
    };
    // 5 is the last of the six pages. The indices on either side of the valid range, 6 and -1, are
    // refused by a false result, and no setting is created for 6.
    ASSERT_TRUE(layout.save_page(5, 3, 2, cells));
    EXPECT_FALSE(layout.save_page(6, 2, 2, cells));
    EXPECT_FALSE(layout.save_page(-1, 2, 2, cells));
    EXPECT_FALSE(f.state.has_setting("layout_6"));

    // Replaces the store, so the reference `layout` is dead from here on. What `again` holds can
    // only have come from the settings.
    auto& again = f.load();
    auto& page = again.pages.getReference(5);
    EXPECT_EQ(page.cols, 3);
    EXPECT_EQ(page.rows, 2);
    EXPECT_EQ(page.cells, cells);
    // No brackets, because two of the cells read back name a parameter.
    EXPECT_EQ(again.set_names(true, false)[5], "Page 6");
}

// Names ---------------------------------------------------------------------------------------------

TEST(UserLayout, PageNamesAreRead)
{
    const struct
    {
        const char* text;
        juce::StringArray pages;
    } cases[] = {
        { "A,,C", names({ "A", "", "C", "Page 4", "Page 5", "Page 6" }) },
        { "", names({ "Page 1", "Page 2", "Page 3", "Page 4", "Page 5", "Page 6" }) },
        { ",", names({ "", "", "Page 3", "Page 4", "Page 5", "Page 6" }) },
        { "1,2,3,4,5,6,7", names({ "1", "2", "3", "4", "5", "6" }) },
        // Texts without an escape pair read as a plain split, a lone backslash included.
        { "C:\\temp,x\\y,\\a", names({ "C:\\temp", "x\\y", "\\a", "Page 4", "Page 5", "Page 6" }) },
        // Escape pairs.
        { "A\\,B,c\\:d,e\\\\,\\\\\\,", names({ "A,B", "c:d", "e\\", "\\,", "Page 5", "Page 6" }) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        Layout_Fixture f;
        f.state.set_setting(UserLayout::names_key, juce::String(c.text), false);
        auto& layout = f.load();
        juce::StringArray read;
        for (auto& page : layout.pages)
            read.add(page.name);
        EXPECT_EQ(read, c.pages);
    }
}

TEST(UserLayout, NamesWithSeparatorsRoundTrip)
{
    Layout_Fixture f;
    auto& layout = f.load();
    const auto typed = names({ "Lead, soft", "a:b", "C:\\", "x\\y", "\\,", "" });
    for (int p = 0; p < 6; ++p)
        layout.pages.getReference(p).name = typed[p];
    // set_names works on the snapshots of the current page, so this choice decides that the names
    // go to layout_snapshot_names_3.
    layout.current_page = 3;
    layout.pages.getReference(3).snapshots[1]->name = "Pad: 1, bright";

    layout.set_names(true, true);
    layout.set_names(false, true);
    // Only what would be misread is escaped. A comma always is, a colon is not. A backslash is
    // doubled at the end of a name, where it would otherwise swallow the separator, and before a
    // comma, but stays single in x\y. The comma at the very end stands for the empty sixth name.
    EXPECT_EQ(f.setting(UserLayout::names_key), "Lead\\, soft,a:b,C:\\\\,x\\y,\\\\\\,,");
    EXPECT_EQ(f.setting("layout_snapshot_names_3"),
              "Snapshot 1,Pad: 1\\, bright,Snapshot 3,Snapshot 4,Snapshot 5,Snapshot 6");

    auto& again = f.load();
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(again.pages.getReference(p).name, typed[p]) << p;
    EXPECT_EQ(again.pages.getReference(3).snapshots[1]->name, "Pad: 1, bright");
    // Page 0 was not the current page when the names were stored, so its snapshots still have
    // their defaults.
    EXPECT_EQ(again.pages.getReference(0).snapshots[1]->name, "Snapshot 2");
}

TEST(UserLayout, EmptyPagesAndSnapshotsAreBracketedButStoredPlain)
{
    Layout_Fixture f;
    // Only this page names a parameter, the 4, and so only "Page 2" comes back without brackets.
    // The next page is present but has no cells, and the one after it has negative numbers alone,
    // where -9 counts as no parameter just like -1.
    f.state.set_setting("layout_1", "2,2,-1,4", false);
    f.state.set_setting("layout_2", "", false);
    f.state.set_setting("layout_3", "2,2,-1,-9,-1,-1", false);
    f.state.set_setting("layout_snapshot_names_1", "Low,,High", false);
    f.state.set_setting("layout_snapshot_1_2", "4:64", false);
    auto& layout = f.load();

    EXPECT_EQ(layout.set_names(true, true),
              names({ "[Page 1]", "Page 2", "[Page 3]", "[Page 4]", "[Page 5]", "[Page 6]" }));
    // The brackets belong to the returned list only. Stored, they would become part of the name at
    // the next load.
    EXPECT_EQ(f.setting(UserLayout::names_key), "Page 1,Page 2,Page 3,Page 4,Page 5,Page 6");

    // Of this page's snapshots only index 2 has a value, 4:64, so "High" is the one without
    // brackets. The empty name of index 1 shows as "[]" and is stored empty.
    layout.current_page = 1;
    EXPECT_EQ(layout.set_names(false, true),
              names({ "[Low]", "[]", "High", "[Snapshot 4]", "[Snapshot 5]", "[Snapshot 6]" }));
    EXPECT_EQ(f.setting("layout_snapshot_names_1"), "Low,,High,Snapshot 4,Snapshot 5,Snapshot 6");

    // A page that does not exist has no snapshot names, and nothing is written for it.
    layout.current_page = 6;
    EXPECT_TRUE(layout.set_names(false, true).isEmpty());
    EXPECT_FALSE(f.state.has_setting("layout_snapshot_names_6"));
}

// Snapshots -----------------------------------------------------------------------------------------

TEST(UserLayout, SnapshotTextsAreReadAndWrittenBackInKeyOrder)
{
    // Two pieces are a parameter and a value, and the app is then empty: 12:64 is written back as
    // :12:64. Three pieces are app, parameter and value; tokens with one or four pieces are
    // dropped. When a key repeats, the later value wins, so 12:64,12:65 leaves 65. Both "::" and
    // ":" read as parameter 0 with value 0 and merge into a single :0:0.
    const struct
    {
        const char* text;
        const char* stored; // empty: the key is removed
    } cases[] = {
        { "12:64,:7:100,x:3:5,1:2:3:4", ":12:64,:7:100,x:3:5" },
        { "12:64,12:65", ":12:65" },
        { "5:-3, 6 : 7", ":5:-3,:6:7" },
        // Ordered by code point: ":" before upper case before lower case before any non-ASCII.
        { "a:1:2,B:1:2,:1:2,\xc3\x84:1:2,Z:1:2", ":1:2,B:1:2,Z:1:2,a:1:2,\xc3\x84:1:2" },
        { "abc,::,:,99999999999:-99999999999", ":0:0,:2147483647:-2147483648" },
        { "1:2:3:4,x", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        Layout_Fixture f;
        f.state.set_setting("layout_snapshot_1_2", juce::String(juce::CharPointer_UTF8(c.text)), false);
        auto& layout = f.load();
        // Nothing is edited between reading and storing, so any difference in the text comes from
        // the reader and writer alone.
        layout.store_snapshots();
        EXPECT_EQ(f.setting("layout_snapshot_1_2"), juce::String(juce::CharPointer_UTF8(c.stored)));
        // The first character is zero only for an empty expected text. The key itself must then be
        // gone, which the text check cannot show, since a missing setting and an empty one both
        // read as "".
        EXPECT_EQ(f.state.has_setting("layout_snapshot_1_2"), *c.stored != 0);
        // Empty snapshots write nothing.
        EXPECT_FALSE(f.state.has_setting("layout_snapshot_0_0"));
        EXPECT_FALSE(f.state.has_setting("layout_snapshot_1_1"));
    }

    Layout_Fixture f;
    f.state.set_setting("layout_snapshot_1_2", "12:64,:7:100,x:3:5,1:2:3:4", false);
    auto& values = f.load().pages.getReference(1).snapshots[2]->values;
    EXPECT_EQ(values.size(), 3u);
    // Keys join app and parameter with a colon, so a token without an app is found under a key
    // that begins with the colon.
    EXPECT_EQ(values[":12"], 64);
    EXPECT_EQ(values[":7"], 100);
    EXPECT_EQ(values["x:3"], 5);
}

TEST(UserLayout, ClearedSnapshotLosesItsKeyAndNewValuesAreStored)
{
    Layout_Fixture f;
    f.state.set_setting("layout_snapshot_0_0", "3:30", false);
    auto& layout = f.load();
    // Emptying the values changes memory only; the setting is removed by store_snapshots, which
    // treats an empty snapshot as one without a key.
    layout.pages.getReference(0).snapshots[0]->values.clear();
    // The key for no app and parameter 40 is ":40", and the stored text adds the value to it:
    // ":40:41".
    layout.pages.getReference(5).snapshots[5]->values[UserLayout::snapshot_key({}, 40)] = 41;
    layout.store_snapshots();
    EXPECT_FALSE(f.state.has_setting("layout_snapshot_0_0"));
    EXPECT_EQ(f.setting("layout_snapshot_5_5"), ":40:41");
    // Names are not written by the value save.
    EXPECT_FALSE(f.state.has_setting("layout_snapshot_names_5"));
}

TEST(UserLayout, PageCopiesOwnTheirSnapshots)
{
    Layout_Fixture f;
    f.state.set_setting("layout_snapshot_0_0", "3:30", false);
    auto& layout = f.load();
    auto& first = layout.pages.getReference(0);
    int dummy = 0;
    first.params.add(reinterpret_cast<nep_midi::Parameter*>(&dummy));

    {
        // The inner scope destroys the copy before the source is checked again. If the two shared
        // their snapshots, the source's would have been changed and then deleted with the copy.
        UserLayout::Page copy(first);
        EXPECT_EQ(copy.cells, first.cells);
        EXPECT_EQ(copy.params, first.params);
        ASSERT_EQ(copy.snapshots.size(), 6);
        EXPECT_NE(copy.snapshots[0], first.snapshots[0]);
        EXPECT_EQ(copy.snapshots[0]->values[":3"], 30);
        copy.snapshots[0]->values[":3"] = 99;
        copy.snapshots[1]->name = "Changed";
    }
    EXPECT_EQ(first.snapshots[0]->values[":3"], 30);
    EXPECT_EQ(first.snapshots[1]->name, "Snapshot 2");

    // Assignment onto another page, then a change there, leaves the source alone.
    layout.pages.getReference(4) = first;
    // Refers to the page inside the array, so the edits below change the store's own page. The
    // array is not resized, which keeps `first` valid as well.
    auto& pasted = layout.pages.getReference(4);
    pasted.snapshots[0]->values[":3"] = 7;
    pasted.name = "Pasted";
    EXPECT_EQ(first.snapshots[0]->values[":3"], 30);
    // An assigned snapshot must name the store it now belongs to; here source and target are in
    // the same one.
    EXPECT_EQ(pasted.snapshots[0]->owner, &layout);
    // Self-assignment must not empty the snapshots before they have been copied: all six and the 7
    // set above have to survive.
    layout.pages.getReference(4) = layout.pages.getReference(4);
    EXPECT_EQ(pasted.snapshots.size(), 6);
    EXPECT_EQ(pasted.snapshots[0]->values[":3"], 7);
}

// Recall --------------------------------------------------------------------------------------------

namespace
{
struct Recall_Fixture
{
    // Controllers 7, 8 and 9 let the sent bytes tell the three parameters apart. Their starting
    // values 10, 20 and 30 are what the tests expect wherever a recall must not change anything.
    Recall_Fixture()
    {
        for (int i = 0; i < 3; ++i)
            p[i] = w.add("/layout/p" + juce::String(i), [i](nep_midi::Parameter& q) {
                q.cc = 7 + i;
                q.max = 127;
            });
        for (int i = 0; i < 3; ++i)
            p[i]->set_val(10 * (i + 1), false);
    }

    // The store is built over the wired engine's own state, so that a recall reaches the engine
    // whose output is recorded. Calling this again replaces the store.
    UserLayout& load(bool multi_app)
    {
        layout = std::make_unique<UserLayout>(&w.fixture.state);
        layout->init(multi_app, 12, 8);
        return *layout;
    }

    // Built from the parameter's index in its collection, which need not be its position in p.
    juce::String key(int i, const juce::String& app = {}) const
    {
        return UserLayout::snapshot_key(app, p[i]->index);
    }

    /** Ready to send: the value cache and the recorded output emptied, no refresh pending. */
    void ready()
    {
        // The cache holds back a value equal to the last one sent. Left filled by the
        // constructor's set_val calls, it could suppress the send of an unchanged value, such as
        // the 20 of p[1].
        w.engine->clear_curr_cc_vals(0);
        w.clear();
        // The marks are cleared so that any found after a recall were set by that recall.
        for (auto* q : p)
            q->awaiting_update = false;
    }

    // Comes before the store, which is built over this engine's state and therefore has to be
    // destroyed first.
    tonvane_test::WiredEngine w;
    nep_midi::Parameter* p[3]{};
    std::unique_ptr<UserLayout> layout;
};
} // namespace

TEST(UserLayout, RecallSetsAndSendsEveryMatchingCell)
{
    Recall_Fixture r;
    auto& layout = r.load(false);
    auto& page = layout.pages.getReference(2);
    // A null pointer is a cell without a parameter and must be passed over. p[0] appears twice to
    // show what a second cell for the same parameter does.
    page.params = { r.p[0], nullptr, r.p[1], r.p[0] };
    auto& values = page.snapshots[4]->values;
    values[r.key(0)] = 70;
    values[r.key(1)] = 200; // outside 0..127: the value stays, and is still sent
    values[r.key(2)] = 5;   // no cell shows it
    values[":999"] = 1;
    values["Derid:" + juce::String(r.p[1]->index)] = 90; // another app's key in single-app mode

    // load_snapshot takes only the snapshot index; the page is always the current one.
    layout.current_page = 2;
    r.ready();
    layout.load_snapshot(4);

    EXPECT_EQ(r.p[0]->get_current_val(), 70);
    EXPECT_EQ(r.p[1]->get_current_val(), 20);
    EXPECT_EQ(r.p[2]->get_current_val(), 30);
    EXPECT_FALSE(r.w.fixture.params.is_dirty()); // the collection's dirty state is left alone
    // The first cell's send goes out; its second, unchanged, is held back by the value cache.
    EXPECT_EQ(r.w.sent(), tonvane_test::hex_bytes("B0 07 46 B0 08 14"));
    // p[1] is marked as well, although its value stayed at 20: a refresh is due for each parameter
    // that matches a key, whether or not it changed. p[2] has a value in the snapshot but no cell
    // on the page, so it stays unmarked.
    EXPECT_TRUE(r.p[0]->awaiting_update);
    EXPECT_TRUE(r.p[1]->awaiting_update);
    EXPECT_FALSE(r.p[2]->awaiting_update);
}

TEST(UserLayout, RecallWithNothingToDoChangesNothing)
{
    // Each row breaks one condition and leaves the rest in order, so a row that changes something
    // points to the check that failed. Snapshot 0 of page 0 holds a 70 for p[0], and recalling it
    // with the parameter on the page would succeed.
    const struct
    {
        const char* what;
        int page, snapshot;
        bool with_params;
    } cases[] = {
        { "snapshot past the end", 0, 6, true }, { "negative snapshot", 0, -1, true },
        { "empty snapshot", 0, 1, true },        { "page without parameters", 0, 0, false },
        { "page past the end", 6, 0, true },     { "negative page", -1, 0, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Recall_Fixture r;
        auto& layout = r.load(false);
        auto& page = layout.pages.getReference(0);
        if (c.with_params)
            page.params = { r.p[0] };
        page.snapshots[0]->values[r.key(0)] = 70;
        // Written straight to the field, where nothing checks it, so load_snapshot has to test the
        // range itself before it touches a page.
        layout.current_page = c.page;
        r.ready();
        layout.load_snapshot(c.snapshot);
        // 10 is the starting value from the fixture; a recall that went through would have made it
        // 70.
        EXPECT_EQ(r.p[0]->get_current_val(), 10);
        EXPECT_TRUE(r.w.sent().empty());
        EXPECT_FALSE(r.p[0]->awaiting_update);
    }
}

TEST(UserLayout, MultiAppRecallMatchesTheParametersApplication)
{
    Recall_Fixture r;
    auto& layout = r.load(true);
    auto& page = layout.pages.getReference(0);
    page.params = { r.p[0], r.p[1] };
    EXPECT_EQ(layout.app_name_of(*r.p[0]), "Derid");
    // In multi-app mode a cell matches only a key that carries the app name of its parameter, here
    // "Derid:" and the index. The key without an app on the next line fits no parameter, so p[1]
    // keeps its 20 and sends nothing.
    page.snapshots[0]->values[r.key(0, "Derid")] = 70;
    page.snapshots[0]->values[r.key(1)] = 50; // no app: not this application's parameter

    r.ready();
    layout.load_snapshot(0);
    EXPECT_EQ(r.p[0]->get_current_val(), 70);
    EXPECT_EQ(r.p[1]->get_current_val(), 20);
    // A control change on channel 1: controller 7 with 0x46, which is 70. Nothing follows for
    // controller 8.
    EXPECT_EQ(r.w.sent(), tonvane_test::hex_bytes("B0 07 46"));

    // Single-app mode keys parameters without an app.
    EXPECT_EQ(r.load(false).app_name_of(*r.p[0]), "");
}

// The settings file ---------------------------------------------------------------------------------

TEST(UserLayout, WritesReachThePropertiesFileAtOnce)
{
    // Deleted first, so that a file left by an earlier run cannot supply the expected entries.
    const auto file = tonvane_test::TestHome::current()->folder().getChildFile("layout-test.properties");
    file.deleteFile();
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 60000; // only an explicit save writes within the test

    juce::PropertiesFile props(file, options);
    Layout_Fixture f;
    // From here on the state's settings go to props, so the saves below can be looked for on disk.
    f.state.load_settings(&props);
    // Must exist before load(), so that the store reads it as a filled snapshot; clearing that
    // snapshot later then has a key to remove.
    f.state.set_setting("layout_snapshot_0_3", "1:1", false);
    auto& layout = f.load();

    layout.save_page(0, 2, 2, { cell(12, 1, 10, 90), cell(-1), cell(-1), cell(-1) });
    layout.pages.getReference(0).name = "A,B";
    layout.set_names(true, true);
    layout.pages.getReference(0).snapshots[3]->values.clear();
    layout.pages.getReference(0).snapshots[0]->values[":5"] = 6;
    layout.store_snapshots();

    // A second object reads the file from disk. props would answer from memory and show the values
    // even if they had never been saved.
    juce::PropertiesFile reread(file, options);
    EXPECT_EQ(reread.getValue("layout_0"), "2,2,12:1:10:90,-1,-1,-1");
    EXPECT_EQ(reread.getValue("layout_names"), "A\\,B,Page 2,Page 3,Page 4,Page 5,Page 6");
    EXPECT_EQ(reread.getValue("layout_snapshot_0_0"), ":5:6");
    // A removed key has to reach the disk just as a new value does.
    EXPECT_FALSE(reread.containsKey("layout_snapshot_0_3"));
    // Detaches the state from props, a local of this test, before either of them is destroyed.
    f.state.load_settings(nullptr);
}
