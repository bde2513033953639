// The randomise panel's layout: a mode row of the controls the chosen mode uses over a row of
// toggles and buttons (desktop), or the two side by side (phone and tablet).
#include "gui/perform/RandControls.h"

#include "app/AppState.h"

namespace nep_gui
{
namespace
{
constexpr float row_max_height = 25.0f;
constexpr float row_gap = 5.0f;
constexpr float slider_margin = 10.0f;
constexpr float touch_selector_margin = 10.0f;
constexpr float min_button_width = 50.0f;

// The basis is 0, so `grow` sets an item's share of the free space rather than the component's
// current size.
juce::FlexItem item(juce::Component& c, float grow)
{
    return juce::FlexItem(c).withFlex(grow, 1.0f, 0.0f);
}

// The item refers to the nested box and does not copy it, so the box must outlive the layout. The
// boxes are therefore members of the panel.
juce::FlexItem item(juce::FlexBox& box, float grow)
{
    return juce::FlexItem(box).withFlex(grow, 1.0f, 0.0f);
}

juce::FlexItem slider_item(juce::Component& c, float grow)
{
    // JUCE margins run top, right, bottom, left, so this leaves 10 pixels on either side of the
    // slider.
    return item(c, grow).withMargin({ 0, slider_margin, 0, slider_margin });
}

juce::FlexItem selector_item(juce::Component& c, float grow, float min_width)
{
    auto i = item(c, grow).withMinWidth(min_width).withMaxHeight(row_max_height);
    // Here the margin lies above and below, making the selector lower on touch forms without
    // narrowing it.
    if (nep_app::AppState::touch_form())
        i = i.withMargin({ touch_selector_margin, 0, touch_selector_margin, 0 });
    return i;
}
} // namespace

void RandControls::show_mode_controls()
{
    const auto v = rand_rules::visibility(mode_selector.getSelectedItemIndex());
    const std::pair<juce::Component*, bool> shown[] = {
        { &percentage, v.percentage },
        { &movement, v.movement },
        { &affinity, v.affinity },
        { &noise, v.noise },
        { &direction_selector, v.direction },
        { &clip_toggle, v.clip },
        { &preset_1, v.presets },
        { &preset_2, v.presets },
        { &source_selector, v.source },
        { &preset_count, v.preset_count },
    };
    // Visibility is set before the layout, because `resized` reads the clip toggle's visible state
    // to decide whether it gets a place.
    for (auto& [c, on] : shown)
        c->setVisible(on);
    setup_flex(true);
}

void RandControls::resized()
{
    using Dir = juce::FlexBox::Direction;
    const bool desktop = !nep_app::AppState::touch_form();
    const bool phone = nep_app::AppState::m_phone;

    // Each box is started afresh, otherwise every resize would add the same items again.
    mode_row = juce::FlexBox();
    mode_row.items.add(selector_item(mode_selector, 0.5f, 50.0f));
    switch (mode_selector.getSelectedItemIndex())
    {
    // The cases must place the controls that `rand_rules::visibility` shows for the mode; one that
    // is visible but not placed would keep its old bounds.
    case rand_rules::absolute:
        mode_row.items.add(slider_item(percentage, 3.0f));
        mode_row.items.add(slider_item(affinity, 3.0f));
        break;
    case rand_rules::relative:
        mode_row.items.add(slider_item(movement, 2.5f));
        mode_row.items.add(selector_item(direction_selector, 0.9f, 50.0f));
        mode_row.items.add(slider_item(noise, 2.5f));
        break;
    case rand_rules::preset:
        mode_row.items.add(slider_item(noise, 3.0f));
        mode_row.items.add(selector_item(preset_1, 1.0f, 15.0f));
        mode_row.items.add(slider_item(affinity, 3.0f));
        mode_row.items.add(selector_item(preset_2, 1.0f, 15.0f));
        break;
    case rand_rules::combi:
        mode_row.items.add(slider_item(preset_count, 3.0f));
        mode_row.items.add(slider_item(percentage, 3.0f));
        mode_row.items.add(slider_item(noise, 3.0f));
        // The desktop shows the patch source but keeps it unchangeable: the patches in use.
        if (desktop)
            mode_row.items.add(selector_item(source_selector, 1.0f, 15.0f));
        break;
    // With no mode chosen the row holds just the selector.
    default:
        break;
    }
    source_selector.setEnabled(!desktop);
    // Combi makes this selector visible, but the touch row has no item for it, so it is hidden
    // again here.
    if (!desktop)
        source_selector.setVisible(false);

    toggles = juce::FlexBox();
    toggles.flexDirection = desktop ? Dir::row : Dir::column;
    // In Preset and Combi the clip toggle is hidden, and the dials toggle gets the whole box.
    if (clip_toggle.isVisible())
        toggles.items.add(item(clip_toggle, 1.0f));
    toggles.items.add(item(dials_toggle, 1.0f).withMinWidth(min_button_width));

    buttons = juce::FlexBox();
    buttons.items.add(item(toggles, 1.0f).withMinWidth(min_button_width));
    if (desktop)
    {
        for (auto* b : { &exclude_button, &rand_button, &undo_button })
            buttons.items.add(item(*b, 1.5f).withMinWidth(min_button_width).withMaxHeight(row_max_height));
        undo_button.setVisible(true);
    }
    else
    {
        touch_buttons = juce::FlexBox();
        touch_buttons.flexDirection = Dir::column;
        touch_buttons.items.add(item(exclude_button, 1.0f));
        touch_buttons.items.add(item(rand_button, 1.0f));
        buttons.items.add(item(touch_buttons, 1.0f).withMinWidth(40.0f));
        // The touch forms have no place for Undo.
        undo_button.setVisible(false);
    }

    whole = juce::FlexBox();
    if (desktop)
    {
        whole.flexDirection = Dir::column;
        // The mode row may reach 25 + 12 + 3 = 40 pixels to fit the captions above the sliders.
        // With the gap of 5 and the button row of 25, the desktop layout uses at most 70 pixels of
        // height.
        whole.items.add(item(mode_row, 1.0f)
                            .withMaxHeight(row_max_height + RandControls::caption_size + 3)
                            .withMargin({ 0, 0, row_gap, 0 }));
        whole.items.add(item(buttons, 1.0f).withMaxHeight(row_max_height));
    }
    else
    {
        // On a phone 400 pixels wide the weights 3 and 1 give 300 and 100 pixels; a tablet's 4 and
        // 1 would give 320 and 80.
        whole.items.add(item(mode_row, phone ? 3.0f : 4.0f));
        whole.items.add(item(buttons, 1.0f));
    }
    // One call on the outermost box also lays out the nested boxes, so this must come after they
    // are all filled.
    whole.performLayout(getLocalBounds().toFloat());
}
} // namespace nep_gui
