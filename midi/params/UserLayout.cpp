/*
 * Keeps pages of control cells, each with a set of value snapshots, and stores them as compact
 * texts in the application settings. init has to run first: it builds every page from the
 * settings, with defaults where nothing is stored, and the other operations work on that list.
 * Loading a snapshot pushes its values into the parameters attached to the current page, while
 * saving turns cells, values and names back into text. Each writer has a matching reader, so a
 * format change must be made on both sides. Without an application state the defaults are used and
 * writes are dropped.
 */
#include "midi/params/UserLayout.h"

#include "app/AppState.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "midi/patches/StepRows.h"

namespace nep_midi
{
namespace
{
// The grid a page gets when its text has no valid header, and the limits of a valid one.
constexpr int desktop_cols = 6, desktop_rows = 5;
constexpr int phone_cols = 4, phone_rows = 3;
constexpr int header_min = 2, header_max_cols = 12, header_max_rows = 8;

// The writers below spell "," and ":" as literals, so changing these constants alone would leave
// stored texts that the readers cannot split.
constexpr juce::juce_wchar list_separator = ',';
constexpr juce::juce_wchar field_separator = ':';
constexpr juce::juce_wchar escape_char = '\\';

int default_cols()
{
    return nep_app::AppState::m_phone ? phone_cols : desktop_cols;
}

int default_rows()
{
    return nep_app::AppState::m_phone ? phone_rows : desktop_rows;
}

// join_names and split_names share this test; they must agree on it, or a backslash would be lost
// or doubled on a round trip.
bool is_escapable(juce::juce_wchar c)
{
    return c == list_separator || c == field_separator || c == escape_char;
}

juce::String bracketed_if(bool empty, const juce::String& name)
{
    return empty ? "[" + name + "]" : name;
}
} // namespace

//==============================================================================
UserLayout::Page::Page(const Page& other)
    : name(other.name), cols(other.cols), rows(other.rows), cells(other.cells), params(other.params)
{
    // Snapshots are cloned so that two pages never share one; the entries of params are copied as
    // plain pointers to the same parameters.
    for (auto* s : other.snapshots)
        snapshots.add(new Snapshot(*s));
}

UserLayout::Page& UserLayout::Page::operator=(const Page& other)
{
    if (this != &other)
    {
        // The copy is complete before this page changes. The next line needs a move assignment in
        // Page: without one it would select this operator again and recurse without end.
        Page copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Only cells count: a page with stored snapshots but no filled cell is empty, and so is one with
// no cells at all.
bool UserLayout::Page::is_empty() const
{
    for (auto& c : cells)
        if (!c.is_empty())
            return false;
    return true;
}

//==============================================================================
UserLayout::UserLayout(nep_app::AppState* state, int pages_count, int snapshots_count)
    : app_state(state), max_pages(pages_count), max_snapshots(snapshots_count)
{
}

UserLayout::~UserLayout() = default;

// Pages are appended without clearing the list, so a second call would add another max_pages of
// them. multi_app must be set before read_page, which uses it to choose the cell format.
void UserLayout::init(bool multi, int cols_limit, int rows_limit)
{
    multi_app = multi;
    max_cols = cols_limit;
    max_rows = rows_limit;

    const auto page_names =
        split_names(app_state != nullptr ? app_state->get_setting(names_key).toString() : juce::String());
    for (int p = 0; p < max_pages; ++p)
        pages.add(read_page(p, page_names));
}

UserLayout::Page UserLayout::read_page(int p, const juce::StringArray& page_names)
{
    Page page;
    // Set before the cells are read, because read_cells replaces the size only when the text has a
    // valid header.
    page.cols = default_cols();
    page.rows = default_rows();

    const auto key = page_key_prefix + juce::String(p);
    // A page never saved gets a full grid of empty cells, for example 6 x 5 = 30 on the desktop. A
    // saved page gets as many cells as its text holds.
    if (app_state != nullptr && app_state->has_setting(key))
        read_cells(app_state->get_setting(key).toString(), multi_app, page, app_names);
    else
        page.cells.insertMultiple(0, LayoutEntry(), page.cols * page.rows);

    // The default applies only past the end of the stored list; a blank name inside the list stays
    // blank.
    page.name = p < page_names.size() ? page_names[p] : default_page_name(p);

    const auto snapshot_names = split_names(
        app_state != nullptr ? app_state->get_setting(snapshot_names_key_prefix + juce::String(p)).toString()
                             : juce::String());
    // All max_snapshots objects are created even when nothing is stored, so that position s
    // matches the number in the settings key. Page 2, snapshot 3 uses the suffix "2_3", counted
    // from 0.
    for (int s = 0; s < max_snapshots; ++s)
    {
        auto* snapshot = page.snapshots.add(new Snapshot());
        snapshot->owner = this;
        snapshot->name = s < snapshot_names.size() ? snapshot_names[s] : default_snapshot_name(s);
        if (app_state != nullptr)
            read_values(app_state->get_setting(snapshot_key_prefix + juce::String(p) + "_" + juce::String(s))
                            .toString(),
                        *snapshot);
    }
    return page;
}

juce::StringArray UserLayout::set_names(bool for_pages, bool save)
{
    // Two lists, because the brackets are for display only: an empty "Page 2" is returned as
    // "[Page 2]" but saved as "Page 2". Saving the shown form would add another pair of brackets
    // on each load and save.
    juce::StringArray shown, plain;
    if (for_pages)
    {
        for (auto& page : pages)
        {
            plain.add(page.name);
            shown.add(bracketed_if(page.is_empty(), page.name));
        }
        if (save)
            write_setting(names_key, join_names(plain));
        return shown;
    }

    // Snapshot names always belong to the current page; without a valid one the result is empty
    // and nothing is saved.
    if (!juce::isPositiveAndBelow(current_page, pages.size()))
        return shown;
    for (auto* snapshot : pages.getReference(current_page).snapshots)
    {
        plain.add(snapshot->name);
        shown.add(bracketed_if(snapshot->is_empty(), snapshot->name));
    }
    if (save)
        write_setting(snapshot_names_key_prefix + juce::String(current_page), join_names(plain));
    return shown;
}

// Only parameters attached to the current page can receive values; a stored value with no match
// there is skipped. The inner loop does not stop at a match, so each matching entry of params is
// set.
void UserLayout::load_snapshot(int s)
{
    if (!juce::isPositiveAndBelow(current_page, pages.size()))
        return;
    auto& page = pages.getReference(current_page);
    auto* snapshot = page.snapshots[s];
    if (snapshot == nullptr || snapshot->is_empty() || page.params.isEmpty())
        return;

    for (auto& [key, value] : snapshot->values)
    {
        // The index follows the last ":", so an app name holding one still matches.
        const auto app = key.upToLastOccurrenceOf(":", false, false);
        const int index = read_number(key.fromLastOccurrenceOf(":", false, false));
        for (auto* p : page.params)
        {
            if (p == nullptr || p->index != index || app_name_of(*p) != app)
                continue;
            // The value goes in before output_control, which is given the parameter and not the
            // value.
            p->set_val(value, false);
            if (auto* engine = p->owner != nullptr ? p->owner->get_midi_processor() : nullptr)
                engine->output_control(*p, true, true, false, false);
            p->set_awaiting_update(true, false);
        }
    }
}

// Writes the snapshots of every page, not just the current one.
void UserLayout::store_snapshots()
{
    for (int p = 0; p < pages.size(); ++p)
    {
        auto& page = pages.getReference(p);
        for (int s = 0; s < page.snapshots.size(); ++s)
        {
            const auto key = snapshot_key_prefix + juce::String(p) + "_" + juce::String(s);
            const auto text = write_values(*page.snapshots[s]);
            // An empty snapshot yields an empty text, and its key is removed so that old values do
            // not return at the next init.
            if (text.isNotEmpty())
                write_setting(key, text);
            else
                remove_setting(key);
        }
    }
}

// The size is stored unchecked: cols must be 2 to 12 and rows 2 to 8, or read_cells will not
// accept the header and will read those two numbers as cells.
bool UserLayout::save_page(int p, int cols, int rows, const juce::Array<LayoutEntry>& cells)
{
    if (!juce::isPositiveAndBelow(p, pages.size()))
        return false;
    auto& page = pages.getReference(p);
    page.cols = cols;
    page.rows = rows;
    page.cells = cells;
    write_setting(page_key_prefix + juce::String(p), write_cells(cols, rows, cells, multi_app));
    return true;
}

// Empty outside multi-app mode, which gives keys such as ":12". read_values builds the same form,
// so the comparison in load_snapshot holds in both modes.
juce::String UserLayout::app_name_of(const Parameter& p) const
{
    if (!multi_app || p.owner == nullptr)
        return {};
    auto* state = p.owner->get_app_state();
    return state != nullptr ? state->get_short_app_display_name(false) : juce::String();
}

// load_snapshot takes this apart at the last colon, so the index must stay at the end.
juce::String UserLayout::snapshot_key(const juce::String& app, int index)
{
    return app + ":" + juce::String(index);
}

juce::String UserLayout::default_snapshot_name(int s)
{
    return (nep_app::AppState::m_phone ? "Snap " : "Snapshot ") + juce::String(s + 1);
}

juce::String UserLayout::default_page_name(int p)
{
    return "Page " + juce::String(p + 1);
}

void UserLayout::write_setting(const juce::String& key, const juce::String& text)
{
    if (app_state != nullptr)
        app_state->set_setting(key, text, true);
}

void UserLayout::remove_setting(const juce::String& key)
{
    if (app_state == nullptr)
        return;
    // Removal needs its own save call here, whereas write_setting leaves that to set_setting.
    app_state->remove_setting(key);
    app_state->save_settings(true);
}

//==============================================================================
// Stored texts

juce::StringArray UserLayout::split(const juce::String& text, juce::juce_wchar separator)
{
    // Empty pieces are kept because position matters: "a,,b" gives three pieces and "a," gives
    // two. An empty text gives none.
    juce::StringArray pieces;
    if (text.isEmpty())
        return pieces;
    auto start = text.getCharPointer();
    for (auto p = start;; ++p)
    {
        const auto c = *p;
        // The terminating zero counts as a separator, so the last piece is added before the loop
        // ends.
        if (c == separator || c == 0)
        {
            pieces.add(juce::String(start, p));
            if (c == 0)
                break;
            start = p + 1;
        }
    }
    return pieces;
}

int UserLayout::read_number(const juce::String& text)
{
    return step_rows::read_int(text);
}

juce::String UserLayout::write_cell(const LayoutEntry& cell, bool multi)
{
    // An empty cell still writes a token, which holds its place in the grid. A filled one reads
    // like "12:0:0:127", with the app name and a colon in front in multi-app mode.
    if (cell.is_empty())
        return multi ? juce::String() : juce::String("-1");
    juce::String token;
    if (multi)
        token << cell.app << ":";
    token << cell.param << ":" << cell.display << ":" << cell.min << ":" << cell.max;
    return token;
}

// A 2 x 2 multi-app page with only its first cell filled becomes "2,2,Synth:12:0:0:127,,,".
// Splitting it gives six tokens: two for the size and four for the cells.
juce::String UserLayout::write_cells(int cols, int rows, const juce::Array<LayoutEntry>& cells, bool multi)
{
    juce::String text;
    text << cols << "," << rows;
    for (auto& cell : cells)
        text << "," << write_cell(cell, multi);
    return text;
}

UserLayout::LayoutEntry UserLayout::read_cell(const juce::String& token, bool multi, juce::StringArray& apps)
{
    LayoutEntry cell;
    const auto pieces = split(token, field_separator);
    int first_number = 0;
    if (multi)
    {
        // The token of an empty cell splits into no pieces; StringArray returns an empty string
        // for an index out of range, so the cell ends up with no_app.
        cell.app = pieces[0];
        if (cell.app.isEmpty())
        {
            cell.app = no_app;
            return cell;
        }
        // Collects each app name once across all pages, leaving out the no_app marker.
        if (cell.app != no_app)
            apps.addIfNotAlreadyThere(cell.app);
        first_number = 1;
    }

    cell.param = read_number(pieces[first_number]);
    // The display fields are read only when all three are there, so 4 pieces in single-app mode
    // and 5 in multi-app mode. Otherwise they keep the defaults of LayoutEntry.
    if (pieces.size() == first_number + 4)
    {
        cell.display = read_number(pieces[first_number + 1]);
        cell.min = read_number(pieces[first_number + 2]);
        cell.max = read_number(pieces[first_number + 3]);
    }
    return cell;
}

void UserLayout::read_cells(const juce::String& text, bool multi, Page& page, juce::StringArray& apps)
{
    const auto tokens = split(text, list_separator);
    int first_cell = 0;
    if (tokens.size() >= 3)
    {
        const int cols = read_number(tokens[0]);
        const int rows = read_number(tokens[1]);
        // Both numbers must be in range to count as a header. A text starting "6,5," sets 6
        // columns and 5 rows; one starting "14,5," fails on 14, so the page keeps its size and
        // both tokens are read as cells.
        if (cols >= header_min && cols <= header_max_cols && rows >= header_min && rows <= header_max_rows)
        {
            page.cols = cols;
            page.rows = rows;
            first_cell = 2;
        }
    }

    page.cells.clearQuick();
    page.cells.ensureStorageAllocated(tokens.size() - first_cell);
    for (int i = first_cell; i < tokens.size(); ++i)
        page.cells.add(read_cell(tokens[i], multi, apps));
}

// Gives "Synth:12:64" for value 64 of index 12, or ":12:64" when the app name is empty.
// store_snapshots relies on an empty result for a snapshot without values.
juce::String UserLayout::write_values(const Snapshot& snapshot)
{
    juce::String text;
    for (auto& [key, value] : snapshot.values)
    {
        if (text.isNotEmpty())
            text << ",";
        text << key << ":" << value;
    }
    return text;
}

void UserLayout::read_values(const juce::String& text, Snapshot& snapshot)
{
    for (auto& token : split(text, list_separator))
    {
        // Two pieces are index and value, three add the app in front: "12:64" and ":12:64" both
        // end up under the key ":12". Tokens with another number of pieces are ignored, and a
        // repeated key keeps its last value.
        const auto pieces = split(token, field_separator);
        if (pieces.size() == 2)
            snapshot.values[snapshot_key({}, read_number(pieces[0]))] = read_number(pieces[1]);
        else if (pieces.size() == 3)
            snapshot.values[snapshot_key(pieces[0], read_number(pieces[1]))] = read_number(pieces[2]);
    }
}

juce::String UserLayout::join_names(const juce::StringArray& names)
{
    juce::String text;
    for (int i = 0; i < names.size(); ++i)
    {
        if (i > 0)
            text << ",";
        for (auto p = names[i].getCharPointer(); !p.isEmpty(); ++p)
        {
            const auto c = *p;
            // A backslash needs its own escape only where a reader would take it for one: before
            // an escapable character or at the end of the name (where a separator may follow).
            const auto next = *(p + 1);
            // The name "A,B" is written as "A\,B", while the backslash in "a\b" stays single
            // because "b" is not escapable.
            if (c == list_separator || (c == escape_char && (next == 0 || is_escapable(next))))
                text += juce::String::charToString(escape_char);
            text += juce::String::charToString(c);
        }
    }
    return text;
}

// The inverse of join_names: "A\,B,C" gives "A,B" and "C". An empty text gives no names, which
// makes read_page use the defaults.
juce::StringArray UserLayout::split_names(const juce::String& text)
{
    juce::StringArray names;
    if (text.isEmpty())
        return names;
    juce::String name;
    for (auto p = text.getCharPointer();; ++p)
    {
        const auto c = *p;
        if (c == 0 || c == list_separator)
        {
            names.add(name);
            name.clear();
            if (c == 0)
                break;
            continue;
        }
        // Steps onto the escaped character, so the line below adds it literally and the separator
        // test never sees it. The terminating zero is not escapable, so a final backslash cannot
        // carry the loop past the end.
        if (c == escape_char && is_escapable(*(p + 1)))
            ++p;
        name += juce::String::charToString(*p);
    }
    return names;
}
} // namespace nep_midi
