/*
 * Offers a combo box's choices as a grid of cells, a grouped menu or a custom menu, and turns the
 * pick into an item index that choose_index applies. Work meant for the grid goes through on_grid,
 * which queues it until build_grid runs, while the combo's own items and selection change at once.
 * showPopup picks the kind of popup; show_popup brings the grid up to date, places it and makes it
 * modal, and selection_clicked takes its answer. Two statics shared by all instances record whose
 * grid is open. The handlers of all three kinds of answer end in close_popup_state.
 */
#include "gui/widgets/MultiCombo.h"

#include "app/AppState.h"
#include "gui/widgets/MySlider.h"
#include "gui/widgets/WidgetColours.h"

namespace nep_gui
{
namespace
{
constexpr float phone_item_scale = 0.8f;
constexpr int phone_font_size = 13;

SelectionComponent::Options adjusted_options(const SelectionComponent::Options& o, MultiCombo& combo)
{
    auto out = o;
    if (nep_app::AppState::m_phone)
    {
        // The cast drops the fraction: a width of 33 gives 26.4 and so 26 pixels.
        const int w = (int) (o.item_width * phone_item_scale);
        const int h = (int) (o.item_height * phone_item_scale);
        if (w != -1)
        {
            out.item_width = w;
            out.auto_width = false;
        }
        if (h != -1)
        {
            out.item_height = h;
            out.auto_height = false;
        }
        out.font_size = phone_font_size;
    }
    // The options then hold a pointer to the combo, so a copy of them must not be used after the
    // combo is gone.
    if (out.at_least_combo_width)
        out.width_reference = &combo;
    return out;
}
} // namespace

bool MultiCombo::m_visible = false;
MultiCombo* MultiCombo::m_p_instance = nullptr;

MultiCombo::MultiCombo(const juce::String& name) : MyCombo(name), Touch_Base(nullptr, false)
{
    addListener(this);
}

MultiCombo::~MultiCombo()
{
    // The static pointer must not outlive the combo it names, or the next show_popup would reach
    // into a destroyed grid.
    if (m_p_instance == this)
    {
        m_p_instance = nullptr;
        m_visible = false;
    }
    removeListener(this);
    if (auto* host = grid.getParentComponent())
        host->removeChildComponent(&grid);
    unbind();
}

void MultiCombo::init(int columns, int rows, const SelectionComponent::Options& o, int count)
{
    options = adjusted_options(o, *this);
    // Forgets the slot of a waiting set_items step, so that a later list is queued behind this
    // init. Put into the old slot, it would run first and init would then overwrite it.
    deferred_items_step = -1;
    // The grid's cells are made and measured when the popup first needs them; steps asked for
    // before (a colour map) keep their order.
    on_grid([columns, rows, count, opts = options](SelectionComponent& g) { g.init(columns, rows, opts, count); });
    if (options.fill_combo_items)
    {
        clear(juce::dontSendNotification);
        // Item ids start at 1 because JUCE keeps 0 for "nothing selected"; the index is the id
        // less 1.
        addItemList(SelectionComponent::numbered_items(columns, rows, options, count), 1);
        setSelectedItemIndex(0, juce::dontSendNotification);
    }
}

void MultiCombo::init(int columns, int rows, const juce::StringArray& items,
                      const SelectionComponent::Options& o)
{
    options = adjusted_options(o, *this);
    deferred_items_step = -1;
    // This form of the grid's init takes no column or row count, so both travel in the options.
    options.columns = columns;
    options.rows = rows;
    on_grid([items, opts = options](SelectionComponent& g) {
        g.set_options(opts);
        g.set_auto_size(opts.auto_width ? true : opts.auto_height);
        g.init(items, opts);
    });
    if (options.fill_combo_items)
    {
        clear(juce::dontSendNotification);
        addItemList(items, 1);
        setSelectedItemIndex(0, juce::dontSendNotification);
    }
}

// Replaces the combo's items at once and the grid's now or when it is built. The unnamed flag has
// no effect. Nothing here notifies listeners.
void MultiCombo::set_items(const juce::StringArray& items, bool, const juce::String& selected_text)
{
    clear(juce::dontSendNotification);
    addItemList(items, 1);
    auto step = [items, selected_text](SelectionComponent& g) {
        g.set_items(items, false, true, selected_text);
    };
    // Before the grid is built, a newer list replaces the one still waiting (a filter refreshed
    // at every listing would otherwise pile them up).
    if (!grid_built && deferred_items_step >= 0)
        deferred_steps[(size_t) deferred_items_step] = step;
    else
    {
        // Noted before on_grid appends the step, when the queue's size is still the index the step
        // will get.
        if (!grid_built)
            deferred_items_step = (int) deferred_steps.size();
        on_grid(step);
    }
    if (selected_text.isNotEmpty())
        setText(selected_text, juce::dontSendNotification);
}

void MultiCombo::set_colour_map_callback(SelectionComponent::Colour_Map_Callback callback)
{
    colour_map_callback = callback;
    // Lets selected_cell_colour see, without building the grid, that a cell's colour depends on a
    // map.
    has_colour_map = callback != nullptr;
    on_grid([callback](SelectionComponent& g) { g.colour_map_callback = callback; });
}

// Runs the step now if the grid is built, otherwise keeps it for build_grid. A step may run long
// after its caller returned, so it should capture its data by value.
void MultiCombo::on_grid(std::function<void(SelectionComponent&)> step)
{
    if (grid_built)
        step(grid);
    else
        deferred_steps.push_back(std::move(step));
}

void MultiCombo::build_grid()
{
    if (grid_built)
        return;
    // Set before the steps run, so that a call back into on_grid or get_grid acts on the grid
    // directly instead of queueing or building again.
    grid_built = true;
    auto steps = std::move(deferred_steps);
    deferred_steps.clear();
    deferred_items_step = -1;
    for (auto& step : steps)
        step(grid);
    // Comes after the steps, since the items must exist before one can be selected. -2 means no
    // selection is waiting; -1 cannot serve for that, as it is a real request for no selected
    // item.
    if (deferred_selection != -2)
        grid.set_selected_item_index(deferred_selection, false);
    deferred_selection = -2;
    // A combo without a width has nothing to lay out against yet; resized does the layout once it
    // gets one.
    if (getWidth() > 0 && !grid.calc_bounds(grid.requested_width, grid.requested_height))
        grid.do_flex_layout(true);
}

// Before the grid is built only the latest index is kept, so repeated calls cost nothing more.
void MultiCombo::select_in_grid(int index)
{
    if (grid_built)
        grid.set_selected_item_index(index, false);
    else
        deferred_selection = index;
}

// Answers without building the grid where it can. With no valid item, or one with an empty text,
// the colour from the last such call is returned again.
juce::Colour MultiCombo::selected_cell_colour()
{
    if (grid_built || has_colour_map || options.multi_select)
        return get_grid().selected_cell_colour;
    // An unmapped grid gives a selected cell its plain cell colour, that of the default look.
    const int index = deferred_selection != -2 ? deferred_selection : getSelectedItemIndex();
    if (index >= 0 && index < getNumItems() && getItemText(index).isNotEmpty())
        unbuilt_selected_colour =
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::PopupMenu::backgroundColourId);
    return unbuilt_selected_colour;
}

SelectionComponent& MultiCombo::get_grid()
{
    build_grid();
    return grid;
}

//==============================================================================
juce::PopupMenu MultiCombo::build_grouped_menu(const nep_midi::ParameterMap& map)
{
    juce::PopupMenu main;
    std::map<juce::String, juce::PopupMenu> groups;
    for (const auto& e : map.entries)
    {
        if (e.name.isEmpty())
            continue;
        const int slash = e.name.indexOfChar('/');
        // Only the first slash splits: "Bass/Slap/1" with value 5 becomes item "Slap/1" with id 6
        // in submenu "Bass". The id is value + 1 because a menu reports 0 when it is dismissed;
        // grouped_menu_chosen takes the 1 off again.
        if (slash >= 0)
            groups[e.name.substring(0, slash)].addItem(e.value + 1, e.name.substring(slash + 1));
        else
            main.addItem(e.value + 1, e.name);
    }

    // A header "A:B" gathers the submenus whose names start with A but not with B. "Bass:Bass
    // Drum" takes "Bass 1" and "Bass 2" and leaves "Bass Drum" where it is. Headers run in order,
    // so a later one can also gather a group made by an earlier one.
    for (const auto& header : map.groups)
    {
        juce::StringArray tokens;
        tokens.addTokens(header, ":", {});
        if (tokens.size() < 1 || tokens.size() > 2 || header.isEmpty())
            continue;
        const auto a = tokens[0];
        const auto b = tokens.size() == 2 ? tokens[1] : juce::String();
        juce::StringArray matching;
        for (const auto& [name, menu] : groups)
            if (name.startsWith(a) && (b.isEmpty() || !name.startsWith(b)))
                matching.add(name);
        if (matching.isEmpty())
            continue;
        // Natural order puts "Bass 2" before "Bass 10".
        std::sort(matching.begin(), matching.end(), [](const juce::String& x, const juce::String& y) {
            return x.compareNatural(y, false) < 0;
        });
        juce::PopupMenu nested;
        for (const auto& name : matching)
        {
            nested.addSubMenu(name, groups[name]);
            // Erased before the new group is stored, because a gathered submenu may itself be
            // named exactly like the header's first part.
            groups.erase(name);
        }
        groups[a] = nested;
    }

    for (const auto& [name, menu] : groups)
        main.addSubMenu(name, menu);
    return main;
}

// Applies a pick from any of the popups. A callback is asked first, while the old selection still
// stands, even if the same item was picked again; its result decides whether listeners hear of the
// change. Without a callback, picking the current item does nothing.
void MultiCombo::choose_index(int index)
{
    if (item_changed_callback)
    {
        const bool notify = item_changed_callback(index, getItemText(index));
        setSelectedItemIndex(index, notify ? juce::sendNotificationSync : juce::dontSendNotification);
        return;
    }
    if (index != getSelectedItemIndex())
        setSelectedItemIndex(index, juce::sendNotificationSync);
}

void MultiCombo::grouped_menu_chosen(int r)
{
    if (r != 0)
    {
        int position = -1;
        // Turns the value back into a position: r = 8 looks for value 7, and if the third entry
        // holds it, index 2 is chosen. The combo's items must therefore stand in the order of the
        // entries. With duplicate values the first entry wins.
        for (size_t i = 0; i < choice_map.entries.size(); ++i)
            if (choice_map.entries[i].value == r - 1)
            {
                position = (int) i;
                break;
            }
        // The choice notifies like the grid's, so the panel applies and sends it; a number
        // with no entry clears the selection silently.
        if (position >= 0)
            choose_index(position);
        else
            setSelectedId(0, juce::dontSendNotification);
    }
    close_popup_state();
}

void MultiCombo::custom_menu_chosen(int r)
{
    // A dismissed menu, a missing mapper and a mapper that returns -1 all leave the selection as
    // it is.
    const int index = r != 0 && custom_result_mapper ? custom_result_mapper(r) : -1;
    if (index != -1)
        choose_index(index);
    close_popup_state();
}

void MultiCombo::close_popup_state()
{
    // JUCE's combo marks itself active when a click opens it and ignores further clicks until
    // hidePopup clears the mark, so a refused or cancelled popup has to come through here too.
    hidePopup();
    juce::PopupMenu::dismissAllActiveMenus();
    repaint();
}

void MultiCombo::showPopup()
{
    // The menus and the popup request may answer after the combo has been deleted; the safe
    // pointer is then null and the answer is dropped.
    juce::Component::SafePointer<MultiCombo> safe(this);
    if (custom_menu_provider)
    {
        juce::PopupMenu menu;
        custom_menu_provider(menu);
        menu.showMenuAsync(juce::PopupMenu::Options(), [safe](int id) {
            if (safe != nullptr)
                safe->custom_menu_chosen(id);
        });
        return;
    }
    if (!choice_map.empty())
    {
        build_grouped_menu(choice_map).showMenuAsync(juce::PopupMenu::Options(), [safe](int r) {
            if (safe != nullptr)
                safe->grouped_menu_chosen(r);
        });
        return;
    }
    if (grid_host != nullptr && owner != nullptr)
    {
        if (popup_request)
            popup_request([safe](bool open) {
                if (safe == nullptr)
                    return;
                if (open)
                    safe->show_popup();
                else
                    safe->close_popup_state();
            });
        else
            show_popup();
        return;
    }
    MyCombo::showPopup();
}

void MultiCombo::show_popup()
{
    if (popup_guard != nullptr)
    {
        // Shift is tested before command, so with both held the shift rule decides.
        const auto mods = juce::ModifierKeys::getCurrentModifiers();
        const bool allowed = mods.isShiftDown()     ? popup_guard->allow_shift_popup()
                             : mods.isCommandDown() ? popup_guard->allow_command_popup()
                                                    : popup_guard->allow_popup();
        if (!allowed)
        {
            close_popup_state();
            return;
        }
    }
    // One grid is open at a time across all combos, so the one still showing gives up its modal
    // state and is hidden first.
    if (m_visible && m_p_instance != nullptr)
    {
        auto& other = m_p_instance->grid;
        if (other.isCurrentlyModal())
            other.exitModalState(0);
        other.setVisible(false);
        m_visible = false;
    }
    build_grid();
    // Silent changes do not reach comboBoxChanged, so the grid may lag behind the combo's
    // selection until here.
    if (getSelectedItemIndex() != grid.get_selected_index())
        grid.set_selected_item_index(getSelectedItemIndex(), false);
    if (items_provider)
    {
        // The list is fetched afresh at each opening. Combo and grid must get the same one, since
        // a clicked cell's index is used as the combo's item index.
        const auto [list, selected] = items_provider();
        clear(juce::dontSendNotification);
        addItemList(list, 1);
        grid.set_items(list, false, true, selected);
        setText(selected, juce::dontSendNotification);
    }
    if (colour_map_callback)
    {
        // Asked after the items were renewed, so the colours belong to the texts now shown.
        const auto colours = colour_map_callback(grid.get_shown_texts(), -1, -1);
        if (colours != grid.colour_map)
        {
            grid.colour_map = colours;
            grid.show_selection(true, false);
        }
    }
    place_grid();
    grid.setVisible(true);
    grid.toFront(false);
    m_visible = true;
    m_p_instance = this;
    grid.listener = this;
    grid.inactive = false;
    grid.enterModalState(true);
}

void MultiCombo::place_grid()
{
    if (grid_host == nullptr)
        return;
    juce::Component* anchor = this;
    if (auto* parent = getParentComponent(); dynamic_cast<MySlider*>(parent) != nullptr)
        anchor = parent;
    // Every ancestor's position (viewports included) through the common coordinate space.
    auto pos = grid_host->getLocalPoint(anchor, juce::Point<int>());
    // The drop is the distance from the anchor's top to the popup. With a label height of 16 it is
    // 21 for a label at the left and 42 otherwise, but no more than the combo's height.
    int drop = box_height == -1 ? getHeight() : box_height;
    if (anchor == this && has_label())
        drop = is_label_left() ? juce::jmin(getHeight(), get_label_h() + 5)
                               : juce::jmin(getHeight(), 2 * get_label_h() + 10);
    if (anchor == this && has_label() && is_label_left())
        pos.x += label_width;
    int x = pos.x, y = pos.y + drop;

    int w = grid.get_width(), h = grid.get_height();
    const int W = grid_host->getWidth(), H = grid_host->getHeight();
    // Too far right, the popup lines up with the combo's right edge instead: in a host 800 wide, x
    // = 700, w = 300 and a combo 80 wide give x = 480, ending at 780.
    if (x + w > W)
        x = x - w + getWidth();
    x = juce::jmax(0, x);
    if (y + h > H)
    {
        // Turns the popup upwards so that it ends at the anchor's top: with the anchor at 500, a
        // drop of 24 and h = 200 in a host 600 high, y goes from 524 to 300.
        const int candidate = y - drop - h;
        const int test = candidate - (has_label() && !is_label_left() ? get_label_h() : 0);
        y = test >= 0 ? candidate
                      : y - h - getHeight() + (has_label() && !is_label_left() ? get_label_h() : 0);
    }
    y = juce::jmax(0, y);
    // The offsets come after the clamping and can push the popup over the right or bottom edge
    // again, so the size is then cut to what remains.
    x += popup_offset_x;
    y += popup_offset_y;
    if (x + w > W && W - x != 0)
        w = W - x;
    if (y + h > H && H - y != 0)
        h = H - y;
    grid.setBounds(x, y, w, h);
}

void MultiCombo::selection_clicked(juce::Component*, int index, const juce::String&, int)
{
    // Cleared before the choice is reported, so that a callback which opens another popup keeps
    // the state it sets.
    m_visible = false;
    m_p_instance = nullptr;
    // -1 means the grid was dismissed without a pick. A cell beyond the combo's last item clears
    // the selection and, unlike in the grouped menu, notifies.
    if (index == -1)
    {
        if (dismissed_callback)
            dismissed_callback();
    }
    else if (index < getNumItems())
        choose_index(index);
    else
        setSelectedId(0, juce::sendNotificationSync);
    if (grid.isCurrentlyModal())
        grid.exitModalState(0);
    close_popup_state();
    grid.setVisible(false);
}

void MultiCombo::comboBoxChanged(juce::ComboBox*)
{
    // The box takes its colour from the selected cell, which needs a real grid, so own_colour
    // gives up the deferred building at the first change.
    if (own_colour)
        build_grid();
    if (grid_built)
        grid.set_selected_item_index(getSelectedItemIndex(), false);
    else
        deferred_selection = getSelectedItemIndex();
    if (own_colour)
    {
        const auto c = grid.selected_cell_colour;
        setColour(juce::ComboBox::backgroundColourId, c);
        // Dark cells, up to and including a luma of 0.5, get white text, lighter ones black.
        setColour(juce::ComboBox::textColourId,
                  colour_luma(c) <= 0.5f ? juce::Colours::white : juce::Colours::black);
    }
}

bool MultiCombo::is_label_left() const
{
    return MyCombo::is_label_left();
}

int MultiCombo::get_label_h() const
{
    return MyCombo::get_label_h();
}

bool MultiCombo::has_label() const
{
    return MyCombo::has_label();
}

void MultiCombo::mouseDown(const juce::MouseEvent& e)
{
    // Command-click goes back to the first item and returns before the base class can open the
    // popup.
    if (e.mods.isLeftButtonDown() && e.mods.isCommandDown())
    {
        get_grid().set_selected_item_index(0, true);
        return;
    }
    MyCombo::mouseDown(e);
}

void MultiCombo::resized()
{
    MyCombo::resized();
    // An unbuilt grid is left alone here, as build_grid makes the same check with the width of
    // that moment.
    if (grid_built && !grid.calc_bounds(grid.requested_width, grid.requested_height))
        grid.do_flex_layout(true);
}

// Takes an index from 0; anything outside the list clears the selection instead of being clamped.
void MultiCombo::ci_set_value(int value, bool notify)
{
    if (value >= 0 && value < getNumItems())
        setSelectedItemIndex(value, notify ? juce::sendNotificationSync : juce::dontSendNotification);
    else
        setSelectedId(0, notify ? juce::sendNotificationSync : juce::dontSendNotification);
}
} // namespace nep_gui
