#pragma once

// Test helpers for the section operations, patch values and value delivery: a collection that
// records what it would send, and a stand-in for the loaded patch.
#include "app/AppState.h"
#include "midi/params/Parameters.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace tonvane_test
{
/** A collection that records its sends instead of reaching a MIDI engine. */
class Recording_Parameters : public nep_midi::Parameters
{
public:
    void send_sysex_buf(bool refresh) override { image_sends.push_back(refresh); }
    int get_doubleclick_mode() const override { return dc_mode; }

    std::vector<std::pair<int, int>> sent; // (index, value)
    std::vector<int> cleared;              // indices whose cached output was cleared
    std::vector<bool> image_sends;         // the refresh flag of each image send
    int dc_mode = 0;

protected:
    void output_control(nep_midi::Parameter& p, int value) override { sent.emplace_back(p.index, value); }
    void clear_curr_cc_val(nep_midi::Parameter& p) override { cleared.push_back(p.index); }
};

/** The loaded patch as a map from parameter name to value. */
struct Map_Patch : nep_midi::Parameters::Patch_Values
{
    bool get_val(const juce::String& name, int, int& value) const override
    {
        auto it = values.find(name);
        if (it == values.end())
            return false;
        value = it->second;
        return true;
    }

    std::map<juce::String, int> values;
};

/** A recording collection with an application state of its own, the engine's current part 1 and
    instance 0 and the image of that part and instance registered. */
struct Section_Fixture
{
    Section_Fixture();

    /** Registers a parameter of the current part and instance. */
    nep_midi::Parameter* add(const juce::String& path,
                             const std::function<void(nep_midi::Parameter&)>& setup = {});

    nep_app::AppState state{ "Tonvane-Derid", "Derid", "Derid" };
    Recording_Parameters params;
};
} // namespace tonvane_test
