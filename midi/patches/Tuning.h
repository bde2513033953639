#pragma once

#include "midi/patches/Preset.h"
#include "midi/sysex/TuningData.h"

namespace nep_app
{
class AppState;
}

namespace nep_midi
{
/** A patch that carries one tuning table instead of sound parameters. Every change of its
    table is written into the settings at once. */
class Tuning : public Preset
{
public:
    static constexpr const char* kind = "Tuning";

    Tuning(nep_app::AppState* state, MIDIProcessor* midi, int slot, const juce::String& name);
    ~Tuning() override;

    void set_name(const juce::String& name, bool notify) override;
    int set_defaults(juce::String name, bool only_dirty, bool apply, bool check, int instance,
                     int version) override;
    /** Makes the engine's live table a copy of this patch's table; loads no parameters. */
    int load_gui(const LoadGUIOptions& options, bool = false) override;
    /** Copies the live table's entries (not its name) into this patch's table and stores it;
        with `clear_modified` the live table counts as saved (a store from the patch panel). */
    int save_gui(int index, bool, bool clear_modified) override;
    void restore(const juce::XmlElement& e) override;
    void store(juce::XmlElement& e) override;

    TuningData::TuningTable& get_table() { return table; }
    const TuningData::TuningTable& get_table() const { return table; }

private:
    TuningData::TuningTable table;
};
} // namespace nep_midi
