// The generic conversion between a patch's values and its image: bytes worked out by hand, the
// fixed and kept runs, and what is skipped.
#include "midi/patches/Preset.h"
#include "midi/sysex/SysexProcessor.h"
#include "support/TestSysexProcessor.h"

#include <gtest/gtest.h>

using Bytes = std::vector<juce::uint8>;

namespace
{
/** A patch on the 64-byte image of the plain fields. */
struct Patch_Rig : tonvane_test::Plain_Fields_Rig
{
    Patch_Rig()
    {
        patch = std::make_unique<nep_midi::Preset>(&engine, 0, "Glass", "Test");
        patch->get_sysex_buf().set_payload(0, 1, 0, 0, 64, 5, 17, -1, {}, {}, {}, {}, {});
    }

    Bytes bytes() const
    {
        const auto* d = patch->get_sysex_buf().get_data();
        return { d, d + 64 };
    }

    std::unique_ptr<nep_midi::Preset> patch;
};
} // namespace

TEST(SysexProcessorPatch, PatchToImageAndBack)
{
    Patch_Rig rig;
    auto& patch = *rig.patch;
    patch.set_val("/amp/level", 100, true);
    patch.set_val("/filter/cutoff", 300, true);
    patch.set_val("/filter/mode", 5, true);
    patch.set_val("/patch/note", "Warm", true);
    patch.get_fixed_sysex_data().push_back({ 60, { 0xAB } });
    rig.sysex.fixed_runs.push_back({ 0, 0, 2, { 0x12, 0x34 } });
    rig.sysex.fixed_runs.push_back({ 1, 2, 2, {} }); // kept from a received image, not written
    rig.level->sysex_trace = true;
    std::fill_n(patch.get_sysex_buf().get_data(), 64, 0xee); // cleared first

    EXPECT_EQ(rig.sysex.set_sysex_from_preset(patch, patch.get_sysex_buf(), 1, false), 4);
    Bytes expected(64, 0);
    expected[0] = 0x12;
    expected[1] = 0x34;
    const char* name = "Glass";
    for (int i = 0; i < 17; ++i) // padded with the pad byte, a blank by default
        expected[(size_t) (5 + i)] = i < 5 ? (juce::uint8) name[i] : 0x20;
    expected[30] = 0x64;
    expected[32] = 0x01;
    expected[33] = 0x2C;
    expected[34] = 0x50; // 5 in bits 4..6
    for (int i = 0; i < 4; ++i)
        expected[(size_t) (40 + i)] = (juce::uint8) "Warm"[i];
    expected[60] = 0xAB;
    EXPECT_EQ(rig.bytes(), expected);
    const auto lines = rig.engine.monitor_texts();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "outgoing sysex: /amp/level, val: 100, out: 100, offset: 30"),
        lines.end());

    // Back into a patch that held other values: every image value, the name and the kept run.
    nep_midi::Preset back(&rig.engine, 1, "Other", "Test");
    back.get_sysex_buf() = patch.get_sysex_buf();
    back.get_sysex_buf().get_data()[2] = 0x77;
    back.set_val("/amp/level", 3, true);
    EXPECT_EQ(rig.sysex.set_preset_from_sysex(back, back.get_sysex_buf(), 1, false), 4);
    EXPECT_EQ(back.get_val("/amp/level", -1, {}), 100);
    EXPECT_EQ(back.get_val("/filter/cutoff", -1, {}), 300);
    EXPECT_EQ(back.get_val("/filter/mode", -1, {}), 5);
    EXPECT_EQ(back.get_data().text_vals["/patch/note"], "Warm");
    EXPECT_EQ(back.get_name(), "Glass");
    ASSERT_EQ(back.get_fixed_sysex_data().size(), 1u);
    EXPECT_EQ(back.get_fixed_sysex_data()[0].start, 2);
    EXPECT_EQ(back.get_fixed_sysex_data()[0].data, Bytes({ 0x77, 0x00 }));
}

TEST(SysexProcessorPatch, UnreadableNumbersAreSkippedAndMissingValuesWriteTheDefault)
{
    Patch_Rig rig;
    auto& patch = *rig.patch;
    rig.cutoff->def_val = 513;
    rig.sysex.keep_uncovered_bytes = true;
    std::fill_n(patch.get_sysex_buf().get_data(), 64, 0xee);
    rig.sysex.set_sysex_from_preset(patch, patch.get_sysex_buf(), 1, false);
    EXPECT_EQ(rig.bytes()[32], 0x02); // 513 = 02 01
    EXPECT_EQ(rig.bytes()[33], 0x01);
    EXPECT_EQ(rig.bytes()[50], 0xee); // kept: no parameter covers it

    // A cutoff above its image range cannot be read: the patch keeps its value.
    rig.cutoff->sysex_max = 1000;
    patch.get_sysex_buf().get_data()[32] = 0x7F;
    patch.set_val("/filter/cutoff", 9, true);
    rig.sysex.set_preset_from_sysex(patch, patch.get_sysex_buf(), 1, false);
    EXPECT_EQ(patch.get_val("/filter/cutoff", -1, {}), 9);
}

TEST(SysexProcessorPatch, NothingIsConvertedWithoutAPartOrParameters)
{
    Patch_Rig rig;
    auto& patch = *rig.patch;
    patch.set_val("/amp/level", 100, true);
    std::fill_n(patch.get_sysex_buf().get_data(), 64, 0xee);
    EXPECT_EQ(rig.sysex.set_sysex_from_preset(patch, patch.get_sysex_buf(), -1, false), 0);
    EXPECT_EQ(rig.bytes(), Bytes(64, 0));
    EXPECT_EQ(rig.sysex.set_preset_from_sysex(patch, patch.get_sysex_buf(), -1, false), 0);
    EXPECT_EQ(rig.sysex.set_sysex_from_preset(patch, patch.get_sysex_buf(), 2, false), -1);

    rig.image().order_map.clear();
    EXPECT_EQ(rig.sysex.set_preset_from_sysex(patch, patch.get_sysex_buf(), 1, false), -1);
    EXPECT_EQ(patch.get_val("/amp/level", -1, {}), 100);
}

TEST(SysexProcessorPatch, AShorterImageIsWrittenOnlyWithinItsBytes)
{
    // A 32-byte image of the 64-byte layout: the level (byte 30) and the name fit; the cutoff
    // and the mode lie past its end and are not written (the text row counts, as it always
    // does, and writes only what lies inside).
    Patch_Rig rig;
    auto& patch = *rig.patch;
    patch.get_sysex_buf().set_payload(0, 1, 0, 0, 32, 5, 17, -1, {}, {}, {}, {}, {});
    patch.set_val("/amp/level", 100, true);
    patch.set_val("/filter/cutoff", 300, true);
    patch.set_val("/filter/mode", 5, true);
    EXPECT_EQ(rig.sysex.set_sysex_from_preset(patch, patch.get_sysex_buf(), 1, false), 2); // level, text
    const auto* d = patch.get_sysex_buf().get_data();
    EXPECT_EQ(d[30], 0x64);
    EXPECT_EQ(d[5], 'G');
}
