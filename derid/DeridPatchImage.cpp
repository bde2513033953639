/*
 * Describes the patch image to a collection and moves semitone values between a row and two image
 * bytes. The hooks hand the row's sysex_offset to the word functions, and the row's own image
 * conversion does the rest of the sign handling on the way back.
 */
#include "derid/DeridPatchImage.h"

namespace nep_tv::Derid::patch_image
{
void register_image(nep_midi::Parameters& collection)
{
    collection.add_sysex_buffer(image_type, image_index)
        .set_payload(0, image_type, image_index, 0, size, name_offset, name_length, -1, {}, {}, {}, {}, {});
}

void attach_semitone_converters(nep_midi::Parameter& row)
{
    row.sysex_write_hook = write_semitone;
    row.sysex_read_hook = read_semitone;
}

void write_semitone_word(int value, uint8_t* image, int offset)
{
    if (image == nullptr || offset < 0)
        return;
    const int w = value <= 128 ? value : value + 65280;
    image[offset] = (uint8_t) (w & 0xff);
    image[offset + 1] = (uint8_t) ((w / 256) & 0xff);
}

int read_semitone_word(const uint8_t* image, int offset)
{
    if (image == nullptr || offset < 0)
        return 0;
    const int w = image[offset] + 256 * image[offset + 1];
    // -36, stored as DC 00, comes back as 220 here, and the row's conversion makes it 220 - 256 =
    // -36.
    return image[offset + 1] >= 0x40 ? w - 65536 : w;
}

void write_semitone(const nep_midi::Parameter& row, int number, uint8_t* image)
{
    // The number is the value's two's complement byte; the word keeps the value itself.
    write_semitone_word(row.get_val_from_midi(number, true), image, row.sysex_offset);
}

int read_semitone(const nep_midi::Parameter& row, const uint8_t* image)
{
    return read_semitone_word(image, row.sysex_offset);
}
} // namespace nep_tv::Derid::patch_image
