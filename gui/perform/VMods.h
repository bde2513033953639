#pragma once

// The V-Mod page: four LFOs, four envelopes and eight modulator rows ("/vmoda" .. "/vmodh":
// two sources, destination, depth, bypass), each row moving one destination parameter. Built
// only when the edition asks for it. The rows keep what they set in their `modulator` record
// (sources, destination, depth, bypass), which the modulation engine reads.
//
// Message thread only. Value callbacks are registered with each row's owner token.
#include "gui/panels/UIComponent_Section.h"
#include "midi/params/ParameterSupport.h"

namespace nep_gui
{
class VMods;

/** One virtual LFO or envelope panel of the page. */
class Modulator_Place : public UIComponent_Base
{
public:
    Modulator_Place(nep_app::AudioApp_Interface* app, const juce::String& name);
    void paint(juce::Graphics& g) override;
};

/** The four LFOs ("LFOs") or the four envelopes ("Envs"), side by side. */
class Modulator_Places : public UIComponent_Base
{
public:
    Modulator_Places(nep_app::AudioApp_Interface* app, const juce::String& name);
    void resized() override;
    /** Adds the four panels, named `place_name` 1 to 4. */
    void build(const juce::String& place_name);

    juce::OwnedArray<Modulator_Place> panels;
};

/** One modulator row. */
class VMod : public UIComponent_Section
{
public:
    static constexpr int section_number = 1025;
    static constexpr int bound_parameters = 5;

    /** What the row has set on its modulator. */
    struct Modulator
    {
        int source1 = 0;
        int source2 = 0;
        nep_midi::Parameter* destination = nullptr;
        int depth = 0;
        bool bypass = false;
    };

    VMod(nep_app::AudioApp_Interface* app, VMods& owner, int index, const juce::StringArray& names,
         nep_midi::MIDIProcessor* midi_proc = nullptr);
    ~VMod() override;

    /** Applies destination list position `value`: the sources and the depth are enabled for any
        destination; "None" clears the destination. */
    void handleCommandMessage(int value) override;
    void resized() override;

    VMods& owner;
    const juce::Array<nep_midi::Parameter*>& destinations;
    int current_destination = -1;
    int m_index = 0;
    int bound_count = 0;
    Modulator modulator;

private:
    nep_midi::Callback_Owner callbacks; // last: goes first
};

/** The V-Mod page ("VMods"). */
class VMods : public UIComponent_Base
{
public:
    VMods(nep_app::AudioApp_Interface* app, int colour_index, nep_midi::MIDIProcessor* midi_proc = nullptr);
    ~VMods() override;

    /** The LFOs, the envelopes, the destination list and the eight rows (once). */
    void build(const nep_midi::Parameters* params);

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::OwnedArray<VMod> rows;
    juce::Array<nep_midi::Parameter*> destinations;
    juce::StringArray destination_names;
    Modulator_Places lfos;
    Modulator_Places envs;
    int colour_index = 0;
    nep_midi::MIDIProcessor* midi = nullptr;
};
} // namespace nep_gui
