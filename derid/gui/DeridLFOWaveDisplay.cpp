/*
 * Calculates LFO wave shapes, draws one as a curve with a trail running along it, and marks the
 * running step in a step editor. The shape functions feed an optional smoothing table, and the
 * resulting curve is kept as a stroked path that paint only fills. A shared ticker calls its
 * registered clients on the message thread; each turns the time since its last tick into movement
 * and repaints when the marker has moved enough. Setting a field rebuilds nothing by itself, so
 * tables are built after the fields they read.
 */
#include "derid/gui/DeridLFOWaveDisplay.h"

#include "gui/perform/MultiSlider.h"

#include <cmath>

namespace nep_gui
{
namespace lfo_rules
{
namespace
{
constexpr juce::uint32 golden_ratio = 2654435769u;
constexpr juce::uint32 noise_seed = 1713105312u;
constexpr juce::uint32 random_seed = 3426210624u;
constexpr float random_step = 0.06f;
constexpr int random_per_cycle = 128;
constexpr float trail_lighten = 0.625f;
} // namespace

juce::uint32 fmix32(juce::uint32 h)
{
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

float noise_value(juce::uint32 h)
{
    return (float) (2.0 * (double) fmix32(h) / 4294967296.0 - 1.0);
}

std::vector<float> random_table()
{
    std::vector<float> table((size_t) random_table_size, 0.0f);
    float y = 0.0f;
    juce::uint32 h = random_seed;
    for (auto& entry : table)
    {
        // Single precision throughout, so the table is the same on every build.
        const float r = (float) ((double) fmix32(h) / 4294967296.0);
        y = y + (2.0f * r - 1.0f) * random_step;
        // Reflects at the limits instead of clamping, so the walk does not stick to an edge: 1.03
        // becomes 0.97.
        if (y > 1.0f)
            y = 2.0f - y;
        else if (y < -1.0f)
            y = -2.0f - y;
        entry = y;
        h += golden_ratio;
    }
    return table;
}

bool table_value(const std::vector<float>& table, double x, float& value)
{
    const int size = (int) table.size();
    if (size < 2)
        return false;
    // The index stops at the last but one entry because the next entry is read too, and the
    // fraction is clamped as well. With 3 entries and x of 5, i is 1 and f is 1, which gives the
    // last entry; a negative x gives the first.
    const int i = juce::jlimit(0, size - 2, (int) std::floor(x));
    const double f = juce::jlimit(0.0, 1.0, x - (double) i);
    value = (float) (table[(size_t) i] + (table[(size_t) i + 1] - table[(size_t) i]) * f);
    return true;
}

bool wave_value(int wave, double t, const std::vector<float>& random, float& value)
{
    // Taking the floor away keeps p inside the cycle for negative times too: t of -0.25 gives
    // 0.75.
    const double p = t - std::floor(t);
    // Hash inputs wrap modulo 2^32, also for negative times.
    auto hashed = [](double cells, juce::uint32 add) {
        const auto n = (juce::int64) std::floor(cells);
        return (juce::uint32)((juce::uint64) n * golden_ratio) + add;
    };
    switch (wave)
    {
    case sine:
        value = (float) std::sin(2.0 * juce::MathConstants<double>::pi * p);
        return true;
    case tri:
        value = (float) (p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
        return true;
    case saw_up:
        value = (float) (2.0 * p - 1.0);
        return true;
    case saw_down:
        value = (float) (1.0 - 2.0 * p);
        return true;
    case square:
        value = p < 0.5 ? 1.0f : -1.0f;
        return true;
    case pulse_27:
        value = p < 0.6 ? 1.0f : -1.0f;
        return true;
    case pulse_13:
        value = p < 0.8 ? 1.0f : -1.0f;
        return true;
    case sample_hold:
        // Eight cells a cycle, each holding one value: t of 0.3 gives 2.4 and so cell 2, until t
        // reaches 0.375.
        value = noise_value(hashed(8.0 * t, 0));
        return true;
    case noise:
        value = noise_value(hashed(64.0 * t, noise_seed));
        return true;
    case rand:
        // The table starts one cycle before time 0, which leaves room for the run-up in
        // build_table: t of -1 reads entry 0 and t of 0 reads entry 128. An empty table makes this
        // return false.
        return table_value(random, (t + 1.0) * random_per_cycle, value);
    default:
        return false;
    }
}

juce::Colour trail_colour(juce::Colour c)
{
    auto lighter = [](juce::uint8 v) {
        return (juce::uint8) std::floor(255.0f - trail_lighten * (255.0f - (float) v));
    };
    return juce::Colour(lighter(c.getRed()), lighter(c.getGreen()), lighter(c.getBlue()), c.getAlpha());
}

int trail_alpha(int alpha, int k)
{
    return juce::jmin(255, (int) std::lround((double) alpha * (double) k / 16.0));
}

double displayed_cycles(double rate_hz)
{
    return rate_hz <= 0.0 ? 2.0 : juce::jmax(rate_hz, 1.0);
}

int animator_step(double phase, int step_count, bool enabled)
{
    if (!enabled)
        return -1;
    // The upper limit covers a phase that rounding has brought to exactly 1: with 16 steps that
    // would be step 16, but the result is 15.
    return juce::jmin((int) std::floor(phase * step_count), step_count - 1);
}
} // namespace lfo_rules

// The ticker ----------------------------------------------------------------------------------------

bool LFOAnimation::m_enabled = false;

double LFOAnimation::now_ms()
{
    return (double) nep_app::Clock::get().now_ms();
}

LFOAnimation::Ticker::~Ticker()
{
    // The tick callback uses tick_pending and alive, which are declared after clock_ticker and
    // would otherwise be destroyed before it.
    clock_ticker.reset();
}

void LFOAnimation::set_enabled(bool on)
{
    // The flag has to be set first, because update_clock reads it.
    m_enabled = on;
    juce::SharedResourcePointer<Ticker> ticker;
    ticker->update_clock();
}

void LFOAnimation::Ticker::add(Client* client)
{
    if (client == nullptr)
        return;
    clients.add(client);
    update_clock();
}

void LFOAnimation::Ticker::remove(Client* client)
{
    clients.remove(client);
    update_clock();
}

void LFOAnimation::Ticker::update_clock()
{
    const bool needed = m_enabled && !clients.isEmpty();
    if (!needed)
    {
        if (clock_ticker != nullptr)
        {
            clock_ticker->stop();
            clock_ticker.reset();
        }
        return;
    }
    if (is_running())
        return;
    // The clock's ticker may tick on a thread of its own: the tick is carried to the message
    // thread, at most one at a time.
    clock_ticker = nep_app::Clock::get().create_ticker([this] {
        if (juce::MessageManager::existsAndIsCurrentThread())
            tick();
        else
            nep_midi::post_once(tick_pending, alive, [this] { tick(); });
    });
    clock_ticker->start(period_ms);
}

void LFOAnimation::Ticker::tick()
{
    clients.call([](Client& c) { c.lfo_tick(); });
}

// The wave display -------------------------------------------------------------------------------------

namespace
{
constexpr float inset = 4.0f;
constexpr int random_span_cycles = 10;
constexpr int random_points = 320;
constexpr int points_per_cycle = 32;
constexpr int min_points = 256;
// Eleven cycles of 256 entries, for the 10 shown plus a phase of up to 1, and 2 more so that
// interpolation at the far end has a neighbour.
constexpr int random_table_entries = 2818;
constexpr float stroke_width = 1.5f;
constexpr float trail_width = 3.0f;
constexpr float dot_diameter = 7.0f;
// Must stay above the dot's radius of 3.5 and half the trail width, or a repaint would leave bits
// of the old marker behind.
constexpr float dirty_margin = 7.0f;
constexpr double trail_seconds = 0.1;

bool random_wave(int wave)
{
    return wave == lfo_rules::sample_hold || wave == lfo_rules::noise || wave == lfo_rules::rand;
}
} // namespace

LFOWaveDisplay::LFOWaveDisplay()
{
    setInterceptsMouseClicks(false, false);
}

LFOWaveDisplay::~LFOWaveDisplay()
{
    // The shared ticker keeps a plain pointer to this object and can outlive it.
    ticker->remove(this);
}

bool LFOWaveDisplay::get_value(float t, float& value) const
{
    return lfo_rules::wave_value(wave, (double) t, random_walk, value);
}

void LFOWaveDisplay::build_random_table()
{
    random_walk = lfo_rules::random_table();
}

// Runs the wave through a limiter on its slope and stores the result at 256 entries a cycle from
// time 0. An empty table is the sign for no smoothing, which curve_value tests. Set wave,
// smoothing and the cycle count first, and build random_walk for the rand wave. The rebuild flag
// is left alone, so the stroke keeps its old shape until that is set.
void LFOWaveDisplay::build_table()
{
    smoothed_table.clear();
    if (smoothing <= 0.0f || wave > lfo_rules::rand)
        return;
    const int steps = lfo_rules::table_steps_per_cycle;
    // One cycle more than shown leaves room for the phase: 2 cycles give 3 x 256 + 2 = 770
    // entries.
    const int n = random_wave(wave) ? random_table_entries : (int) std::floor((cycles() + 1.0) * steps) + 2;
    // The largest change per entry: smoothing of 1 gives 4 / 256 = 0.015625, so a jump from -1 to
    // 1 is spread over 128 entries.
    const float k = 4.0f / (smoothing * (float) steps);
    float y = 0.0f;
    if (!get_value(-1.0f, y))
        y = 0.0f;
    smoothed_table.assign((size_t) n, 0.0f);
    // Starts one cycle early without storing, so that the limiter has had time to approach the
    // wave before entry 0 is written.
    for (int i = -steps; i < n; ++i)
    {
        float x = 0.0f;
        if (!get_value((float) i / (float) steps, x))
            x = 0.0f;
        y += juce::jlimit(-k, k, x - y);
        if (i >= 0)
            smoothed_table[(size_t) i] = y;
    }
}

void LFOWaveDisplay::update_timer()
{
    const bool needed = rate > 0.0 && wave <= lfo_rules::rand && isVisible();
    if (needed)
    {
        if (!is_registered())
        {
            // Without a fresh start time the first tick would count the time spent unregistered as
            // movement.
            last_tick_time = LFOAnimation::now_ms();
            ticker->add(this);
        }
    }
    else
        ticker->remove(this);
}

juce::Rectangle<float> LFOWaveDisplay::drawing_area() const
{
    return { inset, inset, juce::jmax(0.0f, (float) getWidth() - 2 * inset),
             juce::jmax(0.0f, (float) getHeight() - 2 * inset) };
}

double LFOWaveDisplay::cycles() const
{
    // The panel writes the field directly; a width of no cycles would divide by 0.
    return displayed_cycles > 0.0 ? displayed_cycles : 1.0;
}

double LFOWaveDisplay::span() const
{
    return random_wave(wave) ? (double) random_span_cycles : cycles();
}

bool LFOWaveDisplay::curve_value(double t, float& value) const
{
    float v = 0.0f;
    if (!smoothed_table.empty())
    {
        if (!lfo_rules::table_value(smoothed_table, t * lfo_rules::table_steps_per_cycle, v))
            return false;
    }
    else if (!get_value((float) t, v))
        return false;
    value = v * level;
    return true;
}

void LFOWaveDisplay::build_stroke_path()
{
    stroke_path.clear();
    // Cleared before the work, so a wave without values leaves an empty path and is not tried
    // again at each paint.
    rebuild = false;
    const auto area = drawing_area();
    const int n = random_wave(wave) ? random_points
                                    : juce::jmax(min_points, (int) std::floor(cycles() * points_per_cycle));
    const double s = span();
    auto y_of = [&](float v) { return area.getY() + area.getHeight() / 2.0f - v * area.getHeight() / 2.0f; };
    juce::Path path;
    for (int i = 0; i < n; ++i)
    {
        const double x = (double) i / (double) (n - 1);
        float v = 0.0f;
        if (!curve_value(phase + x * s, v))
            return;
        const juce::Point<float> p(area.getX() + (float) x * area.getWidth(), y_of(v));
        if (i == 0)
        {
            if (smoothed_table.empty())
            {
                // Without the table the curve rises from the centre line.
                path.startNewSubPath(p.x, y_of(0.0f));
                path.lineTo(p);
            }
            else
                path.startNewSubPath(p);
        }
        else
            path.lineTo(p);
    }
    // The path is stored already stroked, which leaves only a fill for the frequent repaints of
    // the trail.
    juce::PathStrokeType(stroke_width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath(stroke_path, path);
}

bool LFOWaveDisplay::get_trail(juce::Rectangle<float> area,
                               std::array<juce::Point<float>, lfo_rules::trail_points>& points) const
{
    // The trail covers a tenth of a second of movement but is cut at the left edge. At rate 2 over
    // 2 cycles it is 0.1 of the width; with the head at 0.05 it shrinks to 0.05 and starts at 0.
    const double l = juce::jmin(rate * trail_seconds / cycles(), head_position);
    const double s = span();
    for (int k = 0; k < lfo_rules::trail_points; ++k)
    {
        const double x = head_position - l + k * l / 16.0;
        float v = 0.0f;
        if (!curve_value(phase + x * s, v))
            return false;
        points[(size_t) k] = { area.getX() + (float) x * area.getWidth(),
                               area.getY() + area.getHeight() / 2.0f - v * area.getHeight() / 2.0f };
    }
    return true;
}

void LFOWaveDisplay::paint(juce::Graphics& g)
{
    if (rebuild)
        build_stroke_path();
    if (!stroke_path.isEmpty())
    {
        g.setColour(colour);
        g.fillPath(stroke_path);
    }
    std::array<juce::Point<float>, lfo_rules::trail_points> points;
    if (!is_registered() || !LFOAnimation::m_enabled || !get_trail(drawing_area(), points))
        return;
    const auto trail = lfo_rules::trail_colour(colour);
    const int a = colour.getAlpha();
    for (int k = 1; k < lfo_rules::trail_points; ++k)
    {
        g.setColour(trail.withAlpha((juce::uint8) lfo_rules::trail_alpha(a, k)));
        g.drawLine(juce::Line<float>(points[(size_t) k - 1], points[(size_t) k]), trail_width);
    }
    g.setColour(trail.withAlpha((juce::uint8) a));
    const auto head = points.back();
    g.fillEllipse(head.x - dot_diameter / 2.0f, head.y - dot_diameter / 2.0f, dot_diameter, dot_diameter);
}

void LFOWaveDisplay::lfo_tick()
{
    const double now = LFOAnimation::now_ms();
    // Uses the measured time, not the ticker period, so late ticks do not slow the head: 33 ms at
    // rate 2 over 2 cycles is 0.033 of the width.
    const double moved = (now - last_tick_time) / 1000.0 * rate / cycles();
    head_position = head_position + moved;
    head_position -= std::floor(head_position);
    last_tick_time = now;
    // The position has already moved on, so a display whose parent was hidden reappears with its
    // head in the right place.
    if (!isShowing() || !LFOAnimation::m_enabled)
        return;
    std::array<juce::Point<float>, lfo_rules::trail_points> points;
    if (!get_trail(drawing_area(), points))
        return;
    // last_head_point changes only when a repaint follows, so slow movement adds up until it
    // reaches half a pixel.
    if (points.back().getDistanceFrom(last_head_point) < 0.5f)
        return;
    last_head_point = points.back();
    float x0 = points[0].x, x1 = points[0].x, y0 = points[0].y, y1 = points[0].y;
    for (auto& p : points)
    {
        x0 = juce::jmin(x0, p.x);
        x1 = juce::jmax(x1, p.x);
        y0 = juce::jmin(y0, p.y);
        y1 = juce::jmax(y1, p.y);
    }
    const auto fresh = juce::Rectangle<int>::leftTopRightBottom(
        (int) std::floor(x0 - dirty_margin), (int) std::floor(y0 - dirty_margin),
        (int) std::ceil(x1 + dirty_margin), (int) std::ceil(y1 + dirty_margin));
    // The old area is repainted to wipe the last trail, the new one to draw the next. Two separate
    // rectangles keep the repaint small when the head jumps from the right edge to the left.
    for (auto r : { last_dirty, fresh })
    {
        r = r.getIntersection(getLocalBounds());
        if (!r.isEmpty())
            repaint(r);
    }
    last_dirty = fresh;
}

// The step animator --------------------------------------------------------------------------------------

LFOStepAnimator::LFOStepAnimator(MultiSlider* editor) : step_editor(editor)
{
}

LFOStepAnimator::~LFOStepAnimator()
{
    ticker->remove(this);
}

void LFOStepAnimator::update_timer()
{
    if (active && rate > 0.0)
    {
        if (!is_registered())
        {
            last_tick_time = LFOAnimation::now_ms();
            ticker->add(this);
        }
        return;
    }
    // Stopping also clears the mark, since no later tick will do it.
    ticker->remove(this);
    if (current_step != -1)
    {
        current_step = -1;
        if (step_editor != nullptr)
        {
            step_editor->panel.highlighted_bar = -1;
            step_editor->panel.repaint();
        }
    }
}

void LFOStepAnimator::lfo_tick()
{
    const double now = LFOAnimation::now_ms();
    phase = phase + (now - last_tick_time) / 1000.0 * rate;
    phase -= std::floor(phase);
    last_tick_time = now;
    const int step = lfo_rules::animator_step(phase, step_count, LFOAnimation::m_enabled);
    // Ticks can come faster than steps: at rate 1 with 16 steps each step lasts 62.5 ms, about two
    // ticks, and only a change needs a repaint.
    if (step == current_step)
        return;
    current_step = step;
    if (step_editor != nullptr)
    {
        step_editor->panel.highlighted_bar = step;
        step_editor->panel.repaint();
    }
}
} // namespace nep_gui
