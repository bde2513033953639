#pragma once

#include <climits>

/** The numbers by which a parameter's table row says how its value is coded, which control a
    panel builds for it and how a value box writes it. Each name is defined here only. */
namespace nep_midi
{
/** Value type codes (`Parameter::value_type`); the code is also the coding of the value in the
    patch image (byte layouts: `Sysex_Values`). "be" and "le" are big- and little-endian. */
namespace Value_Type
{
constexpr int not_set = 0;       // takes the collection's context type at add
constexpr int byte = 1;          // one byte, 0..255, or a bit range of it
constexpr int u16_be = 2;        // unsigned 16-bit
constexpr int u16_le = 3;        // unsigned 16-bit
constexpr int u32_be = 4;        // 32-bit
constexpr int no_image = 5;      // no place in the image
constexpr int patch_name = 6;    // the image's patch-name field
constexpr int byte_b = 7;        // one byte, as byte
constexpr int byte_unmapped = 8; // one byte, left out of the patch-image mapping
constexpr int unmapped = 9;      // no place in the image, left out of the patch-image mapping
// 8-bit: one byte in an 8-bit image, else two 7-bit bytes; on MIDI a CC pair (CC n = value >> 1,
// CC n + 32 = the low bit in bit 6)
constexpr int wide_byte = 10;
constexpr int unsigned_14bit = 11; // 14-bit in two 7-bit bytes
constexpr int fourteen_bit = 12;   // 14-bit of which the image keeps the MSB
constexpr int u16_be_halved = 13;  // unsigned 15-bit, stored doubled as u16_be
constexpr int unsigned_8bit = 14;  // one byte, 0..255
constexpr int signed_8bit = 15;    // one byte, written only
constexpr int ten_bit_le = 16;     // 0..1023 in two bytes
constexpr int ten_bit_le_b = 17;   // 0..1023, a high byte of 128 or more reads 0x8080 lower
constexpr int nibbles = 18;        // 16-bit in four nibbles
constexpr int text = 19;           // a text of `sysex_len` bytes
constexpr int signed_8bit_b = 20;  // one byte, two's complement
constexpr int signed_14bit = 21;   // two bytes, two's complement, big-endian
constexpr int signed_14bit_b = 22; // two bytes, two's complement, little-endian
constexpr int u32_le = 23;         // 32-bit
constexpr int signed_12bit = 24;   // two bytes; signed on MIDI only

/** The upper limits of the number a value of one type may take, one column per use. The uses
    differ on purpose where the columns differ. */
struct Limits
{
    long long value;  // a value converted to its raw number, and a raw number drawn by randomise
    long long output; // a value handed to the MIDI output
    long long image;  // an image read given no maximum, and a plain byte written into the image
};

/** The limit is left to the width flags: the parameter's 8-bit flag and extra MIDI bytes
    (value), its 8-bit and two-CC flags (output), the image's 8-bit flag (image). */
constexpr long long by_flags = -1;
/** No upper limit. */
constexpr long long unlimited = -2;

struct Limits_Row
{
    int type;
    Limits limits;
};

// clang-format off
constexpr Limits_Row limits_table[] = {
    // type             value      output     image
    { u16_be,         { 65535,    65535,     65535 } },
    { u16_le,         { 65535,    65535,     65535 } },
    { u16_be_halved,  { 65535,    65535,     65535 } },
    { u32_be,         { INT_MAX,  unlimited, INT_MAX } },
    { u32_le,         { INT_MAX,  unlimited, INT_MAX } },
    { wide_byte,      { 255,      255,       255 } },
    { unsigned_8bit,  { 255,      255,       255 } },
    { unsigned_14bit, { 16383,    16383,     16383 } },
    { fourteen_bit,   { 16383,    16383,     16383 } },
    { signed_8bit,    { by_flags, 127,       255 } },
    { ten_bit_le,     { 1023,     1023,      1023 } },
    { ten_bit_le_b,   { 1023,     1023,      1023 } },
    { signed_14bit,   { by_flags, 16383,     by_flags } },
    { signed_14bit_b, { by_flags, 16383,     by_flags } },
};
// clang-format on

/** The row of `type`; a type without a row is limited by the flags in every use. */
constexpr Limits limits(int type)
{
    for (const auto& row : limits_table)
        if (row.type == type)
            return row.limits;
    return { by_flags, by_flags, by_flags };
}

/** The types whose numbers are two's complement: on MIDI, or in the image with `image`
    (`signed_12bit` is signed on MIDI only). */
constexpr bool is_signed(int type, bool image)
{
    return type == signed_8bit || type == signed_8bit_b || type == signed_14bit || type == signed_14bit_b ||
           (type == signed_12bit && !image);
}

/** The types that the patch-image mapping passes over. */
constexpr bool is_unmapped(int type)
{
    return type == byte_unmapped || type == unmapped;
}
} // namespace Value_Type

/** Control types (`Parameter::control_type`): what a section panel builds for a parameter. */
namespace Control_Type
{
constexpr int plain_slider = 0;
constexpr int knob = 1; // rotary, the default
constexpr int vertical_slider = 2;
constexpr int combo = 3; // multi-column combo over the value names
constexpr int knob_with_combo = 4;
constexpr int toggle = 5; // text button between 0 and 1
constexpr int horizontal_slider_with_combo = 6;
constexpr int radio = 7;
constexpr int horizontal_slider = 8;
constexpr int label = 9; // editable label
constexpr int note_slider = 10;

/** A slider with a selection-grid combo attached that follows its value. */
constexpr bool is_slider_with_combo(int type)
{
    return type == knob_with_combo || type == horizontal_slider_with_combo;
}

/** The dials: knobs and sliders, which randomise and morph may be limited to. */
constexpr bool is_dial(int type)
{
    return type == knob || type == vertical_slider || type == knob_with_combo ||
           type == horizontal_slider_with_combo || type == horizontal_slider;
}
} // namespace Control_Type

/** Display kinds (`Parameter_Display_Attributes::display_mode`): how a value box writes the value. */
namespace Display_Kind
{
constexpr int automatic = 0;      // the number, or the MSB form for a 14-bit NRPN default in MSB units
constexpr int msb = 1;            // the value as MSB with hundredths
constexpr int tenths = 2;         // mapped onto the display range, one decimal
constexpr int split = 3;          // "v : max - v"
constexpr int split_reversed = 4; // "max - v : v"
constexpr int reversed = 5;       // max - v
constexpr int hundredths = 6;     // mapped onto the display range, two decimals
} // namespace Display_Kind
} // namespace nep_midi
