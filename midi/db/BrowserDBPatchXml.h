#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace nep_audio_app::browser_db
{
/** Patch XML in the one plain shape patch files are written in, read without building a
    juce::XmlElement: a root element holding only "Patch" elements, each holding at most one
    "Parameters" element and attribute-less "XY" elements. Names and values point into the
    bytes read, which must outlive the result; values are raw text (see `xml_text`).

    Anything else (comments, CDATA, DOCTYPE, entities other than the five standard ones,
    character references, a byte order mark, control characters, text between elements, other
    elements, names outside [A-Za-z0-9_.-], malformed or non-UTF-8 text) makes `read` answer
    false: the caller then uses the general parser. Nesting is fixed at three levels, so hostile
    input costs one pass over its bytes. */
struct Patch_Xml
{
    using Attribute = std::pair<std::string_view, std::string_view>;

    struct Patch
    {
        std::vector<Attribute> attributes; // of the "Patch" element, in file order
        bool has_parameters = false;
        std::vector<Attribute> parameters; // of its "Parameters" element, in file order

        /** The raw value of the first attribute of that name; null when absent. */
        const std::string_view* find(std::string_view name) const;
    };

    std::string_view root_tag;
    std::vector<Patch> patches;

    bool read(const char* data, size_t size);
};

/** An attribute's text with the five standard entities decoded. */
juce::String xml_text(std::string_view raw);

/** The leading integer of an attribute's text as juce::String::getIntValue reads it. */
int xml_int(std::string_view raw);
} // namespace nep_audio_app::browser_db
