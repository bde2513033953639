#include "derid/DeridParameterRow.h"

namespace nep_tv::Derid
{
Row& Row::grid(const Grid_Options& g)
{
    p.grid_cells = { g.columns, g.rows, g.cell_width, g.cell_height };
    for (size_t i = 0; i < 4; ++i)
        p.grid_flags[i] = g.flags[i];
    p.caption_width = g.caption_width;
    p.caption_height = g.caption_height;
    p.caption_text_size = g.text_size;
    return *this;
}

Row& Row::flags(const char* letters)
{
    for (const char* c = letters; *c != 0; ++c)
    {
        switch (*c)
        {
        case 'G':
            p.not_in_patch = true;
            break;
        case 'L':
            p.load_with_patch = true;
            break;
        case 'H':
            p.hidden = true;
            break;
        case 'D':
            p.never_dirty = true;
            break;
        case 'R':
            p.may_vary = false;
            break;
        case 'X':
            p.xy_mappable = false;
            break;
        case 'M':
            // The lists of randomisable and of morphable rows built at start-up.
            p.rand_list = false;
            p.morph_list = false;
            break;
        case 'N':
            p.show_label = false;
            break;
        case 'Z':
            p.offset_from_min = true;
            break;
        case '%':
            p.display_flag = true;
            break;
        case 'I':
            p.choice = true;
            break;
        default:
            jassertfalse; // a letter the table does not use
            break;
        }
    }
    return *this;
}

int Row::add(nep_midi::Parameters& collection)
{
    // After the MIDI numbers: the image list is kept only for a row that has one.
    if (has_value_map)
        p.set_map(map_to_midi, map_to_image, map_output);
    p.add(&collection, 0, false);
    return p.index;
}

juce::Array<int> numbers(int first, int last, int step)
{
    juce::Array<int> result;
    for (int v = first; step > 0 && v <= last; v += step)
        result.add(v);
    return result;
}
} // namespace nep_tv::Derid
