// The motion page's slot editor: slots, targets, the bar row, Smooth and Global.
#include "gui/perform/MotionLanes.h"

#include "app/AppState.h"

namespace nep_gui
{
namespace
{
// Edits the motion slots: makes one current, shows its values as bars in the range of its target
// and writes changes back into it. set_up builds the slots, set_params supplies the targets, and
// each then selects a slot so that the bars match. Bar and step-flag edits go from the bar row
// into the flags or slot values and on to the parent component, while target, smoothing and
// slot-enable changes go to the registered listeners.
constexpr int toggle_height = 30;
constexpr int slot_column_width = 100;
constexpr int enable_column_width = 40;
constexpr const char* smooth_tip = "Toggle smoothed data view";
constexpr const char* global_tip =
    "Switch between global motion step edit enable and slot motion step edit enable";

} // namespace

// An empty flag list switches every step on, so 16 steps get 16 true flags. A list that is not
// empty is taken at its own length.
void MultiSliderBank::Data::set_vals(const std::vector<int>& new_values, const std::vector<bool>& new_flags)
{
    values = new_values;
    flags = new_flags.empty() ? std::vector<bool>((size_t) juce::jmax(0, num_steps), true) : new_flags;
}

MultiSliderBank::MultiSliderBank(nep_app::AudioApp_Interface* app, std::vector<bool>* shared)
    : UIComponent_Base(app, "MultiSliderBank"), sliders(shared), shared_step_flags(shared)
{
    setName("MultiSliderBank");
    banks.setName("Banks");
    enable_banks.setName("EnableBanks");
    params.setName("Params");
    enable_steps.setName("EnableSteps");
    smooth.setClickingTogglesState(true);
    global.setClickingTogglesState(true);
    smooth.setTooltip(smooth_tip);
    global.setTooltip(global_tip);
    addAndMakeVisible(sliders);
    sliders.listeners.add(this);
    for (auto* c :
         std::initializer_list<juce::Component*>{ &banks, &enable_banks, &enable_steps, &smooth, &global })
        addChildComponent(c);
    smooth.addListener(this);
    global.addListener(this);
    addChildComponent(params);
    params.listener = this;
    // Embedded grids report their clicks.
    for (auto* grid : { &banks, &enable_banks, &params, &enable_steps, &sliders.enable_row })
        grid->inactive = false;
}

MultiSliderBank::~MultiSliderBank()
{
    sliders.listeners.remove(this);
}

// Discards the slot data and rebuilds it: slots start on, smoothed, with zero values and target 0.
// The form and switches are stored first because the grids, select_slot and the layout read them.
void MultiSliderBank::set_up(const Motion_Options& o, bool touch_form)
{
    options = o;
    touch = touch_form;
    slot_enabling = o.slot_enabling;
    smoothing = o.smoothing;
    global_step_enabling = o.global_step_enabling;
    step_enabling = o.step_enabling;
    const int steps = juce::jmax(0, o.num_sliders);
    // At least one sub-step, so that each step has a stored value: 16 steps of 4 sub-steps give 64
    // values, and 0 sub-steps count as 1, giving 16.
    const int subs = juce::jmax(1, o.values_per_slider);

    data.clear();
    for (int i = 0; i < o.num_banks; ++i)
    {
        Data d;
        d.index = i;
        d.num_steps = steps;
        d.sub_steps = subs;
        d.values.assign((size_t) (steps * subs), 0);
        data.push_back(std::move(d));
    }
    if (shared_step_flags != nullptr)
        shared_step_flags->assign((size_t) steps, true);

    auto grid = lane_rules::grid_options(touch, false);
    lane_rules::place_cells(grid, o.num_banks, touch);
    grid.long_press_listener = &long_press;
    banks.init(lane_rules::repeated({}, o.num_banks), grid);
    banks.listener = this;
    banks.setVisible(true);
    // A slot cell reads "Select" while Shift is held: Shift-click opens the targets.
    for (int i = 0; i < banks.get_cell_count(); ++i)
        if (auto* cell = banks.get_cell(i))
        {
            cell->modifier_texts[MyLabel::shift] = "Select";
            cell->modifier_colours[MyLabel::shift] = juce::Colours::transparentBlack;
        }

    auto on_grid = lane_rules::grid_options(touch, true);
    lane_rules::place_cells(on_grid, o.num_banks, touch);
    enable_banks.init(lane_rules::repeated("On", slot_enabling ? o.num_banks : 0), on_grid);
    enable_banks.listener = this;
    enable_banks.setVisible(slot_enabling);

    lane_rules::init_toggle_row(enable_steps, "On", steps, touch);
    enable_steps.setVisible(global_step_enabling);
    smooth.setVisible(smoothing);
    global.setVisible(global_step_enabling && step_enabling);
    // select_slot updates this button only where smoothing is offered. Elsewhere it keeps this
    // state, and slider_updated then maps a bar to its step's first value.
    smooth.setToggleState(true, juce::dontSendNotification);

    sliders.show_enable_row = step_enabling;
    lane_rules::init_toggle_row(sliders.enable_row, "On", steps, touch);
    sliders.enable_row.listener = &sliders;
    sliders.enable_row.setVisible(step_enabling);
    sliders.panel.background_colour = o.background_colour;
    sliders.panel.bar_colour = o.bar_colour;
    sliders.panel.highlight_colour = o.highlight_colour;
    // Holds only until a slot is selected; select_slot replaces it with the target's range.
    sliders.panel.maximum = o.max_value;
    sliders.panel.value_range = o.max_value;
    sliders.set_num_sliders(steps);

    current = 0;
    update_bank_names();
    if (!data.empty())
        select_slot(0, false);
    resized();
}

// Slots keep their target index, so a new list can change what it means. The current slot is
// selected again because its range, 0 to 127 while the list had no such entry, may now differ.
void MultiSliderBank::set_params(const juce::Array<Parameter>& list)
{
    param_list = list;
    juce::StringArray names;
    for (auto& p : list)
        names.add(p.name);
    auto o = lane_rules::grid_options(touch, false);
    lane_rules::place_param_cells(o, names.size(), touch);
    params.init(names, o);
    params.listener = this;
    resized();
    update_bank_names();
    if (!data.empty())
        select_slot(current, false);
}

// A target index outside the list gives an empty cell. The enable grid is left alone without slot
// switches, since set_up then gave it no cells.
void MultiSliderBank::update_bank_names()
{
    juce::StringArray names;
    std::vector<bool> on;
    for (auto& d : data)
    {
        names.add(juce::isPositiveAndBelow(d.parameter, param_list.size()) ? param_list[d.parameter].name
                                                                           : juce::String());
        on.push_back(d.on);
    }
    banks.set_items(names, false, true, {});
    if (slot_enabling)
        enable_banks.set_selected(on);
}

MultiSliderBank::Data* MultiSliderBank::current_slot()
{
    return juce::isPositiveAndBelow(current, (int) data.size()) ? &data[(size_t) current] : nullptr;
}

lane_rules::Target_Range MultiSliderBank::range_of(int parameter) const
{
    if (!juce::isPositiveAndBelow(parameter, param_list.size()))
        return {};
    const auto& p = param_list.getReference(parameter);
    return { p.minimum, p.maximum, p.midi_minimum };
}

// One bar per step while smoothed or where smoothing is not offered, otherwise one per sub-step:
// 16 steps of 4 give 16 or 64 bars.
int MultiSliderBank::bars_for(const Data& slot) const
{
    return slot.smooth || !smoothing ? slot.num_steps : slot.num_steps * slot.sub_steps;
}

void MultiSliderBank::update_multi_slider()
{
    auto* slot = current_slot();
    if (slot == nullptr)
        return;
    std::vector<int> shown;
    if (slot->smooth)
    {
        // Takes each step's first value: with 4 sub-steps these are values 0, 4, 8 and so on. The
        // minimum stride of 1 keeps the loop moving for a slot with 0 sub-steps.
        for (size_t i = 0; i < slot->values.size(); i += (size_t) juce::jmax(1, slot->sub_steps))
            shown.push_back(slot->values[i]);
    }
    else
        shown = slot->values;
    sliders.set_vals(shown, slot->flags, true);
    sliders.enable_row.show_selection(false, false); // the bar row leaves its cells' colours as they were
}

// Loads a slot into the bar row, the target's range before the values that depend on it. An index
// outside the slots is ignored. The editor's listeners are not told, so a caller that changed data
// must report it itself.
void MultiSliderBank::select_slot(int slot_index, bool shift)
{
    if (!juce::isPositiveAndBelow(slot_index, (int) data.size()))
        return;
    current = slot_index;
    auto& slot = data[(size_t) slot_index];
    const auto range = range_of(slot.parameter);
    auto& panel = sliders.panel;
    panel.minimum = range.minimum;
    panel.maximum = range.maximum;
    panel.output_offset = range.midi_minimum;
    panel.value_range = range.maximum - range.minimum;
    // A target of -64 to 63 spans 127 and has its centre at 0; one of 0 to 127 is not bipolar and
    // gets -1.
    const bool bipolar = lane_rules::is_bipolar(range.minimum, range.maximum);
    panel.bipolar_centre = bipolar ? 0 : -1;
    if (bipolar)
        panel.calc_internal_vals(true);
    update_multi_slider();
    if (smoothing)
    {
        // The bar count can differ between slots, so it is set here and the values are sent again
        // for the new count.
        sliders.set_num_sliders(bars_for(slot));
        update_multi_slider();
        smooth.setToggleState(slot.smooth, juce::dontSendNotification);
    }
    banks.set_selected_item_index(slot_index, false);
    show_params(shift);
}

void MultiSliderBank::show_params(bool show)
{
    if (!show)
        params.setVisible(false);
    else if (auto* slot = current_slot())
        lane_rules::open_target_grid(params, banks, *this, touch, slot->parameter);
}

bool MultiSliderBank::long_press_clicked(juce::Component*)
{
    show_params(true);
    return true;
}

void MultiSliderBank::mark_edited()
{
    lane_files::mark_patch_edited(get_app());
}

// Moves the current slot to another target, rescaling its values and switching all its steps back
// on. The grid closes in every case, but a negative index or the target already in use changes
// nothing and marks no edit.
void MultiSliderBank::choose_param(int index)
{
    params.setVisible(false);
    auto* slot = current_slot();
    if (slot == nullptr || index < 0 || index == slot->parameter)
        return;
    mark_edited();
    // Both ranges are read before the slot's target changes; afterwards the old range could no
    // longer be found from the slot.
    const auto from = range_of(slot->parameter);
    const auto to = range_of(index);
    auto values = slot->values;
    for (auto& v : values)
        v = lane_rules::retarget(v, from, to);
    slot->set_vals(values, {});
    slot->parameter = index;
    select_slot(current, false);
    update_bank_names();
    listeners.call([index](Listener& l) { l.parameter_changed(index); });
}

void MultiSliderBank::selection_clicked(juce::Component* grid, int index, const juce::String&, int modifiers)
{
    if (grid == &banks)
    {
        if (juce::isPositiveAndBelow(index, (int) data.size()))
            select_slot(index, (modifiers & juce::ModifierKeys::shiftModifier) != 0);
    }
    else if (grid == &params)
        choose_param(index);
    else if (grid == &enable_banks && juce::isPositiveAndBelow(index, (int) data.size()))
    {
        data[(size_t) index].on = index < enable_banks.item_flags.size() && enable_banks.item_flags[index];
        listeners.call([index](Listener& l) { l.enable_state_changed(index); });
        mark_edited();
    }
}

// Stores a bar edit in the current slot. While smoothed, only the step's first value is written:
// bar 3 with 4 sub-steps goes to value 12, and the other sub-steps keep their old numbers until
// smoothing is switched off. An index past the values is dropped, though the parent is still told.
void MultiSliderBank::slider_updated(MultiSlider* row, int bar, int value)
{
    auto* slot = current_slot();
    if (slot == nullptr)
        return;
    const auto at = (size_t) (smooth.getToggleState() ? bar * slot->sub_steps : bar);
    if (at < slot->values.size())
        slot->values[at] = value;
    // Editing a slot that is off switches it on, and its enable cell must follow.
    if (slot_enabling && !slot->on)
    {
        slot->on = true;
        update_bank_names();
    }
    if (auto* parent = dynamic_cast<MultiSlider::Listener*>(getParentComponent()))
        parent->slider_updated(row, bar, value);
}

void MultiSliderBank::enabled_changed(MultiSlider* row, bool is_global, int index, bool on)
{
    auto* slot = current_slot();
    auto* flags = sliders.global_enable_mode ? shared_step_flags : slot != nullptr ? &slot->flags : nullptr;
    if (flags != nullptr && index >= 0)
    {
        // A slot whose steps were never switched has them all on.
        const auto steps = (size_t) juce::jmax(index + 1, slot != nullptr ? slot->num_steps : 0);
        // Switching step 3 of 16 on an empty list first makes 16 true flags, then sets number 3;
        // without the resize the write would fall outside the list.
        if (flags->size() < steps)
            flags->resize(steps, true);
        (*flags)[(size_t) index] = on;
    }
    if (auto* parent = dynamic_cast<MultiSlider::Listener*>(getParentComponent()))
        parent->enabled_changed(row, is_global, index, on);
}

// Switching smoothing off overwrites data: with 4 sub-steps, 10, 20, 30, 40 become 10, 10, 10, 10.
// Switching it on leaves the stored values alone and shows fewer bars. The bar count is set before
// the values are shown.
void MultiSliderBank::set_smooth(bool on)
{
    auto* slot = current_slot();
    if (slot == nullptr || on == slot->smooth)
        return;
    slot->smooth = on;
    if (!on)
    {
        // Every sub-step takes its step's first value.
        const auto k = (size_t) juce::jmax(1, slot->sub_steps);
        for (size_t s = 0; s + k <= slot->values.size(); s += k)
            for (size_t j = 1; j < k; ++j)
                slot->values[s + j] = slot->values[s];
    }
    sliders.set_num_sliders(on ? slot->num_steps : slot->num_steps * slot->sub_steps);
    update_multi_slider();
    listeners.call([on](Listener& l) { l.smooth_state_changed(on); });
}

void MultiSliderBank::show_enable_row()
{
    if (sliders.global_enable_mode && shared_step_flags != nullptr)
        sliders.set_enabled(*shared_step_flags);
    else
        sliders.set_enabled(sliders.own_enable_flags);
    sliders.enable_row.show_selection(false, false);
}

void MultiSliderBank::buttonClicked(juce::Button* b)
{
    if (b == &smooth)
        set_smooth(smooth.getToggleState());
    else if (b == &global)
    {
        // From here on enabled_changed writes to the other set of flags, so the row must be
        // reloaded to show that set.
        sliders.global_enable_mode = global.getToggleState();
        show_enable_row();
    }
}

// Desktop places the slot and enable columns left of the bars; the touch form places them as two
// lines above. Nested flex boxes are held by reference, so they must stay alive until
// performLayout has run.
void MultiSliderBank::resized()
{
    const auto area = getLocalBounds();
    if (!touch)
    {
        juce::FlexBox row, slots, enables;
        slots.flexDirection = enables.flexDirection = juce::FlexBox::Direction::column;
        if (smoothing)
            slots.items.add(juce::FlexItem(smooth)
                                .withFlex(1.0f)
                                .withMaxHeight((float) toggle_height)
                                .withMargin({ 0, (float) lane_rules::gap, (float) lane_rules::gap, 0 }));
        slots.items.add(
            juce::FlexItem(banks).withFlex(1.0f).withMargin({ 0, (float) lane_rules::gap, 0, 0 }));
        row.items.add(juce::FlexItem(slots)
                          .withFlex(1.0f)
                          .withMaxWidth((float) slot_column_width)
                          .withMargin({ 0, (float) lane_rules::gap, 0, 0 }));
        if (slot_enabling)
        {
            // Wider than 40 pixels where "Global" would not fit.
            float column = (float) enable_column_width;
            // A best width of 52 gives a column of 57; one of 30 keeps the column at 40.
            if (global_step_enabling)
                column = juce::jmax(column,
                                    (float) (global.getBestWidthForHeight(toggle_height) + lane_rules::gap));
            if (global_step_enabling)
                enables.items.add(
                    juce::FlexItem(global)
                        .withFlex(1.0f)
                        .withMaxHeight((float) toggle_height)
                        .withMargin({ 0, (float) lane_rules::gap, (float) lane_rules::gap, 0 }));
            enables.items.add(juce::FlexItem(enable_banks).withFlex(1.0f));
            row.items.add(juce::FlexItem(enables).withFlex(1.0f).withMaxWidth(column).withMargin(
                { 0, (float) lane_rules::gap, 0, 0 }));
        }
        row.items.add(juce::FlexItem(sliders).withFlex(1.0f));
        row.performLayout(area);
    }
    else
    {
        juce::FlexBox column, first, second;
        column.flexDirection = juce::FlexBox::Direction::column;
        const auto toggle_item = [](juce::Component& c) {
            return juce::FlexItem(c)
                .withFlex(1.0f)
                .withMaxWidth((float) slot_column_width)
                .withMargin({ 0, (float) lane_rules::gap, 0, 0 });
        };
        if (smoothing)
            first.items.add(toggle_item(smooth));
        first.items.add(juce::FlexItem(banks).withFlex(1.0f));
        if (global_step_enabling)
            second.items.add(toggle_item(global));
        if (slot_enabling)
            second.items.add(juce::FlexItem(enable_banks).withFlex(1.0f));
        for (auto* line : { &first, &second })
            column.items.add(juce::FlexItem(*line)
                                 .withFlex(1.0f)
                                 .withHeight((float) toggle_height)
                                 .withMargin({ 0, 0, (float) lane_rules::gap, 0 }));
        column.items.add(juce::FlexItem(sliders).withFlex(1.0f));
        column.performLayout(area);
    }
}
} // namespace nep_gui
