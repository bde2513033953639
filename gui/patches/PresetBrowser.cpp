/*
 * Turns the choices in the filter bar into what the left pane lists, and the pane's results back
 * into filter items. The constructor wires up the children, and ui_post_create fills the lists
 * once the application can be reached. After that a changed filter runs populate, which copies the
 * whole bar into the pane's options before the pane lists, and pbsc_filter_results then rewrites
 * the items with the new counts. A changed source also switches the pane's view, the enabled
 * filters and the visible children. Folder edits go to the database first, then the folder rows
 * are filled again from it.
 */
#include "gui/patches/PresetBrowser.h"

#include "app/AudioAppState.h"
#include "app/AudioApp_Base.h"
#include "app/Dialogs.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/BrowserRules.h"
#include "midi/db/BrowserDB.h"

// The panel's construction, its filter bar and what it asks of its panes and of the patch
// database. Colours and layout: PresetBrowserColours.cpp, PresetBrowserLayout.cpp.
namespace nep_gui
{
using namespace browser_rules;

namespace
{
constexpr int filter_item_height = 20;
constexpr int pack_grid_size = 16;
const juce::Colour search_background = juce::Colours::darkgrey.darker(0.4f);

SelectionComponent::Options filter_grid_options()
{
    SelectionComponent::Options o;
    o.item_height = filter_item_height;
    return o;
}

// PathList::populate takes a std::vector, while the database hands out its counts as a
// juce::Array, so the values are copied across.
std::vector<int> as_vector(const juce::Array<int>& a)
{
    return std::vector<int>(a.begin(), a.end());
}
} // namespace

PresetBrowser::PresetBrowser(const juce::String& name, bool organiser)
    : UIComponent_Base(nullptr, name_prefix + name),
      m_left(name + "::left", m_clipboard, m_category_colours, m_genre_colours, false),
      m_right(name + "::right", m_clipboard, m_category_colours, m_genre_colours, true),
      m_organiser(organiser)
{
    setName(name_prefix + name);
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &m_mode, &m_category, &m_genre, &m_filter_label, &m_filter, &m_pack, &m_left, &m_db, &m_rating,
             &m_organise, &m_colour })
        addAndMakeVisible(c);
    // These two are added as children but stay hidden: the folder list belongs to DB mode, and the
    // right pane is shown further down for the organiser alone.
    addChildComponent(m_path_list);
    addChildComponent(m_right);

    // Both start disabled, matching the internal source set below; source_changed and
    // pbsc_view_mode_changed enable them when the source or the view calls for it.
    m_pack.setEnabled(false);
    m_db.setEnabled(false);
    for (auto* b : { &m_db, &m_organise })
    {
        b->setClickingTogglesState(true);
        b->addListener(this);
    }
    for (auto* c : { &m_mode, &m_category, &m_genre, &m_colour })
        c->addListener(this);
    m_path_list.add_listener(this);
    for (auto* c : { &m_category, &m_genre, &m_pack, &m_rating, &m_colour })
        c->set_has_label_top(true, -1, hint_font_height);
    // Set without a notification, so that source_changed does not run from inside the constructor.
    m_mode.setText(internal_source, juce::dontSendNotification);

    for (auto* hint : { &m_selection_hint, &m_drag_hint })
    {
        hint->setFont(juce::Font((float) hint_font_height));
        addAndMakeVisible(hint);
    }
    if (m_organiser)
    {
        install_colour_picker(m_category, m_category_colours, category_colours_setting);
        install_colour_picker(m_genre, m_genre_colours, genre_colours_setting);
    }

    // A single click starts editing, and losing the focus keeps the typed text instead of
    // discarding it.
    m_filter.setEditable(true, false, false);
    m_filter.addListener(this);
    m_filter.setColour(juce::Label::textWhenEditingColourId, juce::Colours::white);
    m_filter.setColour(juce::Label::backgroundColourId, search_background);
    m_filter.setColour(juce::Label::backgroundWhenEditingColourId, search_background);
    m_filter_label.setJustificationType(juce::Justification::centred);
    m_filter_label.setColour(juce::Label::textColourId, juce::Colours::white);

    if (m_organiser)
    {
        for (auto* pane : { &m_left, &m_right })
        {
            pane->colour_mode = colour_state;
            pane->organiser = true;
        }
        // The two panes' cells read alike: one font for both.
        m_left.grid.font_twin = &m_right.grid;
        m_right.grid.font_twin = &m_left.grid;
    }
    if (m_organiser)
        m_right.setVisible(true);

    // The colours are worked out on each call from the current list and item count, so a picked
    // colour or a rebuilt item list needs no new callback.
    m_category.set_colour_map_callback([this](const juce::StringArray& items, int, int) {
        return filter_item_colours(m_category_colours, items.size());
    });
    m_genre.set_colour_map_callback([this](const juce::StringArray& items, int, int) {
        return filter_item_colours(m_genre_colours, items.size());
    });
    for (auto* pane : { &m_left, &m_right })
        pane->browser_listener = this;
    enable_drag_drop();
}

PresetBrowser::~PresetBrowser()
{
    m_path_list.remove_listener(this);
    for (auto* b : { &m_db, &m_organise })
        b->removeListener(this);
    m_filter.removeListener(this);
}

//==============================================================================================
// The application's side.

nep_app::BrowserDB_Interface* PresetBrowser::database()
{
    // The cast gives null both when no application is found and when it is of another type, so
    // callers must expect null and then leave out their database work.
    auto* app = dynamic_cast<nep_audio_app::AudioApp_Base*>(get_app());
    return app != nullptr ? app->get_browser_db(true) : nullptr;
}

nep_midi::Presets* PresetBrowser::get_presets()
{
    auto* app = dynamic_cast<nep_audio_app::AudioApp_Base*>(get_app());
    return app != nullptr ? app->get_presets_in_use() : nullptr;
}

bool PresetBrowser::is_custom_category()
{
    // The last argument selects the attribute in these four queries: false for categories, true
    // for genres.
    return PresetBrowserSelectionComponent::database_list_in_use(get_app_state(), database(), false);
}

bool PresetBrowser::is_custom_genre()
{
    return PresetBrowserSelectionComponent::database_list_in_use(get_app_state(), database(), true);
}

juce::StringArray PresetBrowser::get_categories()
{
    return PresetBrowserSelectionComponent::attribute_names(get_app_state(), database(), false);
}

juce::StringArray PresetBrowser::get_genres()
{
    return PresetBrowserSelectionComponent::attribute_names(get_app_state(), database(), true);
}

bool PresetBrowser::categories_available()
{
    // Either source of names is enough: the pane options may announce categories, or a database
    // list may be in use. Without both, the filter is not filled at set-up and
    // write_filter_options writes -1 for it.
    return m_pane_options.has_categories || is_custom_category();
}

bool PresetBrowser::genres_available()
{
    return m_pane_options.has_genres || is_custom_genre();
}

void PresetBrowser::host_grid(MultiCombo& combo)
{
    // Every init of a filter in this code comes after this call for the same combo; keep that
    // order when adding one.
    PresetBrowserSelectionComponent::host_choice_grid(*this, combo);
}

//==============================================================================================
// Set-up.

void PresetBrowser::ui_post_create()
{
    const auto word = MainGUI_Base::command_key_text();
    m_selection_hint.setText("SELECTION: Hold " + word +
                                 " to add cells to selection; Hold SHIFT to extend selection",
                             juce::dontSendNotification);
    update_drag_hint();

    const auto options = filter_grid_options();
    auto fill = [&](MultiCombo& combo, const juce::StringArray& names) {
        // The "all" entry takes item 0, so the attribute with index n sits at item n + 1.
        // write_filter_options takes the 1 off again.
        juce::StringArray items{ all_item };
        items.addArray(names);
        host_grid(combo);
        combo.init(1, items.size(), items, options);
    };
    if (categories_available())
        fill(m_category, get_categories());
    if (genres_available())
        fill(m_genre, get_genres());

    // A bank the window made and read at start is kept as it is.
    const bool bank_given = m_user_bank != nullptr;
    // The check matters: called while a bank exists, create_user_bank with an empty list would
    // wipe every slot of the bank that was handed in.
    if (!bank_given)
        create_user_bank({});
    for (auto* pane : { &m_left, &m_right })
    {
        // The panes get a plain pointer while the panel keeps ownership. It is null when there was
        // no patch set to size a bank by.
        pane->user_bank = m_user_bank.get();
        if (bank_given)
            pane->user_bank_read = m_user_bank_read;
    }
    // A rename reported before the first populate has no effect, because refresh returns while
    // m_populated is false.
    m_set_names.watch(get_presets());
    m_user_bank_names.watch(m_user_bank.get());

    host_grid(m_rating);
    m_rating.init(1, rating_item_names.size(), rating_item_names, options);
    m_rating.addListener(this);
    host_grid(m_colour);
    m_colour.init(1, colour_item_names.size(), colour_item_names, options);

    build_colour_lists();
    update_packs();
    m_pack.addListener(this);

    if (m_organiser)
    {
        // The organiser's grid size replaces the browser's before the options are copied, so both
        // panes have their final options when their own ui_post_create runs.
        m_pane_options.rows = m_pane_options.organiser_rows;
        m_pane_options.columns = m_pane_options.organiser_columns;
        for (auto* pane : { &m_left, &m_right })
            pane->options = m_pane_options;
        m_left.ui_post_create();
        m_right.ui_post_create();
    }
    set_child_visibility();
    build_custom_filters();
    update_colour_legend();
}

// Makes one combo per custom field of the database, in the database's order; pbsc_filter_results
// pairs fields and combos by that position. It only appends, so a second call would add the same
// filters twice.
void PresetBrowser::build_custom_filters()
{
    auto* db = database();
    if (db == nullptr)
        return;
    for (const auto& field : db->get_custom_fields())
    {
        // The combo's name is the field's name, which write_filter_options uses as the key of the
        // chosen value.
        auto* combo = m_custom_filters.add(new MultiCombo(field.name));
        host_grid(*combo);
        // No "all" entry is put in front here, so item indices equal the indices in the field's
        // own value list.
        combo->init(1, field.vals.size(), field.vals, filter_grid_options());
        combo->set_has_label_top(true, -1, hint_font_height);
        combo->addListener(this);
        addAndMakeVisible(combo);
    }
}

void PresetBrowser::create_user_bank(const std::vector<int>& slots)
{
    // An existing bank is emptied in place rather than replaced, so the pointers held by the panes
    // and the name watch stay valid. Slots {3, 5} clear those two; an empty list clears 0 to size
    // - 1.
    if (m_user_bank != nullptr)
    {
        std::vector<int> all;
        // This refers to one of the two vectors and copies neither, so the indices added to the
        // list below are seen by the loop that follows.
        const auto& chosen = slots.empty() ? all : slots;
        if (slots.empty())
            for (int i = 0; i < m_user_bank->size(); ++i)
                all.push_back(i);
        for (int slot : chosen)
            if (auto* patch = m_user_bank->get(slot, false, true, true))
            {
                // The patch object stays in its slot; it takes the empty name and loses its
                // numeric and text values, which is the same state make_user_bank gives a new
                // slot.
                patch->set_name(empty_slot_name, false);
                patch->get_data().vals.clear();
                patch->get_data().text_vals.clear();
            }
        return;
    }
    m_user_bank = make_user_bank(dynamic_cast<nep_audio_app::AudioApp_Base*>(get_app()));
}

std::unique_ptr<nep_midi::Presets> PresetBrowser::make_user_bank(nep_audio_app::AudioApp_Base* app)
{
    // A set in use can only come from an application, so past the null check below app may be used
    // without another test.
    auto* in_use = app != nullptr ? app->get_presets_in_use() : nullptr;
    if (in_use == nullptr)
        return nullptr;
    const int banks = in_use->get_num_banks();
    // The user bank is as large as one bank of the set: a set of 1024 patches in 8 banks gives 128
    // slots. With fewer than two banks the whole size is taken, which also keeps a count of 0 out
    // of the division.
    const int size = banks >= 2 ? in_use->get_max_size() / banks : in_use->get_max_size();
    auto bank = std::make_unique<nep_midi::Presets>(user_bank_name, "Patch", "Patches", size, 1, 1, 0);
    // The empty slots hold no values, as "New" leaves them: resetting each to the defaults would
    // walk the whole parameter table 128 times while the window is built.
    for (int i = 0; i < size; ++i)
        bank->add(app->create_new_preset(i, empty_slot_name, false), false);
    bank->set_temp_preset(0, app->create_new_preset(0, temp_patch_name, false));
    bank->borrow_attributes(&in_use->get_attributes());
    return bank;
}

// Runs at set-up and again after a scan, which may have found other packs. Without a database the
// list holds the "all" entry alone.
void PresetBrowser::update_packs()
{
    juce::StringArray items{ all_item };
    if (auto* db = database())
        items.addArray(db->get_packs(true));
    auto options = filter_grid_options();
    options.compact = true;
    host_grid(m_pack);
    m_pack.init(pack_grid_size, pack_grid_size, items, options);
}

//==============================================================================================
// Populating.

void PresetBrowser::populate(bool sources)
{
    if (auto* db = database())
    {
        // The folder rows are read on each call, whatever the flag says; the flag covers the
        // source list alone.
        refill_path_list();
        if (sources)
        {
            const auto& list = db->get_sources();
            host_grid(m_mode);
            m_mode.init(1, list.size(), list, filter_grid_options());
            // No notification here: it would reach source_changed, which calls populate again.
            m_mode.setText(db->get_current_source(), juce::dontSendNotification);
        }
        m_left.append_rhm_fn = db->get_append_rhm_fn();
        m_left.append_rhm_callback = db->get_append_rhm_callback_fn();
    }
    // This must come before the left pane lists, since the pane filters by the options written
    // here.
    write_filter_options();
    enable_drag_drop();
    m_left.populate();
    // From here on refresh reacts to changes; before the first listing there is nothing to bring
    // up to date.
    m_populated = true;
    // Watched anew each time, because the set in use may be another one than at set-up.
    m_set_names.watch(get_presets());
}

void PresetBrowser::refresh()
{
    if (!m_populated)
        return;
    // A hidden panel just notes the change, so many renames in a row cost one listing when it is
    // shown again.
    if (m_showing)
        refill();
    else
        m_stale = true;
}

void PresetBrowser::refresh_if_stale()
{
    if (m_stale)
        refill();
}

void PresetBrowser::refill()
{
    // populate lists the left pane only, which is why the organiser's right pane is listed
    // separately at the end.
    m_stale = false;
    populate(false);
    resized();
    set_child_visibility();
    // The browser shows its left pane alone.
    if (m_organiser)
        m_right.populate();
}

void PresetBrowser::refill_path_list()
{
    if (auto* db = database())
        m_path_list.populate(db->get_paths(), as_vector(db->get_counts()));
}

void PresetBrowser::write_filter_options()
{
    // The attribute filters use -1 for "no filter". Item 3 gives index 2, the "all" item 0 gives
    // -1, and no selection (-1) would give -2 and is raised to -1.
    auto& f = m_left.filter_options;
    // No choice (a list rebuilt without the chosen item) filters nothing.
    f.category = categories_available() ? juce::jmax(-1, m_category.getSelectedItemIndex() - 1) : -1;
    f.genre = genres_available() ? juce::jmax(-1, m_genre.getSelectedItemIndex() - 1) : -1;
    f.rating = rating_for_item(m_rating.getSelectedItemIndex());
    f.pack = juce::jmax(-1, m_pack.getSelectedItemIndex() - 1);
    f.search = m_search_text;
    // Cleared first so that no value of an earlier run stays behind. Custom filters have no -1: a
    // combo without a selection counts as its first item, 0.
    f.custom_vals.clear();
    for (auto* combo : m_custom_filters)
        f.custom_vals[combo->getName()] = juce::jmax(0, combo->getSelectedItemIndex());
}

void PresetBrowser::rebuild_items(MultiCombo& combo, const juce::StringArray& items)
{
    // The new items are built with changed counts, so the choice is carried over by its index and
    // not by its text.
    combo.set_items(items, false, kept_selection(items, combo.getSelectedItemIndex()));
}

void PresetBrowser::pbsc_filter_results(PresetBrowserSelectionComponent* pane,
                                        const std::vector<int>& category_counts,
                                        const std::vector<int>& genre_counts,
                                        const std::vector<int>& rating_counts,
                                        const std::vector<std::vector<int>>& custom_field_counts)
{
    if (pane != &m_left)
        return;
    // The names are fetched again rather than reused, so a changed category or genre list shows up
    // together with its counts.
    rebuild_items(m_category, counted_items(get_categories(), category_counts));
    rebuild_items(m_genre, counted_items(get_genres(), genre_counts));
    rebuild_items(m_rating, rating_items(rating_counts));
    auto* db = database();
    if (db == nullptr)
        return;
    const auto& fields = db->get_custom_fields();
    // The combos date from set-up, so the loop stops at the shorter of the two lists. A field the
    // pane sent no counts for gets an empty count list.
    for (int k = 0; k < fields.size() && k < m_custom_filters.size(); ++k)
        rebuild_items(*m_custom_filters[k],
                      custom_field_items(fields.getReference(k).vals, k < (int) custom_field_counts.size()
                                                                          ? custom_field_counts[(size_t) k]
                                                                          : std::vector<int>()));
}

//==============================================================================================
// The filter bar.

void PresetBrowser::comboBoxChanged(juce::ComboBox* combo)
{
    // The source and the colour need steps of their own; any other combo is a plain filter, and
    // populate reads them all at once.
    if (combo == &m_mode)
        source_changed(m_mode.getText());
    else if (combo == &m_colour)
        colour_chosen();
    else
        populate(false);
}

// Applies a new source in a fixed order: the listener, the saved application state and the
// database learn of it first, since the pane then lists from that source. The rules in
// source_change decide the view, the enabled controls and DB mode from the source name and the
// state of the DB button.
void PresetBrowser::source_changed(const juce::String& text)
{
    if (m_listener != nullptr)
        m_listener->pb_mode_changed(text);
    if (auto* state = dynamic_cast<nep_audio_app::AppState*>(get_app_state()))
        state->set_patch_source(text);
    auto* db = database();
    if (db != nullptr)
        db->set_current_source(text);

    const auto change = source_change(text, m_db.getToggleState());
    m_left.rhm_fn = change.database_menu && db != nullptr ? db->get_rhm_fn() : nullptr;
    m_left.view_mode = change.view;
    m_left.populate();
    // The first colour item means "follow the view", so the mode is chosen anew for the new view;
    // an explicit choice is left alone.
    if (m_colour.getSelectedItemIndex() == 0)
    {
        m_left.colour_mode = default_colour_mode(change.view);
        m_left.refresh_colours();
    }
    m_pack.setEnabled(change.pack_enabled);
    m_db.setEnabled(change.db_enabled);
    // Has to be set before set_child_visibility below, so that the children shown match the new
    // mode.
    m_db_mode = change.db_mode;
    populate(false);
    set_child_visibility();
    update_colour_legend();
}

void PresetBrowser::colour_chosen()
{
    const int index = m_colour.getSelectedItemIndex();
    for (auto* pane : { &m_left, &m_right })
    {
        // Worked out per pane, because the same item can stand for different modes when the two
        // panes show different views.
        pane->colour_mode = colour_mode_for_item(index, pane->view_mode);
        pane->refresh_colours();
    }
    update_colour_legend();
}

void PresetBrowser::labelTextChanged(juce::Label* label)
{
    if (label != &m_filter)
        return;
    // The label reports a finished edit, not each keystroke. The text is kept in a member because
    // populate also runs for other filters and must apply the same search.
    m_search_text = m_filter.getText();
    populate(false);
}

void PresetBrowser::buttonClicked(juce::Button* button)
{
    if (button == &m_db)
    {
        // The click has already flipped the toggle when this runs, so its state is the new mode.
        m_db_mode = m_db.getToggleState();
        populate(false);
        set_child_visibility();
    }
    else if (button == &m_organise)
    {
        // The listener may delete this panel while it switches between browser and organiser, so
        // no member may be touched after the call until the pointer is checked.
        juce::Component::SafePointer<PresetBrowser> safe(this);
        if (m_listener != nullptr)
            m_listener->pb_showing_organise(!m_organiser);
        if (safe == nullptr)
            return;
        // A click leaves this button toggled on; it is reset silently so that it behaves like a
        // plain push button.
        m_organise.setToggleState(false, juce::dontSendNotification);
        resized();
        set_child_visibility();
    }
}

//==============================================================================================
// The panes.

void PresetBrowser::pbsc_view_mode_changed(PresetBrowserSelectionComponent* pane,
                                           PresetBrowserSelectionComponent::ViewMode mode)
{
    // Packs apply to the external view, and the filter bar acts on the left pane, so a view change
    // on the right leaves this filter as it is.
    if (pane == &m_left)
        m_pack.setEnabled(mode == PresetBrowserSelectionComponent::External);
    enable_drag_drop();
    update_drag_hint();
    update_colour_legend();
}

void PresetBrowser::update_colour_legend()
{
    // The left pane's legend is included even while that pane is hidden, the right one's only
    // while visible. Two panes in the same mode give one line, and modes without a legend give
    // none.
    juce::StringArray legends;
    for (auto* pane : { &m_left, &m_right })
        if (pane->isVisible() || pane == &m_left)
            legends.addIfNotAlreadyThere(colour_legend(pane->colour_mode));
    legends.removeEmptyStrings();
    m_colour.setTooltip(legends.joinIntoString("\n"));
}

void PresetBrowser::pbsc_internal_selection(PresetBrowserSelectionComponent* pane, int slot)
{
    if (pane == &m_right)
        m_left.selected_slot = slot;
}

void PresetBrowser::pbsc_transfer_completed(PresetBrowserSelectionComponent* pane)
{
    if (pane == &m_left)
        m_right.populate();
}

void PresetBrowser::pbsc_init_user_bank(const std::vector<int>& slots)
{
    // An empty list passes straight through and therefore clears the whole bank.
    create_user_bank(slots);
}

void PresetBrowser::pbsc_needs_refresh(PresetBrowserSelectionComponent* pane)
{
    (pane == &m_left ? m_right : m_left).populate();
}

//==============================================================================================
// The folder list.

void PresetBrowser::pl_rescan()
{
    // Scanning is offered by the concrete class, so a null database or another implementation of
    // the interface ends the call here.
    auto* db = dynamic_cast<nep_audio_app::BrowserDB*>(database());
    // One scan at a time; the scan runs behind its progress window, off the message thread.
    if (db == nullptr || db->is_scanning())
        return;
    juce::Component::SafePointer<PresetBrowser> safe(this);
    // The scan can outlast the panel, hence the checked pointer. The flag it reports is ignored:
    // packs and folder counts are read again however the scan ended.
    db->scan([safe](bool) {
        if (safe == nullptr)
            return;
        safe->update_packs();
        safe->refill_path_list();
    });
}

void PresetBrowser::pl_add_path(const juce::String& path)
{
    // A folder that cannot be listed would only ever count 0 patches.
    const juce::File folder(juce::File::isAbsolutePath(path) ? path : juce::String());
    // A relative path is refused here as well, because its folder was made without a path. The
    // database is not touched in that case.
    if (!folder.isDirectory() || !folder.hasReadAccess())
    {
        nep_app::Dialogs::get().show_message(nep_app::Dialogs::Icon::warning, unreadable_folder_title,
                                             unreadable_folder_text + path);
        return;
    }
    if (auto* db = database())
    {
        db->add_path(path);
        refill_path_list();
    }
}

void PresetBrowser::pl_remove_path(int index)
{
    if (auto* db = database())
    {
        // The index is the row's position in the list last shown. Each row keeps a fixed index, so
        // the rows are rebuilt at once: with folder 1 of 0 to 2 removed, the last folder must
        // answer to 1 instead of 2.
        db->remove_path(index);
        refill_path_list();
    }
}
} // namespace nep_gui
