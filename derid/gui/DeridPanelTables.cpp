/*
 * Supplies the synth page's panels with their geometry and their display data. The layout
 * functions build a tree of flex boxes with named leaves, run it over the panel's body and return
 * a rectangle per name; companion functions say which controls a mode or effect type shows, so the
 * two sides have to agree on names and modes. Wave drawings are computed from the wave's name and
 * number, either one at a time through a locked cache or all together in one table. The effect
 * functions give ranges, and the text lists are indexed by parameter value, so a range and its
 * list must keep matching lengths.
 */
#include "derid/gui/DeridPanelTables.h"

#include "derid/DeridValueLists.h"

#include <cmath>
#include <deque>
#include <mutex>
#include <tuple>

namespace nep_tv::Derid::panel_tables
{
namespace
{
/** Nested flex boxes whose leaves carry names; the boxes stay where they were made. */
struct Named_Flex
{
    // References handed out here stay valid as more boxes are added, because a deque does not move
    // its elements when it grows at the end. With a vector, the pointers in leaves and in nested
    // items would dangle.
    juce::FlexBox& box(juce::FlexBox::Direction d)
    {
        boxes.emplace_back();
        boxes.back().flexDirection = d;
        return boxes.back();
    }
    void leaf(juce::FlexBox& b, const juce::String& name, juce::FlexItem item)
    {
        b.items.add(item);
        // The item's index is kept rather than its address, since adding further items can move
        // the box's array.
        leaves.emplace_back(name, &b, b.items.size() - 1);
    }
    void nest(juce::FlexBox& parent, juce::FlexBox& child, juce::FlexItem item)
    {
        // The parent stores a pointer to the child box, not a copy, so the child may still receive
        // items after it is nested.
        item.associatedFlexBox = &child;
        parent.items.add(item);
    }
    Named_Bounds perform(juce::FlexBox& outer, juce::Rectangle<int> area)
    {
        // Laying out the outer box also lays out the nested ones within their items' bounds, so
        // leaf bounds come out in the coordinates of the given area.
        outer.performLayout(area.toFloat());
        Named_Bounds out;
        for (const auto& [name, b, i] : leaves)
        {
            const auto r = b->items.getReference(i).currentBounds;
            // Edges are truncated, not widths, so neighbours that share an edge still meet without
            // a gap or overlap. Four equal leaves across 10 pixels run 0-2, 2-5, 5-7 and 7-10. A
            // name used twice keeps the later rectangle.
            out[name] = juce::Rectangle<int>::leftTopRightBottom((int) r.getX(), (int) r.getY(),
                                                                 (int) r.getRight(), (int) r.getBottom());
        }
        return out;
    }

    std::deque<juce::FlexBox> boxes;
    std::vector<std::tuple<juce::String, juce::FlexBox*, int>> leaves;
};

juce::FlexItem grow(float g)
{
    // With a basis of 0 the sizes follow the factors alone: weights 1 and 3 split 400 pixels into
    // 100 and 300.
    return juce::FlexItem().withFlex(g, 1.0f, 0.0f);
}

// The shape a wave's name asks for; the rest get a smooth mixture of harmonics.
enum class Shape
{
    sine,
    triangle,
    trisaw,
    saw,
    ramp_down,
    square,
    pulse,
    stair,
    noise,
    smooth
};

Shape shape_of(const juce::String& name)
{
    if (name == "Sine")
        return Shape::sine;
    if (name == "Triangle")
        return Shape::triangle;
    if (name == "TriSaw")
        return Shape::trisaw;
    if (name == "Saw" || name == "Ramp Up")
        return Shape::saw;
    if (name == "Ramp Dn")
        return Shape::ramp_down;
    if (name == "Square" || name.startsWith("Sqarbel"))
        return Shape::square;
    if (name.startsWith("Pulse"))
        return Shape::pulse;
    if (name.startsWith("Stair"))
        return Shape::stair;
    if (name.startsWith("Particl") || name.startsWith("Digi"))
        return Shape::noise;
    return Shape::smooth;
}

int wave_length(int w)
{
    if (w == num_waves - 1)
        return 406;
    return (w >= 1 && w <= 17) ? 582 : 581;
}

/** A deterministic value in -1..1 from a seed. */
double hash_unit(juce::uint32 x)
{
    // Unsigned arithmetic wraps, so the result is the same on each run and platform. The low 16
    // bits are scaled so that 0 gives -1 and 65535 gives exactly 1.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return (double) (x & 0xFFFF) / 32767.5 - 1.0;
}

/** What a wave's samples share: its shape, the number in its name (at least 1) and, for the
    smooth shapes, the weight of each of the six harmonics. */
struct Wave_Shape
{
    // The digits of the name are joined and read as one number; a name without digits reads as 0
    // and is raised to 1.
    Wave_Shape(const juce::String& name, int w)
        : shape(shape_of(name)), n(juce::jmax(1, name.retainCharacters("0123456789").getIntValue()))
    {
        for (int h = 1; h <= 6; ++h)
            harmonics[(size_t) h - 1] = hash_unit((juce::uint32)(w * 31 + h)) / h;
    }
    Shape shape;
    int n;
    std::array<double, 6> harmonics{};
};

// One cycle of the wave at t from 0 up to 1, before scaling. Shapes other than smooth return from
// the switch; smooth breaks out to the harmonic sum below.
double shape_value(const Wave_Shape& ws, int w, double t)
{
    const double pi = juce::MathConstants<double>::pi;
    const int n = ws.n;
    switch (ws.shape)
    {
    case Shape::sine:
        return std::sin(2 * pi * t);
    case Shape::triangle:
        return t < 0.25 ? 4 * t : (t < 0.75 ? 2 - 4 * t : 4 * t - 4);
    case Shape::trisaw:
        return t < 0.75 ? -1 + 2 * t / 0.75 : 1 - 2 * (t - 0.75) / 0.25;
    case Shape::saw:
        return 2 * t - 1;
    case Shape::ramp_down:
        return 1 - 2 * t;
    case Shape::square:
        return t < 0.5 ? 1 : -1;
    case Shape::pulse:
        // A higher number narrows the high part: n = 1 is high for 0.43 of the cycle, n = 3 for
        // 0.29.
        return t < 0.5 - n * 0.07 ? 1 : -1;
    case Shape::stair:
        // Gives n + 2 equal steps from -1 to 1; n = 1 yields -1, 0 and 1, a third of the cycle
        // each.
        return std::floor(t * (n + 2)) / (n + 1) * 2 - 1;
    case Shape::noise:
        // The cycle is cut into 64 held values. The factor 7919 is far above 64, so waves draw
        // from separate seed ranges.
        return hash_unit((juce::uint32)(w * 7919 + (int) (t * 64)));
    case Shape::smooth:
        break;
    }
    double v = 0;
    // The term h * w shifts each harmonic's phase by the wave number, so waves differ in phase as
    // well as in weights.
    for (int h = 1; h <= 6; ++h)
        v += ws.harmonics[(size_t) h - 1] * std::sin(2 * pi * h * t + h * w);
    return v;
}

/** Wave `w`'s 16-bit drawing samples. A display draws only the waves it shows: one is worked
    out in well under a millisecond, all of them at once took a good part of the window's build. */
std::vector<juce::int16> make_wave_samples(int w)
{
    const auto& names = Value_Lists::get().waves;
    const int len = wave_length(w);
    const Wave_Shape ws(names[w], w);
    const auto shape = ws.shape;
    std::vector<double> raw((size_t) len);
    double peak = 0;
    for (int i = 0; i < len; ++i)
    {
        // Sine starts a little after its zero, like the other shapes' first point.
        const double t = std::fmod((double) i / len + (shape == Shape::sine ? 0.9873 : 0.0), 1.0);
        raw[(size_t) i] = shape_value(ws, w, t);
        peak = std::max(peak, std::abs(raw[(size_t) i]));
    }
    // Scales the largest sample to 12500 for a sine and 30000 for the rest, both inside the 16-bit
    // range, so the cast below cannot overflow. A silent wave divides by 1 instead of 0.
    const double scale = (shape == Shape::sine ? 12500.0 : 30000.0) / (peak > 0 ? peak : 1.0);
    std::vector<juce::int16> samples;
    samples.reserve(raw.size());
    for (double r : raw)
        samples.push_back((juce::int16) juce::roundToInt(r * scale));
    return samples;
}

// All waves end to end. Wave w occupies samples from starts[w] up to, but not including, starts[w
// + 1], so starts has one entry more than there are waves. Wave 0 has 581 samples and wave 1 has
// 582, which makes the first entries 0, 581 and 1163.
struct Wave_Table
{
    Wave_Table()
    {
        starts.push_back(0);
        samples.reserve(num_wave_samples);
        for (int w = 0; w < num_waves; ++w)
        {
            const auto wave = make_wave_samples(w);
            samples.insert(samples.end(), wave.begin(), wave.end());
            starts.push_back((int) samples.size());
        }
    }
    std::vector<int> starts;
    std::vector<juce::int16> samples;
};

const Wave_Table& wave_table()
{
    // Built on the first call, and C++ guarantees that threads arriving together wait for one
    // construction. wave_points does not come here, so drawing single waves does not pay for the
    // whole table.
    static const Wave_Table table;
    return table;
}

/** Each wave's points, worked out when first asked for; any thread may ask. */
class Wave_Points_Cache
{
public:
    // Expects w within the table; wave_points checks it. The lock is held while a wave is
    // computed, so a second thread waits instead of filling the same vector. The result is a copy
    // made under the lock, so callers keep no reference into the cache.
    std::vector<float> get(int w)
    {
        const std::lock_guard<std::mutex> hold(lock);
        auto& points = waves[(size_t) w];
        if (!done[(size_t) w])
        {
            const auto samples = make_wave_samples(w);
            points.reserve(samples.size());
            // Brings the samples back to floats: a peak of 30000 becomes about 0.916, and a sine's
            // 12500 about 0.381.
            for (auto sample : samples)
                points.push_back((float) (sample / 32767.0));
            done[(size_t) w] = true;
        }
        return points;
    }

private:
    std::mutex lock;
    std::array<std::vector<float>, num_waves> waves;
    std::array<bool, num_waves> done{};
};
} // namespace

// Values outside the table give -1, which quantise takes as no reduction.
int bit_depth(int value)
{
    return value >= 0 && value < (int) bit_depth_table.size() ? bit_depth_table[(size_t) value] : -1;
}

// Rounds v, expected in -1..1, to the nearest of 2^bits evenly spaced levels that include both
// ends. With 2 bits there are 3 intervals: 0.2 maps to 0.6 * 3 = 1.8, rounds to 2 and comes back
// as 0.333. Input outside -1..1 is not clamped.
float quantise(float v, int bits)
{
    if (bits < 1)
        return v;
    const double levels = std::pow(2.0, bits) - 1.0;
    return (float) (2.0 * std::floor((v + 1.0) / 2.0 * levels + 0.5) / levels - 1.0);
}

const std::vector<int>& wave_starts()
{
    return wave_table().starts;
}

const std::vector<juce::int16>& wave_samples()
{
    return wave_table().samples;
}

std::vector<float> wave_points(int w)
{
    if (w < 0 || w >= num_waves)
        return {};
    static Wave_Points_Cache cache;
    return cache.get(w);
}

// osc counts from 0. Oscillators 0 and 1 can take the wavescan form, while oscillator 2 ignores
// that flag and has "/type" but no "/mode". The os2 flag adds "/bitredux" in both forms. Names
// that do not apply are missing from the result, so a caller has to test for them.
Named_Bounds osc_layout(juce::Rectangle<int> body, int osc, bool wavescan, bool os2)
{
    Named_Flex f;
    if (osc < 2 && wavescan)
    {
        auto& outer = f.box(juce::FlexBox::Direction::column);
        auto& top = f.box(juce::FlexBox::Direction::row);
        auto& mode = f.box(juce::FlexBox::Direction::column);
        f.leaf(mode, "/mode", grow(1));
        if (os2)
            f.leaf(mode, "/bitredux", grow(1));
        f.nest(top, mode, grow(1));
        for (auto* n : { "/semi", "/cent", "/keytrack", "/wavescan" })
            f.leaf(top, n, grow(1));
        f.nest(outer, top, grow(1));
        auto& waves = f.box(juce::FlexBox::Direction::row);
        // The scan bars are numbered from 0 and the waves from 1, so "scan0" sits above "/wave1".
        // Bar and solo button stop growing at 20 pixels, and the wave takes the height left over.
        for (int n = 1; n <= 8; ++n)
        {
            auto& col = f.box(juce::FlexBox::Direction::column);
            f.leaf(col, "scan" + juce::String(n - 1),
                   grow(1).withMaxHeight(20).withMargin(juce::FlexItem::Margin(0, 5, 0, 5)));
            f.leaf(col, "/wave" + juce::String(n) + "solo", grow(1).withMaxHeight(20));
            f.leaf(col, "/wave" + juce::String(n), grow(1));
            f.nest(waves, col, grow(1));
        }
        f.nest(outer, waves, grow(0.5f).withMinHeight(40).withMargin(juce::FlexItem::Margin(5, 0, 0, 0)));
        return f.perform(outer, body);
    }
    auto& outer = f.box(juce::FlexBox::Direction::row);
    auto& left = f.box(juce::FlexBox::Direction::column);
    if (osc < 2)
        f.leaf(left, "/mode", grow(1));
    if (osc == 2)
        f.leaf(left, "/type", grow(1));
    if (os2)
        f.leaf(left, "/bitredux", grow(1));
    // For oscillators 0 and 1 the type comes after the mode and any bit reduction; leaves stack in
    // the order they are added.
    if (osc < 2)
        f.leaf(left, "/type", grow(1));
    auto& right = f.box(juce::FlexBox::Direction::column);
    auto& pitch = f.box(juce::FlexBox::Direction::row);
    for (auto* n : { "/semi", "/cent", "/keytrack" })
        f.leaf(pitch, n, grow(1));
    f.nest(right, pitch, grow(1));
    // JUCE margins run top, right, bottom, left: 5 pixels above the wave and 75 on either side.
    f.leaf(right, "wave", grow(1).withMargin(juce::FlexItem::Margin(5, 75, 0, 75)));
    f.nest(outer, left, grow(1));
    f.nest(outer, right, grow(3));
    return f.perform(outer, body);
}

//==============================================================================================

Mutant_Shown mutant_shown(int mode)
{
    Mutant_Shown s;
    switch (mode)
    {
    case 0:
        s.source1 = s.ratio = true;
        break;
    case 1:
        // The one mode that switches feedback off; the layout leaves out its place in the same
        // mode.
        s.feedback = false;
        break;
    case 2:
        s.source2 = s.ratio = s.window = true;
        break;
    case 3:
    case 4:
    case 6:
        s.ratio = true;
        break;
    case 5:
        s.ratio = s.warps = true;
        break;
    default:
        break; // 7 and anything outside the list: feedback only
    }
    return s;
}

Named_Bounds mutant_layout(juce::Rectangle<int> body, int panel_width, int mode)
{
    Named_Flex f;
    auto& outer = f.box(juce::FlexBox::Direction::column);
    auto& top = f.box(juce::FlexBox::Direction::row);
    auto& left = f.box(juce::FlexBox::Direction::column);
    f.leaf(left, "/mode", grow(1));
    if (mode == 0 || mode == 2)
        f.leaf(left, "/source1", grow(1));
    // The mode column is capped at a fifth of the panel, not of the body. The division is between
    // integers, so a width of 1003 gives 200.
    f.nest(top, left, grow(1).withMaxWidth((float) (panel_width / 5)));
    if (mode >= 0 && mode <= 6)
        f.leaf(top, "/ratio", grow(1));
    f.leaf(top, "/depth", grow(1));
    if (mode != 1)
        f.leaf(top, "/feedback", grow(1));
    if (mode == 2)
        f.leaf(top, "/window", grow(1));
    f.leaf(top, "/drywet", grow(1));
    f.nest(outer, top, grow(1));
    // Joins the tree in mode 5 alone, where it shares the height equally with the top row. In the
    // other modes it stays empty and unattached, and the top row fills the body.
    auto& warps = f.box(juce::FlexBox::Direction::row);
    if (mode == 5)
    {
        for (int i = 1; i <= 8; ++i)
            f.leaf(warps, "/warp" + juce::String(i), grow(1));
        f.nest(outer, warps, grow(1));
    }
    auto out = f.perform(outer, body);
    // Both sources use one place: mutant_shown turns on source1 in mode 0 and source2 in mode 2,
    // so they do not appear together.
    if (out.count("/source1") != 0)
        out["/source2"] = out["/source1"];
    return out;
}

//==============================================================================================

int vowel_type(bool os2)
{
    return os2 ? 15 : 10;
}

// The outer weights are 1, 1, 1 and 2.25, so a body 525 wide gives 100 each to the left column,
// cutoff and resonance, and 225 to the modulation rows.
Named_Bounds filter1_layout(juce::Rectangle<int> body, bool vowel)
{
    Named_Flex f;
    auto& outer = f.box(juce::FlexBox::Direction::row);
    auto& left = f.box(juce::FlexBox::Direction::column);
    auto& routes = f.box(juce::FlexBox::Direction::row);
    auto& mods = f.box(juce::FlexBox::Direction::column);
    auto& row1 = f.box(juce::FlexBox::Direction::row);
    auto& row2 = f.box(juce::FlexBox::Direction::row);

    f.leaf(left, "/type", grow(1));
    f.leaf(routes, "/routing", grow(1));
    f.leaf(routes, "/driveroute", grow(1));
    f.nest(left, routes, grow(1));
    f.leaf(left, "/drive", grow(2.25f));

    // A vowel filter needs room for two more controls, so "/velenv" moves from the first row to
    // the second and both rows hold three.
    const juce::StringArray first = vowel ? juce::StringArray{ "/keytrack", "/control", "/vowels" }
                                          : juce::StringArray{ "/keytrack", "/velenv" };
    const juce::StringArray second = vowel ? juce::StringArray{ "/env1amt", "/lfo1amt", "/velenv" }
                                           : juce::StringArray{ "/env1amt", "/lfo1amt" };
    for (const auto& n : first)
        f.leaf(row1, n, grow(1));
    for (const auto& n : second)
        f.leaf(row2, n, grow(1));
    f.nest(mods, row1, grow(1));
    f.nest(mods, row2, grow(1));

    f.nest(outer, left, grow(1));
    f.leaf(outer, "/cutoff", grow(1));
    f.leaf(outer, "/res", grow(1));
    f.nest(outer, mods, grow(2.25f));
    return f.perform(outer, body);
}

//==============================================================================================

std::vector<Voice_Column> voice_columns(bool os2, bool glide)
{
    // The fields are growth, minimum width, right margin, names and the optional trailing gap; 0
    // means no minimum or margin. There are 6 columns without os2 and 10 with it, plus one for the
    // glide times when glide is set.
    std::vector<Voice_Column> cols;
    cols.push_back(
        { 0.6f, 60.0f, 2.0f, { "/poly", "/stmode", "/keylock", "/scale", os2 ? "/glide" : "/snap" } });
    if (os2)
    {
        Voice_Column c{ 0.6f, 60.0f, 0.0f, {} };
        // With os2 the legato switch is listed when glide is on; the other branch lists it
        // regardless of glide.
        if (glide)
            c.names.add("/glidelegato");
        c.names.addArray(juce::StringArray{ "/snap", "/warmmode", "/randphase", "/vibbpm", "/suspedal" });
        cols.push_back(c);
    }
    else
        cols.push_back(
            { 0.6f, 60.0f, 0.0f, { "/glide", "/glidelegato", "/warmmode", "/randphase", "/vibbpm" } });
    cols.push_back({ 1.0f, 0.0f, 0.0f, { "/density", "/detune" } });
    cols.push_back({ 1.0f, 0.0f, 0.0f, { "/stwidth", "/analogfeel" } });
    cols.push_back({ 1.0f, 0.0f, 0.0f, { "/vibamount", "/vibrate" } });
    if (glide)
        cols.push_back({ 1.0f, 0.0f, 0.0f, { "/glidetime", "/glidecurve" } });
    cols.push_back({ 1.0f, 0.0f, 0.0f, { "/pitchbend" }, true });
    // Pairs a control with the one four higher: "/mod1" above "/mod5", up to "/mod4" above
    // "/mod8".
    if (os2)
        for (int i = 1; i <= 4; ++i)
            cols.push_back({ 1.0f, 0.0f, 0.0f, { "/mod" + juce::String(i), "/mod" + juce::String(i + 4) } });
    return cols;
}

Named_Bounds voice_layout(juce::Rectangle<int> body, bool os2, bool glide)
{
    Named_Flex f;
    auto& outer = f.box(juce::FlexBox::Direction::row);
    for (const auto& c : voice_columns(os2, glide))
    {
        auto& col = f.box(juce::FlexBox::Direction::column);
        for (const auto& n : c.names)
            f.leaf(col, n, grow(1));
        // An unnamed item takes the lower half, so the single pitch bend control gets the same
        // height as those in the two-control columns and no rectangle is reported for the gap.
        if (c.trailing_gap)
            col.items.add(grow(1));
        auto item = grow(c.grow);
        if (c.min_width > 0)
            item = item.withMinWidth(c.min_width);
        if (c.right_margin > 0)
            item = item.withMargin(juce::FlexItem::Margin(0, c.right_margin, 0, 0));
        f.nest(outer, col, item);
    }
    auto out = f.perform(outer, body);
    // The synced and the free rate share one place, so the caller has to show one of them at a
    // time.
    out["/vibratesync"] = out["/vibrate"];
    return out;
}

//==============================================================================================

Fx_Control fx_control(int type, const juce::String& n)
{
    // The control is settled in three passes: display list and unit by name, then fixed choices,
    // then the numeric range. A name matched by none of them keeps the defaults of Fx_Control.
    Fx_Control c;
    if (n == "Rate" || n == "Lo-Speed" || n == "Hi-Speed")
        c.list = Fx_List::rate, c.suffix = " Hz";
    else if (n == "Sampling")
        c.list = Fx_List::sampling, c.suffix = " Hz";
    else if (n == "Crossover Lo")
        c.list = Fx_List::crossover_lo, c.suffix = " Hz";
    else if (n == "Crossover Hi")
        c.list = Fx_List::crossover_hi, c.suffix = " Hz";
    else if (n == "Cutoff")
        c.list = Fx_List::cutoff, c.suffix = " Hz";
    else if (n == "Lo Gain" || n == "Mid Gain" || n == "Hi Gain")
        c.suffix = " dB";
    else if (n == "Output" && type != 8)
        c.suffix = " dB";

    if (n == "Mono/Stereo")
        c.selector = { "Mono", "Stereo" };
    else if (n == "Filter Type")
        c.selector = { "Thru", "PWBass", "Radio", "Tele", "Clean", "Lo" };
    else if (n == "LFO Shape")
        c.selector = { "Sine", "Square" };
    if (!c.selector.isEmpty())
    {
        // Choices end here, so the range rules below do not touch them. The largest value is the
        // last index: "Filter Type" has six entries and runs 0 to 5.
        c.list = Fx_List::none;
        c.min = 0;
        c.max = c.selector.size() - 1;
        return c;
    }

    auto range = [&c](int lo, int hi) {
        c.min = lo;
        c.max = hi;
    };
    // The same name can have different ranges in different effects, hence the type tests. "Output"
    // runs -6..36 for type 5, -360..240 for type 9 and 0..512 otherwise. Where a list supplies the
    // text, the upper end has to be its last index, as with 15 for "Sampling", 984 for "Crossover
    // Lo" and 968 for "Crossover Hi".
    if (n == "Depth")
        (type == 1 || type == 2 || type == 6) ? range(0, 1024) : range(0, 127);
    else if (n == "Offset")
        range(-180, 180);
    else if (n == "Phase")
        type == 4 ? range(0, 127) : range(-180, 180);
    else if (n == "Low/High")
        range(-63, 63);
    else if (n == "Feedback")
        (type == 1 || type == 2) ? range(-63, 63) : range(-630, 630);
    else if (n == "Lo-Depth" || n == "Hi-Depth" || n == "Pitch Mod")
        range(0, 127);
    else if (n == "Res")
        range(10, 120);
    else if (n == "Ratio")
        range(10, 200);
    else if (n == "Output")
        type == 5 ? range(-6, 36) : (type == 9 ? range(-360, 240) : range(0, 512));
    else if (n == "Lo Gain" || n == "Hi Gain" || n == "Mid Gain")
        range(-360, 240);
    else if (n == "Thresh")
        range(-640, 0);
    else if (n == "Attack")
        range(1, 400);
    else if (n == "Release")
        range(5, 560);
    else if (n == "Sampling")
        range(0, 15);
    else if (n == "Asym" || n == "Curve")
        range(0, 128);
    else if (n == "Tone")
        range(-640, 640);
    else if (n == "Drive")
        range(0, 1280);
    else if (n == "Crossover Lo")
        range(0, 984);
    else if (n == "Crossover Hi")
        range(0, 968);
    return c;
}

// The position in the list is the preset's number, so reordering names would relabel presets. Type
// 0 and types outside 1 to 9 have no names and give an empty list.
juce::StringArray fx_preset_names(int type)
{
    const juce::StringArray compress{ "Off", "BPM Duck", "Tap", "Mod In 1", "Mod In 2", "Lo-Fi", "Warm" };
    auto numbered = [](const juce::String& base, int count) {
        juce::StringArray s;
        for (int i = 1; i <= count; ++i)
            s.add(base + " " + juce::String(i));
        return s;
    };
    switch (type)
    {
    case 1:
        return numbered("Chorus", 3);
    case 2:
        return numbered("Flanger", 3);
    case 3:
        return numbered("Rotary", 3);
    case 4:
        return numbered("Phaser", 3);
    case 5:
        return numbered("Lo-Fi", 2);
    case 6:
        return numbered("Tremelo", 3);
    case 7:
        return { "Flat", "Low Boost", "Bass Cut", "High Cut", "Smile", "Lo-Fi", "Warm" };
    case 8:
        return compress;
    case 9:
        return numbered("Drive", 3);
    default:
        return {};
    }
}

Fx_Shown fx_shown(int type)
{
    Fx_Shown s;
    if (type < 0 || type > 9)
        return s; // as bypass
    // Type 8 shows the sidechain in place of the preset, and type 0 shows none of the three.
    s.preset = type != 0 && type != 8;
    s.generic = type != 0;
    s.sidechain = type == 8;
    return s;
}

const juce::StringArray& rate_steps()
{
    static const juce::StringArray steps = [] {
        // Works in whole hundredths to avoid rounding errors from floats: 5 becomes "0.05" and 210
        // becomes "2.10". The runs add up to 129 entries, which stepped_list depends on.
        juce::StringArray s;
        auto run = [&s](int from, int to, int step) {
            for (int v = from; v <= to; v += step)
                s.add(juce::String(v / 100) + "." + juce::String(v % 100).paddedLeft('0', 2));
        };
        run(2, 42, 1);
        run(44, 80, 2);
        run(85, 200, 5);
        run(210, 480, 10);
        run(500, 700, 20);
        run(750, 1000, 50);
        return s;
    }();
    return steps;
}

const juce::StringArray& cutoff_steps()
{
    static const juce::StringArray steps = [] {
        // These runs also have to add up to 129 entries, from 160 to 20000; changing a step size
        // means balancing the count elsewhere.
        juce::StringArray s;
        auto run = [&s](int from, int to, int step) {
            for (int v = from; v <= to; v += step)
                s.add(juce::String(v));
        };
        run(160, 260, 10);
        run(280, 360, 20);
        run(400, 1500, 50);
        run(1600, 7000, 100);
        run(7200, 10000, 200);
        run(10500, 20000, 500);
        return s;
    }();
    return steps;
}

juce::StringArray stepped_list(const juce::StringArray& steps)
{
    juce::StringArray s;
    // Spreads the steps over 1025 positions, eight to a step: 0 to 7 show step 0, and 1024 alone
    // shows step 128. With fewer than 129 steps the upper positions would be blank, since JUCE
    // returns an empty string for an index past the end.
    for (int p = 0; p <= 1024; ++p)
        s.add(steps[p / 8]);
    return s;
}

const juce::StringArray& fx_list(Fx_List list)
{
    // The lists are built together on the first call, whichever is asked for, and live until the
    // program ends, so the returned references stay valid.
    static const juce::StringArray none;
    static const auto rate = stepped_list(rate_steps());
    static const auto cutoff = stepped_list(cutoff_steps());
    static const juce::StringArray sampling = [] {
        juce::StringArray s;
        // Whole-number divisions of 44100, with half the divisor added for rounding: k = 8 gives
        // 44104 / 8 = 5513. Position 0 is 44100 and position 15 is 2756.
        for (int k = 1; k <= 16; ++k)
            s.add(juce::String((44100 + k / 2) / k)); // half up
        return s;
    }();
    static const juce::StringArray lo = [] {
        juce::StringArray s;
        // Steps of 2 from 32, so the last position, 984, reads 2000.
        for (int p = 0; p <= 984; ++p)
            s.add(juce::String(32 + 2 * p));
        return s;
    }();
    static const juce::StringArray hi = [] {
        juce::StringArray s;
        // Steps of 16 from 512, so the last position, 968, reads 16000.
        for (int p = 0; p <= 968; ++p)
            s.add(juce::String(512 + 16 * p));
        return s;
    }();
    switch (list)
    {
    case Fx_List::rate:
        return rate;
    case Fx_List::cutoff:
        return cutoff;
    case Fx_List::sampling:
        return sampling;
    case Fx_List::crossover_lo:
        return lo;
    case Fx_List::crossover_hi:
        return hi;
    case Fx_List::none:
        break;
    }
    return none;
}

const std::vector<int>& fx_index_map()
{
    // Interleaves two groups of four: index i maps to i / 2, plus 4 when i is odd, so 3 becomes 5.
    // Each of 0 to 7 occurs once.
    static const std::vector<int> map{ 0, 4, 1, 5, 2, 6, 3, 7 };
    return map;
}

//==============================================================================================

Mixer_Strip mixer_strip(int s)
{
    // Strips count from 1 and take three consecutive parameter numbers: strip 1 has 2, 3 and 4,
    // strip 5 has 14, 15 and 16. Number 1 belongs to no strip.
    return { 3 * s - 1, 3 * s, 3 * s + 1 };
}

std::vector<juce::Rectangle<int>> mixer_layout(juce::Rectangle<int> body)
{
    Named_Flex f;
    auto& outer = f.box(juce::FlexBox::Direction::row);
    for (int s = 1; s <= 5; ++s)
    {
        const auto strip = mixer_strip(s);
        auto& level = f.box(juce::FlexBox::Direction::column);
        // The parameter number serves as the leaf's name and is read back as a number once the
        // layout is done.
        f.leaf(level, juce::String(strip.level), grow(1));
        auto& right = f.box(juce::FlexBox::Direction::column);
        // The margin leaves 20 pixels below the pan control; the remaining height goes 2 to 1 to
        // pan and route.
        f.leaf(right, juce::String(strip.pan), grow(1.5f).withMargin(juce::FlexItem::Margin(0, 0, 20, 0)));
        f.leaf(right, juce::String(strip.route), grow(0.75f));
        f.nest(outer, level, grow(1));
        f.nest(outer, right, grow(1));
    }
    const auto named = f.perform(outer, body);
    // Indexed by parameter number less one. Entry 0, for number 1, stays an empty rectangle
    // because no strip fills it.
    std::vector<juce::Rectangle<int>> out(16);
    for (const auto& [name, r] : named)
        out[(size_t) name.getIntValue() - 1] = r;
    return out;
}
} // namespace nep_tv::Derid::panel_tables
