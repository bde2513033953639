// Where the keyboard panel's controls go: which show, the slider styles, and the nested flex
// boxes of the side panel, the chord or drum column and the playing area.
#include "gui/keyboard/Keyboard.h"

#include "app/AppState.h"

#include <deque>

namespace nep_gui
{
namespace
{
using namespace keyboard_rules;
using Margin = juce::FlexItem::Margin;

// Setting that lay_out reads to choose which end of the main row the side panel takes; a missing
// setting counts as false.
constexpr const char* left_hand_key = "left_hand";

// Heights and widths of the flex items, in pixels.
constexpr float top_box_max_height = 100;
constexpr float top_box_max_height_tablet = 30;
constexpr float keyboard_row_max_height = 30;
constexpr float channels_height = 30;
constexpr float type_row_height = 30;
constexpr float option_height = 20;
constexpr float link_row_height = 25;
constexpr float shift_row_height = 40;
constexpr float rhythm_max_height = 50;
// A slider of the arpeggiator's column: its caption row above a track its thumb fits in.
constexpr float arp_slider_min_height = 30;
constexpr float drum_latch_height = 40;
constexpr float drum_select_height = 50;
constexpr float drum_row_height = 40;
// A cap and not a fixed width, so that the buttons beside the velocity slider take over what it
// gives up.
constexpr float drum_velocity_max_width = 50;

// Grow factors that the layout leaves open: the selection column against the performance
// row, and the drum side panel's velocity row.
constexpr float selection_grow = 8;
constexpr float drum_row_grow = 4;

/** The boxes of one layout pass; a deque keeps them in place while items refer to them. */
struct Boxes
{
    std::deque<juce::FlexBox> all;

    // The returned reference stays valid while further boxes are made, because a deque does not
    // move its elements when it grows at the end. A vector would leave earlier references and the
    // items' pointers dangling.
    juce::FlexBox& make(juce::FlexBox::Direction direction)
    {
        auto& box = all.emplace_back();
        box.flexDirection = direction;
        return box;
    }
    juce::FlexBox& row() { return make(juce::FlexBox::Direction::row); }
    juce::FlexBox& column() { return make(juce::FlexBox::Direction::column); }
};

// The factor is a share of the free space, not a size: siblings with 10 and 1 get 10/11 and 1/11
// of it, before any maximum or minimum applies.
juce::FlexItem grow(juce::Component& c, float g)
{
    return juce::FlexItem(c).withFlex(g);
}

juce::FlexItem grow(juce::FlexBox& b, float g)
{
    return juce::FlexItem(b).withFlex(g);
}

// The item keeps a grow factor of zero, so spare height in a column goes to its growing siblings.
juce::FlexItem fixed_height(juce::Component& c, float h)
{
    return juce::FlexItem(c).withHeight(h);
}

juce::FlexItem fixed_height(juce::FlexBox& b, float h)
{
    return juce::FlexItem(b).withHeight(h);
}

// Margin takes its values in the order top, right, bottom, left.
Margin right(float m)
{
    return Margin(0, m, 0, 0);
}

Margin bottom(float m)
{
    return Margin(0, 0, m, 0);
}

Margin top(float m)
{
    return Margin(m, 0, 0, 0);
}
} // namespace

// The order matters. lay_out asks components whether they are visible, so set_visibility has to
// come before it, and place_pad_sliders reads the pad bounds that lay_out has just set.
void Keyboard::resized()
{
    populate_cells(false);
    set_visibility();
    set_slider_styles();
    lay_out();
    place_pad_sliders();
}

// Collects the modes and options into a View_State, lets shown() decide for each group of
// controls, then applies the answer. The pads are handled apart at the end because each one
// depends on its own row and column.
void Keyboard::set_visibility()
{
    View_State v;
    v.pads = pads_shown && !drum_mode;
    v.drum = drum_mode;
    v.arp = arp_on;
    v.chords = chords_on;
    auto* state = get_app_state();
    // Without an application state the arpeggiator counts as unavailable.
    v.has_arp = state != nullptr && state->get_switch("has_arp");
    v.vel_sens = vel_sens_button.getToggleState();
    v.show_mod = options.show_mod;
    v.show_bend = options.show_bend;
    v.show_after_touch = options.show_after_touch;
    v.layout_flag = drumpad_options.layout_flag;
    const auto s = shown(v);

    auto show = [](std::initializer_list<juce::Component*> list, bool on) {
        for (auto* c : list)
            c->setVisible(on);
    };
    show({ &octave_selector, &root_selector, &scale_selector, &custom_scale, &vel_sens_button,
           &chords_button },
         s.pad_choices);
    show({ &arp_button }, s.arp_toggle);
    show({ &hold_button }, s.hold);
    show({ &latch_button }, s.latch);
    show({ &chord_selector, &conf_button }, s.chord_slots);
    show({ &repeat_selector, &select_button }, s.repeat);
    show({ &mod_slider }, s.mod);
    show({ &bend_slider }, s.bend);
    show({ &after_touch_slider }, s.after_touch);
    show({ &auto_button }, s.auto_bend);
    // "After Touch" stands in for "Send Off" while a pad is held; it gives the place back.
    if (!after_touch_button.isVisible())
        show({ &send_off_button }, s.send_off);
    show({ &arp_type_selector, &arp_rate_selector, &shift_down_button, &shift_up_button, &arp_shift,
           &octave_up_button, &octave_down_button, &octaves_slider },
         s.arp_controls);
    show({ &gate_slider, &swing_slider }, s.gate);
    show({ &tempo_slider, &link_button, &quant_button }, s.tempo_link);
    show({ &boundary_button, &skip_rhythm_button, &arp_reset_selector }, s.arp_extras);
    for (auto* step : rhythm_steps)
        step->setVisible(s.arp_extras);
    show({ &key_width_slider, &piano }, s.piano);
    show({ &fixed_button }, s.fixed);
    show({ &view_mode_selector }, s.view_mode);
    // With a single channel there is nothing to choose, so the selector needs at least two.
    show({ &channel_selector }, !drum_mode && pads_shown && channel_states.size() >= 2);

    // The pads in the visible part of the grid.
    int rows = 0, columns = 0, first_row = 0;
    // In the piano view neither branch runs and the counts stay zero, so the test below hides
    // every pad.
    if (drum_mode)
    {
        rows = drum_shape.rows;
        columns = drum_shape.columns;
    }
    else if (pads_shown)
    {
        rows = grid_rows;
        columns = visible_columns;
        // Leading rows can be left out depending on the pad layout and velocity sensitivity.
        // lay_out starts its grid at the same row, and the two must agree, or visible pads would
        // get no place.
        first_row = hidden_rows(pad_layout, v.vel_sens);
    }
    for (auto* pad : pads)
    {
        // Drum pads are numbered densely by the drum shape: with 4 columns, pad 9 is at row 2,
        // column 1. Note pads keep the stride grid_columns even when fewer columns are visible, so
        // narrowing the view does not renumber them. A drum shape without columns puts the pad at
        // row == rows, which hides it and avoids a division by zero.
        const int row = drum_mode ? (columns > 0 ? pad->index / columns : rows) : pad->index / grid_columns;
        const int column = drum_mode ? (columns > 0 ? pad->index % columns : 0) : pad->index % grid_columns;
        pad->setVisible(row >= first_row && row < rows && column < columns);
    }
}

// With the arpeggiator on, these sliders are stacked as thin rows in its column; otherwise they
// stand side by side as tall faders. Comparing the style first saves the look-and-feel update and
// repaint on resizes that do not change it.
void Keyboard::set_slider_styles()
{
    const auto style = arp_on ? juce::Slider::LinearHorizontal : juce::Slider::LinearVertical;
    for (auto* s : { &velocity_slider, &bend_slider, &after_touch_slider, &mod_slider })
        if (s->getSliderStyle() != style)
        {
            s->setSliderStyle(style);
            s->lookAndFeelChanged();
            s->repaint();
        }
}

// Builds the tree of boxes from the inside out: first the side panel for the current mode, then
// the playing area, then the main row that joins them. Nothing moves until performLayout at the
// end, which also lays out the nested boxes.
void Keyboard::lay_out()
{
    // Flex items point to their nested boxes, so this has to outlive the performLayout call at the
    // end.
    Boxes boxes;
    const bool pad_view = pads_shown && !drum_mode;
    const bool tablet = nep_app::AppState::m_tablet;

    // Columns and rows the side panels share.
    auto& velocity_column = boxes.column();
    velocity_column.items.add(grow(velocity_slider, 10));
    // The drum panel gives the fixed button a row of its own further down, so it is left out here
    // in drum mode.
    if (!drum_mode && fixed_button.isVisible())
        velocity_column.items.add(grow(fixed_button, 1));

    auto& link_row = boxes.row();
    link_row.items.add(grow(link_button, 1).withMargin(right(5)));
    link_row.items.add(grow(quant_button, 1));

    // Each branch below sets both the box and its width; the main row dereferences the pointer
    // without a check.
    juce::FlexBox* side = nullptr;
    float side_width = 0;
    if (drum_mode)
    {
        auto& drum_column = boxes.column();
        drum_column.items.add(fixed_height(latch_button, drum_latch_height).withMargin(bottom(2)));
        drum_column.items.add(fixed_height(select_button, drum_select_height).withMargin(bottom(2)));
        drum_column.items.add(grow(repeat_selector, 1).withMargin(bottom(5)));

        auto& velocity_row = boxes.row();
        velocity_row.items.add(
            grow(velocity_column, 1).withMaxWidth(drum_velocity_max_width).withMargin(bottom(5)));
        velocity_row.items.add(grow(drum_column, 1));

        side = &boxes.column();
        // With the flag set, gate and swing grow by 1 each against the velocity row's 4, so that
        // row gets 4/6 of the height left by the fixed rows. Without it the row takes all of that
        // height.
        if (drumpad_options.layout_flag)
        {
            side->items.add(grow(gate_slider, 1));
            side->items.add(grow(swing_slider, 1));
        }
        side->items.add(grow(velocity_row, drum_row_grow));
        side->items.add(fixed_height(tempo_slider, drum_row_height));
        side->items.add(fixed_height(link_row, drum_row_height));
        side->items.add(fixed_height(fixed_button, drum_row_height));
        side_width = (float) drum_side_panel_width;
    }
    else
    {
        // The pad view puts its two buttons side by side; the piano view stacks the selector above
        // the key width slider, which needs the greater share of the height.
        auto& top_box = pad_view ? boxes.row() : boxes.column();
        if (pad_view)
        {
            top_box.items.add(
                grow(view_mode_selector, 1).withMaxHeight(keyboard_row_max_height).withMargin(right(2)));
            top_box.items.add(grow(vel_sens_button, 1).withMaxHeight(keyboard_row_max_height));
        }
        else
        {
            top_box.items.add(
                grow(view_mode_selector, 1).withMaxHeight(keyboard_row_max_height).withMargin(bottom(10)));
            top_box.items.add(grow(key_width_slider, 2));
        }

        // The middle part of the side panel: the arpeggiator's column or the performance row. The
        // minimum stays zero for the performance row, which may shrink freely.
        juce::FlexBox* control_area = nullptr;
        float control_min_height = 0;
        if (arp_on)
        {
            auto& type_row = boxes.row();
            type_row.items.add(grow(arp_type_selector, 1.4f).withMargin(right(5)));
            type_row.items.add(grow(arp_rate_selector, 1));
            auto& shift_row = boxes.row();
            shift_row.items.add(grow(shift_down_button, 1).withMargin(right(5)));
            shift_row.items.add(grow(shift_up_button, 1).withMargin(right(5)));
            shift_row.items.add(grow(arp_shift, 1));
            auto& octave_shift_row = boxes.row();
            octave_shift_row.items.add(grow(octave_down_button, 1).withMargin(right(5)));
            octave_shift_row.items.add(grow(octave_up_button, 1).withMargin(right(5)));
            octave_shift_row.items.add(grow(arp_reset_selector, 1));

            auto& slider_column = boxes.column();
            for (auto* s : { &tempo_slider, &octaves_slider, &gate_slider, &swing_slider, &velocity_slider })
                slider_column.items.add(grow(*s, 1));
            // The three optional sliders join the column only while visible, so hidden ones leave
            // no gap and do not count towards the minimum height below.
            for (auto* s : { &mod_slider, &bend_slider, &after_touch_slider })
                if (s->isVisible())
                    slider_column.items.add(grow(*s, 1));

            auto& rhythm = boxes.column();
            // Two rows of eight, so rhythm_steps must hold at least sixteen buttons. Row 1, k = 3
            // is step 11. The last step in a row and the second row get no margin, which keeps the
            // gaps between buttons and off the outer edges.
            for (int r = 0; r < 2; ++r)
            {
                auto& step_row = boxes.row();
                for (int k = 0; k < 8; ++k)
                    step_row.items.add(
                        grow(*rhythm_steps[r * 8 + k], 1).withMargin(right(k < 7 ? 2.0f : 0.0f)));
                rhythm.items.add(grow(step_row, 1).withMargin(bottom(r == 0 ? 2.0f : 0.0f)));
            }

            auto& arp_column = boxes.column();
            arp_column.items.add(fixed_height(type_row, type_row_height).withMargin(Margin(5, 0, 2, 0)));
            arp_column.items.add(fixed_height(boundary_button, option_height).withMargin(bottom(2)));
            arp_column.items.add(fixed_height(link_row, link_row_height).withMargin(bottom(2)));
            arp_column.items.add(fixed_height(shift_row, shift_row_height).withMargin(bottom(2)));
            arp_column.items.add(fixed_height(octave_shift_row, shift_row_height).withMargin(bottom(2)));
            // Follows the number of sliders actually added: the five constant ones need 150
            // pixels, and all eight need 240.
            const float sliders_min = arp_slider_min_height * (float) slider_column.items.size();
            arp_column.items.add(grow(slider_column, 1).withMinHeight(sliders_min).withMargin(bottom(2)));
            // The rhythm rows grow by 0.3 against the sliders' 1 and stop at their maximum, so a
            // tall panel gives the extra height to the sliders.
            arp_column.items.add(grow(rhythm, 0.3f).withMaxHeight(rhythm_max_height).withMargin(bottom(2)));
            arp_column.items.add(fixed_height(skip_rhythm_button, option_height));
            control_area = &arp_column;
            // Must match the items added above: 5 is the top margin of the type row and 2 * 7 the
            // seven bottom margins of 2. With five sliders the sum is 150 + 30 + 40 + 25 + 80 + 5
            // + 14 = 344. The rhythm box has no minimum of its own and is not counted. A new row
            // has to be added here too.
            control_min_height = sliders_min + type_row_height + option_height * 2 + link_row_height +
                                 shift_row_height * 2 + 5 + 2 * 7;
        }
        else
        {
            auto& bend_column = boxes.column();
            bend_column.items.add(grow(bend_slider, 10).withMargin(bottom(5)));
            if (auto_button.isVisible())
                bend_column.items.add(grow(auto_button, 1));
            auto& performance_row = boxes.row();
            // The velocity column comes along whenever one of the optional faders is enabled, or
            // when its own slider is visible.
            if (options.show_mod || options.show_bend || options.show_after_touch ||
                velocity_slider.isVisible())
                performance_row.items.add(grow(velocity_column, 1));
            if (options.show_mod)
                performance_row.items.add(grow(mod_slider, 1));
            if (options.show_bend)
                performance_row.items.add(grow(bend_column, 1));
            if (options.show_after_touch)
                performance_row.items.add(grow(after_touch_slider, 1));
            control_area = &performance_row;
        }

        side = &boxes.column();
        // The growing parts share the panel's height by weight. In the pad view they are 1 for
        // this box, 7 or 4 for the control area and 8 for the selection column; the piano view has
        // two halves in place of the 8.
        side->items.add(
            grow(top_box, 1)
                .withMaxHeight(pad_view && tablet ? top_box_max_height_tablet : top_box_max_height));
        side->items.add(grow(*control_area, arp_on ? 7.0f : 4.0f).withMinHeight(control_min_height));
        if (pad_view)
        {
            auto& root_row = boxes.row();
            root_row.items.add(grow(root_selector, 1.5f).withMargin(right(5)));
            root_row.items.add(grow(chords_button, 1));
            auto& scale_row = boxes.row();
            // The margin separates the scale selector from the arpeggiator button; without that
            // button the selector runs to the edge.
            scale_row.items.add(
                grow(scale_selector, 1.5f).withMargin(right(arp_button.isVisible() ? 5.0f : 0.0f)));
            if (arp_button.isVisible())
                scale_row.items.add(grow(arp_button, 1));

            auto& selection = boxes.column();
            selection.items.add(grow(hold_button, 1.5f));
            if (!arp_on)
                selection.items.add(grow(send_off_button, 1.5f).withMargin(bottom(3)));
            selection.items.add(grow(octave_selector, 3).withMargin(Margin(3, 0, 3, 0)));
            selection.items.add(grow(root_row, 1).withMargin(bottom(5)));
            selection.items.add(grow(scale_row, 1));
            // Editing a custom scale needs more room. Without the arpeggiator its share rises from
            // 4/12 to 6/14 of the column, at the expense of the other selectors.
            selection.items.add(
                grow(custom_scale, custom_scale.is_editing() ? 6.0f : 4.0f).withMargin(top(5)));
            side->items.add(grow(selection, selection_grow).withMargin(top(5)));
        }
        else
        {
            side->items.add(grow(hold_button, 0.5f));
            side->items.add(grow(send_off_button, 0.5f));
        }
        side_width = (float) side_panel_width;
    }

    // The playing area: the piano keyboard, or the pad grid under the channel selector.
    auto& playing = boxes.column();
    if (!pad_view && !drum_mode)
        playing.items.add(grow(piano, 1));
    else
    {
        if (channel_selector.isVisible())
            playing.items.add(fixed_height(channel_selector, channels_height).withMargin(bottom(5)));
        auto& grid = boxes.column();
        const int columns = drum_mode ? drum_shape.columns : visible_columns;
        const int rows = drum_mode ? drum_shape.rows : grid_rows;
        const int first_row = drum_mode ? 0 : hidden_rows(pad_layout, vel_sens_button.getToggleState());
        // Hidden rows are skipped rather than added empty, so the remaining rows share the full
        // height. The pad index uses the same stride as set_visibility: the drum shape's columns
        // for drums, grid_columns for notes.
        for (int r = first_row; r < rows; ++r)
        {
            auto& row = boxes.row();
            for (int c = 0; c < columns; ++c)
                row.items.add(grow(*pads[drum_mode ? r * columns + c : r * grid_columns + c], 1));
            grid.items.add(grow(row, 1));
        }
        playing.items.add(grow(grid, 1));
    }

    const bool left_hand = bool_setting(left_hand_key, false);
    const float playing_grow = tablet && !pad_view && !drum_mode ? 2.0f : 4.0f;
    auto& main_row = boxes.row();
    // The side panel and the chord column have set widths, while the playing area grows into what
    // is left of the row.
    auto side_item = juce::FlexItem(*side).withWidth(side_width);
    auto chord_item = juce::FlexItem();
    const bool chord_column_shown = !drum_mode && chords_on;
    auto& chord_column = boxes.column();
    if (chord_column_shown)
    {
        chord_column.items.add(
            grow(latch_button, 1).withMaxHeight(keyboard_row_max_height).withMargin(bottom(5)));
        chord_column.items.add(grow(chord_selector, 1));
        chord_column.items.add(
            grow(conf_button, 1).withMaxHeight(keyboard_row_max_height).withMargin(top(5)));
        chord_item = juce::FlexItem(chord_column).withWidth((float) chord_column_width).withMargin(right(5));
    }
    // The left-hand setting mirrors the order, with the chord column in the middle either way.
    // Each item but the last carries a right margin of 5, so the gaps stay the same in both
    // orders.
    if (!left_hand)
    {
        main_row.items.add(side_item.withMargin(right(5)));
        if (chord_column_shown)
            main_row.items.add(chord_item);
        main_row.items.add(grow(playing, playing_grow));
    }
    else
    {
        main_row.items.add(grow(playing, playing_grow).withMargin(right(5)));
        if (chord_column_shown)
            main_row.items.add(chord_item);
        main_row.items.add(side_item);
    }
    // Sets the bounds of all the components in the nested boxes, relative to this component.
    main_row.performLayout(getLocalBounds());
}

// Needs the final pad bounds, so it runs after lay_out. Hidden pads are included, with whatever
// bounds they last had.
void Keyboard::place_pad_sliders()
{
    for (int i = 0; i < num_pads; ++i)
    {
        // The right 30 % of the pad, in whole pixels truncated.
        const auto b = pads[i]->getBounds();
        // Offset and width are truncated separately: a pad 55 wide gives an offset of 38 and a
        // width of 16, leaving one pixel free at the right edge.
        const int w = juce::jmax(0, b.getWidth());
        pad_sliders[i]->setBounds(b.getX() + w * 7 / 10, b.getY(), w * 3 / 10, b.getHeight());
    }
}
} // namespace nep_gui
