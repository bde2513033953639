#pragma once

// The LFO drawings of the synth page: the wave display (a stroked curve of the wave shape with a
// fading trail that runs along it) and the step animator (the step an LFO of the same rate would
// play now, marked in the step editor). Both are driven by one shared 33 ms ticker that runs on
// the program's clock only while some display or animator is registered. The drawing is the
// program's own: the same rate gives the same speed, but the marker is not synchronised with the
// synth. The wave shapes, the random-walk table and the trail colours are pure functions in
// `lfo_rules`.
#include "midi/params/ParameterSupport.h"

#include "app/Clock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace nep_gui
{
class MultiSlider;

namespace lfo_rules
{
/** Wave numbers of the LFO wave parameter. */
enum Wave
{
    sine = 0,
    tri = 1,
    saw_up = 2,
    saw_down = 3,
    square = 4,
    pulse_27 = 5,
    pulse_13 = 6,
    sample_hold = 7,
    noise = 8,
    rand = 9,
    step = 10
};

constexpr int random_table_size = 1538;
constexpr int table_steps_per_cycle = 256;
constexpr int trail_points = 17;

/** The 32-bit finaliser of MurmurHash3. */
juce::uint32 fmix32(juce::uint32 h);
/** fmix32(h) mapped onto [-1, 1). */
float noise_value(juce::uint32 h);
/** The random-walk table: 1538 entries, the same on every run. */
std::vector<float> random_table();
/** The wave's value at time t (cycles), before the level; false for the step wave and above. */
bool wave_value(int wave, double t, const std::vector<float>& random, float& value);
/** Linear interpolation in a table at position x; false with fewer than 2 entries. */
bool table_value(const std::vector<float>& table, double x, float& value);

/** The lighter trail shade: each of red, green and blue v becomes floor(255 - 0.625 (255 - v)). */
juce::Colour trail_colour(juce::Colour colour);
/** The alpha of trail segment k (1 to 16): the nearest integer to a k / 16, at most 255. */
int trail_alpha(int alpha, int k);

/** Cycles across the display for a rate: 2 when the rate is 0, else the larger of rate and 1. */
double displayed_cycles(double rate_hz);
/** The animator's step: -1 with animation off, else floor(phase x count) but at most count - 1. */
int animator_step(double phase, int step_count, bool enabled);
} // namespace lfo_rules

/** The shared parts of the animation. Message thread. */
struct LFOAnimation
{
    /** Animation on, for every display of the program. */
    static bool m_enabled;
    /** Switches the animation: the ticker runs only while it is on (a display or animator that
        stays registered catches up with the time passed at its next tick). */
    static void set_enabled(bool on);

    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void lfo_tick() = 0;
    };

    /** The one ticker of the program, shared through `juce::SharedResourcePointer`. Its clock
        ticker exists and runs exactly while its client list is not empty and the animation is
        on: with the animation off nothing moves on screen, and an idle editor wakes for
        nothing. */
    class Ticker
    {
    public:
        static constexpr int period_ms = 33;

        Ticker() = default;
        ~Ticker();

        void add(Client* client);
        void remove(Client* client);
        /** Starts or stops the clock ticker as the list and the animation flag say. */
        void update_clock();
        bool contains(Client* client) const { return clients.contains(client); }
        bool is_running() const { return clock_ticker != nullptr && clock_ticker->is_running(); }
        /** Calls every client in list order; the list tolerates removals during the call. */
        void tick();

    private:
        juce::ListenerList<Client> clients;
        std::unique_ptr<nep_app::Clock::Ticker> clock_ticker;
        nep_midi::Pending_Flag tick_pending;
        nep_midi::Alive_Token alive;
    };

    /** The clock's milliseconds as a double. */
    static double now_ms();
};

/** Message thread only. */
class LFOWaveDisplay : public juce::Component, public LFOAnimation::Client
{
public:
    LFOWaveDisplay();
    ~LFOWaveDisplay() override;

    bool get_value(float t, float& value) const;
    void build_table();
    void build_random_table();
    /** Registers the display with the ticker while it has something to move (rate above 0, wave
        0 to 9, visible), and removes it otherwise. */
    void update_timer();
    bool is_registered() const { return ticker->contains(const_cast<LFOWaveDisplay*>(this)); }
    bool get_trail(juce::Rectangle<float> area,
                   std::array<juce::Point<float>, lfo_rules::trail_points>& points) const;
    /** The drawing area: the bounds less 4 pixels on every side. */
    juce::Rectangle<float> drawing_area() const;

    void visibilityChanged() override { update_timer(); }
    void paint(juce::Graphics& g) override;
    void resized() override { rebuild = true; }
    void lfo_tick() override;

    juce::SharedResourcePointer<LFOAnimation::Ticker> ticker;
    juce::Colour colour{ juce::Colours::white };
    int wave = 0;
    double displayed_cycles = 2.0;
    double rate = 0.0;
    double phase = 0.0;
    float smoothing = 0.0f;
    float level = 1.0f;
    std::vector<float> smoothed_table;
    std::vector<float> random_walk;
    double head_position = 0.0;
    double last_tick_time = 0.0;
    juce::Path stroke_path;
    bool rebuild = true;
    juce::Rectangle<int> last_dirty;
    juce::Point<float> last_head_point;

private:
    /** The span of time across the display, in cycles. */
    double span() const;
    double cycles() const;
    bool curve_value(double t, float& value) const;
    void build_stroke_path();
};

/** Marks the running step in an LFO's step editor. Message thread only. */
class LFOStepAnimator : public LFOAnimation::Client
{
public:
    explicit LFOStepAnimator(MultiSlider* editor);
    ~LFOStepAnimator() override;

    void update_timer();
    bool is_registered() const { return ticker->contains(const_cast<LFOStepAnimator*>(this)); }
    void lfo_tick() override;

    MultiSlider* step_editor = nullptr;
    juce::SharedResourcePointer<LFOAnimation::Ticker> ticker;
    double rate = 0.0;
    double phase = 0.0;
    double last_tick_time = 0.0;
    int step_count = 16;
    int current_step = -1;
    bool active = false;
};
} // namespace nep_gui
