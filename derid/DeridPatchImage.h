#pragma once

#include "midi/params/Parameters.h"

#include <cstdint>

namespace nep_tv::Derid
{
/** The Vurarazevi patch image as the collection registers it, and the converters of the image
    fields that keep a signed value in a 16-bit little-endian word (the oscillator semitones). */
namespace patch_image
{
constexpr int key = 0;
constexpr const char* name = "Patch";
constexpr int image_type = 1;
constexpr int image_index = 0;
constexpr int size = 2786;
constexpr int name_offset = 5;
constexpr int name_length = 17;

/** Registers the image with the collection (2786 zero bytes, name at byte 5, 17 bytes wide, no
    header, trailer, decoder or name codec); parameters added afterwards are filed in it. */
void register_image(nep_midi::Parameters& collection);

/** Gives a semitone row its image reader and writer (the record's image hooks). */
void attach_semitone_converters(nep_midi::Parameter& row);

/** Writes value v as the two bytes at image[offset]: w = v for v <= 128, else v + 65280; the
    low byte of w's two's complement, then the low byte of w / 256 (truncated). So -255..128
    give a high byte 0 (-36 is DC 00) and 129..255 give FF. */
void write_semitone_word(int value, uint8_t* image, int offset);

/** The little-endian word at image[offset], negative (less 65536) when its high byte is 0x40
    or more. */
int read_semitone_word(const uint8_t* image, int offset);

/** Writer of a semitone row: `number` is the row's image number for a value (type 20, its two's
    complement byte); the value's word goes to the row's offset. */
void write_semitone(const nep_midi::Parameter& row, int number, uint8_t* image);

/** Reader of a semitone row: the word at the row's offset, which the row's image conversion
    (type 20: 0..64 stay, 65..127 less 128, 128..255 less 256, limited to the range) turns
    into the value. */
int read_semitone(const nep_midi::Parameter& row, const uint8_t* image);
} // namespace patch_image
} // namespace nep_tv::Derid
