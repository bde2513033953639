#pragma once

// Test helpers for the parameter model: a collection with its own application state, a quick
// way to register parameters, and a control that records what the model pushes into it.
#include "app/AppState.h"
#include "midi/params/Parameters.h"

#include <functional>
#include <vector>

namespace tonvane_test
{
/** A parameter collection bound to an application state of its own (switch
    "capitalise_acronymns" on, as in this edition), with the engine's current part 1 and
    instance 0 and the patch image of that part and instance registered. */
struct Parameter_Fixture
{
    Parameter_Fixture();

    /** Builds a record with `path`, lets `setup` fill it, registers it and returns the
        collection's copy. */
    nep_midi::Parameter* add(const juce::String& path,
                             const std::function<void(nep_midi::Parameter&)>& setup = {});

    /** The same, in part 1 instance 0 (the engine's current part and instance). */
    nep_midi::Parameter* add_current(const juce::String& path,
                                     const std::function<void(nep_midi::Parameter&)>& setup = {});

    nep_app::AppState state{"Tonvane-Derid", "Derid", "Derid"};
    nep_midi::Parameters params;
};

/** Gives a collection its application state, the engine's current part 1 and instance 0, the
    patch image of that part and instance and the program's control view, as every parameter
    fixture has them. */
void prepare_collection(nep_midi::Parameters& params, nep_app::AppState& state);

/** Builds a record with `path` (in part 1 instance 0 when `current`), lets `setup` fill it,
    registers it and returns the collection's copy; null when it was refused. */
nep_midi::Parameter* register_param(nep_midi::Parameters& params, const juce::String& path,
                                    const std::function<void(nep_midi::Parameter&)>& setup, bool current);

/** A parameter-bound widget that records the calls of the model. Message thread. */
class Recording_Control : public juce::Component, public nep_midi::Parameter::Control_Interface
{
public:
    void ci_show_step_auto(bool) override {}
    void ci_set_value(int value, bool) override { values.push_back(value); }
    void ci_update_xy(Control_Interface* source, int value) override
    {
        xy_sources.push_back(source);
        xy_values.push_back(value);
    }
    bool ci_can_map() const override { return true; }
    void ci_repaint() override {}
    void ci_set_mapping_target(nep_app::Mapping_Interface*, nep_app::Mapping_Interface::MappingMode,
                               bool) override
    {
    }
    void ci_set_double_click(bool, double) override {}
    void ci_update_mapping_status() override {}
    void ci_set_dirty(bool dirty) override { dirty_marks.push_back(dirty); }
    juce::Component* ci_get_real_control() override { return nullptr; }

    std::vector<int> values;
    std::vector<Control_Interface*> xy_sources;
    std::vector<int> xy_values;
    std::vector<bool> dirty_marks;
};

/** A collection listener that records what it hears. Message thread. */
class Recording_Listener : public nep_midi::Parameters::Listener
{
public:
    void pl_parameter_updated(const nep_app::Parameter_Interface* p) override { updated.push_back(p); }
    void pl_show_dirty(bool dirty, nep_app::Parameter_Interface* changed) override
    {
        dirty_states.push_back(dirty);
        dirty_changed.push_back(changed);
    }

    std::vector<const nep_app::Parameter_Interface*> updated;
    std::vector<bool> dirty_states;
    std::vector<nep_app::Parameter_Interface*> dirty_changed;
};
} // namespace tonvane_test
