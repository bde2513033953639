/*
 * Checks XML text byte by byte before handing it to juce::XmlDocument, and reports a refusal as a
 * short reason in place of an element. The `parse` overloads for streams, files, memory blocks and
 * strings narrow down to the one that takes raw bytes. That one checks size, then UTF-8, then runs
 * `Pre_Scan`, and the library sees the text last; each step relies on the ones before it.
 * `Pre_Scan` is a single forward walk whose methods share the position `at` and the first recorded
 * error, so a scan object serves one walk. The number reader and the child lookup at the end are
 * separate helpers for code that reads the resulting elements.
 */
#include "midi/files/XmlInput.h"

#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace nep_midi::xml_input
{
namespace
{
constexpr const char* too_large_error = "the text is too large";
constexpr const char* not_utf8_error = "the text is not valid UTF-8";
constexpr const char* unreadable_error = "the text cannot be read";
constexpr const char* no_element_error = "no element";
constexpr const char* declaration_error = "unsupported document type declaration";
constexpr const char* instruction_error = "processing instruction after the prolog";
constexpr const char* depth_error = "elements nested too deeply";
constexpr const char* reference_error = "invalid character reference";
constexpr const char* structure_error = "malformed element";
constexpr const char* unclosed_error = "unclosed element";
constexpr const char* trailing_error = "text after the document element";

// Leading zeros count too. Eight hexadecimal digits give at most 0xFFFFFFFF, so the 64-bit sum in
// `reference` cannot overflow before its range check.
constexpr int max_reference_digits = 8;
// The largest character the library's strings hold (four UTF-8 bytes).
constexpr juce::int64 max_string_character = 0x1FFFFF;
constexpr int max_exponent_digits = 5;

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// `at` must not exceed s.size(), or the unsigned subtraction wraps round. At the very end of the
// text the answer is false for a non-empty prefix, so callers need no end check of their own.
bool starts_with(std::string_view s, size_t at, std::string_view prefix)
{
    return s.size() - at >= prefix.size() && s.compare(at, prefix.size(), prefix) == 0;
}

// Works on single bytes. The bytes of a multi-byte UTF-8 character match none of the excluded
// ASCII characters, so a tag with accented letters stays in one piece.
bool is_name_char(char c)
{
    return !is_blank(c) && c != '<' && c != '>' && c != '/' && c != '=' && c != '&' && c != '"' &&
           c != '\'' && c != '?' && c != '!';
}

/** Walks the text as the parser will, refusing what the parser mishandles: a text the walk
    accepts ends exactly where the document element closes (blanks and comments aside). */
class Pre_Scan
{
public:
    Pre_Scan(std::string_view text, int max_depth) : s(text), max_depth(max_depth) {}

    /** The name of the document element, read from the start of the text; empty when the text
        does not begin like XML with an element. */
    std::string_view first_element_name()
    {
        // A successful prolog leaves `at` on the element's '<', which the next step passes over.
        // Text that starts with an end tag yields an empty name, because '/' is not a name
        // character.
        if (!prolog())
            return {};
        ++at;
        std::string_view tag;
        return name(tag) ? tag : std::string_view();
    }

    /** The text ended before the walk did: the document was cut off. */
    bool ended_early() const { return out_of_text; }

    // Returns an empty string when the text is accepted, otherwise the reason of the first
    // failure.
    juce::String run()
    {
        if (!prolog())
            return error;
        if (!element())
            return error;
        skip_blanks_and_comments();
        // The skipping method returns nothing, so a comment left open after the document element
        // shows up only in `error`.
        if (!error.isEmpty())
            return error;
        if (at < s.size())
            return fail(starts_with(s, at, "<?") ? instruction_error : trailing_error);
        return {};
    }

private:
    // Keeps the first reason; later calls as the walk unwinds do not replace it. The returned text
    // is never empty, so `fail(...).isEmpty()` elsewhere is a way to record the reason and return
    // false in one statement.
    juce::String fail(const char* why)
    {
        if (error.isEmpty())
        {
            error = why;
            // Judged at the moment of the first failure: a position at the end means that the text
            // ran out, not that a wrong character was met. The position must therefore be right
            // before `fail` is called.
            out_of_text = at >= s.size();
        }
        return error;
    }

    // Callers step over the opening mark first, so that its characters cannot serve in the closing
    // one: in "<!-->" the search starts at ">" and finds no end.
    bool skip_past(std::string_view terminator)
    {
        const auto end = s.find(terminator, at);
        if (end == std::string_view::npos)
        {
            at = s.size(); // the terminator would come after the end
            fail(structure_error);
            return false;
        }
        at = end + terminator.size();
        return true;
    }

    void skip_blanks()
    {
        while (at < s.size() && is_blank(s[at]))
            ++at;
    }

    void skip_blanks_and_comments()
    {
        for (;;)
        {
            skip_blanks();
            if (!starts_with(s, at, "<!--"))
                return;
            at += 4;
            if (!skip_past("-->"))
                return;
        }
    }

    // Accepts blanks, comments, instructions and plain document type declarations in any order and
    // number. On true, `at` is on a '<' that opens none of these.
    bool prolog()
    {
        for (;;)
        {
            skip_blanks_and_comments();
            if (!error.isEmpty())
                return false;
            if (starts_with(s, at, "<?"))
            {
                at += 2;
                if (!skip_past("?>"))
                    return false;
                continue;
            }
            if (starts_with(s, at, "<!DOCTYPE"))
            {
                // A plain declaration is skipped by the parser; one with inner markup is refused.
                const auto end = s.find('>', at);
                // The search starts after the declaration's own '<'. In "<!DOCTYPE a><a/>" the '>'
                // is at 11 and the next '<' at 12, so it passes; in "<!DOCTYPE a [" followed by
                // entity markup, the '[' comes before the first '>' and the text is refused.
                const auto inner = s.find_first_of("<[", at + 2);
                if (end == std::string_view::npos || (inner != std::string_view::npos && inner < end))
                {
                    fail(declaration_error);
                    return false;
                }
                at = end + 1;
                continue;
            }
            // Comments and "<!DOCTYPE" were handled above, so this takes the remaining "<!" forms,
            // a lower-case "<!doctype" among them.
            if (starts_with(s, at, "<!"))
            {
                fail(declaration_error);
                return false;
            }
            if (at >= s.size() || s[at] != '<')
            {
                fail(no_element_error);
                return false;
            }
            return true;
        }
    }

    // `out` is a view into the scanned text, not a copy. An empty name is an error, which is how
    // stray punctuation where a name belongs gets refused.
    bool name(std::string_view& out)
    {
        const auto start = at;
        while (at < s.size() && is_name_char(s[at]))
            ++at;
        out = s.substr(start, at - start);
        if (out.empty())
            fail(structure_error);
        return !out.empty();
    }

    // `&` has been seen at `at`.
    bool reference()
    {
        ++at;
        const auto end = s.find(';', at);
        // The 2 leaves room for "#x" before the digits. The limit also stops a lone '&' from
        // pairing with a semicolon far away in the text.
        if (end == std::string_view::npos || end - at > (size_t) max_reference_digits + 2)
        {
            fail(reference_error);
            return false;
        }
        const auto body = s.substr(at, end - at);
        at = end + 1;
        if (body == "amp" || body == "lt" || body == "gt" || body == "quot" || body == "apos")
            return true;
        // Named references beyond the five above are refused, for instance "&nbsp;", since
        // declarations that could define them do not pass the prolog.
        if (body.size() < 2 || body[0] != '#')
        {
            fail(reference_error);
            return false;
        }
        const bool hex = body[1] == 'x' || body[1] == 'X';
        const auto digits = body.substr(hex ? 2 : 1);
        // Catches "&#x;", whose body has the two characters required above but no digits.
        if (digits.empty() || (int) digits.size() > max_reference_digits)
        {
            fail(reference_error);
            return false;
        }
        juce::int64 value = 0;
        for (char c : digits)
        {
            int d = -1;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0)
            {
                fail(reference_error);
                return false;
            }
            value = value * (hex ? 16 : 10) + d;
        }
        // Any character a juce::String holds: the library's writer writes each one it cannot
        // write as it is (a surrogate or a value past U+10FFFF from a file name) this way.
        if (value == 0 || value > max_string_character)
        {
            fail(reference_error);
            return false;
        }
        return true;
    }

    // Starts just after the tag name and ends just past '>' or "/>", with `self_closing` telling
    // which it was.
    bool attributes(bool& self_closing)
    {
        for (;;)
        {
            skip_blanks();
            if (at >= s.size())
            {
                fail(unclosed_error);
                return false;
            }
            if (s[at] == '>')
            {
                ++at;
                self_closing = false;
                return true;
            }
            if (starts_with(s, at, "/>"))
            {
                at += 2;
                self_closing = true;
                return true;
            }
            std::string_view attribute;
            if (!name(attribute))
                return false;
            skip_blanks();
            if (at >= s.size() || s[at] != '=')
                return fail(structure_error).isEmpty();
            ++at;
            skip_blanks();
            if (at >= s.size() || (s[at] != '"' && s[at] != '\''))
                return fail(structure_error).isEmpty();
            // The value runs to the same kind of quote that opened it; the other kind, and '>',
            // are ordinary characters inside it.
            const char quote = s[at++];
            for (;;)
            {
                if (at >= s.size())
                    return fail(unclosed_error).isEmpty();
                const char c = s[at];
                if (c == quote)
                {
                    ++at;
                    break;
                }
                if (c == '<')
                    return fail(structure_error).isEmpty();
                if (c == '&')
                {
                    // `reference` already moves past the semicolon, so the step at the foot of the
                    // loop must be skipped.
                    if (!reference())
                        return false;
                    continue;
                }
                ++at;
            }
        }
    }

    // An element and everything inside it, without recursion: `at` is on its '<'.
    bool element()
    {
        // The names of the elements still open, outermost first. Keeping them here makes deep
        // nesting cost heap memory rather than call stack.
        std::vector<std::string_view> open;
        for (;;)
        {
            // A start tag.
            ++at;
            std::string_view tag;
            if (!name(tag))
                return false;
            bool self_closing = false;
            if (!attributes(self_closing))
                return false;
            // The new element counts even when it closes itself: with a limit of 1, "<a><b/></a>"
            // is refused at b, where 1 + 1 exceeds 1. `open` thus never grows past `max_depth`.
            if ((int) open.size() + 1 > max_depth)
                return fail(depth_error).isEmpty();
            if (!self_closing)
                open.push_back(tag);
            // Empty here means that the document element closed itself, so there is no content to
            // read.
            if (open.empty())
                return true;

            // Content up to the next start tag, or to the end of the outermost element.
            if (!content(open))
                return false;
            if (open.empty())
                return true;
        }
    }

    // Reads text, comments, character data and end tags; stops before a start tag (true, with
    // elements still open) or after the last end tag (true, `open` empty).
    bool content(std::vector<std::string_view>& open)
    {
        while (!open.empty())
        {
            // Elements are still open at the end of the text, so this failure also marks the
            // document as cut off.
            if (at >= s.size())
                return fail(unclosed_error).isEmpty();
            const char c = s[at];
            if (c == '&')
            {
                if (!reference())
                    return false;
                continue;
            }
            if (c != '<')
            {
                ++at;
                continue;
            }
            if (starts_with(s, at, "<!--"))
            {
                at += 4;
                if (!skip_past("-->"))
                    return false;
                continue;
            }
            // Must come before the general "<!" test below, which would refuse it. Inside
            // character data '<' and '&' have no meaning, so it is skipped whole.
            if (starts_with(s, at, "<![CDATA["))
            {
                at += 9;
                if (!skip_past("]]>"))
                    return false;
                continue;
            }
            if (starts_with(s, at, "<?"))
                return fail(instruction_error).isEmpty();
            if (starts_with(s, at, "<!"))
                return fail(structure_error).isEmpty();
            if (starts_with(s, at, "</"))
            {
                at += 2;
                std::string_view tag;
                if (!name(tag))
                    return false;
                skip_blanks();
                // The end tag must match the innermost open element byte for byte, case included.
                // "</a >" is accepted, while "</ a>" already failed for want of a name.
                if (at >= s.size() || s[at] != '>' || tag != open.back())
                    return fail(structure_error).isEmpty();
                ++at;
                open.pop_back();
                continue;
            }
            // `at` stays on the '<', where `element` expects it for its next round.
            return true; // a start tag
        }
        return true;
    }

    // Borrowed: the bytes must outlive the scan and the names taken from it.
    std::string_view s;
    int max_depth;
    size_t at = 0;
    juce::String error;
    bool out_of_text = false;
};

Parsed refused(const char* why)
{
    Parsed p;
    p.error = why;
    return p;
}

// A UTF-8 sequence's length from its first byte; 0 for a byte that cannot start one.
int sequence_length(unsigned char b)
{
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    // C0 and C1 are left out above because they could only begin overlong forms, and bytes from F5
    // up would exceed U+10FFFF. 80 to BF are continuation bytes and fall through to 0.
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}
} // namespace

juce::String first_element_name(const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    if (bytes == nullptr)
        return {};
    if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0)
    {
        bytes += 3;
        size -= 3;
    }
    // The walk stops after the first name, so the depth limit plays no part. Only the name itself
    // is checked as UTF-8; bad bytes further on do not matter.
    const auto tag = Pre_Scan(std::string_view(bytes, size), default_max_depth).first_element_name();
    return is_valid_utf8(tag.data(), tag.size()) ? juce::String::fromUTF8(tag.data(), (int) tag.size())
                                                 : juce::String();
}

bool is_valid_utf8(const void* data, size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < size)
    {
        const auto b = p[i];
        // A zero byte would end a juce::String early, so the parser would see less text than was
        // checked.
        if (b == 0)
            return false;
        const int n = sequence_length(b);
        // Tested before the continuation bytes are read, so a sequence cut off at the end never
        // leads past the buffer.
        if (n == 0 || size - i < (size_t) n)
            return false;
        for (int k = 1; k < n; ++k)
            if ((p[i + (size_t) k] & 0xC0) != 0x80)
                return false;
        // Overlong three- and four-byte forms, surrogates and values past U+10FFFF.
        const auto b1 = n > 1 ? p[i + 1] : 0;
        // The second byte decides: ED A0 80 would be the surrogate U+D800, and F4 90 80 80 would
        // be U+110000.
        if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 >= 0xA0) || (b == 0xF0 && b1 < 0x90) ||
            (b == 0xF4 && b1 >= 0x90))
            return false;
        i += (size_t) n;
    }
    return true;
}

bool text_from_utf8(const void* data, size_t size, juce::String& text)
{
    // On failure `text` keeps its previous value.
    if (!is_valid_utf8(data, size))
        return false;
    text = juce::String::fromUTF8(static_cast<const char*>(data), (int) size);
    return true;
}

Parsed parse(const void* data, size_t size, Limits limits)
{
    // The second limit is there because the string conversion below takes its length as an int.
    if (size > limits.max_bytes || size > (size_t) std::numeric_limits<int>::max())
        return refused(too_large_error);
    const auto* bytes = static_cast<const char*>(data);
    if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0)
    {
        bytes += 3;
        size -= 3;
    }
    // Comes after the byte order mark is removed, so a file holding nothing else is reported as
    // having no element.
    if (size == 0)
        return refused(no_element_error);
    if (bytes == nullptr || !is_valid_utf8(bytes, size))
        return refused(not_utf8_error);

    Pre_Scan scan(std::string_view(bytes, size), limits.max_depth);
    const auto problem = scan.run();
    if (problem.isNotEmpty())
    {
        Parsed p;
        p.error = problem;
        p.truncated = scan.ended_early();
        return p;
    }

    juce::XmlDocument document(juce::String::fromUTF8(bytes, (int) size));
    Parsed p;
    p.root = document.getDocumentElement();
    // The library may still refuse a text that the scan accepted. The fallback message keeps
    // `error` non-empty whenever `root` is null.
    if (p.root == nullptr)
        p.error = document.getLastParseError().isNotEmpty() ? document.getLastParseError()
                                                            : juce::String(no_element_error);
    return p;
}

Parsed parse(const juce::MemoryBlock& bytes, Limits limits)
{
    return parse(bytes.getData(), bytes.getSize(), limits);
}

Parsed parse(const juce::String& text, Limits limits)
{
    // The bytes are checked again: a text made elsewhere may hold anything.
    const auto utf8 = text.toRawUTF8();
    return parse(utf8, std::strlen(utf8), limits);
}

Parsed parse(juce::InputStream& in, Limits limits)
{
    const auto remaining = in.getTotalLength() - in.getPosition();
    // A negative total length means that the stream does not know its size; the bounded copy below
    // then enforces the limit.
    if (in.getTotalLength() >= 0 && remaining > (juce::int64) limits.max_bytes)
        return refused(too_large_error);
    juce::MemoryBlock bytes;
    {
        juce::MemoryOutputStream out(bytes, false);
        // Asking for one byte more than allowed tells an input of exactly the limit, which passes,
        // from a longer one.
        const auto copied = out.writeFromInputStream(in, (juce::int64) limits.max_bytes + 1);
        // The stream may have grown the block beyond what was written; flushing trims it, so the
        // parser gets no stray bytes.
        out.flush();
        if (copied > (juce::int64) limits.max_bytes)
            return refused(too_large_error);
    }
    return parse(bytes, limits);
}

Parsed parse(const juce::File& file, Limits limits)
{
    // Refuses before opening the file. The stream version measures again, which covers a file that
    // grows in between.
    if (file.getSize() > (juce::int64) limits.max_bytes)
        return refused(too_large_error);
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return refused(unreadable_error);
    return parse(in, limits);
}

double read_real(const juce::String& text)
{
    // The number's characters are copied, with an exponent longer than the reader can count
    // replaced by the largest one it can (the result is then 0 or infinity either way).
    auto p = text.getCharPointer();
    while (!p.isEmpty() && juce::CharacterFunctions::isWhitespace(*p))
        ++p;
    juce::String number;
    auto take = [&] { number += juce::String::charToString(p.getAndAdvance()); };
    if (*p == '-' || *p == '+')
        take();
    // Lets "nan" and "inf" through, with any sign already taken; three letters are enough for the
    // number reader to recognise them.
    if (juce::CharacterFunctions::toLowerCase(*p) == 'n' || juce::CharacterFunctions::toLowerCase(*p) == 'i')
        return (number + juce::String(p).substring(0, 3)).getDoubleValue();
    while (juce::CharacterFunctions::isDigit(*p) || *p == '.')
        take();
    if (*p == 'e' || *p == 'E')
    {
        juce::String exponent = "e";
        ++p;
        if (*p == '-' || *p == '+')
            exponent += juce::String::charToString(p.getAndAdvance());
        // Leading zeros are dropped so that they do not count as length: "1e000003" keeps the
        // single digit 3.
        while (*p == '0')
            ++p;
        juce::String digits;
        while (juce::CharacterFunctions::isDigit(*p))
            digits += juce::String::charToString(p.getAndAdvance());
        // "1e-400000" has six exponent digits, becomes "1e-99999" and reads as 0. The sign is kept
        // apart in `exponent`, so the replacement does not lose it.
        if (digits.length() > max_exponent_digits)
            digits = juce::String::repeatedString("9", max_exponent_digits);
        // An exponent mark without digits counts as zero: "5e" becomes "5e0" and reads as 5.
        number += exponent + (digits.isEmpty() ? juce::String("0") : digits);
    }
    return number.getDoubleValue();
}
// Looks at direct children only, in document order. The result still belongs to `xml` and must not
// be deleted or kept beyond it.
const juce::XmlElement* first_child(const juce::XmlElement& xml, const juce::String& tag)
{
    for (auto* child : xml.getChildIterator())
        if (child->getTagName().equalsIgnoreCase(tag))
            return child;
    return nullptr;
}
} // namespace nep_midi::xml_input
