/*
 * Shows and edits the tuning of single notes: an offset box handles a value in cents, and a note
 * row stores it as a target note plus a fine step. The box reads and writes through callbacks,
 * which lets the rows and the octave pattern share it. For a row, dragging, double-clicking and
 * typing all end in set_cents, which sends only when the stored position changes. A choice in the
 * target selector skips that conversion and is sent directly, while show_entry updates the display
 * and sends nothing.
 */
#include "gui/keyboard/Tuning.h"

#include "app/Clock.h"

#include <cmath>

// The note rows and the offset boxes they and the pattern use.
namespace nep_gui
{
namespace
{
// Palette of the page's value boxes and rows.
const juce::Colour box_neutral{ 0xff202020 };
const juce::Colour box_raised{ 0xffb0503a };
const juce::Colour box_lowered{ 0xff3a6ab0 };
const juce::Colour editor_background{ 0xff101010 };
const juce::Colour row_left{ 0xff101010 };
const juce::Colour row_right{ 0xff282828 };
constexpr juce::uint8 label_alpha = 0x99;
constexpr juce::uint8 zero_alpha = 0x66;

constexpr int box_inset = 2;
constexpr float label_font_h = 11.0f;
constexpr float value_font_max_h = 16.0f;
constexpr double full_colour_cents = 50.0; // cents at which a box takes its full colour
constexpr double semitone = 100.0;
constexpr int coarse_pixels = 8; // pixels per semitone of a shift-drag
constexpr float unchanged_alpha = 0.35f;
constexpr int target_grid_columns = 8; // the target note selector's grid
constexpr int target_grid_rows = 16;
const char* const typed_characters = "0123456789.-+";

float value_font_h(int height)
{
    // Half the box height, up to 16: a box 24 high gets 12, one 40 high gets 16.
    return juce::jmin(height / 2.0f, value_font_max_h);
}
} // namespace

//==============================================================================================
// Offset box.

Tuning::OffsetBox::OffsetBox(const juce::String& label_text) : label(label_text)
{
    setName(component_name);
    editor.setJustification(juce::Justification::centred);
    editor.setColour(juce::TextEditor::backgroundColourId, editor_background);
    for (auto id : { juce::TextEditor::textColourId, juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId })
        editor.setColour(id, juce::Colours::white);
    editor.addListener(this);
    addChildComponent(editor);
}

Tuning::OffsetBox::~OffsetBox()
{
    editor.removeListener(this);
}

void Tuning::OffsetBox::set_callbacks(std::function<double()> get, std::function<void(double)> set,
                                      std::function<void()> done)
{
    get_value = std::move(get);
    set_value = std::move(set);
    on_edit_done = std::move(done);
}

juce::String Tuning::OffsetBox::value_text(double v)
{
    // Anything smaller would round to 0.0 at one decimal, so it is shown as a plain zero without a
    // sign.
    if (std::abs(v) < 0.05)
        return "0 c";
    // The cast truncates toward zero, so both parts keep the sign of the value: -130 gives -1 st
    // and a rest of -30.0 c.
    const auto st = (int) (v / semitone);
    if (st == 0)
        return (v >= 0 ? "+" : "") + juce::String(v, 1) + " c";
    const double rest = v - semitone * st;
    return (st > 0 ? "+" : "") + juce::String(st) + " st " + (rest >= 0 ? "+" : "") + juce::String(rest, 1) +
           " c";
}

double Tuning::OffsetBox::parse_typed(const juce::String& text)
{
    // Units and spaces are dropped before parsing, so "+12.5 c" reads as 12.5. Text without digits
    // gives 0, as does a number too large for a double.
    const double v = text.retainCharacters(typed_characters).getDoubleValue();
    return std::isfinite(v) ? v : 0.0;
}

juce::Colour Tuning::OffsetBox::value_colour(double v)
{
    // The blend grows linearly: 25 cents gives half the colour, 50 or more the full one. At 0 the
    // amount is 0, so the choice of the lowered colour has no effect.
    const auto amount = (float) juce::jmin(std::abs(v) / full_colour_cents, 1.0);
    return box_neutral.interpolatedWith(v > 0 ? box_raised : box_lowered, amount);
}

void Tuning::OffsetBox::paint(juce::Graphics& g)
{
    const double v = value();
    const auto inner = getLocalBounds().reduced(box_inset);
    g.setColour(value_colour(v));
    g.fillRect(inner);
    // The open editor covers the box, so the label and value are left out behind it.
    if (editor.isVisible())
        return;
    if (label.isNotEmpty())
    {
        g.setColour(juce::Colours::white.withAlpha(label_alpha));
        g.setFont(label_font_h);
        g.drawText(label, juce::Rectangle<int>(5, 3, getWidth() - 10, getHeight() - 6),
                   juce::Justification::topLeft, false);
    }
    g.setColour(v == 0.0 ? juce::Colours::white.withAlpha(zero_alpha) : juce::Colours::white);
    g.setFont(value_font_h(getHeight()));
    g.drawText(value_text(v), inner, juce::Justification::centred, false);
}

void Tuning::OffsetBox::resized()
{
    editor.setBounds(getLocalBounds().reduced(box_inset));
}

void Tuning::OffsetBox::mouseDown(const juce::MouseEvent& e)
{
    // The whole drag is measured from this value, so dragging back to the start restores it and
    // rounding doesn't build up.
    drag_start = value();
    coarse_drag = e.mods.isShiftDown();
    // Command moves by the box's own step per pixel, otherwise by 1 cent; shift overrides both in
    // mouseDrag.
    drag_step = e.mods.isCommandDown() ? step : 1.0;
}

void Tuning::OffsetBox::mouseDrag(const juce::MouseEvent& e)
{
    int n = juce::roundToInt(e.getDistanceFromDragStartY());
    double per = drag_step;
    if (coarse_drag)
    {
        n /= coarse_pixels; // toward zero
        per = semitone;
    }
    // Upward distances are negative, hence the minus: 20 pixels up with shift is -20 / 8 = -2,
    // which adds 200 cents.
    if (set_value)
        set_value(drag_start - n * per);
    repaint();
}

void Tuning::OffsetBox::mouseUp(const juce::MouseEvent& e)
{
    // A drag finishes the edit here and must not go on to open the editor.
    if (e.mouseWasDraggedSinceMouseDown())
    {
        edit_done();
        return;
    }
    // A second click within the time-out is a double click, which moves the count on again.
    const int count = ++click_count;
    // The box may be deleted before the delayed call runs; the safe pointer is then null.
    juce::Component::SafePointer<OffsetBox> safe(this);
    nep_app::Clock::get().call_after(juce::MouseEvent::getDoubleClickTimeout(), [safe, count] {
        if (safe != nullptr && safe->click_count == count)
            safe->open_editor();
    });
}

void Tuning::OffsetBox::mouseDoubleClick(const juce::MouseEvent&)
{
    // The second release has already scheduled an opening with its own count. Moving the count
    // past it keeps the editor from appearing after the reset to 0.
    ++click_count;
    if (set_value)
        set_value(0.0);
    repaint();
    edit_done();
}

void Tuning::OffsetBox::open_editor()
{
    editor.setFont(value_font_h(getHeight()));
    // The text is the plain number of cents, not the semitone form of value_text, so parse_typed
    // can read it back.
    editor.setText(juce::String(value(), 1), juce::dontSendNotification);
    editor.setVisible(true);
    // Must follow setVisible, as a hidden component can't take the keyboard focus.
    editor.grabKeyboardFocus();
    editor.selectAll();
    repaint();
}

void Tuning::OffsetBox::apply_typed()
{
    // A closed editor has nothing to apply; this ends the repeated call when hiding it loses the
    // focus.
    if (!editor.isVisible())
        return;
    const double number = parse_typed(editor.getText());
    editor.setVisible(false); // before the value: losing the focus comes back here
    repaint();
    if (set_value)
        set_value(number);
    repaint();
    edit_done();
}

void Tuning::OffsetBox::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    // Hiding the editor first discards the text, since apply_typed ignores a hidden editor.
    editor.setVisible(false);
    repaint();
}

void Tuning::OffsetBox::edit_done()
{
    if (on_edit_done)
        on_edit_done();
}

//==============================================================================================
// Note row.

Tuning::Note::Note(Tuning& owner, int n, Fine_Range range, const juce::StringArray& note_names)
    : page(owner), note(n), target(n), fine(range.min), fine_min(range.min), fine_max(range.max),
      label("Note", note_names[n], false, nullptr)
{
    setName("Note" + juce::String(n));
    label.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(label);

    // The grid is made when the popup first opens; it opens over the page.
    target_combo.owner = this;
    target_combo.grid_host = &page;
    // The grid becomes a child of the page rather than of this row, so the destructor has to
    // detach it.
    page.addChildComponent(target_combo.grid_component());
    SelectionComponent::Options o;
    target_combo.init(target_grid_columns, target_grid_rows, note_names, o);
    target_combo.setSelectedItemIndex(note, juce::dontSendNotification);
    target_combo.setAlpha(unchanged_alpha);
    target_combo.addListener(this);
    addAndMakeVisible(target_combo);

    // The size of one fine step in cents: 50 steps per semitone would give 2.
    offset_box.step = semitone / fine_steps();
    // No edit-done callback is needed, because set_cents already sends while the value changes.
    offset_box.set_callbacks([this] { return get_cents(); }, [this](double c) { set_cents(c); }, {});
    addAndMakeVisible(offset_box);
}

Tuning::Note::~Note()
{
    target_combo.removeListener(this);
    if (auto* parent = target_combo.grid_component().getParentComponent())
        parent->removeChildComponent(&target_combo.grid_component());
}

int Tuning::Note::fine_steps() const
{
    return Fine_Range{ fine_min, fine_max }.steps();
}

double Tuning::Note::get_cents() const
{
    return nep_midi::TuningData::cents_of(note, target, fine, { fine_min, fine_max });
}

void Tuning::Note::set_cents(double cents)
{
    const int R = fine_steps();
    // Position counted in fine steps from the row's own note at the lowest fine value: with R =
    // 100, one note up and 20 fine steps gives 120.
    const int before = (target - note) * R + (fine - fine_min);
    const auto t = nep_midi::TuningData::target_for_cents(cents, note, { fine_min, fine_max });
    target = t.note;
    fine = t.fine;
    show_target();
    // Small moves that land on the same step send nothing, which keeps a slow drag from repeating
    // messages.
    if ((target - note) * R + (fine - fine_min) != before)
        send();
}

void Tuning::Note::show_entry(int new_target, int new_fine)
{
    // Only the target is limited to the note range; the fine value is taken as given.
    target = juce::jlimit(0, num_notes - 1, new_target);
    fine = new_fine;
    show_target();
}

void Tuning::Note::show_target()
{
    // Without a notification comboBoxChanged isn't triggered, so updating the display can't send.
    target_combo.setSelectedItemIndex(target, juce::dontSendNotification);
    target_combo.setAlpha(target == note ? unchanged_alpha : 1.0f);
    offset_box.repaint();
}

void Tuning::Note::send()
{
    if (auto* listener = page.get_tuning_listener())
        listener->tuning_settings_changed(page.slot, note, target, fine);
    // The page is told even when no listener is set.
    page.row_sent();
}

void Tuning::Note::comboBoxChanged(juce::ComboBox* combo)
{
    const int index = combo->getSelectedItemIndex();
    // The index is -1 when nothing is selected, which must not become a target note.
    if (index < 0)
        return;
    // The fine value is kept, so a new target shifts the offset by whole semitones.
    target = index;
    show_target();
    send();
}

void Tuning::Note::paint(juce::Graphics& g)
{
    g.setGradientFill(juce::ColourGradient::horizontal(row_left, 0.0f, row_right, (float) getWidth()));
    g.fillAll();
}

void Tuning::Note::resized()
{
    auto area = getLocalBounds();
    // Halving rounds down, so the offset box gets the odd pixel: height 41 splits into 20 and 21.
    auto top = area.removeFromTop(area.getHeight() / 2);
    label.setBounds(top.removeFromLeft(top.getWidth() / 3));
    target_combo.setBounds(top);
    offset_box.setBounds(area);
}
} // namespace nep_gui
