#pragma once

// A combo box whose popup is a selection grid over a host component, a menu grouped by "/" in
// the item texts, or a menu its owner builds.
#include "gui/widgets/MyCombo.h"
#include "gui/widgets/SelectionComponent.h"
#include "midi/params/ParameterMap.h"

#include <functional>
#include <map>
#include <vector>

namespace nep_gui
{
class MultiCombo : public MyCombo,
                   public SelectionComponent::Listener,
                   public juce::ComboBox::Listener,
                   public Touch_Base
{
public:
    /** Asked before any popup opens. */
    class Popup_Guard
    {
    public:
        virtual ~Popup_Guard() = default;
        virtual bool allow_popup() = 0;
        virtual bool allow_shift_popup() = 0;
        virtual bool allow_command_popup() = 0;
    };

    using Item_Changed_Callback = std::function<bool(int index, const juce::String& text)>;

    explicit MultiCombo(const juce::String& name = {});
    ~MultiCombo() override;

    void init(int columns, int rows, const SelectionComponent::Options& options, int count = -1);
    void init(int columns, int rows, const juce::StringArray& items,
              const SelectionComponent::Options& options);
    void set_items(const juce::StringArray& items, bool, const juce::String& selected_text);
    void set_colour_map_callback(SelectionComponent::Colour_Map_Callback callback);

    /** The grouped menu of `map`'s entries: "Group/Item" texts go to submenus, `groups` of the
        map nest submenus ("A" or "A:B"). Item ids are destination numbers + 1. */
    static juce::PopupMenu build_grouped_menu(const nep_midi::ParameterMap& map);

    /** Selects `index` as a choice of the user: through the item-changed callback when set,
        which decides the notification, else with notification when it differs. */
    void choose_index(int index);
    /** Handles the grouped menu's result `r` (0: dismissed). */
    void grouped_menu_chosen(int r);
    /** Handles the result `r` of the menu `custom_menu_provider` filled (0: dismissed). Without
        a result mapper the result is ignored. */
    void custom_menu_chosen(int r);

    void showPopup() override;
    void show_popup();
    void close_popup_state();
    /** The popup grid, built (cells made and measured) on first use. */
    SelectionComponent& get_grid();
    /** The grid's component for placing it in a host; its cells are not built by this. */
    SelectionComponent& grid_component() { return grid; }
    bool is_grid_built() const { return grid_built; }
    /** Selects `index` in the grid, or has it selected when the grid is built. */
    void select_in_grid(int index);
    /** The colour of the grid's selected cell; without a colour map it needs no built grid. */
    juce::Colour selected_cell_colour();

    bool is_label_left() const override;
    int get_label_h() const override;
    bool has_label() const override;

    void mouseDown(const juce::MouseEvent& e) override;
    void resized() override;
    void selection_clicked(juce::Component* grid, int index, const juce::String& text,
                           int modifiers) override;
    void selection_released(juce::Component*, int, const juce::String&) override {}
    juce::Array<juce::Colour> get_selection_colour_map(juce::Component*) override { return {}; }
    void comboBoxChanged(juce::ComboBox* c) override;
    void timerCallback(int id) override { Touch_Base::timerCallback(id); }

    void ci_set_value(int value, bool notify) override;
    /** The item a value selects, as the combo shows it. */
    juce::String value_text(int value) override
    {
        return value >= 0 && value < getNumItems() ? getItemText(value) : juce::String(value);
    }

    juce::Component* owner = nullptr;
    juce::Component* grid_host = nullptr;
    SelectionComponent::Options options;
    nep_midi::ParameterMap choice_map;
    bool own_colour = false;
    Popup_Guard* popup_guard = nullptr;
    int popup_offset_x = 0, popup_offset_y = 0;
    SelectionComponent::Colour_Map_Callback colour_map_callback;
    std::function<std::pair<juce::StringArray, juce::String>()> items_provider;
    std::function<void()> dismissed_callback;
    std::function<void(std::function<void(bool)>)> popup_request;
    std::function<void(juce::PopupMenu&)> custom_menu_provider;
    std::function<int(int)> custom_result_mapper;
    Item_Changed_Callback item_changed_callback;

    static bool m_visible;
    static MultiCombo* m_p_instance;

private:
    void place_grid();
    /** Runs the grid steps deferred since `init`, once. */
    void build_grid();
    /** Runs `step` on the grid now when it is built, else when it is first needed. */
    void on_grid(std::function<void(SelectionComponent&)> step);

    SelectionComponent grid;
    bool grid_built = false;
    std::vector<std::function<void(SelectionComponent&)>> deferred_steps;
    int deferred_selection = -2; // -2: none; else the index the combo last announced
    int deferred_items_step = -1; // the waiting `set_items` step; -1: none since the last init
    bool has_colour_map = false;
    juce::Colour unbuilt_selected_colour = juce::Colours::black; // as the grid's before any selection
};
} // namespace nep_gui
