#pragma once

#include "midi/params/Parameters.h"

namespace nep_tv::Derid
{
namespace Value_Type = nep_midi::Value_Type;
namespace Control_Type = nep_midi::Control_Type;
namespace Display_Kind = nep_midi::Display_Kind;

/** Selection-grid options of a row with value names: the grid's columns and rows, its cell width
    and height, four grid flags and the caption width, caption height and text size. A row that
    gives none has the standard options below. */
struct Grid_Options
{
    int columns = -1;
    int rows = -1;
    int cell_width = 100;
    int cell_height = 25;
    bool flags[4] = { false, true, false, true };
    int caption_width = -1;
    int caption_height = -1;
    int text_size = -1;
};

namespace grid
{
const Grid_Options standard;
const Grid_Options wide_caption{ -1, -1, 100, 25, { false, true, false, true }, 65 };
const Grid_Options oscillator_type{ 10, -1, 65, 25, { false, false, false, true } };
const Grid_Options waves{ 10, 12 };
const Grid_Options vmacro_dest{ -1, -1, 100, 25, { true, false, false, true } };
const Grid_Options macro_dest{ 8, 8, 65, 25, { false, false, false, true } };
const Grid_Options mod_source{ 8, 8, 65, 25, { false, false, false, true } };
const Grid_Options mod_dest{ 8, 8, 100, 25, { false, false, false, true } };
} // namespace grid

/** One row of the parameter table, written in the table's own terms: the fluent setters follow
    the table's columns (image, range, default, NRPN, scaling, shown as, flags) and `add` hands
    the row to the collection, which completes it from its builder context and numbers it.

    Flag letters, each setting the field's non-default value:
    G not in the patch, L loaded with a patch all the same, H hidden, D never dirty,
    R no randomise, morph or mapping, X no XY or custom mapping, M not in the randomise and morph
    lists, N no label, Z MIDI 0 stands for the minimum, % value shown with "%", I a choice. */
class Row
{
public:
    explicit Row(const juce::String& path) : p(path, 0) {}

    /** The image column, offset:type; offset -1 for a row with no place in the image. Type 0
        takes the builder's default type. */
    Row& image(int offset, int type = Value_Type::not_set)
    {
        p.sysex_offset = offset;
        p.value_type = type;
        return *this;
    }
    Row& range(int lo, int hi)
    {
        p.min = lo;
        p.max = hi;
        return *this;
    }
    Row& def(int value)
    {
        p.def_val = value;
        return *this;
    }
    /** NRPN msb:lsb, with the fixed data-entry MSB d N when data_msb is not -1. */
    Row& nrpn(int msb, int lsb, int data_msb = -1)
    {
        p.nrpn = msb;
        p.nrpn_ext = lsb;
        p.nrpn_ext2 = data_msb;
        return *this;
    }
    /** m lo..hi: the range maps linearly onto this MIDI range. */
    Row& midi(int lo, int hi)
    {
        p.midi_min = lo;
        p.midi_max = hi;
        return *this;
    }
    /** i lo..hi: the same for the image number. */
    Row& raw(int lo, int hi)
    {
        p.sysex_min = lo;
        p.sysex_max = hi;
        return *this;
    }
    /** Value names; the maximum becomes the last name's position. */
    Row& names(const juce::StringArray& value_names)
    {
        p.value_texts = value_names;
        p.max = value_names.size() - 1;
        return *this;
    }
    Row& kind(int control_kind)
    {
        p.control_type = control_kind;
        return *this;
    }
    /** Display kind with its display range (-1, -1 for none). */
    Row& display(int display_kind, int lo = -1, int hi = -1)
    {
        p.display_mode = display_kind;
        p.display_a = lo;
        p.display_b = hi;
        return *this;
    }
    Row& label(const juce::String& text)
    {
        p.label = text;
        return *this;
    }
    /** The texts of a two-way button at values 0 and 1. */
    Row& buttons(const juce::String& off, const juce::String& on)
    {
        p.extra_texts = juce::StringArray(off, on);
        return *this;
    }
    /** Value i goes out over MIDI as to_midi[i] and into the image as to_image[i]; with `output`
        off the MIDI list is used on input only. */
    Row& value_map(const juce::Array<int>& to_midi, const juce::Array<int>& to_image, bool output = true)
    {
        has_value_map = true;
        map_to_midi = to_midi;
        map_to_image = to_image;
        map_output = output;
        return *this;
    }
    Row& centre(int value)
    {
        p.centre = value;
        return *this;
    }
    /** Display texts: value v shows entry v instead of the number. */
    Row& texts(const juce::StringArray& display_texts)
    {
        p.display_names = display_texts;
        return *this;
    }
    /** A unit appended to the value box's text. */
    Row& unit(const juce::String& text)
    {
        p.suffix = text;
        return *this;
    }
    /** The value box stands left of the slider, `width` pixels wide. */
    Row& box_left(int width)
    {
        p.value_box_left = true;
        p.value_box_width = width;
        return *this;
    }
    /** The name the collection takes instead of the one it derives (destination lists show it). */
    Row& short_name(const juce::String& text)
    {
        p.display_text = text;
        return *this;
    }
    /** The popup grid's columns. */
    Row& columns(int n)
    {
        p.grid_cells[0] = n;
        return *this;
    }
    /** The label height of a slider's attached combo. */
    Row& combo_label_height(int h)
    {
        p.caption_height = h;
        return *this;
    }
    Row& grid(const Grid_Options& g);
    Row& flags(const char* letters);

    /** The record itself, for the few fields the table sets outside its columns. */
    nep_midi::Parameter& record() { return p; }

    /** Completes the row and adds it; returns its index in the collection. */
    int add(nep_midi::Parameters& collection);

private:
    nep_midi::Parameter p;
    bool has_value_map = false;
    bool map_output = true;
    juce::Array<int> map_to_midi, map_to_image;
};

/** The numbers first..last as a value-map list. */
juce::Array<int> numbers(int first, int last, int step = 1);
} // namespace nep_tv::Derid
