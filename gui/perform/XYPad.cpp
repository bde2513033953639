// The pad surface's mapping, its moves and its following of the sources, its host and OSC
// output, drawing and mouse handling. The menu lives in XYPadMenu.cpp.
#include "gui/perform/XYPad.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/perform/XYPanel.h"
#include "gui/perform/XYUI.h"
#include "gui/widgets/XYSource.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/OSCOutput.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
namespace
{
// Turns drags on a square into parameter values and keeps the drawn point in step when those
// values change elsewhere. Outwards, a mouse position becomes a pixel and a fraction per axis, the
// axis's source widget is set, and the host and OSC are told. Inwards, widget callbacks and model
// pushes are turned back into a pixel. Both directions share the axis state (position, range,
// inversion, echo flag), so the flags raised around a widget write matter. An axis has to be
// mapped through `set_control`, and the pad laid out so that `travel` is positive, before values
// and pixels can be converted.
constexpr juce::uint32 background_right = 0xFF141414;
constexpr juce::uint32 background_left = 0xFF101010;
constexpr juce::uint8 inactive_alpha = 0x80;
constexpr float quarter_turn = 1.5708f;

// Looks one level up: a match is the widget itself or its direct parent. Null on either side gives
// false, so an unbound parameter does not match a widget without a parent.
bool is_or_holds(const juce::Component* bound, const juce::Component* widget)
{
    return bound != nullptr && widget != nullptr &&
           (bound == widget || bound == widget->getParentComponent());
}
} // namespace

XYPad::XYPad() : UIComponent_Base(nullptr, component_name)
{
    setBounds(getX(), getY(), initial_w, initial_h);
    const char* names[] = { "AutoX", "AutoY" };
    for (int i = 0; i < 2; ++i)
    {
        axes[(size_t) i].automation = std::make_unique<MySlider>(names[i], false);
        // `addChildComponent` leaves the slider invisible, so it can carry a parameter binding as
        // a child of the pad without being drawn or taking the mouse.
        addChildComponent(*axes[(size_t) i].automation);
    }
}

XYPad::~XYPad()
{
    // This must come first: sources are not owned by the pad, and any that outlive it would
    // otherwise keep calling a destroyed listener.
    for (auto& a : axes)
        release_source(a);
    // The base unbinds the automation sliders from their parameters while they still exist.
    release_bindings();
}

XYPanel* XYPad::panel() const
{
    return owner != nullptr ? owner->panel : nullptr;
}

int XYPad::pad_index() const
{
    return owner != nullptr ? owner->pad_index : -1;
}

//==============================================================================================
// Parameters of the axes.

nep_midi::Parameter* XYPad::performance_param(bool y_axis)
{
    return get_bound_param(axis(y_axis).automation.get());
}

nep_midi::Parameter* XYPad::source_param(bool y_axis)
{
    auto& a = axis(y_axis);
    auto* widget = a.source_widget.getComponent();
    if (a.source == nullptr || widget == nullptr)
        return nullptr;
    // The cached parameter is used only while its control still matches the current source, so one
    // left from an earlier mapping is passed over and the search below finds the right one by its
    // control.
    if (a.param != nullptr && is_or_holds(a.param->control, widget))
        return a.param;
    // A widget inside a radio group or a labelled control counts as that control.
    if (auto* params = get_parameters())
        for (auto& p : params->get_params())
            if (is_or_holds(p->control, widget) || is_or_holds(p->control, widget->getParentComponent()))
                return p.get();
    return nullptr;
}

//==============================================================================================
// Mapping.

void XYPad::release_source(Axis& a)
{
    // `source` is a plain pointer and may dangle once its widget is deleted; `source_widget` turns
    // null in that case, so it is tested before the source is called.
    if (a.source != nullptr && a.source_widget != nullptr)
        a.source->remove_listener(this);
    a.source = nullptr;
    a.source_widget = nullptr;
}

void XYPad::set_control(bool y_axis, XYSource_Interface* source, const juce::String& name, int range_min,
                        int range_max, int value, juce::Colour colour, bool keep_clean)
{
    auto& a = axis(y_axis);
    // Has to run before `source` is overwritten, since it is the old pointer that gets
    // unsubscribed. It also makes remapping the same source harmless: the pad leaves and then
    // joins again, rather than listening twice.
    release_source(a);
    a.label_colour = colour;
    a.source = source;
    // A source that is not a component leaves this null, and `is_mapped` then reports the axis as
    // unmapped.
    a.source_widget = dynamic_cast<juce::Component*>(source);
    a.name = source != nullptr && name != xy_rules::no_name ? name : juce::String();
    // Sent for unmapping too; the name is empty by then, which tells the OSC receiver that the
    // axis is free.
    send_mapping(y_axis);

    if (source != nullptr)
    {
        source->add_listener(this);
        source->xy_pad = this;
        a.max_position = travel;
        if (auto* perf = performance_param(y_axis))
        {
            if (auto* p = source_param(y_axis))
            {
                // The performance parameter takes over the source parameter's range and value, so
                // values can be copied between the two without scaling.
                perf->min = p->min;
                perf->max = p->max;
                perf->offset_from_min = p->offset_from_min;
                perf->set_val(p->get_current_val(), false);
            }
            // These arguments are in the parameter's own units, unlike the axis's `range_min` and
            // `range_max`, which are percentages and are left alone here.
            a.automation->setRange((double) range_min, (double) range_max, 0.0);
            const auto n = juce::String(pad_index() + 1);
            // With pad index 0 and no name, the Y axis shows as "Xy1 Y"; a parameter named
            // "Cutoff" would show as "[Cutoff]".
            perf->display_name = a.name.isNotEmpty() ? "[" + a.name + "]" : "Xy" + n + (y_axis ? " Y" : " X");
        }
        auto* xy_panel = panel();
        if (!keep_clean && owner != nullptr && xy_panel != nullptr)
            xy_panel->mark_edited(pad_index());
        if (value != -1)
            update_param(source, value);
    }
    if (auto* app = get_app())
        app->updateHostDisplay();
    repaint();
}

void XYPad::set_inverted(bool y_axis, bool inverted)
{
    auto& a = axis(y_axis);
    if (a.inverted == inverted)
        return;
    a.inverted = inverted;
    // With a travel of 150, a point at 30 goes to 120. The point alone is moved: no parameter is
    // written, and nothing is sent to the host or OSC.
    a.position = travel - a.position;
    repaint();
}

//==============================================================================================
// Moving the point.

void XYPad::process_mouse(int x, int y)
{
    const auto m = xy_rules::mouse_position(x, y, travel, axes[0].inverted, axes[1].inverted);
    const auto mods = juce::ModifierKeys::currentModifiers;
    const auto locks = xy_rules::modifier_locks(mods.isShiftDown(), mods.isCommandDown());
    move_axis(false, m.x, m.fx, locks.hold_x);
    move_axis(true, m.y, m.fy, locks.hold_y);
    // Runs after both moves, so the stored return point is the one just reached. Both axes are
    // stored, including one held in place by a modifier.
    if (reset_mode && locks.take_reset)
        for (auto& a : axes)
            a.reset_position = a.position;
    repaint();
}

void XYPad::move_axis(bool y_axis, int position, float f, bool held)
{
    auto& a = axis(y_axis);
    // Dragging along one axis leaves the other at the same pixel, so that axis sends no repeated
    // values or OSC messages.
    if (held || position == a.position)
        return;
    // An axis without a parameter only carries the point along with the mouse.
    if (!is_mapped(y_axis))
    {
        a.position = position;
        return;
    }
    if (auto* p = source_param(y_axis))
    {
        const int w = xy_rules::value_at(f, a.range_min, a.range_max, p->min, p->max);
        // Several neighbouring pixels can stand for one value on a coarse parameter. The widget
        // and the host are then left alone, but the OSC move and the new position below still go
        // through.
        if (w != p->get_current_val())
        {
            // The widget's panel sends the value; the patch does not count as edited by a move.
            p->host_skip = true;
            p->host_writing = true;
            p->host_written = true;
            a.source->set_value(w);
            p->host_writing = false;
            p->host_written = true;
            p->host_skip = false;
            tell_host(y_axis, *p, w);
        }
    }
    send_move(y_axis, f);
    // Stored last, so the pixel under the mouse wins over a position that a listener callback may
    // have set during `set_value`; otherwise the point could snap to the value's pixel while being
    // dragged.
    a.position = position;
}

void XYPad::tell_host(bool y_axis, nep_midi::Parameter& p, int value)
{
    if (!nep_app::AppState::plugin_build())
        return;
    if (remote_mode() == 2)
    {
        if (auto* perf = performance_param(y_axis); perf != nullptr && get_midi_proc() != nullptr)
            m_midi_proc->output_control(*perf, true, true, false, false);
    }
    else if (p.host_param != nullptr)
    {
        p.host_param->setValueNotifyingHost(
            (float) p.get_normalised_val(value, nep_midi::unset_value, nep_midi::unset_value));
    }
    // The pad has already placed the point, so the next `control_moved` for this axis clears this
    // flag and leaves the point alone.
    axis(y_axis).host_echo = true;
}

int XYPad::remote_mode()
{
    auto* engine = get_midi_proc();
    return engine != nullptr ? engine->get_settings().remote_mode : 0;
}

void XYPad::place(bool y_axis, double product)
{
    auto& a = axis(y_axis);
    // An empty result means there is no valid pixel, and the point stays where it was.
    if (const auto position = xy_rules::position_for(product, travel, xy_rules::flips(y_axis, a.inverted)))
        a.position = *position;
}

void XYPad::refresh_position()
{
    if (travel <= 0)
        return;
    // Reads the cached `param`, not `source_param`, so an axis whose parameter has not been set
    // yet is skipped. At a travel of 150, a normalised value of 0.5 gives a product of 75 before
    // any flip.
    for (bool y_axis : { false, true })
    {
        auto& a = axis(y_axis);
        if (a.source != nullptr && a.param != nullptr)
            place(y_axis, (double) travel * a.param->get_normalised_val(a.param->get_current_val(),
                                                                        a.range_min, a.range_max));
    }
    repaint();
}

void XYPad::update_param(const XYSource_Interface* source, int value)
{
    if (source == nullptr)
        return;
    for (bool y_axis : { false, true })
    {
        auto& a = axis(y_axis);
        // One source may be mapped to both axes, so the loop carries on after a match.
        if (a.source != source)
            continue;
        auto* p = source_param(y_axis);
        if (p == nullptr)
            continue;
        // A point that already stands for the value stays where it is (positions and values do
        // not map one to one).
        float here = travel > 0 ? (float) a.position / (float) travel : 0.0f;
        // Undoes the screen direction before comparing: on a flipped axis a point at a quarter of
        // the travel stands for 0.75 of the range.
        if (xy_rules::flips(y_axis, a.inverted))
            here = 1.0f - here;
        if (xy_rules::value_at(here, a.range_min, a.range_max, p->min, p->max) == value)
            continue;
        const double f = p->get_normalised_val(value, a.range_min, a.range_max);
        const auto position =
            xy_rules::position_for((double) a.max_position * f, travel, xy_rules::flips(y_axis, a.inverted));
        if (!position || *position == a.position)
            continue;
        if (auto* perf = performance_param(y_axis))
            perf->set_val(value, false);
        a.position = *position;
        repaint();
        send_move(y_axis, (float) f);
    }
}

void XYPad::control_moved(nep_midi::Parameter* p, int value, bool y_axis, bool)
{
    if (p == nullptr)
        return;
    auto& a = axis(y_axis);
    const auto f = (float) p->get_normalised_val(value, a.range_min, a.range_max);
    // Comes before the echo test, so in remote mode 1 the host hears of the change even when the
    // point is not moved.
    if (nep_app::AppState::plugin_build())
        if (remote_mode() == 1)
            if (auto* perf = performance_param(y_axis); perf != nullptr && perf->host_param != nullptr)
                perf->host_param->setValueNotifyingHost(f);
    if (a.host_echo)
    {
        a.host_echo = false;
        return;
    }
    place(y_axis, (double) ((float) travel * f));
    repaint();
}

void XYPad::host_automate_update(nep_midi::Parameter* p, int value, bool y_axis)
{
    auto& a = axis(y_axis);
    if (p == nullptr || a.source == nullptr || a.source_widget == nullptr)
        return;
    p->host_skip = true;
    // A button's state is set with a synchronous notification, so its listeners run while
    // `host_skip` is still raised. Values above 0 count as on.
    if (auto* button = dynamic_cast<juce::Button*>(a.source->listened_widget()))
        button->setToggleState(value > 0, juce::sendNotificationSync);
    else
        a.source->set_value(value);
    p->host_skip = false;
    control_moved(p, value, y_axis);
}

//==============================================================================================
// The sources' and the automation sliders' changes.

void XYPad::source_changed(juce::Component* widget, int value)
{
    for (bool y_axis : { false, true })
    {
        auto& a = axis(y_axis);
        if (a.source == nullptr || a.source_widget == nullptr || a.source->listened_widget() != widget)
            continue;
        auto* p = source_param(y_axis);
        if (p == nullptr)
            continue;
        if (remote_mode() == 2)
        {
            // The performance parameter takes the change, as a host's would.
            a.automation->setValue(value, juce::dontSendNotification);
            // Calls the base handler directly after a silent `setValue`. Going through this
            // class's own override would reach `host_automate_update` and write the value back
            // into the source it came from.
            UIComponent_Base::sliderValueChanged(a.automation.get());
        }
        else
            control_moved(p, value, y_axis);
    }
}

// Serves two kinds of slider. A mapped source moves the point through `source_changed`; an
// automation slider drives its axis's source instead. A missing source parameter arrives as null
// and is ignored there.
void XYPad::sliderValueChanged(juce::Slider* slider)
{
    if (slider == nullptr)
        return;
    source_changed(slider, (int) slider->getValue());
    for (bool y_axis : { false, true })
        if (slider == axis(y_axis).automation.get())
            host_automate_update(source_param(y_axis), (int) slider->getValue(), y_axis);
}

void XYPad::comboBoxChanged(juce::ComboBox* combo)
{
    if (combo != nullptr)
        source_changed(combo, combo->getSelectedItemIndex());
}

void XYPad::buttonClicked(juce::Button* button)
{
    if (button != nullptr)
        source_changed(button, button->getToggleState() ? 1 : 0);
}

//==============================================================================================
// OSC.

nep_midi::OSCProcessor* XYPad::osc_output()
{
    auto* engine = get_midi_proc();
    auto* osc = engine != nullptr ? engine->get_osc_output() : nullptr;
    // Null covers both a missing output and one with value sending switched off, so callers need a
    // single test.
    return osc != nullptr && osc->values_on ? osc : nullptr;
}

void XYPad::send_move(bool y_axis, float f)
{
    if (auto* osc = osc_output())
    {
        // Receivers depend on the argument order: pad index, axis, kind, payload. Pad 0 moving on
        // Y to a quarter reads 0, "y", "val", 0.25. A mapping message differs in its kind, "name",
        // and carries a string.
        juce::OSCMessage m{ juce::OSCAddressPattern(osc_address) };
        m.addInt32(pad_index());
        m.addString(y_axis ? "y" : "x");
        m.addString("val");
        m.addFloat32(f);
        osc->send_osc(m);
    }
}

void XYPad::send_mapping(bool y_axis)
{
    if (auto* osc = osc_output())
    {
        juce::OSCMessage m{ juce::OSCAddressPattern(osc_address) };
        m.addInt32(pad_index());
        m.addString(y_axis ? "y" : "x");
        m.addString("name");
        m.addString(axis(y_axis).name);
        osc->send_osc(m);
    }
}

//==============================================================================================
// Drawing and the mouse.

void XYPad::paint(juce::Graphics& g)
{
    const bool active = is_live();
    const auto alpha = active ? (juce::uint8) 0xFF : inactive_alpha;
    const auto s = (float) side;
    g.setGradientFill(juce::ColourGradient(juce::Colour(background_right).withAlpha(alpha), s, s / 2.0f,
                                           juce::Colour(background_left).withAlpha(alpha), 0.0f, s / 2.0f,
                                           false));
    g.fillRect(0, 0, side, side);
    g.setColour(active ? juce::Colours::grey : juce::Colours::darkgrey);
    g.drawRect(0, 0, side, side, 1);
    if (active)
    {
        g.setColour(point_colour);
        // `position` is the point's top left corner, which is why `travel` is the side less the
        // point size: at full travel the point still lies inside the square.
        g.fillRect(axes[0].position, axes[1].position, xy_rules::point_size, xy_rules::point_size);
    }
    g.setFont(caption_font());
    g.setColour(axes[0].label_colour);
    g.drawSingleLineText(axes[0].name, xy_rules::caption_inset, side - xy_rules::caption_inset);
    // Turns clockwise about the top left corner, taking (x, y) to (-y, x), so the text origin
    // (inset, -inset) lands at (inset, inset). The transform stays on, so anything unrotated has
    // to be drawn before it.
    g.addTransform(juce::AffineTransform::rotation(quarter_turn));
    g.setColour(axes[1].label_colour);
    g.drawSingleLineText(axes[1].name, xy_rules::caption_inset, -xy_rules::caption_inset);
}

juce::Font XYPad::caption_font() const
{
    // The range sliders show over the pad in range mode, for the axes that are mapped.
    const bool ranges = owner != nullptr && owner->range_mode;
    // Used for measuring alone: the share of the height taken by the ascent hardly depends on
    // size, so it can be found before the real height is known.
    const juce::Font unit(100.0f);
    return juce::Font(xy_rules::caption_font_height(side, ranges, unit.getAscent() / unit.getHeight()));
}

juce::Rectangle<float> XYPad::caption_area(bool y_axis) const
{
    const auto font = caption_font();
    const float width = font.getStringWidthFloat(axis(y_axis).name);
    const auto inset = (float) xy_rules::caption_inset;
    // The Y caption reads downwards from the top, its glyphs rising to the right of its baseline.
    if (y_axis)
        return { inset - font.getDescent(), inset, font.getHeight(), width };
    return { inset, (float) side - inset - font.getAscent(), width, font.getHeight() };
}

void XYPad::lookAndFeelChanged()
{
    // Caption colours are copied when an axis is mapped, so a theme change has to fetch them
    // again.
    for (auto& a : axes)
        if (a.param != nullptr && a.source != nullptr)
            a.label_colour = XYPanel::axis_colour(*a.param);
    repaint();
}

void XYPad::mouseDown(const juce::MouseEvent& e)
{
    auto* state = get_app_state();
    if (state != nullptr && state->get_switch("has_control_rhm") && e.mods.isRightButtonDown())
    {
        show_rhm();
        return;
    }
    // A plain press counts as the start of a drag, so the point jumps to the mouse at once. A
    // right press does the same when the menu switch is off.
    mouseDrag(e);
}

void XYPad::mouseDrag(const juce::MouseEvent& e)
{
    // In range mode the sliders lie over the pad, so drags must not move the point or change
    // values.
    if (is_live() && (owner == nullptr || !owner->range_mode))
        process_mouse(e.x, e.y);
}

void XYPad::mouseUp(const juce::MouseEvent&)
{
    if (!reset_mode)
        return;
    // Without a stored return point, the point goes to the bottom left: x 0, and y at the full
    // side because screen y grows downwards. It goes through `process_mouse`, so mapped parameters
    // follow it back.
    const int x = axes[0].reset_position != -1 ? axes[0].reset_position : 0;
    const int y = axes[1].reset_position != -1 ? axes[1].reset_position : side;
    process_mouse(x, y);
}

bool XYPad::long_press_clicked(juce::Component* c)
{
    return owner != nullptr && owner->long_press_clicked(c);
}
} // namespace nep_gui
