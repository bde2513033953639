#pragma once

// The folders the patch database scans, one row each with its patch count, with buttons to add
// a folder and to scan again. The list keeps no folder data beyond the rows it shows: its
// listener (the browser panel) changes the database and fills the list again.
#include "gui/panels/UIComponent_Base.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/MyTextButton.h"

#include <vector>

namespace nep_gui
{
/** Message thread only. */
class PathList : public UIComponent_Base, public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void pl_rescan() = 0;
        virtual void pl_add_path(const juce::String& path) = 0;
        virtual void pl_remove_path(int index) = 0;
    };

    class Row;

    /** The rows, inside the viewport. */
    class Rows : public UIComponent_Base
    {
    public:
        explicit Rows(PathList& owner);
        void resized() override;
        void paint(juce::Graphics&) override {}

        PathList& list;
        juce::OwnedArray<Row> rows;
    };

    /** One folder: remove button, path, count. */
    class Row : public juce::Component, public juce::Button::Listener
    {
    public:
        Row(PathList& owner, int index);
        ~Row() override;
        void resized() override;
        void buttonClicked(juce::Button* button) override;

        PathList& list;
        MyTextButton remove_button{ "X", nullptr };
        MyLabel name_label{ "Name", nullptr };
        MyLabel count_label{ "Count", nullptr };
        const int index;
    };

    static constexpr const char* component_name = "PathList";
    static constexpr const char* chooser_title = "Select folder to search";
    static constexpr int row_height = 20;
    static constexpr int scroll_bar_thickness = 20;

    PathList();
    ~PathList() override;

    void add_listener(Listener* l) { listeners.add(l); }
    void remove_listener(Listener* l) { listeners.remove(l); }

    /** Rebuilds the rows; `counts` is empty (no counts shown) or holds one count per path. */
    void populate(const juce::StringArray& paths, const std::vector<int>& counts);
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void paint(juce::Graphics&) override {}

    MyTextButton add_button{ "+", nullptr };
    MyTextButton scan_button{ "Scan", nullptr };
    Rows rows{ *this };
    juce::Viewport viewport{ "ViewPort" };

private:
    void size_rows();

    juce::ListenerList<Listener> listeners;
};
} // namespace nep_gui
