/*
 * Turns stage values into geometry, draws it, and turns mouse drags on the handles back into stage
 * values. The free functions hold the arithmetic and keep no state; the component's methods feed
 * them its size, stored values and the pointer. Painting lays the segments out for the current
 * size, and the mouse handlers then work on those same segments, so hit tests match what was last
 * drawn. A drag runs from press through mode selection to one listener call per event, and its
 * state is cleared on release. The bubble is created while hovering, reused during a drag, and
 * removed by a move off the handles or by its own timer.
 */
#include "gui/perform/EnvelopeDisplay.h"
#include "gui/widgets/CoverRepaint.h"

#include "app/AppState.h"
#include "gui/panels/LabeledControl.h"
#include "gui/widgets/UIControl.h"
#include "midi/params/Parameters.h"

#include <cmath>

namespace nep_gui
{
namespace envelope_rules
{
namespace
{
using Seg = Envelope_Segment;

/** Handles of at most this distance left of and above the pointer are hit, up to 12 beyond. */
constexpr int hit_before = 4;
constexpr int hit_after = 12;
// mouseMove looks for "(SHIFT" in the finished hover text to detect overlapping handles, so a new
// wording here must keep that start or that test must change with it.
const char* const shift_note = " (SHIFT to drag)";
const char* const vertical_note = " (VERTICAL drag)";

// Ties a stage to its label, its parameter suffix and the place of its handle. The suffix is
// appended to the display's prefix to find the parameter, so it must match the parameter names
// exactly.
struct Stage_Row
{
    Seg::Type type;
    const char* name;
    const char* suffix;
    Seg::Handle handle;
};

// Rows are found by type, so their order here has no effect on the drawing order, which stages_of
// decides. Sustain alone has its handle in the middle: its right end is fixed by the layout, and
// only its height can be dragged.
const Stage_Row stage_rows[] = {
    { Seg::Delay, "Delay", "/delay", Seg::End },
    { Seg::Attack, "Attack", "/attack", Seg::End },
    { Seg::AttackDecay, "Attack Decay", "/adtime", Seg::End },
    { Seg::Hold, "Hold", "/hold", Seg::End },
    { Seg::Decay, "Decay", "/decay", Seg::End },
    { Seg::Sustain, "Sustain", "/sustain", Seg::Middle },
    { Seg::Release, "Release", "/release", Seg::End },
};

// Returns a pointer into the static table, or null for Unknown; the three lookups below turn that
// null into their own fallback values.
const Stage_Row* row_of(Seg::Type stage)
{
    for (auto& r : stage_rows)
        if (r.type == stage)
            return &r;
    return nullptr;
}
} // namespace

// The number of stages returned is also the number of slots the width is divided into, so adding a
// stage to a type narrows all its other stages. No type lists a stage twice, which lets mouseDrag
// find a segment by its type alone.
std::vector<Seg::Type> stages_of(Envelope_Type type)
{
    switch (type)
    {
    case Envelope_Type::ADSR:
        return { Seg::Attack, Seg::Decay, Seg::Sustain, Seg::Release };
    case Envelope_Type::AHD:
        return { Seg::Attack, Seg::Hold, Seg::Decay };
    case Envelope_Type::AHDSR:
        return { Seg::Attack, Seg::Hold, Seg::Decay, Seg::Sustain, Seg::Release };
    case Envelope_Type::ADDSR:
        return { Seg::Attack, Seg::AttackDecay, Seg::Decay, Seg::Sustain, Seg::Release };
    case Envelope_Type::AD:
        return { Seg::Attack, Seg::Decay };
    case Envelope_Type::DAHDSR:
        return { Seg::Delay, Seg::Attack, Seg::Hold, Seg::Decay, Seg::Sustain, Seg::Release };
    case Envelope_Type::DADSR:
        return { Seg::Delay, Seg::Attack, Seg::Decay, Seg::Sustain, Seg::Release };
    case Envelope_Type::AR:
        return { Seg::Attack, Seg::Release };
    case Envelope_Type::None:
        break;
    }
    return {};
}

int slot_count(Envelope_Type type)
{
    return (int) stages_of(type).size();
}

juce::String display_name(Seg::Type stage)
{
    auto* r = row_of(stage);
    return r != nullptr ? r->name : "Unknown";
}

juce::String suffix(Seg::Type stage)
{
    auto* r = row_of(stage);
    return r != nullptr ? r->suffix : "Unknown";
}

Seg::Handle handle_of(Seg::Type stage)
{
    auto* r = row_of(stage);
    return r != nullptr ? r->handle : Seg::None;
}

bool drawable(int width, int height)
{
    return width >= 4 && height > 4;
}

Layout layout(Envelope_Type type, const Envelope_Values& v, int width, int height)
{
    Layout out;
    for (auto stage : stages_of(type))
    {
        Seg s;
        s.type = stage;
        s.handle = handle_of(stage);
        out.segments.push_back(s);
    }
    const int n = (int) out.segments.size();
    // The segments are returned even when nothing can be drawn, so callers still learn which
    // stages the type has. This return also keeps a zero stage count out of the division below.
    if (n == 0 || !drawable(width, height))
        return out;

    const int w = width - 4;
    const int h = height - 4;
    // Integer division: up to n - 1 pixels at the right edge stay unused.
    const int slot = w / n;
    out.inner_width = w;
    out.inner_height = h;
    out.slot_width = slot;

    // A maximum of zero or less gives the stage no length instead of dividing by zero. The value
    // is not limited here, so one above its maximum would run past its slot.
    auto end_x = [&](int previous, double value, double maximum) {
        const double span = maximum > 0.0 ? value / maximum * (double) slot : 0.0;
        return (int) ((double) previous + span);
    };
    // Heights count downward from the top: a full level gives 0 and a zero level gives h. With h =
    // 64, a level of 64 out of 127 gives 31 (31.75 truncated). A maximum of zero or less puts the
    // level on the baseline.
    auto level_y = [&](double value, double maximum) {
        if (maximum <= 0.0)
            return h;
        return (int) ((double) h - (double) h * value / maximum);
    };
    // Worked out once because the end of the decay and the whole sustain must share one height. A
    // sustain above its maximum is held at the top edge.
    const int ys = juce::jmax(0, level_y(v.sustain, v.max_sustain));
    // Only DAHDSR passes its curve values on; every other type gets straight stages whatever the
    // stored curves are.
    const bool curved = type == Envelope_Type::DAHDSR;

    int x = 0, y = h;
    for (auto& s : out.segments)
    {
        s.x0 = x;
        s.y0 = y;
        switch (s.type)
        {
        case Seg::Delay:
            x = end_x(x, v.delay, v.max_delay);
            y = h;
            break;
        case Seg::Attack:
            x = end_x(x, v.attack, v.max_attack);
            y = type == Envelope_Type::ADDSR ? level_y(v.attack_level, v.max_attack_level) : 0;
            s.curve = curved ? (float) v.attack_curve : 0.0f;
            break;
        case Seg::AttackDecay:
            x = end_x(x, v.ad_time, v.max_ad_time);
            y = level_y(v.ad_level, v.max_ad_level);
            break;
        case Seg::Hold:
            x = end_x(x, v.hold, v.max_hold);
            y = 0;
            break;
        case Seg::Decay:
            x = end_x(x, v.decay, v.max_decay);
            // Without a sustain stage the decay falls to the baseline.
            y = type == Envelope_Type::AHD || type == Envelope_Type::AD ? h : ys;
            s.curve = curved ? (float) v.decay_curve : 0.0f;
            break;
        case Seg::Sustain:
            // The sustain ends where the last slot starts, so the release start never moves.
            x = (n - 1) * slot;
            y = ys;
            break;
        case Seg::Release:
            // In the other types with a release, the sustain has already brought x to the start of
            // the last slot. AR has no sustain, so its release must start where the attack ended
            // and moves with it.
            if (type != Envelope_Type::AR)
                x = (n - 1) * slot;
            x = end_x(x, v.release, v.max_release);
            y = h;
            s.curve = curved ? (float) v.release_curve : 0.0f;
            break;
        case Seg::Unknown:
            break;
        }
        s.x1 = x;
        s.y1 = y;
    }
    return out;
}

// The result is in inner coordinates. An unknown handle kind gives the origin, so handle_hit has
// to reject None first, or a stage without a handle would react near the top left corner.
juce::Point<int> handle_point(const Seg& s)
{
    switch (s.handle)
    {
    case Seg::Start:
        return { s.x0, s.y0 };
    case Seg::Middle:
        return { s.x0 + (s.x1 - s.x0) / 2, s.y0 };
    case Seg::End:
        return { s.x1, s.y1 };
    default:
        return {};
    }
}

// The lower bound is included and the upper one is not: a handle at x = 50 is hit from pointer x
// 46 to 61, and the same holds vertically.
bool handle_hit(const Seg& s, juce::Point<int> p)
{
    if (s.handle == Seg::None)
        return false;
    const auto h = handle_point(s);
    return h.x - hit_before <= p.x && p.x < h.x + hit_after && h.y - hit_before <= p.y &&
           p.y < h.y + hit_after;
}

// Several handles can be hit at once, for instance when a stage of length zero puts its end on the
// end of the stage before it. The segment order of the result matters, because pressed_segment and
// hover_text both rely on it.
std::vector<int> hits(const std::vector<Seg>& segments, juce::Point<int> pointer)
{
    std::vector<int> found;
    for (size_t i = 0; i < segments.size(); ++i)
        if (handle_hit(segments[i], pointer))
            found.push_back((int) i);
    return found;
}

int pressed_segment(const std::vector<Seg>& segments, juce::Point<int> pointer, bool shift)
{
    const auto found = hits(segments, pointer);
    if (found.empty())
        return -1;
    if (found.size() >= 2 && shift)
        return found[1];
    return found[0];
}

// Joins one entry per handle under the pointer, such as "Attack: 0; Decay: 0 (SHIFT to drag)". The
// Shift note is added once, after the second entry, because that is the handle pressed_segment
// takes with Shift held. ADDSR adds the level of its two attack stages, which a vertical drag
// changes.
juce::String hover_text(const std::vector<Seg>& segments, Envelope_Type type, juce::Point<int> pointer,
                        const Value_Text& value_text)
{
    juce::String text;
    bool noted = false;
    for (auto i : hits(segments, pointer))
    {
        const auto stage = segments[(size_t) i].type;
        const bool after_other = text.isNotEmpty();
        if (after_other)
            text << "; ";
        text << display_name(stage) << ": " << value_text(stage, false);
        if (after_other && !noted)
        {
            text << shift_note;
            noted = true;
        }
        if (type == Envelope_Type::ADDSR && stage == Seg::Attack)
            text << "; Attack Level: " << value_text(stage, true) << vertical_note;
        else if (type == Envelope_Type::ADDSR && stage == Seg::AttackDecay)
            text << "; Attack Decay Level: " << value_text(stage, true) << vertical_note;
    }
    return text;
}

// With a stage start of 12, a slot of 25 and a maximum of 127, x = 24 gives 12 / 25 x 127 = 60.96,
// so 60. A pointer left of the stage start gives a negative value, which the limit turns into 0;
// one beyond the slot gives the maximum.
int time_from_x(float x, int segment_x0, int slot_width, double maximum)
{
    if (x <= 0.0f || slot_width <= 0)
        return 0;
    const double v = ((double) x - (double) segment_x0) / (double) slot_width * maximum;
    return juce::jlimit(0, juce::jmax(0, (int) maximum), (int) v);
}

// With an inner height of 64 and a maximum of 127, y = 16 gives 48 / 64 x 127 = 95.25, so 95. A
// pointer above the top edge would exceed the maximum and is limited to it.
int level_from_y(float y, int inner_height, double maximum)
{
    if (inner_height <= 0 || y >= (float) inner_height)
        return 0;
    const double v = ((double) inner_height - (double) y) / (double) inner_height * maximum;
    return juce::jlimit(0, juce::jmax(0, (int) maximum), (int) v);
}

// Once the direction is fixed it stays for the rest of the drag, so a stage cannot switch between
// time and level midway. Any difference in y between the first two events, however small, makes
// the drag vertical.
int next_drag_mode(int mode, float start_y, float y)
{
    if (mode == drag_idle)
        return drag_started;
    if (mode == drag_started)
        return y != start_y ? drag_vertical : drag_horizontal;
    return mode;
}

// A larger v means fewer levels: 1 gives 257, 7 gives 5 and 9 gives 2. The range check also keeps
// the shift count from going negative.
int quantise_levels(int v)
{
    if (v <= 0 || v > 9)
        return 0;
    return (1 << (9 - v)) + 1;
}

std::vector<juce::Point<float>> curve_points(const std::vector<Seg>& segments, int levels, int inner_height)
{
    std::vector<juce::Point<float>> pts;
    if (segments.empty())
        return pts;
    // Fewer than two levels would leave no step to divide by, and a zero height would make snap
    // divide by zero.
    const bool quantised = levels >= 2 && inner_height > 0;
    const float h = (float) inner_height;
    // Rounds to the nearest step counted from the baseline. With 5 levels and a height of 64, y =
    // 20 is 2.75 steps up, becomes 3, and comes back as y = 16.
    auto snap = [&](float y) {
        if (!quantised)
            return y;
        const float steps = (float) (levels - 1);
        const float level = std::round((h - y) / h * steps) / steps;
        return h - level * h;
    };
    auto add = [&](float x, float y) {
        const float sy = snap(y);
        // A quantised curve climbs in steps: the height changes only at a vertical edge.
        if (quantised && !pts.empty() && pts.back().y != sy)
            pts.emplace_back(pts.back().x, sy);
        // Drops a point equal to the last one. Neighbouring stages share an end point, and a
        // sampled stage repeats its start at i = 0, so duplicates are common.
        if (pts.empty() || pts.back() != juce::Point<float>(x, sy))
            pts.emplace_back(x, sy);
    };

    add((float) segments.front().x0, (float) segments.front().y0);
    for (auto& s : segments)
    {
        const int dx = s.x1 - s.x0;
        const int dy = s.y1 - s.y0;
        // A quantised slope needs sampling even when it is straight, since its steps lie between
        // its ends. Flat stages need only their end point, and dx must be above 0 because it is a
        // divisor below.
        const bool sampled = dx > 0 && (quantised ? dy != 0 : (s.curve != 0.0f && dy != 0));
        if (!sampled)
        {
            add((float) s.x1, (float) s.y1);
            continue;
        }
        // A curve of 0 gives the exponent 1, a straight line; 1 gives 16, nearly all the change at
        // the start; -1 gives 1/16, most of it at the end. The exponent is always positive, so t
        // runs from exactly 0 to exactly 1 and the stage meets its neighbours.
        const double k = std::pow(2.0, 4.0 * (double) s.curve);
        for (int i = 0; i <= dx; ++i)
        {
            // With a curve of 0.25 the exponent is 2, so halfway across t is 1 - 0.5 x 0.5 = 0.75.
            const double t = 1.0 - std::pow(1.0 - (double) i / (double) dx, k);
            add((float) (s.x0 + i), (float) ((double) s.y0 + (double) dy * t));
        }
    }
    return pts;
}
} // namespace envelope_rules

// The display ---------------------------------------------------------------------------------------

EnvelopeDisplay::PopupDisplayComponent::PopupDisplayComponent(EnvelopeDisplay& o) : owner(o)
{
}

// The bubble's size follows its text, so the text has to be set before setPosition is called,
// which asks for this size.
void EnvelopeDisplay::PopupDisplayComponent::getContentSize(int& width, int& height)
{
    width = (int) std::ceil(font.getStringWidthFloat(text)) + 18;
    height = (int) (font.getHeight() * 1.6f);
}

void EnvelopeDisplay::PopupDisplayComponent::paintContent(juce::Graphics& g, int width, int height)
{
    g.setFont(font);
    g.setColour(juce::Colours::white);
    g.drawFittedText(text, 0, 0, width, height, juce::Justification::centred, 1);
}

// delete_popup destroys this very object, so nothing here may touch a member after that call.
void EnvelopeDisplay::PopupDisplayComponent::timerCallback()
{
    stopTimer();
    owner.delete_popup();
}

EnvelopeDisplay::EnvelopeDisplay(nep_midi::Parameters& params)
    : UIComponent_Base(nullptr, "EnvelopeDisplay"), parameters(params)
{
    setInterceptsMouseClicks(true, true);
}

EnvelopeDisplay::~EnvelopeDisplay()
{
    // The bubble holds a reference to this display, so it goes first, while the display is still
    // whole.
    popup.reset();
}

void EnvelopeDisplay::set_type(Type t)
{
    type = t;
    // A size of 0 x 0 is not drawable, so this yields the stage list with all coordinates at 0.
    // Real positions come with the next layout_segments call.
    segments = envelope_rules::layout(t, *this, 0, 0).segments;
}

bool EnvelopeDisplay::setting_on(const char* key)
{
    // The state of the collection the display reads; the panel's as a fallback.
    auto* state = parameters.get_app_state();
    if (state == nullptr)
        state = get_app_state();
    return state != nullptr && state->get_setting_bool(key, false);
}

nep_midi::Parameter* EnvelopeDisplay::stage_param(Segment::Type stage) const
{
    return parameters.get_param_(prefix + envelope_rules::suffix(stage));
}

// Picks the stored number, then looks for a text for it in the parameter: display_names first,
// then value_texts, then the plain number. The flag for the second value matters only for Attack
// and AttackDecay.
juce::String EnvelopeDisplay::get_val(Segment::Type stage, bool second) const
{
    double value = 0;
    switch (stage)
    {
    case Segment::Delay:
        value = delay;
        break;
    case Segment::Attack:
        value = second ? attack_level : attack;
        break;
    case Segment::AttackDecay:
        value = second ? ad_level : ad_time;
        break;
    case Segment::Hold:
        value = hold;
        break;
    case Segment::Decay:
        value = decay;
        break;
    case Segment::Sustain:
        value = sustain;
        break;
    case Segment::Release:
        value = release;
        break;
    case Segment::Unknown:
        break;
    }
    // Whole values are shown without decimals, so 64.0 reads "64".
    const juce::String fallback =
        value == std::floor(value) ? juce::String((juce::int64) value) : juce::String(value);

    juce::String name = prefix + envelope_rules::suffix(stage);
    if (second && stage == Segment::Attack)
        name = prefix + "/attacklevel";
    else if (second && stage == Segment::AttackDecay)
        name = prefix + "/adlevel";

    nep_midi::Parameter* p = nullptr;
    // With sync on, the twin parameter, such as "/attacksync", supplies the texts; a stage without
    // a twin falls back to its plain parameter.
    if (listener != nullptr && listener->is_sync())
        p = parameters.get_param_(name + "sync");
    if (p == nullptr)
        p = parameters.get_param_(name);
    if (p == nullptr)
        return fallback;

    const int index = (int) value;
    // A parameter with display names never falls through to the number: an index outside its list
    // gives an empty text.
    if (!p->display_names.isEmpty())
        return juce::isPositiveAndBelow(index, p->display_names.size()) ? p->display_names[index]
                                                                        : juce::String();
    if (juce::isPositiveAndBelow(index, p->value_texts.size()))
        return p->value_texts[index];
    return fallback;
}

juce::String EnvelopeDisplay::get_hover_text(juce::Point<int> pointer) const
{
    return envelope_rules::hover_text(
        segments, type, pointer, [this](Segment::Type stage, bool second) { return get_val(stage, second); });
}

void EnvelopeDisplay::layout_segments()
{
    const auto l = envelope_rules::layout(type, *this, getWidth(), getHeight());
    segments = l.segments;
    // Computed here rather than taken from the layout, which leaves these sizes at 0 when the
    // component is too small to draw. The limit stops them from going negative.
    inner_width = juce::jmax(0, getWidth() - 4);
    inner_height = juce::jmax(0, getHeight() - 4);
    for (auto& s : segments)
        if (s.type >= Segment::Delay && s.type <= Segment::Release)
            slot_width[s.type - 1] = l.slot_width;
}

juce::Colour EnvelopeDisplay::handle_colour(Segment::Type stage)
{
    // White stands for no mapping information: the map display is off, the envelope controls are
    // shown, or the parameter is missing or has neither a macro nor a modulation destination.
    // Otherwise green means mapped and red means it could be mapped but is not.
    if (!setting_on("show_macro_mod_map") || setting_on("show_env_controls"))
        return juce::Colours::white;
    auto* p = stage_param(stage);
    if (p == nullptr || (p->macro_dest_index == -1 && p->mod_dest_index == -1))
        return juce::Colours::white;
    if (parameters.is_mapped_to_macro(p) || parameters.is_mapped_to_mod(p))
        return juce::Colours::green;
    return juce::Colours::red;
}

void EnvelopeDisplay::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    if (!envelope_rules::drawable(w, h))
        return;
    g.fillAll(background_colour);
    const auto line = isEnabled() ? outline_colour : juce::Colour(disabled_line_colour);
    g.setColour(line);
    g.drawRect(getLocalBounds(), 1);

    // Must come before the curve and the handles are drawn, since both read the segments. It also
    // refreshes the coordinates the mouse handlers use.
    layout_segments();
    if (segments.empty())
        return;

    juce::Path path;
    const auto pts = envelope_rules::curve_points(segments, quantise_levels, inner_height);
    for (size_t i = 0; i < pts.size(); ++i)
    {
        // Inner coordinates start 2 pixels inside the component, which leaves room for the border.
        const auto p = pts[i].translated(2.0f, 2.0f);
        if (i == 0)
            path.startNewSubPath(p);
        else
            path.lineTo(p);
    }
    // The curve starts on the baseline and the last stage of every type ends there, so the closing
    // edge runs flat along the bottom.
    path.closeSubPath();

    const auto dark = juce::Colour::fromFloatRGBA(line.getFloatRed() / 3.0f, line.getFloatGreen() / 3.0f,
                                                  line.getFloatBlue() / 3.0f, line.getFloatAlpha());
    g.setGradientFill(
        juce::ColourGradient(line, (float) w / 2.0f, 0.0f, dark, (float) w / 2.0f, (float) h, false));
    g.fillPath(path);
    g.setColour(line);
    g.strokePath(path, juce::PathStrokeType(1.0f));

    for (auto& s : segments)
    {
        if (s.handle == Segment::None)
            continue;
        const auto hp = envelope_rules::handle_point(s);
        g.setColour(handle_colour(s.type));
        // The square is not shifted by 2 as the curve is: being 4 pixels wide, it starts at the
        // inner point and so has its centre on the shifted curve point.
        g.fillRect(hp.x, hp.y, 4, 4);
    }
}

void EnvelopeDisplay::mouseMove(const juce::MouseEvent& e)
{
    const auto text = get_hover_text(e.getPosition());
    if (text.isEmpty())
    {
        popup.reset();
        return;
    }
    // An open bubble is left as it is rather than rebuilt on every move. While the envelope
    // controls are shown, a bubble appears only for overlapping handles, where the Shift hint is
    // needed.
    if (popup != nullptr || (setting_on("show_env_controls") && !text.contains("(SHIFT")))
        return;
    popup = std::make_unique<PopupDisplayComponent>(*this);
    popup->setAllowedPlacement(juce::BubbleComponent::above);
    popup->setAlwaysOnTop(true);
    Cover_Repaint::watch(*popup);
    // The bubble is a window of its own, so it must ignore clicks and keys, or it could take the
    // press meant for the handle beneath it.
    popup->addToDesktop(juce::ComponentPeer::windowIsTemporary |
                        juce::ComponentPeer::windowIgnoresMouseClicks |
                        juce::ComponentPeer::windowIgnoresKeyPresses);
    popup->stopTimer();
    popup->text = text;
    popup->setPosition(this);
    popup->repaint();
    popup->setVisible(true);
}

void EnvelopeDisplay::mouseExit(const juce::MouseEvent&)
{
    // Closing is delayed by bubble_close_ms; a drag that continues outside the component stops
    // this timer in show_drag_value and keeps its bubble.
    if (popup != nullptr)
        popup->startTimer(bubble_close_ms);
}

// A left press only notes the stage; no value is sent until the mouse moves. The stage is kept as
// a type, not an index, so it stays valid when a repaint rebuilds the segments during the drag.
void EnvelopeDisplay::mouseDown(const juce::MouseEvent& e)
{
    dragging = false;
    drag_segment = Segment::Unknown;
    if (segments.empty())
        return;
    const int i = envelope_rules::pressed_segment(segments, e.getPosition(), e.mods.isShiftDown());
    if (i < 0)
        return;
    const auto stage = segments[(size_t) i].type;
    if (e.mods.isLeftButtonDown())
    {
        dragging = true;
        drag_segment = stage;
        drag_mode = envelope_rules::drag_idle;
        return;
    }
    if (!e.mods.isRightButtonDown() || setting_on("show_env_controls"))
        return;
    auto* p = stage_param(stage);
    // The parameter's control may be wrapped in a LabeledControl, so the inner control is taken
    // out first. A missing parameter or control passes through both casts as null and nothing
    // opens.
    juce::Component* c = p != nullptr ? p->control : nullptr;
    if (auto* labelled = dynamic_cast<LabeledControl*>(c))
        c = labelled->get_control();
    if (auto* control = dynamic_cast<UIControl*>(c))
        control->show_map_rhm();
}

void EnvelopeDisplay::mouseDrag(const juce::MouseEvent& e)
{
    if (listener == nullptr || !dragging || drag_segment == Segment::Unknown)
        return;
    const auto pos = e.position;
    const bool outside_x = pos.x <= 0.0f || pos.x >= (float) getWidth();
    const bool outside_y = pos.y <= 0.0f || pos.y >= (float) getHeight();
    // Only a pointer past a corner is ignored. Leaving through one side keeps the drag going, and
    // the conversion functions limit the value.
    if (outside_x && outside_y)
        return;
    const int previous = drag_mode;
    drag_mode = envelope_rules::next_drag_mode(drag_mode, drag_start.y, pos.y);
    // The first event only records where the drag began, so the second has a height to compare
    // with; values are reported from the second event on.
    if (previous == envelope_rules::drag_idle)
    {
        drag_start = pos;
        return;
    }
    for (auto& s : segments)
        if (s.type == drag_segment)
        {
            report_drag(s, pos);
            return;
        }
}

// Attack and AttackDecay carry both a time and a level. A vertical drag offers the level first,
// and if the listener answers false because the envelope has no such level, the time is sent
// instead. A horizontal drag never asks for the level. Sustain always reports a level and the
// remaining stages always a time, whatever the direction.
void EnvelopeDisplay::report_drag(const Segment& s, juce::Point<float> pos)
{
    auto time = [&](double maximum) {
        return envelope_rules::time_from_x(pos.x, s.x0, slot_width[s.type - 1], maximum);
    };
    auto level = [&](double maximum) { return envelope_rules::level_from_y(pos.y, inner_height, maximum); };
    const bool vertical = drag_mode == envelope_rules::drag_vertical;
    bool level_taken = false;
    switch (s.type)
    {
    case Segment::Delay:
        listener->delay_updated(time(max_delay));
        break;
    case Segment::Attack:
        level_taken = vertical && listener->attacklevel_updated(level(max_attack_level));
        if (!level_taken)
            listener->attack_updated(time(max_attack));
        break;
    case Segment::AttackDecay:
        level_taken = vertical && listener->attackdecaylevel_updated(level(max_ad_level));
        if (!level_taken)
            listener->attackdecay_updated(time(max_ad_time));
        break;
    case Segment::Hold:
        listener->hold_updated(time(max_hold));
        break;
    case Segment::Decay:
        listener->decay_updated(time(max_decay));
        break;
    case Segment::Sustain:
        listener->sustain_updated(level(max_sustain));
        break;
    case Segment::Release:
        listener->release_updated(time(max_release));
        break;
    case Segment::Unknown:
        return;
    }
    show_drag_value(s.type, level_taken);
}

void EnvelopeDisplay::show_drag_value(Segment::Type stage, bool level)
{
    if (popup == nullptr)
        return;
    // Leaving the component may have started the closing timer, which would remove the bubble in
    // the middle of the drag.
    popup->stopTimer();
    juce::String name = envelope_rules::display_name(stage);
    if (level && stage == Segment::Attack)
        name = "Attack Level";
    else if (level && stage == Segment::AttackDecay)
        name = "Attack Decay Level";
    // The text is read from the display's stored values, not from the number just reported, so it
    // shows what the listener has written back.
    popup->text = name + ": " + get_val(stage, level);
    popup->setPosition(this);
    popup->repaint();
}

void EnvelopeDisplay::mouseUp(const juce::MouseEvent&)
{
    dragging = false;
    drag_segment = Segment::Unknown;
    // Without this reset the next drag would inherit the old direction and skip recording its
    // start point.
    drag_mode = envelope_rules::drag_idle;
}
} // namespace nep_gui
