#include "midi/BrowserDBReader.h"

#include <juce_cryptography/juce_cryptography.h>

namespace nep_audio_app::browser_db
{
namespace
{
const juce::String root_prefix = "Tonvane-";

int image_byte(const uint8_t* image, const ImageLayout& layout, int offset)
{
    return offset >= 0 && offset < layout.image_length ? image[offset] : -1;
}

ScannedPatch patch_from_image(const uint8_t* image, const ImageLayout& layout, int offset)
{
    ScannedPatch p;
    p.id = image_id(image, (size_t) layout.image_length);
    p.name = read_name_field(image, layout);
    p.offset = offset;
    p.category = image_byte(image, layout, layout.category_offset);
    p.genre = image_byte(image, layout, layout.genre_offset);
    return p;
}

ReadResult read_sysex(const juce::MemoryBlock& bytes, const ReadContext& context)
{
    ReadResult result;
    const auto& layout = context.layout;
    const int H = layout.header_length, L = layout.image_length, R = layout.record_size();
    const auto* data = static_cast<const uint8_t*>(bytes.getData());
    const auto size = (juce::int64) bytes.getSize();
    if (L <= 0 || R <= 0)
        return result;

    if (size == R)
    {
        if (size < H + L || !header_matches(data, bytes.getSize(), layout.header_pattern))
            return result;
        result.status = ReadResult::Status::read;
        result.patches.push_back(patch_from_image(data + H, layout, -1));
        return result;
    }

    if (!header_matches(data, bytes.getSize(), layout.header_pattern))
        return result;
    result.status = ReadResult::Status::read;
    juce::int64 p = 0;
    for (int k = 0; k < context.per_bank && size - p >= H + L; ++k, p += R)
        result.patches.push_back(patch_from_image(data + p + H, layout, (int) p));
    return result;
}

/** A stand-in for the patch image until patches can build their own: the element's name and
    its children's tags, attributes and texts in document order. */
void add_element_text(juce::MemoryOutputStream& out, const juce::XmlElement& e)
{
    if (e.isTextElement())
    {
        out << e.getText() << '\n';
        return;
    }
    out << e.getTagName() << '\n';
    for (int i = 0, n = e.getNumAttributes(); i < n; ++i)
        out << e.getAttributeName(i) << '=' << e.getAttributeValue(i) << '\n';
    for (auto* child = e.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        add_element_text(out, *child);
    out << '/' << '\n';
}

juce::String element_id(const juce::XmlElement& patch)
{
    juce::MemoryOutputStream out;
    out << patch.getStringAttribute("name") << '\n';
    for (auto* child = patch.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        add_element_text(out, *child);
    return image_id(out.getData(), out.getDataSize());
}

int param_value(const juce::XmlElement& patch, const juce::String& param)
{
    for (auto* child : patch.getChildIterator())
        if (has_tag(*child, "Parameters"))
        {
            if (!child->hasAttribute(param))
                return -1;
            return juce::jmax(-1, child->getIntAttribute(param));
        }
    return -1;
}

ScannedPatch patch_from_element(const juce::XmlElement& patch, const ReadContext& context, int offset)
{
    ScannedPatch p;
    p.name = patch.getStringAttribute("name");
    p.id = element_id(patch);
    p.offset = offset;
    p.category = param_value(patch, context.category_attribute);
    p.genre = param_value(patch, context.genre_attribute);
    return p;
}

ReadResult read_xml(const juce::MemoryBlock& bytes, const ReadContext& context)
{
    ReadResult result;
    auto root = juce::parseXML(bytes.toString());
    if (root == nullptr)
        return result;

    const auto set_root = root_prefix + context.set_name;
    const bool own_root = context.set_name.isNotEmpty() && root->getTagName().equalsIgnoreCase(set_root);
    const bool single_root =
        own_root || (context.set_name.isNotEmpty() &&
                     root->getTagName().equalsIgnoreCase(set_root + "-" + context.patch_word));

    // A single-patch file: exactly one child node, a "Patch".
    if (single_root && root->getNumChildElements() == 1 && has_tag(*root->getFirstChildElement(), "Patch"))
    {
        result.status = ReadResult::Status::read;
        result.patches.push_back(patch_from_element(*root->getFirstChildElement(), context, -1));
        return result;
    }

    if (!own_root)
    {
        result.status = ReadResult::Status::skipped;
        return result;
    }
    result.status = ReadResult::Status::read;
    int k = 0;
    for (auto* child : root->getChildIterator())
        result.patches.push_back(patch_from_element(*child, context, k++));
    return result;
}
} // namespace

ReadResult read_patch_file(const juce::File& file, const juce::MemoryBlock& bytes, const ReadContext& context)
{
    return is_sysex_name(file.getFileName()) ? read_sysex(bytes, context) : read_xml(bytes, context);
}

juce::String image_id(const void* data, size_t size)
{
    return juce::SHA256(data, size).toHexString().toLowerCase();
}

bool header_matches(const uint8_t* data, size_t size, const std::vector<uint8_t>& pattern)
{
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        if (pattern[i] == 0xFE)
            return true;
        if (i >= size)
            return false;
        if (pattern[i] != 0xFF && pattern[i] != data[i])
            return false;
    }
    return true;
}

juce::String read_name_field(const uint8_t* image, const ImageLayout& layout)
{
    if (layout.name_offset < 0 || layout.name_length <= 0 || layout.name_offset >= layout.image_length)
        return {};
    const int length = juce::jmin(layout.name_length, layout.image_length - layout.name_offset);
    const auto* field = reinterpret_cast<const char*>(image + layout.name_offset);
    int n = 0;
    while (n < length && field[n] != 0)
        ++n;
    return juce::String::fromUTF8(field, n).trimEnd();
}

bool is_sysex_name(const juce::String& file_name)
{
    return file_name.endsWithIgnoreCase(".syx");
}
} // namespace nep_audio_app::browser_db
