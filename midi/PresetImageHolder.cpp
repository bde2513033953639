/*
 * Copies, lays out and names a block of bytes that may hold a text field. set_payload records the
 * layout and allocates the block; get_name and set_name then apply that layout either to this
 * block or to an image the caller passes in.
 */
#include "midi/PresetImageHolder.h"

#include <algorithm>
#include <cstring>

namespace nep_midi
{
Preset_Image_Holder& Preset_Image_Holder::operator=(const Preset_Image_Holder& other)
{
    // Without this test, self-assignment would free the bytes at data.reset() and then find
    // nothing to copy.
    if (this == &other)
        return *this;
    owner = other.owner;
    label = other.label;
    fixed_data = other.fixed_data;
    part = other.part;
    size = other.size;
    name_offset = other.name_offset;
    name_len = other.name_len;
    default_name = other.default_name;
    data.reset();
    if (other.data != nullptr && size > 0)
    {
        data = std::make_unique<juce::uint8[]>((size_t) size);
        std::memcpy(data.get(), other.data.get(), (size_t) size);
    }
    return *this;
}

void Preset_Image_Holder::set_payload(int part_, int size_, int name_offset_, int name_len_,
                                      const juce::String& default_name_, std::vector<FixedSysexData> fixed)
{
    part = part_;
    size = std::max(0, size_);
    name_offset = name_offset_;
    name_len = name_len_;
    default_name = default_name_;
    fixed_data = std::move(fixed);
    // make_unique zero-fills the array, so get_name answers default_name until other bytes are
    // written.
    data = size > 0 ? std::make_unique<juce::uint8[]>((size_t) size) : nullptr;
}

juce::String Preset_Image_Holder::get_name(const juce::uint8* image) const
{
    if (image == nullptr)
        image = data.get();
    if (image == nullptr || !has_name_field())
        return default_name;
    juce::String name;
    for (int i = 0; i < name_len; ++i)
    {
        // Each byte becomes one character and a zero ends the name: with name_len 4, the bytes 65,
        // 66, 32, 32 give "AB" after trimming.
        const auto c = image[name_offset + i];
        if (c == 0)
            break;
        name += juce::String::charToString((juce::juce_wchar) c);
    }
    name = name.trimEnd();
    return name.isEmpty() ? default_name : name;
}

void Preset_Image_Holder::set_name(const juce::String& name, juce::uint8* image, int pad)
{
    if (image == nullptr)
        image = data.get();
    if (image == nullptr || !has_name_field())
        return;
    // An empty name writes default_name. Longer text is cut at name_len and shorter text is filled
    // with pad: "AB" with length 4 and pad 32 gives 65, 66, 32, 32.
    const auto text = name.isEmpty() ? default_name : name;
    for (int i = 0; i < name_len; ++i)
        image[name_offset + i] = i < text.length() ? (juce::uint8)(text[i] & 0xff) : (juce::uint8) pad;
}
} // namespace nep_midi
