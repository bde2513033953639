#include "midi/db/BrowserDBPatchXml.h"
#include "midi/files/XmlInput.h"

#include <cstring>
#include <string>

namespace nep_audio_app::browser_db
{
namespace
{
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

constexpr std::string_view entities[] = { "amp;", "lt;", "gt;", "quot;", "apos;" };
constexpr char entity_chars[] = { '&', '<', '>', '"', '\'' };

/** Length of the standard entity after the '&' at `p`, or 0. */
size_t entity_length(std::string_view rest, char* decoded = nullptr)
{
    for (size_t k = 0; k < std::size(entities); ++k)
        if (rest.substr(0, entities[k].size()) == entities[k])
        {
            if (decoded != nullptr)
                *decoded = entity_chars[k];
            return entities[k].size();
        }
    return 0;
}

bool valid_text(std::string_view v)
{
    for (size_t i = 0; i < v.size(); ++i)
    {
        const auto c = (unsigned char) v[i];
        if (c < 0x20 || c == '<')
            return false;
        if (c == '&' && entity_length(v.substr(i + 1)) == 0)
            return false;
    }
    // Strict: the library's own check lets overlong forms through.
    return nep_midi::xml_input::is_valid_utf8(v.data(), v.size());
}

struct Cursor
{
    const char* p;
    const char* end;

    void skip_space()
    {
        while (p < end && is_space(*p))
            ++p;
    }
    bool at(char c) const { return p < end && *p == c; }
    bool eat(char c)
    {
        if (!at(c))
            return false;
        ++p;
        return true;
    }
    bool eat(std::string_view s)
    {
        if ((size_t) (end - p) < s.size() || std::memcmp(p, s.data(), s.size()) != 0)
            return false;
        p += s.size();
        return true;
    }
    bool name(std::string_view& out)
    {
        const auto* start = p;
        while (p < end && is_name_char(*p))
            ++p;
        out = { start, (size_t) (p - start) };
        return p != start;
    }

    /** The attributes of a start tag up to its end; `empty` tells "/>" from ">". */
    bool attributes(std::vector<Patch_Xml::Attribute>* out, bool& empty)
    {
        for (;;)
        {
            skip_space();
            if (eat("/>"))
                return empty = true;
            if (eat('>'))
            {
                empty = false;
                return true;
            }
            std::string_view n;
            if (!name(n))
                return false;
            skip_space();
            if (!eat('='))
                return false;
            skip_space();
            if (!at('"') && !at('\''))
                return false;
            const char quote = *p++;
            const auto* close = static_cast<const char*>(std::memchr(p, quote, (size_t) (end - p)));
            if (close == nullptr)
                return false;
            const std::string_view value{ p, (size_t) (close - p) };
            if (!valid_text(value))
                return false;
            p = close + 1;
            if (out == nullptr)
                return false; // an element that must have none
            out->emplace_back(n, value);
        }
    }

    /** "</name>" with optional blanks before the '>'; anything else is left unread, since the
        callers then try a start tag at the same place. */
    bool close_tag(std::string_view tag)
    {
        const auto* start = p;
        std::string_view n;
        if (eat("</") && name(n) && n == tag)
        {
            skip_space();
            if (eat('>'))
                return true;
        }
        p = start;
        return false;
    }

    /** An element holding nothing but blanks: its attributes, then "/>" or "></tag>". */
    bool leaf(std::string_view tag, std::vector<Patch_Xml::Attribute>* out)
    {
        bool empty = false;
        if (!attributes(out, empty))
            return false;
        if (empty)
            return true;
        skip_space();
        return close_tag(tag);
    }
};
} // namespace

const std::string_view* Patch_Xml::Patch::find(std::string_view name) const
{
    for (const auto& a : attributes)
        if (a.first == name)
            return &a.second;
    return nullptr;
}

bool Patch_Xml::read(const char* data, size_t size)
{
    root_tag = {};
    patches.clear();
    Cursor c{ data, data + size };

    c.skip_space();
    if (c.eat("<?xml"))
    {
        const std::string_view rest{ c.p, (size_t) (c.end - c.p) };
        const auto close = rest.find("?>");
        if (close == std::string_view::npos || !valid_text(rest.substr(0, close)))
            return false;
        c.p += close + 2;
        c.skip_space();
    }

    bool empty = false;
    std::vector<Attribute> ignored;
    if (!c.eat('<') || !c.name(root_tag) || !c.attributes(&ignored, empty))
        return false;
    while (!empty)
    {
        c.skip_space();
        if (c.close_tag(root_tag))
            break;
        std::string_view tag;
        if (!c.eat('<') || !c.name(tag) || tag != "Patch")
            return false;
        auto& patch = patches.emplace_back();
        bool patch_empty = false;
        if (!c.attributes(&patch.attributes, patch_empty))
            return false;
        while (!patch_empty)
        {
            c.skip_space();
            if (c.close_tag("Patch"))
                break;
            if (!c.eat('<') || !c.name(tag))
                return false;
            if (tag == "Parameters" && !patch.has_parameters)
            {
                patch.has_parameters = true;
                if (!c.leaf(tag, &patch.parameters))
                    return false;
            }
            else if (tag != "XY" || !c.leaf(tag, nullptr))
                return false;
        }
    }
    c.skip_space();
    return c.p == c.end;
}

juce::String xml_text(std::string_view raw)
{
    if (raw.find('&') == std::string_view::npos)
        return juce::String::fromUTF8(raw.data(), (int) raw.size());
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
    {
        char decoded = raw[i];
        if (decoded == '&')
            i += entity_length(raw.substr(i + 1), &decoded);
        text += decoded;
    }
    return juce::String::fromUTF8(text.data(), (int) text.size());
}

int xml_int(std::string_view raw)
{
    // Plain digits with an optional minus, short enough not to wrap: read here.
    const size_t start = !raw.empty() && raw[0] == '-' ? 1 : 0;
    const size_t digits = raw.size() - start;
    if (digits == 0 || digits > 9)
        return xml_text(raw).getIntValue();
    int v = 0;
    for (size_t i = start; i < raw.size(); ++i)
    {
        if (raw[i] < '0' || raw[i] > '9')
            return xml_text(raw).getIntValue();
        v = v * 10 + (raw[i] - '0');
    }
    return start == 1 ? -v : v;
}
} // namespace nep_audio_app::browser_db
