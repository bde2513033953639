#pragma once

// The virtual modulators: four application-side LFOs and four envelopes that can each drive one
// synth parameter through eight modulation slots (`VMod`), with a depth and a bypass. A modulated
// value leaves as an ordinary controller change of the destination, by numbers; the parameter's
// own value stays as it is.
//
// The model goes as far as a source value arriving at a slot (`lfo_updated`). Nothing in this
// program advances an LFO or runs an envelope: an LFO's wave, offset and rate are configuration
// for a driver that does not exist here.
//
// Message thread only: the V-Mod page configures the objects there. The listener lists are not
// locked; a driver notifying from another thread must not run beside `set_source`.
#include <juce_core/juce_core.h>

#include <array>
#include <mutex>

namespace nep_midi
{
class MIDIProcessor;
class Parameter;

/** A software LFO: a wave shape over one of the shared tables and the slots listening to it. */
class LFO
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A value (0..127, from the LFO's table) arrived. */
        virtual void lfo_updated(int value) = 0;
    };

    static constexpr int table_size = 1024;
    using Table = std::array<int, table_size>;

    /** The wave shapes, in type order. */
    enum Wave : int
    {
        sine = 0,
        saw = 1,
        reverse_saw = 2,
        triangle = 3,
        square = 4
    };
    static constexpr int num_waves = 5;

    /** The first LFO made fills the shared tables. */
    LFO(MIDIProcessor* engine, int index);

    /** The table of a wave type; null for a type outside 0..4. */
    static const Table* table_for(int type);
    /** Sets the type and the wave together (no table for a type outside 0..4). */
    void set_type(int new_type);

    /** Adds a listener unless it is there already. */
    void add_listener(Listener* l);
    void remove_listener(Listener* l) { listeners.remove(l); }
    bool has_listener(Listener* l) const { return listeners.contains(l); }
    int num_listeners() const { return listeners.size(); }

    MIDIProcessor* engine = nullptr; // not owned
    int index = 0;                   // 0..3
    int type = saw;
    int offset = 0;              // from the LFO panel's offset parameter; read by nothing here
    float rate = 1.0f;           // 1.0 for LFO 0, 3.0 for the others; read by nothing here
    const Table* wave = nullptr; // one of the shared tables, or none

    // The shared tables, 0..127 each. The sine table stays all 0.
    static Table m_buf_sin;
    static Table m_buf_saw;
    static Table m_buf_rev_saw;
    static Table m_buf_tri;
    static Table m_buf_square;

private:
    static void create_tables();
    static std::once_flag m_create_tables;

    // Safe against removal while a driver notifies.
    juce::ListenerList<Listener> listeners;
};

/** A software envelope: only its index and the slots listening to it. */
class Env
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void env_updated(int value) = 0;
    };

    Env(MIDIProcessor* engine, int index) : engine(engine), index(index) {}

    void add_listener(Listener* l) { listeners.add(l); }
    void remove_listener(Listener* l) { listeners.remove(l); }
    bool has_listener(Listener* l) const { return listeners.contains(l); }

    MIDIProcessor* engine = nullptr; // not owned
    int index = 0;                   // 0..3

private:
    juce::ListenerList<Listener> listeners;
};

/** One modulation slot: a source, a destination parameter, a depth and a bypass. */
class VMod : public LFO::Listener, public Env::Listener
{
public:
    /** A source: number 0 none, 1..4 LFO 1..4 (other numbers subscribe to nothing); the kind
        is only stored. */
    struct Source
    {
        int number = 0;
        int kind = -1;
    };

    VMod(MIDIProcessor* engine, int index);
    /** Leaves every LFO's and envelope's list. */
    ~VMod() override;

    /** Leaves every LFO and envelope, then listens to LFO number - 1 for numbers 1..4; the
        source is stored last. The first argument is not used. */
    void set_source(int unused, Source new_source);

    /** Sends the destination's value moved by the modulation (see `delta`), unless off or
        without destination. */
    void lfo_updated(int value) override;
    /** Stores the value unless off; produces nothing. */
    void env_updated(int value) override;

    /** The movement a source value gives at a depth (0..127): (v + 128) / 255 x (depth / 127
        x 255) - 128, truncated, for v in -128..127; 0 for any other v. At depth 127 it is v. */
    static int delta(int value, int depth);

    MIDIProcessor* engine = nullptr; // not owned: the owner, whose LFO and envelope lists it uses
    int index = 0;                   // 0..7
    Source source;
    Source second_source;             // nothing writes or reads it
    Parameter* destination = nullptr; // not owned; none: no output
    int depth = 0;                    // 0..127
    bool off = false;                 // bypass: incoming values are ignored
    int lfo_value = 0;                // the last value while not off
    int env_value = 0;
    int destination_min = 0; // the destination's range, copied by the page; stored only
    int destination_max = 127;

private:
    void leave_sources();
};
} // namespace nep_midi
