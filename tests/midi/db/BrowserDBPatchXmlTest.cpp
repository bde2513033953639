// The plain patch XML reader: the shape it takes, what it leaves to the general parser.
#include "midi/db/BrowserDBPatchXml.h"
#include "midi/files/XmlInput.h"

#include <gtest/gtest.h>

#include <string>

namespace db = nep_audio_app::browser_db;

namespace
{
bool read(db::Patch_Xml& xml, const std::string& text)
{
    return xml.read(text.data(), text.size());
}
} // namespace

// Attributes keep their file order, and a repeated Osc1_Wave stays twice among the parameters.
// Both kinds of quotes, spaces round the equals sign, a tab after a tag name and white space in an
// end tag are accepted. xml_text() turns the entities of a value into characters.
TEST(BrowserDBPatchXml, ReadsRootPatchesAndValuesInFileOrder)
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                             "<Tonvane-DeridPatches>\n"
                             "  <Patch name='A &amp; B' index=\"0\" version = \"2\">\n"
                             "    <Parameters\tOsc1_Wave=\"5\" Patch_Category=\"-3\" Osc1_Wave=\"6\"/>\n"
                             "    <XY/>\n"
                             "  </Patch>\n"
                             "  <Patch name=\"&lt;x&gt; &quot;q&quot; &apos;\"/>\n"
                             "  <Patch><Parameters></Parameters><XY></XY ></Patch>\n"
                             "</Tonvane-DeridPatches>\n";
    db::Patch_Xml xml;
    ASSERT_TRUE(read(xml, text));
    EXPECT_EQ(xml.root_tag, "Tonvane-DeridPatches");
    ASSERT_EQ(xml.patches.size(), 3u);

    const auto& first = xml.patches[0];
    ASSERT_NE(first.find("name"), nullptr);
    EXPECT_EQ(db::xml_text(*first.find("name")), "A & B");
    EXPECT_EQ(db::xml_int(*first.find("version")), 2);
    EXPECT_EQ(first.find("Name"), nullptr); // names are case-sensitive
    EXPECT_TRUE(first.has_parameters);
    using A = db::Patch_Xml::Attribute;
    EXPECT_EQ(first.parameters,
              (std::vector<A>{ { "Osc1_Wave", "5" }, { "Patch_Category", "-3" }, { "Osc1_Wave", "6" } }));

    EXPECT_EQ(db::xml_text(*xml.patches[1].find("name")), "<x> \"q\" '");
    EXPECT_FALSE(xml.patches[1].has_parameters);
    // An empty Parameters element still counts, so has_parameters, and not the size of the list,
    // tells whether the element was there.
    EXPECT_TRUE(xml.patches[2].has_parameters);
    EXPECT_TRUE(xml.patches[2].parameters.empty());
    EXPECT_TRUE(xml.patches[2].attributes.empty());

    // Non-ASCII text as it stands; an empty root has no patches.
    const std::string accented = "<R><Patch name=\"Caf\xC3\xA9\"/></R>", empty_root = "<R a=\"1\"/>";
    ASSERT_TRUE(read(xml, accented));
    EXPECT_EQ(db::xml_text(*xml.patches[0].find("name")),
              juce::String(juce::CharPointer_UTF8("Caf\xC3\xA9")));
    ASSERT_TRUE(read(xml, empty_root));
    EXPECT_EQ(xml.root_tag, "R");
    EXPECT_TRUE(xml.patches.empty());
}

// False here means that read() declines, not that the text is bad XML. Comments, a DOCTYPE, CDATA
// and character references can be well formed but lie outside the narrow shape this reader takes;
// other entries are broken outright.
TEST(BrowserDBPatchXml, LeavesEverythingElseToTheGeneralParser)
{
    const char* const texts[] = {
        "",
        "just text",
        "\xEF\xBB\xBF<R><Patch/></R>",                              // byte order mark
        "<!-- note --><R><Patch/></R>",                             // comment
        "<R><!-- note --><Patch/></R>",                             //
        "<!DOCTYPE R><R><Patch/></R>",                              // DOCTYPE
        "<R><Patch name=\"&eacute;\"/></R>",                        // other entity
        "<R><Patch name=\"&#65;\"/></R>",                           // character reference
        "<R><Patch name=\"a & b\"/></R>",                           // bare ampersand
        "<R><Patch name=\"a < b\"/></R>",                           //
        "<R><Patch name=\"a\tb\"/></R>",                            // control character
        "<R><Patch name=\"\xC3(\"/></R>",                           // not UTF-8
        "<R><Patch name=\"x\"></R>",                                // unclosed
        "<R><Patch name=\"x/></R>",                                 // unmatched quote
        "<R><Patch name=x/></R>",                                   // unquoted
        "<R><Patch name/></R>",                                     //
        "<R><Patch/></Q>",                                          // wrong close
        "<R><Patch/></R>junk",                                      // after the root
        "<R><Patch/></R><R/>",                                      //
        "<R>text<Patch/></R>",                                      // text content
        "<R><Patch><![CDATA[x]]></Patch></R>",                      // CDATA
        "<R><Other/></R>",                                          // other elements
        "<R><patch/></R>",                                          //
        "<R><Patch><Sysex><Data start=\"0\"/></Sysex></Patch></R>", //
        "<R><Patch><VMacros name_0=\"a\"/></Patch></R>",            //
        "<R><Patch><Parameters/><Parameters/></Patch></R>",         // two value sets
        "<R><Patch><Parameters><X/></Parameters></Patch></R>",      // nested
        "<R><Patch><XY id_0=\"1\"/></Patch></R>",                   // XY slots
        "<R><Patch><Parameters base64:A=\"QQ==\"/></Patch></R>",    // names outside the plain set
        "<R><Patch><Parameters \xC3\xA9=\"1\"/></Patch></R>",       //
        "<?xml version=\"1.0\"<R/>",                                // unclosed declaration
        "<R><Patch name=\"x\"",                                     // cut short
    };
    db::Patch_Xml xml;
    for (const char* t : texts)
        EXPECT_FALSE(read(xml, t)) << t;

    // A zero byte ends nothing early.
    const std::string zero("<R><Patch name=\"a\0b\"/></R>", 25);
    EXPECT_FALSE(read(xml, zero));
}

// Only the refusal is asserted; the cost would show in running time and stack use. 200000 open
// tags go as deep in a reader that recurses per element, and 20000 unfinished starts, about 360
// KB, become quadratic for one that searches to the end from each of them.
TEST(BrowserDBPatchXml, HostileNestingCostsOnePass)
{
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<R>";
    db::Patch_Xml xml;
    EXPECT_FALSE(read(xml, deep));
    std::string many = "<R>";
    for (int i = 0; i < 20000; ++i)
        many += "<Patch><Parameters";
    EXPECT_FALSE(read(xml, many));
}

// Reading is lenient: leading space is skipped, a sign of either kind is taken, digits count up to
// the first other character, and no digits at all give 0. So 12abc gives 12 and 1.5 gives 1. The
// largest value tried, 2147483647, is the top of a 32-bit int.
TEST(BrowserDBPatchXml, IntegersAsTheGeneralReaderReadsThem)
{
    struct Case
    {
        const char* raw;
        int value;
    };
    const Case cases[] = {
        { "0", 0 },
        { "42", 42 },
        { "-7", -7 },
        { "", 0 },
        { "-", 0 },
        { " 12", 12 },
        { "12abc", 12 },
        { "+3", 3 },
        { "1.5", 1 },
        { "x", 0 },
        { "123456789", 123456789 },
        { "-123456789", -123456789 },
        { "2147483647", 2147483647 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::xml_int(c.raw), c.value) << c.raw;
}

namespace
{
/** Whether the plain reader's answer is one the checked parser gives too: it may leave a text
    to the parser, but what it reads must be XML the parser reads, with the same patches. */
::testing::AssertionResult readers_agree(const std::string& text)
{
    // Agreement runs one way: a refusal by the plain reader returns success at once, without
    // asking the parser. A test that needs a text to be read must therefore check read() itself.
    db::Patch_Xml fast;
    if (!fast.read(text.data(), text.size()))
        return ::testing::AssertionSuccess();
    const auto checked = nep_midi::xml_input::parse(text.data(), text.size());
    if (checked.root == nullptr)
        return ::testing::AssertionFailure()
               << "read plainly, refused by the parser (" << checked.error << ")";
    const auto& root = *checked.root;
    if (root.getTagName() != juce::String(std::string(fast.root_tag)))
        return ::testing::AssertionFailure() << "root " << root.getTagName();
    // Compared before the loop, since the same position k is used for the child elements and for
    // the patches below.
    if (root.getNumChildElements() != (int) fast.patches.size())
        return ::testing::AssertionFailure()
               << root.getNumChildElements() << " elements, " << fast.patches.size() << " patches";
    // Compares names and values pair by pair in file order. The count goes first, so position i is
    // valid in both. The parser's values are already decoded, so the plain ones go through
    // xml_text() before the comparison.
    auto same = [](const juce::XmlElement& e, const std::vector<db::Patch_Xml::Attribute>& attributes) {
        if (e.getNumAttributes() != (int) attributes.size())
            return false;
        for (int i = 0; i < e.getNumAttributes(); ++i)
            if (e.getAttributeName(i) != juce::String(std::string(attributes[(size_t) i].first)) ||
                e.getAttributeValue(i) != db::xml_text(attributes[(size_t) i].second))
                return false;
        return true;
    };
    for (int k = 0; k < root.getNumChildElements(); ++k)
    {
        const auto& e = *root.getChildElement(k);
        const auto& patch = fast.patches[(size_t) k];
        if (e.getTagName() != "Patch" || !same(e, patch.attributes))
            return ::testing::AssertionFailure() << "patch " << k << " differs";
        const auto* parameters = e.getChildByName("Parameters");
        // Both must have the element or both must lack it. The values are compared only when the
        // pointer is not null.
        if ((parameters != nullptr) != patch.has_parameters ||
            (parameters != nullptr && !same(*parameters, patch.parameters)))
            return ::testing::AssertionFailure() << "the values of patch " << k << " differ";
    }
    return ::testing::AssertionSuccess();
}
} // namespace

// These texts may be refused by both readers; what fails is one that the plain reader accepts and
// the parser refuses or reads differently. A start tag inside a broken end tag, for instance, must
// not be picked up as if the end tag had been complete.
TEST(BrowserDBPatchXml, ReadsOnlyWhatTheCheckedParserReads)
{
    const char* const malformed[] = {
        "<R><Patch name=\"a\">\n</<XY/>\n</Patch></R>", // a broken end tag, then a start tag
        "<R><Patch name=\"a\"></<Parameters v=\"1\"/></Patch></R>",
        "<R><Patch name=\"a\"></Patch <XY/></Patch></R>",
        "<R><Patch name=\"a\"></Patch\n<XY/></R>",
        "<R></<Patch name=\"a\"/></R>",
        "<R></R <Patch name=\"a\"/></R>",
        "<R><Patch name=\"a\"></ Patch></R>",
        "<R><Patch name=\"a\"></Patc></R>",
        "<R><Patch name=\"a\"></Patchy></R>",
        "<R><Patch name=\"a\"><XY></Patch></XY></R>",
        "<R><Patch name=\"a\"><XY/></XY></Patch></R>",
        "<R><Patch name=\"a\"/></Patch></R>",
        "<R><Patch name=\"a\"></R></Patch>",
        "<R><Patch name=\"a\"><Parameters v=\"1\"></Patch></R>",
        "<R><Patch name=\"a\"><Parameters v=\"1\"></Parameters x></Patch></R>",
        "<R><Patch name=\"a\" name=\"b\"/></R>",
        "<R><Patch name=\"a\"b=\"c\"/></R>",
        "<R><Patch name=\"a\" / ></R>",
        "<R><Patch name=\"a\"/ ></R>",
        "<R><Patch name==\"a\"/></R>",
        "<R><Patch =\"a\"/></R>",
        "<R><Patch name=\"a\"/><</R>",
        "<R><Patch name=\"a\"/></R></R>",
        "<R><Patch name=\"a\"/>",
        "<R/><Patch/>",
        "<R><Patch/ ></R>",
        "<R><-Patch/></R>",
        "<-R><Patch/></-R>",
        "<1R><Patch/></1R>",
        "<.R><Patch/></.R>",
    };
    for (const char* t : malformed)
        EXPECT_TRUE(readers_agree(t)) << t;

    // Every single-character change of a plain file: one left out, or one of the characters
    // that make markup put before it.
    const std::string plain = "<?xml version=\"1.0\"?>\n<R>\n <Patch name=\"A &amp; B\" index=\"0\">\n"
                              "  <Parameters Osc1_Wave=\"5\" Level='7'/>\n  <XY/>\n </Patch>\n"
                              " <Patch name=\"C\"/>\n</R>\n";
    ASSERT_TRUE(readers_agree(plain));
    // The loop includes plain.size(): a character can still be put after the last one, where there
    // is none left to take out, hence the check before erase(). Each position gets ten insertions
    // and, except at the end, one removal.
    for (size_t at = 0; at <= plain.size(); ++at)
    {
        if (at < plain.size())
        {
            // Taking the slash out of the XY element, for example, leaves it open, and the plain
            // reader must not read on as if it were closed.
            auto shorter = plain;
            shorter.erase(at, 1);
            EXPECT_TRUE(readers_agree(shorter)) << shorter;
        }
        for (char c : std::string("</>=\"'& !?"))
        {
            auto longer = plain;
            longer.insert(at, 1, c);
            EXPECT_TRUE(readers_agree(longer)) << longer;
        }
    }
}
