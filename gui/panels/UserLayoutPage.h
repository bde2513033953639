#pragma once

// The user layout page: pages of cells that each show one synth parameter the user picked, and
// per page named snapshots of their values. The model is the application's `UserLayout`, which
// outlives the page. In the view the cells are the section's live controls; the edit view shows
// one set of edit widgets per cell (app, parameter, display mode, min, max). The edit widgets are
// created once for the largest grid and only shown, hidden and refilled afterwards.
#include "gui/panels/Selector_Base.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MySlider.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/SelectionComponent.h"
#include "midi/params/UserLayout.h"

namespace nep_gui
{
/** Message thread only. Controls inside the page show no mapping indicators. */
class CustomLayout : public UIComponent_Section,
                     public Selector_Base::Listener,
                     public SelectionComponent::Listener,
                     public User_Layout_Marker
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void config_pressed() = 0;
    };

    /** The app key of every cell in single-app mode. */
    static constexpr const char* instance_key = "[instance]";
    static constexpr const char* none_text = "None";
    static constexpr const char* show_pages_key = "layout_show_pages";
    static constexpr const char* show_snapshots_key = "layout_show_snapshots";
    static constexpr const char* control_all_key = "select_control_all";
    static constexpr int section_number = 1023;

    // Geometry of the layout.
    static constexpr int bar_height = 30;
    static constexpr int bar_gap = 5;
    static constexpr int tool_gap = 5;
    static constexpr int cell_side_margin = 3;
    static constexpr int cell_item_height = 20;
    static constexpr int cell_item_gap = 3;
    static constexpr int cell_slider_gap = 10;
    static constexpr int half_columns = 6;  // columns shown per half of a wide edit grid
    static constexpr int half_reserve = 18; // width kept free beside the six columns of a half

    /** `app` null: multi-app mode, the cells name their app. `engine` serves a page built
        without an application in single-app mode (an embedding or a test). */
    CustomLayout(nep_app::AudioApp_Interface* app, nep_midi::UserLayout& layout, bool control_all_allowed,
                 nep_midi::MIDIProcessor* engine = nullptr);
    ~CustomLayout() override;

    /** Reads the stored pages into an empty model, with the grid limits of a page on this form.
        The window does it at start; the page, built when first shown, finds them read. */
    static void prepare_model(nep_midi::UserLayout& layout, bool multi_app);

    /** Refills `params` with the parameters a cell may name, entry 0 null ("None"); returns
        their names position for position. */
    juce::StringArray get_params(nep_midi::MIDIProcessor* midi, juce::Array<nep_midi::Parameter*>& params);
    /** Builds the edit widgets of every cell when they do not exist yet, and fills their
        parameter choosers. */
    void create_edit_cells();

    void set_page(int page);
    void rename(bool snapshot);
    void add_listener(Listener* l) { listeners.add(l); }
    void remove_listener(Listener* l) { listeners.remove(l); }

    /** The text a cell of the edit view stores. */
    nep_midi::UserLayout::LayoutEntry edit_cell(int i);

    // Overrides.
    void resized() override;
    void sliderValueChanged(juce::Slider* slider) override;
    bool long_press_clicked(juce::Component* c) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void comboBoxChanged(juce::ComboBox* combo) override;
    void buttonClicked(juce::Button* button) override;
    void selection_clicked(juce::Component* grid, int index, const juce::String& text,
                           int modifiers) override;
    void selection_released(juce::Component* grid, int index, const juce::String& text) override;
    void create_selector(Selector_Base& row, juce::Array<Plain_Button*>, juce::Array<Plain_Button*>,
                         juce::Array<Plain_Button*>, bool) override;
    void selector_pressed(juce::Button* button) override;

    //==============================================================================
    /** Hands a long press on a selector cell to `long_press_clicked`. */
    struct Long_Press : Touch_Base::Listener
    {
        explicit Long_Press(CustomLayout& p) : page(p) {}
        void long_press_clicked(juce::Component* c) override { page.long_press_clicked(c); }
        void long_press_released(juce::Component*) override {}
        void option_button_clicked(juce::Component*, const juce::String&) override {}
        CustomLayout& page;
    };
    Long_Press long_press{ *this };

    SelectionComponent page_selector;
    SelectionComponent snapshot_selector;
    nep_midi::UserLayout& layout;
    MyTextButton edit_button{ "Edit", nullptr };
    MyTextButton control_all_button{ "All", nullptr };
    MultiCombo cols_combo{ "NumCols" };
    MultiCombo rows_combo{ "NumRows" };
    MyTextButton clear_button{ "Clear", nullptr };
    MyTextButton copy_button{ "Copy", nullptr };
    MyTextButton paste_button{ "Paste", nullptr };
    MyTextButton half_button{ "Page 1", nullptr };
    MyTextButton pages_button{ "Pages", nullptr };
    MyTextButton snapshots_button{ "Snapshots", "Snaps", nullptr };
    MyTextButton config_button{ "Config", "Snaps", nullptr };
    juce::OwnedArray<juce::Label> column_labels;
    juce::OwnedArray<MultiCombo> app_combos;
    juce::OwnedArray<MultiCombo> param_combos;
    juce::OwnedArray<MultiCombo> display_combos;
    juce::OwnedArray<MySlider> min_sliders;
    juce::OwnedArray<MySlider> max_sliders;
    juce::HashMap<juce::String, juce::Array<nep_midi::Parameter*>> app_params;
    juce::HashMap<juce::String, juce::StringArray> app_param_names;
    juce::HashMap<juce::String, int> app_grid_width;
    juce::HashMap<juce::String, nep_app::AudioApp_Interface*> apps;
    juce::StringArray app_names;
    nep_midi::UserLayout::Page paste_buffer;
    bool edit_mode = false;
    int current_page = 0;
    int rename_index = 0;
    int max_cols = 12;
    int max_rows = 8;
    int num_pages = nep_midi::UserLayout::default_max_pages;
    int cols = 6;
    int rows = 5;
    int edit_half = 0;
    bool control_all_allowed = false;
    bool show_pages = false;
    bool show_snapshots = false;
    bool multi_app = false;
    nep_app::AppState* app_state = nullptr;
    juce::ListenerList<Listener> listeners;
    /** Who heard the selector row before this page filled it (the main window): the row's own
        buttons ("Back" among them) stay its. Outlives the page, which the window owns. */
    Selector_Base::Listener* row_owner = nullptr;

    /** The display modes' texts, by `UserLayout::Display`. */
    static juce::StringArray display_texts();

private:
    juce::String app_key(int cell);
    /** Gives cell's parameter chooser its app's names unless it has the current ones. */
    void fill_items(int cell);
    void param_chosen(int cell, int position);
    int position_of(const juce::String& app, int param_index);
    void init_param_combo(MultiCombo& combo, const juce::String& app);
    void save_edit();
    void set_edit_mode(bool on);
    void refill_selector(bool pages);
    void show_page_names();
    void refill_shown_snapshots();
    void clear_page();
    void paste_page();
    void set_setting(const juce::String& key, bool value);
    bool is_touch_form() const;
    void hide_cells();

    int names_generation = 0; // counts changes of the parameter names
    std::vector<int> filled;  // per cell, the generation its chooser's items are from
    void add_grid_rows(juce::FlexBox& main, juce::OwnedArray<juce::FlexBox>& boxes);
    void add_edit_cell(juce::FlexBox& row, juce::OwnedArray<juce::FlexBox>& boxes, int cell, int column,
                       int max_width, bool first_row);
};
} // namespace nep_gui
