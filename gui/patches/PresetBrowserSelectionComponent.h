#pragma once

// One pane of the patch browser and organiser: a grid of patch cells over one source (the set
// in use, the patch database, or the user bank), or a view of patch files on disk, filtered by
// the options its panel writes into it. The pane reports the counts of its last listing to its
// panel (`BrowserListener`) and the patches the user picks to the main window (`Listener`). The
// rules it applies (listing, colouring, columns, visibility) are the plain functions of
// BrowserRules.h; its context menu is PaneMenu.h. Sources: this file (listing, cells,
// controls), ...Menu.cpp (context menu, attributes, rename, copy and paste), ...User.cpp (user
// bank files and the file view).
//
// Message thread only. The pane owns its widgets; the clipboard, the colour lists and the user
// bank belong to the panel and outlive the pane.
#include "app/BrowserDB_Interface.h"
#include "gui/panels/UIComponent_Base.h"
#include "gui/patches/FileBrowserComponent.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/SelectionComponent.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace nep_midi
{
class Preset;
class Presets;
} // namespace nep_midi

namespace nep_audio_app
{
class AudioApp_Base;
}

namespace nep_gui
{
namespace pane_menu
{
struct Input;
struct Action;
} // namespace pane_menu

class PresetBrowserSelectionComponent : public UIComponent_Base,
                                        public juce::Button::Listener,
                                        public juce::ComboBox::Listener,
                                        public SelectionComponent::Listener,
                                        public juce::Label::Listener,
                                        public FileBrowserComponent::Listener
{
public:
    /** The pane's sources. */
    enum ViewMode
    {
        Internal = 0, // the set in use
        External = 1, // the patch database
        Files = 2,    // patch files on disk
        User = 3      // the user bank
    };

    /** What the owner copies into the pane; the main window fills one record for all panes. */
    struct Options
    {
        int rows = 8;
        int columns = 8;
        int organiser_rows = 8;
        int organiser_columns = 8;
        int cell_font_height = -1;    // -1: the grid's default (15)
        int organiser_wrap_width = 9; // characters
        bool has_categories = false;
        bool has_genres = false;
    };

    /** The panel's side. */
    class BrowserListener
    {
    public:
        virtual ~BrowserListener() = default;
        virtual void pbsc_view_mode_changed(PresetBrowserSelectionComponent* pane, ViewMode mode) = 0;
        virtual void pbsc_filter_results(PresetBrowserSelectionComponent* pane,
                                         const std::vector<int>& category_counts,
                                         const std::vector<int>& genre_counts,
                                         const std::vector<int>& rating_counts,
                                         const std::vector<std::vector<int>>& custom_field_counts) = 0;
        virtual void pbsc_internal_selection(PresetBrowserSelectionComponent* pane, int slot) = 0;
        virtual void pbsc_transfer_completed(PresetBrowserSelectionComponent* pane) = 0;
        virtual void pbsc_init_user_bank(const std::vector<int>& slots) = 0;
        virtual void pbsc_needs_refresh(PresetBrowserSelectionComponent* pane) = 0;
    };

    /** The main window's side. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void pb_internal_selection(int slot, bool load_directly, bool refresh_names) = 0;
        virtual void pb_storage_selection(const nep_app::BrowserDB_Interface::Entry* entry, bool select) = 0;
        virtual void pb_user_selection(nep_midi::Preset& patch) = 0;
        virtual void pb_store_favourite(int index, bool plugin, nep_midi::Preset* patch) = 0;
        virtual void pb_init_preset(bool all, int bank, const std::vector<int>& slots,
                                    std::function<void()> done) = 0;
        virtual void pb_upload_preset(bool all, int bank, const std::vector<int>& slots, bool burn,
                                      std::function<void()> done) = 0;
        virtual void pb_category_updated(int slot, int value) = 0;
        virtual void pb_genre_updated(int slot, int value) = 0;
        virtual void pb_rating_updated(int slot, int value) = 0;
        virtual void pb_swap_presets(int first, int second) = 0;
        virtual void pb_showing_organise(bool show) = 0;
        virtual void pb_patch_loaded(const juce::String& name) = 0;
        virtual void pb_custom_op(int op, const std::vector<int>& slots, std::function<void()> done) = 0;
        virtual void pb_export_user_bank(const juce::String& name, nep_midi::Presets* bank) = 0;
        virtual void pb_mode_changed(const juce::String& text) = 0;
        virtual void pb_preset_renamed(int slot, const juce::String& name) = 0;
    };

    static constexpr const char* name_prefix = "PresetBrowserSelectionComponent::";
    static constexpr const char* grid_name = "Presets";
    static constexpr const char* left_drag_description = "PresetBrowser";
    static constexpr const char* right_drag_description = "PresetOrganiser";
    static constexpr const char* init_bank_title = "Init Bank";
    static constexpr const char* init_bank_question = "Do you wish to erase all patches in the user bank?";
    static constexpr const char* delete_bank_title = "Delete Bank";
    static constexpr const char* delete_bank_question = "Do you wish to erase bank: ";
    static constexpr const char* rename_title = "Rename ";
    static constexpr const char* rename_message = "Please enter new name";
    static constexpr const char* rename_field = "Patchname";
    static constexpr const char* audition_path_setting = "audition_path";
    static constexpr const char* internal_location_text = "; Internal location: ";
    static constexpr const char* in_synth_mark_text =
        " (why the cell is marked: the synth's patches hold it)";
    static constexpr const char* empty_database_hint =
        "No patch files are in the database yet.\nPress \"DB\", add a folder of patch files with \"+\" "
        "and press \"Scan\".";
    static constexpr const char* organiser_bold_font_setting = "organiser_bold_font";
    static constexpr int organiser_font_height = 14;
    static constexpr int default_cell_font_height = 15;

    /** `clipboard`, `category_colours` and `genre_colours` are the panel's, shared by both panes. */
    PresetBrowserSelectionComponent(const juce::String& name, juce::OwnedArray<nep_midi::Preset>& clipboard,
                                    juce::Array<juce::Colour>& category_colours,
                                    juce::Array<juce::Colour>& genre_colours, bool right_pane);
    ~PresetBrowserSelectionComponent() override;

    /** Rebuilds the grid for the view mode. */
    void populate();
    void ui_post_create() override;
    void set_child_visibility() override;
    void resized() override;
    void paint(juce::Graphics& g) override;

    void comboBoxChanged(juce::ComboBox* combo) override;
    void buttonClicked(juce::Button* button) override;
    void selection_clicked(juce::Component* grid, int index, const juce::String& text,
                           int modifiers) override;
    void selection_released(juce::Component*, int, const juce::String&) override {}
    juce::Array<juce::Colour> get_selection_colour_map(juce::Component*) override { return {}; }
    /** The bank name field: Save is enabled exactly while it holds a name. */
    void labelTextChanged(juce::Label* label) override;
    void afbl_patch_loaded(const juce::String& name) override;
    void afbl_transfer_completed() override;

    /** Loads the patch of cell `index` as the current patch (the flag is not used). */
    void load_preset(int index, bool);

    // The context menu and what it does (PresetBrowserSelectionComponentMenu.cpp).
    using Attribute = nep_app::BrowserDB_Interface::CustomAttrib;
    /** Opens the context menu for cell `index` showing `name`. */
    void show_rhm(int index, const juce::String& name);
    /** Acts on the menu's choice `id` for `cells` (the patch flag and the clicked cell as they
        were when the menu opened). */
    void menu_chosen(int id, const std::vector<int>& cells, bool patch_flag, int clicked);
    /** The cells a menu or a drag acts on: every selected cell when several are, else `clicked`. */
    std::vector<int> chosen_cells(int clicked) const;
    /** The slots of `cells` in the pane's set (External: the cells themselves). */
    std::vector<int> slots_of(const std::vector<int>& cells) const;
    /** The selected items of the grid, in ascending order. */
    std::vector<int> selected_items() const;
    int get_attribute(Attribute attribute, int index, bool from_patch);
    void set_attribute(Attribute attribute, std::vector<int> cells, int value, bool on_patch);
    /** Fills the shared clipboard with copies of the patches of `slots`. */
    void copy(const std::vector<int>& slots);
    /** Writes the clipboard into consecutive slots from `slot` on, up to the set's last slot. */
    void paste(int slot);
    /** Asks for a new name for the patch in `slot` and applies it. */
    void rename(int slot);
    juce::StringArray get_categories();
    juce::StringArray get_genres();
    /** The database's own category (`genre`: genre) names when it has them, else the edition's. */
    static juce::StringArray attribute_names(nep_app::AppState* state, nep_app::BrowserDB_Interface* db,
                                             bool genre);
    /** The set the pane's operations use for its view mode. */
    nep_midi::Presets* pane_set();
    /** The first slot the pane lists: its bank filter's first slot in the Internal view. */
    int bank_offset();
    /** Stamps every cell with the pane's drag description (empty without the drag flag). */
    void stamp_cells();

    // User banks (PresetBrowserSelectionComponentUser.cpp).
    /** The user-bank folder under the storage root, made when missing. */
    juce::String get_user_bank_path();
    /** Writes the user bank under the bank name field's name ("Bank 1" when empty); false when
        the name is refused or the file could not be written. */
    bool store_user_bank(bool show_message);
    void load_user_bank(const juce::String& name);
    /** The user-bank folder of `app`'s storage root, made when missing; none without a root. */
    static juce::File user_bank_folder_of(nep_audio_app::AudioApp_Base* app);
    /** The bank files of `folder`, without their extension. */
    static juce::StringArray user_bank_names(const juce::File& folder);
    /** Writes `bank` as the user-bank file `name` ("Bank 1" when empty); false when the name is
        refused or the file could not be written. */
    static bool write_user_bank(nep_audio_app::AudioApp_Base* app, nep_midi::Presets* bank,
                                const juce::String& name, bool show_message);
    /** Reads the first bank file of the user-bank folder into `bank`, asking nothing; the
        bank's name when it was read, else empty. */
    static juce::String read_first_user_bank(nep_audio_app::AudioApp_Base* app, nep_midi::Presets* bank);
    /** Lists the bank files and names `held`, the bank `user_bank` was read from, without
        reading it again. */
    void name_held_user_bank(const juce::String& held);
    /** Lists the bank files in the user-bank combo and loads `select`, the combo's bank, or
        (with `load_first`) the first. */
    void populate_user_banks(bool load_first, bool clear, const juce::String& select);

    /** The view modes the mode combo offers: the left pane's, or the right pane's. */
    static juce::StringArray mode_items(bool right_pane);
    /** The patch database names its own categories (`genre`: genres) and the switch
        "has_patch_browse" lets the browser use them. */
    static bool database_list_in_use(nep_app::AppState* state, nep_app::BrowserDB_Interface* db, bool genre);
    /** `combo`'s choice grid opens in the main window of `owner` (else in its parent). */
    static void host_choice_grid(UIComponent_Base& owner, MultiCombo& combo);
    bool is_custom_category();
    bool is_custom_genre();
    /** The category a patch is listed, counted, coloured and ticked under: the database's
        override with custom categories, else the category the editor takes from it. */
    int category_of(const nep_midi::Preset& patch);

    /** The cell colours of the page from `start` (`count` items), for the colour mode. */
    juce::Array<juce::Colour> cell_colours(int start, int count);
    /** The grid asks the colouring again and repaints. */
    void refresh_colours();

    // The pane's state, written by its panel.
    Listener* listener = nullptr;
    BrowserListener* browser_listener = nullptr;
    Options options;
    nep_app::BrowserDB_Interface::FilterOptions filter_options;
    ViewMode view_mode = Internal;
    int colour_mode = 3;
    bool organiser = false;
    bool drag_enabled = false;
    nep_midi::Presets* user_bank = nullptr; // the panel's
    /** Set when the user bank was read before the pane was built: the pane names this bank
        (empty: none was read) instead of reading the first bank file. */
    std::optional<juce::String> user_bank_read;
    int selected_slot = 0;
    juce::String loaded_entry_name;
    nep_app::BrowserDB_Interface::RhmFn rhm_fn;
    nep_app::BrowserDB_Interface::AppendRhmFn append_rhm_fn;
    nep_app::BrowserDB_Interface::RhmCallbackFn append_rhm_callback;

    // What the last populate listed.
    const juce::StringArray& get_cell_texts() const { return cell_texts; }
    const std::vector<int>& get_listed_slots() const { return listed_slots; }
    const juce::StringArray& get_database_keys() const { return database_keys; }
    const std::vector<bool>& get_in_synth_flags() const { return in_synth; }
    bool is_right_pane() const { return right_pane; }

    // Children.
    MultiCombo mode_combo{ "Mode" };
    MyTextButton new_button{ "New", nullptr };
    MyTextButton export_button{ "Export", nullptr };
    MyTextButton save_button{ "Save", nullptr };
    MyTextButton delete_button{ "Delete", nullptr };
    MyLabel bank_name{ "Path", nullptr };
    MultiCombo bank_combo{ "Bank" };
    MultiCombo user_bank_combo{ "Bank" };
    MyTextButton transfer_button{ ">>", nullptr };
    SelectionComponent grid;
    /** Over the grid while the database view has no database to list. */
    juce::Label empty_hint{ "EmptyHint", empty_database_hint };
    /** The patch file view: the left pane's only, made when the Files view is first shown;
        each view runs a scanning thread of its own. */
    std::unique_ptr<FileBrowserComponent> file_view;

private:
    void populate_user();
    /** Shows the hint while the database view has nothing it could list. */
    void show_empty_hint();
    void populate_external();
    void populate_internal();
    void set_up_grid();
    void set_view_mode(ViewMode mode);
    nep_audio_app::AudioApp_Base* app_base();
    nep_app::BrowserDB_Interface* database();
    nep_midi::Presets* browser_set();
    int attribute_of_item(int item, bool genre);
    const nep_app::BrowserDB_Interface::Entry* entry_of(int cell);
    pane_menu::Input menu_input(int index, const juce::String& name, const std::vector<int>& cells);
    void act_init(const pane_menu::Action& action, const std::vector<int>& slots);
    void act_upload(const pane_menu::Action& action, const std::vector<int>& slots);
    void save_slot(int slot);
    void prepare_file_view();
    void ask_delete_bank();
    juce::File user_bank_folder();

    juce::OwnedArray<nep_midi::Preset>& clipboard;
    juce::Array<juce::Colour>& category_colours;
    juce::Array<juce::Colour>& genre_colours;
    const bool right_pane;
    juce::StringArray cell_texts;
    std::vector<int> listed_slots;
    juce::StringArray database_keys;
    std::vector<bool> in_synth;
    juce::StringArray tooltips;
    juce::FlexBox control_row;
};
} // namespace nep_gui
