// The rules both lane pages share, their buttons, and their set-up from the options.
#include "gui/perform/MotionLanes.h"

#include "app/AudioApp_Base.h"
#include "gui/widgets/LookAndFeelKeys.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"

#include <cmath>

namespace nep_gui
{
namespace lane_rules
{
// The column and row counts are left at their defaults here; callers add them with one of the
// placing functions. The font size is set for the desktop only, so touch keeps the default.
SelectionComponent::Options grid_options(bool touch, bool multi_select)
{
    SelectionComponent::Options o;
    o.item_width = cell_width;
    o.auto_width = false; // the cells fill the bounds the page's layout gives the grid
    if (!touch)
        o.font_size = desktop_font_height;
    o.multi_select = multi_select;
    return o;
}

// Lays the cells along one line, across on touch and down on a desktop: 16 cells become 16 by 1 or
// 1 by 16. A count of zero or less still gives one cell, so the grid never has an empty dimension.
void place_cells(SelectionComponent::Options& o, int count, bool touch)
{
    const int n = juce::jmax(1, count);
    o.columns = touch ? n : 1;
    o.rows = touch ? 1 : n;
}

juce::StringArray repeated(const juce::String& text, int count)
{
    juce::StringArray items;
    for (int i = 0; i < count; ++i)
        items.add(text);
    return items;
}

// Unlike `place_cells`, this is a single row in both forms. Multiple selection lets the cells be
// on independently. With a count of zero the grid has one column but no items.
void init_toggle_row(SelectionComponent& grid, const juce::String& text, int count, bool touch)
{
    auto o = grid_options(touch, true);
    o.columns = juce::jmax(1, count);
    o.rows = 1;
    grid.init(repeated(text, count), o);
}

std::array<juce::Colour, 3> text_lane_colours()
{
    const auto green = juce::Colours::darkgreen;
    // The channels are scaled as integers and the alpha is kept: dark green's 100 becomes 200 / 3
    // = 66. The product is worked out as an int, so it cannot overflow a byte before the division.
    const auto scaled =
        juce::Colour((juce::uint8)(green.getRed() * 2 / 3), (juce::uint8)(green.getGreen() * 2 / 3),
                     (juce::uint8)(green.getBlue() * 2 / 3), green.getAlpha());
    return { off_cell, scaled, juce::Colours::black };
}

// Keeps a value's relative position when its target changes. Value 64 from a range of -64 to 63
// with `midi_minimum` 0 is 0 internally, a position of 64 / 127, which becomes 50 in a range of 0
// to 100 with `midi_minimum` 0.
int retarget(int value, const Target_Range& from, const Target_Range& to)
{
    const int internal = value - from.midi_minimum + from.minimum;
    // A range of a single value would divide by zero below, and a value outside its range has no
    // position. Both cases start at the bottom of the new range.
    if (from.maximum == from.minimum || internal < from.minimum || internal > from.maximum)
        return to.midi_minimum;
    const double position = (double) (internal - from.minimum) / (double) (from.maximum - from.minimum);
    // The minimum is added before truncating, so rounding goes towards internal zero, not towards
    // the minimum. A position of 32 / 127 in -50 to 50 gives -24.8, cut to -24 and returned as 26
    // when `midi_minimum` is 0; the range 0 to 100 returns 25.
    const int moved = (int) std::trunc(position * (double) (to.maximum - to.minimum) + (double) to.minimum);
    return moved - to.minimum + to.midi_minimum;
}

// Zero must lie strictly inside the range: -64 to 63 counts, but -10 to 0 and 0 to 127 do not.
bool is_bipolar(int minimum, int maximum)
{
    return minimum < 0 && maximum >= 1;
}

// On a desktop the grid is 4 by 6 whatever the count is. On touch it is three wide and grows
// downwards, so 24 parameters take 8 rows.
void place_param_cells(SelectionComponent::Options& o, int count, bool touch)
{
    o.columns = touch ? 3 : 4;
    o.rows = touch ? juce::jmax(1, count / 3) : 6;
}

// Opens beside the slots on a desktop and below them on touch. The bounds of `slots` and `targets`
// are both treated as being in the editor's own coordinates.
void open_target_grid(SelectionComponent& targets, const juce::Component& slots,
                      const juce::Component& editor, bool touch, int selected)
{
    const auto bounds = editor.getLocalBounds();
    auto at = touch ? juce::Point<int>(0, slots.getBottom() + gap)
                    : juce::Point<int>(slots.getRight() + gap, slots.getY());
    // The size has to be worked out before the position is corrected. At least one pixel is
    // offered each way, even when the slots reach the editor's edge.
    targets.calc_bounds(juce::jmax(1, bounds.getWidth() - at.x), juce::jmax(1, bounds.getHeight() - at.y));
    const int w = targets.get_width() > 0 ? targets.get_width() : targets.getWidth();
    const int h = targets.get_height() > 0 ? targets.get_height() : targets.getHeight();
    // A grid that would cross the edge moves back by its own size, but not past zero: in an editor
    // 400 wide, a grid of 150 starting at 300 moves to 150.
    if (at.x + w > bounds.getRight())
        at.x = juce::jmax(0, at.x - w);
    if (at.y + h > bounds.getBottom())
        at.y = juce::jmax(0, at.y - h);
    targets.setBounds(at.x, at.y, w, h);
    targets.toFront(false);
    targets.set_selected_item_index(selected, false);
    targets.setVisible(true);
}

// The patch number is shown from one, so index 0 with the name "Pad" starts "1-Pad". Characters
// that file names may not hold are dropped from the finished text, suffix included.
juce::String proposed_file_name(int index, const juce::String& name, const juce::String& suffix)
{
    return juce::File::createLegalFileName(juce::String(index + 1) + "-" + name + suffix);
}
} // namespace lane_rules

//==============================================================================================

Page_Buttons::Page_Buttons(juce::Component& page, juce::Button::Listener* listener)
{
    for (auto* b : { &send, &copy, &paste, &load, &save })
    {
        b->setName(b->getButtonText());
        b->addListener(listener);
        page.addAndMakeVisible(b);
    }
    show_sent(true);
    enable(true);
}

// Paste also needs something to have been copied, and `copied` is read only at this moment, so a
// later change to it has no effect on the button until its state is set again. The send button is
// left as it is.
void Page_Buttons::enable(bool data)
{
    has_data = data;
    copy.setEnabled(data);
    paste.setEnabled(data && copied);
    load.setEnabled(data);
    save.setEnabled(data);
}

// The button's colour is itself the record of the state, which `is_unsent` reads back. Painting
// this button by any other route would change that answer.
void Page_Buttons::show_sent(bool sent)
{
    const auto colour = sent ? lane_rules::sent_colour : lane_rules::unsent_colour;
    send.setColour(juce::TextButton::buttonColourId, colour);
    // The look-and-feel draws a button in its own colour only when asked to, and a skin only
    // while the button is on: unsent changes light it.
    send.getProperties().set(laf_keys::own_colour, true);
    laf_keys::set_colour(send, laf_keys::saved_colour, colour);
    send.setToggleState(!sent, juce::dontSendNotification);
    send.repaint();
}

bool Page_Buttons::is_unsent() const
{
    return send.findColour(juce::TextButton::buttonColourId) == lane_rules::unsent_colour;
}

// Touch puts the buttons in a row above the editor, a desktop in a column to its left. Both parts
// ask for equal shares, but the buttons' maximum size stops them early and leaves the remaining
// space to the editor.
void Page_Buttons::lay_out(juce::Rectangle<int> area, juce::Component& editor, bool touch)
{
    juce::FlexBox page, buttons;
    page.flexDirection = touch ? juce::FlexBox::Direction::column : juce::FlexBox::Direction::row;
    buttons.flexDirection = touch ? juce::FlexBox::Direction::row : juce::FlexBox::Direction::column;
    for (auto* b : { &send, &copy, &paste, &load, &save })
        buttons.items.add(juce::FlexItem(*b).withFlex(1.0f));
    auto box = juce::FlexItem(buttons).withFlex(1.0f);
    if (touch)
        box = box.withMaxHeight((float) touch_height).withMargin({ 0, 0, (float) lane_rules::gap, 0 });
    else
        box = box.withMaxWidth((float) desktop_width).withMargin({ 0, (float) lane_rules::gap, 0, 0 });
    page.items.add(box);
    page.items.add(juce::FlexItem(editor).withFlex(1.0f));
    page.performLayout(area);
}

//==============================================================================================

void StepContainer::resized()
{
    // Hidden children are skipped, so the visible ones share the full width. The sharing is worked
    // out only here, so showing or hiding a child calls for a new layout.
    juce::FlexBox row;
    for (auto* c : getChildren())
        if (c->isVisible())
            row.items.add(juce::FlexItem(*c).withFlex(1.0f).withMargin(2.0f));
    row.performLayout(getLocalBounds());
}

Captioned_Slider::Captioned_Slider(const juce::String& name, int width) : caption_width(width)
{
    setName(name);
    caption.setText(name, juce::dontSendNotification);
    caption.setJustificationType(juce::Justification::centredLeft);
    slider.setName(name);
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    set_form(false);
    addAndMakeVisible(caption);
    addAndMakeVisible(slider);
}

void Captioned_Slider::set_form(bool touch)
{
    slider.setTextBoxStyle(touch ? juce::Slider::TextBoxBelow : juce::Slider::TextBoxRight, false, box_width,
                           box_height);
}

void Captioned_Slider::resized()
{
    auto area = getLocalBounds();
    // The caption gets at most half the width, so a narrow control keeps room for its slider: at
    // 100 wide, a caption width of 80 is cut to 50.
    caption.setBounds(area.removeFromLeft(juce::jmin(caption_width, area.getWidth() / 2)));
    slider.setBounds(area);
}

//==============================================================================================

namespace lane_files
{
namespace
{
// A null app, or one that is not an `AudioApp_Base`, gives null, and the callers pass that on as
// "no patch".
nep_midi::Presets* store_of(nep_app::AudioApp_Interface* app)
{
    auto* base = dynamic_cast<nep_audio_app::AudioApp_Base*>(app);
    return base != nullptr ? base->get_presets_in_use() : nullptr;
}
} // namespace

nep_midi::Preset* temp_patch(nep_app::AudioApp_Interface* app)
{
    auto* store = store_of(app);
    return store != nullptr ? store->get_temp_preset(0) : nullptr;
}

// Always returns a name: with no app the index is 0, and with no patch the name part is empty,
// leaving just the number, the dash and the suffix. The cast to const selects the read-only `get`.
juce::String proposed_name(nep_app::AudioApp_Interface* app, const juce::String& suffix)
{
    auto* store = store_of(app);
    const int index = app != nullptr ? app->get_current_preset() : 0;
    const auto* patch =
        store != nullptr ? static_cast<const nep_midi::Presets*>(store)->get(index, false) : nullptr;
    return lane_rules::proposed_file_name(
        index, patch != nullptr ? patch->get_name(false, true) : juce::String(), suffix);
}

void mark_patch_edited(nep_app::AudioApp_Interface* app)
{
    auto* base = dynamic_cast<nep_audio_app::AudioApp_Base*>(app);
    if (auto* params = base != nullptr ? base->get_params() : nullptr)
        params->mark_data_edited();
}
} // namespace lane_files

//==============================================================================================

void set_up_motion(Motion& motion, const Motion_Options& o, bool touch)
{
    motion.options = o;
    motion.touch = touch;
    // With no banks or no sliders the bank is not set up again and keeps what it had, but the
    // options are still stored and the page laid out.
    const bool has_slots = o.num_banks > 0 && o.num_sliders > 0;
    motion.buttons.enable(has_slots);
    if (has_slots)
        motion.bank.set_up(o, touch);
    motion.resized();
}

void set_up_synth_seq(SynthSeq& page, const Seq_Options& o, bool touch)
{
    auto capped = o;
    // The count is held to the tracks the sequence really has, and a negative one becomes zero.
    // The capped copy is what the page and its bank both receive, so they agree on the number.
    capped.track_count = juce::jlimit(0, (int) page.seq.tracks.size(), o.track_count);
    page.options = capped;
    page.touch = touch;
    page.buttons.enable(capped.track_count > 0);
    page.bank.set_up(capped, touch);
    // The data follows the set-up, so the bank already has its capped track count when it is given
    // the sequence. The layout comes last, once everything is in place.
    page.bank.set_data(&page.seq);
    page.resized();
}
} // namespace nep_gui
