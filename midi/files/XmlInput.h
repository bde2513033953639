#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way XML comes into the program: files, settings texts, host states and scanned files
    all go through `xml_input::parse`. The text is checked before the library's parser sees it,
    because that parser reads past the end of invalid UTF-8 and of an unfinished character
    reference, never returns from a processing instruction inside an element, and recurses once
    per nested element. A refused text gives no element and a short reason; nothing else
    happens. Whatever the library's writer wrote reads back: a character reference may name any
    character a juce::String holds, the surrogates and the values past U+10FFFF that file names
    from other encodings decode to included. Thread-safe: no shared state. */
namespace nep_midi::xml_input
{
/** Larger inputs are refused unread. */
constexpr size_t default_max_bytes = 64 * 1024 * 1024;
/** Slot files hold one patch of a few levels; a small cap keeps a huge file from being read. */
constexpr size_t slot_file_max_bytes = 4 * 1024 * 1024;
/** Deeper element nesting is refused (patch XML is a few levels deep). */
constexpr int default_max_depth = 64;

struct Limits
{
    size_t max_bytes = default_max_bytes;
    int max_depth = default_max_depth;
};

struct Parsed
{
    std::unique_ptr<juce::XmlElement> root;
    juce::String error;     // empty when `root` is set
    bool truncated = false; // the text ends before its document element does
};

/** Parses UTF-8 bytes (a leading byte order mark is skipped). */
Parsed parse(const void* data, size_t size, Limits limits = {});
Parsed parse(const juce::MemoryBlock& bytes, Limits limits = {});
/** Parses a text already in memory (a setting, a string from another layer). */
Parsed parse(const juce::String& text, Limits limits = {});
/** Reads at most `limits.max_bytes` from the stream's current position, then parses. */
Parsed parse(juce::InputStream& in, Limits limits = {});
/** Reads the file when it is not larger than `limits.max_bytes`, then parses. */
Parsed parse(const juce::File& file, Limits limits = {});

/** Shorthand for `parse(...).root`. */
template <typename Source>
std::unique_ptr<juce::XmlElement> parse_root(const Source& source, Limits limits = {})
{
    return parse(source, limits).root;
}

/** The first child element whose tag is `tag` (case ignored); null when there is none. */
const juce::XmlElement* first_child(const juce::XmlElement& xml, const juce::String& tag);

/** The tag of the document element that UTF-8 bytes begin with (after a byte order mark, the
    declaration, comments and blanks), read without parsing the rest; empty when they do not
    begin with an element. */
juce::String first_element_name(const void* data, size_t size);

/** Whether `data` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF)
    without zero bytes. */
bool is_valid_utf8(const void* data, size_t size);

/** The text of UTF-8 bytes when they are valid (see `is_valid_utf8`); false otherwise. */
bool text_from_utf8(const void* data, size_t size, juce::String& text);

/** The real number that a file's text starts with (after blanks): optional sign, digits,
    fraction and exponent; 0 when there is none, infinity when it is too large for a double. An
    exponent of any length is read without overflow. */
double read_real(const juce::String& text);
} // namespace nep_midi::xml_input
