// Reading patch files for the database: ids, header patterns, plain and general XML.
#include "midi/db/BrowserDBReader.h"

#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "support/PresetFixtures.h"
#include "support/TestSysexProcessor.h"

#include <gtest/gtest.h>

namespace db = nep_audio_app::browser_db;

TEST(BrowserDBReader, IdIsLowerCaseSha256)
{
    EXPECT_EQ(db::image_id("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(BrowserDBReader, HeaderPatterns)
{
    struct Case
    {
        std::vector<uint8_t> pattern, data;
        bool match;
    };
    const Case cases[] = {
        { {}, { 1 }, true },
        { { 0xF0, 0xFF, 0x7E }, { 0xF0, 0x01, 0x7E, 0x00 }, true },
        { { 0xF0, 0xFF, 0x7E }, { 0xF0, 0x01, 0x7D }, false },
        { { 0xF0, 0xFE, 0x55 }, { 0xF0 }, true },
        { { 0xF0, 0xFF, 0x7E }, { 0xF0, 0x01 }, false }, // shorter than the compared part
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::header_matches(c.data.data(), c.data.size(), c.pattern), c.match);
}

namespace
{
/** Two readers on two patches of one set "DeridPatches", on an engine whose SysEx layer converts
    the category (image byte 0) and the wave (byte 1). */
struct Reader_Rig
{
    Reader_Rig()
    {
        f.category->sysex_offset = 0;
        f.wave->sysex_offset = 1;
        f.params.add_sysex_buffer(1, 0).set_payload(0, 1, 0, 1, 24, 5, 17, -1, { 0xF0 }, {}, "Init", {}, {});
        sysex.copy_registration(f.params);
        f.midi.set_sysex_processor(&sysex);
        set = f.make_set(1, 2, "DeridPatches", 24);
        for (int i : { 0, 1 })
            set->get_temp_preset(i)->get_sysex_buf().set_payload(0, 1, 0, 1, 24, 5, 17, -1, { 0xF0 }, {},
                                                                 "Init", {}, {});
    }

    tonvane_test::Preset_Fixture f;
    tonvane_test::Test_Sysex_Processor sysex{ &f.midi };
    std::unique_ptr<nep_midi::Presets> set;
};
} // namespace

TEST(BrowserDBReader, PlainXmlGivesTheEntriesAndValuesOfTheGeneralParser)
{
    Reader_Rig rig;
    auto& plain_patch = *rig.set->get_temp_preset(0);
    auto& general_patch = *rig.set->get_temp_preset(1);
    db::Patch_Reader plain(plain_patch), general(general_patch);

    const juce::String wave = rig.f.wave->key_name, level = rig.f.level->key_name,
                       category = rig.f.category->key_name, text = rig.f.text->key_name,
                       tune = rig.f.tune->key_name;
    const auto values = [&](const juce::String& w, const juce::String& c) {
        return "<Parameters " + wave + "=\"" + w + "\" " + category + "=\"" + c + "\"/>";
    };
    struct Case
    {
        juce::String text;
        bool plain; // read without the general parser
    };
    const Case cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tonvane-DeridPatches><Patch index=\"0\" name=\"Pad\" "
          "version=\"1\">" +
              values("5", "8") + "<XY/></Patch></Tonvane-DeridPatches>",
          true },
        // Entities in names and values, attributes in another order, blanks and line breaks.
        { "<tonvane-deridpatches-patch>\r\n <Patch version='1' name='Tom &amp; &quot;Jerry&quot; "
          "&lt;1&gt;'\n>"
          " <Parameters " +
              category + " = '3' " + text + "='a &amp; b' " + level + "=\"-5\" " + wave +
              "=\"7\" />\n"
              " </Patch>\n"
              "</tonvane-deridpatches-patch>",
          true },
        // A value named twice (the last holds), values outside the range, unknown names.
        { "<Tonvane-DeridPatches><Patch name=\"Twice\">"
          "<Parameters " +
              wave + "=\"1\" Unknown=\"4\" " + tune + "=\"150\" " + wave + "=\"12x\" " + category +
              "=\"-9\"/></Patch></Tonvane-DeridPatches>",
          true },
        // A bank of patches; one without values is at the defaults.
        { "<Tonvane-DeridPatches><Patch name=\"B1\">" + values("2", "4") + "</Patch><Patch name=\"B2\"/>" +
              "<Patch name=\"B3\" version=\"0\">" + values("", "1") + "</Patch></Tonvane-DeridPatches>",
          true },
        // Other roots: a single-patch root holding two patches, a foreign set, no patches.
        { "<Tonvane-DeridPatches-Patch><Patch name=\"x\"/><Patch name=\"y\"/></Tonvane-DeridPatches-Patch>",
          true },
        { "<Tonvane-OtherPatches><Patch name=\"Z\"/></Tonvane-OtherPatches>", true },
        { "<Tonvane-DeridPatches/>", true },
        // Left to the general parser: BOM, a comment, other entities, XY slots, lower-case values tag.
        { "\xEF\xBB\xBF<Tonvane-DeridPatches><Patch name=\"Bom\">" + values("6", "2") +
              "</Patch></Tonvane-DeridPatches>",
          false },
        { "<Tonvane-DeridPatches><!-- c --><Patch name=\"&#65;&#x42;\">" + values("4", "5") +
              "</Patch></Tonvane-DeridPatches>",
          false },
        { "<Tonvane-DeridPatches><Patch name=\"Slots\">" + values("4", "6") +
              "<XY id_0=\"2\" min_0=\"0\" max_0=\"50\"/></Patch></Tonvane-DeridPatches>",
          false },
        { "<Tonvane-DeridPatches><Patch name=\"Lower\"><parameters " + wave +
              "=\"9\"/></Patch></Tonvane-DeridPatches>",
          false },
        { "not XML", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto utf8 = c.text.toStdString();
        juce::MemoryBlock bytes(utf8.data(), utf8.size());
        db::Patch_Xml xml;
        EXPECT_EQ(xml.read(utf8.data(), utf8.size()), c.plain);

        const auto a = plain.read_xml(bytes);
        const auto b = general.read_xml(db::Patch_Reader::parse(bytes).get());
        EXPECT_EQ(a.status, b.status);
        ASSERT_EQ(a.patches.size(), b.patches.size());
        for (size_t k = 0; k < a.patches.size(); ++k)
        {
            EXPECT_EQ(a.patches[k].name, b.patches[k].name);
            EXPECT_EQ(a.patches[k].id, b.patches[k].id);
            EXPECT_EQ(a.patches[k].offset, b.patches[k].offset);
            EXPECT_EQ(a.patches[k].category, b.patches[k].category);
            EXPECT_EQ(a.patches[k].genre, b.patches[k].genre);
        }
        // The last patch read leaves both patches with the same values.
        EXPECT_EQ(plain_patch.get_data().vals, general_patch.get_data().vals);
        EXPECT_EQ(plain_patch.get_data().text_vals, general_patch.get_data().text_vals);
        EXPECT_EQ(plain_patch.get_name(), general_patch.get_name());
    }
}

TEST(BrowserDBReader, PlainXmlIdsAreTheImageDigests)
{
    // Image: category 8, wave 5, name "Pad" padded with blanks, every other byte 0.
    Reader_Rig rig;
    db::Patch_Reader reader(*rig.set->get_temp_preset(0));
    const auto text = "<Tonvane-DeridPatches><Patch name=\"Pad\"><Parameters " + rig.f.wave->key_name +
                      "=\"5\" " + rig.f.category->key_name + "=\"8\"/></Patch></Tonvane-DeridPatches>";
    const auto utf8 = text.toStdString();
    const auto r = reader.read_xml(juce::MemoryBlock(utf8.data(), utf8.size()));
    ASSERT_EQ(r.patches.size(), 1u);
    EXPECT_EQ(r.patches[0].id, "48d052695157f6057c55a992c542c7b5517cb38fd1f25583be5d4d6b863735f2");
    EXPECT_EQ(r.patches[0].category, 8);
}
