#pragma once

#include "midi/patches/Preset.h"

namespace nep_tv::Derid
{
class Sysex_Processor;
struct Sync_Table;

/** The Vurarazevi patch: its 2,786-byte image converted through the edition's SysEx processor
    (with the resolution of tempo sync, mutant sources, macro targets and side chains after a
    decode), slot labels of a bank letter and a three-digit number, and the defaults of
    version-1 patches. */
class Preset : public nep_midi::Preset
{
public:
    static constexpr int bank_size = 128;
    static constexpr const char* image_name = "Derid Patch";

    Preset(nep_midi::MIDIProcessor* midi, int index, const juce::String& name);

    /** Decodes the patch's image into its values (the name only with `take_name`), then
        resolves part 0, or parts 1 and 2 of a two-part patch. The decoder's result; -1
        without a SysEx processor or image. */
    int from_sysex(bool take_name, bool flag, int category) override;
    /** Builds the patch's image from its values; -1 without a MIDI or SysEx processor. */
    int to_sysex(bool a, bool b) override;
    std::unique_ptr<nep_midi::Preset> make_scratch() const override;
    /** The resolution after a decode for one part (0: the plain names; 1 and 2: instance 0 and
        1 of the names), reading the raw time numbers that decode read. */
    void from_sysex_part(Sysex_Processor& processor, const Sync_Table& sync, int part);

    /** "A001" for index 0, "B003" for 130; without bank only the number. Index -1 is the
        patch's own. The set's bank word is not used: every set carries one for its bank
        texts ("Bank C, 5"). */
    juce::String get_preset_name(int index, bool with_bank) const override;
    juce::String get_preset_prefix(int index, bool with_bank) const override;
    /** The base default; with version 1, 0 for the first and third oscillators' waves. */
    int get_default_val(const nep_midi::Parameter* p, int version) const override;

    /** The image holds two parts; never set on the patches the application makes. */
    bool is_two_part() const { return two_part; }
    void set_two_part(bool on) { two_part = on; }

private:
    bool two_part = false;
};
} // namespace nep_tv::Derid
