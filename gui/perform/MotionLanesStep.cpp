// The step sequencer's track editor (one row per lane) and sequence editor (track grid,
// step grids, sequence-wide controls).
#include "gui/perform/MotionLanes.h"

#include <cmath>

namespace nep_gui
{
namespace
{
/** The lane kinds that have a control. */
enum Lane_Kind
{
    // Matches the number in a lane's kind field. A kind with no entry here, such as 1, gets no
    // control when the lanes are built.
    toggle_lane = 0,
    note_lane = 2,
    bar_lane = 3
};

constexpr int bar_maximum = 127;
constexpr int first_note = 36;
constexpr int note_box_width = 60;
constexpr int note_box_height = 30;

/** The flags a toggle grid shows for a row of booleans. */
std::vector<bool> first_n(const std::vector<bool>& flags, int n)
{
    // The jmax keeps a negative n from becoming a huge size_t. Cells beyond the end of flags stay
    // false and surplus flags are dropped, so {true} with n = 3 gives true, false, false.
    std::vector<bool> shown((size_t) juce::jmax(0, n), false);
    for (size_t i = 0; i < shown.size() && i < flags.size(); ++i)
        shown[i] = flags[i];
    return shown;
}

// Reads a cell's state straight from the grid; an index outside its flags counts as off.
bool state_of(const SelectionComponent& grid, int index)
{
    return juce::isPositiveAndBelow(index, grid.item_flags.size()) && grid.item_flags[index];
}
} // namespace

//==============================================================================================
// Track editor.

MultiStep::MultiStep(nep_app::AudioApp_Interface* app, MultiStepBank& o)
    : UIComponent_Base(app, "MultiStep"), owner(o)
{
    setName("MultiStep");
}

// Detaches the look-and-feels first, because JUCE requires that no component still uses a
// LookAndFeel when it is deleted. This way the destruction order of the members does not matter.
MultiStep::~MultiStep()
{
    for (auto* s : step_sliders)
        s->setLookAndFeel(nullptr);
}

// Turns any step field into an int, with flags as 0 or 1, so that toggles, bars and note sliders
// can share one path. An unlisted field reads as 0.
int MultiStep::field_of(const nep_midi::SynthSeqData::Track::Step& step, LaneData field)
{
    switch (field)
    {
    case LaneData::note:
        return step.note;
    case LaneData::velocity:
        return step.velocity;
    case LaneData::gate:
        return step.gate;
    case LaneData::second_flag:
        return step.second_flag ? 1 : 0;
    case LaneData::trigger:
        return step.trigger ? 1 : 0;
    }
    return 0;
}

// The inverse of field_of. Only exactly 1 sets a flag; any other value, 2 included, clears it. An
// unlisted field leaves the step untouched.
void MultiStep::write_field(nep_midi::SynthSeqData::Track::Step& step, LaneData field, int value)
{
    switch (field)
    {
    case LaneData::note:
        step.note = value;
        break;
    case LaneData::velocity:
        step.velocity = value;
        break;
    case LaneData::gate:
        step.gate = value;
        break;
    case LaneData::second_flag:
        step.second_flag = value == 1;
        break;
    case LaneData::trigger:
        step.trigger = value == 1;
        break;
    }
}

// Rebuilds each control from the options, so earlier pointers into the lane controls are invalid
// afterwards. The new controls hold placeholder values until update_ui is called with a track.
void MultiStep::set_up(const Seq_Options& o, bool touch_form)
{
    options = o;
    touch = touch_form;
    // Must run before note_lafs is cleared, for the same reason as in the destructor.
    for (auto* s : step_sliders)
        s->setLookAndFeel(nullptr);
    step_sliders.clear();
    lane_controls.clear();
    lane_indices.clear();
    note_lafs.clear();
    value_labels.clear();

    // A negative step count is treated as zero, giving lanes without steps rather than a bad size.
    const int steps = juce::jmax(0, o.num_steps);
    const auto colours = lane_rules::text_lane_colours();
    for (int i = 0; i < o.lanes.size(); ++i)
    {
        const auto lane = o.get_lane(i);
        const auto name = "Lane " + juce::String(i);
        std::unique_ptr<juce::Component> c;
        if (lane.kind == toggle_lane)
        {
            auto grid = std::make_unique<SelectionComponent>();
            grid->setName(name);
            lane_rules::init_toggle_row(*grid, lane.name, steps, touch);
            // Clicks arrive in selection_clicked, which finds the lane again from the grid's
            // pointer.
            grid->listener = this;
            grid->inactive = false;
            grid->selected_colour = colours[0];
            grid->page_button_colour = colours[1];
            grid->normal_colour = colours[2];
            c = std::move(grid);
        }
        else if (lane.kind == note_lane)
        {
            auto row = std::make_unique<StepContainer>(name);
            // Sliders are added in step order because their child position in the row later serves
            // as the step number, in both update_ui and sliderValueChanged.
            for (int s = 0; s < steps; ++s)
            {
                auto* slider = new NoteSlider(name, o.octave_offset);
                // Each slider has its own look-and-feel, built with the step number. note_lafs
                // keeps it so that it can outlive the slider's use of it.
                slider->setLookAndFeel(note_lafs.add(new NoteSliderLAF(*slider, s)));
                slider->setRange((double) o.note_min, (double) o.note_max, 1.0);
                slider->setSliderStyle(juce::Slider::IncDecButtons);
                slider->setIncDecButtonsMode(juce::Slider::incDecButtonsDraggable_Vertical);
                slider->setTextBoxStyle(juce::Slider::TextBoxAbove, false, note_box_width, note_box_height);
                slider->setColour(juce::Slider::textBoxTextColourId, juce::Colours::white);
                slider->setColour(juce::Slider::textBoxBackgroundColourId, juce::Colours::black);
                // JUCE constrains this start value to the range set above, so with note_min = 48
                // the slider starts at 48, not 36. The listener is added afterwards, so none of
                // this preparation is taken for an edit.
                slider->setValue((double) first_note, juce::dontSendNotification);
                slider->addListener(this);
                row->addAndMakeVisible(slider);
                step_sliders.add(slider);
            }
            c = std::move(row);
        }
        else if (lane.kind == bar_lane)
        {
            auto bars = std::make_unique<MultiSlider>(nullptr);
            bars->setName(name);
            bars->set_num_sliders(steps);
            bars->panel.minimum = 0;
            bars->panel.maximum = bar_maximum;
            bars->panel.value_range = bar_maximum;
            bars->panel.bipolar_centre = -1;
            bars->panel.calc_internal_vals(false);
            // Bar edits come back through slider_updated.
            bars->listeners.add(this);
            c = std::move(bars);
        }
        else
            continue; // no control; the next lanes keep their own numbers
        // Has to come before the release below, which empties c.
        addAndMakeVisible(*c);
        lane_controls.add(c.release());
        // Grows in step with lane_controls, so equal positions belong together. With lane kinds 0,
        // 1 and 3 the middle lane is skipped and this holds {0, 2}: the second control belongs to
        // lane 2.
        lane_indices.add(i);
    }

    for (int s = 0; s < steps; ++s)
    {
        auto* label = value_labels.add(new MyLabel("Val" + juce::String(s), nullptr));
        label->setText("0", juce::dontSendNotification);
        label->setJustificationType(juce::Justification::centred);
        // Editing starts on a single or double click; the third argument makes loss of focus
        // discard the typed text, so it has to be confirmed with return.
        label->setEditable(true, true, true);
        label->addListener(this);
        addAndMakeVisible(label);
    }
    // JUCE calls resized only when the bounds change, so without this call the new children would
    // have no position after a rebuild at the same size.
    resized();
}

// Translates a control into its lane number in the options, which differs from its position once a
// lane has been skipped. Gives -1 for a component that is not a lane control.
int MultiStep::lane_of(const juce::Component* control) const
{
    const int i = lane_controls.indexOf(control);
    return i >= 0 ? lane_indices[i] : -1;
}

// Shows a track and keeps the pointer, not a copy: later edits are written through it, so the
// track must stay alive while it is shown. With a null track, each step shows 0.
void MultiStep::update_ui(Track* new_track)
{
    track = new_track;
    const int steps = juce::jmax(0, options.num_steps);
    for (int c = 0; c < lane_controls.size(); ++c)
    {
        const auto lane = options.get_lane(lane_indices[c]);
        const auto field = (LaneData) lane.field;
        std::vector<int> values((size_t) steps, 0);
        // Steps the track does not have keep the 0 set above, so a short track still fills the
        // whole row.
        for (int s = 0; s < steps; ++s)
            if (const auto* step = track != nullptr ? track->get_step(s) : nullptr)
                values[(size_t) s] = field_of(*step, field);

        auto* control = lane_controls[c];
        // The control's own type decides how it is filled. Whatever is neither a toggle grid nor a
        // bar row is a note row, whose children are the step sliders. Those are set without
        // notification, or the refresh would return as edits.
        if (auto* grid = dynamic_cast<SelectionComponent*>(control))
        {
            std::vector<bool> on;
            for (int v : values)
                on.push_back(v == 1);
            grid->set_selected(on);
            grid->repaint();
        }
        else if (auto* bars = dynamic_cast<MultiSlider*>(control))
            bars->set_vals(values, {}, false);
        else
            for (int s = 0; s < control->getNumChildComponents() && s < steps; ++s)
                if (auto* slider = dynamic_cast<juce::Slider*>(control->getChildComponent(s)))
                    slider->setValue((double) values[(size_t) s], juce::dontSendNotification);
    }
}

// Redraws a single step with a value that set_data_val has not stored yet, which is why it cannot
// simply reread the track. The lane must have a control.
void MultiStep::show_step(int lane, int step, int value)
{
    auto* control = lane_controls[lane_indices.indexOf(lane)];
    if (auto* bars = dynamic_cast<MultiSlider*>(control))
        bars->show_bar(step, value);
    else if (auto* grid = dynamic_cast<SelectionComponent*>(control))
    {
        // An empty source makes first_n return all-false flags of the grid's size. The loop then
        // copies the shown state and replaces only the given step, since set_selected takes the
        // whole row.
        auto flags = first_n({}, grid->item_flags.size());
        for (int i = 0; i < grid->item_flags.size(); ++i)
            flags[(size_t) i] = i == step ? value == 1 : (bool) grid->item_flags[i];
        grid->set_selected(flags);
        grid->repaint();
    }
}

// The common path of lane edits: find the step, let the hook replace the value, store it, then
// tell the listeners. Lane -1 means there is no control to hand to the hook or to redraw.
void MultiStep::set_data_val(int step, LaneData field, int value, const Hook& hook, int lane)
{
    auto* target = track != nullptr ? track->get_step(step) : nullptr;
    if (target == nullptr)
        return; // beyond the track's steps
    // An empty hook is skipped. If a hook is given step 2 and value 90 and returns {true, 64}, the
    // lane shows 64, the step stores 64 and the listeners receive 64; the 90 is dropped.
    if (hook)
    {
        auto* control = lane >= 0 ? lane_controls[lane_indices.indexOf(lane)] : nullptr;
        const auto [use, replacement] = hook(step, value, control);
        if (use)
        {
            value = replacement;
            if (lane >= 0)
                show_step(lane, step, value);
        }
    }
    // Stored before the listeners run, so a listener that reads the track already finds the new
    // value.
    write_field(*target, field, value);
    listeners.call([step, field, value](Listener& l) { l.step_updated(step, field, value); });
}

// The row reports only itself and a step, so the lane's field and hook are looked up from the
// options. An unknown row is ignored.
void MultiStep::slider_updated(MultiSlider* row, int step, int value)
{
    const int lane = lane_of(row);
    if (lane < 0)
        return;
    const auto l = options.get_lane(lane);
    set_data_val(step, (LaneData) l.field, value, l.value_hook, lane);
}

void MultiStep::selection_clicked(juce::Component* grid, int index, const juce::String&, int)
{
    const int lane = lane_of(grid);
    auto* cells = dynamic_cast<SelectionComponent*>(grid);
    if (lane < 0 || cells == nullptr || index < 0)
        return;
    const auto l = options.get_lane(lane);
    // Takes the state the grid shows now as the new value rather than flipping the stored one, so
    // data and display cannot drift apart.
    set_data_val(index, (LaneData) l.field, state_of(*cells, index) ? 1 : 0, l.value_hook, lane);
}

// JUCE passes only the slider, so the note rows are searched for the one that holds it, and the
// child position there is the step.
void MultiStep::sliderValueChanged(juce::Slider* slider)
{
    for (int c = 0; c < lane_controls.size(); ++c)
    {
        const auto lane = options.get_lane(lane_indices[c]);
        if (lane.kind != note_lane)
            continue;
        // Gives -1 when the slider is not in this row. Note edits then go on with an empty hook
        // and no lane, so the value is stored as the slider has it.
        const int i = lane_controls[c]->getIndexOfChildComponent(slider);
        if (i >= 0)
            set_data_val(i, (LaneData) lane.field, (int) slider->getValue(), {}, -1);
    }
}

void MultiStep::labelTextChanged(juce::Label* label)
{
    if (value_labels.indexOf(dynamic_cast<MyLabel*>(label)) < 0)
        return;
    // Text without a leading number reads as 0 and the result is limited to 0..127: "200" becomes
    // 127 and "abc" becomes 0.
    const int typed = juce::jlimit(0, bar_maximum, label->getText().getIntValue());
    // Writes the corrected number back without notification, otherwise this handler would be
    // called again by its own change.
    label->setText(juce::String(typed), juce::dontSendNotification);
    repaint();
}

void MultiStep::resized()
{
    // The label strip is cut off the top of this area first, and the lanes share what remains.
    // Without labels they get the full height.
    auto area = getLocalBounds();
    if (!value_labels.isEmpty())
    {
        juce::FlexBox row;
        for (auto* l : value_labels)
            row.items.add(juce::FlexItem(*l).withFlex(1.0f));
        row.performLayout(area.removeFromTop(value_label_height));
    }
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    // Toggle and note rows ask for fixed heights, while bar rows flex. Two bar lanes with 200
    // pixels left over get 100 each.
    for (int c = 0; c < lane_controls.size(); ++c)
    {
        const int kind = options.get_lane(lane_indices[c]).kind;
        auto item = juce::FlexItem(*lane_controls[c]);
        if (kind == toggle_lane)
            item = item.withHeight((float) toggle_row_height);
        else if (kind == note_lane)
            item = item.withHeight((float) (touch ? touch_note_row_height : desktop_note_row_height));
        else
            item = item.withFlex(1.0f);
        column.items.add(item);
    }
    column.performLayout(area);
}

//==============================================================================================
// Sequence editor.

MultiStepBank::MultiStepBank(nep_app::AudioApp_Interface* app, int, int)
    : UIComponent_Base(app, "MultiStepBank"), track_editor(app, *this)
{
    // The sequence editor keeps a name of its own, apart from the motion page's slot editor.
    setName("MultiStepBank");
    banks.setName("Banks");
    enable_banks.setName("EnableBanks");
    enable_steps.setName("EnableSteps");
    activate_steps.setName("ActivateSteps");
    params.setName("Params");
    res.setName("Res");
    addAndMakeVisible(track_editor);
    // Step edits made in the track editor reach this class's step_updated, which passes them on to
    // its own listeners.
    track_editor.listeners.add(this);
    for (auto* c : std::initializer_list<juce::Component*>{ &banks, &len })
        addAndMakeVisible(c);
    // Added hidden: set_up shows those the options ask for, and the params grid appears only when
    // a target is to be chosen.
    for (auto* c : std::initializer_list<juce::Component*>{ &enable_banks, &enable_steps, &activate_steps,
                                                            &gate, &swing, &bpm, &res, &params })
        addChildComponent(c);
    // All five grids report to the same selection_clicked, which tells them apart by address.
    for (auto* grid : { &banks, &enable_banks, &enable_steps, &activate_steps, &params })
    {
        grid->listener = this;
        grid->inactive = false; // report clicks
    }
    for (auto* c : { &len, &gate, &swing, &bpm })
        c->slider.addListener(this);
    // Length and gate have fixed ranges; those of tempo and swing come from the options in set_up.
    len.slider.setRange(0.0, 16.0, 1.0);
    gate.slider.setRange(0.0, 100.0, 1.0);
    res.addListener(this);
    // The resolution grid opens over the editor.
    res.owner = this;
    res.grid_host = this;
    addChildComponent(res.grid_component());
}

MultiStepBank::~MultiStepBank()
{
    track_editor.listeners.remove(this);
    for (auto* c : { &len, &gate, &swing, &bpm })
        c->slider.removeListener(this);
    res.removeListener(this);
}

// Finds a sequence-wide slider by its component name; null if none of the four matches.
Captioned_Slider* MultiStepBank::control(const juce::String& name)
{
    for (auto* c : { &len, &gate, &swing, &bpm })
        if (c->getName() == name)
            return c;
    return nullptr;
}

// Rebuilds the editor for a new set of options and goes back to the first track. Per-track on,
// smooth and target settings start afresh. It does not read the sequence data, so set_data has to
// follow to fill the rebuilt controls.
void MultiStepBank::set_up(const Seq_Options& o, bool touch_form)
{
    options = o;
    touch = touch_form;
    show_on_flags = o.show_on_flags;
    show_smooth_flags = o.show_smooth_flags;
    const int steps = juce::jmax(0, o.num_steps);

    tracks.clear();
    juce::StringArray names, enable_cells;
    for (int t = 0; t < o.track_count; ++t)
    {
        Data d;
        d.index = t;
        d.values.assign((size_t) steps, 0);
        tracks.push_back(std::move(d));
        names.add("Track " + juce::String(t + 1));
        // Cells are interleaved per track. With both kinds shown, two tracks give On, Smth, On,
        // Smth, so track t has cells 2t and 2t + 1; enable_cell_clicked and update_track_cells
        // rely on this order.
        if (show_on_flags)
            enable_cells.add("On");
        if (show_smooth_flags)
            enable_cells.add("Smth");
    }
    auto grid = lane_rules::grid_options(touch, false);
    lane_rules::place_cells(grid, o.track_count, touch);
    // Has to be set before init receives the options; holding a track cell is what opens the
    // target grid.
    grid.long_press_listener = &long_press;
    banks.init(names, grid);
    auto on_grid = lane_rules::grid_options(touch, true);
    lane_rules::place_cells(on_grid, enable_cells.size(), touch);
    enable_banks.init(enable_cells, on_grid);
    enable_banks.setVisible(show_on_flags);

    if (o.has_step_enables)
        lane_rules::init_toggle_row(enable_steps, "On", steps, touch);
    if (o.has_step_activation)
        lane_rules::init_toggle_row(activate_steps, "Active", steps, touch);
    enable_steps.setVisible(o.has_step_enables);
    activate_steps.setVisible(o.has_step_activation);

    gate.setVisible(o.has_gate);
    swing.setVisible(o.has_swing);
    bpm.setVisible(o.has_bpm);
    res.setVisible(o.has_res);
    bpm.slider.setRange((double) o.bpm_min, (double) o.bpm_max, (double) o.bpm_interval);
    swing.slider.setRange((double) o.swing_min, (double) o.swing_max, 1.0);
    for (auto* c : { &len, &gate, &swing, &bpm })
        c->set_form(touch);
    if (o.has_res)
    {
        SelectionComponent::Options res_options;
        res_options.item_width = 50;
        // The grid keeps at least one column even when there are no resolution names.
        res.init(1, juce::jmax(1, o.res_names.size()), o.res_names, res_options);
    }

    // Cell i of the params grid stands for targets[i], and choose_target uses the clicked index
    // that way, so targets must be filled before this runs.
    juce::StringArray target_names;
    for (auto& t : targets)
        target_names.add(t.name);
    auto target_grid = lane_rules::grid_options(touch, false);
    lane_rules::place_param_cells(target_grid, target_names.size(), touch);
    params.init(target_names, target_grid);

    track_editor.set_up(o, touch);
    // Reset before update_track_cells, which highlights the current track's cell.
    current = 0;
    update_track_cells();
    resized();
}

// Shows a sequence and keeps the pointer; the handlers below write edits straight into it, so it
// must outlive its use here. While it is null, the track cells, step grids, sliders and resolution
// box ignore input.
void MultiStepBank::set_data(nep_midi::SynthSeqData* new_data)
{
    data = new_data;
    if (data == nullptr)
        return;
    track_editor.update_ui(data->get_track(current));
    const int steps = juce::jmax(0, options.num_steps);
    // first_n fits the stored flags to the number of steps shown, so a shorter stored list leaves
    // the remaining cells off.
    if (options.has_step_enables)
        enable_steps.set_selected(first_n(data->step_enables, steps));
    if (options.has_step_activation)
        activate_steps.set_selected(first_n(data->step_activations, steps));
    // These values are set without notification, because otherwise loading a sequence would be
    // written back and announced as user edits.
    len.slider.setValue((double) data->length, juce::dontSendNotification);
    gate.slider.setValue((double) data->gate, juce::dontSendNotification);
    if (options.has_bpm)
        bpm.slider.setValue((double) data->tempo, juce::dontSendNotification);
    if (options.has_swing)
        swing.slider.setValue((double) data->swing, juce::dontSendNotification);
    // A resolution outside the list selects nothing: with four names, 3 picks the last one and 5
    // gives -1.
    if (options.has_res)
        res.setSelectedItemIndex(
            juce::isPositiveAndBelow(data->resolution, options.res_names.size()) ? data->resolution : -1,
            juce::dontSendNotification);
    repaint();
}

// Pushes the states in the order in which set_up created the cells; a change to one must be made
// to the other.
void MultiStepBank::update_track_cells()
{
    std::vector<bool> states;
    for (auto& t : tracks)
    {
        if (show_on_flags)
            states.push_back(t.on);
        if (show_smooth_flags)
            states.push_back(t.smooth);
    }
    enable_banks.set_selected(states);
    enable_banks.repaint();
    banks.set_selected_item_index(current, false);
}

void MultiStepBank::step_updated(int step, LaneData field, int value)
{
    listeners.call([=](Listener& l) { l.step_updated(step, field, value); });
}

// Maps a cell back to a track and a flag. With both kinds shown, index 5 is track 2 and, being
// odd, its smooth flag. With one kind shown, the index is the track itself.
void MultiStepBank::enable_cell_clicked(int index)
{
    const bool state = state_of(enable_banks, index);
    const bool both = show_on_flags && show_smooth_flags;
    const int track = both ? index / 2 : index;
    if (!juce::isPositiveAndBelow(track, (int) tracks.size()) || !(show_on_flags || show_smooth_flags))
        return;
    auto& t = tracks[(size_t) track];
    // The parity matters only when both kinds are shown; otherwise the single visible kind
    // decides.
    if (both ? index % 2 == 0 : show_on_flags)
        t.on = state;
    else
        t.smooth = state;
    lane_files::mark_patch_edited(get_app());
}

void MultiStepBank::choose_target(int index)
{
    // Hidden before the checks, so any click closes the grid, including one on the target already
    // chosen. That case returns early and does not mark the patch as edited.
    params.setVisible(false);
    if (index < 0 || !juce::isPositiveAndBelow(current, (int) tracks.size()) ||
        index == tracks[(size_t) current].target)
        return;
    lane_files::mark_patch_edited(get_app());
    tracks[(size_t) current].target = index;
    // set_items takes the whole list, so the names of all tracks are gathered again. A track whose
    // target is outside the list gets an empty name.
    juce::StringArray names;
    for (auto& t : tracks)
        names.add(juce::isPositiveAndBelow(t.target, targets.size()) ? targets[t.target].name
                                                                     : juce::String());
    banks.set_items(names, false, true, {});
    // Applies the flags and the current track's highlight again after the items have been
    // replaced.
    update_track_cells();
}

void MultiStepBank::selection_clicked(juce::Component* grid, int index, const juce::String&, int)
{
    if (grid == &banks)
    {
        // The index is checked against both lists because the number of tracks in the options and
        // in the sequence can differ.
        if (data != nullptr && juce::isPositiveAndBelow(index, (int) tracks.size()) &&
            juce::isPositiveAndBelow(index, (int) data->tracks.size()))
        {
            current = index;
            track_editor.update_ui(data->get_track(index));
        }
    }
    else if (grid == &enable_banks)
        enable_cell_clicked(index);
    else if (grid == &enable_steps || grid == &activate_steps)
    {
        if (data == nullptr || index < 0)
            return;
        // The cast cannot fail here, since grid is known to be one of the two member grids.
        const bool state = state_of(*dynamic_cast<SelectionComponent*>(grid), index);
        auto& flags = grid == &enable_steps ? data->step_enables : data->step_activations;
        // A step beyond the stored flags is not written, though the listeners are still told of
        // the click.
        if ((size_t) index < flags.size())
            flags[(size_t) index] = state;
        if (grid == &enable_steps)
            listeners.call([=](Listener& l) { l.global_enable_updated(index, state); });
        else
            listeners.call([=](Listener& l) { l.global_activate_updated(index, state); });
    }
    else if (grid == &params)
        choose_target(index);
}

void MultiStepBank::sliderValueChanged(juce::Slider* slider)
{
    if (data == nullptr)
        return;
    // Drops any fraction, so a tempo slider at 120.5 stores and reports 120.
    const int v = (int) std::trunc(slider->getValue());
    // Left unset because each branch that reaches the listener call assigns it; an unknown slider
    // returns first.
    ParamType which;
    if (slider == &len.slider)
    {
        data->length = v;
        which = ParamType::length;
    }
    else if (slider == &gate.slider)
    {
        data->gate = v;
        which = ParamType::gate;
    }
    else if (slider == &bpm.slider)
    {
        data->tempo = (float) v;
        which = ParamType::tempo;
    }
    else if (slider == &swing.slider)
    {
        data->swing = v;
        which = ParamType::swing;
    }
    else
        return;
    listeners.call([=](Listener& l) { l.param_updated(which, v); });
}

void MultiStepBank::comboBoxChanged(juce::ComboBox* combo)
{
    if (combo != &res || data == nullptr)
        return;
    // JUCE gives -1 when nothing is selected, and that is stored as it is; set_data shows it as no
    // selection again.
    const int v = res.getSelectedItemIndex();
    data->resolution = v;
    listeners.call([=](Listener& l) { l.param_updated(ParamType::resolution, v); });
}

// Opening needs a valid current track, whose target is handed to the grid, so nothing opens before
// set_up has created tracks.
void MultiStepBank::show_params(bool show)
{
    if (!show)
        params.setVisible(false);
    else if (juce::isPositiveAndBelow(current, (int) tracks.size()))
        lane_rules::open_target_grid(params, banks, *this, touch, tracks[(size_t) current].target);
}

// The pressed component is not looked at: the grid opens for the current track.
bool MultiStepBank::long_press_clicked(juce::Component*)
{
    show_params(true);
    return true;
}

void MultiStepBank::resized()
{
    if (touch)
        lay_out_touch();
    else
        lay_out_desktop();
}

namespace
{
/** The present sequence-wide controls, in layout order. */
std::vector<juce::Component*> control_group(MultiStepBank& b)
{
    // Hidden controls are left out so that they take up no space. isVisible reads the component's
    // own flag, not whether its parents are on screen, so this also works before the editor is
    // shown.
    std::vector<juce::Component*> group;
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{ &b.bpm, &b.len, &b.gate, &b.swing, &b.res })
        if (c->isVisible())
            group.push_back(c);
    return group;
}

/** EnableSteps and ActivateSteps as present, stacked; returns the column's maximum height. */
float step_grid_column(MultiStepBank& b, juce::FlexBox& column)
{
    // Each visible grid adds touch_row_height to the result, in both layouts; with neither visible
    // it is 0, which the callers use to leave the column out. JUCE margins run top, right, bottom,
    // left, so the gap lies below each grid.
    column.flexDirection = juce::FlexBox::Direction::column;
    float height = 0.0f;
    for (auto* grid : { &b.enable_steps, &b.activate_steps })
        if (grid->isVisible())
        {
            column.items.add(juce::FlexItem(*grid)
                                 .withFlex(1.0f)
                                 .withMaxHeight((float) MultiStepBank::step_grid_height)
                                 .withMargin({ 0, 0, (float) lane_rules::gap, 0 }));
            height += (float) MultiStepBank::touch_row_height;
        }
    return height;
}
} // namespace

void MultiStepBank::lay_out_desktop()
{
    const auto group = control_group(*this);
    // Flex items refer to nested boxes by pointer, so all of these must stay alive until the outer
    // row is laid out at the end.
    juce::FlexBox row, left, controls, right, steps;
    left.flexDirection = controls.flexDirection = right.flexDirection = juce::FlexBox::Direction::column;
    // The resolution box, last in the group, gets the wider lane gap below it; the others get
    // control_margin.
    for (auto* c : group)
        controls.items.add(
            juce::FlexItem(*c)
                .withFlex(1.0f)
                .withMaxHeight((float) control_height)
                .withMargin({ 0, 0, (float) (c == &res ? lane_rules::gap : control_margin), 0 }));
    const float steps_height = step_grid_column(*this, steps);
    // Extra space above the track cells when the step grids may be taller than the controls, so
    // that the cells start closer to level with the track editor. With 30 per control, a step
    // height of 120 and three controls give 30; four or more give 0.
    const float top = juce::jmax(0.0f, steps_height - (float) (control_height * (int) group.size()));

    if (show_on_flags)
        row.items.add(juce::FlexItem(enable_banks)
                          .withFlex(1.0f)
                          .withMaxWidth((float) enable_column_width)
                          .withMargin({ 0, (float) lane_rules::gap, 0, 0 }));
    left.items.add(juce::FlexItem(controls).withFlex(1.0f));
    left.items.add(juce::FlexItem(banks).withFlex(1.0f).withMargin({ top, (float) lane_rules::gap, 0, 0 }));
    row.items.add(juce::FlexItem(left)
                      .withFlex(1.0f)
                      .withMaxWidth((float) column_width)
                      .withMargin({ 0, (float) lane_rules::gap, 0, 0 }));
    // Without step grids the track editor takes the full height of the right column.
    if (steps_height > 0.0f)
        right.items.add(juce::FlexItem(steps).withFlex(1.0f).withMaxHeight(steps_height));
    right.items.add(juce::FlexItem(track_editor).withFlex(1.0f));
    row.items.add(juce::FlexItem(right).withFlex(1.0f));
    row.performLayout(getLocalBounds());
}

// Stacks everything in one column, with the sequence-wide controls side by side in its first row.
void MultiStepBank::lay_out_touch()
{
    const auto group = control_group(*this);
    juce::FlexBox column, controls, steps;
    column.flexDirection = juce::FlexBox::Direction::column;
    for (auto* c : group)
    {
        auto item = juce::FlexItem(*c).withFlex(1.0f).withMargin({ 0, (float) control_margin, 0, 0 });
        if (c == &res)
            item = item.withMaxWidth((float) column_width);
        controls.items.add(item);
    }
    const float steps_height = step_grid_column(*this, steps);
    // Gives a row a share of the height up to touch_row_height. The track editor is added without
    // this cap, so it takes the height the capped rows leave over.
    const auto row_item = [](juce::FlexItem item) {
        return item.withFlex(1.0f).withMaxHeight((float) touch_row_height);
    };
    column.items.add(row_item(juce::FlexItem(controls)).withMargin({ 0, 0, (float) lane_rules::gap, 0 }));
    column.items.add(row_item(juce::FlexItem(banks)).withMargin({ 0, 0, (float) lane_rules::gap, 0 }));
    if (show_on_flags)
        column.items.add(
            row_item(juce::FlexItem(enable_banks)).withMargin({ 0, (float) lane_rules::gap, 0, 0 }));
    if (steps_height > 0.0f)
        column.items.add(juce::FlexItem(steps).withFlex(1.0f).withMaxHeight(steps_height));
    column.items.add(juce::FlexItem(track_editor).withFlex(1.0f));
    column.performLayout(getLocalBounds());
}
} // namespace nep_gui
