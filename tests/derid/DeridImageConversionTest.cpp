// A Vurarazevi patch to its 2,786-byte image and back: the fixed bytes, the parameter bytes
// worked out by hand, the tempo-sync and side-chain substitutions and the resolution after a
// decode.
#include "derid/DeridImageConversion.h"
#include "derid/DeridParameters.h"
#include "midi/params/Parameter.h"
#include "support/DeridPatchRig.h"
#include "support/HexBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using nep_tv::Derid::Sync_Table;
using tonvane_test::Derid_Patch_Rig;
using tonvane_test::hex_bytes;

namespace
{
// Copies the bytes out, so a result stays valid when the patch is encoded again. The caller keeps
// offset + count within the 2,786 bytes of the image.
std::vector<std::uint8_t> bytes_at(const nep_midi::Preset& patch, int offset, int count)
{
    const auto* d = patch.get_sysex_buf().get_data();
    return { d + offset, d + offset + count };
}

bool is_text(const nep_midi::Parameter& p)
{
    return p.value_type == nep_midi::Value_Type::patch_name || p.value_type == nep_midi::Value_Type::text;
}

// A negative offset marks a row with no place in the image. The round trip skips such rows, as
// their values could not come back from one.
bool in_image(const nep_midi::Parameter& p)
{
    return p.part == 1 && p.instance == 0 && p.sysex_offset >= 0;
}

/** Decodes `from`'s image into a fresh patch. */
std::unique_ptr<nep_tv::Derid::Preset> decoded(Derid_Patch_Rig& rig, const nep_midi::Preset& from)
{
    // The different name means that finding the original one afterwards proves it came out of the
    // image.
    auto back = rig.make_patch(0, "Other");
    std::copy_n(from.get_sysex_buf().get_data(), 2786, back->get_sysex_buf().get_data());
    back->from_sysex(true, false, -1);
    return back;
}

/** A patch whose pre-FX block has no effect type (its first value 240), made after the decode
    of an EQ patch left the collection's pre-FX rows ranged for the EQ. */
std::unique_ptr<nep_tv::Derid::Preset> plain_after_an_eq(Derid_Patch_Rig& rig)
{
    auto eq = rig.make_patch(0, "EQ");
    eq->set_val("/fx/pre/type", 7, true);
    eq->set_val("/fx/pre/param1", 240, true);
    eq->to_sysex(false, false);
    // Called for its side effect alone: decoding leaves the shared pre-FX rows at -360..240. The
    // returned patch is dropped.
    decoded(rig, *eq);
    auto plain = rig.make_patch(1, "Plain");
    plain->set_val("/fx/pre/type", 0, true);
    plain->set_val("/fx/pre/param1", 240, true);
    return plain;
}
} // namespace

TEST(DeridImageConversion, FixedBytesAndTheImageKind)
{
    for (bool os2 : { true, false })
    {
        SCOPED_TRACE(os2);
        Derid_Patch_Rig rig(os2);
        auto patch = rig.make_patch();
        ASSERT_EQ(patch->get_sysex_buf().size, 2786);
        std::fill_n(patch->get_sysex_buf().get_data(), 2786, 0x55); // bytes no parameter covers stay
        patch->set_val("/arp/stepoffset", 10, true);                // its byte is a fixed byte
        ASSERT_GT(patch->to_sysex(false, false), 0);
        EXPECT_EQ(bytes_at(*patch, 0, 2), hex_bytes(os2 ? "DC 00" : "9A 00"));
        EXPECT_EQ(bytes_at(*patch, 470, 4), hex_bytes("7F 00 7F 00"));
        EXPECT_EQ(bytes_at(*patch, 1762, 4), hex_bytes("45 54 43 44")); // "ETCD"
        EXPECT_EQ(bytes_at(*patch, 2386, 10), hex_bytes("9C FF 9C FF 9C FF 9C FF 9C FF"));
        EXPECT_EQ(bytes_at(*patch, 2412, 16), hex_bytes("80 00 80 00 80 00 80 00 80 00 80 00 80 00 80 00"));
        EXPECT_EQ(bytes_at(*patch, 2456, 1), hex_bytes("20"));
        // The run at 2412 is 16 bytes long and so ends at 2427; the filler still standing at 2428
        // shows that it goes no further.
        EXPECT_EQ(bytes_at(*patch, 2428, 1), hex_bytes("55"));
        // The name field: "Init" and zero bytes.
        EXPECT_EQ(bytes_at(*patch, 5, 17), hex_bytes("49 6E 69 74 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    }
}

TEST(DeridImageConversion, FixedRunsInOrder)
{
    Derid_Patch_Rig rig;
    // A reference to the converter's own list, so the size checked at the end is that of the
    // rebuilt one.
    const auto& runs = rig.sysex().fixed_runs;
    const int offsets[] = { 0, 2412, 470, 2386, 1762, 2456 };
    const int lengths[] = { 2, 16, 4, 10, 4, 1 };
    ASSERT_EQ(runs.size(), 6u);
    for (size_t i = 0; i < runs.size(); ++i)
    {
        EXPECT_EQ(runs[i].mode, 0);
        EXPECT_EQ(runs[i].offset, offsets[i]);
        EXPECT_EQ(runs[i].length, lengths[i]);
        EXPECT_EQ((int) runs[i].bytes.size(), lengths[i]);
    }
    // A second call rebuilds rather than appends.
    rig.sysex().set_fixed_data();
    EXPECT_EQ(runs.size(), 6u);
}

// Image words are stored low byte first, and values are converted in several ways. The attack is
// multiplied by 8: 64 becomes 512, 00 02. LFO steps are shifted, so that -512..512 lies on
// 0..1024. List choices are stored as positions: 202 is CA 00.
TEST(DeridImageConversion, ParameterBytes)
{
    Derid_Patch_Rig rig;
    auto patch = rig.make_patch(0, "Glass Pad");
    patch->set_val("/m1/name", "Sweep", true);
    patch->set_val("/patch/category", 12, true);
    patch->set_val("/env1/attack", 64, true); // 512 in the image
    patch->set_val("/osc1/semi", -36, true);  // a word: DC 00
    patch->set_val("/osc1/cent", -50, true);  // two's complement word
    patch->set_val("/mod1/source", 1, true);  // "Env 1": its position
    patch->set_val("/m1/button", 100, true);  // one byte
    patch->set_val("/lfo1/step1", -512, true);
    patch->set_val("/lfo1/step2", 512, true);
    patch->set_val("/env1/trig1", 2, true); // "LFO 1": its position
    patch->set_val("/fx/pre/type", 7, true);
    patch->set_val("/m1t1/dest", 202, true); // "CC 0": its position
    patch->to_sysex(false, false);

    // Names fill a field of 17 bytes padded with zeros: nine characters here, then eight zeros.
    // The second macro name therefore starts at 1626 + 17 = 1643.
    EXPECT_EQ(bytes_at(*patch, 5, 17), hex_bytes("47 6C 61 73 73 20 50 61 64 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(bytes_at(*patch, 1626, 17), hex_bytes("53 77 65 65 70 00 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(bytes_at(*patch, 1643, 6), hex_bytes("4D 61 63 72 6F 32")); // "Macro2", the default
    EXPECT_EQ(bytes_at(*patch, 4, 1), hex_bytes("0C"));
    EXPECT_EQ(bytes_at(*patch, 474, 2), hex_bytes("00 02"));
    // The two negative values are held differently. The semitones wrap within the low byte, 256 -
    // 36 = 220 = DC with a zero high byte, while the cents take the whole word, 65536 - 50 = FFCE.
    EXPECT_EQ(bytes_at(*patch, 80, 2), hex_bytes("DC 00"));
    EXPECT_EQ(bytes_at(*patch, 82, 2), hex_bytes("CE FF"));
    EXPECT_EQ(bytes_at(*patch, 898, 2), hex_bytes("01 00"));
    EXPECT_EQ(bytes_at(*patch, 1618, 1), hex_bytes("64"));
    EXPECT_EQ(bytes_at(*patch, 636, 4), hex_bytes("00 00 00 04"));
    EXPECT_EQ(bytes_at(*patch, 2336, 2), hex_bytes("02 00"));
    EXPECT_EQ(bytes_at(*patch, 348, 2), hex_bytes("07 00"));
    EXPECT_EQ(bytes_at(*patch, 1218, 2), hex_bytes("CA 00"));
    // Defaults: sustain 1024, LFO rate 449, tempo 1200.
    EXPECT_EQ(bytes_at(*patch, 478, 2), hex_bytes("00 04"));
    EXPECT_EQ(bytes_at(*patch, 616, 2), hex_bytes("C1 01"));
    EXPECT_EQ(bytes_at(*patch, 24, 2), hex_bytes("B0 04"));

    auto back = decoded(rig, *patch);
    EXPECT_EQ(back->get_name(), "Glass Pad");
    EXPECT_EQ(back->get_data().text_vals["/m1/name"], "Sweep");
    EXPECT_EQ(back->get_val("/osc1/semi", -1, {}), -36);
    EXPECT_EQ(back->get_val("/osc1/cent", -1, {}), -50);
    EXPECT_EQ(back->get_val("/m1t1/dest", -1, {}), 202);
}

TEST(DeridImageConversion, RoundTripKeepsEveryParameter)
{
    Derid_Patch_Rig rig;
    auto& params = rig.table.params;
    auto& sysex = rig.sysex();
    // The fixed seed repeats the same values from run to run, so a failure can be reproduced.
    std::mt19937 random(14);

    // The collection is ranged for other effect types than the patch's: the encoder ranges the
    // FX blocks for the patch, the decoder for the image.
    params.set_pre_post_fx_params(2, true, false, -1);
    params.set_pre_post_fx_params(9, false, false, -1);
    // The last pair counts: the random values below are drawn while the rows are ranged for types
    // 7 and 4, the types the patch is given afterwards.
    params.set_pre_post_fx_params(7, true, false, -1);
    params.set_pre_post_fx_params(4, false, false, -1);

    auto patch = rig.make_patch(5, "Round Trip 17 ch");
    std::vector<std::uint8_t> scratch(2786, 0);
    for (auto& p : params.get_params())
    {
        if (!in_image(*p) || is_text(*p))
            continue;
        // uniform_int_distribution needs a lower bound no higher than the upper one, hence the
        // jmax for a row whose maximum lies below its minimum.
        const int v = std::uniform_int_distribution<int>(p->min, juce::jmax(p->min, p->max))(random);
        // A row with fewer image numbers than values (or a field too narrow for its numbers)
        // keeps the value its stored number stands for.
        const int number = p->get_midi_val(v, true, true);
        int stored = number;
        // Both branches write the number to the scratch image and read it back, through the row's
        // own hooks where it has them, so any narrowing by the field has already happened when the
        // value is set.
        if (p->sysex_write_hook)
        {
            p->sysex_write_hook(*p, number, scratch.data());
            stored = p->sysex_read_hook(*p, scratch.data());
        }
        else
        {
            sysex.set_sysex_buf(*p, number, scratch.data());
            stored = sysex.get_sysex_buf(*p, scratch.data(), -1, false, false);
        }
        patch->set_val(p->name, p->get_val_from_midi(stored, true), true);
    }
    // Set after the loop, which drew random types as for any other row; the block values drawn
    // above fit these two types.
    patch->set_val("/fx/pre/type", 7, true);
    patch->set_val("/fx/post/type", 4, true);
    // With tempo sync on, the image could carry divisions in place of the times, and the random
    // times would be lost.
    for (int n = 1; n <= 5; ++n)
    {
        patch->set_val("/env" + juce::String(n) + "/bpmsync", 0, true);
        patch->set_val("/lfo" + juce::String(n) + "/bpmsync", 0, true);
    }
    patch->set_val("/fx/del/bpmsync", 0, true);
    // A target without a destination loses its button and depth on decoding, so all 64 get one: m
    // * t is at most 64, which gives 2 to 65.
    for (int m = 1; m <= 8; ++m)
        for (int t = 1; t <= 8; ++t)
            patch->set_val("/m" + juce::String(m) + "t" + juce::String(t) + "/dest", 1 + (m * t) % 329, true);
    // Decoding sets source2 from source1, so unequal random values would not come back.
    for (int n = 1; n <= 4; ++n)
        patch->set_val("/mutant" + juce::String(n) + "/source2",
                       patch->get_val("/mutant" + juce::String(n) + "/source1", -1, {}), true);
    // A fixed run covers this byte, so a random value would not survive.
    patch->set_val("/arp/stepoffset", 0, true);
    for (int m = 1; m <= 8; ++m)
        patch->set_val("/m" + juce::String(m) + "/name", "Macro name " + juce::String(m), true);

    // The editor shows other effect types while the patch is encoded.
    params.set_pre_post_fx_params(2, true, false, -1);
    params.set_pre_post_fx_params(9, false, false, -1);
    patch->to_sysex(false, false);
    auto back = decoded(rig, *patch);

    EXPECT_EQ(back->get_name(), "Round Trip 17 ch");
    for (auto& p : params.get_params())
    {
        if (!in_image(*p) || p->value_type == nep_midi::Value_Type::patch_name)
            continue;
        if (p->value_type == nep_midi::Value_Type::text)
            EXPECT_EQ(back->get_data().text_vals[p->name], patch->get_data().text_vals[p->name]) << p->name;
        else
            EXPECT_EQ(back->get_val(p->name, -1, {}), patch->get_val(p->name, -1, {})) << p->name;
    }
}

TEST(DeridImageConversion, TempoSyncWritesTheDivisionAndReadsTheRawNumber)
{
    Derid_Patch_Rig rig;
    auto patch = rig.make_patch();
    patch->set_val("/env1/bpmsync", 1, true);
    patch->set_val("/env1/attack", 64, true);
    patch->set_val("/env1/attacksync", 14, true);  // "1/4"
    patch->set_val("/env1/releasesync", 99, true); // not a division: the time stays
    patch->set_val("/env1/release", 128, true);
    patch->set_val("/lfo2/bpmsync", 1, true);
    patch->set_val("/lfo2/ratesync", 5, true);
    patch->set_val("/fx/del/bpmsync", 1, true);
    patch->set_val("/fx/del/timesync", 20, true);
    patch->to_sysex(false, false);
    // Without sync the attack of 64 would be 512, 00 02; with it the bytes hold division 14. The
    // release has no usable division, so its time goes in: 128 * 8 = 1024, 00 04.
    EXPECT_EQ(bytes_at(*patch, 474, 2), hex_bytes("0E 00"));
    EXPECT_EQ(bytes_at(*patch, 480, 2), hex_bytes("00 04"));
    EXPECT_EQ(bytes_at(*patch, 654, 2), hex_bytes("05 00"));
    EXPECT_EQ(bytes_at(*patch, 368, 2), hex_bytes("14 00"));

    // Decoding gives the sync rows the raw numbers found at the time offsets.
    auto back = decoded(rig, *patch);
    EXPECT_EQ(back->get_val("/env1/attacksync", -1, {}), 14);
    EXPECT_EQ(back->get_val("/env1/releasesync", -1, {}), 1024);
    EXPECT_EQ(back->get_val("/lfo2/ratesync", -1, {}), 5);
    EXPECT_EQ(back->get_val("/fx/del/timesync", -1, {}), 20);
    EXPECT_EQ(rig.sysex().get_sync_table().env[0][0][Sync_Table::env_attack], 14);
}

TEST(DeridImageConversion, ResolutionReadsTheLastNumbersRecorded)
{
    Derid_Patch_Rig rig;
    auto first = rig.make_patch();
    first->set_val("/env3/hold", 100, true); // 800 in the image
    first->to_sysex(false, false);
    decoded(rig, *first);

    // A second patch with tempo sync on whose times were not read from an image.
    auto second = rig.make_patch();
    second->set_val("/env3/bpmsync", 1, true);
    // Resolves the patch from the converter's table with no image decoded for it. The 800 is what
    // the first patch's hold left there, 100 * 8, so the table's content outlasts the decode that
    // filled it.
    second->from_sysex_part(rig.sysex(), rig.sysex().get_sync_table(), 0);
    EXPECT_EQ(second->get_val("/env3/holdsync", -1, {}), 800);
}

TEST(DeridImageConversion, AnUnreadableTimeKeepsItsRawNumberAndThePatchItsValue)
{
    Derid_Patch_Rig rig;
    auto patch = rig.make_patch();
    patch->set_val("/env1/bpmsync", 1, true);
    patch->set_val("/env1/attacksync", 3, true);
    patch->to_sysex(false, false);
    patch->get_sysex_buf().get_data()[474] = 0x01; // 1025: past the attack's image range
    patch->get_sysex_buf().get_data()[475] = 0x04;
    // Changed after the encode, so that a decode which refuses 1025 leaves 77 standing and one
    // that stored a clamped time would show. The raw number is still recorded and still resolves
    // the sync row.
    patch->set_val("/env1/attack", 77, true);
    patch->from_sysex(true, false, -1);
    EXPECT_EQ(patch->get_val("/env1/attack", -1, {}), 77);
    EXPECT_EQ(rig.sysex().get_sync_table().env[0][0][Sync_Table::env_attack], 1025);
    EXPECT_EQ(patch->get_val("/env1/attacksync", -1, {}), 1025);
}

TEST(DeridImageConversion, MacroTargetsWithoutDestinationAreClearedAndSourcesFollow)
{
    Derid_Patch_Rig rig;
    auto patch = rig.make_patch();
    patch->set_val("/m2t3/dest", 0, true);
    patch->set_val("/m2t3/button", 300, true);
    patch->set_val("/m2t3/depth", -200, true);
    patch->set_val("/m2t4/dest", 5, true);
    patch->set_val("/m2t4/depth", -200, true);
    // Only source1 is set here; source2 is expected to take its value from it after decoding.
    patch->set_val("/mutant3/source1", 9, true);
    patch->to_sysex(false, false);
    auto back = decoded(rig, *patch);
    // Target 3 has destination 0, so both its values are cleared. Target 4 holds the same depth of
    // -200 but has a destination and keeps it.
    EXPECT_EQ(back->get_val("/m2t3/button", -1, {}), 0);
    EXPECT_EQ(back->get_val("/m2t3/depth", -1, {}), 0);
    EXPECT_EQ(back->get_val("/m2t4/depth", -1, {}), -200);
    EXPECT_EQ(back->get_val("/mutant3/source2", -1, {}), 9);
}

TEST(DeridImageConversion, SidechainTakesThePresetSlotOfACompressor)
{
    Derid_Patch_Rig rig;
    auto patch = rig.make_patch();
    patch->set_val("/fx/post/type", 8, true);
    patch->set_val("/fx/post/preset", 6, true);
    patch->set_val("/fx/post/sc", 3, true);
    patch->set_val("/fx/pre/type", 1, true);
    patch->set_val("/fx/pre/preset", 6, true);
    patch->set_val("/fx/pre/sc", 3, true);
    patch->to_sysex(false, false);
    // The post block is a compressor, so its side-chain number 3 takes the two bytes of the
    // preset. The pre block is not: its preset 6 is written and its side-chain number is left out,
    // which is why that reads 0 after the decode.
    EXPECT_EQ(bytes_at(*patch, 398, 2), hex_bytes("03 00"));
    EXPECT_EQ(bytes_at(*patch, 350, 2), hex_bytes("06 00"));

    auto back = decoded(rig, *patch);
    EXPECT_EQ(back->get_val("/fx/post/sc", -1, {}), 3);
    EXPECT_EQ(back->get_val("/fx/pre/sc", -1, {}), 0); // the default: not a compressor
}

TEST(DeridImageConversion, FxBlocksAreRangedForThePatchAndForTheImage)
{
    Derid_Patch_Rig rig;
    auto& params = rig.table.params;
    // The collection's own row, watched throughout: encoding must leave its range alone, whereas
    // decoding leaves it ranged for the image's effect type.
    auto* gain = params.get_param_("/fx/pre/param1");
    auto patch = rig.make_patch();
    patch->set_val("/fx/pre/type", 7, true); // EQ: param1 is "Lo Gain", -360..240 on 0..1024
    patch->set_val("/fx/pre/param1", 240, true);
    patch->to_sysex(false, false);
    // 240 is the top of -360..240 and so lands on the top of 0..1024, which is 00 04.
    EXPECT_EQ(bytes_at(*patch, 352, 2), hex_bytes("00 04"));
    // Encoding leaves the collection ranged as it was.
    EXPECT_EQ(gain->min, 0);
    EXPECT_EQ(gain->max, 1024);

    auto back = decoded(rig, *patch);
    EXPECT_EQ(gain->min, -360);
    EXPECT_EQ(gain->suffix, " dB");
    EXPECT_EQ(back->get_val("/fx/pre/param1", -1, {}), 240);
}

TEST(DeridImageConversion, LogExtras)
{
    Derid_Patch_Rig rig;
    auto* attack = rig.table.get("/env1/attack");
    // The number is looked up as a division where the row can be synchronised; the sustain cannot,
    // so it gets no text. A number outside the list of divisions is reported as such.
    EXPECT_EQ(rig.sysex().get_sysex_log_extra(attack, 14, 0), ", sync: 14 (1/4)");
    EXPECT_EQ(rig.sysex().get_sysex_log_extra(attack, 40, 0), ", sync: 40 (out of range)");
    EXPECT_EQ(rig.sysex().get_sysex_log_extra(rig.table.get("/env1/sustain"), 14, 0), "");
    auto patch = rig.make_patch();
    patch->set_val("/env1/attacksync", 8, true);
    EXPECT_EQ(rig.sysex().get_sysex_out_log_extra(*patch, attack), ", sync: 8 (1/16)");
}

TEST(DeridImageConversion, MissingValuesCountAsTempoSyncOn)
{
    Derid_Patch_Rig rig;
    // Built directly rather than by the rig, so the sync switch has no value. Missing counts as
    // on, but with no division stored the passed number 321 comes back. Division 3 then replaces
    // it until the switch is explicitly 0.
    nep_tv::Derid::Preset empty(rig.midi.get(), 0, "Empty");
    auto* attack = rig.table.get("/env1/attack");
    EXPECT_EQ(rig.sysex().process_param_set(empty, attack, 0, 321), 321);
    empty.set_val("/env1/attacksync", 3, true);
    EXPECT_EQ(rig.sysex().process_param_set(empty, attack, 0, 321), 3);
    empty.set_val("/env1/bpmsync", 0, true);
    EXPECT_EQ(rig.sysex().process_param_set(empty, attack, 0, 321), 321);
}

TEST(DeridImageConversion, ATableRebuildRenewsTheConverter)
{
    Derid_Patch_Rig rig;
    auto patch = rig.make_patch();
    patch->set_val("/env1/bpmsync", 1, true);
    patch->set_val("/env1/attacksync", 14, true);
    rig.table.rebuild();
    // Has to follow a rebuild before the next encode, as the converter takes the new table's index
    // map from it. Division 14 landing at byte 474 shows that the sync rows are found again.
    rig.sysex().copy_index_map(rig.table.params);
    ASSERT_NE(rig.sysex().get_converter(), nullptr);
    patch->to_sysex(false, false);
    EXPECT_EQ(bytes_at(*patch, 474, 2), hex_bytes("0E 00"));
}

TEST(DeridImageConversion, NoSysexProcessorBuildsNothing)
{
    Derid_Patch_Rig rig;
    auto patch = rig.make_patch();
    rig.midi->set_sysex_processor(nullptr);
    EXPECT_EQ(patch->to_sysex(false, false), -1);
    EXPECT_EQ(patch->from_sysex(true, false, -1), -1);
    // Put back so that the rig is torn down as it was built.
    rig.midi->set_sysex_processor(&rig.sysex());
}

TEST(DeridImageConversion, VersionOneDefaults)
{
    Derid_Patch_Rig rig;
    auto patch = rig.make_patch();
    nep_midi::Parameter wave("/osc1/wave");
    wave.name = "/osc1/wave";
    wave.def_val = 3;
    // Version 1 gives 0 for this row although its own default is 3; version 2 uses that default.
    // The sustain, a row outside this rule, keeps its 1024 under version 1.
    EXPECT_EQ(patch->get_default_val(&wave, 1), 0);
    EXPECT_EQ(patch->get_default_val(&wave, 2), 3);
    EXPECT_EQ(patch->get_default_val(rig.table.get("/env1/sustain"), 1), 1024);
}

TEST(DeridImageConversion, SlotNames)
{
    Derid_Patch_Rig rig;
    nep_tv::Derid::Preset patch(rig.midi.get(), 127, "P");
    // -1 asks for the patch's own slot, 127, which counts from 1 as 128. Numbers restart with each
    // bank of 128: slot 128 is 001 again, B001 with the bank letter, and 1023 = 7 * 128 + 127 is
    // H128.
    EXPECT_EQ(patch.get_preset_name(-1, false), "128");
    EXPECT_EQ(patch.get_preset_name(0, false), "001");
    EXPECT_EQ(patch.get_preset_name(128, false), "001");
    EXPECT_EQ(patch.get_preset_name(0, true), "A001");
    EXPECT_EQ(patch.get_preset_name(128, true), "B001");
    EXPECT_EQ(patch.get_preset_name(1023, true), "H128");
    EXPECT_EQ(patch.get_preset_prefix(1023, true), "H128");
}

TEST(DeridImageConversion, ConversionsOnTwoThreadsGiveTheImagesOfOneThread)
{
    // Encoding re-ranges the shared FX rows for the patch's effect types: two threads converting
    // patches of different types (a database scan beside a bank save) must not see each other's.
    Derid_Patch_Rig rig;
    auto eq = rig.make_patch(0, "EQ");
    eq->set_val("/fx/pre/type", 7, true);
    eq->set_val("/fx/pre/param1", 240, true);
    auto other = rig.make_patch(1, "Other");
    other->set_val("/fx/pre/type", 1, true);
    other->set_val("/fx/pre/param1", 700, true);

    // Returns a copy, because the patch's buffer is overwritten by its next encode.
    const auto image_of = [](nep_tv::Derid::Preset& p) {
        p.to_sysex(false, false);
        const auto* d = p.get_sysex_buf().get_data();
        return std::vector<uint8_t>(d, d + 2786);
    };
    // The references are made before the second thread starts, while nothing can interfere.
    const auto eq_alone = image_of(*eq);
    const auto other_alone = image_of(*other);

    std::atomic<int> mismatches{ 0 };
    // Each thread encodes a patch of its own; what they share is the converter and the
    // collection's FX rows. The counter is atomic because both add to it.
    std::thread t([&] {
        for (int i = 0; i < 300; ++i)
            mismatches += image_of(*other) != other_alone ? 1 : 0;
    });
    for (int i = 0; i < 300; ++i)
        mismatches += image_of(*eq) != eq_alone ? 1 : 0;
    t.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(rig.table.params.get_param_("/fx/pre/param1")->max, 1024);
}

TEST(DeridImageConversion, ABlockWithoutAnEffectTypeEncodesWithTheCollectionsRanging)
{
    // Type 0 ranges nothing: the block converts as the collection's rows stand, here the EQ's
    // ranging a decode left (240 of -360..240 is 1024), not the reset one (240 stays 240).
    Derid_Patch_Rig rig;
    auto plain = plain_after_an_eq(rig);
    plain->to_sysex(false, false);
    EXPECT_EQ(bytes_at(*plain, 352, 2), hex_bytes("00 04"));
}

TEST(DeridImageConversion, EncodesOfTypedBlocksAreUntouchedByDecodesOnAnotherThread)
{
    // A decode re-ranges the collection's FX rows; an encode whose blocks both have a type
    // converts with ranged copies of its own and gives the same image throughout.
    Derid_Patch_Rig rig;
    auto eq = rig.make_patch(0, "EQ");
    eq->set_val("/fx/pre/type", 7, true);
    eq->set_val("/fx/pre/param1", 240, true);
    eq->set_val("/fx/post/type", 7, true);
    eq->set_val("/fx/post/param1", -360, true);
    auto other = rig.make_patch(1, "Other");
    other->set_val("/fx/pre/type", 1, true);
    other->set_val("/fx/post/type", 2, true);
    other->to_sysex(false, false);

    eq->to_sysex(false, false);
    // Read again after each encode in the loop, so this relies on the encode filling the same
    // buffer rather than moving it.
    const auto* d = eq->get_sysex_buf().get_data();
    const std::vector<uint8_t> alone(d, d + 2786);
    EXPECT_EQ(bytes_at(*eq, 352, 2), hex_bytes("00 04"));

    std::atomic<bool> stop{ false };
    std::thread t([&] {
        while (!stop)
            other->from_sysex(true, false, -1);
    });
    int mismatches = 0;
    for (int i = 0; i < 300; ++i)
    {
        eq->to_sysex(false, false);
        mismatches += std::vector<uint8_t>(d, d + 2786) != alone ? 1 : 0;
    }
    // Has to come before the join: the thread loops until it sees the flag.
    stop = true;
    t.join();
    EXPECT_EQ(mismatches, 0);
}

TEST(DeridImageConversion, PatchesShareTheRegisteredImageMaps)
{
    Derid_Patch_Rig rig;
    const auto* registered = rig.sysex().get_sysex_info(1, 0);
    ASSERT_NE(registered, nullptr);
    ASSERT_FALSE(registered->order_map.empty());
    auto a = rig.make_patch(0, "A");
    auto b = rig.make_patch(1, "B");
    // Compares addresses, not contents: the maps are shared with the registered ones, so a change
    // made through one patch would reach the others. The image bytes belong to each patch alone.
    EXPECT_EQ(&a->get_sysex_buf().order_map.get(), &registered->order_map.get());
    EXPECT_EQ(&b->get_sysex_buf().name_map.get(), &registered->name_map.get());
    EXPECT_NE(a->get_sysex_buf().get_data(), b->get_sysex_buf().get_data());
}

TEST(DeridImageConversion, DecodesOnSeveralThreadsGiveTheValuesOfOneThread)
{
    // Each decode reads its image's raw time numbers and FX ranging for itself: patches of
    // different effect types and tempo-synchronised times decoded on three threads at once
    // resolve exactly as they do one at a time.
    Derid_Patch_Rig rig;
    std::vector<std::unique_ptr<nep_tv::Derid::Preset>> patches;
    const int types[][2] = { { 7, 7 }, { 1, 2 }, { 3, 9 } };
    for (int i = 0; i < 3; ++i)
    {
        auto p = rig.make_patch(i, "P" + juce::String(i));
        p->set_val("/fx/pre/type", types[i][0], true);
        p->set_val("/fx/post/type", types[i][1], true);
        p->set_val("/fx/pre/param1", 100 + 50 * i, true);
        p->set_val("/env1/bpmsync", 1, true);
        p->set_val("/env1/attack", 40 + 30 * i, true);
        p->set_val("/lfo2/bpmsync", 1, true);
        p->set_val("/lfo2/ratesync", 2 + i, true);
        p->to_sysex(false, false);
        patches.push_back(std::move(p));
    }
    std::vector<nep_midi::Preset_Values> alone;
    for (auto& p : patches)
    {
        // The expected values come from a decode too, not from the values set above, since
        // decoding can itself change a patch.
        p->from_sysex(true, false, -1);
        alone.push_back(p->get_data().vals);
    }
    // If these patches decoded alike, a mix-up between the threads could go unnoticed.
    EXPECT_NE(alone[0], alone[1]);

    std::atomic<int> mismatches{ 0 };
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it while the threads run.
    // The patches and expected values are captured by reference, so their vectors must stay
    // unchanged until the joins.
    for (size_t i = 0; i < patches.size(); ++i)
        threads.emplace_back([&, i] {
            for (int n = 0; n < 200; ++n)
            {
                patches[i]->from_sysex(true, false, -1);
                mismatches += patches[i]->get_data().vals != alone[i] ? 1 : 0;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(DeridImageConversion, BlocksWithoutAnEffectTypeConvertWithoutWaitingForTheTurn)
{
    // A type-0 block converts with copies of the ranging the collection's rows stand at: while
    // another thread holds the turn, its patch still encodes and decodes, with the EQ's ranging.
    Derid_Patch_Rig rig;
    auto plain = plain_after_an_eq(rig);
    plain->set_val("/fx/post/type", 0, true);

    juce::WaitableEvent done;
    // Declared outside the block, so the join comes after the turn is released. If the conversion
    // did wait for the turn, the wait below would run out after ten seconds and fail the test, and
    // the thread could then finish instead of hanging it.
    std::thread t;
    {
        const auto turn = rig.sysex().hold_conversion();
        t = std::thread([&] {
            plain->to_sysex(false, false);
            plain->from_sysex(true, false, -1);
            done.signal();
        });
        EXPECT_TRUE(done.wait(10000));
    }
    t.join();
    EXPECT_EQ(bytes_at(*plain, 352, 2), hex_bytes("00 04"));
    // Read against -360..240 the stored 1024 is 240 again; against the reset range it would stay
    // 1024.
    EXPECT_EQ(plain->get_val("/fx/pre/param1", -1, {}), 240);
}
