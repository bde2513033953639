/*
 * Builds the pane's context menu as plain data and turns a chosen id back into an action. `build`
 * picks the entries from the input, `to_popup` copies them into a JUCE menu, and `decode` reads
 * the id that menu returns. Nothing is stored in between: the id alone carries the choice, so
 * `build` and `decode` must agree on the ranges of `Item_Id` and on each entry's offset in its
 * range.
 */
#include "gui/patches/PaneMenu.h"

namespace nep_gui::pane_menu
{
namespace
{
Item item(int id, const juce::String& text, bool ticked = false, bool enabled = true)
{
    Item i;
    i.id = id;
    i.text = text;
    i.ticked = ticked;
    i.enabled = enabled;
    return i;
}

Item separator()
{
    Item i;
    i.separator = true;
    return i;
}

// The id stays 0, by which `to_popup` recognises a submenu even when its list is empty.
Item submenu(const juce::String& text, std::vector<Item> items)
{
    Item i;
    i.text = text;
    i.submenu = std::move(items);
    return i;
}

// A count of 3 gives "Upload selected (3)"; 0 and 1 leave the text plain.
juce::String counted(const juce::String& text, int count)
{
    return count >= 2 ? text + " (" + juce::String(count) + ")" : text;
}

/** The "Init" or "Upload" entries: selected, all, one per bank. External cells are database
    keys, not slots: "selected" has nothing to act on there. */
std::vector<Item> bulk_items(const Input& in, const juce::String& verb, int selected_id, int all_id,
                             int bank_first, bool with_banks)
{
    std::vector<Item> out;
    out.push_back(
        item(selected_id, counted(verb + " selected", in.count), false, in.view != ViewMode::External));
    out.push_back(item(all_id, verb + " all"));
    // The limit keeps the ranges apart: with 126 banks the last Init id is 258 + 125 = 383, just
    // below `upload_selected_id`, and the last Upload id is 386 + 125 = 511, just below
    // `burn_first`.
    if (with_banks)
        for (int b = 0; b < in.bank_names.size() && b < max_banks; ++b)
            out.push_back(item(bank_first + b, verb + " bank: " + in.bank_names[b]));
    return out;
}

/** A category or genre submenu: one item per name, the current one ticked for a single cell. */
Item attribute_menu(const juce::String& title, const juce::StringArray& names, int current, bool single,
                    int first, int limit)
{
    // An unset attribute (-1) counts as entry 0, so a single cell without one shows the first name
    // in the title and ticked. If `names` is empty, the lookup for the title gives an empty
    // string.
    current = juce::jmax(0, current);
    std::vector<Item> items;
    // Names past `limit` are left out, since their ids would run into the next range: category 64
    // would get 128 + 64 = 192, which decodes as genre 0.
    for (int i = 0; i < names.size() && i < limit; ++i)
        items.push_back(item(first + i, names[i], single && i == current));
    return submenu(single ? title + ": " + names[current] : title, std::move(items));
}

std::vector<Item> favourite_items(const juce::StringArray& names, const juce::String& text, int first,
                                  int limit)
{
    std::vector<Item> out;
    // The text counts from 1 but the id from 0: the third favourite reads "3: " and has the id
    // `first` + 2.
    for (int i = 0; i < names.size() && i < limit; ++i)
        out.push_back(item(first + i, text + juce::String(i + 1) + ": " + names[i]));
    return out;
}
} // namespace

std::vector<Item> build(const Input& in)
{
    std::vector<Item> out;
    // Decides the layout of the organiser part: with two or more banks the Init entries go into a
    // submenu of their own, otherwise they stand directly in the menu.
    const bool banks = in.bank_names.size() >= 2;
    const bool patches = in.view == ViewMode::Internal || in.view == ViewMode::User;
    const bool external = in.view == ViewMode::External;

    if (in.organiser)
    {
        auto init = bulk_items(in, "Init", init_selected_id, init_all_id, init_bank_first, banks);
        if (banks)
        {
            out.push_back(submenu("Init", std::move(init)));
            out.push_back(separator());
            if (in.upload_switch)
            {
                out.push_back(submenu("Upload", bulk_items(in, "Upload", upload_selected_id, upload_all_id,
                                                           upload_bank_first, true)));
                out.push_back(separator());
            }
            if (in.single)
            {
                out.push_back(item(rename_id, "Rename...", false, !external));
                out.push_back(separator());
            }
        }
        else
        {
            out.insert(out.end(), init.begin(), init.end());
            if (in.single)
                out.push_back(item(rename_id, "Rename...", false, !external));
            out.push_back(separator());
        }
    }

    out.push_back(item(copy_id, in.single ? "Copy: " + in.clicked_text
                                          : "Copy selected (" + juce::String(in.count) + ")"));
    // Paste needs a view of patch slots as its target, so it is left out in other views and while
    // the clipboard is empty.
    if (patches && !in.clipboard.isEmpty())
        out.push_back(item(paste_id, in.clipboard.size() == 1
                                         ? "Paste: " + in.clipboard[0]
                                         : "Paste (" + juce::String(in.clipboard.size()) + ")"));
    out.push_back(separator());

    if (in.rating_switch)
    {
        const int current = in.single ? in.current_rating : -1;
        for (int id = rating_first; id <= rating_last; ++id)
        {
            // Ratings count from 0, so the text has one star more than the value: id 16 is rating
            // 4 with five stars, id 20 is rating 0 with one star. `decode` uses the same formula
            // and must change with it.
            const int rating = rating_last - 1 - id; // 16 is four, 21 is -1
            const auto text = rating < 0 ? juce::String(none_rating_text)
                                         : "Rating: " + juce::String::repeatedString("*", rating + 1);
            out.push_back(item(id, text, rating == current));
        }
        out.push_back(separator());
    }

    if (in.category_menu)
        out.push_back(attribute_menu("Category", in.categories, in.current_category, in.single,
                                     category_first, max_categories));
    if (in.genre_menu)
        out.push_back(
            attribute_menu("Genre", in.genres, in.current_genre, in.single, genre_first, max_genres));
    // One separator closes both attribute menus, and none is added when neither is shown.
    if (in.category_menu || in.genre_menu)
        out.push_back(separator());

    if (in.single)
    {
        out.push_back(submenu("Favourites", favourite_items(in.favourites, "Store to favourite ",
                                                            favourite_first, max_favourites)));
        if (in.plugin_build)
            out.push_back(submenu("Plugin Favourites",
                                  favourite_items(in.plugin_favourites, "Store to plugin favourite ",
                                                  plugin_favourite_first, max_plugin_favourites)));
    }

    if (in.organiser && patches)
        for (int k = 0; k < in.custom_fields.size(); ++k)
        {
            // The separator comes with the first field, so a menu without custom fields doesn't
            // end in a stray line.
            if (k == 0)
                out.push_back(separator());
            out.push_back(item(custom_first + k, in.custom_fields[k]));
        }
    return out;
}

juce::PopupMenu to_popup(const std::vector<Item>& items)
{
    juce::PopupMenu menu;
    for (const auto& i : items)
    {
        // The order of the tests matters. Separators and submenus both have id 0, so separators go
        // first. An id of 0 must never reach `addItem`, because JUCE returns 0 when a menu is
        // dismissed without a choice.
        if (i.separator)
            menu.addSeparator();
        else if (!i.submenu.empty() || i.id == 0)
            menu.addSubMenu(i.text, to_popup(i.submenu));
        else
            menu.addItem(i.id, i.text, i.enabled, i.ticked);
    }
    return menu;
}

// Tests the ranges from the highest id down. Most branches check only a lower bound and rely on
// the ones before them having taken everything larger, so a new range has to go in at its place in
// that order.
Action decode(int id)
{
    Action a;
    // The menu was closed without a choice; the kind stays `none`.
    if (id == 0)
        return a;
    if (id < 0)
        return { Action::append, id, false };
    if (id >= custom_first)
        return { Action::custom, id - custom_first, false };
    a.burn = id >= burn_first;
    // Moves a burn id down by 512 - 384 = 128 onto the matching upload id, so both share the code
    // below. Id 517 becomes 389, which is `upload_bank` with value 389 - 386 = 3 and `burn` set.
    const int t = a.burn ? id - (burn_first - upload_selected_id) : id;
    // A burn id is at least 384 after the shift and so ends up here; the later branches that set
    // `burn` to false never see one.
    if (t >= upload_selected_id)
    {
        a.kind = t == upload_selected_id ? Action::upload_selected
                 : t == upload_all_id    ? Action::upload_all
                                         : Action::upload_bank;
        a.value = a.kind == Action::upload_bank ? t - upload_bank_first : 0;
    }
    else if (t >= init_selected_id)
    {
        a.kind = t == init_selected_id ? Action::init_selected
                 : t == init_all_id    ? Action::init_all
                                       : Action::init_bank;
        a.value = a.kind == Action::init_bank ? t - init_bank_first : 0;
    }
    else if (t >= genre_first)
        a = { Action::genre, t - genre_first, false };
    else if (t >= category_first)
        a = { Action::category, t - category_first, false };
    else if (t >= plugin_favourite_first)
        a = { Action::plugin_favourite, t - plugin_favourite_first, false };
    else if (t >= favourite_first)
        a = { Action::favourite, t - favourite_first, false };
    else if (t >= rating_first && t <= rating_last)
        a = { Action::rating, rating_last - 1 - t, false };
    else if (t == paste_id)
        a.kind = Action::paste;
    else if (t == copy_id)
        a.kind = Action::copy;
    else if (t == rename_id)
        a.kind = Action::rename;
    // Ids in the gaps between ranges, 4 to 15 and 22 to 31, match no branch and come back as
    // `none`.
    return a;
}
} // namespace nep_gui::pane_menu
