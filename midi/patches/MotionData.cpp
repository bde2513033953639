/*
 * Keeps a patch's motion lanes in memory and converts them to and from XML. The constructor fixes
 * the number of slots, steps and values per step from the options. A slot holds its values in one
 * flat row ordered by step, while the XML has one row per sub-index, so `store` and `restore` turn
 * the layout around. `store` leaves out slots that are still as `clear` left them, and `restore`
 * changes only what the XML names, so a caller that wants exactly the stored state must call
 * `reset` first.
 */
#include "midi/patches/MotionData.h"

#include "midi/patches/StepRows.h"

#include <algorithm>

namespace nep_midi
{
namespace
{
const juce::Identifier motion_tag { "Motion" };
const juce::Identifier slot_tag { "Slot" };
const juce::Identifier motion_data_tag { "Data" };
const juce::Identifier on_attr { "on" };
const juce::Identifier index_attr { "index" };
const juce::Identifier smooth_attr { "smooth" };
const juce::Identifier param_attr { "param" };
const juce::Identifier steps_on_attr { "steps_on" };
const juce::Identifier data_attr { "data" };

// Sizes from the options, kept in range so that a bad record cannot break the rows.
int steps_of(const MotionData::Options& o)
{
    return juce::jmax(0, o.num_sliders);
}

int values_per_step_of(const MotionData::Options& o)
{
    // An option of 8 becomes 5 and -1 becomes 0; with 0 the slots hold no values at all.
    return juce::jlimit(0, MotionData::max_values_per_step, o.values_per_slider);
}

bool is_one(const juce::XmlElement& xml, const juce::Identifier& name)
{
    // Only the number 1 counts as on; a 2 reads as off just like a 0.
    return step_rows::read_int(xml.getStringAttribute(name)) == 1;
}
} // namespace

MotionData::MotionSlot::MotionSlot(int index, const Options& o)
    : slot_index(index), options(o), num_steps(steps_of(o)), values_per_step(values_per_step_of(o))
{
    clear();
}

void MotionData::MotionSlot::clear(int)
{
    destination = 0;
    on = true;
    smooth = true;
    // `assign` sets the size as well as the contents, so a row that was resized from outside is
    // back at steps x values here.
    values.assign((size_t) num_steps * (size_t) values_per_step, 0);
    step_flags.assign((size_t) num_steps, false);
}

bool MotionData::MotionSlot::is_clear() const
{
    const auto zero = [](int v) { return v == 0; };
    const auto off = [](bool f) { return !f; };
    return destination == 0 && on && smooth && std::all_of(values.begin(), values.end(), zero) &&
           std::all_of(step_flags.begin(), step_flags.end(), off);
}

int MotionData::MotionSlot::get_value(int step, int sub) const
{
    // With 5 values per step, step 2 and sub-index 3 give 13. Both arguments are checked on their
    // own because the flat index cannot reveal a bad sub-index: step 0 with sub-index 5 gives 5,
    // which belongs to step 1. The size check is there because `values` is public and may have
    // another length.
    const auto i = (size_t) (step * values_per_step + sub);
    if (!juce::isPositiveAndBelow(step, num_steps) || !juce::isPositiveAndBelow(sub, values_per_step)
        || i >= values.size())
        return 0;
    return values[i];
}

void MotionData::MotionSlot::set_value(int step, int sub, int value)
{
    // The same bounds as in `get_value`. `restore` leans on them: it lets sub-index 0 of a smooth
    // slot through even when there are 0 values per step.
    const auto i = (size_t) (step * values_per_step + sub);
    if (juce::isPositiveAndBelow(step, num_steps) && juce::isPositiveAndBelow(sub, values_per_step)
        && i < values.size())
        values[i] = value;
}

MotionData::MotionData(const Options& o)
    : options(o), num_steps(steps_of(o)), values_per_step(values_per_step_of(o))
{
    const int slot_count = juce::jmax(0, o.slot_count);
    slots.reserve((size_t) slot_count);
    // A slot's number equals its position. `store` writes the number and `get_slot` looks up by
    // position, so reordering `slots` would break reading back.
    for (int i = 0; i < slot_count; ++i)
        slots.emplace_back(i, options);
    global_step_flags.assign((size_t) num_steps, false);
}

MotionData::MotionSlot* MotionData::get_slot(int index)
{
    // The pointer leads into the vector, so it dies if `slots` grows or is replaced.
    return juce::isPositiveAndBelow(index, (int) slots.size()) ? &slots[(size_t) index] : nullptr;
}

const MotionData::MotionSlot* MotionData::get_slot(int index) const
{
    return juce::isPositiveAndBelow(index, (int) slots.size()) ? &slots[(size_t) index] : nullptr;
}

void MotionData::reset()
{
    for (auto& slot : slots)
        slot.clear();
    global_step_flags.assign((size_t) num_steps, false);
}

void MotionData::store(juce::XmlElement& parent)
{
    auto* motion = parent.createNewChildElement(motion_tag);
    if (!global_step_flags.empty())
        motion->setAttribute(on_attr, step_rows::write_flags(global_step_flags, num_steps));

    for (auto& slot : slots)
    {
        // Destination 0 is the list's first entry: a slot aimed at it is written like any
        // other. Only a slot as a fresh object holds it is left out; earlier files, which left
        // out every slot aimed at 0, read as they always did.
        if (slot.is_clear())
            continue;

        auto* xml = motion->createNewChildElement(slot_tag);
        xml->setAttribute(index_attr, slot.slot_index);
        xml->setAttribute(on_attr, slot.on ? 1 : 0);
        xml->setAttribute(smooth_attr, slot.smooth ? 1 : 0);
        xml->setAttribute(param_attr, slot.destination);
        xml->setAttribute(steps_on_attr, step_rows::write_flags(slot.step_flags, num_steps));

        // Without steps or values the slot still keeps its attributes in the XML, just without
        // data rows.
        if (num_steps <= 0 || values_per_step <= 0)
            continue;

        // Every step is written, whatever its step flag; a smooth slot only needs sub-index 0.
        const int subs = slot.smooth ? 1 : values_per_step;
        // One row gathers the same sub-index of all steps: 16 steps with 5 values give 5 rows of
        // 16 numbers for a stepped slot and a single row for a smooth one.
        std::vector<int> row((size_t) num_steps);
        for (int k = 0; k < subs; ++k)
        {
            for (int s = 0; s < num_steps; ++s)
                row[(size_t) s] = slot.get_value(s, k);
            auto* data = xml->createNewChildElement(motion_data_tag);
            data->setAttribute(index_attr, k);
            data->setAttribute(data_attr, step_rows::write_values(row));
        }
    }
}

void MotionData::restore(const juce::XmlElement& xml)
{
    const juce::XmlElement* motion = &xml;
    for (auto* child : xml.getChildIterator())
    {
        // Only this tag is matched in any letter case; the slot and data tags below must match
        // exactly.
        if (child->getTagName().equalsIgnoreCase(motion_tag.toString()))
        {
            motion = child;
            break;
        }
    }

    if (motion->hasAttribute(on_attr))
        step_rows::read_flags(motion->getStringAttribute(on_attr), global_step_flags, num_steps);

    for (auto* slot_xml : motion->getChildIterator())
    {
        if (slot_xml->getTagName() != slot_tag.toString())
            continue;
        // A slot number outside the configured range is skipped, so XML with more slots than the
        // options allow loads as far as it fits.
        auto* slot = get_slot(step_rows::read_int(slot_xml->getStringAttribute(index_attr)));
        if (slot == nullptr)
            continue;

        slot->on = is_one(*slot_xml, on_attr);
        // Must be read before the data rows, because it decides which sub-indexes are accepted
        // below.
        slot->smooth = is_one(*slot_xml, smooth_attr);
        slot->destination = step_rows::read_int(slot_xml->getStringAttribute(param_attr));
        step_rows::read_flags(slot_xml->getStringAttribute(steps_on_attr), slot->step_flags, num_steps);

        if (num_steps <= 0)
            continue;

        for (auto* data : slot_xml->getChildIterator())
        {
            if (data->getTagName() != motion_data_tag.toString())
                continue;
            const int k = step_rows::read_int(data->getStringAttribute(index_attr));
            // A smooth slot keeps one value per step: only sub-index 0 is taken.
            if (slot->smooth ? k != 0 : !juce::isPositiveAndBelow(k, values_per_step))
                continue;

            // A short row is filled up with zeros and surplus numbers are dropped: with 16 steps
            // and 10 numbers, steps 10 to 15 become 0.
            const auto tokens = step_rows::read_values(data->getStringAttribute(data_attr));
            for (int s = 0; s < num_steps; ++s)
                slot->set_value(s, k, (size_t) s < tokens.size() ? tokens[(size_t) s] : 0);
        }
    }
}
} // namespace nep_midi
