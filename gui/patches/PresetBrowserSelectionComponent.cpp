/*
 * Shows one pane of patches as a grid and turns clicks into loads, from the internal set, the
 * database, a user bank or a file view, as view_mode says. populate() fills cell_texts and
 * tooltips, with listed_slots or database_keys leading from a cell back to its slot or key, and
 * set_up_grid() passes the texts to the grid. Loading and colouring read those same lists, so they
 * must match what the grid shows. set_view_mode() repopulates first, then updates visibility,
 * layout and colours.
 */
#include "gui/patches/PresetBrowserSelectionComponent.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "app/Dialogs.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/BrowserRules.h"
#include "gui/widgets/LookAndFeel.h"
#include "midi/db/BrowserDB.h"
#include "midi/patches/Presets.h"

#include <unordered_map>
#include <unordered_set>

namespace nep_gui
{
using namespace browser_rules;

namespace
{
constexpr int cell_gap = 5;
constexpr int cell_width = 50;
constexpr int cell_height = 25;
constexpr int cell_h_gap = 2;
constexpr int cell_v_gap = 1;
// The answer number of "Ok", the first button of the question about initialising a user bank.
constexpr int init_ok = 0;
const juce::Colour name_field_background = juce::Colours::darkgrey.darker(0.4f);

std::vector<int> counts_as_vector(const juce::Array<int>& a)
{
    return std::vector<int>(a.begin(), a.end());
}

// Lets juce::String be a key of an unordered map. Where size_t is narrower than 64 bits the hash
// is cut short, which can add collisions but no wrong matches, because the map still compares the
// strings.
struct Text_Hash
{
    size_t operator()(const juce::String& s) const { return (size_t) s.hashCode64(); }
};
} // namespace

// An OwnedArray cannot be copied, so clipboard refers to the caller's array, which must outlive
// this pane.
PresetBrowserSelectionComponent::PresetBrowserSelectionComponent(const juce::String& name,
                                                                 juce::OwnedArray<nep_midi::Preset>& clip,
                                                                 juce::Array<juce::Colour>& categories,
                                                                 juce::Array<juce::Colour>& genres,
                                                                 bool right)
    : UIComponent_Base(nullptr, name_prefix + name), clipboard(clip), category_colours(categories),
      genre_colours(genres), right_pane(right)
{
    setName(name_prefix + name);
    // The left pane lists every bank until its panel's bank filter says otherwise.
    filter_options.bank = -1;

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &mode_combo, &new_button, &delete_button, &export_button, &save_button, &bank_name, &bank_combo,
             &user_bank_combo, &grid })
        addAndMakeVisible(c);
    // These two are added without being shown; set_child_visibility() and show_empty_hint() decide
    // when they appear.
    addChildComponent(transfer_button);
    addChildComponent(empty_hint);
    empty_hint.setJustificationType(juce::Justification::centred);
    empty_hint.setColour(juce::Label::textColourId, juce::Colours::white);
    // The hint lies over the grid, so it lets mouse clicks through.
    empty_hint.setInterceptsMouseClicks(false, false);
    // Save waits for a bank name: a load or an edit of the name field gives one.
    save_button.setEnabled(false);
    delete_button.setEnabled(false);
    export_button.setEnabled(false);
    export_button.setTooltip(export_unavailable_tip);

    for (auto* c : { &mode_combo, &bank_combo, &user_bank_combo })
        c->addListener(this);
    for (auto* b : { &new_button, &export_button, &save_button, &delete_button, &transfer_button })
        b->addListener(this);
    bank_name.addListener(this);
    bank_name.setEditable(true, false, false);
    bank_name.setColour(juce::Label::textWhenEditingColourId, juce::Colours::white);
    bank_name.setColour(juce::Label::backgroundColourId, name_field_background);
    bank_name.setColour(juce::Label::backgroundWhenEditingColourId, name_field_background);

    grid.setName(grid_name);
    grid.listener = this;
    grid.inactive = false;
    // The grid's texts are ignored because cell_colours() works from cell_texts, which has no
    // padding entries. The callback holds this pane, so the destructor has to clear it.
    grid.colour_map_callback = [this](const juce::StringArray&, int start, int count) {
        return cell_colours(start, count);
    };
}

PresetBrowserSelectionComponent::~PresetBrowserSelectionComponent()
{
    // The grid is a member and outlives this body, so its ways back into the pane are cut first.
    grid.listener = nullptr;
    grid.colour_map_callback = nullptr;
    for (auto* b : { &new_button, &export_button, &save_button, &delete_button, &transfer_button })
        b->removeListener(this);
    bank_name.removeListener(this);
}

//==============================================================================================
// The application's side.

nep_audio_app::AudioApp_Base* PresetBrowserSelectionComponent::app_base()
{
    // Gives null when there is no app or it is of another type; the callers test for that.
    return dynamic_cast<nep_audio_app::AudioApp_Base*>(get_app());
}

nep_app::BrowserDB_Interface* PresetBrowserSelectionComponent::database()
{
    auto* app = app_base();
    return app != nullptr ? app->get_browser_db(true) : nullptr;
}

nep_midi::Presets* PresetBrowserSelectionComponent::browser_set()
{
    auto* app = app_base();
    return app != nullptr ? app->get_browser_presets() : nullptr;
}

// For External this is the set the synth is using, not the list of patches shown. Files has no set
// of its own and answers with the user bank, as User does. Callers must be ready for null in each
// view.
nep_midi::Presets* PresetBrowserSelectionComponent::pane_set()
{
    switch (view_mode)
    {
    case Internal:
        return browser_set();
    case External:
        if (auto* app = app_base())
            return app->get_presets_in_use();
        return nullptr;
    case Files:
    case User:
        break;
    }
    return user_bank;
}

// A custom list counts only while patch browsing is switched on and the database exists. The
// database pointer is tested before it is asked, so null is allowed.
bool PresetBrowserSelectionComponent::database_list_in_use(nep_app::AppState* state,
                                                           nep_app::BrowserDB_Interface* db, bool genre)
{
    return state != nullptr && state->get_switch("has_patch_browse") && db != nullptr &&
           (genre ? db->has_custom_genre() : db->has_custom_category());
}

bool PresetBrowserSelectionComponent::is_custom_category()
{
    return database_list_in_use(get_app_state(), database(), false);
}

bool PresetBrowserSelectionComponent::is_custom_genre()
{
    return database_list_in_use(get_app_state(), database(), true);
}

void PresetBrowserSelectionComponent::host_choice_grid(UIComponent_Base& owner, MultiCombo& combo)
{
    // The main window holds every other pop-up grid; it is large enough to open them in.
    juce::Component* host = owner.get_main_gui();
    // Before there is a main window the parent serves as host, and failing that the owner itself,
    // so the grid has a parent in each case.
    if (host == nullptr)
        host = owner.getParentComponent() != nullptr ? owner.getParentComponent() : &owner;
    auto& grid = combo.grid_component();
    // The grid is moved only when its host differs, so this can be called again, for instance once
    // the main window exists.
    if (grid.getParentComponent() != host)
    {
        if (auto* previous = grid.getParentComponent())
            previous->removeChildComponent(&grid);
        host->addChildComponent(grid);
    }
    combo.owner = &owner;
    combo.grid_host = host;
}

// comboBoxChanged() compares these texts with its own list, so a text changed here must be changed
// there too.
juce::StringArray PresetBrowserSelectionComponent::mode_items(bool right)
{
    if (right)
        return { "Internal", "User" };
    return { "Internal", "External", "Files", "User" };
}

//==============================================================================================
// Set-up.

void PresetBrowserSelectionComponent::ui_post_create()
{
    SelectionComponent::Options combo_options;
    combo_options.item_height = 20;
    // With fewer than two banks the combo stays empty, which set_up_grid() reads as not showing
    // all banks.
    if (auto* set = browser_set(); set != nullptr && set->get_num_banks() >= 2)
    {
        juce::StringArray banks;
        // The extra first item puts bank b at item b + 1 in the left pane; in the right pane bank
        // b is item b. comboBoxChanged() undoes this shift.
        if (!right_pane)
            banks.add(all_item);
        for (int b = 0; b < set->get_num_banks(); ++b)
            banks.add(set->get_bank_name(b));
        host_choice_grid(*this, bank_combo);
        bank_combo.init(banks.size(), 1, banks, combo_options);
    }
    auto modes = mode_items(right_pane);
    // Without a user bank there is nothing for that view to show, so it is not offered.
    if (user_bank == nullptr)
        modes.removeString("User");
    host_choice_grid(*this, mode_combo);
    mode_combo.init(1, modes.size(), modes, combo_options);
    // The right pane has no item for all banks, so it starts at bank 0 instead of the
    // constructor's -1.
    if (right_pane)
        filter_options.bank = 0;
    prepare_file_view();
    set_child_visibility();
    if (user_bank_read)
        name_held_user_bank(*user_bank_read);
    else
        populate_user_banks(true, false, {});
}

void PresetBrowserSelectionComponent::set_child_visibility()
{
    auto* set = pane_set();
    bank_combo.setVisible(bank_combo_visible(view_mode, set != nullptr ? set->get_num_banks() : 0));
    const bool user = user_controls_visible(view_mode);
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &new_button, &delete_button, &save_button, &bank_name, &user_bank_combo })
        c->setVisible(user);
    const bool files = view_mode == Files;
    // The file view may be needed before it exists. It missed the earlier layout, so resized()
    // runs again to give it bounds, and it is still tested for null afterwards.
    if (files && file_view == nullptr)
    {
        prepare_file_view();
        resized();
    }
    if (file_view != nullptr)
        file_view->setVisible(files);
    transfer_button.setVisible(files);
    // The grid and the file view share one rectangle, so just one of them is shown.
    grid.setVisible(!files);
    show_empty_hint();
}

void PresetBrowserSelectionComponent::resized()
{
    const auto l = pane_layout(getLocalBounds(), organiser, view_mode);
    // The grid, the empty hint and the file view get the same rectangle. The file view may be
    // null, which the loop skips.
    const std::pair<juce::Component*, juce::Rectangle<int>> placed[] = {
        { &mode_combo, l.mode },
        { &bank_combo, l.bank },
        { &user_bank_combo, l.user_bank },
        { &new_button, l.new_button },
        { &delete_button, l.delete_button },
        { &save_button, l.save },
        { &bank_name, l.name },
        { &export_button, l.export_button },
        { &grid, l.grid },
        { &empty_hint, l.grid },
        { file_view.get(), l.grid },
        { &transfer_button, l.transfer },
    };
    for (const auto& [c, r] : placed)
        if (c != nullptr)
            c->setBounds(r);
    // This button's visibility is settled here and not in set_child_visibility(), so a change of
    // view has to call resized() as well.
    export_button.setVisible(user_controls_visible(view_mode));
}

void PresetBrowserSelectionComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

//==============================================================================================
// Populating.

void PresetBrowserSelectionComponent::populate()
{
    // The custom flags are refreshed first because the database query in populate_external()
    // receives them within filter_options.
    if (auto* db = database())
    {
        filter_options.custom_category = db->has_custom_category();
        filter_options.custom_genre = db->has_custom_genre();
    }
    switch (view_mode)
    {
    case User:
        populate_user();
        break;
    case External:
        populate_external();
        break;
    case Internal:
        populate_internal();
        break;
    // The file view does its own listing, so the hidden grid is left with blank cells.
    case Files:
        cell_texts.clear();
        tooltips.clear();
        break;
    }
    set_up_grid();
    show_empty_hint();
}

void PresetBrowserSelectionComponent::show_empty_hint()
{
    // The hint needs the External view and no count above zero: counts of 0, 0 and 3 hide it. With
    // no database, or no counts at all, it is shown.
    bool empty = view_mode == External;
    if (auto* db = database(); db != nullptr && empty)
        for (int count : db->get_counts())
            empty = empty && count <= 0;
    empty_hint.setVisible(empty);
    if (empty)
        empty_hint.toFront(false);
}

void PresetBrowserSelectionComponent::populate_user()
{
    cell_texts.clear();
    tooltips.clear();
    if (user_bank == nullptr)
        return;
    // No slot list is kept for a user bank: load_preset() and attribute_of_item() use the cell's
    // index as the slot.
    for (int i = 0; i < user_bank->size(); ++i)
        if (const auto* patch = user_bank->get(i, true))
            cell_texts.add(patch->get_name(true, false));
}

void PresetBrowserSelectionComponent::populate_external()
{
    cell_texts.clear();
    tooltips.clear();
    // Cleared before the database is tested, so a click cannot load a key from an earlier listing.
    database_keys.clear();
    in_synth.clear();
    auto* db = database();
    if (db == nullptr)
        return;
    const auto r = db->get_filtered_presets(filter_options);
    std::vector<std::vector<int>> custom;
    for (const auto& c : r.custom_counts)
        custom.push_back(counts_as_vector(c));
    // The counts go out with each query, so the listener can keep its filters in step with the
    // list.
    if (browser_listener != nullptr)
        browser_listener->pbsc_filter_results(this, counts_as_vector(r.category_counts),
                                              counts_as_vector(r.genre_counts),
                                              counts_as_vector(r.rating_counts), custom);
    // The three lists run in parallel: entry i of each belongs to the same patch.
    database_keys = r.ids;
    cell_texts = r.names;
    tooltips = r.descs;

    // Which listed names the synth's set holds: the first slot of exactly that name.
    auto* set = pane_set();
    // One pass over the synth's names builds the map, which saves searching the whole set for each
    // listed patch.
    std::unordered_map<juce::String, int, Text_Hash> first_slot;
    if (set != nullptr)
    {
        const auto names = set->get_plain_names();
        first_slot.reserve((size_t) names.size());
        // emplace() leaves an existing key alone, so the first slot wins: for Pad, Bass, Pad the
        // name Pad stays at 0.
        for (int i = 0; i < names.size(); ++i)
            first_slot.emplace(names[i], i);
    }
    in_synth.reserve((size_t) cell_texts.size());
    for (int i = 0; i < cell_texts.size(); ++i)
    {
        const auto it = first_slot.find(cell_texts[i]);
        // A hit can occur only when the map was filled, so set is not null where it is used here.
        const auto* patch = it != first_slot.end() ? set->get(it->second, false) : nullptr;
        // One entry per cell, false ones included, because location_colours() reads the list by
        // the cell's index.
        in_synth.push_back(patch != nullptr);
        if (patch != nullptr)
        {
            // The database may give fewer descriptions than names; the gap is filled with empty
            // ones so that set() replaces entry i.
            while (tooltips.size() <= i)
                tooltips.add({});
            tooltips.set(i, tooltips[i] + internal_location_text + patch->get_preset_name(-1, true) +
                                in_synth_mark_text);
        }
    }
}

void PresetBrowserSelectionComponent::populate_internal()
{
    cell_texts.clear();
    tooltips.clear();
    // Emptied before the early return below, so that without a set no cell leads to a slot.
    listed_slots.clear();
    auto* set = browser_set();
    auto* db = database();

    std::vector<Custom_Field> fields;
    Internal_Filter f;
    if (db != nullptr)
        for (const auto& field : db->get_custom_fields())
        {
            // A field's number is the value its first value name stands for.
            fields.push_back({ field.vals.size(), field.number, field.params.size() });
            // With no custom choice at all the list stays empty. Otherwise it gets one entry per
            // field in field order, 0 where nothing was chosen: a choice of 2 in the second of
            // three fields gives 0, 2, 0.
            if (!filter_options.custom_vals.empty())
            {
                const auto it = filter_options.custom_vals.find(field.name);
                f.custom_selections.push_back(it == filter_options.custom_vals.end() ? 0 : it->second);
            }
        }
    if (set == nullptr)
    {
        // The listener is told even when there is no set, so that it does not keep the counts of
        // an earlier list.
        if (browser_listener != nullptr)
            browser_listener->pbsc_filter_results(this, {}, {}, std::vector<int>(6, 0), {});
        return;
    }
    // The bank filter becomes a range of slots limited by the set's sizes; a bank of -1 stands for
    // all banks.
    std::tie(f.first_slot, f.end_slot) =
        slot_range(filter_options.bank, set->size(), set->get_max_size(), set->get_num_banks());
    f.category = filter_options.category;
    f.genre = filter_options.genre;
    f.rating = filter_options.rating;
    f.search = filter_options.search;

    // Worked out once, as it asks the database and would otherwise be repeated for each patch.
    // attribute_of_item() passes the same flag, so filter and colour agree on the genre.
    const bool genre_param = !is_custom_genre();
    const auto* custom_fields = db != nullptr ? &db->get_custom_fields() : nullptr;
    // The callback turns one slot into plain facts, so the filtering itself needs no access to
    // patches. A missing patch gives default facts.
    const auto listing = list_internal(
        set->size(),
        [&](int slot) {
            Patch_Facts p;
            const auto* patch = set->get(slot, true);
            if (patch == nullptr)
                return p;
            p.plain_name = patch->get_name(false, true);
            p.listed_text = patch->get_name(true, true);
            p.category = category_of(*patch);
            p.genre = patch->get_genre(genre_param);
            p.rating = patch->get_rating();
            if (custom_fields != nullptr)
                for (const auto& field : *custom_fields)
                {
                    // One inner list per field, with a pair for each of its parameters: the
                    // patch's value and whether the parameter's other conditions hold. The order
                    // has to match fields above.
                    auto& values = p.custom.emplace_back();
                    for (const auto& param : field.params)
                        values.emplace_back(patch->get_val0(param.name, -1, "t"),
                                            set->match_and_clauses(*patch, param.vals));
                }
            return p;
        },
        f, fields);
    // Filtering breaks the link between cell and slot, so the slots are kept beside the texts: if
    // slots 4 and 9 pass, cell 1 stands for slot 9.
    listed_slots = listing.slots;
    cell_texts = listing.texts;
    if (browser_listener != nullptr)
        browser_listener->pbsc_filter_results(this, listing.category_counts, listing.genre_counts,
                                              listing.rating_counts, listing.custom_counts);
}

void PresetBrowserSelectionComponent::set_up_grid()
{
    auto* window = get_main_gui();
    // Item 0 means all banks in the left pane but the first bank in the right one, so
    // grid_columns() is also told which pane it serves.
    const bool all_banks = bank_combo.getNumItems() > 0 && bank_combo.getSelectedItemIndex() == 0;
    const int columns =
        grid_columns(options.columns, right_pane, window != nullptr && window->is_full_screen(), all_banks);

    SelectionComponent::Options o;
    o.columns = columns;
    o.rows = options.rows;
    o.h_margin = o.v_margin = cell_gap;
    o.item_width = cell_width;
    o.item_height = cell_height;
    o.h_gap = cell_h_gap;
    o.v_gap = cell_v_gap;
    o.auto_width = false;
    o.has_state = true;
    o.notify_initial = false;
    o.right_click = true;
    o.initial_flag = false;
    if (organiser)
    {
        auto* state = get_app_state();
        const bool bold = state != nullptr && state->get_setting_bool(organiser_bold_font_setting, false);
        // The embedded monospaced face.
        o.font_name = juce::String(TonvaneLookAndFeel::mono_typeface_name) + (bold ? " Bold" : "");
        o.font_size = organiser_font_height;
        o.justification = juce::Justification::topLeft;
        o.wrap_width = options.organiser_wrap_width;
        o.multi_select = o.list_style = true;
        o.captions = view_mode != External;
    }
    else
    {
        // A height of -1 asks for the default.
        o.font_size = options.cell_font_height == -1 ? default_cell_font_height : options.cell_font_height;
        o.justification = juce::Justification::centredLeft;
    }

    auto texts = cell_texts;
    // Fills a copy up to the nominal grid: 20 texts in 4 rows of 8 get 12 blanks, while a longer
    // list stays as it is. cell_texts keeps its true length for colouring.
    while (texts.size() < options.rows * options.columns)
        texts.add({});
    grid.tooltips = tooltips;
    grid.init(texts, o);
    // Has to follow init(), so that the marks land on the cells the grid now has.
    stamp_cells();
}

void PresetBrowserSelectionComponent::stamp_cells()
{
    // While dragging is off the cells get an empty description in place of the pane's prefix.
    const juce::String description =
        drag_enabled ? juce::String(right_pane ? right_drag_description : left_drag_description)
                     : juce::String();
    for (int i = 0; i < grid.get_cell_count(); ++i)
        if (auto* cell = grid.get_cell(i))
        {
            // Written even when empty, so cells marked earlier lose their mark once dragging is
            // turned off.
            cell->drag_description = description;
            cell->mapping_index = i;
        }
}

//==============================================================================================
// Cell colours.

juce::Array<juce::Colour> PresetBrowserSelectionComponent::cell_colours(int start, int count)
{
    switch (colour_mode)
    {
    case colour_location: {
        const auto combo =
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ComboBox::backgroundColourId);
        // Without an application state the accent is transparent.
        auto* state = get_app_state();
        const auto accent = state != nullptr ? state->get_colours().accent : juce::Colours::transparentBlack;
        return location_colours(cell_texts, start, count, in_synth, combo, accent);
    }
    case colour_state: {
        // Stays empty in the External and Files views, where the cells do not stand for slots of
        // the set.
        std::vector<bool> duplicate_items;
        auto* set = pane_set();
        if (set != nullptr && (view_mode == Internal || view_mode == User))
        {
            const auto slots = set->get_duplicates(false);
            // Held as a hash set because each listed cell is looked up in it.
            const std::unordered_set<int> duplicates(slots.begin(), slots.end());
            // Duplicates come as slots but colours are needed by cell. With duplicates in slots 3
            // and 8 and a list of slots 8 and 10, the flags are true, false.
            const int n = view_mode == Internal ? (int) listed_slots.size() : cell_texts.size();
            duplicate_items.resize((size_t) n);
            for (int j = 0; j < n; ++j)
                duplicate_items[(size_t) j] =
                    duplicates.count(view_mode == Internal ? listed_slots[(size_t) j] : j) != 0;
        }
        return state_colours(cell_texts, start, count, duplicate_items);
    }
    case colour_category:
    case colour_genre: {
        const bool genre = colour_mode == colour_genre;
        // The grid may ask for a part of its cells; the callback fetches an attribute by item, so
        // the whole list need not be read beforehand.
        return attribute_colours(
            cell_texts, start, count, [this, genre](int item) { return attribute_of_item(item, genre); },
            genre ? genre_colours : category_colours);
    }
    default:
        return {};
    }
}

// Returns -1 when the item has no patch or key behind it, which covers the blank padding cells and
// the whole file view.
int PresetBrowserSelectionComponent::attribute_of_item(int item, bool genre)
{
    const nep_midi::Preset* patch = nullptr;
    switch (view_mode)
    {
    case User:
        patch = user_bank != nullptr ? user_bank->get(item, true) : nullptr;
        break;
    case External:
        // The database gives the value straight from the key, so this case returns without a
        // patch.
        if (auto* db = database(); db != nullptr && juce::isPositiveAndBelow(item, database_keys.size()))
            return genre ? db->get_genre(database_keys[item]) : db->get_category(database_keys[item]);
        return -1;
    case Internal:
        if (auto* set = browser_set(); set != nullptr && item >= 0 && item < (int) listed_slots.size())
            patch = set->get(listed_slots[(size_t) item], true);
        break;
    case Files:
        return -1;
    }
    if (patch == nullptr)
        return -1;
    return genre ? patch->get_genre(!is_custom_genre()) : category_of(*patch);
}

// Filtering and colouring both take the category from here, so a patch is coloured by the category
// it is listed under.
int PresetBrowserSelectionComponent::category_of(const nep_midi::Preset& patch)
{
    return is_custom_category() ? patch.get_category(false) : patch.get_loaded_category();
}

void PresetBrowserSelectionComponent::refresh_colours()
{
    grid.refresh_colour_map(true);
}

//==============================================================================================
// Controls.

void PresetBrowserSelectionComponent::set_view_mode(ViewMode mode)
{
    // Set before all else, because populating, visibility and layout each read it. The listener
    // hears of the change before the new list is built.
    view_mode = mode;
    if (browser_listener != nullptr)
        browser_listener->pbsc_view_mode_changed(this, mode);
    populate();
    set_child_visibility();
    resized();
    // populate() ran with the earlier colour mode, and the new view may call for another, so the
    // colours are refreshed once more at the end.
    colour_mode = colour_mode_after_view_change(colour_mode, mode);
    refresh_colours();
}

void PresetBrowserSelectionComponent::comboBoxChanged(juce::ComboBox* combo)
{
    if (combo == &mode_combo)
    {
        const auto text = mode_combo.getText();
        const ViewMode modes[] = { Internal, External, Files, User };
        const char* names[] = { "Internal", "External", "Files", "User" };
        // The match is by text because the item numbers differ between panes: User is the fourth
        // item on the left and the second on the right.
        for (int i = 0; i < 4; ++i)
            if (text == names[i])
            {
                // The list of banks is brought up to date before the view switches and fills the
                // grid.
                if (modes[i] == User)
                    populate_user_banks(true, false, {});
                set_view_mode(modes[i]);
            }
    }
    else if (combo == &bank_combo)
    {
        // Takes off the item for all banks in the left pane: item 0 gives -1 and item 3 gives bank
        // 2, while item 3 on the right is bank 3.
        filter_options.bank = bank_combo.getSelectedItemIndex() - (right_pane ? 0 : 1);
        populate();
    }
    else if (combo == &user_bank_combo)
        load_user_bank(user_bank_combo.getText());
}

void PresetBrowserSelectionComponent::buttonClicked(juce::Button* button)
{
    if (button == &export_button)
    {
        if (listener != nullptr)
            listener->pb_export_user_bank(bank_name.getText(), user_bank);
        return;
    }
    if (button == &save_button)
    {
        // The name field then holds the name the file was written under.
        if (store_user_bank(true))
            populate_user_banks(false, false, bank_name.getText());
        return;
    }
    if (button == &delete_button)
        return ask_delete_bank();
    if (button == &transfer_button)
    {
        // The transfer uses the slot remembered in selected_slot, which load_preset() sets for a
        // click in the Internal view.
        if (file_view != nullptr)
            file_view->do_transfer(selected_slot);
        return;
    }
    if (button != &new_button)
        return;
    // The answer may arrive after this pane has been deleted, so the callback tests the pointer
    // before touching anything.
    juce::Component::SafePointer<PresetBrowserSelectionComponent> safe(this);
    nep_app::Dialogs::get().ask(nep_app::Dialogs::Icon::question, init_bank_title, init_bank_question,
                                { "Ok", "Cancel" }, [safe](int answer) {
                                    if (safe == nullptr || answer != init_ok)
                                        return;
                                    if (safe->browser_listener != nullptr)
                                        safe->browser_listener->pbsc_init_user_bank({});
                                    // The bank's contents are replaced by the listener, so names
                                    // and colours are both read again afterwards.
                                    safe->populate();
                                    safe->refresh_colours();
                                });
}

void PresetBrowserSelectionComponent::selection_clicked(juce::Component*, int index, const juce::String& text,
                                                        int modifiers)
{
    if (index == -1)
        return;
    // The menu click is dealt with before loading, so opening the menu on a patch does not load
    // it.
    const juce::ModifierKeys mods(modifiers);
    if (mods.isPopupMenu())
        return show_rhm(index, text);
    juce::Component::SafePointer<PresetBrowserSelectionComponent> safe(this);
    // Loading calls out to listeners, which may delete this pane; safe is tested first in the
    // condition below, before any member is read.
    load_preset(index, true);
    if (safe == nullptr || !organiser || view_mode != Internal || !mods.isShiftDown() ||
        !mods.isCommandDown())
        return;
    // Renaming needs both Shift and Command in the organiser's Internal view, and the patch has
    // already been loaded by then. The bound leaves out padding cells, and the slot is passed, not
    // the cell.
    if (index < (int) listed_slots.size())
        rename(listed_slots[(size_t) index]);
}

void PresetBrowserSelectionComponent::labelTextChanged(juce::Label* label)
{
    // Clearing the name disables Save again, since a bank cannot be stored without one.
    if (label == &bank_name)
        save_button.setEnabled(bank_name.getText().isNotEmpty());
}

// Events of the file view are passed on, so the owner hears of its loads in the same place as
// those of the grid.
void PresetBrowserSelectionComponent::afbl_patch_loaded(const juce::String& name)
{
    if (listener != nullptr)
        listener->pb_patch_loaded(name);
}

void PresetBrowserSelectionComponent::afbl_transfer_completed()
{
    if (browser_listener != nullptr)
        browser_listener->pbsc_transfer_completed(this);
}

void PresetBrowserSelectionComponent::load_preset(int index, bool)
{
    switch (view_mode)
    {
    case Internal: {
        // Padding cells lie past the end of listed_slots, so a click on one ends here.
        if (index < 0 || index >= (int) listed_slots.size())
            return;
        const int slot = listed_slots[(size_t) index];
        if (listener != nullptr)
            listener->pb_internal_selection(slot, true, false);
        // Set before the browser's listener is told, so that it finds the new slot if it asks this
        // pane.
        selected_slot = slot;
        if (browser_listener != nullptr)
            browser_listener->pbsc_internal_selection(this, slot);
        return;
    }
    case External: {
        auto* db = database();
        if (db == nullptr || !juce::isPositiveAndBelow(index, database_keys.size()))
            return;
        // A copy, since the listener below may cause a new listing that replaces database_keys
        // before the key is stored.
        const auto key = database_keys[index];
        // The database takes the pack number one higher than the filter holds it: 0 in the filter
        // is asked for as 1.
        const auto* entry = db->get_entry(filter_options.pack + 1, key);
        if (entry == nullptr)
            return;
        if (listener != nullptr)
            listener->pb_storage_selection(entry, true);
        // Reached only when the entry exists, so a failed lookup keeps the name of the last one
        // loaded.
        loaded_entry_name = key;
        return;
    }
    case User:
        // The cell's index is the slot here. Padding cells rely on get() finding no patch for
        // them.
        if (user_bank != nullptr && listener != nullptr)
            if (auto* patch = user_bank->get(index, false, true, true))
                listener->pb_user_selection(*patch);
        return;
    case Files:
        return;
    }
}
} // namespace nep_gui
