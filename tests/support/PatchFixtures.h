#pragma once

// Test helpers for randomise, morph and the host bridge: a collection that records what it
// would send, and stored patches held in memory.
#include "app/AppState.h"
#include "midi/params/Parameters.h"
#include "midi/params/PatchAccess.h"

#include <functional>
#include <map>
#include <vector>

namespace tonvane_test
{
/** A collection whose control output and controller cache are recorded and set by the test. */
class Host_Recording_Parameters : public nep_midi::Parameters
{
public:
    struct Sent
    {
        nep_midi::Parameter* p;
        int value;
    };

    std::vector<Sent> sent;
    int cached_midi_value = -1;

protected:
    void output_control(nep_midi::Parameter& p, int value) override { sent.push_back({ &p, value }); }
    int get_curr_cc_val(const nep_midi::Parameter&) const override { return cached_midi_value; }
};

/** A recording collection bound to an application state of its own. */
struct Model_Fixture
{
    Model_Fixture();

    /** Registers a parameter in part 1, instance 0 with `setup` applied; returns the
        collection's copy. */
    nep_midi::Parameter* add(const juce::String& path,
                             const std::function<void(nep_midi::Parameter&)>& setup = {});

    nep_app::AppState state{ "Tonvane-Derid", "Derid", "Derid" };
    Host_Recording_Parameters params;
};

/** A stored patch: values by key and a SysEx image, whose reading by the patch's decoder is
    `decoded`. */
class Memory_Patch : public nep_midi::Patch_Access
{
public:
    int get_val(const juce::String& name) const override
    {
        auto it = values.find(name);
        return it != values.end() ? it->second : nep_midi::unset_value;
    }
    void set_val(const juce::String& name, int value) override { values[name] = value; }
    void set_text(const juce::String& name, const juce::String& text) override { texts[name] = text; }
    void set_name(const juce::String& n) override { name = n; }
    void refresh_image() override { ++image_refreshes; }
    const juce::uint8* get_image_data() const override { return image.empty() ? nullptr : image.data(); }
    int get_image_size() const override { return (int) image.size(); }
    int get_image_part() const override { return part; }
    juce::String get_image_name() const override { return image_name; }
    nep_midi::Image_Values image_values() const override
    {
        ++image_reads;
        return decoded;
    }

    std::map<juce::String, int> values;
    std::map<juce::String, juce::String> texts;
    std::vector<juce::uint8> image;
    juce::String name;
    juce::String image_name;
    int part = 1;
    int image_refreshes = 0;
    nep_midi::Image_Values decoded;
    mutable int image_reads = 0;
};

/** A patch set of memory patches. */
class Memory_Patch_Set : public nep_midi::Patch_Set_Access
{
public:
    explicit Memory_Patch_Set(int count = 0) : patches((size_t) count) {}

    int size() const override { return (int) patches.size(); }
    nep_midi::Patch_Access* get(int index) override
    {
        return juce::isPositiveAndBelow(index, (int) patches.size()) ? &patches[(size_t) index] : nullptr;
    }
    juce::String get_name(int index) override
    {
        return juce::isPositiveAndBelow(index, (int) patches.size()) ? patches[(size_t) index].name
                                                                     : juce::String();
    }

    std::vector<Memory_Patch> patches;
};
} // namespace tonvane_test
