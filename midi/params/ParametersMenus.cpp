// Mapping mode of the bound controls and the parameter menus: flat and nested by name path and
// section panel, with the collection's renames and groupings, every level in natural order.
#include "midi/params/Parameters.h"

namespace nep_midi
{
namespace
{
using Menu_Tree = std::map<juce::String, juce::PopupMenu>;

// Brackets the text of a parameter whose bracket_if_no_cc is set while both cc and nrpn_ext are
// -1; either number alone is enough to leave the text plain.
juce::String bracketed(const Parameter& p, const juce::String& text)
{
    if (p.bracket_if_no_cc && p.cc == -1 && p.nrpn_ext == -1)
        return "[" + text + "]";
    return text;
}

juce::StringArray split(const juce::String& text, const char* separator)
{
    juce::StringArray pieces;
    // Empty pieces are kept, so "/osc1/level" splits into "", "osc1" and "level", and the piece
    // counts in the menu builder include that leading blank.
    if (text.isNotEmpty())
        pieces.addTokens(text, separator, {});
    return pieces;
}
} // namespace

void Parameters::map_control(nep_app::Mapping_Interface* target, bool on, MappingMode mode)
{
    if (control_view == nullptr)
        return;
    // With on false the view receives a null target, whatever the caller passed.
    auto* t = on ? target : nullptr;
    for (auto& owned : params)
        if (owned->control != nullptr)
            control_view->apply_mapping(*owned, t, mode, on);
}

// Lists the parameters flat behind a "None" entry and collects those with a known section, which
// follow a separator as submenus built by get_mappable_params_as_popup. Items are added to what
// the menu already holds.
void Parameters::get_params_as_popup(const juce::Array<Parameter*>& list, juce::PopupMenu& menu) const
{
    menu.addItem(menu_id_none, "None", true, false);

    std::vector<int> grouped;
    for (auto* p : list)
    {
        if (p == nullptr)
            continue;
        if (section_names && p->ui_section != -1 && section_names(p->ui_section, false) != "Unknown")
        {
            grouped.push_back(p->index);
            continue;
        }
        menu.addItem(p->index + menu_id_base, bracketed(*p, p->menu_name.replace("\n", " ")), true, false);
    }

    if (grouped.empty())
        return;
    menu.addSeparator();
    // The builder clears the menu it is given, so it works on a separate one whose top-level items
    // are then copied over. Handing it the caller's menu would lose "None" and the flat items.
    juce::PopupMenu sub;
    get_mappable_params_as_popup(grouped, sub, false, {});
    for (juce::PopupMenu::MenuItemIterator it(sub, false); it.next();)
        menu.addItem(it.getItem());
}

// Files each parameter by its name path and calls itself for deeper paths, so renames, groups and
// nests are applied again at each level. Without menu_tree the menu stays untouched; otherwise its
// old content is replaced.
void Parameters::get_mappable_params_as_popup(const std::vector<int>& indices, juce::PopupMenu& menu,
                                              bool high_ids, const juce::String& prefix) const
{
    if (!menu_tree)
        return;

    const int base = high_ids ? menu_id_base_high : menu_id_base;
    Menu_Tree tree;

    for (const int i : indices)
    {
        const auto* p = get_param(i);
        if (p == nullptr)
            continue;
        if (prefix.isNotEmpty() && p->name.substring(0, prefix.length()) != prefix)
            continue;
        const auto rest = prefix.isNotEmpty() ? p->name.replace(prefix, {}) : p->name;
        const auto pieces = split(rest, "/");
        const int n = pieces.size();
        if (n < 3)
            continue; // no group level
        // "/osc1/level" has three pieces and becomes an item in the submenu of its section.
        // "/osc1/env/attack" has four, so it opens the group "osc1", and the nested call sees
        // "/env/attack" under the prefix "/osc1".
        if (n == 3)
        {
            const auto key = section_names ? section_names(p->ui_section, true) : juce::String("Unknown");
            tree[key].addItem(p->index + base, bracketed(*p, p->label), true, false);
            continue;
        }
        const auto& key = pieces[1];
        if (tree.count(key) != 0)
            continue; // built with the first parameter of the group
        get_mappable_params_as_popup(indices, tree[key], high_ids, prefix + "/" + key);
    }

    // An entry "Osc:Oscillator" renames the submenu Osc, and an entry without a colon blanks the
    // name it matches; the first matching entry wins. Map keys can't be changed in place, hence
    // the second tree.
    if (!menu_renames.isEmpty())
    {
        Menu_Tree renamed;
        for (auto& [name, sub] : tree)
        {
            auto new_name = name;
            for (const auto& rename : menu_renames)
            {
                const int colon = rename.indexOfChar(':');
                const auto from = colon < 0 ? rename : rename.substring(0, colon);
                if (from == name)
                {
                    new_name = colon < 0 ? juce::String() : rename.substring(colon + 1);
                    break;
                }
            }
            renamed[new_name] = sub;
        }
        tree.swap(renamed);
    }

    for (const auto& group : menu_groups)
    {
        // "Mod:LFO,Env" moves the submenus LFO and Env under a new one called Mod. An entry
        // without a colon moves nothing, because StringArray returns an empty string for a missing
        // index and the member list is then empty.
        const auto pieces = split(group, ":");
        const auto members = split(pieces[1], ",");
        juce::PopupMenu group_menu;
        bool moved = false;
        for (auto it = tree.begin(); it != tree.end();)
        {
            if (members.contains(it->first))
            {
                group_menu.addSubMenu(it->first, it->second);
                it = tree.erase(it);
                moved = true;
            }
            else
                ++it;
        }
        // The group enters the tree after the scan and only if it took something, so no empty
        // submenu appears. A later entry can take this group as a member in turn.
        if (moved)
        {
            sort(group_menu);
            tree[pieces[0]] = group_menu;
        }
    }

    for (const auto& group : menu_prefix_groups)
    {
        const auto pieces = split(group, ":");
        if (pieces.size() < 1 || pieces.size() > 2)
            continue;
        const auto& p0 = pieces[0];
        juce::PopupMenu group_menu;
        bool taken = false;
        for (auto it = tree.begin(); it != tree.end();)
        {
            const auto& name = it->first;
            // "Osc:Osc Mix" takes the submenus starting with Osc except those starting with Osc
            // Mix. The name refers into the map node, so it has to be used before the erase.
            if (name.startsWith(p0) && (pieces.size() == 1 || !name.startsWith(pieces[1])))
            {
                group_menu.addSubMenu(name, it->second);
                it = tree.erase(it);
                taken = true;
            }
            else
                ++it;
        }
        if (taken)
        {
            sort(group_menu);
            tree[p0] = group_menu;
        }
    }

    for (const auto& nest : menu_nests)
    {
        const auto pieces = split(nest, ":");
        const auto& outer = pieces[0];
        const auto& inner = pieces[1];
        auto o = tree.find(outer);
        auto in = tree.find(inner);
        // Both submenus must exist and differ; one nested in itself would vanish with the erase
        // below.
        if (o == tree.end() || in == tree.end() || o == in)
            continue;
        o->second.addSubMenu(inner, in->second);
        tree.erase(in);
    }

    menu.clear();
    for (auto& [name, sub] : tree)
        menu.addSubMenu(name, sub);
    // The map's character order puts "LFO 10" before "LFO 2"; the natural sort puts 2 first.
    sort(menu);
}

void Parameters::sort(juce::PopupMenu& menu) const
{
    // The items are copied out before the menu is cleared. The iterator does not descend, so
    // submenus travel with their items and keep their inner order.
    std::vector<juce::PopupMenu::Item> items;
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
        items.push_back(it.getItem());
    std::sort(items.begin(), items.end(), [](const juce::PopupMenu::Item& a, const juce::PopupMenu::Item& b) {
        return a.text.compareNatural(b.text, false) < 0;
    });
    menu.clear();
    for (auto& item : items)
        menu.addItem(std::move(item));
}
} // namespace nep_midi
