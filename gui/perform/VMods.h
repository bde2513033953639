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
class LFOs;
class Envs;

/** One virtual LFO panel of the page. */
class LFO : public UIComponent_Base
{
public:
    LFO(nep_app::AudioApp_Interface* app, LFOs& owner, int index);
    void paint(juce::Graphics& g) override;

    LFOs& m_owner;
    int m_index = 0;
};

/** One virtual envelope panel of the page. */
class Env : public UIComponent_Base
{
public:
    Env(nep_app::AudioApp_Interface* app, Envs& owner, int index);
    void paint(juce::Graphics& g) override;

    Envs& m_owner;
    int m_index = 0;
};

/** The four LFOs ("LFOs"). */
class LFOs : public UIComponent_Base
{
public:
    explicit LFOs(nep_app::AudioApp_Interface* app);
    void resized() override;

    juce::OwnedArray<LFO> panels;
    juce::Array<nep_midi::Parameter*> params;
    bool single_view = false;
    int current = 0;
    int colour_index = 0;
};

/** The four envelopes ("Envs"). */
class Envs : public UIComponent_Base
{
public:
    explicit Envs(nep_app::AudioApp_Interface* app);
    void resized() override;

    juce::OwnedArray<Env> panels;
    juce::Array<nep_midi::Parameter*> params;
    bool single_view = false;
    int current = 0;
    int colour_index = 0;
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
    bool flag = false;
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
    LFOs lfos;
    Envs envs;
    bool single_view = false;
    int current = 0;
    int colour_index = 0;
    nep_midi::MIDIProcessor* midi = nullptr;
};
} // namespace nep_gui
