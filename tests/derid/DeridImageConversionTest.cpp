// A patch to its 2,786-byte image and back: the fixed bytes, the parameter bytes worked out by
// hand, the tempo-sync and side-chain substitutions and the resolution after a decode.
#include "derid/DeridImageConversion.h"
#include "support/DeridTable.h"
#include "support/HexBytes.h"

#include <gtest/gtest.h>

#include <random>

using nep_tv::Derid::Image_Converter;
using nep_tv::Derid::Patch_Values;
using tonvane_test::Derid_Table;
using tonvane_test::hex_bytes;

namespace
{
std::vector<std::uint8_t> bytes_at(const std::vector<std::uint8_t>& image, int offset, int count)
{
    return { image.begin() + offset, image.begin() + offset + count };
}

struct Converter_Fixture
{
    explicit Converter_Fixture(bool os2 = true) : table(os2, true), converter(table.params)
    {
        converter.set_fixed_data();
    }

    Patch_Values patch() const { return Patch_Values::defaults(table.params); }

    Derid_Table table;
    Image_Converter converter;
};

bool is_text(const nep_midi::Parameter& p)
{
    return p.value_type == 6 || p.value_type == 19;
}
} // namespace

TEST(DeridImageConversion, FixedBytes)
{
    for (bool os2 : { true, false })
    {
        SCOPED_TRACE(os2);
        Converter_Fixture f(os2);
        auto patch = f.patch();
        patch.image.assign(2786, 0x55); // bytes no parameter covers stay as they were
        ASSERT_EQ(f.converter.to_sysex(patch),
                  (int) std::count_if(f.table.params.get_params().begin(), f.table.params.get_params().end(),
                                      [](auto& p) { return p->sysex_offset >= 0; }));
        ASSERT_EQ(patch.image.size(), 2786u);
        EXPECT_EQ(bytes_at(patch.image, 0, 2), hex_bytes(os2 ? "DC 00" : "9A 00"));
        EXPECT_EQ(bytes_at(patch.image, 470, 4), hex_bytes("7F 00 7F 00"));
        EXPECT_EQ(bytes_at(patch.image, 1762, 4), hex_bytes("45 54 43 44")); // "ETCD"
        EXPECT_EQ(bytes_at(patch.image, 2386, 10), hex_bytes("9C FF 9C FF 9C FF 9C FF 9C FF"));
        EXPECT_EQ(bytes_at(patch.image, 2412, 16),
                  hex_bytes("80 00 80 00 80 00 80 00 80 00 80 00 80 00 80 00"));
        EXPECT_EQ(patch.image[2456], 0x20);
        EXPECT_EQ(patch.image[2428], 0x55);
        EXPECT_EQ(patch.image[2785], os2 ? 0x55 : 0x55);
        EXPECT_TRUE(patch.image_built);
    }
}

TEST(DeridImageConversion, FixedRunsInOrder)
{
    Converter_Fixture f;
    const auto& runs = f.converter.get_fixed_data();
    const int offsets[] = { 0, 2412, 470, 2386, 1762, 2456 };
    const size_t lengths[] = { 2, 16, 4, 10, 4, 1 };
    ASSERT_EQ(runs.size(), 6u);
    for (size_t i = 0; i < runs.size(); ++i)
    {
        EXPECT_EQ(runs[i].selector, 0);
        EXPECT_EQ(runs[i].offset, offsets[i]);
        EXPECT_EQ(runs[i].bytes.size(), lengths[i]);
    }
}

TEST(DeridImageConversion, ParameterBytes)
{
    Converter_Fixture f;
    auto patch = f.patch();
    patch.set_text("/patch/name", "Glass Pad");
    patch.set_text("/m1/name", "Sweep");
    patch.set_val("/patch/category", 12);
    patch.set_val("/env1/attack", 64); // 512 in the image
    patch.set_val("/osc1/semi", -36);  // a word: DC 00
    patch.set_val("/osc1/cent", -50);  // two's complement word
    patch.set_val("/mod1/source", 1);  // "Env 1": its position
    patch.set_val("/m1/button", 100);  // one byte
    patch.set_val("/lfo1/step1", -512);
    patch.set_val("/lfo1/step2", 512);
    patch.set_val("/env1/trig1", 2); // "LFO 1": its position
    patch.set_val("/fx/pre/type", 7);
    patch.set_val("/m1t1/dest", 202);     // "CC 0": its position
    patch.set_val("/arp/stepoffset", 10); // its byte is a fixed byte
    f.converter.to_sysex(patch);

    const auto& image = patch.image;
    EXPECT_EQ(bytes_at(image, 5, 17), hex_bytes("47 6C 61 73 73 20 50 61 64 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(bytes_at(image, 1626, 17), hex_bytes("53 77 65 65 70 00 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(bytes_at(image, 1643, 6), hex_bytes("4D 61 63 72 6F 32")); // "Macro2", the default
    EXPECT_EQ(image[4], 0x0C);
    EXPECT_EQ(bytes_at(image, 474, 2), hex_bytes("00 02"));
    EXPECT_EQ(bytes_at(image, 80, 2), hex_bytes("DC 00"));
    EXPECT_EQ(bytes_at(image, 82, 2), hex_bytes("CE FF"));
    EXPECT_EQ(bytes_at(image, 898, 2), hex_bytes("01 00"));
    EXPECT_EQ(image[1618], 0x64);
    EXPECT_EQ(bytes_at(image, 636, 4), hex_bytes("00 00 00 04"));
    EXPECT_EQ(bytes_at(image, 2336, 2), hex_bytes("02 00"));
    EXPECT_EQ(bytes_at(image, 348, 2), hex_bytes("07 00"));
    EXPECT_EQ(bytes_at(image, 1218, 2), hex_bytes("CA 00"));
    EXPECT_EQ(image[2456], 0x20);
    // Defaults: sustain 1024, LFO rate 449, mixer oscillator 1 at full level, tempo 1200.
    EXPECT_EQ(bytes_at(image, 478, 2), hex_bytes("00 04"));
    EXPECT_EQ(bytes_at(image, 616, 2), hex_bytes("C1 01"));
    EXPECT_EQ(bytes_at(image, 24, 2), hex_bytes("B0 04"));

    Patch_Values back = f.patch();
    back.image = image;
    ASSERT_TRUE(f.converter.from_sysex(back));
    EXPECT_EQ(back.get_text("/patch/name"), "Glass Pad");
    EXPECT_EQ(back.get_text("/m1/name"), "Sweep");
    EXPECT_EQ(back.get_val("/osc1/semi"), -36);
    EXPECT_EQ(back.get_val("/osc1/cent"), -50);
    EXPECT_EQ(back.get_val("/arp/stepoffset"), 0); // the fixed 20 reads back as offset 0
}

TEST(DeridImageConversion, RoundTripKeepsEveryParameter)
{
    Converter_Fixture f;
    auto& params = f.table.params;
    std::mt19937 random(14);

    // The effect types decide what the FX blocks' five parameters mean.
    params.set_pre_post_fx_params(7, true, false, -1);
    params.set_pre_post_fx_params(4, false, false, -1);

    auto patch = f.patch();
    for (auto& p : params.get_params())
    {
        if (p->sysex_offset < 0 || is_text(*p))
            continue;
        const int v = std::uniform_int_distribution<int>(p->min, juce::jmax(p->min, p->max))(random);
        // A row with fewer image numbers than values (or a field too narrow for its numbers)
        // keeps the value its stored number stands for.
        using namespace nep_tv::Derid::image_codec;
        std::vector<std::uint8_t> scratch(2786, 0);
        write_number(*p, p->get_midi_val(v, true, true), scratch);
        patch.set_val(p->name, value_from_number(*p, read_number(*p, scratch)));
    }
    for (const char* name : { "/fx/pre/type", "/fx/post/type" })
        patch.set_val(name, juce::String(name).contains("pre") ? 7 : 4);
    for (int n = 1; n <= 5; ++n)
    {
        patch.set_val("/env" + juce::String(n) + "/bpmsync", 0);
        patch.set_val("/lfo" + juce::String(n) + "/bpmsync", 0);
    }
    patch.set_val("/fx/del/bpmsync", 0);
    for (int m = 1; m <= 8; ++m)
        for (int t = 1; t <= 8; ++t)
            patch.set_val("/m" + juce::String(m) + "t" + juce::String(t) + "/dest", 1 + (m * t) % 329);
    patch.set_val("/arp/stepoffset", 0);
    patch.set_text("/patch/name", "Round Trip 17 ch");
    for (int m = 1; m <= 8; ++m)
        patch.set_text("/m" + juce::String(m) + "/name", "Macro name " + juce::String(m));

    f.converter.to_sysex(patch);
    Patch_Values back = f.patch();
    back.image = patch.image;
    ASSERT_TRUE(f.converter.from_sysex(back));

    int compared = 0;
    for (auto& p : params.get_params())
    {
        if (p->sysex_offset < 0)
            continue;
        ++compared;
        if (is_text(*p))
            EXPECT_EQ(back.get_text(p->name), patch.get_text(p->name)) << p->name;
        else
            EXPECT_EQ(back.get_val(p->name), patch.get_val(p->name)) << p->name;
    }
    // Synth rows in the image, FX rows in the image and firmware-2 rows.
    EXPECT_EQ(compared, 1080 + 31 + 28);
    EXPECT_EQ(back.get_text("/patch/name"), "Round Trip 17 ch");
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(back.get_val("/mutant" + juce::String(n) + "/source2"),
                  back.get_val("/mutant" + juce::String(n) + "/source1"));
}

TEST(DeridImageConversion, TempoSyncWritesTheDivision)
{
    Converter_Fixture f;
    auto patch = f.patch();
    patch.set_val("/env1/bpmsync", 1);
    patch.set_val("/env1/attack", 64);
    patch.set_val("/env1/attacksync", 14);  // "1/4"
    patch.set_val("/env1/releasesync", 99); // not a division: the time stays
    patch.set_val("/env1/release", 128);
    patch.set_val("/lfo2/bpmsync", 1);
    patch.set_val("/lfo2/ratesync", 5);
    patch.set_val("/fx/del/bpmsync", 1);
    patch.set_val("/fx/del/timesync", 20);
    f.converter.to_sysex(patch);
    EXPECT_EQ(bytes_at(patch.image, 474, 2), hex_bytes("0E 00"));
    EXPECT_EQ(bytes_at(patch.image, 480, 2), hex_bytes("00 04"));
    EXPECT_EQ(bytes_at(patch.image, 654, 2), hex_bytes("05 00"));
    EXPECT_EQ(bytes_at(patch.image, 368, 2), hex_bytes("14 00"));

    // Decoding gives the sync rows the raw numbers found at the time offsets.
    Patch_Values back = f.patch();
    back.image = patch.image;
    f.converter.from_sysex(back);
    EXPECT_EQ(back.get_val("/env1/attacksync"), 14);
    EXPECT_EQ(back.get_val("/env1/releasesync"), 1024);
    EXPECT_EQ(back.get_val("/lfo2/ratesync"), 5);
    EXPECT_EQ(back.get_val("/fx/del/timesync"), 20);
    EXPECT_EQ(back.get_val("/env2/attacksync"), 0); // envelope 2 has no tempo sync
    EXPECT_EQ(f.converter.get_sync_table().env[0][0][Image_Converter::env_attack], 14);
}

TEST(DeridImageConversion, ResolutionReadsTheLastNumbersRecorded)
{
    Converter_Fixture f;
    auto first = f.patch();
    first.set_val("/env3/hold", 100); // 800 in the image
    f.converter.to_sysex(first);
    Patch_Values decoded = f.patch();
    decoded.image = first.image;
    f.converter.from_sysex(decoded);

    // A second patch with tempo sync on whose times were not read from an image.
    auto second = f.patch();
    second.set_val("/env3/bpmsync", 1);
    f.converter.from_sysex_part(second, 0);
    EXPECT_EQ(second.get_val("/env3/holdsync"), 800);
}

TEST(DeridImageConversion, MacroTargetsWithoutDestinationAreCleared)
{
    Converter_Fixture f;
    auto patch = f.patch();
    patch.set_val("/m2t3/dest", 0);
    patch.set_val("/m2t3/button", 300);
    patch.set_val("/m2t3/depth", -200);
    patch.set_val("/m2t4/dest", 5);
    patch.set_val("/m2t4/depth", -200);
    patch.set_val("/mutant3/source1", 9);
    f.converter.to_sysex(patch);
    Patch_Values back = f.patch();
    back.image = patch.image;
    f.converter.from_sysex(back);
    EXPECT_EQ(back.get_val("/m2t3/button"), 0);
    EXPECT_EQ(back.get_val("/m2t3/depth"), 0);
    EXPECT_EQ(back.get_val("/m2t4/depth"), -200);
    EXPECT_EQ(back.get_val("/mutant3/source2"), 9);
}

TEST(DeridImageConversion, SidechainTakesThePresetSlotOfACompressor)
{
    Converter_Fixture f;
    auto patch = f.patch();
    patch.set_val("/fx/post/type", 8);
    patch.set_val("/fx/post/preset", 6);
    patch.set_val("/fx/post/sc", 3);
    patch.set_val("/fx/pre/type", 1);
    patch.set_val("/fx/pre/preset", 6);
    patch.set_val("/fx/pre/sc", 3);
    f.converter.to_sysex(patch);
    EXPECT_EQ(bytes_at(patch.image, 398, 2), hex_bytes("03 00"));
    EXPECT_EQ(bytes_at(patch.image, 350, 2), hex_bytes("06 00"));

    Patch_Values back = f.patch();
    back.image = patch.image;
    f.converter.from_sysex(back);
    EXPECT_EQ(back.get_val("/fx/post/sc"), 3);
    EXPECT_EQ(back.get_val("/fx/pre/sc"), 0); // not in the image, and not a compressor
}

TEST(DeridImageConversion, DecodeRangesTheFxBlocksForTheImage)
{
    Converter_Fixture f;
    auto& params = f.table.params;
    auto patch = f.patch();
    patch.set_val("/fx/pre/type", 7); // EQ: param1 is "Lo Gain", -360..240 on 0..1024
    patch.set_val("/fx/pre/param1", 240);
    f.converter.to_sysex(patch);
    EXPECT_EQ(bytes_at(patch.image, 352, 2), hex_bytes("00 04"));
    // Encoding leaves the collection ranged as it was.
    EXPECT_EQ(params.get_param_("/fx/pre/param1")->max, 1024);
    EXPECT_EQ(params.get_param_("/fx/pre/param1")->suffix, "");

    Patch_Values back = f.patch();
    back.image = patch.image;
    f.converter.from_sysex(back);
    EXPECT_EQ(params.get_param_("/fx/pre/param1")->min, -360);
    EXPECT_EQ(back.get_val("/fx/pre/param1"), 240);
}

TEST(DeridImageConversion, LogExtras)
{
    Converter_Fixture f;
    auto& attack = *f.table.get("/env1/attack");
    EXPECT_EQ(f.converter.get_sysex_log_extra(attack, 14, 0), ", sync: 14 (1/4)");
    EXPECT_EQ(f.converter.get_sysex_log_extra(attack, 40, 0), ", sync: 40 (out of range)");
    EXPECT_EQ(f.converter.get_sysex_log_extra(*f.table.get("/env1/sustain"), 14, 0), "");
    auto patch = f.patch();
    patch.set_val("/env1/attacksync", 8);
    EXPECT_EQ(f.converter.get_sysex_out_log_extra(patch, attack), ", sync: 8 (1/16)");
}

TEST(DeridImageConversion, MissingValuesCountAsTempoSyncOn)
{
    Converter_Fixture f;
    Patch_Values empty;
    auto& attack = *f.table.get("/env1/attack");
    EXPECT_EQ(f.converter.process_param_set(empty, attack, 0, 321), 321);
    empty.values["/env1/attacksync"] = 3;
    EXPECT_EQ(f.converter.process_param_set(empty, attack, 0, 321), 3);
    empty.values["/env1/bpmsync"] = 0;
    EXPECT_EQ(f.converter.process_param_set(empty, attack, 0, 321), 321);
}

TEST(DeridImageConversion, ShortImagesAreRefused)
{
    Converter_Fixture f;
    auto patch = f.patch();
    patch.image.assign(100, 0);
    EXPECT_FALSE(f.converter.from_sysex(patch));
}

TEST(DeridImageConversion, Defaults)
{
    Converter_Fixture f;
    EXPECT_EQ(f.converter.get_default_val(*f.table.get("/env1/sustain"), 1), 1024);
    EXPECT_EQ(f.converter.get_default_val(*f.table.get("/osc1/wave1"), 1), 3);
    EXPECT_EQ(f.patch().get_text("/m4/name"), "Macro4");
    EXPECT_EQ(f.patch().get_val("/nothing"), Patch_Values::missing);
    EXPECT_EQ(f.patch().get_val0("/nothing"), 0);
}

TEST(DeridImageConversion, SlotNames)
{
    using nep_tv::Derid::get_preset_name;
    EXPECT_EQ(get_preset_name(0, false), "001");
    EXPECT_EQ(get_preset_name(127, false), "128");
    EXPECT_EQ(get_preset_name(128, false), "001");
    EXPECT_EQ(get_preset_name(0, true), "A001");
    EXPECT_EQ(get_preset_name(128, true), "B001");
    EXPECT_EQ(get_preset_name(1023, true), "H128");
    EXPECT_EQ(get_preset_name(130, true, "Bank "), "Bank 2-003");
}
