/*
 * Holds a byte image together with the layout needed to find the name inside it. Copies are deep
 * for the bytes, while owner is copied as a plain pointer.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace nep_midi
{
class Sysex_Processor;

class Preset_Image_Holder
{
public:
    using Bytes = std::vector<juce::uint8>;

    struct FixedSysexData
    {
        int mode = 0;
        int offset = 0;
        int length = 0;
        Bytes bytes;
    };

    Preset_Image_Holder() = default;
    Preset_Image_Holder(const Preset_Image_Holder& other) { *this = other; }
    Preset_Image_Holder& operator=(const Preset_Image_Holder& other);

    void set_payload(int part_, int size_, int name_offset_, int name_len_, const juce::String& default_name_,
                     std::vector<FixedSysexData> fixed);

    juce::String get_name(const juce::uint8* image = nullptr) const;
    void set_name(const juce::String& name, juce::uint8* image, int pad);
    // The field must lie wholly inside size: offset 10 with length 16 needs at least 26 bytes. A
    // passed image is not measured, so it must be that long too.
    bool has_name_field() const { return name_offset >= 0 && name_len > 0 && name_offset + name_len <= size; }

    juce::uint8* get_data() { return data.get(); }
    const juce::uint8* get_data() const { return data.get(); }

    Sysex_Processor* owner = nullptr;
    juce::String label;
    std::vector<FixedSysexData> fixed_data;
    int part = 1;
    int size = 0;
    int name_offset = -1;
    int name_len = -1;
    juce::String default_name;
    // Null when size is 0, otherwise exactly size bytes; set_payload changes both together.
    std::unique_ptr<juce::uint8[]> data;
};
} // namespace nep_midi
