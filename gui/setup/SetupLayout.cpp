// The settings page's layout: nested flex boxes built from the edition's switches, the page's
// options and the form, laid out by `resized`.
#include "gui/setup/Setup.h"

#include "app/AppState.h"
#include "gui/main/MainGUI_Base.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
namespace
{
// Zero basis with grow and shrink of 1 makes items share a row by weight alone, whatever size the
// component had before. The item keeps a pointer to the component, not a copy.
juce::FlexItem flex1(juce::Component& c)
{
    return juce::FlexItem(c).withFlex(1.0f, 1.0f, 0.0f);
}

// Takes one share of a row without showing anything, so that a row with a missing control keeps
// its other controls in line with the rows above and below.
juce::FlexItem empty_flex1()
{
    return juce::FlexItem().withFlex(1.0f, 1.0f, 0.0f);
}

// A FlexItem keeps only a pointer to the nested box, so the box must still exist when `resized`
// runs the layout. That is why callers pass member boxes or rows from `new_row`, not locals.
juce::FlexItem box_item(juce::FlexBox& box)
{
    return juce::FlexItem(box).withFlex(1.0f, 1.0f, 0.0f);
}

// Upper limit for the right column's selectors, caption included: with a 20 pixel caption the box
// itself gets at most 20, with the low page's 15 at most 25.
constexpr float selector_row_h = 40.0f;

// Below this height (the sub panel) the left column's captions shrink to the right column's
// size, so the port boxes under them stay tall enough to read.
constexpr int low_page_h = 240;
// Also the font height of the version and status labels in the desktop form; see `resized`.
constexpr int caption_h = 20;
constexpr int low_caption_h = 15;
constexpr int zoom_label_w = 55;

// A row of selectors whose captions sit above their boxes: twice a plain row's share, so that
// in a low page (the sub panel) the boxes stay tall enough to read.
juce::FlexItem captioned_row(juce::FlexBox& box)
{
    // With the channel row present the left column counts 10 shares: three captioned rows of 2 and
    // four plain rows of 1. A 200 pixel page then gives a captioned row about 40 pixels, which is
    // 25 for the box under a 15 pixel caption.
    return juce::FlexItem(box).withFlex(2.0f, 1.0f, 0.0f);
}

} // namespace

// The row is created on the heap and handed to m_flex_boxes because the layout runs after the
// set-up method has returned; a local box would leave the parent's item pointing at nothing.
juce::FlexBox& Setup::new_row()
{
    auto* row = m_flex_boxes.add(new juce::FlexBox());
    row->flexDirection = juce::FlexBox::Direction::row;
    return *row;
}

// Rebuilds the whole tree from nothing, so it can be called again whenever a switch, an option or
// a control's visibility changes. The argument is not used.
void Setup::setup_flex(bool)
{
    // These four boxes are members and outlive a rebuild. Without the clearing, a second call
    // would add each control to them again.
    for (auto* box : { &left_column, &switch_column, &selector_row, &right_column })
        box->items.clear();
    clear_flex();
    // The touch form turns wrapping on for this same box, so both properties are put back before
    // either form fills it.
    switch_column.flexDirection = juce::FlexBox::Direction::column;
    switch_column.flexWrap = juce::FlexBox::Wrap::noWrap;

    if (nep_app::AppState::m_phone || nep_app::AppState::m_tablet)
        setup_touch_flex();
    else
        setup_desktop_flex();
    // Building the boxes moves nothing. The direct call applies the new tree even when the page's
    // size has not changed.
    resized();
}

// The touch forms show one column of switches and no selectors. `resized` hides a number of the
// desktop controls that this method does not place.
void Setup::setup_touch_flex()
{
    auto* s = state();
    // Without an application state each switch reads as off, so the optional rows are left out.
    auto on = [s](const char* name) { return s != nullptr && s->get_switch(name); };
    // The window's own auto-upload and auto-send options are not known here; the page's
    // options decide.
    const bool auto_upload = options.offer_auto_upload;
    const bool auto_send = options.offer_auto_send;

    for (auto* b : { &show_vals_toggle, &show_vals_above_toggle, &fine_control_toggle, &show_all_midi_toggle,
                     &midi_in_toggle, &midi_thru_toggle, &midi_sets_dirty_toggle, &track_pc_toggle,
                     &track_pc_refresh_toggle, &sync_editor_toggle, &show_env_toggle, &show_env_controls_toggle,
                     &animate_lfo_toggle, &auto_upload_toggle, &auto_send_toggle, &perform_toggle,
                     &show_mapped_toggle, &combine_macros_toggle, &show_dirty_toggle })
        b->getProperties().set("font_size", 20);

    // Rows grow evenly to fill the column but stop at 30 pixels, so a tall screen does not stretch
    // a few switches over its whole height.
    auto item = [](juce::Component& c) {
        return juce::FlexItem(c).withFlex(1.0f, 0.0f, 0.5f).withMaxHeight(30.0f);
    };
    switch_column.items.add(item(fine_control_toggle));
    if (on("has_envelope"))
    {
        switch_column.items.add(item(show_env_toggle));
        switch_column.items.add(item(show_env_controls_toggle));
        // Nested on purpose in the envelope test: the LFO switch is placed only in editions that
        // have both.
        if (on("has_lfo_display"))
            switch_column.items.add(item(animate_lfo_toggle));
    }
    if (auto_upload || auto_send)
    {
        auto& row = new_row();
        if (auto_upload)
            row.items.add(juce::FlexItem(auto_upload_toggle).withFlex(1.0f, 0.0f, 0.5f));
        // The empty item goes in with the auto-send switch. Both switches offered gives three
        // equal cells with the last one blank, auto-send alone gives two halves, and auto-upload
        // alone fills the row.
        if (auto_send)
        {
            row.items.add(juce::FlexItem(auto_send_toggle).withFlex(1.0f, 0.0f, 0.5f));
            row.items.add(juce::FlexItem().withFlex(1.0f, 0.0f, 0.5f));
        }
        switch_column.items.add(juce::FlexItem(row).withFlex(1.0f, 0.0f, 0.5f).withMaxHeight(30.0f));
    }
    auto* params = get_parameters();
    const bool macro_maps = params != nullptr && !params->macro_dest_map.entries.empty();
    // The count test must come before `at(0)`, which needs the entry to exist. An existing map
    // without entries counts as no map.
    const bool mod_maps = params != nullptr && params->mod_dest_maps.count(0) != 0 &&
                          !params->mod_dest_maps.at(0).entries.empty();
    if (macro_maps || mod_maps)
        switch_column.items.add(item(show_mapped_toggle));

    switch_column.flexWrap = juce::FlexBox::Wrap::wrap;
    m_flex.items.add(box_item(switch_column));
}

// Two equal columns: ports, channels and files on the left, selectors and switches on the right.
// Rows are added from top to bottom, so the order of the blocks is the order on the page.
void Setup::setup_desktop_flex()
{
    auto* s = state();
    auto on = [s](const char* name) { return s != nullptr && s->get_switch(name); };
    const bool split_plugin = on("has_split_plugin");
    // The option alone is not enough: the switch's own visible flag counts too.
    // `show_stored_switches` therefore sets the visibility before it calls `setup_flex`.
    const bool auto_upload = options.offer_auto_upload && auto_upload_toggle.isVisible();
    const bool auto_send = options.offer_auto_send && auto_send_toggle.isVisible();

    m_flex.flexDirection = juce::FlexBox::Direction::row;
    m_flex.items.add(juce::FlexItem(left_column).withFlex(0.5f, 1.0f, 0.0f).withMargin({ 0, 5, 0, 0 }));
    m_flex.items.add(juce::FlexItem(right_column).withFlex(0.5f, 1.0f, 0.0f));

    // Left column.
    left_column.flexDirection = juce::FlexBox::Direction::column;
    {
        auto& row = new_row();
        const auto font = version_label.getFont();
        // The width is measured once, while the row is built: a text 83.2 pixels wide gives 84 +
        // 12 = 96. A longer text set later keeps the old width until the next `setup_flex`.
        const float w = std::ceil(font.getStringWidthFloat(version_label.getText())) + 12.0f;
        row.items.add(juce::FlexItem(version_label).withWidth(w));
        row.items.add(juce::FlexItem().withFlex(1.0f).withMargin({ 0, 5, 0, 0 }));
        // An edition without modes gets a blank of the same width, so the rest of the row stays
        // where it is.
        if (!options.modes.isEmpty())
            row.items.add(juce::FlexItem(mode_combo).withWidth(100.0f));
        else
            row.items.add(juce::FlexItem().withWidth(100.0f));
        if (split_plugin)
        {
            plugin_mode_combo.setVisible(true);
            row.items.add(juce::FlexItem(plugin_mode_combo).withFlex(1.0f).withMinWidth(150.0f));
        }
        left_column.items.add(box_item(row));
    }
    {
        auto& row = new_row();
        row.items.add(flex1(synth_port_combo));
        // Margins run top, right, bottom, left. The cap of 150 hands the width the switch does not
        // need to the port selector beside it.
        row.items.add(flex1(show_all_midi_toggle).withMaxWidth(150.0f).withMargin({ 1, 10, 1, 10 }));
        row.items.add(juce::FlexItem(rescan_button).withWidth(100.0f));
        left_column.items.add(captioned_row(row));
    }
    {
        auto& row = new_row();
        row.items.add(flex1(control_port_combo));
        row.items.add(juce::FlexItem(user_guide_button).withWidth(100.0f));
        left_column.items.add(captioned_row(row));
    }
    // The OSC row and the channel selectors compete for the same place. OSC wins, so an edition
    // with OSC gets no channel row even if part_channels is set.
    if (on("has_osc"))
    {
        auto& row = new_row();
        row.items.add(flex1(osc_enable_toggle));
        row.items.add(flex1(osc_button));
        left_column.items.add(box_item(row));
    }
    else if (options.part_channels)
    {
        auto& row = new_row();
        if (!part_channel_combos.isEmpty())
        {
            // One selector per part replaces the single channel selector, which is hidden so that
            // it does not stay on the page at old bounds.
            for (auto* c : part_channel_combos)
                row.items.add(juce::FlexItem(*c).withFlex(2.0f, 1.0f, 0.0f).withMaxWidth(200.0f).withMargin(
                    { 0, 10, 0, 0 }));
            midi_ch_combo.setVisible(false);
        }
        else
            row.items.add(juce::FlexItem(midi_ch_combo).withFlex(2.0f, 1.0f, 0.0f).withMaxWidth(175.0f));
        left_column.items.add(captioned_row(row));
    }
    else
        midi_ch_combo.setVisible(false);
    {
        auto& row = new_row();
        if (nep_app::AppState::plugin_build() && on("has_host_midi"))
            row.items.add(flex1(host_midi_toggle));
        // The OSC text fields take their bounds from these three switches in `resized`. Removing
        // or moving one here also moves the field that sits on it.
        row.items.add(flex1(midi_in_toggle));
        row.items.add(flex1(midi_thru_toggle));
        row.items.add(flex1(midi_sets_dirty_toggle));
        left_column.items.add(box_item(row).withMargin({ 0, 0, 0, -5 }));
    }
    {
        auto& row = new_row();
        row.items.add(flex1(status_label));
        left_column.items.add(box_item(row).withMargin({ 1, 0, 1, -5 }));
    }
    {
        auto& row = new_row();
        row.items.add(flex1(load_all_button));
        row.items.add(flex1(save_all_button).withMargin({ 1, 0, 1, 10 }));
        row.items.add(flex1(check_updates_button).withMargin({ 1, 0, 1, 10 }));
        left_column.items.add(box_item(row));
    }

    // Right column.
    selector_row.flexDirection = juce::FlexBox::Direction::row;
    selector_row.items.add(flex1(double_click_combo));
    selector_row.items.add(flex1(skin_combo).withMargin({ 0, 20, 0, 20 }));
    selector_row.items.add(flex1(remote_mode_combo));

    {
        auto& row = new_row();
        row.items.add(flex1(show_vals_toggle));
        row.items.add(flex1(show_vals_above_toggle));
        row.items.add(flex1(show_val_toggle));
        switch_column.items.add(box_item(row));
    }
    if (on("has_envelope"))
    {
        auto& row = new_row();
        row.items.add(flex1(show_env_toggle));
        row.items.add(flex1(show_env_controls_toggle));
        // The third cell is filled either way, so the two envelope switches stay a third of the
        // row wide, in line with the three value switches above.
        if (on("has_lfo_display"))
            row.items.add(flex1(animate_lfo_toggle));
        else
            row.items.add(empty_flex1());
        switch_column.items.add(box_item(row));
    }
    else
        switch_column.items.add(flex1(perform_toggle));

    if (on("has_extended_macro_mod_map"))
    {
        auto* params = get_parameters();
        const bool macro_maps = params != nullptr && !params->macro_dest_map.entries.empty();
        const bool mod_maps = params != nullptr && params->mod_dest_maps.count(0) != 0 &&
                              !params->mod_dest_maps.at(0).entries.empty();
        // With the extended map switch on, an edition whose parameters define neither kind of map
        // gets no row here.
        if (macro_maps || mod_maps)
        {
            // The caption names what the edition really has: entries in both maps give "Show
            // Macro/Mod Maps", entries in one give that one's name.
            show_mapped_toggle.setButtonText(macro_maps && mod_maps ? "Show Macro/Mod Maps"
                                             : macro_maps         ? "Show Macro Maps"
                                                                  : "Show Mod Maps");
            auto& row = new_row();
            row.items.add(flex1(show_mapped_toggle));
            row.items.add(flex1(show_dirty_toggle));
            row.items.add(empty_flex1());
            if (on("has_combine_macros"))
                row.items.add(flex1(combine_macros_toggle));
            switch_column.items.add(box_item(row));
        }
    }
    else
    {
        auto& row = new_row();
        row.items.add(flex1(show_dirty_toggle));
        switch_column.items.add(box_item(row));
    }

    // The auto-upload switch has two possible places. The flag keeps the block further down from
    // placing it a second time.
    bool auto_upload_placed = false;
    if (options.offer_track_pc)
    {
        auto& row = new_row();
        row.items.add(flex1(track_pc_toggle));
        // The second cell goes to the refresh switch if it is offered, otherwise to auto-upload.
        // With both offered, auto-upload gets its own row below.
        if (options.offer_track_pc_refresh)
            row.items.add(flex1(track_pc_refresh_toggle));
        else if (auto_upload)
        {
            row.items.add(juce::FlexItem(auto_upload_toggle).withFlex(1.0f, 0.0f, 0.5f));
            auto_upload_placed = true;
        }
        if (options.show_sync_editor)
            row.items.add(flex1(sync_editor_toggle));
        else
            row.items.add(empty_flex1());
        switch_column.items.add(box_item(row));
    }
    if (nep_app::AppState::plugin_build())
    {
        if (options.offer_load_at_startup)
        {
            // The column already holds the value row and the envelope row or its substitute, so a
            // count above 2 means a map, dirty or tracking row was added. Both branches give the
            // switch one full-width share.
            if (switch_column.items.size() > 2)
            {
                auto& row = new_row();
                row.items.add(flex1(load_at_startup_toggle));
                switch_column.items.add(box_item(row));
            }
            else
                switch_column.items.add(flex1(load_at_startup_toggle));
        }
        else
            switch_column.items.add(flex1(write_global_toggle));
    }
    if (auto_upload && !auto_upload_placed)
    {
        auto& row = new_row();
        row.items.add(flex1(auto_upload_toggle));
        if (auto_send)
        {
            row.items.add(flex1(auto_send_toggle));
            row.items.add(empty_flex1());
        }
        switch_column.items.add(juce::FlexItem(row).withFlex(1.0f, 0.0f, 0.5f));
    }
    {
        auto& row = new_row();
        row.items.add(flex1(perform_toggle));
        row.items.add(flex1(midi_monitor_toggle));
        // The fixed label width comes off first and the other three share the rest: a row of 400
        // leaves 345, or 115 each.
        row.items.add(juce::FlexItem(zoom_label).withWidth((float) zoom_label_w));
        row.items.add(flex1(zoom_slider));
        switch_column.items.add(juce::FlexItem(row).withFlex(1.0f, 0.0f, 0.5f));
    }

    right_column.flexDirection = juce::FlexBox::Direction::column;
    // Captions sit above the boxes: 25 pixels would leave the boxes too thin to read.
    right_column.items.add(box_item(selector_row).withMaxHeight(selector_row_h));
    // Takes what the capped selector row leaves: in a page 200 high the selectors stop at 40 and
    // the switches share 160.
    right_column.items.add(box_item(switch_column));
}

void Setup::resized()
{
    const bool touch = nep_app::AppState::m_phone || nep_app::AppState::m_tablet;
    if (touch)
        for (juce::Component* c : std::initializer_list<juce::Component*>{
                 &osc_enable_toggle, &osc_out_port_editor, &osc_in_port_editor, &osc_button, &midi_in_toggle,
                 &midi_thru_toggle, &midi_sets_dirty_toggle, &show_vals_toggle, &show_vals_above_toggle,
                 &track_pc_toggle, &rescan_button, &show_all_midi_toggle, &load_all_button, &save_all_button,
                 &zoom_slider, &zoom_label })
            c->setVisible(false);

    // The limit itself counts as a normal page: a height of 239 gives 15 pixel captions, 240 gives
    // 20.
    const int captions = getHeight() < low_page_h ? low_caption_h : caption_h;
    for (auto* c : { &synth_port_combo, &control_port_combo, &midi_ch_combo })
        c->set_label_height(captions);
    for (auto* c : part_channel_combos)
        c->set_label_height(captions);
    if (!touch)
        for (auto* l : { &version_label, &status_label })
            if ((int) l->getFont().getHeight() != captions)
                l->setFont(l->getFont().withHeight((float) captions));

    // Everything below reads bounds that this call has just set, so it has to stay first.
    m_flex.performLayout(juce::Rectangle<float>(0.0f, 0.0f, (float) getWidth(), (float) getHeight()));
    // The control row has no switch in it, so its selector comes out wider. In a column of 500 the
    // synth selector gets 500 - 100 - 150 - 20 = 230 and the control selector 400, which is cut to
    // 230 here. Each layout widens it again, so this must follow it.
    control_port_combo.setBounds(control_port_combo.getBounds().withWidth(synth_port_combo.getWidth()));

    // Lays a field over another control, 5 pixels in from either side: a spot at x 40, 120 wide,
    // gives a field at 45, 110 wide. A spot narrower than 10 gives width 0 instead of a negative
    // one.
    auto on_spot = [](juce::Component& field, juce::Component& spot) {
        const auto b = spot.getBounds();
        field.setBounds(b.getX() + 5, b.getY(), juce::jmax(0, b.getWidth() - 10), b.getHeight());
    };
    if (!touch)
    {
        // Fields and switches share the same places. Only bounds are set here; which of the two
        // groups is visible is not decided by the layout.
        on_spot(osc_host_editor, midi_in_toggle);
        on_spot(osc_out_port_editor, midi_thru_toggle);
        on_spot(osc_in_port_editor, midi_sets_dirty_toggle);
    }
    else
    {
        // The touch forms place neither "Rescan" nor its row: "Bluetooth" takes the top corner.
        const auto r = rescan_button.getBounds();
        bluetooth_button.setBounds(r.getX(), r.getBottom(), r.getWidth(), r.getHeight());
        // An unplaced "Rescan" has empty bounds and would give the button no size, so it gets a
        // fixed one: x 300 in a page 400 wide.
        if (r.isEmpty())
            bluetooth_button.setBounds(getWidth() - 100, 0, 100, 30);
    }
}
} // namespace nep_gui
