/*
 * Turns the bytes of a patch file into the list of patches the database stores. The file name
 * picks the path: read_sysex cuts records out of the bytes, read_xml walks the children of the
 * parsed root. Both load each patch into the one working patch held by reference, from_image by
 * copying its image in and from_values by encoding its values, and describe then hashes the image
 * buffer for the id. A read therefore overwrites the working patch, and two reads on the same
 * patch must not overlap.
 */
#include "midi/BrowserDBReader.h"

#include "midi/Preset.h"
#include "midi/Presets.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cstring>

namespace nep_audio_app::browser_db
{
namespace
{
const juce::String parameters_tag{ "Parameters" };

// Null when the owner is no Presets. The constructor then leaves the root names empty, so read_xml
// skips any XML that parses, and attributes_of answers -1 twice.
nep_midi::Presets* set_of(const nep_midi::Preset& patch)
{
    return dynamic_cast<nep_midi::Presets*>(patch.get_owner());
}

bool has_child(const juce::XmlElement& e, const juce::String& tag)
{
    for (auto* child = e.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (has_tag(*child, tag))
            return true;
    return false;
}
} // namespace

Patch_Reader::Patch_Reader(nep_midi::Preset& p, std::mutex* lock)
    : patch(p), layout(nep_midi::FileIO::get_image_layout(p)), convert_lock(lock)
{
    if (const auto* set = set_of(patch))
    {
        set_root = nep_midi::Presets::root_prefix + set->get_set_name();
        single_root = set_root + "-" + set->get_patch_name();
        category_name = set->get_category_param_name();
        genre_name = set->get_genre_param_name();
        // Whole division: 500 patches in 4 banks give 125 per bank. A set without banks counts as
        // one bank.
        per_bank = set->get_num_banks() > 0 ? set->size() / set->get_num_banks() : set->size();
    }
}

ReadResult Patch_Reader::read(const juce::File& file, const juce::MemoryBlock& bytes)
{
    if (is_sysex_name(file.getFileName()))
        return read_sysex(bytes);
    // Text that does not parse gives a null root, which read_xml reports as rejected.
    const auto root = parse(bytes);
    return read_xml(root.get());
}

std::unique_ptr<juce::XmlElement> Patch_Reader::parse(const juce::MemoryBlock& bytes)
{
    return juce::parseXML(
        juce::String::fromUTF8(static_cast<const char*>(bytes.getData()), (int) bytes.getSize()));
}

// Describes what the image buffer holds at this moment, so from_image and from_values fill it
// before they call here.
ScannedPatch Patch_Reader::describe(const juce::String& name, int offset) const
{
    ScannedPatch s;
    s.name = name;
    s.offset = offset;
    s.id = image_id(patch.get_sysex_buf().get_data(), (size_t) layout.length);
    std::tie(s.category, s.genre) = attributes_of(patch);
    return s;
}

ScannedPatch Patch_Reader::from_image(const uint8_t* image, int offset)
{
    auto& buffer = patch.get_sysex_buf();
    // Reads layout.length bytes at `image`; read_sysex compares the sizes before each call.
    std::memcpy(buffer.get_data(), image, (size_t) layout.length);
    // Only the category and genre are read from the image: drop those of the patch before.
    auto& vals = patch.get_data().vals;
    vals.erase(category_name);
    vals.erase(genre_name);
    patch.set_attribs_from_sysex();
    // An empty name field reads as the image's default name, never as the last patch's name.
    const auto name = buffer.get_name();
    patch.set_name(name, false);
    return describe(name, offset);
}

// Expects restore_patch to have loaded the values. The lock, when given, is held for the encoding
// only; the hash reads this patch's own buffer.
ScannedPatch Patch_Reader::from_values(const juce::String& name, int offset)
{
    if (convert_lock != nullptr)
    {
        const std::lock_guard<std::mutex> hold(*convert_lock);
        patch.to_sysex(false, false);
    }
    else
        patch.to_sysex(false, false);
    return describe(name, offset);
}

void Patch_Reader::restore_patch(nep_midi::Preset& p, const juce::XmlElement& element,
                                 const juce::String& name)
{
    // The image is built from the values alone, so that equal patches give equal images
    // whatever was decoded before them.
    p.get_sysex_buf().clear_data();
    p.get_fixed_sysex_data().clear();
    if (!has_child(element, parameters_tag))
        p.set_defaults({}, false, false, false, -1, -1);
    p.set_name(name, false);
    p.restore(element);
}

ReadResult Patch_Reader::read_sysex(const juce::MemoryBlock& bytes)
{
    ReadResult result;
    const int H = layout.header, L = layout.length, R = layout.whole_size();
    const auto* data = static_cast<const uint8_t*>(bytes.getData());
    const auto size = (juce::int64) bytes.getSize();
    // This return and the header mismatches below leave the status at its initial value, rejected.
    if (L <= 0 || patch.get_sysex_buf().get_data() == nullptr)
        return result;

    // The size alone tells a single patch from a bank: with R = 107, a file of 107 bytes is one
    // patch and gets offset -1.
    if (size == R)
    {
        // One patch: the single-patch reader's checks, without a decoder.
        if (!layout.pattern.empty() && !header_matches(data, bytes.getSize(), layout.pattern))
            return result;
        result.status = ReadResult::Status::read;
        result.patches.push_back(from_image(data + H, -1));
        return result;
    }

    if (!header_matches(data, bytes.getSize(), layout.pattern))
        return result;
    // Set before the loop, so a bank that breaks off at its first record counts as read, with no
    // patches.
    result.status = ReadResult::Status::read;
    juce::int64 p = 0;
    bool stop = false;
    for (int k = 0; k < per_bank && !stop && size - p > 0; ++k)
    {
        // Starts at -1 for each record: when the decoder leaves it so, the position moves on by R.
        int used = -1;
        if (layout.decoder)
        {
            // Never more than the file holds: a record cut short is the decoder's to refuse.
            const int available = (int) juce::jmin((juce::int64) R, size - p);
            int first = -1, number = k;
            juce::String text;
            auto answer = layout.decoder(data + p, available, true, first, number, used, stop, text);
            if (answer == nullptr)
                break;
            // The answer is one whole record, the image at the header's length.
            if ((juce::int64) answer->getSize() < (juce::int64) H + L)
                break;
            result.patches.push_back(from_image(static_cast<const uint8_t*>(answer->getData()) + H, (int) p));
        }
        else
        {
            // Bytes after the image may be absent. With H = 6, L = 100, R = 107 and a file of 320
            // bytes, records start at 0, 107 and 214; the last has 106 bytes left, just enough.
            // The position then becomes 321 and the loop ends.
            if (size - p < (juce::int64) H + L)
                break;
            result.patches.push_back(from_image(data + p + H, (int) p));
        }
        p += used > 0 ? used : R;
    }
    return result;
}

// A null root is rejected, a root of another set is skipped, and a root of this set is read even
// when it has no children.
ReadResult Patch_Reader::read_xml(const juce::XmlElement* root)
{
    ReadResult result;
    if (root == nullptr)
        return result;
    result.status = ReadResult::Status::skipped;
    if (set_root.isEmpty())
        return result;

    const auto& tag = root->getTagName();
    const bool own_root = tag.equalsIgnoreCase(set_root);
    // A single-patch file: exactly one child element, a "Patch".
    if ((own_root || tag.equalsIgnoreCase(single_root)) && root->getNumChildElements() == 1)
        if (const auto* single = root->getChildByName(nep_midi::Presets::patch_tag))
        {
            const auto name = single->getStringAttribute("name");
            restore_patch(patch, *single, name);
            result.status = ReadResult::Status::read;
            result.patches.push_back(from_values(name, -1));
            return result;
        }

    // A single-patch root that does not hold exactly one Patch child ends here as skipped.
    if (!own_root)
        return result;
    result.status = ReadResult::Status::read;
    int k = 0;
    // The offset is the child's index, counted from 0 over all child elements whatever their tag;
    // BrowserDB::read_entry finds the patch again by this number.
    for (auto* child = root->getFirstChildElement(); child != nullptr; child = child->getNextElement(), ++k)
    {
        const auto name = child->getStringAttribute("name");
        restore_patch(patch, *child, name);
        result.patches.push_back(from_values(name, k));
    }
    return result;
}

std::pair<int, int> Patch_Reader::attributes_of(const nep_midi::Preset& p)
{
    const auto* set = set_of(p);
    if (set == nullptr)
        return { -1, -1 };
    // Values below -1 are raised to -1, so that one number stands for "none".
    auto value = [&p](const juce::String& name) { return juce::jmax(-1, p.get_val(name, -1, {})); };
    return { value(set->get_category_param_name()), value(set->get_genre_param_name()) };
}

juce::String image_id(const void* data, size_t size)
{
    return juce::SHA256(data, size).toHexString().toLowerCase();
}

bool header_matches(const uint8_t* data, size_t size, const std::vector<uint8_t>& pattern)
{
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        // Tested before the size, so the pattern F0 FE accepts a file of the single byte F0, while
        // F0 FF needs a second byte of any value.
        if (pattern[i] == 0xFE)
            return true;
        if (i >= size)
            return false;
        if (pattern[i] != 0xFF && pattern[i] != data[i])
            return false;
    }
    return true;
}

bool is_sysex_name(const juce::String& file_name)
{
    return file_name.endsWithIgnoreCase(".syx");
}
} // namespace nep_audio_app::browser_db
