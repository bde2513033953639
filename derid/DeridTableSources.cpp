// The synth table's sound sources: the three oscillators with their wave tables, the four
// mutants, the ring modulator and noise, and the mixer.
#include "derid/DeridParameterRow.h"
#include "derid/DeridParameters.h"
#include "derid/DeridPatchImage.h"
#include "derid/DeridValueLists.h"

namespace nep_tv::Derid
{
namespace
{
// Sections 0 to 2 belong to the oscillators and 15 to 18 to the mutants (14 + n), so these two
// follow straight on. A change to either numbering has to keep the ranges apart.
constexpr int ring_noise_section = 19;
constexpr int mixer_section = 20;

// Oscillator n's NRPN LSB of its type row.
const int osc_type_lsb[] = { 25, 26, 13 };

// Oscillator 3 has no mode, wave scan or wave table, and its rows lie at fixed places.
const int osc3_type_offset = 132;

// One mutant row: its image offsets and NRPN LSBs for mutants 1, 2, 3, 4.
struct Mutant_Row
{
    int offset[4];
    // Stays zero in the tables that list offsets only. Those rows are addressed another way in
    // add_mutant_rows: either one NRPN number plus the mutant index, or a computed LSB for the
    // warps.
    int lsb[4];
};
// The offsets are listed because no single stride fits. The image holds the plain rows of mutants
// 1 and 2 (140 to 166), then their warps (168 to 198), and repeats that pattern for mutants 3 and
// 4 from 200.
const Mutant_Row mutant_mode{ { 140, 154, 200, 214 } };
const Mutant_Row mutant_source1{ { 142, 156, 202, 216 } };
const Mutant_Row mutant_ratio{ { 144, 158, 204, 218 }, { 44, 45, 46, 47 } };
const Mutant_Row mutant_depth{ { 146, 160, 206, 220 }, { 31, 32, 33, 22 } };
const Mutant_Row mutant_feedback{ { 150, 164, 210, 224 }, { 37, 38, 39, 27 } };
const Mutant_Row mutant_window{ { 148, 162, 208, 222 }, { 28, 29, 30, 26 } };
const Mutant_Row mutant_dry_wet{ { 152, 166, 212, 226 }, { 34, 35, 36, 23 } };
// Eight warp rows of two bytes each follow from here: mutant 1 takes 168 to 182, and mutant 2
// starts at 184.
const Mutant_Row mutant_warp{ { 168, 184, 228, 244 } }; // the first warp row's offset

// One mixer source: its level path and name, and the image offset and NRPN LSB (MSB 64) of its
// level, pan and filter-route rows.
struct Mixer_Source
{
    const char* path;
    const char* name;
    int level, level_lsb, pan, pan_lsb, route, route_lsb;
};
// The order here is the order of the rows, not that of the image, where ring lies two bytes before
// noise in each group. The first entry also gets the full default level in add_mixer_rows, so
// moving another source to the top moves that default with it.
const Mixer_Source mixer_sources[] = {
    { "/mixer/osc_1", "Osc 1", 270, 7, 282, 8, 288, 49 },
    { "/mixer/osc_2", "Osc 2", 272, 9, 284, 10, 290, 50 },
    { "/mixer/osc_3", "Osc 3", 274, 11, 286, 12, 292, 51 },
    { "/mixer/noise", "Noise", 278, 13, 296, 14, 302, 52 },
    { "/mixer/ring", "Ring", 276, 1, 294, 4, 300, 53 },
};

// The value of a source row is a position in this list, so inserting or moving a name changes what
// stored patches mean. The defaults 0 and 1 in add_ring_noise_rows pick "Osc 1" and "Osc 2".
const juce::StringArray& ring_sources()
{
    static const juce::StringArray names{ "Osc 1",    "Osc 2",    "Osc 3",    "Noise",    "Mutant 1",
                                          "Mutant 2", "Mutant 3", "Mutant 4", "Mod In 1", "Mod in 2" };
    return names;
}
} // namespace

// The rows stay one to a line, in the order and with the columns of the table.
// clang-format off
void Parameters::add_oscillator_rows()
{
    const auto& v = Value_Lists::get();
    // Two extra choices stand in front, so wave number w is value w + 2 in this list: Saw is 3 in
    // v.waves but 5 here. Only waves 2 to 8 of an oscillator use it.
    juce::StringArray wave_choices{ "Off", "Silence" };
    wave_choices.addArray(v.waves);

    for (int n = 1; n <= 3; ++n)
    {
        const int i = n - 1;
        // Oscillators 1 and 2 each fill 28 bytes: seven rows from mode to wave 1, then seven more
        // waves, two bytes apiece. Oscillator 1 starts at 76 and oscillator 2 at 104.
        const int b = 28 * i;
        const bool full = n != 3; // oscillators 1 and 2
        const auto osc = "/oscs-osc" + juce::String(n);
        // Oscillator 3's rows lie two bytes lower than the formula gives.
        const int at = full ? 78 + b : osc3_type_offset;
        ctx_section = i;

        if (full)
            Row(osc + "/mode").image(76 + b).range(0, 1).nrpn(63, 24, i).names({ "Single", "Wavescan" }).kind(Control_Type::combo).flags("I").add(*this);
        Row(osc + "/type").image(at).def(3).nrpn(63, osc_type_lsb[i]).names(v.waves).kind(Control_Type::horizontal_slider_with_combo).grid(grid::oscillator_type).add(*this);
        {
            // This row is a named object and not one chain, because the converters have to be
            // attached to its record before the row is added. Oscillator 3 starts at -12, an
            // octave below the other two.
            Row semi(osc + "/semi");
            semi.image(at + 2, Value_Type::signed_8bit_b).range(-36, 36).def(full ? 0 : -12).nrpn(63, 17, i).centre(36).flags("Z");
            patch_image::attach_semitone_converters(semi.record());
            semi.add(*this);
        }
        Row(osc + "/cent").image(at + 4, Value_Type::signed_14bit_b).range(-50, 50).nrpn(65, 1 + i).midi(0, 8192).centre(50).flags("Z").add(*this);
        Row(osc + "/key_track").image(at + 6, Value_Type::wide_byte).range(0, 200).def(100).nrpn(63, 84 + i).midi(0, 200).flags("%").add(*this);
        // Oscillator 3 ends here; the rows below would otherwise land at 142 and up, inside the
        // mutants' part of the image.
        if (!full)
            continue;

        Row(osc + "/wave_scan").image(86 + b, Value_Type::wide_byte).range(10, 80).def(10).nrpn(65, 42 + i).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths).add(*this);
        for (int k = 1; k <= 8; ++k)
        {
            const auto wave = osc + "/wave_" + juce::String(k);
            // The solo rows get -1 in place of an image offset. The eight of one oscillator share
            // an NRPN number and are told apart by the third argument, k - 1.
            Row(wave + "_solo").image(-1, Value_Type::wide_byte).range(0, 1).nrpn(63, 27 + i, k - 1).kind(Control_Type::toggle).label("Solo").flags("G").add(*this);
            // Wave 1 takes the plain list and starts at 3, Saw; the others start at 0, Off. The
            // last row, oscillator 2's wave 8, lies at 88 + 28 + 14 = 130, right below oscillator
            // 3's type at 132. The LSBs run from 96 to 103 and from 104 to 111.
            Row(wave).image(88 + b + 2 * (k - 1), Value_Type::wide_byte).def(k == 1 ? 3 : 0).nrpn(63, 96 + 8 * i + k - 1)
                .names(k == 1 ? v.waves : wave_choices).kind(Control_Type::horizontal_slider_with_combo).grid(grid::waves).flags("N").add(*this);
        }
    }
}

// os2 changes only the ratio row, whose range becomes 0 to 1024 instead of 0 to 64. The default is
// the middle of the range in both cases, and the MIDI and raw ranges stay the same.
void Parameters::add_mutant_rows(bool os2)
{
    const auto& v = Value_Lists::get();

    for (int n = 1; n <= 4; ++n)
    {
        const int i = n - 1;
        const auto mutant = "/mutants-mutant" + juce::String(n);
        ctx_section = 14 + n;

        Row(mutant + "/mode").image(mutant_mode.offset[i]).nrpn(63, 33, i).names(v.mutant_modes).kind(Control_Type::combo).flags("I").add(*this);
        // Default 2 means "Osc 1" here but "Osc 3" in the source2 row below, since the two lists
        // start with different names.
        Row(mutant + "/source1").image(mutant_source1.offset[i]).def(2).nrpn(63, 36, i).names(v.source1_types).kind(Control_Type::combo)
            .label("Source").flags("I").add(*this);
        Row(mutant + "/source2").image(-1).def(2).nrpn(63, 34, i).names(v.source2_types).kind(Control_Type::combo).label("Source").flags("GLHI").add(*this);
        Row(mutant + "/ratio").image(mutant_ratio.offset[i]).range(0, os2 ? 1024 : 64).def(os2 ? 512 : 32).nrpn(65, mutant_ratio.lsb[i])
            .midi(0, 8192).raw(0, 1024).add(*this);
        Row(mutant + "/depth").image(mutant_depth.offset[i]).range(0, 1024).def(512).nrpn(64, mutant_depth.lsb[i])
            .midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, 0, 1280).add(*this);
        Row(mutant + "/feedback").image(mutant_feedback.offset[i]).range(0, 150).nrpn(64, mutant_feedback.lsb[i])
            .midi(0, 8192).raw(0, 1024).flags("%").add(*this);
        Row(mutant + "/window").image(mutant_window.offset[i]).range(0, 1024).nrpn(64, mutant_window.lsb[i])
            .midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, 0, 1280).add(*this);
        Row(mutant + "/dry_wet").image(mutant_dry_wet.offset[i]).range(0, 100).nrpn(64, mutant_dry_wet.lsb[i])
            .midi(0, 8192).raw(0, 1024).flags("%").add(*this);
        // Both number runs end exactly at a limit: warp 8 of mutant 4 gets LSB 96 + 24 + 7 = 127,
        // the highest seven-bit number, and offset 244 + 14 = 258, just before the ring
        // modulator's first row at 260.
        for (int k = 1; k <= 8; ++k)
            Row(mutant + "/warp_" + juce::String(k)).image(mutant_warp.offset[i] + 2 * (k - 1)).range(0, 1024).nrpn(64, 96 + 8 * i + k - 1)
                .midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, 0, 1280).add(*this);
    }
}

void Parameters::add_ring_noise_rows()
{
    ctx_section = ring_noise_section;

    Row("/ring_noise/source_1").image(260).def(0).nrpn(63, 38, 0).names(ring_sources()).kind(Control_Type::combo).flags("I").add(*this);
    Row("/ring_noise/source_2").image(262).def(1).nrpn(63, 38, 1).names(ring_sources()).kind(Control_Type::combo).flags("I").add(*this);
    Row("/ring_noise/noise_type").image(268).nrpn(63, 39)
        .names({ "White", "Pink", "Brown", "Red", "Blue", "Violet", "Grey" }).kind(Control_Type::combo).flags("I").add(*this);
    Row("/ring_noise/depth").image(264).range(0, 1024).def(512).nrpn(64, 3).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, 0, 1280).add(*this);
}

void Parameters::add_mixer_rows()
{
    ctx_section = mixer_section;

    Row("/mixer/solo").image(280).range(0, 1).nrpn(63, 37).kind(Control_Type::toggle).add(*this);
    for (const auto& s : mixer_sources)
    {
        const juce::String level = s.path;
        // Compares addresses, which works only because s is a reference into the table; with a
        // copy no source would count as the first.
        const bool first = &s == &mixer_sources[0];
        Row(level).image(s.level).range(0, 1024).def(first ? 1024 : 0).nrpn(64, s.level_lsb)
            .midi(0, 8192).raw(0, 1024).kind(Control_Type::vertical_slider).display(Display_Kind::tenths, 0, 1280).add(*this);
        Row(level + "_pan").image(s.pan).range(-512, 512).nrpn(64, s.pan_lsb)
            .midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, -640, 640).centre(512).flags("Z").add(*this);
        Row(level + "_flt_route").image(s.route).range(0, 100).nrpn(64, s.route_lsb)
            .midi(0, 8192).raw(0, 1024).kind(Control_Type::horizontal_slider).display(Display_Kind::split_reversed).label(juce::String(s.name) + " Flt Rt").add(*this);
    }
}
// clang-format on
} // namespace nep_tv::Derid
