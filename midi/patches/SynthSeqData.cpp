/*
 * Turns a step sequence into a compact XML element and back. Writing is sparse: a track whose
 * steps are all zero and off gets no element, and a list or row with nothing set is left out.
 * Reading matches this, so an absent attribute comes back as 0 or off, while a track without an
 * element is not visited and keeps its steps; call reset() first where those must come out empty.
 * Tracks are matched by their position in the vector, and the step count bounds a track's lists
 * and rows in both directions.
 */
#include "midi/patches/SynthSeqData.h"

#include "midi/patches/StepRows.h"
#include "midi/files/XmlInput.h"

#include <cmath>
#include <limits>

namespace nep_midi
{
namespace
{
const juce::Identifier seq_tag { "Seq" };
const juce::Identifier track_tag { "Track" };
const juce::Identifier on_attr { "on" };
const juce::Identifier active_attr { "active" };
const juce::Identifier len_attr { "len" };
const juce::Identifier gate_attr { "gate" };
const juce::Identifier bpm_attr { "bpm" };
const juce::Identifier swing_attr { "swing" };
const juce::Identifier res_attr { "res" };
const juce::Identifier index_attr { "index" };
const juce::Identifier notes_attr { "notes" };
const juce::Identifier vels_attr { "vels" };
const juce::Identifier gates_attr { "gates" };
const juce::Identifier trigs_attr { "trigs" };
const juce::Identifier flags_attr { "flags" };

// An absent attribute gives empty text and so 0; callers cannot tell it from a stored 0.
int read_int(const juce::XmlElement& xml, const juce::Identifier& name)
{
    return step_rows::read_int(xml.getStringAttribute(name));
}

// The tempo is read as a double and narrowed; a value a float cannot hold is clamped, and
// text that is not a number reads as 0.
float read_tempo(const juce::XmlElement& xml)
{
    const double v = xml_input::read_real(xml.getStringAttribute(bpm_attr));
    // NaN has to go before the clamp, because it fails every less-than test and would slip
    // through. Converting a double beyond the float range is undefined, so 1e300 becomes the
    // largest float instead.
    if (std::isnan(v))
        return 0.0f;
    constexpr double limit = std::numeric_limits<float>::max();
    return (float) juce::jlimit(-limit, limit, v);
}

// Lists shorter than the step count are filled up with 0 here. A negative index turns into a huge
// unsigned one and gives 0 too.
int value_at(const std::vector<int>& values, int i)
{
    return (size_t) i < values.size() ? values[(size_t) i] : 0;
}
} // namespace

SynthSeqData::Track::Track(int index) : track_index(index), steps((size_t) steps_per_track)
{
}

// The check uses the vector's real size, which matters as steps is public. The pointer refers into
// that vector, so do not keep it across a resize.
SynthSeqData::Track::Step* SynthSeqData::Track::get_step(int step)
{
    return juce::isPositiveAndBelow(step, (int) steps.size()) ? &steps[(size_t) step] : nullptr;
}

const SynthSeqData::Track::Step* SynthSeqData::Track::get_step(int step) const
{
    return juce::isPositiveAndBelow(step, (int) steps.size()) ? &steps[(size_t) step] : nullptr;
}

SynthSeqData::SynthSeqData(int, int)
    : step_enables((size_t) steps_per_track, true), step_activations((size_t) steps_per_track, true)
{
    tracks.reserve((size_t) num_tracks);
    // Each track's number equals its position, the value that store() writes as the index.
    for (int i = 0; i < num_tracks; ++i)
        tracks.emplace_back(i);
}

SynthSeqData::Track* SynthSeqData::get_track(int index)
{
    return juce::isPositiveAndBelow(index, (int) tracks.size()) ? &tracks[(size_t) index] : nullptr;
}

const SynthSeqData::Track* SynthSeqData::get_track(int index) const
{
    return juce::isPositiveAndBelow(index, (int) tracks.size()) ? &tracks[(size_t) index] : nullptr;
}

// Every track keeps its number of steps, while both flag rows are brought to step_count entries,
// the width that restore() fills.
void SynthSeqData::reset()
{
    for (auto& track : tracks)
        track.steps.assign(track.steps.size(), Track::Step {});
    step_enables.assign((size_t) step_count, true);
    step_activations.assign((size_t) step_count, true);
}

void SynthSeqData::store(juce::XmlElement& parent)
{
    auto* seq = parent.createNewChildElement(seq_tag);

    // Both rows are written over every entry of the step enable row.
    const int row_length = (int) step_enables.size();
    seq->setAttribute(on_attr, step_rows::write_flags(step_enables, row_length));
    seq->setAttribute(active_attr, step_rows::write_flags(step_activations, row_length));
    seq->setAttribute(len_attr, step_count);
    seq->setAttribute(gate_attr, gate);
    seq->setAttribute(bpm_attr, (double) tempo);
    seq->setAttribute(swing_attr, swing);
    seq->setAttribute(res_attr, resolution);

    std::vector<int> notes, vels, gates;
    std::vector<bool> trigs, flags;
    for (size_t t = 0; t < tracks.size(); ++t)
    {
        // Refilled for each track, so nothing of the previous one carries over and a step that
        // get_step() lacks stays 0 or off.
        notes.assign((size_t) step_count, 0);
        vels.assign((size_t) step_count, 0);
        gates.assign((size_t) step_count, 0);
        trigs.assign((size_t) step_count, false);
        flags.assign((size_t) step_count, false);
        bool any_note = false, any_vel = false, any_gate = false, any_trig = false, any_flag = false;
        for (int s = 0; s < step_count; ++s)
        {
            if (auto* step = tracks[t].get_step(s))
            {
                notes[(size_t) s] = step->note;
                vels[(size_t) s] = step->velocity;
                gates[(size_t) s] = step->gate;
                trigs[(size_t) s] = step->trigger;
                flags[(size_t) s] = step->second_flag;
                // Each attribute is decided separately: a velocity on one step alone produces vels
                // but no notes attribute, and the notes read back as 0.
                any_note |= step->note != 0;
                any_vel |= step->velocity != 0;
                any_gate |= step->gate != 0;
                any_trig |= step->trigger;
                any_flag |= step->second_flag;
            }
        }
        if (!(any_note || any_vel || any_gate || any_trig || any_flag))
            continue;

        // Skipped tracks leave gaps in the numbering, so each element has to carry its index.
        auto* track = seq->createNewChildElement(track_tag);
        track->setAttribute(index_attr, (int) t);
        if (any_note)
            track->setAttribute(notes_attr, step_rows::write_values(notes));
        if (any_vel)
            track->setAttribute(vels_attr, step_rows::write_values(vels));
        if (any_gate)
            track->setAttribute(gates_attr, step_rows::write_values(gates));
        if (any_trig)
            track->setAttribute(trigs_attr, step_rows::write_flags(trigs, step_count));
        if (any_flag)
            track->setAttribute(flags_attr, step_rows::write_flags(flags, step_count));
    }
}

void SynthSeqData::restore(const juce::XmlElement& xml)
{
    const juce::XmlElement* seq = &xml;
    // Only direct children are searched and the first match wins. Case is ignored here, while the
    // track tag below must match exactly.
    for (auto* child : xml.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase(seq_tag.toString()))
        {
            seq = child;
            break;
        }
    }

    // Absent attributes read as empty text, which turns every flag off.
    step_rows::read_flags(seq->getStringAttribute(on_attr), step_enables, step_count);
    step_rows::read_flags(seq->getStringAttribute(active_attr), step_activations, step_count);
    // Settings are overwritten even when their attribute is absent: an element without bpm leaves
    // tempo at 0, not at its initial 20.
    gate = read_int(*seq, gate_attr);
    tempo = read_tempo(*seq);
    swing = read_int(*seq, swing_attr);
    resolution = read_int(*seq, res_attr);

    std::vector<bool> trigs, flags;
    for (auto* track_xml : seq->getChildIterator())
    {
        if (track_xml->getTagName() != track_tag.toString())
            continue;
        // A missing index reads as 0 and addresses the first track; a negative one or one past the
        // last track skips the element.
        auto* track = get_track(read_int(*track_xml, index_attr));
        if (track == nullptr)
            continue;

        // read_flags() fills only entries that exist, so the vector needs its step_count entries
        // before the call.
        trigs.assign((size_t) step_count, false);
        step_rows::read_flags(track_xml->getStringAttribute(trigs_attr), trigs, step_count);
        flags.assign((size_t) step_count, false);
        step_rows::read_flags(track_xml->getStringAttribute(flags_attr), flags, step_count);
        // The text 60:62: gives 60, 62 and a 0 for the closing empty token; value_at() supplies
        // the other thirteen of sixteen steps.
        const auto notes = step_rows::read_values(track_xml->getStringAttribute(notes_attr));
        const auto vels = step_rows::read_values(track_xml->getStringAttribute(vels_attr));
        const auto gates = step_rows::read_values(track_xml->getStringAttribute(gates_attr));
        for (int s = 0; s < step_count; ++s)
        {
            if (auto* step = track->get_step(s))
            {
                step->trigger = trigs[(size_t) s];
                step->second_flag = flags[(size_t) s];
                step->note = value_at(notes, s);
                step->velocity = value_at(vels, s);
                step->gate = value_at(gates, s);
            }
        }
    }
}
} // namespace nep_midi
