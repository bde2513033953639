#pragma once

#include "app/Storage.h"

#include <vector>

namespace nep_midi
{
/** The note step sequence a patch may carry: four tracks of sixteen steps (note, velocity,
    gate, trigger and a second flag), two rows of sequence-wide step flags and the
    sequence-wide settings. It only holds and serialises the sequence ("Seq" element); it plays
    and sends nothing.

    Owned by its patch (created only when the options' track count is above 0); the
    step-sequencer editor keeps its own copy and moves it in and out by assignment. No lock of
    its own: used on the thread that uses its owner (the message thread, or the patch loader
    thread under the patch set's lock). */
class SynthSeqData : public nep_app::Storage_Interface
{
public:
    static constexpr int num_tracks = 4;
    static constexpr int steps_per_track = 16;

    class Track
    {
    public:
        struct Step
        {
            int note = 0;
            int velocity = 0;
            int gate = 0;
            bool trigger = false;
            bool second_flag = false; // "flags" in the element, written only when some step has it
        };

        explicit Track(int index = 0);
        Track(const Track&) = default;
        Track& operator=(const Track&) = default;

        /** Step `step`, or null when the track has none. */
        Step* get_step(int step);
        const Step* get_step(int step) const;

        int track_index;
        std::vector<Step> steps;
    };

    /** Both arguments are ignored. */
    SynthSeqData(int = 0, int = 0);
    SynthSeqData(const SynthSeqData&) = default;
    SynthSeqData& operator=(const SynthSeqData&) = default;

    /** Appends one "Seq" child to `parent`. */
    void store(juce::XmlElement& parent) override;

    /** Reads the first "Seq" child of `xml` (any letter case), or `xml` itself when it has
        none. The step count and the length are not read. */
    void restore(const juce::XmlElement& xml) override;

    /** The patch's reset to defaults: zeroed steps in every track, both flag rows all on; the
        sequence-wide settings keep their values. */
    void reset();

    /** Track `index`, or null when there is none. */
    Track* get_track(int index);
    const Track* get_track(int index) const;

    /** Steps that the element's rows and lists cover. Only assignment changes it. */
    int get_step_count() const { return step_count; }

    std::vector<Track> tracks;
    std::vector<bool> step_enables;     // "on" in the element
    std::vector<bool> step_activations; // "active" in the element
    float tempo = 20.0f;                // beats per minute ("bpm")
    int length = 16;                    // the editor's sequence length; not in the element
    int resolution = 0;                 // position in the editor's resolution list ("res")
    int swing = 0;
    int gate = 0; // sequence-wide gate

private:
    int step_count = steps_per_track;
};
} // namespace nep_midi
