// The generic SysEx layer's image mapping: one value at an offset, the image to the live
// parameters and back, fixed runs, the unused-byte map, 7-bit unpacking and command messages.
#include "midi/sysex/SysexProcessor.h"
#include "support/TestSysexProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>

using tonvane_test::Sysex_Rig;
using Sysex_Patch_Rig = tonvane_test::Plain_Fields_Rig;
using Bytes = std::vector<juce::uint8>;

namespace
{
bool has_line(tonvane_test::Sysex_Recording_Engine& engine, const juce::String& start)
{
    const auto texts = engine.monitor_texts();
    return std::any_of(texts.begin(), texts.end(),
                       [&start](const juce::String& t) { return t.startsWith(start); });
}

} // namespace

TEST(SysexProcessor, RegistrationGivesTheLayerItsOwnImages)
{
    Sysex_Patch_Rig rig;
    auto& collection_image = rig.fixture.params.sysex_buffers.buffers.at(0);
    ASSERT_NE(rig.image().get_data(), nullptr);
    EXPECT_NE(rig.image().get_data(), collection_image.get_data());
    EXPECT_EQ(rig.image().order_map.size(), 5u);
    EXPECT_EQ(rig.image().offset_map.at(32), rig.cutoff);
    EXPECT_EQ(rig.sysex.get_sysex_info(-1, -1), &rig.image());
    EXPECT_EQ(rig.sysex.get_sysex_info(2, 0), nullptr); // not registered: no image, nothing thrown

    // A rebuild empties the maps but keeps the registered layout.
    rig.fixture.params.clear_parameters();
    EXPECT_TRUE(collection_image.order_map.empty());
    EXPECT_EQ(collection_image.size, 64);
}

TEST(SysexProcessor, ReadingOneValueAppliesListsAndLimits)
{
    Sysex_Patch_Rig rig;
    auto* data = rig.image().get_data();
    const juce::Array<int> none;

    data[50] = 200; // no parameter owns byte 50: an out-of-range value comes back unchanged
    EXPECT_EQ(rig.sysex.get_sysex_buf(1, 0, 50, 1, "x", nullptr, -1, -1, none, none, 0, 100, false, false),
              200);

    // A value found in the image list stands for the value list's entry, 0 past its end.
    data[51] = 30;
    const juce::Array<int> values{ 7, 8 };
    EXPECT_EQ(rig.sysex.get_sysex_buf(1, 0, 51, 1, "x", nullptr, -1, -1, values, { 10, 20, 30 }, -1, -1,
                                      false, false),
              0);
    EXPECT_EQ(
        rig.sysex.get_sysex_buf(1, 0, 51, 1, "x", nullptr, -1, -1, values, { 10, 30 }, -1, -1, false, false),
        8);

    // Owned by a parameter and out of range: no replacement, so unset and a monitor line.
    data[30] = 120;
    EXPECT_EQ(
        rig.sysex.get_sysex_buf(1, 0, 30, 1, "level", nullptr, -1, -1, none, none, 0, 100, false, false),
        nep_midi::Sysex_Processor::unset_value);
    EXPECT_TRUE(
        has_line(rig.engine, "get_sysex_buf: Invalid value: level, type: 1, val: 120, offset: 30, b1: 120"));
    // Raw reads skip lists and limits; without a maximum the 8-bit limit is 255.
    EXPECT_EQ(rig.sysex.get_sysex_buf(1, 0, 30, 1, "level", nullptr, -1, -1, none, none, 0, 100, true, false),
              120);
    EXPECT_EQ(
        rig.sysex.get_sysex_buf(1, 0, 30, 1, "level", nullptr, -1, -1, none, none, -1, -1, false, false),
        120);

    // Offsets -1 or past the image and unregistered images read as unset.
    EXPECT_EQ(rig.sysex.get_sysex_buf(1, 0, -1, 1, "x", nullptr, -1, -1, none, none, -1, -1, false, false),
              nep_midi::Sysex_Processor::unset_value);
    EXPECT_EQ(rig.sysex.get_sysex_buf(1, 0, 63, 2, "x", nullptr, -1, -1, none, none, -1, -1, false, false),
              nep_midi::Sysex_Processor::unset_value);
    EXPECT_EQ(rig.sysex.get_sysex_buf(3, 0, 1, 1, "x", nullptr, -1, -1, none, none, -1, -1, false, false),
              nep_midi::Sysex_Processor::unset_value);
    EXPECT_FALSE(rig.sysex.set_sysex_buf(1, 0, 64, 1, 1, "x", nullptr, -1, -1, none, none));
    EXPECT_FALSE(rig.sysex.set_sysex_buf(3, 0, 1, 1, 1, "x", nullptr, -1, -1, none, none));

    // A plain byte field is bounded by 255 in an 8-bit image, by 127 in a 7-bit one.
    const struct
    {
        bool eight_bit;
        int number;
        juce::uint8 byte;
    } bounds[] = { { true, 300, 0xff }, { true, -4, 0x00 }, { false, 200, 0x7f }, { false, 100, 0x64 } };
    for (const auto& b : bounds)
    {
        rig.sysex.eight_bit = b.eight_bit;
        EXPECT_TRUE(rig.sysex.set_sysex_buf(1, 0, 52, 1, b.number, "x", nullptr, -1, -1, none, none));
        EXPECT_EQ(data[52], b.byte) << b.number;
    }
}

TEST(SysexProcessor, ImageToLiveParametersAndBack)
{
    Sysex_Patch_Rig rig;
    tonvane_test::Recording_Sysex_Listener listener;
    rig.sysex.add_listener(&listener);

    // Bytes worked out by hand: level 100, cutoff 300 (01 2C), mode 5 in bits 4..6 of 0x8F
    // (0xDF), the text "Warm" and the name "Glass".
    Bytes image(64, 0);
    image[30] = 100;
    image[32] = 0x01;
    image[33] = 0x2c;
    image[34] = 0xdf;
    std::copy_n("Warm", 4, image.begin() + 40);
    std::copy_n("Glass", 5, image.begin() + 5);

    const int changed = rig.sysex.load_sysex_buffer_to_gui(&rig.fixture.params, 0, image.data(), false, false,
                                                           false, false, (int) image.size());
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(rig.level->val.load(), 100);
    EXPECT_EQ(rig.cutoff->val.load(), 300);
    EXPECT_EQ(rig.mode->val.load(), 5);
    EXPECT_EQ(rig.text->text_val.get(), "Warm");
    EXPECT_EQ(rig.name->text_val.get(), "Glass");
    EXPECT_EQ(listener.names, std::vector<juce::String>{ "Glass" });
    // The image keeps the last loaded state.
    EXPECT_EQ(Bytes(rig.image().get_data(), rig.image().get_data() + 64), image);

    // Back: the layer's own image is cleared and rebuilt from the values, the name padded with
    // blanks; the mode's other bits are not part of any parameter and come back as zero.
    rig.level->set_val(101);
    rig.text->set_val(juce::String("Cold"), false);
    const int written =
        rig.sysex.store_sysex_buffer_from_gui(&rig.fixture.params, 0, nullptr, false, false, false);
    EXPECT_EQ(written, 4); // level, cutoff, mode and the text
    Bytes expected(64, 0);
    expected[30] = 101;
    expected[32] = 0x01;
    expected[33] = 0x2c;
    expected[34] = 0x50;
    std::copy_n("Cold", 4, expected.begin() + 40);
    std::copy_n("Glass            ", 17, expected.begin() + 5);
    EXPECT_EQ(Bytes(rig.image().get_data(), rig.image().get_data() + 64), expected);
    rig.sysex.remove_listener(&listener);
}

TEST(SysexProcessor, ShortSourceReadsAsZeros)
{
    Sysex_Patch_Rig rig;
    rig.level->set_val(9);
    const Bytes image(31, 0x07); // ends at byte 30
    rig.sysex.load_sysex_buffer_to_gui(&rig.fixture.params, 0, image.data(), false, false, false, false,
                                       (int) image.size());
    EXPECT_EQ(rig.level->val.load(), 7);
    EXPECT_EQ(rig.cutoff->val.load(), 0);
    EXPECT_EQ(rig.image().get_data()[31], 0);
}

TEST(SysexProcessor, NothingMapsWithoutACurrentPartOrImage)
{
    Sysex_Patch_Rig rig;
    rig.fixture.params.get_engine_state().current_instance = -1;
    EXPECT_EQ(rig.sysex.store_sysex_buffer_from_gui(&rig.fixture.params, 0, nullptr, false, false, false), 0);
    rig.fixture.params.get_engine_state().current_instance = 3; // no image of key 3
    EXPECT_EQ(rig.sysex.load_sysex_buffer_to_gui(&rig.fixture.params, 0, nullptr, false, false, false, false),
              0);
}

TEST(SysexProcessor, ChangedOnlyWritesDifferingValuesAndFixedRuns)
{
    Sysex_Patch_Rig rig;
    rig.level->patch_val = 10;
    rig.level->set_val(12);
    rig.cutoff->patch_val = 0;
    rig.cutoff->val = 0;
    rig.sysex.fixed_runs.push_back({ 0, 0, 2, { 0x12, 0x34 } });
    rig.sysex.fixed_runs.push_back({ 1, 2, 2, {} });                // kept runs are not written
    rig.image().fixed_data.push_back({ 0, 62, 4, { 1, 2, 3, 4 } }); // clipped at the image end

    Bytes target(64, 0xee);
    const int written = rig.sysex.store_sysex_buffer_from_gui(&rig.fixture.params, 0, target.data(), false,
                                                              true, false, (int) target.size());
    EXPECT_EQ(written, 1);
    EXPECT_EQ(target[30], 12);
    EXPECT_EQ(target[32], 0xee); // unchanged cutoff left alone
    EXPECT_EQ(target[0], 0x12);
    EXPECT_EQ(target[1], 0x34);
    EXPECT_EQ(target[2], 0xee);
    EXPECT_EQ(target[62], 1);
    EXPECT_EQ(target[63], 2);
    EXPECT_FALSE(rig.level->dirty.load());
}

TEST(SysexProcessor, UnusedMapMarksCoveredBytes)
{
    Sysex_Patch_Rig rig;
    rig.sysex.fixed_runs.push_back({ 0, 0, 2, { 0, 0 } });
    rig.sysex.create_unused_map();
    const auto* map = rig.image().unused_map.get();
    ASSERT_NE(map, nullptr);
    Bytes expected(64, 0);
    for (int i : { 0, 1, 30, 32, 33, 34 })
        expected[(size_t) i] = 1;
    for (int i = 5; i < 22; ++i) // the name field
        expected[(size_t) i] = 1;
    for (int i = 40; i < 48; ++i) // the text
        expected[(size_t) i] = 1;
    EXPECT_EQ(Bytes(map, map + 64), expected);
}

TEST(SysexProcessor, SevenBitUnpacking)
{
    tonvane_test::Sysex_Recording_Engine engine;
    tonvane_test::Test_Sysex_Processor sysex(&engine);
    // Six leading bytes, then groups of a header with the top bits and up to seven data bytes.
    const Bytes packed{ 0xf0, 1,    2,    3, 4, 5,       // copied
                        0x7f, 1,    2,    3, 4, 5, 6, 7, // a full group, every top bit set
                        0x01, 0x10, 0x20,                // header bit 0 belongs to the first byte
                        0xf7 };                          // after the packed end: copied
    const int packed_end = (int) packed.size() - 1;
    EXPECT_EQ(sysex.convert_7bit_to_8bit(packed.data(), packed_end, (int) packed.size()),
              (Bytes{ 0xf0, 1, 2, 3, 4, 5, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x90, 0x20, 0xf7 }));

    // A last group of one byte gives nothing.
    const Bytes lone{ 0, 0, 0, 0, 0, 0, 0x02 };
    EXPECT_EQ(sysex.convert_7bit_to_8bit(lone.data(), 7, 7), Bytes(6, 0));

    // Most significant first: header bit 6 belongs to the first data byte.
    sysex.lsb_first = false;
    const Bytes msb{ 0, 0, 0, 0, 0, 0, 0x01, 0x10, 0x20 };
    EXPECT_EQ(sysex.convert_7bit_to_8bit(msb.data(), 9, 9), (Bytes{ 0, 0, 0, 0, 0, 0, 0x10, 0x20 }));
    const Bytes msb_top{ 0, 0, 0, 0, 0, 0, 0x40, 0x10, 0x20 };
    EXPECT_EQ(sysex.convert_7bit_to_8bit(msb_top.data(), 9, 9), (Bytes{ 0, 0, 0, 0, 0, 0, 0x90, 0x20 }));

    // A packed end past the data is held to it; short data is copied as it is.
    EXPECT_EQ(sysex.convert_7bit_to_8bit(packed.data(), 100, 4), (Bytes{ 0xf0, 1, 2, 3 }));
    EXPECT_TRUE(sysex.convert_7bit_to_8bit(nullptr, 0, 0).empty());
}

TEST(SysexProcessor, CommandMessagesAndCompletion)
{
    tonvane_test::Sysex_Recording_Engine engine;
    tonvane_test::Test_Sysex_Processor sysex(&engine);
    EXPECT_EQ(sysex.get_sysex_cmd_msg({ 0xf0, 0x01, 0x02 }, true, true), (Bytes{ 0xf0, 0x01, 0x02, 0xf7 }));
    EXPECT_EQ(sysex.get_sysex_cmd_msg({ 0xf0, 0x01, 0xf7 }, true, true), (Bytes{ 0xf0, 0x01, 0xf7 }));
    EXPECT_EQ(sysex.get_sysex_cmd_msg({ 0x01 }, true, false), (Bytes{ 0x01 }));

    const Bytes message{ 0xf0, 0x7e, 0xf7 };
    EXPECT_TRUE(sysex.send_sysex_msg(message.data(), 3));
    ASSERT_EQ(engine.sent.size(), 1u);
    EXPECT_EQ(engine.sent[0].port, 0);
    EXPECT_EQ(engine.sent[0].bytes, message);

    sysex.pending = 3;
    sysex.operation_completed(4);
    EXPECT_EQ(sysex.pending.load(), 3);
    sysex.operation_completed(1);
    EXPECT_EQ(sysex.pending.load(), 0);
}
