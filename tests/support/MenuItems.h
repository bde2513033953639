#pragma once

// A pop-up menu flattened into lines, for tests of menu models: "path/text=id" per item (with
// " [x]" when ticked), "path/-" per separator, "path/Sub>" per submenu before its items.
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tonvane_test
{
inline void flatten_menu(const juce::PopupMenu& menu, const juce::String& path,
                         std::vector<juce::String>& out)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            out.push_back(path + "-");
        else if (item.subMenu != nullptr)
        {
            out.push_back(path + item.text + ">");
            flatten_menu(*item.subMenu, path + item.text + "/", out);
        }
        else
            out.push_back(path + item.text + "=" + juce::String(item.itemID) + (item.isTicked ? " [x]" : ""));
    }
}

inline std::vector<juce::String> menu_lines(const juce::PopupMenu& menu)
{
    std::vector<juce::String> out;
    flatten_menu(menu, {}, out);
    return out;
}

/** The line of the item with `id`, or empty. */
inline juce::String menu_line_with_id(const juce::PopupMenu& menu, int id)
{
    for (const auto& line : menu_lines(menu))
        if (line.endsWith("=" + juce::String(id)) || line.contains("=" + juce::String(id) + " "))
            return line;
    return {};
}
} // namespace tonvane_test
