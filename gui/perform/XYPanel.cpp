/*
 * Runs the four XY units and keeps their mappings in two sets of slots, one global and one for the
 * patch; global_in_use tells which one the pads show. Mapping by hand starts in map(), which
 * remembers the pad and axis and puts the parameters into mapping mode; control_selected() then
 * receives the clicked control and ends that mode. Menu and random assignments skip this step, but
 * they too end in the position-based map_control(), which brings unit, pad and slot into line.
 * Slots changed directly, as by restore() or a paste, reach the pads only through use_global().
 */
#include "gui/perform/XYPanel.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/Radio.h"
#include "gui/widgets/XYSource.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
namespace
{
/** The performance parameter rows of a pad's axes, as the edition's table names them. */
juce::String performance_path(int pad, bool y_axis)
{
    // Pads count from 0 in the code and from 1 in the paths: pad 0, Y gives "perf/xy1/y".
    return "perf/xy" + juce::String(pad + 1) + (y_axis ? "/y" : "/x");
}

/** The XY source of a bound control: the control itself, or the widget inside a compound one. */
XYSource_Interface* xy_source_of(juce::Component* control)
{
    // A null control fails both casts and comes out as null, which map_control() treats as not
    // mappable.
    if (auto* source = dynamic_cast<XYSource_Interface*>(control))
        return source;
    if (auto* ci = dynamic_cast<nep_midi::Parameter::Control_Interface*>(control))
        return dynamic_cast<XYSource_Interface*>(ci->ci_get_real_control());
    return nullptr;
}

// Layout on the touch forms and the desktop: "Copy" and "Paste" bounds, the left inset.
const juce::Rectangle<int> touch_copy{ 2, 0, 70, 21 };
const juce::Rectangle<int> touch_paste{ 2, 22, 70, 21 };
const juce::Rectangle<int> desktop_copy{ 2, 152, 54, 16 };
const juce::Rectangle<int> desktop_paste{ 2, 173, 54, 16 };
constexpr int tablet_inset = 76;
constexpr int default_inset = 60;
} // namespace

XYPanel::XYPanel() : UIComponent_Base(nullptr, component_name), nep_app::Storage_Base("XY")
{
    for (int i = 0; i < num_pads; ++i)
    {
        auto* unit = pads.add(new XYUI());
        // The unit and its pad need these links to reach the panel and to know which slots are
        // theirs.
        unit->panel = this;
        unit->pad_index = i;
        unit->pad.owner = unit;
        addAndMakeVisible(unit);
        if (nep_app::AppState::touch_form())
            for (auto* b : { &unit->map_x, &unit->map_y })
            {
                b->long_press_enabled = true;
                b->long_press_listener = &long_press_link;
            }
    }
    // The toggle state means "a copy is waiting": buttonClicked() shows "Paste" only while it is
    // on.
    copy_button.setClickingTogglesState(true);
    for (auto* b : { &copy_button, &paste_button })
    {
        // Both buttons start hidden; "Copy" is shown below, while "Paste" waits for a copy.
        addChildComponent(b);
        b->addListener(this);
    }
    copy_button.setVisible(true);
}

XYPanel::~XYPanel()
{
    for (auto* b : { &copy_button, &paste_button })
        b->removeListener(this);
}

void XYPanel::init(MainGUI_Base* main_gui, nep_midi::MIDIProcessor* midi_proc)
{
    UIComponent_Base::init(main_gui, midi_proc);
    auto* app = get_app();
    auto* params = get_parameters();
    for (auto* unit : pads)
    {
        unit->init(main_gui, midi_proc);
        auto& pad = unit->pad;
        pad.owner = unit;
        pad.init(main_gui, midi_proc);
        // Bound under the names the collection gives the table's rows.
        for (bool y_axis : { false, true })
            if (params != nullptr)
            {
                // The row is found by its path, but the pad's own axis control is bound under the
                // parameter's name. An axis without a matching row stays unbound.
                const auto path = performance_path(unit->pad_index, y_axis);
                for (auto& p : params->get_params())
                    if (p->path == path)
                    {
                        pad.add_control_component(pad.axis(y_axis).automation.get(), p->get_name(), -1, -1);
                        break;
                    }
            }
        for (auto* b : { &unit->map_x, &unit->map_y })
        {
            b->setEnabled(true);
            TonvaneLookAndFeel::set_option_button_laf(app, b, false);
        }
    }
    for (auto* b : { &copy_button, &paste_button })
        TonvaneLookAndFeel::set_option_button_laf(app, b, false);
}

//==============================================================================================
// Mapping.

nep_midi::Parameter* XYPanel::listed_param(int position) const
{
    // The cast is there because this method is const; the parameters are only looked up here.
    auto* params = const_cast<XYPanel*>(this)->get_parameters();
    if (params == nullptr || !juce::isPositiveAndBelow(position, names.size()))
        return nullptr;
    return params->get_param_(names[position]);
}

juce::Colour XYPanel::axis_colour(const nep_midi::Parameter& p)
{
    // A parameter without a colour of its own would otherwise give an invisible axis.
    return p.colour.isTransparent() ? juce::Colours::white : p.colour;
}

// Passing null switches all map buttons off. No notification is sent, so changing them here does
// not count as a click.
void XYPanel::switch_map_buttons_off(const juce::Button* keep)
{
    for (auto* unit : pads)
        for (auto* b : { &unit->map_x, &unit->map_y })
            if (b != keep)
                b->setToggleState(false, juce::dontSendNotification);
}

void XYPanel::map(int pad, bool y_axis, juce::ComboBox*, bool random)
{
    // control_selected() runs later and gets only the control, so the target axis is remembered
    // here.
    pending_pad = pad;
    pending_axis = y_axis;
    const juce::Button* keep = nullptr;
    // A pad outside the range leaves `keep` null, so no map button stays on.
    if (juce::isPositiveAndBelow(pad, num_pads))
        keep = y_axis ? &pads[pad]->map_y : &pads[pad]->map_x;
    switch_map_buttons_off(keep);
    if (random)
    {
        // A random mapping needs a pad and two names: the first name is never drawn.
        const int position = xy_rules::random_position(std::rand(), names.size());
        if (juce::isPositiveAndBelow(pad, num_pads) && position != -1)
            map_control(pad, y_axis, position, false);
        return;
    }
    // Pad -1 passes false, the same flag end_mapping() uses to leave mapping mode.
    if (auto* params = get_parameters())
        params->map_control(this, pad != -1, mapping_assign);
}

// Maps one axis in the set in use to a position in `names`; -1 frees the axis and counts as
// success. The parameter and its control are checked before anything is changed, so a false return
// leaves the old mapping whole. `keep_clean` is for loading a set, which must not look like an
// edit by the user.
bool XYPanel::map_control(int pad, bool y_axis, int position, bool keep_clean)
{
    if (!juce::isPositiveAndBelow(pad, num_pads))
        return false;
    if (position == -1)
    {
        free_axis(pad, y_axis, keep_clean);
        return true;
    }
    auto* p = listed_param(position);
    auto* source = p != nullptr ? xy_source_of(p->control) : nullptr;
    if (source == nullptr)
        return false;

    auto& unit = *pads[pad];
    (y_axis ? unit.mapped_y : unit.mapped_x) = position;
    // The user reads the parameter's display name ("Filter1 Cutoff"), not its path.
    const auto shown = p->display_name.isNotEmpty() ? p->display_name : p->get_name();
    // An empty name would blank the caption, so the old text is kept then.
    if (shown.isNotEmpty())
        (y_axis ? unit.label_y : unit.label_x).setText(shown, juce::dontSendNotification);
    unit.pad.axis(y_axis).param = p;
    unit.pad.set_control(y_axis, source, shown, p->min, p->max, p->get_current_val(), axis_colour(*p), keep_clean);
    slots_in_use()[(size_t) xy_rules::slot_of(pad, y_axis)].id = position;
    return true;
}

// Maps by name in either set; a name that is not in the list is ignored.
void XYPanel::map_control(bool global, int pad, bool y_axis, const juce::String& name)
{
    const int position = names.indexOf(name);
    if (position < 0)
        return;
    if (global == global_in_use)
    {
        map_control(pad, y_axis, position, false);
        return;
    }
    // The position-based version writes only to the set in use. For the other set, that one is
    // switched in, mapped and switched out again, which reloads the pads twice; the host is not
    // updated for either switch.
    const bool previous = global_in_use;
    use_global(global, false);
    map_control(pad, y_axis, position, false);
    use_global(previous, false);
}

void XYPanel::unmap(int pad, bool y_axis)
{
    free_axis(pad, y_axis, false);
}

// Clears the pad, slot, unit and caption together, so that none of them still points at the old
// parameter.
void XYPanel::free_axis(int pad, bool y_axis, bool keep_clean)
{
    if (!juce::isPositiveAndBelow(pad, num_pads))
        return;
    auto& unit = *pads[pad];
    unit.pad.axis(y_axis).param = nullptr;
    unit.pad.set_control(y_axis, nullptr, {}, 0, 0, 0, juce::Colours::transparentBlack, keep_clean);
    if (!keep_clean)
        mark_edited(pad);
    // Only the id is reset: the slot's range and inversion stay and apply to the next parameter
    // mapped there.
    slots_in_use()[(size_t) xy_rules::slot_of(pad, y_axis)].id = -1;
    (y_axis ? unit.mapped_y : unit.mapped_x) = -1;
    (y_axis ? unit.label_y : unit.label_x).setText(xy_rules::no_name, juce::dontSendNotification);
}

void XYPanel::mark_edited(int pad)
{
    // The global set belongs to no patch, so editing it must not make the patch look changed.
    if (global_in_use || !juce::isPositiveAndBelow(pad, num_pads))
        return;
    pads[pad]->changed = true;
    // The mapping is the patch's: an unstored edit of it counts like an edited value.
    if (auto* params = get_parameters())
        params->mark_data_edited();
    if (auto* window = get_main_gui())
        window->show_dirty_state(true);
}

// Gives one entry per slot, with null for an unmapped or unlisted one, so an entry's index is
// still its slot: pad 3 X is entry 4. The parameters are not owned by the caller.
std::vector<const nep_midi::Parameter*> XYPanel::get_mapped(bool global) const
{
    std::vector<const nep_midi::Parameter*> out;
    for (const auto& slot : global ? global_slots : patch_slots)
        out.push_back(slot.id < 0 ? nullptr : listed_param(slot.id));
    return out;
}

void XYPanel::end_mapping()
{
    if (auto* params = get_parameters())
        params->map_control(nullptr, false, mapping_assign);
    switch_map_buttons_off(nullptr);
}

// Receives the control clicked in mapping mode and maps its parameter to the axis remembered by
// map(). Returns whether a mapping was made.
bool XYPanel::control_selected(juce::Component* control, MappingMode, int, int)
{
    auto* params = get_parameters();
    nep_midi::Parameter* found = nullptr;
    if (params != nullptr && control != nullptr)
    {
        // The click may land on a child of the bound control, so the direct parent is compared as
        // well.
        auto find = [&](const juce::Component* c) {
            for (auto& p : params->get_params())
                if (p->control != nullptr && (p->control == c || p->control == c->getParentComponent()))
                    return p.get();
            // The cast gives both returns of the lambda the same type, which its deduced return
            // type requires.
            return (nep_midi::Parameter*) nullptr;
        };
        found = find(control);
        // The first search already covers a Radio that is itself the bound control. This one goes
        // a level further, to a control that contains the Radio.
        if (found == nullptr)
            if (auto* radio = dynamic_cast<Radio*>(control->getParentComponent()))
                found = find(radio);
    }
    bool mapped = false;
    if (found != nullptr)
        if (const int position = names.indexOf(found->get_name()); position >= 0)
            mapped = map_control(pending_pad, pending_axis, position, false);
    // Mapping mode ends even when nothing was mapped, so a click on an unsuitable control does not
    // leave it on.
    end_mapping();
    auto* engine = get_midi_proc();
    // Only a successful change to the global set is saved, and not before the engine has finished
    // starting up.
    if (mapped && global_in_use && engine != nullptr && engine->is_startup_complete())
        if (auto* app = get_app())
            app->do_auto_save(true, true, false);
    return mapped;
}

// Makes one set current and loads it into all pads. Everything here avoids marking the patch as
// edited, so callers that really change a mapping have to do that themselves.
void XYPanel::use_global(bool global, bool update_host)
{
    // Has to come first, because slots_in_use() below and inside map_control() must already mean
    // the new set.
    global_in_use = global;
    const auto& slots = slots_in_use();
    for (int p = 0; p < num_pads; ++p)
    {
        auto& unit = *pads[p];
        for (bool y_axis : { false, true })
        {
            const auto& slot = slots[(size_t) xy_rules::slot_of(p, y_axis)];
            // An id outside the list leaves the axis as it was.
            map_control(p, y_axis, slot.id < 0 ? -1 : slot.id, true);
        }
        for (bool y_axis : { false, true })
        {
            const auto& slot = slots[(size_t) xy_rules::slot_of(p, y_axis)];
            auto& range = y_axis ? unit.range_y : unit.range_x;
            range.setMinValue(slot.min, juce::sendNotificationAsync, false);
            range.setMaxValue(slot.max, juce::sendNotificationAsync, false);
            // The sliders notify asynchronously, so the axis gets its range directly and has it by
            // the time refresh_position() runs.
            unit.pad.axis(y_axis).range_min = slot.min;
            unit.pad.axis(y_axis).range_max = slot.max;
            // Goes straight to the pad: invert() would mark the patch as edited.
            unit.pad.set_inverted(y_axis, slot.inv);
        }
        // Waits until both axes have their mapping, range and inversion.
        unit.pad.refresh_position();
    }
    if (update_host)
        if (auto* params = get_parameters())
            params->update_host(false, -1);
}

// Only records the state in the slot; the caller turns the pad's axis itself, as
// XYPad::menu_chosen() does with set_inverted().
void XYPanel::invert(int pad, bool y_axis, bool inverted)
{
    if (!juce::isPositiveAndBelow(pad, num_pads))
        return;
    slots_in_use()[(size_t) xy_rules::slot_of(pad, y_axis)].inv = inverted;
    mark_edited(pad);
}

// -1 stands for each pad's own current position: (-1, 40) resets every pad to its present x and to
// y = 40.
void XYPanel::set_reset_vals(int x, int y)
{
    for (auto* unit : pads)
    {
        auto& pad = unit->pad;
        pad.axis(false).reset_position = x == -1 ? pad.axis(false).position : x;
        pad.axis(true).reset_position = y == -1 ? pad.axis(true).position : y;
    }
}

//==============================================================================================
// Storage.

void XYPanel::store(juce::XmlElement& parent)
{
    xy_rules::write_global(global_slots, parent);
}

void XYPanel::restore(const juce::XmlElement& parent)
{
    // Without a stored element the global set stays as it was. The pads are not touched, so
    // use_global() has to follow for them to show the result. The earlier form is looked up in
    // `names`, which must be filled by then.
    xy_rules::read_global(global_slots, parent, names);
}

//==============================================================================================
// Buttons, long presses and layout.

void XYPanel::buttonClicked(juce::Button* button)
{
    if (button == &copy_button)
    {
        // Only the ids are copied, not ranges or inversion. Switching the button off again hides
        // "Paste" but leaves the clipboard as it is.
        if (copy_button.getToggleState())
            for (size_t i = 0; i < clipboard.size(); ++i)
                clipboard[i] = slots_in_use()[i].id;
        paste_button.setVisible(copy_button.getToggleState());
    }
    else if (button == &paste_button)
    {
        // Pastes into whichever set is in use now, so a mapping copied from the patch can be
        // carried over to the global set.
        for (size_t i = 0; i < clipboard.size(); ++i)
            slots_in_use()[i].id = clipboard[i];
        copy_button.setToggleState(false, juce::dontSendNotification);
        paste_button.setVisible(false);
        // use_global() loads the pasted ids without marking an edit, so each pad is marked
        // afterwards.
        use_global(global_in_use, true);
        for (int p = 0; p < num_pads; ++p)
            mark_edited(p);
    }
}

bool XYPanel::long_press_clicked(juce::Component* c)
{
    // Stops at the first pad that recognises the component as its own.
    for (auto* unit : pads)
        if (unit->pad.long_press_clicked(c))
            return true;
    return false;
}

void XYPanel::show_map_copy(bool map_shown, bool copy_shown)
{
    show_map = map_shown;
    show_copy = copy_shown;
    for (auto* unit : pads)
    {
        unit->map_mode = map_shown;
        // Map and range mode exclude each other, so showing the map ends range mode; hiding it
        // does not bring range mode back.
        if (map_shown)
            unit->range_mode = false;
        unit->resized();
    }
    resized();
    copy_button.setVisible(copy_shown);
}

void XYPanel::resized()
{
    const bool touch = nep_app::AppState::touch_form();
    copy_button.setBounds(touch ? touch_copy : desktop_copy);
    paste_button.setBounds(touch ? touch_paste : desktop_paste);

    // A tablet has a fixed inset; otherwise the main view's left edge is used, or the default
    // while there is no app or main window yet.
    int inset = default_inset;
    if (nep_app::AppState::m_tablet)
        inset = tablet_inset;
    else if (get_app() != nullptr && get_main_gui() != nullptr)
        inset = get_main_gui()->get_main_view_left_pos(true);
    auto area = getLocalBounds();
    // The left strip is reserved only while "Copy" is shown, and never wider than the panel
    // itself.
    if (show_copy)
        area = area.withTrimmedLeft(juce::jmin(inset, area.getWidth()));

    // Pad 1 right 2; pads 2 and 3 left and right 1; pad 4 left 2.
    auto item = [this](int pad) {
        // Left and right margins add up to 2 pixels for each pad, so all pads come out equally
        // wide.
        const float left = pad == 0 ? 0.0f : (pad == num_pads - 1 ? 2.0f : 1.0f);
        const float right = pad == num_pads - 1 ? 0.0f : (pad == 0 ? 2.0f : 1.0f);
        return juce::FlexItem(*pads[pad]).withFlex(1.0f).withMargin({ 0.0f, right, 0.0f, left });
    };
    // Starts from an empty box, since the items of the previous layout would otherwise stay in it.
    m_flex = juce::FlexBox();
    if (pads_per_row == num_pads)
    {
        m_flex.flexDirection = juce::FlexBox::Direction::row;
        for (int p = 0; p < num_pads; ++p)
            m_flex.items.add(item(p));
    }
    else
    {
        m_flex.flexDirection = juce::FlexBox::Direction::column;
        for (int r = 0; r < 2; ++r)
        {
            // The rows are members because a FlexItem only points to its nested box, which must
            // still exist when performLayout() runs.
            rows[r] = juce::FlexBox();
            rows[r].flexDirection = juce::FlexBox::Direction::row;
            rows[r].items.add(item(2 * r));
            rows[r].items.add(item(2 * r + 1));
            m_flex.items.add(
                juce::FlexItem(rows[r]).withFlex(1.0f, 1.0f).withMargin({ 0.0f, 2.0f, 0.0f, 0.0f }));
        }
    }
    m_flex.performLayout(area);
}
} // namespace nep_gui
