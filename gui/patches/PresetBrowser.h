#pragma once

// The patch browser and organiser panel: a filter bar (source, category, genre, pack, rating,
// custom fields, search text, cell colouring) over one pane (the browser, in the sub panel) or
// two panes side by side (the organiser, on its own page), the folders the patch database
// scans (in place of the left pane in DB mode), the colour lists of categories and genres, the
// clipboard and the user bank that both panes share.
//
// The filter bar always acts on the left pane: the panel writes its values into the left
// pane's filter options and repopulates it; the pane reports its counts back
// (`pbsc_filter_results`) and the panel writes them into the filter items. The panel finds the
// application through its parent chain, so it is placed in the main window before its
// `ui_post_create` runs. In the organiser the panel runs the drags of patch cells between and
// within its panes and performs their drops (PresetBrowserDrop.cpp).
//
// Message thread only.
#include "gui/patches/PatchMoves.h"
#include "gui/patches/PathList.h"
#include "gui/patches/PresetBrowserSelectionComponent.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/MyTextButton.h"
#include "midi/patches/Presets.h"

#include <memory>

namespace nep_gui
{
class PresetBrowser : public UIComponent_Base,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener,
                      public PathList::Listener,
                      public juce::Label::Listener,
                      public PresetBrowserSelectionComponent::BrowserListener,
                      public juce::DragAndDropContainer,
                      public juce::DragAndDropTarget
{
public:
    static constexpr const char* browser_name = "Browser";
    static constexpr const char* organiser_name = "Organiser";
    static constexpr const char* name_prefix = "PresetBrowser::";
    static constexpr const char* user_bank_name = "UserBank";
    static constexpr const char* empty_slot_name = "[Empty]";
    static constexpr const char* temp_patch_name = "Temp Patch 1";
    static constexpr const char* filter_caption = "Filter";
    static constexpr const char* internal_source = "Internal";
    static constexpr int hint_font_height = 12;
    static constexpr const char* unreadable_folder_title = "Add Folder";
    static constexpr const char* unreadable_folder_text =
        "This folder cannot be read, so it is not added:\n\n";
    /** The colour selector's area, in the panel. */
    static constexpr int colour_selector_x = 0, colour_selector_y = 50;
    static constexpr int colour_selector_w = 500, colour_selector_h = 350;

    /** `organiser`: both panes, the organiser's filter column, colour pickers. */
    PresetBrowser(const juce::String& name, bool organiser);
    ~PresetBrowser() override;

    void ui_post_create() override;
    /** Reads the scanned folders (with `sources` also the sources), writes the filter bar into
        the left pane and repopulates it. */
    void populate(bool sources);
    /** Patches changed (names, attributes): a panel the window shows lists them anew at once,
        a hidden one when it is shown again (`refresh_if_stale`). */
    void refresh();
    /** The window shows the panel again: it lists anew when patches changed meanwhile. */
    void refresh_if_stale();
    /** Lists both panes anew and lays the panel out. */
    void refill();
    void set_child_visibility() override;
    void resized() override;
    void paint(juce::Graphics& g) override;

    void comboBoxChanged(juce::ComboBox* combo) override;
    void labelTextChanged(juce::Label* label) override;
    void buttonClicked(juce::Button* button) override;

    // The panes.
    void pbsc_view_mode_changed(PresetBrowserSelectionComponent* pane,
                                PresetBrowserSelectionComponent::ViewMode mode) override;
    void pbsc_filter_results(PresetBrowserSelectionComponent* pane, const std::vector<int>& category_counts,
                             const std::vector<int>& genre_counts, const std::vector<int>& rating_counts,
                             const std::vector<std::vector<int>>& custom_field_counts) override;
    void pbsc_internal_selection(PresetBrowserSelectionComponent* pane, int slot) override;
    void pbsc_transfer_completed(PresetBrowserSelectionComponent* pane) override;
    void pbsc_init_user_bank(const std::vector<int>& slots) override;
    void pbsc_needs_refresh(PresetBrowserSelectionComponent* pane) override;

    // Moving patches between the panes (organiser only).
    /** Which cells can be dragged: the left pane's always, the right pane's while the left pane
        lists whole banks of the set or the user bank. */
    void enable_drag_drop();
    bool isInterestedInDragSource(const SourceDetails& details) override;
    /** A copy over patches other than init patches asks first (the drop is done on "Overwrite"). */
    void itemDropped(const SourceDetails& details) override;
    /** The drag hint for the views the two panes show. */
    void update_drag_hint();
    /** The "Colour" filter's tip says what the colours of the panes mean. */
    void update_colour_legend();

    // The folder list.
    void pl_rescan() override;
    void pl_add_path(const juce::String& path) override;
    void pl_remove_path(int index) override;

    /** Creates the user bank, or empties the listed slots of it (every slot for none). Without a
        patch set in use there is nothing to size it by: no bank is made. */
    void create_user_bank(const std::vector<int>& slots);
    /** A new user bank of empty slots, sized by `app`'s patch set in use; null without one. */
    static std::unique_ptr<nep_midi::Presets> make_user_bank(nep_audio_app::AudioApp_Base* app);
    void update_packs();
    bool is_custom_category();
    bool is_custom_genre();
    juce::StringArray get_categories();
    juce::StringArray get_genres();
    nep_midi::Presets* get_presets();

    bool is_organiser() const { return m_organiser; }
    bool is_db_mode() const { return m_db_mode; }
    bool is_populated() const { return m_populated; }
    const juce::String& get_search_text() const { return m_search_text; }

    PresetBrowserSelectionComponent::Listener* m_listener = nullptr;
    MultiCombo m_mode{ "Mode" };
    MyTextButton m_db{ "DB", nullptr };
    MyTextButton m_organise{ "Organise", nullptr };
    MultiCombo m_category{ "Category" };
    MultiCombo m_genre{ "Genre" };
    MultiCombo m_pack{ "Pack" };
    MultiCombo m_rating{ "Rating" };
    MultiCombo m_colour{ "Colour" };
    MyLabel m_filter_label{ "FilterLabel", filter_caption, false, nullptr };
    MyLabel m_filter{ "Filter", nullptr };
    MyLabel m_selection_hint{ "Filter", nullptr };
    MyLabel m_drag_hint{ "Filter", nullptr };
    juce::OwnedArray<MultiCombo> m_custom_filters;
    juce::OwnedArray<nep_midi::Preset> m_clipboard;
    /** Made by `ui_post_create`, unless the owner handed in a bank it made before, read from
        the bank file `m_user_bank_read` (empty: none). */
    std::unique_ptr<nep_midi::Presets> m_user_bank;
    juce::String m_user_bank_read;
    PresetBrowserSelectionComponent m_left;
    PresetBrowserSelectionComponent m_right;
    juce::Array<juce::Colour> m_category_colours;
    juce::Array<juce::Colour> m_genre_colours;
    PathList m_path_list;
    bool m_db_mode = false;
    bool m_populated = false;
    bool m_show_category = true;
    bool m_show_genre = true;
    bool m_show_rating = true;
    PresetBrowserSelectionComponent::Options m_pane_options;
    bool m_showing = false;

private:
    /** Writes the drop's slots (`writes`, planned for `drop`) into `set`, which `target` shows. */
    void carry_out_drop(PresetBrowserSelectionComponent& target, nep_midi::Presets& set,
                        const patch_moves::Drop& drop, const std::vector<patch_moves::Write>& writes, int item);
    bool categories_available();
    bool genres_available();
    nep_app::BrowserDB_Interface* database();
    void host_grid(MultiCombo& combo);
    /** The filter bar into the left pane's filter options. */
    void write_filter_options();
    void source_changed(const juce::String& text);
    void colour_chosen();
    void rebuild_items(MultiCombo& combo, const juce::StringArray& items);
    void build_colour_lists();
    void build_custom_filters();
    /** The colour pickers of "Category" and "Genre" (organiser). */
    void install_colour_picker(MultiCombo& combo, juce::Array<juce::Colour>& list, const char* setting);
    void colour_picked(MultiCombo& combo, juce::Array<juce::Colour>& list, int index, juce::Colour colour);
    void refresh_pane_colours();
    void refill_path_list();

    bool m_organiser = false;
    juce::String m_search_text;
    bool m_stale = false; // patches changed while the panel was hidden
    // Whoever renames a slot of the set in use or of the user bank.
    nep_midi::Presets::Names_Watch m_set_names{ [this] { refresh(); } };
    nep_midi::Presets::Names_Watch m_user_bank_names{ [this] { refresh(); } };
};
} // namespace nep_gui
