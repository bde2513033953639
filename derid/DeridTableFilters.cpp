// The synth table's two filters and the amplifier. Every row is of type 3.
#include "derid/DeridParameterRow.h"
#include "derid/DeridParameters.h"
#include "derid/DeridValueLists.h"

namespace nep_tv::Derid
{
namespace
{
// Each number stays in ctx_section for all rows added until the next assignment, so a row's place
// in the methods below decides its section.
constexpr int filter1_section = 3;
constexpr int filter2_section = 4;
constexpr int amp_section = 21;

// Firmware 2 moved "Vowel" to the end of the list; its numbers on MIDI and in the image stayed
// apart from its position.
const juce::StringArray filter1_types{ "LP Ldr12", "LP Ldr24",  "LP Fat12",  "LP Fat24",
                                       "LP Gate",  "LP MS20",   "HP MS20",   "LP 3-Ler",
                                       "BP 3-Ler", "HP 3-Ler",  "LP Stn12",  "BP Stn12",
                                       "HP Stn12", "LP 1 Pole", "LP 8 Pole", "Vowel" };
// Both maps run parallel to filter1_types, entry by entry. From "LP Stn12" at position 10 the
// numbers are one ahead, 11 in both maps. "Vowel" at position 15 goes out as 10 but is stored as
// 16, so neither map can stand in for the other.
const juce::Array<int> filter1_type_midi{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 10 };
const juce::Array<int> filter1_type_image{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16 };

// Here "Vowel" sits at position 10, which is also its MIDI number, so the position serves as the
// number and the row needs no value_map.
const juce::StringArray filter1_types_before_os2{ "LP Ldr12", "LP Ldr24", "LP Fat12",  "LP Fat24",
                                                  "LP Gate",  "LP MS20",  "HP MS20",   "LP 3-Ler",
                                                  "BP 3-Ler", "HP 3-Ler", "Vowel",     "LP Stn12",
                                                  "BP Stn12", "HP Stn12", "LP 1 Pole", "LP 8 Pole" };
} // namespace

// The rows stay one to a line, in the order and with the columns of the table.
// clang-format off
void Parameters::add_filter_rows(bool os2)
{
    const auto& v = Value_Lists::get();
    const auto f1 = juce::String("/filters-filter1/");
    const auto f2 = juce::String("/filters-filter2/");

    ctx_section = filter1_section;
    // The firmware changes this row only. Path, offset and NRPN are the same in both branches, so
    // code that looks the row up need not know the version; what a stored 10 or above means does
    // depend on it.
    if (os2)
        Row(f1 + "type").image(304).nrpn(63, 40).names(filter1_types).kind(Control_Type::combo).value_map(filter1_type_midi, filter1_type_image).flags("I").add(*this);
    else
        Row(f1 + "type").image(304).nrpn(63, 40).names(filter1_types_before_os2).kind(Control_Type::combo).flags("I").add(*this);
    Row(f1 + "routing").image(298).range(0, 1).nrpn(63, 44).buttons("Ser", "Par").kind(Control_Type::toggle).add(*this);
    Row(f1 + "drive_route").image(324).range(0, 1).nrpn(63, 41).buttons("Pre", "Post").kind(Control_Type::toggle).add(*this);
    // One step is eight MIDI units and one raw unit, and is shown as an eighth: value 512 reads
    // 64.0, the top 1024 reads 128.0.
    Row(f1 + "drive").image(322).range(0, 1024).nrpn(64, 43).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, 0, 1280).add(*this);
    // The default is the top of the range, 128.0; the second filter's cutoff names no default.
    Row(f1 + "cutoff").image(306).range(0, 1024).def(1024).nrpn(64, 40).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, 0, 1280).add(*this);
    Row(f1 + "res").image(308).range(0, 1024).nrpn(64, 41).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, 0, 1280).add(*this);
    // The value is a percentage with its zero in the middle, so centre(200) shifts -200 to 200
    // onto 0 to 400. The default of 100 lies three quarters of the way up. With 400 steps over
    // 1024 raw units, several raw numbers fall on one percentage.
    Row(f1 + "keytrack").image(318).range(-200, 200).def(100).nrpn(65, 102).midi(0, 8192).raw(0, 1024).centre(200).flags("Z%").add(*this);
    Row(f1 + "control").image(310).range(0, 1024).nrpn(64, 42).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, 0, 1280).add(*this);
    Row(f1 + "vowels").image(326).nrpn(63, 46).names(v.vowel_orders).kind(Control_Type::horizontal_slider_with_combo).add(*this);
    // The pattern of the signed amounts here and in the amplifier: centre(512) maps -512 to 512
    // onto raw 0 to 1024, so no modulation is raw 512 and not 0. One step is shown as an eighth,
    // with -64.0 and 64.0 at the ends.
    Row(f1 + "env1_amt").image(312).range(-512, 512).nrpn(65, 97).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, -640, 640).centre(512).flags("Z").add(*this);
    Row(f1 + "lfo1_amt").image(314).range(-512, 512).nrpn(65, 96).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, -640, 640).centre(512).flags("Z").add(*this);
    Row(f1 + "vel_env").image(316).range(-512, 512).nrpn(65, 105).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, -640, 640).centre(512).flags("Z").add(*this);

    ctx_section = filter2_section;
    // This offset lies far from the filter's other rows at 328 to 340, so offsets cannot be worked
    // out from the order of the rows.
    Row(f2 + "type").image(468).nrpn(63, 35).names(v.filter2_types).kind(Control_Type::combo).flags("I").add(*this);
    // Coarser than its neighbours: 128 steps cover the full MIDI and raw ranges, so one step is 64
    // MIDI units, eight raw units and 1.0 on the display.
    Row(f2 + "morph").image(328).range(0, 128).def(128).nrpn(64, 46).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, 0, 1280).add(*this);
    Row(f2 + "cutoff").image(330).range(0, 1024).nrpn(64, 44).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, 0, 1280).add(*this);
    Row(f2 + "res").image(332).range(0, 1024).nrpn(64, 45).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, 0, 1280).add(*this);
    Row(f2 + "keytrack").image(340).range(-200, 200).nrpn(65, 103).midi(0, 8192).raw(0, 1024).centre(200).flags("Z%").add(*this);
    Row(f2 + "env1_amt").image(334).range(-512, 512).nrpn(65, 99).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, -640, 640).centre(512).flags("Z").add(*this);
    Row(f2 + "vel_env").image(338).range(-512, 512).nrpn(65, 106).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, -640, 640).centre(512).flags("Z").add(*this);
    Row(f2 + "lfo1_amt").image(336).range(-512, 512).nrpn(65, 98).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, -640, 640).centre(512).flags("Z").add(*this);
}

void Parameters::add_amp_rows()
{
    // Must come before the first row, or the amplifier rows would join the section that was set
    // last.
    ctx_section = amp_section;

    // The only row of the three with a label set by hand.
    Row("/amp/lfo2_amt").image(342).range(-512, 512).nrpn(65, 100).midi(0, 8192).raw(0, 1024)
        .display(Display_Kind::tenths, -640, 640).centre(512).label("LFO2 Amt").flags("Z").add(*this);
    Row("/amp/vel_env").image(344).range(-512, 512).nrpn(65, 107).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, -640, 640).centre(512).flags("Z").add(*this);
    // The default of 512 is the middle of the range and reads 64.0.
    Row("/amp/level").image(346).range(0, 1024).def(512).nrpn(64, 2).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, 0, 1280).add(*this);
}
// clang-format on
} // namespace nep_tv::Derid
