#pragma once

// The V-Mod page ("VMods"): four LFO panels ("/vlfo1" .. "/vlfo4"), four envelope panels
// ("/venv1" .. "/venv4") and eight modulation rows ("/vmoda" .. "/vmodh": two sources,
// destination, depth, bypass). The panels configure the engine's modulation model
// (midi/engine/VMod.h) from their parameters: a row sets its slot's source, destination, depth
// and bypass, an LFO panel its LFO's wave and offset. Built only when the edition asks for it;
// the edition supplies the parameters.
//
// Message thread only; a destination value that arrives elsewhere is posted as a command
// message. Value callbacks are registered with each panel's owner token.
#include "gui/panels/UIComponent_Section.h"
#include "gui/perform/Envelope.h"
#include "midi/params/ParameterSupport.h"

#include <memory>

namespace nep_midi
{
class LFO;
class VMod;
} // namespace nep_midi

namespace nep_gui
{
class LFOs;
class Envs;
class VMods;

/** One virtual LFO ("LFO " n over "/vlfo" n): its type and offset go to the engine's LFO. */
class LFO : public UIComponent_Section
{
public:
    LFO(nep_app::AudioApp_Interface* app, LFOs& owner, int index,
        nep_midi::MIDIProcessor* midi_proc = nullptr);
    ~LFO() override;

    void resized() override;
    void handleCommandMessage(int) override {}

    /** The engine's LFO of this panel; null without one. */
    nep_midi::LFO* model();

    LFOs& owner;
    int m_index = 0;
    int bound_count = 0;
    bool flag = false;

private:
    nep_midi::Callback_Owner callbacks; // last: goes first
};

/** One virtual envelope ("Env " n over "/venv" n) with an embedded envelope editor over its
    first four stages. It does not talk to the engine's envelopes. */
class Env : public UIComponent_Section
{
public:
    Env(nep_app::AudioApp_Interface* app, Envs& owner, int index,
        nep_midi::MIDIProcessor* midi_proc = nullptr);
    ~Env() override;

    void resized() override;
    void handleCommandMessage(int) override {}

    /** The section colour: the application state's colour at the container's index (white
        without colours). */
    juce::Colour section_colour();

    Envs& owner;
    int m_index = 0;
    int bound_count = 0;
    bool flag = false;
    std::unique_ptr<Envelope> envelope;
};

/** Four panels side by side. */
template <typename Panel> class Modulator_Panels : public UIComponent_Base
{
public:
    Modulator_Panels(nep_app::AudioApp_Interface* app, const juce::String& name) : UIComponent_Base(app, name)
    {
        setName(name);
    }
    void resized() override;

    juce::OwnedArray<Panel> panels;
    int colour_index = 0;
};

/** The four LFO panels ("LFOs"). */
class LFOs : public Modulator_Panels<LFO>
{
public:
    explicit LFOs(nep_app::AudioApp_Interface* app) : Modulator_Panels(app, "LFOs") {}
};

/** The four envelope panels ("Envs"). */
class Envs : public Modulator_Panels<Env>
{
public:
    explicit Envs(nep_app::AudioApp_Interface* app) : Modulator_Panels(app, "Envs") {}
};

/** One modulation row ("V-Mod " n over "/vmod" + letter). */
class VMod : public UIComponent_Section
{
public:
    static constexpr int section_number = 1025;
    static constexpr int bound_parameters = 5;
    static constexpr int destination_columns = 4;
    static constexpr int destination_rows = 10;

    VMod(nep_app::AudioApp_Interface* app, VMods& owner, int index, const juce::StringArray& names,
         nep_midi::MIDIProcessor* midi_proc = nullptr);
    ~VMod() override;

    /** Applies destination list position `sel`: the sources and the depth are enabled for any
        position but 0; a new position sets the slot's destination ("None": none) and copies the
        parameter's range. */
    void handleCommandMessage(int sel) override;
    void resized() override;

    /** The engine's modulation slot of this row; null without one. */
    nep_midi::VMod* model();
    /** The control bound to the parameter prefix + `suffix`, or null. */
    juce::Component* control_for(const juce::String& suffix) const;

    VMods& owner;
    const juce::Array<nep_midi::Parameter*>& destinations;
    int current_destination = 0; // the last applied list position
    int m_index = 0;
    int bound_count = 0;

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
    /** Dirty when a row, an LFO panel or an envelope panel is. */
    bool is_component_dirty(bool) const override;

    LFOs lfos;
    Envs envs;
    juce::OwnedArray<VMod> rows;
    juce::Array<nep_midi::Parameter*> destinations; // "None" (null), then every parameter
    juce::StringArray destination_names;
    int colour_index = 0;
    nep_midi::MIDIProcessor* midi = nullptr;
};
} // namespace nep_gui
