#pragma once

#include <juce_core/juce_core.h>

namespace nep_midi
{
/** The coding of a parameter's value in the patch image, by value type (`Value_Type`).
    Every read and write checks the whole width of the type against the image size, so a field
    at the last offsets never runs past the block. Byte vectors in, numbers out: no parameter,
    processor or image description is needed. */
namespace Sysex_Values
{
/** INT_MIN + 1: no value. */
constexpr int unset = -2147483647;

/** Bytes a type takes in the image (`wide_byte` depends on `eight_bit`); 0 for the types that
    have no place in the image or are not numbers (`no_image`, `patch_name`, `unmapped`, `text`
    and unknown codes). */
int width(int type, bool eight_bit);

/** The upper limit of a read that is given no maximum. */
int default_max(int type, bool eight_bit);

/** True for the types that are never range-checked (`signed_8bit_b`, `signed_14bit`,
    `signed_14bit_b`). */
bool is_unchecked(int type);

/** The number at `offset` of an image of `size` bytes. For the byte types (`byte`, `byte_b`,
    `byte_unmapped`, `unsigned_8bit`) a bit range applies when `bit_first` is not -1 (`bit_last`
    -1: the same bit). `raw` reads `signed_8bit_b` unsigned. `unset` for a type that reads nothing, a null image, or a field that does not fit. */
int read(int type, const juce::uint8* image, int size, int offset, bool eight_bit, int bit_first = -1,
         int bit_last = -1, bool raw = false);

/** Writes `v` at `offset`; with a bit range only those bits of the byte change. `patch_name` and
    `text` write nothing and succeed; false for the types that have no place in the image, a null
    image, or a field that does not fit. */
bool write(int type, int v, juce::uint8* image, int size, int offset, bool eight_bit, int bit_first = -1,
           int bit_last = -1);

/** A `text` field: at most `length` bytes at `offset`, up to the first zero byte, read
    as Latin-1. Empty for a null image or a field that starts outside it; a field running past
    the end is read up to the end. */
juce::String read_text(const juce::uint8* image, int size, int offset, int length);

/** Writes a text field: the low eight bits of each character, then zero bytes up to `length`;
    the part of the field that lies inside the image is written. */
void write_text(const juce::String& text, juce::uint8* image, int size, int offset, int length);
} // namespace Sysex_Values
} // namespace nep_midi
