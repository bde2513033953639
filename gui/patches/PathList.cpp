/*
 * Shows a scrolling list of folder paths, each with a remove button and an optional count, beside
 * buttons to add a folder and to rescan. The list doesn't change its own contents: clicks only
 * notify the listeners, and the owner calls `populate` with the new paths. That call discards the
 * old rows and builds new ones, so a row may be deleted while its own click is still being
 * handled.
 */
#include "gui/patches/PathList.h"

#include "midi/files/FileIO.h"

namespace nep_gui
{
namespace
{
constexpr float button_column_w = 100.0f;
constexpr float button_h = 25.0f;
constexpr float viewport_gap = 5.0f;
constexpr float remove_w = 50.0f;
constexpr float count_w = 75.0f;
constexpr float row_gap = 2.0f;
constexpr int thumb_colour_id = 0x1000400; // the viewport's scroll-bar thumb

juce::FlexItem grow(juce::Component& c)
{
    return juce::FlexItem(c).withFlex(1.0f);
}
} // namespace

//==============================================================================================
// Rows.

PathList::Rows::Rows(PathList& owner) : UIComponent_Base(nullptr, "PathListRows"), list(owner)
{
    setName("PathListRows");
}

void PathList::Rows::resized()
{
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    for (auto* row : rows)
        column.items.add(grow(*row).withMinHeight((float) row_height).withMaxHeight((float) row_height));
    // The area is computed from the number of rows, not the component's height, so each row gets
    // exactly `row_height` even before `size_rows` has run.
    column.performLayout(juce::Rectangle<int>(0, 0, getWidth(), row_height * rows.size()));
}

PathList::Row::Row(PathList& owner, int i) : list(owner), index(i)
{
    setName("PathListRow");
    addAndMakeVisible(remove_button);
    addAndMakeVisible(name_label);
    // Added hidden; `populate` shows it only for a row that has a count.
    addChildComponent(count_label);
    remove_button.addListener(this);
}

PathList::Row::~Row()
{
    remove_button.removeListener(this);
}

void PathList::Row::resized()
{
    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.items.add(grow(remove_button).withMaxWidth(remove_w).withMargin({ 0, row_gap, 0, 0 }));
    row.items.add(grow(name_label));
    // A hidden count takes no room, so the name gets its width. In a row 325 wide with a count,
    // the name has 325 - 50 - 75 - 2 * 2 = 196.
    if (count_label.isVisible())
        row.items.add(grow(count_label).withMaxWidth(count_w).withMargin({ 0, 0, 0, row_gap }));
    row.performLayout(getLocalBounds());
}

// The index is captured by value, because the row that holds it may be gone before the last
// listener is called.
void PathList::Row::buttonClicked(juce::Button*)
{
    // The listener fills the list again, which deletes this row: nothing may follow.
    list.listeners.call([i = index](PathList::Listener& l) { l.pl_remove_path(i); });
}

//==============================================================================================
// The list.

PathList::PathList() : UIComponent_Base(nullptr, component_name)
{
    setName(component_name);
    for (auto* b : { &add_button, &scan_button })
    {
        addAndMakeVisible(b);
        b->addListener(this);
    }
    // False leaves ownership here: `rows` is a member, and the viewport must not delete it.
    viewport.setViewedComponent(&rows, false);
    viewport.setScrollBarsShown(true, true, true, true);
    viewport.setScrollBarThickness(scroll_bar_thickness);
    viewport.setColour(thumb_colour_id, juce::Colours::white);
    addAndMakeVisible(viewport);
}

PathList::~PathList()
{
    for (auto* b : { &add_button, &scan_button })
        b->removeListener(this);
    // Takes `rows` out while both members still exist, so the order of their destruction doesn't
    // matter.
    viewport.setViewedComponent(nullptr, false);
}

void PathList::populate(const juce::StringArray& given_paths, const std::vector<int>& counts)
{
    // A copy first: the list passed in may be the one a listener changes.
    const auto paths = given_paths;
    // Rows are rebuilt rather than reused, so each index matches the position in `paths` again.
    // After path 1 of three is removed, the former path 2 gets index 1.
    for (int i = rows.rows.size(); --i >= 0;)
        rows.rows.remove(i);
    for (int i = 0; i < paths.size(); ++i)
    {
        auto* row = rows.rows.add(new Row(*this, i));
        row->name_label.setText(paths[i], juce::dontSendNotification);
        // `counts` may be shorter than `paths`, or empty; the rows beyond it show no count.
        if (i < (int) counts.size())
        {
            row->count_label.setText(juce::String(counts[(size_t) i]), juce::dontSendNotification);
            row->count_label.setVisible(true);
        }
        rows.addAndMakeVisible(row);
    }
    rows.resized();
    size_rows();
    // This position lies past the end. The viewport limits it to the last possible one, which
    // brings the bottom row, where an added path would appear, into view.
    viewport.setViewPosition(0, row_height * rows.rows.size());
}

void PathList::size_rows()
{
    rows.setSize(viewport.getWidth(), row_height * rows.rows.size());
    // `setSize` calls `resized` only when the size changes. Replacing three rows with three others
    // keeps the size, and without this call the new rows would have no bounds.
    rows.resized();
}

void PathList::resized()
{
    juce::FlexBox buttons;
    buttons.flexDirection = juce::FlexBox::Direction::column;
    buttons.items.add(grow(add_button).withMaxHeight(button_h));
    buttons.items.add(grow(scan_button).withMaxHeight(button_h));

    juce::FlexBox outer;
    outer.flexDirection = juce::FlexBox::Direction::row;
    // The item only points to `buttons`, which therefore has to live until `performLayout`
    // returns. At a width of 505 the buttons take their maximum of 100, the gap 5 and the viewport
    // 400.
    outer.items.add(juce::FlexItem(buttons).withFlex(1.0f).withMaxWidth(button_column_w));
    outer.items.add(grow(viewport).withMargin({ 0, 0, 0, viewport_gap }));
    outer.performLayout(getLocalBounds());
    // Must follow the layout, as it takes the rows' width from the viewport's new bounds.
    size_rows();
}

void PathList::buttonClicked(juce::Button* button)
{
    if (button == &scan_button)
    {
        listeners.call([](Listener& l) { l.pl_rescan(); });
        return;
    }
    if (button != &add_button)
        return;
    // Starts where the last folder dialog went, else in the program's documents folder.
    juce::Component::SafePointer<PathList> safe(this);
    // The list may have been deleted by the time the dialog answers, so the callback goes through
    // the safe pointer. An empty path adds nothing.
    nep_midi::FileIO::choose_dir(chooser_title, {}, [safe](const juce::String& path) {
        if (safe == nullptr || path.isEmpty())
            return;
        safe->listeners.call([&path](Listener& l) { l.pl_add_path(path); });
    });
}
} // namespace nep_gui
