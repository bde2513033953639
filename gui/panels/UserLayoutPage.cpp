/*
 * Shows a user-defined grid of parameter controls and lets the user edit it, with pages, cells and
 * snapshots kept in a UserLayout model. `set_page` carries a model page to the screen: it fills
 * the edit widgets and hands the section a parameter list for the live controls. Edits stay in the
 * widgets until `set_edit_mode(false)` calls `save_edit`, which writes the cells back and reloads
 * the page. `app_params` and `app_param_names` run in parallel under the same key, and the
 * parameter choosers select positions in them, so both must be filled before a page is set.
 */
#include "gui/panels/UserLayoutPage.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "app/Dialogs.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
namespace
{
using nep_midi::UserLayout;

constexpr int param_grid_columns = 8;
constexpr int param_grid_columns_touch = 4;
constexpr int param_grid_rows = 10;
constexpr int slider_box_width = 40; // room for four digits and a sign
constexpr int slider_box_height = 20;

// Parameter menu ids: "None", then the parameter's index plus the base.
constexpr int menu_id_none = 1;
// Keeps parameter ids clear of the None id: index 0 gives 1000 and index 42 gives 1042. The mapper
// in `create_edit_cells` subtracts the base again, so the popup menu has to number its entries the
// same way.
constexpr int menu_id_base = 1000;

// Decides which parameters a cell may hold. The control kind and the flags must both pass, so a
// rotary whose value is text is still refused.
bool is_listed(const nep_midi::Parameter& p)
{
    switch (static_cast<Control_Kind>(p.control_type))
    {
    case Control_Kind::rotary:
    case Control_Kind::vertical_slider:
    case Control_Kind::multi_combo:
    case Control_Kind::rotary_combo:
    case Control_Kind::toggle:
    case Control_Kind::horizontal_combo:
    case Control_Kind::horizontal_slider:
        break;
    default:
        return false;
    }
    return p.in_param_menus && p.xy_mappable && p.may_vary &&
           p.value_type != nep_midi::Value_Type::patch_name && p.value_type != nep_midi::Value_Type::text;
}

/** The display mode a parameter's control kind suggests; -1: none, the cell stays disabled. */
int display_for(int control_type)
{
    // The result is used as a position in the display chooser. Toggles and multi combos pass
    // `is_listed` but get -1 here, so they can fill a cell while its display and range widgets
    // stay disabled.
    switch (static_cast<Control_Kind>(control_type))
    {
    case Control_Kind::rotary:
    case Control_Kind::rotary_combo:
        return UserLayout::rotary;
    case Control_Kind::vertical_slider:
        return UserLayout::vertical;
    case Control_Kind::horizontal_combo:
    case Control_Kind::horizontal_slider:
        return UserLayout::horizontal;
    default:
        return -1;
    }
}

// Both ends are included: numbers(2, 4) gives 2, 3, 4. With `from` above `to` the list is empty.
juce::StringArray numbers(int from, int to)
{
    juce::StringArray a;
    for (int n = from; n <= to; ++n)
        a.add(juce::String(n));
    return a;
}

/** The most columns (or rows) a page's grid takes on a phone or elsewhere. */
int grid_limit(bool phone, bool columns)
{
    // These limits also set how many edit widgets are made, one set per possible cell: 4 x 3 = 12
    // on a phone, 12 x 8 = 96 elsewhere.
    if (columns)
        return phone ? 4 : 12;
    return phone ? 3 : 8;
}

// The range of 0 to 1 holds until `param_chosen` sets the parameter's own. The step of 1 keeps
// values whole for `edit_cell`, which casts them to int.
void make_edit_slider(MySlider& s)
{
    s.setSliderStyle(juce::Slider::LinearHorizontal);
    s.setTextBoxStyle(juce::Slider::TextBoxRight, true, slider_box_width, slider_box_height);
    s.setRange(0.0, 1.0, 1.0);
    s.setEnabled(false);
}
} // namespace

// The order is bound to the model: a position in this list is stored as a cell's display value,
// and `display_for` returns model values that serve as positions here. Reordering the texts would
// change what stored layouts mean.
juce::StringArray CustomLayout::display_texts()
{
    return { "Rotary", "Vertical", "Horizontal" };
}

bool CustomLayout::is_touch_form() const
{
    return nep_app::AppState::touch_form();
}

// The order of the steps matters: the model is prepared before the selectors ask it for names, and
// the parameter lists are filled before the edit cells read them. Passing neither an app nor an
// engine selects multi-app mode, in which each cell has an app chooser of its own.
CustomLayout::CustomLayout(nep_app::AudioApp_Interface* app, nep_midi::UserLayout& model,
                           bool allow_control_all, nep_midi::MIDIProcessor* engine)
    : UIComponent_Section(app, {}, "Custom", section_number, {}), layout(model),
      control_all_allowed(allow_control_all), multi_app(app == nullptr && engine == nullptr)
{
    if (engine != nullptr)
        m_midi_proc = engine;
    app_state = get_app_state();
    // The shared instance may be null as well, so later uses of `app_state` test it first.
    if (app_state == nullptr)
        app_state = nep_app::AppState::m_p_instance;

    m_draw_frame = false;
    m_show_label = false;
    m_vertical_label = false;
    m_title_label.setVisible(false);
    m_label_font_size = 18;

    const bool phone = nep_app::AppState::m_phone;
    max_cols = grid_limit(phone, true);
    max_rows = grid_limit(phone, false);
    num_pages = layout.max_pages;
    // A starting size; `set_page` replaces it with the size stored in the page.
    cols = phone ? 4 : 6;
    rows = phone ? 3 : 5;

    prepare_model(layout, multi_app);
    if (app_state != nullptr)
    {
        show_pages = app_state->get_setting_bool(show_pages_key, false);
        show_snapshots = app_state->get_setting_bool(show_snapshots_key, false);
    }

    if (!multi_app)
    {
        app_params.set(instance_key, {});
        juce::Array<nep_midi::Parameter*> list;
        app_param_names.set(instance_key, get_params(get_midi_proc(), list));
        app_params.set(instance_key, list);
        create_edit_cells();
    }

    SelectionComponent::Options grid_options;
    grid_options.auto_width = false;
    grid_options.long_press_listener = &long_press;
    grid_options.columns = num_pages;
    grid_options.rows = 1;
    page_selector.setName("Page");
    page_selector.init(layout.set_names(true, false), grid_options);
    page_selector.listener = this;
    // Embedded grids report their clicks: a page or snapshot is picked, or renamed, with one.
    page_selector.inactive = false;
    addAndMakeVisible(page_selector);

    grid_options.columns = layout.max_snapshots;
    snapshot_selector.setName("Page");
    snapshot_selector.init(layout.set_names(false, false), grid_options);
    snapshot_selector.listener = this;
    snapshot_selector.inactive = false;
    snapshot_selector.set_selected_item_index(-1, false);
    snapshot_selector.show_selection(true, false);
    addAndMakeVisible(snapshot_selector);

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &cols_combo, &rows_combo, &clear_button, &copy_button, &paste_button, &half_button })
        addChildComponent(c);
    for (auto* b : { &clear_button, &copy_button, &paste_button, &half_button })
        b->addListener(this);

    half_button.set_options({ "Page 2", "Page 1" },
                            [this](int h) {
                                edit_half = h;
                                resized();
                            },
                            false, {});
    paste_button.setEnabled(false);
    half_button.setEnabled(false);

    if (app != nullptr && app_state != nullptr)
    {
        app_state->add_option_button(control_all_key, 0);
        app_state->set_option_button_val(control_all_key, 0);
        control_all_button.getProperties().set("option", control_all_key);
    }

    SelectionComponent::Options combo_options;
    // The lists start at 2, so item k stands for k + 2; the callbacks below and `set_page` convert
    // with the same offset. With 12 columns allowed there are 11 items, and position 4 means 6
    // columns.
    const juce::StringArray col_items = numbers(2, max_cols), row_items = numbers(2, max_rows);
    cols_combo.init(1, col_items.size(), col_items, combo_options);
    rows_combo.init(1, row_items.size(), row_items, combo_options);
    // The two sizes are chosen on grids over this page.
    for (auto* c : { &cols_combo, &rows_combo })
    {
        c->owner = c->grid_host = this;
        addChildComponent(c->grid_component());
    }
    // The new size stays in `cols` until `save_edit` stores it in the model. Widgets already exist
    // for the largest grid, so a new layout pass is enough.
    cols_combo.item_changed_callback = [this](int k, const juce::String&) {
        cols = k + 2;
        half_button.setEnabled(cols > half_columns);
        resized();
        return false;
    };
    rows_combo.item_changed_callback = [this](int k, const juce::String&) {
        rows = k + 2;
        resized();
        return false;
    };

    for (auto* b : { &edit_button, &control_all_button, &pages_button, &snapshots_button, &config_button })
        b->addListener(this);
    // These buttons flip their own state on a click, and `selector_pressed` reads the page and
    // snapshot states after the flip.
    pages_button.setClickingTogglesState(true);
    snapshots_button.setClickingTogglesState(true);
    edit_button.setClickingTogglesState(true);

    // In multi-app mode the constructor has made neither parameter lists nor edit cells, so there
    // is nothing yet to show a page with.
    if (!multi_app)
        set_page(0);
}

// Initialises a model that has no pages and leaves one with pages untouched, so it can be called
// again without losing a layout.
void CustomLayout::prepare_model(nep_midi::UserLayout& model, bool multi)
{
    const bool phone = nep_app::AppState::m_phone;
    if (model.pages.isEmpty())
        model.init(multi, grid_limit(phone, true), grid_limit(phone, false));
}

CustomLayout::~CustomLayout()
{
    // The live controls go before the model's view of them.
    if (juce::isPositiveAndBelow(current_page, layout.pages.size()))
        layout.pages.getReference(current_page).params.clear();
}

//==============================================================================
juce::StringArray CustomLayout::get_params(nep_midi::MIDIProcessor* midi,
                                           juce::Array<nep_midi::Parameter*>& params)
{
    // Position 0 is "None" in the names and null in `params`; the arrays then grow together, so
    // one position serves both. Without a parameter collection that entry is all there is.
    params.clearQuick();
    juce::StringArray names{ none_text };
    params.add(nullptr);
    auto* collection = midi != nullptr ? midi->get_parameters() : nullptr;
    if (collection == nullptr)
        return names;
    for (int i = 0; i < collection->get_num_params(); ++i)
    {
        auto* p = collection->get_param(i);
        // Refused parameters make list positions drift from parameter indices: if index 3 is the
        // first one refused, index 4 lands at position 4 instead of 5. Convert with `position_of`,
        // not by arithmetic.
        if (p == nullptr || !is_listed(*p))
            continue;
        auto name = p->display_name.replace("\n", " ");
        // A flagged parameter named Cutoff shows as [Cutoff] when both `cc` and `nrpn_ext` are -1.
        if (p->bracket_if_no_cc && p->cc == -1 && p->nrpn_ext == -1)
            name = "[" + name + "]";
        names.add(name);
        params.add(p);
    }
    return names;
}

// Needs the app's names in `app_param_names` beforehand. After an app's first chooser the others
// are left without items, so `fill_items` has to run before a position is selected in them.
void CustomLayout::init_param_combo(MultiCombo& combo, const juce::String& app)
{
    combo.owner = this;
    combo.grid_host = this;
    const auto& names = app_param_names.getReference(app);
    if (app_grid_width.contains(app))
    {
        // The chooser pops up the parameter menu, never its grid: only the first chooser of an
        // app builds and measures one (80 cells); the others take its width, and their items
        // when their cell is first shown (`fill_items`).
        combo.options.auto_width = false;
        combo.options.item_width = app_grid_width[app];
        combo.clear(juce::dontSendNotification);
        return;
    }
    SelectionComponent::Options options;
    juce::ignoreUnused(names);
    combo.init(is_touch_form() ? param_grid_columns_touch : param_grid_columns, param_grid_rows, names,
               options);
    // A measured width of zero or less falls back on the options' own width. Either way an entry
    // is stored, and its presence tells later calls that this app has been measured.
    const int measured = combo.get_grid().measured_width;
    app_grid_width.set(app, measured > 0 ? measured : options.item_width);
}

// Makes the widgets once, for the largest grid, and reuses them for smaller ones. Cell i has the
// same position in each widget array. A later call with the full count present just marks the
// names as new, and in multi-app mode does nothing.
void CustomLayout::create_edit_cells()
{
    const int count = max_cols * max_rows;
    if (param_combos.size() == count)
    {
        // The widgets exist: only the parameter lists are new.
        if (!multi_app)
        {
            // The new generation puts the cells' stamps in `filled` out of date, so `fill_items`
            // loads the new names when a cell is next needed.
            ++names_generation;
            for (auto* combo : param_combos)
                combo->clear(juce::dontSendNotification);
        }
        return;
    }

    for (auto* a : { &app_combos, &param_combos, &display_combos })
        a->clear();
    min_sliders.clear();
    max_sliders.clear();

    for (int i = 0; i < count; ++i)
    {
        const auto n = juce::String(i);
        if (multi_app)
        {
            auto* app = app_combos.add(new MultiCombo("App " + n));
            app->owner = app->grid_host = this;
            app->init(2, 8, app_names, {});
            app->addListener(this);
            addChildComponent(app);
        }

        auto* param = param_combos.add(new MultiCombo("Param " + n));
        if (multi_app)
        {
            // A multi-app cell offers no parameters until `comboBoxChanged` learns which app it
            // belongs to.
            param->init(1, 1, juce::StringArray{ none_text }, {});
            param->setEnabled(false);
        }
        else
            init_param_combo(*param, instance_key);
        param->item_changed_callback = [this, i](int j, const juce::String&) {
            param_chosen(i, j);
            return false;
        };
        // The callbacks capture the cell number and look up the app when they run, so they follow
        // a later change of the cell's app.
        param->custom_menu_provider = [this, i](juce::PopupMenu& menu) {
            auto* params = get_parameters();
            if (params != nullptr)
                params->get_params_as_popup(app_params[app_key(i)], menu);
        };
        // Turns a menu id into a list position: id 1042 searches for the parameter with index 42
        // and returns where it sits. The None id, a list without parameters and an id that matches
        // nothing give 0, the None entry.
        param->custom_result_mapper = [this, i](int id) {
            const auto& list = app_params[app_key(i)];
            if (id == menu_id_none || list.size() < 2)
                return 0;
            for (int k = 1; k < list.size(); ++k)
                if (list[k] != nullptr && list[k]->index == id - menu_id_base)
                    return k;
            return 0;
        };
        addChildComponent(param);

        auto* display = display_combos.add(new MultiCombo("Display " + n));
        display->owner = display->grid_host = this;
        display->init(1, 3, display_texts(), {});
        display->setEnabled(false);
        addChildComponent(display);

        for (auto* s :
             { min_sliders.add(new MySlider("Min " + n)), max_sliders.add(new MySlider("Max " + n)) })
        {
            make_edit_slider(*s);
            s->addListener(this);
            addChildComponent(s);
        }
    }
}

// Loads a chooser's names on demand, so a 6 x 5 page fills 30 lists rather than 96. A cell is
// current when it has items and its stamp equals `names_generation`.
void CustomLayout::fill_items(int cell)
{
    auto* combo = param_combos[cell];
    if (combo == nullptr)
        return;
    // New entries start at -1, which marks a cell as not filled yet.
    filled.resize((size_t) param_combos.size(), -1);
    if (combo->getNumItems() > 0 && filled[(size_t) cell] == names_generation)
        return;
    filled[(size_t) cell] = names_generation;
    // The selection is kept by position, not by name. A chooser that was emptied reports -1 and
    // ends on None, so `set_page` selects the stored parameter after the fill.
    const int selected = combo->getSelectedItemIndex();
    combo->clear(juce::dontSendNotification);
    const auto& names = app_param_names.getReference(app_key(cell));
    // Item ids start at 1 because a JUCE combo box reserves 0 for no selection.
    combo->addItemList(names.isEmpty() ? juce::StringArray{ none_text } : names, 1);
    combo->setSelectedItemIndex(juce::jmax(0, selected), juce::dontSendNotification);
}

// Gives the key into the two parameter maps. In multi-app mode it is the text now in the cell's
// app chooser, so that text has to be set before the cell's parameter is looked up.
juce::String CustomLayout::app_key(int cell)
{
    if (multi_app && app_combos[cell] != nullptr)
        return app_combos[cell]->getText();
    return instance_key;
}

// Resets the cell's display and range to what the chosen parameter suggests. `set_page` therefore
// calls it before it restores the stored display, minimum and maximum; the reverse order would
// lose them.
void CustomLayout::param_chosen(int cell, int j)
{
    const auto& list = app_params[app_key(cell)];
    bool enabled = j != 0;
    auto* p = juce::isPositiveAndBelow(j, list.size()) ? list[j] : nullptr;
    if (p != nullptr)
    {
        const int mode = display_for(p->control_type);
        if (mode >= 0)
            display_combos[cell]->setSelectedItemIndex(mode, juce::sendNotificationAsync);
        else
            enabled = false;
        // The range spans at least one step: a parameter with min 0 and max 0 gets 0 to 1. It is
        // set before the values because a slider limits its value to its range.
        for (auto* s : { min_sliders[cell], max_sliders[cell] })
            s->setRange(p->min, juce::jmax(p->min + 1, p->max), 1.0);
        min_sliders[cell]->setValue(p->min, juce::dontSendNotification);
        max_sliders[cell]->setValue(p->max, juce::dontSendNotification);
    }
    display_combos[cell]->setEnabled(enabled);
    min_sliders[cell]->setEnabled(enabled);
    max_sliders[cell]->setEnabled(enabled);
}

// The search starts at 1 because position 0 is None. A result of -1 means the app does not list
// the parameter, and `set_page` then shows the cell as empty.
int CustomLayout::position_of(const juce::String& app, int param_index)
{
    const auto& list = app_params[app];
    for (int k = 1; k < list.size(); ++k)
        if (list[k] != nullptr && list[k]->index == param_index)
            return k;
    return -1;
}

//==============================================================================
void CustomLayout::set_page(int p)
{
    // An invalid page number is ignored and the current page stays.
    if (!juce::isPositiveAndBelow(p, layout.pages.size()))
        return;
    current_page = p;
    layout.current_page = p;
    auto& page = layout.pages.getReference(p);
    // The stored size is fitted to the device: a 12 x 8 page opens as 4 x 3 on a phone.
    cols = juce::jlimit(2, max_cols, page.cols);
    rows = juce::jlimit(2, max_rows, page.rows);
    cols_combo.setSelectedItemIndex(cols - 2, juce::dontSendNotification);
    rows_combo.setSelectedItemIndex(rows - 2, juce::dontSendNotification);
    half_button.setEnabled(cols > half_columns);

    juce::Array<nep_midi::Parameter*> list;
    const int count = juce::jmin(cols * rows, max_cols * max_rows);
    for (int i = 0; i < count; ++i)
    {
        // A page may hold fewer cells than its grid has places; the rest are read as empty.
        const auto cell = i < page.cells.size() ? page.cells[i] : UserLayout::LayoutEntry{};
        const juce::String app = multi_app ? cell.app : juce::String(instance_key);
        // The notification is synchronous so that, when the text changes, `comboBoxChanged`
        // readies this cell's parameter chooser before the lines below select in it.
        if (multi_app && app_combos[i] != nullptr)
            app_combos[i]->setText(app, juce::sendNotificationSync);
        fill_items(i);
        const int j = cell.is_empty() ? -1 : position_of(app, cell.param);
        if (j < 0)
        {
            // An empty cell still adds an entry, which keeps list positions equal to cell
            // positions. The last loop of this method pairs controls with cells by position.
            list.add(nullptr);
            if (param_combos[i] != nullptr)
                param_combos[i]->setSelectedItemIndex(0, juce::dontSendNotification);
            continue;
        }
        list.add(app_params[app][j]);
        param_combos[i]->setSelectedItemIndex(j, juce::dontSendNotification);
        param_chosen(i, j);
        display_combos[i]->setSelectedItemIndex(juce::jlimit(0, 2, cell.display), juce::dontSendNotification);
        min_sliders[i]->setValue(cell.min, juce::dontSendNotification);
        max_sliders[i]->setValue(cell.max, juce::dontSendNotification);
    }

    set_parameters(list, false, multi_app);
    for (auto* c : m_section_controls)
        if (c != nullptr)
            addChildComponent(c);
    // `rename` reads these pointers when it stores a snapshot of the page's current values.
    page.params = list;
    resized();

    for (int i = 0; i < m_section_controls.size() && i < page.cells.size(); ++i)
        if (auto* s = dynamic_cast<LabelSlider*>(m_section_controls[i]))
        {
            const auto& cell = page.cells.getReference(i);
            s->m_slider.setSliderStyle(cell.display == UserLayout::vertical ? juce::Slider::LinearVertical
                                       : cell.display == UserLayout::horizontal
                                           ? juce::Slider::LinearHorizontal
                                           : juce::Slider::RotaryVerticalDrag);
            // A stored range with equal or reversed ends is skipped, and the control keeps the
            // range it had.
            if (cell.max > cell.min)
                s->m_slider.setRange(cell.min, cell.max, 1.0);
        }
}

// Keeps the minimum at or below the maximum by pushing the other slider: with 20 to 40, moving the
// minimum to 60 moves the maximum to 60 too. The push sends no notification, so it does not come
// back here. Sliders outside the two arrays go to the base section.
void CustomLayout::sliderValueChanged(juce::Slider* s)
{
    const int min_i = min_sliders.indexOf(static_cast<MySlider*>(s));
    if (min_i >= 0)
    {
        if (s->getValue() > max_sliders[min_i]->getValue())
            max_sliders[min_i]->setValue(s->getValue(), juce::dontSendNotification);
        return;
    }
    const int max_i = max_sliders.indexOf(static_cast<MySlider*>(s));
    if (max_i >= 0)
    {
        if (min_sliders[max_i]->getValue() > s->getValue())
            min_sliders[max_i]->setValue(s->getValue(), juce::dontSendNotification);
        return;
    }
    UIComponent_Section::sliderValueChanged(s);
}

void CustomLayout::comboBoxChanged(juce::ComboBox* combo)
{
    const int i = app_combos.indexOf(static_cast<MultiCombo*>(combo));
    if (i < 0)
    {
        UIComponent_Section::comboBoxChanged(combo);
        return;
    }
    auto* param = param_combos[i];
    const auto app = combo->getText();
    // A cell without an app, or with one whose parameters are not known, gets an empty, disabled
    // chooser.
    if (app == UserLayout::no_app || !app_param_names.contains(app))
    {
        param->clear(juce::dontSendNotification);
        param->setEnabled(false);
        return;
    }
    init_param_combo(*param, app);
    // Makes the next line replace the names of the app chosen before. The other cells become
    // outdated as well and refill when they are next needed.
    ++names_generation;
    fill_items(i);
    param->setEnabled(true);
}

//==============================================================================
nep_midi::UserLayout::LayoutEntry CustomLayout::edit_cell(int i)
{
    // Reads a cell back from its widgets, the reverse of `set_page`. It stores the parameter's
    // index rather than its list position, so the cell still finds its parameter after the list
    // changes.
    UserLayout::LayoutEntry cell;
    const auto app = app_key(i);
    const auto& list = app_params[app];
    fill_items(i);
    const int j = param_combos[i] != nullptr ? param_combos[i]->getSelectedItemIndex() : -1;
    auto* p = juce::isPositiveAndBelow(j, list.size()) ? list[j] : nullptr;
    if (multi_app)
        cell.app = app;
    // With None chosen the cell keeps no parameter, but in multi-app mode it does keep its app.
    if (p == nullptr)
        return cell;
    cell.param = p->index;
    cell.display = juce::jmax(0, display_combos[i]->getSelectedItemIndex());
    cell.min = (int) min_sliders[i]->getValue();
    cell.max = (int) max_sliders[i]->getValue();
    return cell;
}

// Writes the cells of the current grid size to the model, then reloads the page so that the live
// controls match what was stored.
void CustomLayout::save_edit()
{
    juce::Array<UserLayout::LayoutEntry> cells;
    for (int i = 0; i < cols * rows && i < param_combos.size(); ++i)
        cells.add(edit_cell(i));
    layout.save_page(current_page, cols, rows, cells);
    set_page(current_page);
    show_page_names();
}

// Leaving edit mode always saves; nothing here discards the edits. The page selector is hidden
// meanwhile because picking a page runs `set_page`, which would overwrite the edit widgets from
// the model.
void CustomLayout::set_edit_mode(bool on)
{
    edit_mode = on;
    edit_button.setToggleState(on, juce::dontSendNotification);
    page_selector.setVisible(!on && num_pages >= 2 && show_pages);
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &cols_combo, &rows_combo, &clear_button, &copy_button, &paste_button, &half_button })
        c->setVisible(on);
    snapshot_selector.setVisible(!on && show_snapshots);
    // With "Back" disabled, the edit button is the way out of editing, and it saves. The row is
    // found as the button's parent; the cast gives null while the button is not in a row.
    if (auto* row = dynamic_cast<Selector_Base*>(edit_button.getParentComponent()))
        row->enable("Back", !on);
    for (auto* b : { &pages_button, &snapshots_button, &config_button })
        b->setEnabled(!on);
    // Overrides the loop above, since a single page leaves nothing to select.
    pages_button.setEnabled(!on && num_pages >= 2);
    half_button.setEnabled(cols > half_columns);
    if (on)
        resized();
    else
        save_edit();
}

void CustomLayout::set_setting(const juce::String& key, bool value)
{
    if (app_state != nullptr)
        app_state->set_setting(key, value, true);
}

void CustomLayout::create_selector(Selector_Base& row, juce::Array<Plain_Button*>, juce::Array<Plain_Button*>,
                                   juce::Array<Plain_Button*>, bool)
{
    // This page is not recorded as the owner, because `selector_pressed` forwards to the owner and
    // would then call itself without end.
    if (row.m_listener != this)
        row_owner = row.m_listener;
    // The flex item added at the end refers to this box, so the box is held by the row and not on
    // the stack.
    auto* box = row.m_flex_boxes.add(new juce::FlexBox());
    // The row reports its buttons' clicks to this page (`selector_pressed`): the page's own
    // listening would take each click twice.
    auto put = [&](MyTextButton& b) {
        b.removeListener(this);
        row.addAndMakeVisible(b);
        box->items.add(juce::FlexItem(b).withFlex(1.0f));
    };
    put(edit_button);
    if (app_state != nullptr && app_state->get_switch("has_control_all") && control_all_allowed)
        put(control_all_button);
    put(pages_button);
    put(snapshots_button);
    if (auto* app = get_app(); app != nullptr && app->is_ext_app())
        put(config_button);
    control_all_button.setClickingTogglesState(false);
    config_button.setClickingTogglesState(false);
    pages_button.setToggleState(show_pages, juce::dontSendNotification);
    snapshots_button.setToggleState(show_snapshots, juce::dontSendNotification);
    pages_button.setEnabled(num_pages >= 2);
    row.add(juce::FlexItem(*box).withFlex(2.0f), 0, juce::Colours::transparentBlack);
}

void CustomLayout::selector_pressed(juce::Button* b)
{
    // The row also holds the window's buttons ("Back" among them): the window hears them first and
    // leaves the page's own alone.
    if (row_owner != nullptr)
        row_owner->selector_pressed(b);
    // `edit_mode` decides the direction, not the button's own state; `set_edit_mode` then makes
    // the button match.
    if (b == &edit_button)
        set_edit_mode(!edit_mode);
    else if (b == &pages_button)
    {
        show_pages = pages_button.getToggleState();
        page_selector.setVisible(show_pages && !edit_mode && num_pages >= 2);
        resized();
        set_setting(show_pages_key, show_pages);
    }
    else if (b == &snapshots_button)
    {
        show_snapshots = snapshots_button.getToggleState();
        snapshot_selector.setVisible(show_snapshots && !edit_mode);
        resized();
        set_setting(show_snapshots_key, show_snapshots);
    }
    else if (b == &config_button)
        listeners.call([](Listener& l) { l.config_pressed(); });
}

void CustomLayout::buttonClicked(juce::Button* b)
{
    // A dialog's answer can arrive after this component is gone. The pointer then reads null and
    // the answer is dropped.
    juce::Component::SafePointer<CustomLayout> safe(this);
    if (b == &clear_button)
        nep_app::Dialogs::get().ask(nep_app::Dialogs::Icon::question, "Clear User Layout",
                                    "This will clear this layout - this operation cannot be undone",
                                    { "Ok", "Cancel" }, [safe](int r) {
                                        if (safe != nullptr && r == 0)
                                            safe->clear_page();
                                    });
    else if (b == &copy_button)
    {
        // With no current page (-1) the model's own current page is taken. The copy comes from the
        // model, so edits still held in the widgets are not in it.
        const int p = current_page == -1 ? layout.current_page : current_page;
        if (juce::isPositiveAndBelow(p, layout.pages.size()))
        {
            paste_buffer = layout.pages[p];
            paste_button.setEnabled(true);
        }
    }
    else if (b == &paste_button)
        nep_app::Dialogs::get().ask(nep_app::Dialogs::Icon::question, "Paste User Layout",
                                    "This will overwrite this layout with the paste buffer - this operation "
                                    "cannot be undone",
                                    { "Ok", "Cancel" }, [safe](int r) {
                                        if (safe != nullptr && r == 0)
                                            safe->paste_page();
                                    });
    else if (b == &edit_button || b == &pages_button || b == &snapshots_button || b == &config_button ||
             b == &control_all_button)
        selector_pressed(b);
    else
        UIComponent_Section::buttonClicked(b);
}

// Empties the cells in the model at once but leaves the page's name, size and snapshots. Cells are
// added for the largest grid, so a page enlarged later finds empty ones.
void CustomLayout::clear_page()
{
    if (!juce::isPositiveAndBelow(current_page, layout.pages.size()))
        return;
    auto& page = layout.pages.getReference(current_page);
    page.cells.clearQuick();
    for (int i = 0; i < max_cols * max_rows; ++i)
        page.cells.add({});
    set_page(current_page);
    show_page_names();
}

void CustomLayout::paste_page()
{
    if (!juce::isPositiveAndBelow(current_page, layout.pages.size()))
        return;
    // The whole page is replaced, name and snapshots included, which is why both selectors are
    // refilled below. `set_page` then puts this page's own list in place of the pasted `params`.
    layout.pages.getReference(current_page) = paste_buffer;
    set_page(current_page);
    show_page_names();
    refill_shown_snapshots();
}

//==============================================================================
void CustomLayout::refill_selector(bool pages)
{
    auto& grid = pages ? page_selector : snapshot_selector;
    // Read before the items are replaced, so that the same position can be selected again
    // afterwards.
    const int selected = grid.get_selected_index();
    grid.set_items(layout.set_names(pages, true), false, false, {});
    grid.set_selected_item_index(selected, false);
}

void CustomLayout::show_page_names()
{
    // A page that gained or lost its cells changes its brackets.
    const int selected = page_selector.get_selected_index();
    page_selector.set_items(layout.set_names(true, false), false, false, {});
    page_selector.set_selected_item_index(selected, false);
}

void CustomLayout::refill_shown_snapshots()
{
    snapshot_selector.set_items(layout.set_names(false, false), false, false, {});
    // The former selection belonged to the snapshots shown before, so none is marked now.
    snapshot_selector.set_selected_item_index(-1, false);
}

void CustomLayout::selection_clicked(juce::Component* grid, int index, const juce::String&, int modifiers)
{
    const bool shift = (modifiers & juce::ModifierKeys::shiftModifier) != 0;
    const bool desktop = !is_touch_form();
    if (grid == &page_selector)
    {
        // The page is set before any rename because `rename` works on `current_page`: a
        // shift-click thus renames the page that was clicked.
        set_page(index);
        refill_shown_snapshots();
        if (desktop && shift)
            rename(false);
    }
    else if (grid == &snapshot_selector && desktop)
    {
        if (shift)
            rename(true);
        else
        {
            layout.load_snapshot(index);
            rename_index = index;
        }
    }
}

void CustomLayout::selection_released(juce::Component* grid, int index, const juce::String&)
{
    // Touch forms load a snapshot on release and desktop forms on click. The two conditions
    // exclude each other, so one gesture does not load it twice.
    if (grid == &snapshot_selector && is_touch_form())
    {
        layout.load_snapshot(index);
        rename_index = index;
    }
}

bool CustomLayout::long_press_clicked(juce::Component* c)
{
    // The parent tells a snapshot's button from a page's; anything else, null included, leads to
    // renaming the page.
    rename(c != nullptr && c->getParentComponent() == &snapshot_selector);
    return true;
}

void CustomLayout::rename(bool snapshot)
{
    if (!juce::isPositiveAndBelow(current_page, layout.pages.size()))
        return;
    auto& page = layout.pages.getReference(current_page);
    juce::String name;
    if (snapshot)
    {
        // The target is the selected snapshot, so it must be selected before this runs; with no
        // selection (-1) the method returns without a dialog.
        rename_index = snapshot_selector.get_selected_index();
        if (!juce::isPositiveAndBelow(rename_index, page.snapshots.size()))
            return;
        name = page.snapshots[rename_index]->name;
    }
    else
        name = page.name;

    // Button index to result: the first button is 1 (Store, Ok), Cancel 0, Clear 2.
    const juce::StringArray buttons =
        snapshot ? juce::StringArray{ "Store", "Cancel", "Clear" } : juce::StringArray{ "Ok", "Cancel" };
    juce::Component::SafePointer<CustomLayout> safe(this);
    // Copied now because the page and `rename_index` may change before the dialog is answered.
    const int page_index = current_page, s = rename_index;
    nep_app::Dialogs::get().ask_text(
        snapshot ? "Snapshot" : "User Layout",
        snapshot ? "Please enter snapshot name" : "Please enter page name", { { "name", name, {} } }, buttons,
        [safe, snapshot, page_index, s](int button, juce::StringArray texts) {
            if (safe == nullptr || !juce::isPositiveAndBelow(page_index, safe->layout.pages.size()))
                return;
            const int result = button == 0 ? 1 : button == 2 ? 2 : 0;
            if (result == 0)
                return;
            auto& model = safe->layout;
            auto& pg = model.pages.getReference(page_index);
            const auto text = texts[0];
            if (!snapshot)
            {
                pg.name = text;
                safe->refill_selector(true);
                return;
            }
            auto* snap = pg.snapshots[s];
            if (snap == nullptr)
                return;
            // Store and Clear both start from an empty map. Store then records the page's present
            // parameters, so values of parameters no longer on the page vanish; Clear leaves no
            // values and restores the default name.
            snap->values.clear();
            if (result == 1)
            {
                snap->name = text;
                for (auto* p : pg.params)
                    if (p != nullptr)
                        snap->values[UserLayout::snapshot_key(model.app_name_of(*p), p->index)] =
                            p->get_current_val();
            }
            else
                snap->name = UserLayout::default_snapshot_name(s);
            model.store_snapshots();
            safe->refill_selector(false);
        });
}

void CustomLayout::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // The list refreshed here is the one under `instance_key`, which multi-app mode does not use.
    if (multi_app)
        return;
    juce::Array<nep_midi::Parameter*> list;
    auto names = get_params(get_midi_proc(), list);
    // Compares the parameter pointers and their order, so it must run before the old list is
    // replaced. If they differ, `create_edit_cells` marks the choosers for refilling; the page is
    // set again in either case.
    const bool same = list == app_params[instance_key];
    app_params.set(instance_key, list);
    app_param_names.set(instance_key, names);
    if (!same)
        create_edit_cells();
    set_page(current_page);
}
} // namespace nep_gui
