#pragma once

// One pane of the patch browser and organiser: a grid of patch cells over one source (the set
// in use, the patch database, or the user bank), filtered by the options its panel writes into
// it. The pane reports the counts of its last listing to its panel (`BrowserListener`) and the
// patches the user picks to the main window (`Listener`). The rules it applies (listing,
// colouring, columns, visibility) are the plain functions of BrowserRules.h.
//
// Message thread only. The pane owns its widgets; the clipboard, the colour lists and the user
// bank belong to the panel and outlive the pane.
#include "app/BrowserDB_Interface.h"
#include "gui/panels/UIComponent_Base.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/SelectionComponent.h"

#include <functional>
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
class PresetBrowserSelectionComponent : public UIComponent_Base,
                                        public juce::Button::Listener,
                                        public juce::ComboBox::Listener,
                                        public SelectionComponent::Listener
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
    static constexpr const char* internal_location_text = "; Internal location: ";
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

    /** Loads the patch of cell `index` as the current patch (the flag is not used). */
    void load_preset(int index, bool);

    /** The view modes the mode combo offers: the left pane's, or the right pane's. */
    static juce::StringArray mode_items(bool right_pane);
    /** The patch database names its own categories (`genre`: genres) and the switch
        "has_patch_browse" lets the browser use them. */
    static bool database_list_in_use(nep_app::AppState* state, nep_app::BrowserDB_Interface* db, bool genre);
    /** `combo`'s choice grid opens in the main window of `owner` (else in its parent). */
    static void host_choice_grid(UIComponent_Base& owner, MultiCombo& combo);
    bool is_custom_category();
    bool is_custom_genre();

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
    SelectionComponent grid;

private:
    void populate_user();
    void populate_external();
    void populate_internal();
    void set_up_grid();
    void set_view_mode(ViewMode mode);
    nep_audio_app::AudioApp_Base* app_base();
    nep_app::BrowserDB_Interface* database();
    /** The set the pane's operations use for its view mode. */
    nep_midi::Presets* pane_set();
    nep_midi::Presets* browser_set();
    int attribute_of_item(int item, bool genre);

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
