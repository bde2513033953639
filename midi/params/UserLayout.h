#pragma once

// The user layouts: pages of cells that each name a synth parameter with a display mode and a
// value range, and per page named snapshots of parameter values. Everything lives as plain text
// in the application's settings; the page panel loads the store once with `init`, then reads and
// edits the pages in place and asks the store to write what it changed. Every write goes through
// the application state and is saved at once.
#include "midi/params/CodePointLess.h"

#include <juce_core/juce_core.h>
#include <map>

namespace nep_app
{
class AppState;
}

namespace nep_midi
{
class Parameter;

/** The user layout store. The application object owns it; the page panel holds a reference.
    Message thread only. */
class UserLayout
{
public:
    // Settings keys; the page index (and, after "_", the snapshot index) follow in decimal.
    static constexpr const char* names_key = "layout_names";
    static constexpr const char* page_key_prefix = "layout_";
    static constexpr const char* snapshot_names_key_prefix = "layout_snapshot_names_";
    static constexpr const char* snapshot_key_prefix = "layout_snapshot_";

    /** The app name of an empty cell in multi-app mode. */
    static constexpr const char* no_app = "[None]";

    static constexpr int default_max_pages = 6;
    static constexpr int default_max_snapshots = 6;

    /** The live control a cell gets; any other number shows a rotary knob. */
    enum Display
    {
        rotary = 0,
        vertical = 1,
        horizontal = 2
    };

    /** One cell of a page. */
    struct LayoutEntry
    {
        juce::String app; // multi-app mode: the app of the parameter, `no_app` when empty
        int param = -1;   // index in the parameter collection; negative: an empty cell
        int display = rotary;
        int min = 0; // travel of the cell's control, in the parameter's own values
        int max = 127;

        bool is_empty() const { return param < 0; }
        bool operator==(const LayoutEntry& o) const
        {
            return app == o.app && param == o.param && display == o.display && min == o.min && max == o.max;
        }
    };

    /** A named set of parameter values of one page. */
    struct Snapshot
    {
        UserLayout* owner = nullptr;
        juce::String name;
        /** Keyed by `snapshot_key`; iteration, recall and writing follow this order. */
        std::map<juce::String, int, Code_Point_Less> values;

        bool is_empty() const { return values.empty(); }
    };

    /** A page. Copies duplicate the snapshots, so that each page owns its own. */
    struct Page
    {
        Page() = default;
        Page(const Page& other);
        Page& operator=(const Page& other);
        Page(Page&&) noexcept = default;
        Page& operator=(Page&&) noexcept = default;

        juce::String name;
        int cols = 1; // a page built without settings (the panel's paste buffer) is 1 x 1
        int rows = 1;
        /** Row by row: cell i is column i % cols of row i / cols. The count may differ from
            cols x rows (a page read from the settings holds as many cells as its text lists). */
        juce::Array<LayoutEntry> cells;
        /** The resolved parameters of the shown cells, null for an empty cell; filled by the page
            panel and valid only while the collection they point into lives. Not owned. */
        juce::Array<Parameter*> params;
        juce::OwnedArray<Snapshot> snapshots;

        /** No stored cell names a parameter. */
        bool is_empty() const;
    };

    /** The state is not owned and may be null (nothing is then read or written). */
    explicit UserLayout(nep_app::AppState* app_state, int max_pages = default_max_pages,
                        int max_snapshots = default_max_snapshots);
    ~UserLayout();

    /** Appends `max_pages` pages read from the settings (the list is not emptied first). */
    void init(bool multi_app, int max_cols, int max_rows);

    /** The names to show for the pages, or for the snapshots of `current_page`, an empty one
        as "[" name "]"; with `save` also writes the plain names. */
    juce::StringArray set_names(bool pages, bool save);

    /** Sets every resolved parameter of `current_page` for which snapshot `s` holds a value
        and sends it to the synth; an unknown snapshot does nothing. */
    void load_snapshot(int s);

    /** Writes the values of every snapshot of every page; an empty snapshot loses its key. */
    void store_snapshots();

    /** Replaces page `p`'s grid and cells and writes them; false for an unknown page. */
    bool save_page(int p, int cols, int rows, const juce::Array<LayoutEntry>& cells);

    /** The app name under which `p` is keyed: its application's short name in multi-app mode,
        empty otherwise. */
    juce::String app_name_of(const Parameter& p) const;

    /** The key of a parameter in a snapshot: app, ":", index in decimal. */
    static juce::String snapshot_key(const juce::String& app, int index);

    /** "Snapshot " + (s + 1), or "Snap " + (s + 1) on the phone form. */
    static juce::String default_snapshot_name(int s);
    /** "Page " + (p + 1). */
    static juce::String default_page_name(int p);

    //==============================================================================
    // The stored texts, read and written in one place each.

    /** The pieces between the separators, empty ones included; an empty text has none. */
    static juce::StringArray split(const juce::String& text, juce::juce_wchar separator);
    /** Blanks, a sign and the leading digits; 0 without digits; clamped to the int range. */
    static int read_number(const juce::String& text);

    /** A page's text: columns, rows, then the cell tokens, joined by ",". */
    static juce::String write_cells(int cols, int rows, const juce::Array<LayoutEntry>& cells,
                                    bool multi_app);
    static juce::String write_cell(const LayoutEntry& cell, bool multi_app);
    /** Reads a page's text into `page`'s grid and cells (the grid keeps its values when the
        text has no valid header); multi-app apps not yet in `apps` are appended there. */
    static void read_cells(const juce::String& text, bool multi_app, Page& page, juce::StringArray& apps);
    static LayoutEntry read_cell(const juce::String& token, bool multi_app, juce::StringArray& apps);

    /** A snapshot's values as tokens key ":" value joined by ",", in key order. */
    static juce::String write_values(const Snapshot& snapshot);
    /** Adds the values of a snapshot text; malformed tokens are skipped, a repeated key keeps
        the last value. */
    static void read_values(const juce::String& text, Snapshot& snapshot);

    /** Names joined by ",". A "," inside a name is written "\,", and a "\" that would otherwise
        be read as the start of an escape is written "\\"; any other text is written as is. */
    static juce::String join_names(const juce::StringArray& names);
    /** The inverse of `join_names`: splits at "," and reads "\\", "\," and "\:" as the escaped
        character; any other "\" is kept. A text without these pairs reads as a plain split. */
    static juce::StringArray split_names(const juce::String& text);

    //==============================================================================
    nep_app::AppState* app_state;
    juce::Array<Page> pages;
    int max_pages;
    int max_snapshots;
    bool multi_app = false;
    int max_cols = 0; // largest grid of the page panel, set by `init`
    int max_rows = 0;
    /** The page the panel shows; `set_names` for snapshots and `load_snapshot` work on it. */
    int current_page = 0;
    /** Multi-app mode: every app named by a cell, in order of first appearance, `no_app`
        excluded. */
    juce::StringArray app_names;

private:
    Page read_page(int p, const juce::StringArray& page_names);
    // Both save the settings at once.
    void write_setting(const juce::String& key, const juce::String& text);
    void remove_setting(const juce::String& key);

    JUCE_DECLARE_NON_COPYABLE(UserLayout)
};
} // namespace nep_midi
