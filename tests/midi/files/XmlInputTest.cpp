// The one XML reader: what it lets through to the parser and what it refuses.
#include "midi/files/XmlInput.h"

#include "support/HostileXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace xml_input = nep_midi::xml_input;

namespace
{
xml_input::Parsed parse(const std::string& text, xml_input::Limits limits = {})
{
    return xml_input::parse(text.data(), text.size(), limits);
}

std::string nested(int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<e>";
    for (int i = 0; i < depth; ++i)
        s += "</e>";
    return s;
}
} // namespace

TEST(XmlInput, WellFormedDocumentsReachTheParser)
{
    const struct
    {
        const char* text;
        const char* root;
        const char* name; // the root's "name" attribute
    } cases[] = {
        { "<P name=\"a\"/>", "P", "a" },
        { "\xEF\xBB\xBF<P name=\"bom\"/>", "P", "bom" },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- c --><P name='q'></P>\n<!-- end -->\n", "P",
          "q" },
        { "<?xml version=\"1.0\"?><?style x?><!DOCTYPE P><P name=\"pro\"/>", "P", "pro" },
        { "<P name=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;\"><![CDATA[<?x?>&]]>t<!--<?-->x</P>", "P",
          "&<>\"'AB" },
        { "<P name=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9\"><Q a=\"1\" /><Q>text</Q></P>", "P",
          "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9" },
        // What the library writes for characters a string holds that XML has no room for: a
        // surrogate and values past U+10FFFF (file names in another encoding decode to them).
        { "<P name=\"&#55296;&#57343;&#x110000;&#x1FFFFF;\"/>", "P",
          "\xED\xA0\x80\xED\xBF\xBF\xF4\x90\x80\x80\xF7\xBF\xBF\xBF" },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parse(c.text);
        ASSERT_NE(parsed.root, nullptr) << c.text << ": " << parsed.error;
        EXPECT_TRUE(parsed.error.isEmpty());
        EXPECT_EQ(parsed.root->getTagName(), c.root);
        EXPECT_EQ(parsed.root->getStringAttribute("name"), juce::String::fromUTF8(c.name)) << c.text;
    }
}

TEST(XmlInput, RefusesWhatTheParserMishandles)
{
    const struct
    {
        std::string text;
        const char* error;
    } cases[] = {
        // Invalid UTF-8.
        { "<P n=\"\xC0\x80\"/>", "the text is not valid UTF-8" },         // overlong two bytes
        { "<P n=\"\xE0\x80\xAF\"/>", "the text is not valid UTF-8" },     // overlong three bytes
        { "<P n=\"\xF0\x80\x80\xBB\"/>", "the text is not valid UTF-8" }, // overlong four bytes
        { "<P n=\"\xED\xA0\x80\"/>", "the text is not valid UTF-8" },     // a surrogate
        { "<P n=\"\xF4\x90\x80\x80\"/>", "the text is not valid UTF-8" }, // past U+10FFFF
        { "<P n=\"\x80\"/>", "the text is not valid UTF-8" },             // a lone continuation
        { "<P/>\xE2\x82", "the text is not valid UTF-8" },                // cut at the end
        { std::string("<P>\0</P>", 8), "the text is not valid UTF-8" },   // a zero byte
        // Ends where the parser would read on.
        { "<P>&#x4142", "invalid character reference" },
        { "<P n=\"&#x4142", "invalid character reference" },
        { "<P>&#;</P>", "invalid character reference" },
        { "<P>&#x200000;</P>", "invalid character reference" }, // past what a string holds
        { "<P>&#0;</P>", "invalid character reference" },
        { "<P>&nbsp;</P>", "invalid character reference" },
        { "<P>&amp</P>", "invalid character reference" },
        { "<P><Q>", "unclosed element" },
        { "<P n=\"a", "unclosed element" },
        { "<P></Q>", "malformed element" },
        { "<P n=\"<\"/>", "malformed element" },
        { "<P><!-- open</P>", "malformed element" },
        // Processing instructions after the prolog.
        { "<P><?x?>a</P>", "processing instruction after the prolog" },
        { "<P/><?x?>", "processing instruction after the prolog" },
        // Anything after the document element but blanks and comments.
        { "<P/>text", "text after the document element" },
        { "<P/><Q/>", "text after the document element" },
        // No document element, or a declaration with markup of its own.
        { "", "no element" },
        { "  <!-- only -->  ", "no element" },
        { "text", "no element" },
        { "<!DOCTYPE P [<!ENTITY e \"x\">]><P>&e;</P>", "unsupported document type declaration" },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parse(c.text);
        EXPECT_EQ(parsed.root, nullptr) << c.text;
        EXPECT_EQ(parsed.error, c.error) << c.text;
    }
}

TEST(XmlInput, ATextCutOffIsToldFromOneThatIsWrong)
{
    const struct
    {
        const char* text;
        bool truncated;
    } cases[] = {
        { "<P", true },                  // inside the first tag's name
        { "<P n=\"a", true },            // inside an attribute
        { "<P n=\"a\"", true },          // before the tag closes
        { "<P><Q/>", true },             // before the end tag
        { "<P><!-- open", true },        // inside a comment
        { "<?xml version=\"1.0", true }, // inside the declaration
        { "<P></Q>", false },            // a wrong end tag, the text goes on
        { "<P n=\"<\"/>", false },       // a wrong character
        { "<P/>text", false },
        { "text", false },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parse(std::string(c.text));
        EXPECT_EQ(parsed.root, nullptr) << c.text;
        EXPECT_EQ(parsed.truncated, c.truncated) << c.text;
    }
    EXPECT_FALSE(parse(std::string("<P/>")).truncated);
}

TEST(XmlInput, TheFirstElementsNameIsReadFromTheStartAlone)
{
    const struct
    {
        std::string text;
        const char* name;
    } cases[] = {
        { "<Patches><Entry/></Patches>", "Patches" },
        { "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a file -->\n<AttributesDB x=\"1\"", "AttributesDB" },
        { "<Tonvane-DeridPatches-Patch><Patch name=\"Cut", "Tonvane-DeridPatches-Patch" },
        { "<Tonvane-DeridPatches/>", "Tonvane-DeridPatches" },
        { "text", "" },
        { "", "" },
        { "<!-- never closed", "" },
        { "<", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(xml_input::first_element_name(c.text.data(), c.text.size()), c.name) << c.text;
}

TEST(XmlInput, NestingAndSizeHaveLimits)
{
    EXPECT_NE(parse(nested(xml_input::default_max_depth)).root, nullptr);
    EXPECT_EQ(parse(nested(xml_input::default_max_depth + 1)).error, "elements nested too deeply");
    EXPECT_EQ(parse(nested(100000)).error, "elements nested too deeply");
    // Self-closing elements count as a level.
    EXPECT_EQ(parse(nested(xml_input::default_max_depth).insert(xml_input::default_max_depth * 3, "<x/>")).error,
              "elements nested too deeply");

    const std::string small = "<P n=\"1234\"/>"; // 13 bytes
    EXPECT_NE(parse(small, { 13 }).root, nullptr);
    EXPECT_EQ(parse(small, { 12 }).error, "the text is too large");

    juce::MemoryInputStream in(small.data(), small.size(), false);
    EXPECT_EQ(xml_input::parse(in, { 12 }).error, "the text is too large");
}

TEST(XmlInput, EveryHostileFixtureIsRefused)
{
    for (const auto& h : tonvane_test::hostile_xml("Tonvane-DeridPatches"))
    {
        const auto parsed = parse(h.bytes);
        EXPECT_EQ(parsed.root, nullptr) << h.what;
        EXPECT_TRUE(parsed.error.isNotEmpty()) << h.what;
    }
    // A text already in memory is checked the same way.
    EXPECT_EQ(xml_input::parse(juce::String("<P><?x?>a</P>")).error, "processing instruction after the prolog");
}

TEST(XmlInput, RealNumbersWithAnyExponent)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        { "120.5", 120.5 },     { "  -33.25xyz", -33.25 }, { "+7", 7.0 },           { "fast", 0.0 },
        { "", 0.0 },            { "1e3", 1000.0 },         { "2.5E-1", 0.25 },      { "1e", 1.0 },
        { "1e9999999999", inf }, { "-1e9999999999", -inf }, { "1e-9999999999", 0.0 }, { "1e0000000000002", 100.0 },
        { "1e99999999999999999999999999", inf },           { "inf", inf },          { "-inf", -inf },
    };
    for (const auto& c : cases)
        EXPECT_EQ(xml_input::read_real(c.text), c.value) << c.text;
    EXPECT_TRUE(std::isnan(xml_input::read_real("nan")));
}
