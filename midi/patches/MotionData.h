#pragma once

#include "app/AudioApp_Interface.h"
#include "app/Storage.h"

#include <vector>

namespace nep_midi
{
/** The motion lanes a patch may carry besides its parameter values: a fixed number of slots,
    each aiming one row of step values at a destination, plus one row of global step-enable
    flags. It only holds and serialises the lanes ("Motion" element); it plays nothing.

    Owned by its patch, which creates it only when the options' lane count is above 0. No lock
    of its own: used on the thread that uses its patch (the message thread, or the patch loader
    thread under the patch set's lock). */
class MotionData : public nep_app::Storage_Interface
{
public:
    using Options = nep_app::AudioApp_Interface::Options::Motion;

    /** Upper bound of the values kept per step. */
    static constexpr int max_values_per_step = 5;

    /** One lane: a destination and N steps of K values each. */
    class MotionSlot
    {
    public:
        MotionSlot(int index, const Options& options);

        /** Unassigned, on and smooth, N x K zero values and N off step flags. The argument is
            not used. */
        void clear(int unused = 0);

        int get_num_steps() const { return num_steps; }
        int get_values_per_step() const { return values_per_step; }

        /** The value of step s at sub-index k; 0 outside the slot. */
        int get_value(int step, int sub) const;
        /** Sets the value of step s at sub-index k; ignored outside the slot. */
        void set_value(int step, int sub, int value);

        int slot_index;
        /** As `clear` left it: such a slot is not written, and reads back the same. */
        bool is_clear() const;

        int destination = 0; // position in the motion editor's parameter list, 0 included
        bool on = true;
        bool smooth = true;           // smooth: one value per step counts; stepped: all K
        std::vector<int> values;      // step s, sub-index k at s * K + k
        std::vector<bool> step_flags; // "steps_on" in the element

        const Options& get_options() const { return options; }

    private:
        Options options;
        int num_steps;
        int values_per_step;
    };

    explicit MotionData(const Options& options);

    /** Appends one "Motion" child to `parent`. */
    void store(juce::XmlElement& parent) override;

    /** Reads the first "Motion" child of `xml` (any letter case), or `xml` itself when it has
        none. What the element does not mention keeps its contents. */
    void restore(const juce::XmlElement& xml) override;

    /** The patch's reset to defaults: every slot cleared, the global step flags all off. */
    void reset();

    const Options& get_options() const { return options; }
    int get_num_steps() const { return num_steps; }
    int get_values_per_step() const { return values_per_step; }
    int get_num_slots() const { return (int) slots.size(); }

    /** Slot `index`, or null when there is none. */
    MotionSlot* get_slot(int index);
    const MotionSlot* get_slot(int index) const;

    std::vector<bool> global_step_flags; // "on" in the element
    std::vector<MotionSlot> slots;       // in slot-index order

private:
    Options options;
    int num_steps;
    int values_per_step;
};
} // namespace nep_midi
