// The patch image registration and the 16-bit word converters of the oscillator semitone rows.
// Expected bytes are worked out by hand from the converter rules.
#include "derid/DeridPatchImage.h"
#include "support/DeridTable.h"
#include "support/Printers.h"
#include "support/TestSysexProcessor.h"

#include <gtest/gtest.h>

#include <array>

namespace image = nep_tv::Derid::patch_image;

// The low byte is the value modulo 256, so -12 is stored as f4. The high byte is not a sign
// extension: in these cases the values up to 128, negative ones included, give 00, while 129 and
// 255 give ff.
TEST(DeridPatchImage, WriterBytes)
{
    struct
    {
        int value;
        uint8_t low, high;
    } cases[] = {
        { 0, 0x00, 0x00 },   { 36, 0x24, 0x00 },  { -12, 0xf4, 0x00 },
        { -36, 0xdc, 0x00 }, { -1, 0xff, 0x00 },  { -255, 0x01, 0x00 },
        { 128, 0x80, 0x00 }, { 129, 0x81, 0xff }, { 255, 0xff, 0xff },
    };
    for (auto& c : cases)
    {
        // The writer gets offset 1 inside a filled buffer, so the 0xaa on either side shows that
        // exactly two bytes change. No case expects 0xaa, so an unwritten byte cannot pass.
        std::array<uint8_t, 4> bytes{ 0xaa, 0xaa, 0xaa, 0xaa };
        image::write_semitone_word(c.value, bytes.data(), 1);
        EXPECT_EQ(bytes[0], 0xaa) << c.value;
        EXPECT_EQ(bytes[1], c.low) << c.value;
        EXPECT_EQ(bytes[2], c.high) << c.value;
        EXPECT_EQ(bytes[3], 0xaa) << c.value;
    }
}

// The reader joins the bytes low first and subtracts 65536 from large words. The cases place the
// switch between 0x3fff, which stays 16383, and 0x4000, which becomes 16384 - 65536 = -49152. The
// bytes f4 00, which the writer makes of -12, read as 244, so the sign is not restored at this
// step.
TEST(DeridPatchImage, ReaderWords)
{
    struct
    {
        uint8_t low, high;
        int word;
    } cases[] = {
        { 0x81, 0xff, -127 },   { 0x7f, 0x00, 127 },   { 0xf4, 0x00, 244 },
        { 0x00, 0x40, -49152 }, { 0xff, 0x3f, 16383 }, { 0xdc, 0xff, -36 },
    };
    for (auto& c : cases)
    {
        const uint8_t bytes[] = { 0x00, c.low, c.high };
        EXPECT_EQ(image::read_semitone_word(bytes, 1), c.word) << int(c.low) << " " << int(c.high);
    }
}

TEST(DeridPatchImage, SemitoneRowsCarryTheConverters)
{
    tonvane_test::Derid_Table table;
    int with_hooks = 0;
    for (auto& p : table.params.get_params())
        if (p->sysex_write_hook || p->sysex_read_hook)
        {
            // A row with either hook counts, and the check below then demands both, so a row that
            // can be written but not read fails here.
            ++with_hooks;
            EXPECT_TRUE(p->path.endsWith("/semi")) << p->path;
            EXPECT_TRUE(p->sysex_write_hook && p->sysex_read_hook) << p->path;
        }
    // The exact count also keeps the loop from passing when no row has hooks.
    EXPECT_EQ(with_hooks, 3);

    // Oscillator 1's semitones at image bytes 80 and 81, oscillator 3's at 134 and 135.
    struct
    {
        const char* name;
        int value;
        int offset;
        uint8_t low;
    } cases[] = { { "/osc1/semi", -12, 80, 0xf4 },
                  { "/osc1/semi", 36, 80, 0x24 },
                  { "/osc3/semi", -36, 134, 0xdc } };
    for (auto& c : cases)
    {
        auto* row = table.get(c.name);
        ASSERT_NE(row, nullptr);
        // A fill other than 00 and the expected low bytes makes it visible that both bytes were
        // written and that the neighbours were left alone.
        std::vector<uint8_t> data((size_t) image::size, 0x55);
        // get_midi_val and get_val_from_midi form the outer pair and the hooks the inner one, so
        // the way back has to undo the two steps in reverse order.
        const int number = row->get_midi_val(c.value, true, true);
        row->sysex_write_hook(*row, number, data.data());
        EXPECT_EQ(data[(size_t) c.offset], c.low) << c.name << " " << c.value;
        EXPECT_EQ(data[(size_t) c.offset + 1], 0x00) << c.name << " " << c.value;
        EXPECT_EQ(data[(size_t) c.offset - 1], 0x55);
        EXPECT_EQ(data[(size_t) c.offset + 2], 0x55);
        EXPECT_EQ(row->get_val_from_midi(row->sysex_read_hook(*row, data.data()), true), c.value);
    }
}

TEST(DeridPatchImage, EverySemitoneValueRoundTrips)
{
    tonvane_test::Derid_Table table;
    auto* row = table.get("/osc2/semi");
    ASSERT_NE(row, nullptr);
    // Pinned because the check in the loop names byte 109, the high byte of this row, as a
    // literal.
    ASSERT_EQ(row->sysex_offset, 108);
    for (int v = row->min; v <= row->max; ++v)
    {
        std::vector<uint8_t> data((size_t) image::size, 0);
        row->sysex_write_hook(*row, row->get_midi_val(v, true, true), data.data());
        EXPECT_EQ(data[109], 0x00) << v;
        EXPECT_EQ(row->get_val_from_midi(row->sysex_read_hook(*row, data.data()), true), v);
    }
}

TEST(DeridPatchImage, RegisteredBeforeTheRows)
{
    tonvane_test::Derid_Table table;
    EXPECT_STREQ(image::name, "Patch");
    EXPECT_EQ(image::size, 2786);
    EXPECT_EQ(image::name_offset, 5);
    EXPECT_EQ(image::name_length, 17);
    auto* maps = table.params.get_image_maps(image::key);
    ASSERT_NE(maps, nullptr);
    // The registered layout: 2786 zero bytes of part 1, instance 0, the name at byte 5.
    EXPECT_EQ(maps->size, 2786);
    EXPECT_EQ(maps->part, 1);
    EXPECT_EQ(maps->instance, 0);
    EXPECT_EQ(maps->payload_offset, 0);
    EXPECT_EQ(maps->name_offset, 5);
    EXPECT_EQ(maps->name_len, 17);
    EXPECT_EQ(maps->tail, -1);
    ASSERT_NE(maps->get_data(), nullptr);
    EXPECT_EQ(maps->get_data()[2785], 0);
    EXPECT_EQ(maps->get_name(), "");
    // The rows of the image are filed under their offsets; the performance rows are not.
    auto* name = table.get("/patch/name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(maps->offset_map.at(5), name);
    EXPECT_EQ(maps->name_map.count("/custom/1"), 0u);
    EXPECT_EQ(maps->name_map.count("/filter1/type"), 1u);
}

TEST(DeridPatchImage, LiveValuesThroughTheImageAndBack)
{
    // Every row of the image, set to a value inside its range, goes into a fresh image and
    // comes back unchanged after the rows were moved elsewhere. Rows with an image value list
    // are covered by the patch conversion tests.
    tonvane_test::Derid_Table table;
    tonvane_test::Sysex_Recording_Engine engine;
    engine.set_parameters(&table.params, &table.params);
    tonvane_test::Test_Sysex_Processor sysex(&engine);
    sysex.copy_registration(table.params);
    ASSERT_NE(sysex.get_sysex_info(1, 0), nullptr);

    std::vector<nep_midi::Parameter*> rows;
    for (auto& p : table.params.get_params())
        if (p->part == 1 && p->instance == 0 && p->sysex_offset >= 0 && p->entry_id != -1 &&
            p->value_type != nep_midi::Value_Type::patch_name && p->value_type != nep_midi::Value_Type::text &&
            !p->sysex_read_hook && p->sysex_vals.isEmpty())
            rows.push_back(p.get());
    // Guards against a filter that leaves too few rows, since the loops below would pass on an
    // empty list.
    ASSERT_GT(rows.size(), 100u);

    // A range of 0 to 127 gives 1, away from both ends; a range holding a single value keeps its
    // minimum, as min + 1 would lie outside it.
    for (auto* p : rows)
        p->val = p->max > p->min ? p->min + 1 : p->min;
    sysex.store_sysex_buffer_from_gui(&table.params, 0, nullptr, false, false, false);
    std::vector<int> stored;
    for (auto* p : rows)
    {
        // The value is noted and the row moved to its maximum after the store, so the load has to
        // bring the value back from the image.
        stored.push_back(p->val.load());
        p->val = p->max;
    }
    sysex.load_sysex_buffer_to_gui(&table.params, 0, nullptr, false, false, false, false);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->val.load(), stored[i])
            << rows[i]->path << " type " << rows[i]->value_type << " @" << rows[i]->sysex_offset;
}
