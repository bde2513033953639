// The conversions between internal values and raw MIDI and patch-image numbers, for every value
// type. Every expected number is worked out by hand from the conversion rules.
#include "midi/params/Parameter.h"
#include "support/ParameterFixtures.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using nep_midi::Parameter;

namespace
{
enum Direction
{
    from_midi, // get_val_from_midi(input, sysex)
    to_midi,   // get_midi_val(input, sysex_list, sysex)
};

// One conversion of one freshly made parameter. The text in what doubles as the failure message,
// so it states the input and the reason for the expected number.
struct Case
{
    const char* what;
    std::function<void(Parameter&)> setup;
    Direction direction;
    int input;
    // The order here is sysex, then sysex_list, but get_midi_val takes the list flag first. Both
    // are bool, so a swap would compile. The list flag plays no part in from_midi rows.
    bool sysex;
    bool sysex_list;
    int expected;
};

using Setup = std::function<void(Parameter&)>;

// The type decides how raw numbers become signed. Types 15 and 20 read 70 as 70 - 128 = -58 and
// 200 as 200 - 256 = -56, and send -58 as 256 - 58 = 198, so 70 does not come back as 70. Types 21
// and 22 read 5000 as 5000 - 8192 = -3192. They send that as 5000 on MIDI but as 65536 - 3192 =
// 62344 in the image.
Setup typed(int type, int min, int max)
{
    return [=](Parameter& p) {
        p.value_type = type;
        p.min = min;
        // The range also limits what comes in. A number outside it gives min even when it is too
        // high: 25 in 10..20 gives 10, and 64 in -64..63 gives -64.
        p.max = max;
    };
}

// The two ranges are mapped linearly onto each other. With 0..3 and 0..127, input 64 gives 64 * 3
// / 127 = 1.51, so 2, and value 2 goes out as 2 * 127 / 3 = 84.67, so 85. Exact halves go to the
// even neighbour: 2.5 gives 2, but 63.5 gives 64.
Setup midi_range(int min, int max, int midi_min, int midi_max)
{
    return [=](Parameter& p) {
        p.min = min;
        p.max = max;
        // A number outside the MIDI range gives 0, which is then raised to min if the range starts
        // higher: 5 against 10..20 gives 5 for the range 5..127. When either range has no width,
        // the result is the start of the other one, so 5 in 5..5 gives min.
        p.midi_min = midi_min;
        p.midi_max = midi_max;
    };
}

// The internal value is an index into the list. On input, a number between two entries takes the
// lower one, so 15 in 0, 10, 20 gives index 1. A number past the last entry is not looked up: 25
// stays 25, lies outside 0..2 and gives 0.
Setup listed(std::initializer_list<int> numbers)
{
    const juce::Array<int> values(numbers); // the list's own storage ends with this call
    return [=](Parameter& p) {
        p.min = 0;
        // Three numbers give the range 0..2. On output, index 3 has no entry and gives 0.
        p.max = values.size() - 1;
        p.vals = values;
    };
}

/** `first`, then `then`. */
Setup plus(Setup first, Setup then)
{
    // The second step runs last, so it wins where both set the same field. Both functions are
    // captured by value, because the setup is called long after this call has returned.
    return [=](Parameter& p) {
        first(p);
        then(p);
    };
}

// A wide range, so that only the output limit decides.
Setup limited(int type)
{
    // On output the type sets the largest number: 127 for type 1, 255 for type 10, 1023 for type
    // 16, 16383 for type 12 and 65535 for types 3 and 13. Type 4 lets 70000 through.
    return typed(type, 0, 100000);
}

void set_fourteen_bit(Parameter& p)
{
    // Raises the limit of type 1 from 127 to 16383, so 300 passes and 20000 is cut.
    p.fourteen_bit = true;
}
void set_eight_bit(Parameter& p)
{
    // Raises the limit to 255, but for a parameter with an NRPN number only if the engine's own
    // flag is set too. Without that flag, 300 goes out as 127.
    p.eight_bit = true;
}
void set_nrpn(Parameter& p)
{
    p.nrpn = 5;
}
void set_midi_bytes_1(Parameter& p)
{
    // Raises the limit of type 1 from 127 to 255.
    p.midi_bytes = 1;
}
void set_clamp_to_max(Parameter& p)
{
    // Sends numbers that are too high to max instead of min: 200 in 0..127 gives 127, and 25 in
    // the list 0, 10, 20 gives index 2.
    p.clamp_to_max = true;
}
void clear_use_vals(Parameter& p)
{
    // Turns off the list on output, so index 1 goes out as 1 and not as 10. A MIDI range is still
    // applied.
    p.use_vals = false;
}
void set_image_range(Parameter& p)
{
    // Twice as wide as the MIDI range it is paired with, so a row shows which of the two was used:
    // value 2 of 0..3 is 170 here and 85 on MIDI.
    p.sysex_min = 0;
    p.sysex_max = 255;
}
void set_image_list(Parameter& p)
{
    // Used when the list flag is set: index 2 gives 7. With that flag and no image list, the
    // ordinary list is not used in its place, and index 1 goes out as 1.
    p.sysex_vals = {5, 6, 7};
}
void set_write_hook(Parameter& p)
{
    // The hook does nothing. That it is present is enough to lift the limit in image output, so
    // 300 stays 300.
    p.sysex_write_hook = [](const Parameter&, int, juce::uint8*) {};
}
void set_fixed_offset_64(Parameter& p)
{
    // The offset is added on output and taken off on input: -64 goes out as 0, and 127 comes in as
    // 63.
    p.use_fixed_offset = true;
    p.fixed_offset = 64;
}
void set_fixed_offset_minus_400(Parameter& p)
{
    p.use_fixed_offset = true;
    // With input 300 the sum is 300 - 400 = -100, which shows that a negative output becomes 0.
    p.fixed_offset = -400;
}
void set_midi_offset_64(Parameter& p)
{
    // Works in the same direction as the fixed offset: 100 comes in as 100 - 64 = 36, and 36 goes
    // out as 100.
    p.midi_offset = 64;
}
void set_offset_from_min(Parameter& p)
{
    // Counts from the start of the range: with -12..12, input 0 is -12 and 24 is 12, and output
    // takes min off again.
    p.offset_from_min = true;
}
void set_midi_offset_0(Parameter& p)
{
    // An explicit offset of 0 next to the offset from min must leave the result alone: 24 is still
    // 12.
    p.midi_offset = 0;
}

// Type 24 is signed on MIDI only: 4095 - 4096 = -1. In the image 4095 stays as it is, lies above
// 2047 and gives min, while -1 goes out as 0.
const Setup signed12 = plus(typed(24, -2048, 2047), set_fourteen_bit);
const Setup centred = plus(typed(1, -64, 63), set_fixed_offset_64);
const Setup from_min = plus(typed(1, -12, 12), set_offset_from_min);
// Carries both ranges, so the sysex flag of the row decides. 128 is valid against 0..255 and gives
// 128 * 3 / 255 = 1.506, so 2, but lies outside 0..127 on MIDI and gives 0.
const Setup image_ranged = plus(midi_range(0, 3, 0, 127), set_image_range);

// The table is built on the first call, which comes from a running test, so the shared setups
// above are already initialised when they are copied into it. The rows are independent of each
// other, and a new one can go anywhere.
const std::vector<Case>& cases()
{
    // clang-format off
    static const std::vector<Case> table {
        // Signed 8-bit (types 15 and 20): two's complement, 65..127 also read as negative.
        { "type 20: 70 is -58", typed(20, -64, 63), from_midi, 70, false, false, -58 },
        { "type 20: 200 is -56", typed(20, -64, 63), from_midi, 200, false, false, -56 },
        { "type 20: 64 is above the range", typed(20, -64, 63), from_midi, 64, false, false, -64 },
        { "type 20: 0", typed(20, -64, 63), from_midi, 0, false, false, 0 },
        { "type 20: 128 is -128, below the range", typed(20, -64, 63), from_midi, 128, false, false, -64 },
        { "type 15: 65 is -63", typed(15, -64, 63), from_midi, 65, false, false, -63 },
        { "type 20: -56 gives 200", typed(20, -64, 63), to_midi, -56, false, false, 200 },
        { "type 20: -58 gives 198", typed(20, -64, 63), to_midi, -58, false, false, 198 },
        { "type 20: -1 gives 255", typed(20, -64, 63), to_midi, -1, false, false, 255 },
        { "type 20: 63 gives 63", typed(20, -64, 63), to_midi, 63, false, false, 63 },
        { "type 15: -64 gives 192", typed(15, -64, 63), to_midi, -64, false, false, 192 },
        { "type 20 in the image: -56 gives 200", typed(20, -64, 63), to_midi, -56, true, false, 200 },

        // Signed 14-bit (types 21 and 22): 13-bit two's complement on MIDI, 16-bit in the image.
        { "type 21: 5000 is -3192", typed(21, -4096, 4095), from_midi, 5000, false, false, -3192 },
        { "type 21: 4096 is above the range", typed(21, -4096, 4095), from_midi, 4096, false, false, -4096 },
        { "type 21: 4097 is -4095", typed(21, -4096, 4095), from_midi, 4097, false, false, -4095 },
        { "type 21: 8191 is -1", typed(21, -4096, 4095), from_midi, 8191, false, false, -1 },
        { "type 22: 8000 is -192", typed(22, -4096, 4095), from_midi, 8000, false, false, -192 },
        { "type 21: -3192 gives 5000", typed(21, -4096, 4095), to_midi, -3192, false, false, 5000 },
        { "type 21: -3192 in the image gives 62344", typed(21, -4096, 4095), to_midi, -3192, true, false, 62344 },
        { "type 21: -1 gives 8191", typed(21, -4096, 4095), to_midi, -1, false, false, 8191 },
        { "type 21: -1 in the image gives 65535", typed(21, -4096, 4095), to_midi, -1, true, false, 65535 },
        { "type 22: -192 in the image gives 65344", typed(22, -4096, 4095), to_midi, -192, true, false, 65344 },
        { "type 21: 4095 gives 4095", typed(21, -4096, 4095), to_midi, 4095, false, false, 4095 },

        // Signed 12-bit (type 24), for MIDI only.
        { "type 24: 2048 is -2048", signed12, from_midi, 2048, false, false, -2048 },
        { "type 24: 4095 is -1", signed12, from_midi, 4095, false, false, -1 },
        { "type 24 in the image is unsigned", signed12, from_midi, 4095, true, false, -2048 },
        { "type 24: -1 gives 4095", signed12, to_midi, -1, false, false, 4095 },
        { "type 24 in the image: -1 is clamped to 0", signed12, to_midi, -1, true, false, 0 },

        // MIDI range mapped onto the range, rounded to the nearest, ties to even.
        { "0..127 onto 0..3: 64 is 1.51, so 2", midi_range(0, 3, 0, 127), from_midi, 64, false, false, 2 },
        { "0..127 onto 0..3: 42 is 0.99, so 1", midi_range(0, 3, 0, 127), from_midi, 42, false, false, 1 },
        { "0..127 onto 0..3: 127 is 3", midi_range(0, 3, 0, 127), from_midi, 127, false, false, 3 },
        { "0..3 onto 0..127: 3 is 127", midi_range(0, 3, 0, 127), to_midi, 3, false, false, 127 },
        { "0..3 onto 0..127: 1 is 42.33, so 42", midi_range(0, 3, 0, 127), to_midi, 1, false, false, 42 },
        { "0..3 onto 0..127: 2 is 84.67, so 85", midi_range(0, 3, 0, 127), to_midi, 2, false, false, 85 },
        { "0..3 onto 0..127: 4 is out of range, so 0", midi_range(0, 3, 0, 127), to_midi, 4, false, false, 0 },
        { "tie: 2.5 rounds to 2", midi_range(0, 5, 0, 4), from_midi, 2, false, false, 2 },
        { "1.25 rounds to 1", midi_range(0, 5, 0, 4), from_midi, 1, false, false, 1 },
        { "3.75 rounds to 4", midi_range(0, 5, 0, 4), from_midi, 3, false, false, 4 },
        { "tie: 0.5 rounds to 0", midi_range(0, 1, 0, 2), from_midi, 1, false, false, 0 },
        { "tie: 10.5 rounds to 10", midi_range(10, 11, 0, 2), from_midi, 1, false, false, 10 },
        { "tie: 63.5 rounds to 64", midi_range(0, 127, 10, 20), from_midi, 15, false, false, 64 },
        { "tie out: 0.5 rounds to 0", midi_range(0, 4, 0, 2), to_midi, 1, false, false, 0 },
        { "tie out: 1.5 rounds to 2", midi_range(0, 4, 0, 2), to_midi, 3, false, false, 2 },
        { "tie out: 4.5 rounds to 4", midi_range(0, 4, 0, 6), to_midi, 3, false, false, 4 },
        { "below the MIDI range gives 0", midi_range(0, 127, 10, 20), from_midi, 5, false, false, 0 },
        { "above the MIDI range gives 0", midi_range(0, 127, 10, 20), from_midi, 25, false, false, 0 },
        { "0 below the range gives min", midi_range(5, 127, 10, 20), from_midi, 5, false, false, 5 },
        { "without use_vals the MIDI range is still used on output", plus(midi_range(0, 3, 0, 127), clear_use_vals), to_midi, 2, false, false, 85 },

        // The image range replaces the MIDI range in image conversions.
        { "image 0..255 onto 0..3: 128 is 1.506, so 2", image_ranged, from_midi, 128, true, false, 2 },
        { "image 0..255 onto 0..3: 85 is 1", image_ranged, from_midi, 85, true, false, 1 },
        { "MIDI 128 is outside 0..127, so 0", image_ranged, from_midi, 128, false, false, 0 },
        { "image: 2 of 0..3 is 170", plus(image_ranged, [](Parameter& p) { p.value_type = nep_midi::Value_Type::wide_byte; }), to_midi, 2, true, false, 170 },
        { "MIDI: 2 of 0..3 is 85", image_ranged, to_midi, 2, false, false, 85 },

        // Zero-width ranges give a defined value.
        { "zero-width MIDI range gives min", midi_range(3, 10, 5, 5), from_midi, 5, false, false, 3 },
        { "zero-width MIDI range, number outside", midi_range(0, 10, 5, 5), from_midi, 6, false, false, 0 },
        { "zero-width range gives the MIDI minimum", midi_range(7, 7, 20, 127), to_midi, 7, false, false, 20 },

        // Offsets.
        { "fixed offset 64: 0 is -64", centred, from_midi, 0, false, false, -64 },
        { "fixed offset 64: 127 is 63", centred, from_midi, 127, false, false, 63 },
        { "fixed offset 64: -64 gives 0", centred, to_midi, -64, false, false, 0 },
        { "MIDI offset 64: 100 is 36", plus(typed(1, -64, 63), set_midi_offset_64), from_midi, 100, false, false, 36 },
        { "MIDI offset 64: 36 gives 100", plus(typed(1, -64, 63), set_midi_offset_64), to_midi, 36, false, false, 100 },
        { "offset from min: 0 is -12", from_min, from_midi, 0, false, false, -12 },
        { "offset from min: 24 is 12", from_min, from_midi, 24, false, false, 12 },
        { "offset from min, offset 0: 24 is 12", plus(from_min, set_midi_offset_0), from_midi, 24, false, false, 12 },
        { "offset from min: -12 gives 0", from_min, to_midi, -12, false, false, 0 },
        { "offset from min: 12 gives 24", from_min, to_midi, 12, false, false, 24 },

        // Clamping of input.
        { "plain: 100 is 100", typed(1, 0, 127), from_midi, 100, false, false, 100 },
        { "plain: 200 is clamped to min", typed(1, 0, 127), from_midi, 200, false, false, 0 },
        { "plain: 200 with clamp_to_max is max", plus(typed(1, 0, 127), set_clamp_to_max), from_midi, 200, false, false, 127 },
        { "plain: 25 above 10..20 is 10", typed(1, 10, 20), from_midi, 25, false, false, 10 },

        // Value lists.
        { "list 0,10,20: 10 is 1", listed({ 0, 10, 20 }), from_midi, 10, false, false, 1 },
        { "list 0,10,20: 15 lies between, so 1", listed({ 0, 10, 20 }), from_midi, 15, false, false, 1 },
        { "list 0,10,20: 20 is 2", listed({ 0, 10, 20 }), from_midi, 20, false, false, 2 },
        { "list 0,10,20: 5 lies between, so 0", listed({ 0, 10, 20 }), from_midi, 5, false, false, 0 },
        { "list 0,10,20: 25 stays 25, outside 0..2, so 0", listed({ 0, 10, 20 }), from_midi, 25, false, false, 0 },
        { "list 0,10,20: 25 with clamp_to_max is 2", plus(listed({ 0, 10, 20 }), set_clamp_to_max), from_midi, 25, false, false, 2 },
        { "list 0,10,20: 1 gives 10", listed({ 0, 10, 20 }), to_midi, 1, false, false, 10 },
        { "list 0,10,20: 2 gives 20", listed({ 0, 10, 20 }), to_midi, 2, false, false, 20 },
        { "list 0,10,20: 3 has no entry, so 0", listed({ 0, 10, 20 }), to_midi, 3, false, false, 0 },
        { "list without use_vals: 1 gives 1", plus(listed({ 0, 10, 20 }), clear_use_vals), to_midi, 1, false, false, 1 },
        { "image list 5,6,7: 2 gives 7", plus(listed({ 0, 10, 20 }), set_image_list), to_midi, 2, true, true, 7 },
        { "image list empty: the value list is not used", listed({ 0, 10, 20 }), to_midi, 1, true, true, 1 },

        // Output limits.
        { "type 1, midi_bytes 0: 300 is limited to 127", limited(1), to_midi, 300, false, false, 127 },
        { "type 1, midi_bytes 1: 300 is limited to 255", plus(limited(1), set_midi_bytes_1), to_midi, 300, false, false, 255 },
        { "14-bit: 300", plus(limited(1), set_fourteen_bit), to_midi, 300, false, false, 300 },
        { "14-bit: 20000 is limited to 16383", plus(limited(1), set_fourteen_bit), to_midi, 20000, false, false, 16383 },
        { "type 3: 70000 is limited to 65535", limited(3), to_midi, 70000, false, false, 65535 },
        { "type 13: 70000 is limited to 65535", limited(13), to_midi, 70000, false, false, 65535 },
        { "type 4: 70000", limited(4), to_midi, 70000, false, false, 70000 },
        { "type 10: 300 is limited to 255", limited(10), to_midi, 300, false, false, 255 },
        { "type 12: 20000 is limited to 16383", limited(12), to_midi, 20000, false, false, 16383 },
        { "type 16: 2000 is limited to 1023", limited(16), to_midi, 2000, false, false, 1023 },
        { "8-bit without NRPN: 300 is limited to 255", plus(limited(1), set_eight_bit), to_midi, 300, false, false, 255 },
        { "8-bit NRPN without the engine's flag: 127", plus(plus(limited(1), set_eight_bit), set_nrpn), to_midi, 300, false, false, 127 },
        { "negative output is 0", plus(limited(1), set_fixed_offset_minus_400), to_midi, 300, false, false, 0 },
        { "image with a write hook is not limited", plus(limited(1), set_write_hook), to_midi, 300, true, false, 300 },
    };
    // clang-format on
    return table;
}
} // namespace

TEST(ParameterConversion, EveryValueTypeConvertsAsWorkedOutByHand)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE(c.what);
        // Made anew for each row, so no setting leaks into the next one. It belongs to no
        // parameter set, and the row for an 8-bit NRPN without the engine's flag relies on that.
        Parameter p("/test/param", 0);
        c.setup(p);
        if (c.direction == from_midi)
            EXPECT_EQ(p.get_val_from_midi(c.input, c.sysex), c.expected);
        else
            EXPECT_EQ(p.get_midi_val(c.input, c.sysex_list, c.sysex), c.expected);
    }
}

TEST(ParameterConversion, UnsetValueStandsForTheCurrentValue)
{
    Parameter p("/test/param", 0);
    p.val = nep_midi::unset_value;
    // The marker as input means "use val". Here val is unset as well, so there is no value to
    // convert and the result is 0.
    EXPECT_EQ(p.get_midi_val(nep_midi::unset_value, false, false), 0);
    p.val = 5;
    EXPECT_EQ(p.get_midi_val(nep_midi::unset_value, false, false), 5);
}

TEST(ParameterConversion, EightBitNrpnFollowsTheEnginesFlag)
{
    tonvane_test::Parameter_Fixture f;
    auto* p = f.add("/test/param", [](Parameter& q) {
        // Wide enough for 300 to be a valid value, so that only the output limit can change it.
        q.max = 1000;
        q.eight_bit = true;
        q.nrpn = 5;
    });
    EXPECT_EQ(p->get_midi_val(300, false, false), 127);
    // The parameter is not touched between the two calls. The flag is read at the time of the
    // conversion, so switching it lifts the limit from 127 to 255 at once.
    f.params.get_engine_state().eight_bit = true;
    EXPECT_EQ(p->get_midi_val(300, false, false), 255);
}

TEST(ParameterConversion, NormalisedValue)
{
    Parameter p("/test/param", 0);
    const int u = nep_midi::unset_value;
    // The last two arguments are a sub-range in percent of the range. Unset for both means the
    // whole range.
    EXPECT_NEAR(p.get_normalised_val(64, u, u), 64.0 / 127.0, 1e-12);
    // lo = 50% of 127 = 63 (truncated), hi = 127: (64 - 63) / 64.
    EXPECT_DOUBLE_EQ(p.get_normalised_val(64, 50, 100), 0.015625);
    EXPECT_DOUBLE_EQ(p.get_normalised_val(10, 50, 100), 0.0);
    // The lower end itself gives 0, as does 10 below it: with a sub-range, numbers outside are
    // held at the nearer end.
    EXPECT_DOUBLE_EQ(p.get_normalised_val(63, 50, 100), 0.0);
    // The upper end is 50% of 127 = 63, so 127 lies above it and is held at 1.
    EXPECT_DOUBLE_EQ(p.get_normalised_val(127, 0, 50), 1.0);
    // Outside the range without sub-range: 0.
    EXPECT_DOUBLE_EQ(p.get_normalised_val(200, u, u), 0.0);
    // Neither the argument nor the parameter has a value now, which gives 0.
    p.val = u;
    EXPECT_DOUBLE_EQ(p.get_normalised_val(u, u, u), 0.0);

    // A zero-width span gives 0 or 1, never a division by zero.
    Parameter flat("/test/flat", 0);
    flat.min = flat.max = 5;
    EXPECT_DOUBLE_EQ(flat.get_normalised_val(5, u, u), 0.0);
    // With a sub-range both ends are 5, so 6 is above and gives 1, while 4 is below and gives 0.
    EXPECT_DOUBLE_EQ(flat.get_normalised_val(6, 0, 100), 1.0);
    EXPECT_DOUBLE_EQ(flat.get_normalised_val(4, 0, 100), 0.0);
}
