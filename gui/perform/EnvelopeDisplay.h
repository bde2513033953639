#pragma once

// The envelope graph: a filled curve of straight or curved stages with a small square handle per
// stage. It never changes a parameter: it draws the stage values the editor gives it and reports
// every dragged value to its one listener (`nep_gui::Envelope`). The geometry, the hit test, the
// hover text and the drag-to-value rules are pure functions in `envelope_rules`.
#include "gui/panels/UIComponent_Base.h"

#include <functional>
#include <memory>
#include <vector>

namespace nep_midi
{
class Parameters;
}

namespace nep_gui
{
/** The stage values drawn and their full-scale values, in the units of their parameters
    (curves are the curve parameter divided by 64). */
struct Envelope_Values
{
    double delay = 0, attack = 0, attack_level = 127, attack_curve = 0, ad_time = 127, hold = 0, decay = 0,
           ad_level = 127, decay_curve = 0, sustain = 0, release = 0, release_curve = 0;
    // A time equal to its maximum fills its slot; a level equal to its maximum reaches the top.
    double max_delay = 127, max_attack = 127, max_attack_level = 127, max_hold = 127, max_ad_time = 127,
           max_decay = 127, max_ad_level = 127, max_sustain = 127, max_release = 127;
};

struct Envelope_Segment
{
    enum Type
    {
        Unknown = 0,
        Delay = 1,
        Attack = 2,
        AttackDecay = 3,
        Hold = 4,
        Decay = 5,
        Sustain = 6,
        Release = 7
    };
    /** Where the stage's handle sits. */
    enum Handle
    {
        None = 0,
        Start = 1,
        Middle = 2, // horizontal middle of the stage at its start height
        End = 3
    };

    Type type = Unknown;
    int handle = None;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // inner drawing area
    float curve = 0.0f;                 // 0 draws a straight line
};

enum class Envelope_Type
{
    None = 0,
    ADSR = 1,
    AHD = 2,
    AHDSR = 3,
    ADDSR = 4,
    AD = 5,
    DAHDSR = 6,
    DADSR = 7,
    AR = 8
};

namespace envelope_rules
{
/** The stages of a type, left to right; empty for `None` and any value outside the table. */
std::vector<Envelope_Segment::Type> stages_of(Envelope_Type type);
/** Slots across the width (0 for no stages). */
int slot_count(Envelope_Type type);
/** "Attack Decay", ...; "Unknown" outside the table. */
juce::String display_name(Envelope_Segment::Type stage);
/** "/adtime", ...; "Unknown" outside the table. */
juce::String suffix(Envelope_Segment::Type stage);
Envelope_Segment::Handle handle_of(Envelope_Segment::Type stage);

/** The slots and stage end points for a component of `width` x `height`. A size that is not
    `drawable` leaves every coordinate and the slot width at 0 (nothing divides by it). */
struct Layout
{
    std::vector<Envelope_Segment> segments;
    int slot_width = 0;
    int inner_width = 0;
    int inner_height = 0;
};
Layout layout(Envelope_Type type, const Envelope_Values& v, int width, int height);
/** At least 4 pixels wide and more than 4 high. */
bool drawable(int width, int height);

/** The point of a handle in inner coordinates. */
juce::Point<int> handle_point(const Envelope_Segment& s);
/** A handle is under the pointer in the 16 x 16 box starting 4 pixels left of and above it. */
bool handle_hit(const Envelope_Segment& s, juce::Point<int> pointer);
/** Indices of the segments whose handles are under the pointer, in segment order. */
std::vector<int> hits(const std::vector<Envelope_Segment>& segments, juce::Point<int> pointer);
/** Which hit a press takes: the second with Shift when there are two or more, else the first;
    -1 for none. */
int pressed_segment(const std::vector<Envelope_Segment>& segments, juce::Point<int> pointer, bool shift);

/** The text of a stage value (`second`: the level of Attack and AttackDecay). */
using Value_Text = std::function<juce::String(Envelope_Segment::Type stage, bool second)>;
juce::String hover_text(const std::vector<Envelope_Segment>& segments, Envelope_Type type,
                        juce::Point<int> pointer, const Value_Text& value_text);

/** A time from the pointer's x: 0 at or left of 0, else the distance from the stage start over
    the slot width times the maximum, truncated and limited to 0..maximum; 0 for an empty slot. */
int time_from_x(float x, int segment_x0, int slot_width, double maximum);
/** A level from the pointer's y: 0 at or below the inner height, else its height over the inner
    height times the maximum, truncated and limited to 0..maximum. */
int level_from_y(float y, int inner_height, double maximum);

/** Drag modes: 0 idle, 1 first event seen, 2 horizontal, 3 vertical. */
enum Drag_Mode
{
    drag_idle = 0,
    drag_started = 1,
    drag_horizontal = 2,
    drag_vertical = 3
};
/** The mode after a drag event: the first event starts, the second fixes the direction. */
int next_drag_mode(int mode, float start_y, float y);

/** The number of quantisation levels of the quantise value v: 0 for v 0, else 2^(9 - v) + 1;
    0 for a value outside 0..9 (also the unset marker). */
int quantise_levels(int v);

/** The points of the curve in inner coordinates: straight stages by their ends, curved stages
    pixel by pixel with the exponent 2^(4 x curve); with 2 or more levels every point's height is
    snapped to levels - 1 steps of the inner height. */
std::vector<juce::Point<float>> curve_points(const std::vector<Envelope_Segment>& segments, int levels,
                                             int inner_height);
} // namespace envelope_rules

/** Message thread only. */
class EnvelopeDisplay : public UIComponent_Base, public Envelope_Values
{
public:
    using Type = Envelope_Type;
    using Segment = Envelope_Segment;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void delay_updated(int value) = 0;
        virtual void attack_updated(int value) = 0;
        /** True when the envelope has an attack level. */
        virtual bool attacklevel_updated(int value) = 0;
        virtual void attackdecay_updated(int value) = 0;
        /** True when the envelope has an attack decay level. */
        virtual bool attackdecaylevel_updated(int value) = 0;
        virtual void hold_updated(int value) = 0;
        virtual void decay_updated(int value) = 0;
        virtual void sustain_updated(int value) = 0;
        virtual void release_updated(int value) = 0;
        virtual bool is_sync() const = 0;
    };

    /** The value bubble under the pointer and during a drag. */
    class PopupDisplayComponent : public juce::BubbleComponent, public juce::Timer
    {
    public:
        explicit PopupDisplayComponent(EnvelopeDisplay& owner);
        void getContentSize(int& width, int& height) override;
        void paintContent(juce::Graphics& g, int width, int height) override;
        void timerCallback() override;

        EnvelopeDisplay& owner;
        juce::Font font{ 15.0f, juce::Font::bold };
        juce::String text;
    };

    static constexpr int bubble_close_ms = 500;
    static constexpr juce::uint32 disabled_line_colour = 0xff808080;

    explicit EnvelopeDisplay(nep_midi::Parameters& parameters);
    ~EnvelopeDisplay() override;

    /** Replaces the segments with those of `type` (coordinates 0); values stay; no repaint. */
    void set_type(Type type);
    Type get_type() const { return type; }
    const std::vector<Segment>& get_segments() const { return segments; }

    /** The display text of a stage value. */
    juce::String get_val(Segment::Type stage, bool second) const;
    /** The hover text for a pointer position (component coordinates), as the bubble shows it. */
    juce::String get_hover_text(juce::Point<int> pointer) const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override {}

    /** Lays the segments out for the current size, as a paint does. */
    void layout_segments();
    /** The colour of a stage's handle. */
    juce::Colour handle_colour(Segment::Type stage);

    void delete_popup() { popup.reset(); }
    PopupDisplayComponent* get_popup() const { return popup.get(); }

    nep_midi::Parameters& parameters;
    juce::String prefix;
    juce::Colour background_colour{ juce::Colours::transparentBlack };
    juce::Colour outline_colour{ juce::Colours::white };
    /** 0 or 1 draws the curve unquantised; n of 2 or more in n - 1 steps. */
    int quantise_levels = 0;
    int slot_width[7] = { 100, 100, 100, 100, 100, 100, 100 };
    int inner_width = 0;
    int inner_height = 0;
    bool dragging = false;
    Segment::Type drag_segment = Segment::Unknown;
    int drag_mode = envelope_rules::drag_idle;
    juce::Point<float> drag_start;
    Listener* listener = nullptr;

private:
    bool setting_on(const char* key);
    nep_midi::Parameter* stage_param(Segment::Type stage) const;
    void show_drag_value(Segment::Type stage, bool level);
    void report_drag(const Segment& s, juce::Point<float> pos);

    Type type = Type::None;
    std::vector<Segment> segments;
    std::unique_ptr<PopupDisplayComponent> popup;
};
} // namespace nep_gui
