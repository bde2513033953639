/*
 * Draws the rows' cent offsets as a bar graph that can be redrawn with the mouse, and keeps a
 * twelve-value octave pattern that can be spread over the rows. Both work on the page's note rows
 * and write through each row's set_cents, so the row decides what is sent. A mouse press must fix
 * the range and clear the last point before draw_at runs, because draw_at scales by that range and
 * joins each point to the one before. The release hands the scale back to the values.
 */
#include "gui/keyboard/Tuning.h"

#include <cmath>

// The graph of the rows and the octave pattern.
namespace nep_gui
{
namespace
{
const juce::Colour graph_background{ 0xff141414 };
constexpr juce::uint8 octave_line_alpha = 0x14;
constexpr juce::uint8 centre_line_alpha = 0x40;
constexpr juce::uint8 scale_label_alpha = 0x80;
constexpr float bar_brighter = 0.4f;
constexpr float scale_font_h = 11.0f;
constexpr double scale_step = 100.0;

constexpr int pattern_row_h = 40;
constexpr int pattern_buttons_y = 44;
// Must stay equal to auto_apply_x + auto_apply_w, since resized() centres the two buttons by it.
constexpr int pattern_buttons_w = 266;
constexpr int apply_w = 160;
constexpr int auto_apply_x = 166;
constexpr int auto_apply_w = 100;
constexpr int pattern_button_h = 20;
const char* const pitch_classes[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
constexpr int middle_c = 60;
} // namespace

//==============================================================================================
// Graph.

Tuning::Graph::Graph(Tuning& owner) : page(owner)
{
    setName(component_name);
}

double Tuning::Graph::scale_for(const std::vector<double>& cents)
{
    double largest = 0.0;
    for (auto c : cents)
        largest = juce::jmax(largest, std::abs(c));
    // Rounds up to whole steps: 130 gives 200, while exactly 200 stays 200. An empty or all-zero
    // list gives 100, so paint() can divide by the result.
    return juce::jmax(scale_step, std::ceil(largest / scale_step) * scale_step);
}

int Tuning::Graph::note_at(float x, int width)
{
    // The position may lie outside the component during a drag, so the index is limited; a width
    // of 0 counts as 1.
    return juce::jlimit(0, num_notes - 1, (int) (x * num_notes / (float) juce::jmax(width, 1)));
}

double Tuning::Graph::value_at(float y, int height, double range)
{
    // y grows downwards: with height 200 and range 100, y = 50 gives (100 - 50) / 100 * 100 = +50.
    // The floor of 0.5 keeps a zero height from dividing by zero.
    const double half = juce::jmax(height / 2.0, 0.5);
    return juce::jlimit(-range, range, (height / 2.0 - y) / half * range);
}

std::vector<std::pair<int, double>> Tuning::Graph::line_to(int last, double last_v, int note, double value)
{
    // -1 marks the first point of a stroke. Staying on the same note must also end here, as the
    // interpolation divides by note - last.
    if (last == -1 || last == note)
        return { { note, value } };
    std::vector<std::pair<int, double>> points;
    const int d = note > last ? 1 : -1;
    // Starts beside the last note, which already has its value, and includes the new one: from
    // note 10 at 0 to note 13 at 30 gives 10, 20 and 30 for notes 11 to 13. A fast drag thus
    // leaves no gaps.
    for (int k = last + d; k != note + d; k += d)
        points.push_back({ k, last_v + (value - last_v) * (k - last) / (double) (note - last) });
    return points;
}

void Tuning::Graph::draw_at(juce::Point<float> position)
{
    const int i = note_at(position.x, getWidth());
    const double v = value_at(position.y, getHeight(), range);
    for (auto [k, value] : line_to(last_note, last_value, i, v))
        if (k < page.notes.size())
            page.notes[k]->set_cents(value);
    last_note = i;
    last_value = v;
    repaint();
}

void Tuning::Graph::paint(juce::Graphics& g)
{
    const auto values = page.row_values();
    // During a stroke the range set by mouseDown applies, so the bars don't rescale under the
    // pointer.
    const double S = range > 0.0 ? range : scale_for(values);
    const int w = getWidth(), h = getHeight();
    g.fillAll(graph_background);

    g.setColour(juce::Colours::white.withAlpha(octave_line_alpha));
    for (int k = 0; k < num_notes; k += 12)
        g.fillRect(juce::roundToInt(k * w / (double) num_notes), 0, 1, h);
    const int centre = juce::roundToInt(h / 2.0);
    g.setColour(juce::Colours::white.withAlpha(centre_line_alpha));
    g.fillRect(0, centre, w, 1);

    const float bar_w = juce::jmax(w / (float) num_notes - 2.0f, 1.0f);
    for (int i = 0; i < (int) values.size(); ++i)
    {
        const double c = values[(size_t) i];
        const float x = i * w / (float) num_notes + 1.0f;
        // A value equal to S reaches half the height above the centre line, and -S half below.
        const float top = (float) (centre - c / S * h / 2.0);
        auto bar = juce::Rectangle<float>::leftTopRightBottom(x, juce::jmin(top, (float) centre), x + bar_w,
                                                              juce::jmax(top, (float) centre));
        // A row at zero still shows as a one-pixel line.
        if (bar.getHeight() < 1.0f)
            bar.setHeight(1.0f);
        g.setColour(OffsetBox::value_colour(c).brighter(bar_brighter));
        g.fillRect(bar);
    }

    g.setColour(juce::Colours::white.withAlpha(scale_label_alpha));
    g.setFont(scale_font_h);
    const juce::Rectangle<int> labels(2, 2, w - 8, h - 4);
    const auto s = juce::String(juce::roundToInt(S));
    g.drawText("+" + s + " c", labels, juce::Justification::topLeft, false);
    g.drawText("-" + s + " c", labels, juce::Justification::bottomLeft, false);
}

void Tuning::Graph::mouseDown(const juce::MouseEvent& e)
{
    if (range <= 0.0)
        range = scale_for(page.row_values());
    last_note = -1;
    draw_at(e.position);
}

void Tuning::Graph::mouseUp(const juce::MouseEvent&)
{
    range = 0.0;
    repaint();
}

//==============================================================================================
// Pattern.

Tuning::Pattern::Pattern(Tuning& owner, double step) : page(owner)
{
    setName(component_name);
    for (int i = 0; i < 12; ++i)
    {
        auto* box = boxes.add(new OffsetBox(pitch_classes[i]));
        box->step = step;
        // Changing a box alters only the pattern; the rows follow when the edit ends, and then
        // only with auto apply on. The index is captured by value because the callbacks outlive
        // the loop.
        box->set_callbacks([this, i] { return offsets[(size_t) i]; },
                           [this, i](double c) { offsets[(size_t) i] = c; },
                           [this] {
                               if (auto_apply_button.getToggleState())
                                   apply();
                           });
        addAndMakeVisible(box);
    }
    apply_button.addListener(this);
    auto_apply_button.setClickingTogglesState(true);
    auto_apply_button.setTooltip(auto_apply_tooltip);
    addAndMakeVisible(apply_button);
    addAndMakeVisible(auto_apply_button);
}

Tuning::Pattern::~Pattern()
{
    apply_button.removeListener(this);
}

void Tuning::Pattern::load_from_table()
{
    // Copies the octave from note 60 up; a pattern entry whose row doesn't exist keeps its old
    // value.
    for (int k = 0; k < 12 && middle_c + k < page.notes.size(); ++k)
        offsets[(size_t) k] = page.notes[middle_c + k]->get_cents();
    for (auto* b : boxes)
        b->repaint();
}

void Tuning::Pattern::apply()
{
    // Notes an octave apart share an entry: 61 and 73 both take offsets[1].
    for (auto* n : page.notes)
        n->set_cents(offsets[(size_t) (n->note % 12)]);
}

void Tuning::Pattern::buttonClicked(juce::Button* button)
{
    if (button == &apply_button)
        apply();
}

void Tuning::Pattern::resized()
{
    const int w = getWidth();
    // Taking each width as the difference of two rounded edges leaves no gaps: at width 100 the
    // first boxes span 0 to 8, 8 to 16 and 16 to 25.
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setBounds(w * i / 12, 0, w * (i + 1) / 12 - w * i / 12, pattern_row_h);
    const int x = (w - pattern_buttons_w) / 2;
    apply_button.setBounds(x, pattern_buttons_y, apply_w, pattern_button_h);
    auto_apply_button.setBounds(x + auto_apply_x, pattern_buttons_y, auto_apply_w, pattern_button_h);
}
} // namespace nep_gui
