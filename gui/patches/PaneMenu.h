#pragma once

// The browser pane's context menu as data: which items a right click offers for the pane's
// view, the chosen cells and the switches, and what a chosen item id asks for. The pane gathers
// the input, shows the items as a pop-up menu and acts on the decoded choice; tests read both
// without opening a menu.
#include "gui/patches/PresetBrowserSelectionComponent.h"

#include <vector>

namespace nep_gui::pane_menu
{
using ViewMode = PresetBrowserSelectionComponent::ViewMode;

/** Item ids. A range numbers a list: the first id plus the entry's position. */
enum Item_Id : int
{
    rename_id = 1,
    copy_id = 2,
    paste_id = 3,
    rating_first = 16, // five stars; 21 is "None"
    rating_last = 21,
    favourite_first = 32,
    plugin_favourite_first = 64,
    category_first = 128,
    genre_first = 192,
    init_selected_id = 256,
    init_all_id = 257,
    init_bank_first = 258,
    upload_selected_id = 384,
    upload_all_id = 385,
    upload_bank_first = 386,
    burn_first = 512, // 512, 513, 514 + b: the uploads with the burn flag
    custom_first = 1024
};

/** How many entries each range can number. */
constexpr int max_categories = 64;
constexpr int max_genres = 64;
constexpr int max_favourites = 32;
constexpr int max_plugin_favourites = 64;
constexpr int max_banks = 126;

constexpr const char* none_rating_text = "Rating: None";

/** One menu entry: an item (id > 0 or, from a hook, < 0), a submenu (`submenu` filled, id 0) or
    a separator. */
struct Item
{
    int id = 0;
    juce::String text;
    bool ticked = false;
    bool enabled = true;
    bool separator = false;
    std::vector<Item> submenu;
};

/** What the menu depends on. */
struct Input
{
    ViewMode view = ViewMode::Internal;
    bool organiser = false;
    /** At most one cell selected: the menu acts on the clicked cell alone. */
    bool single = true;
    int count = 1;
    juce::String clicked_text;
    bool rating_switch = true;    // "browser_has_rating"
    bool upload_switch = true;    // "browser_has_upload"
    juce::StringArray bank_names; // of the pane's set; fewer than two: no bank items
    bool category_menu = false;
    juce::StringArray categories;
    int current_category = -1;
    bool genre_menu = false;
    juce::StringArray genres;
    int current_genre = -1;
    /** The clicked cell's rating when single (-1: none). */
    int current_rating = -1;
    juce::StringArray favourites; // plain names of the favourites' slots
    bool plugin_build = false;
    juce::StringArray plugin_favourites; // plug-in builds only
    juce::StringArray clipboard;         // plain names of the clipboard's patches
    /** Menu texts of the database's custom fields that have one, in field order. */
    juce::StringArray custom_fields;
};

std::vector<Item> build(const Input& in);

/** The items as a JUCE pop-up menu. */
juce::PopupMenu to_popup(const std::vector<Item>& items);

/** What a chosen id asks for. */
struct Action
{
    enum Kind
    {
        none,
        append, // a hook's item: `value` is the id
        custom, // custom field `value`
        init_selected,
        init_all,
        init_bank, // bank `value`
        upload_selected,
        upload_all,
        upload_bank, // bank `value`
        genre,       // genre `value`
        category,    // category `value`
        plugin_favourite,
        favourite, // favourite slot `value`
        rating,    // rating `value` (-1 ... 4)
        paste,
        copy,
        rename
    };

    Kind kind = none;
    int value = 0;
    bool burn = false;
};

Action decode(int id);
} // namespace nep_gui::pane_menu
