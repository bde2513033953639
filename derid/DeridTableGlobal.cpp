// The synth table's global sections: patch, voice, arpeggiator, ribbon and system. Each row is
// one line of the table: path, image offset:type, range, default, NRPN, scaling, how it is
// shown, flags.
#include "derid/DeridParameterRow.h"
#include "derid/DeridParameters.h"
#include "derid/DeridValueLists.h"

namespace nep_tv::Derid
{
namespace
{
// Set by the methods below before their first row. add_patch_rows sets none, so what runs before
// it decides the section of the patch rows.
constexpr int voice_section = 27;
constexpr int arp_section = 26;
constexpr int ribbon_section = 69;
constexpr int system_section = 28;
} // namespace

// The rows stay one to a line, in the order and with the columns of the table.
// clang-format off
void Parameters::add_patch_rows(bool os2)
{
    // Before any section is set: the rows keep the section the collection holds on entry.
    Row("/patch/id").image(2, Value_Type::u16_le).range(0, 127).def(0).flags("DRX").add(*this);
    // A single byte, wedged between the 16-bit number at 2 and the name that starts at 5. The
    // default depends on the firmware: 0 for version 2, otherwise 7.
    Row("/patch/category").image(4, Value_Type::byte).range(0, 127).def(os2 ? 0 : 7).flags("RX").add(*this);
    // The colour at 22 follows the name, which leaves the bytes 5 to 21 for it, 17 in all.
    Row("/patch/name").image(5, Value_Type::patch_name).range(0, 127).def(0).flags("DRX").add(*this);
    Row("/patch/colour").image(22, Value_Type::u16_le).range(0, 127).def(1).flags("DRX").add(*this);
    // MIDI carries the value itself, with no scaling. The arpeggiator's tempo has the same range
    // and default and shows them in tenths, so 1200 reads 120.0.
    Row("/patch/tempo").image(24, Value_Type::u16_le).range(300, 2400).def(1200).midi(300, 2400).add(*this);
}

// The firmware decides the form of two rows, glide and vib_amount; the others are the same for
// both.
void Parameters::add_voice_rows(bool os2)
{
    const auto& v = Value_Lists::get();
    ctx_section = voice_section;

    Row("/voice/poly").image(26).range(0, 6).nrpn(63, 19).names(v.poly_types).kind(Control_Type::combo).grid(grid::wide_caption).flags("I").add(*this);
    Row("/voice/st_mode").image(36).def(1).nrpn(63, 72).names(v.stereo_modes).kind(Control_Type::combo).grid(grid::wide_caption).flags("I").add(*this);
    // Keys count from 1, not 0, on MIDI and in the image, which the identity map spells out. The
    // third NRPN argument is an index under 63/82: the key takes 0 and the scale_note rows take 1
    // to 11.
    Row("/voice/key_lock").image(56).nrpn(63, 82, 0).names(v.keys).kind(Control_Type::combo).grid(grid::wide_caption)
        .value_map(numbers(1, 12), numbers(1, 12)).flags("I").add(*this);
    Row("/voice/scale").image(58).def(1).names(v.scales).kind(Control_Type::combo).grid(grid::wide_caption).flags("I").add(*this);
    // The offset -1 marks a row with no place in the image; in this table such rows carry the flag
    // G.
    Row("/voice/snap").image(-1).range(0, 1).nrpn(63, 53).kind(Control_Type::toggle).flags("G").add(*this);
    // Offset and NRPN stay the same while a switch becomes a choice of three, so a stored 1 still
    // means glide on.
    if (os2)
        Row("/voice/glide").image(48).nrpn(63, 18).names({ "Off", "Glide", "Gliss" }).kind(Control_Type::combo).flags("I").add(*this);
    else
        Row("/voice/glide").image(48).range(0, 1).nrpn(63, 18).kind(Control_Type::toggle).add(*this);
    Row("/voice/glide_legato").image(54).range(0, 1).nrpn(63, 31).kind(Control_Type::toggle).add(*this);
    Row("/voice/warm_mode").image(320).range(0, 1).nrpn(63, 79).kind(Control_Type::toggle).add(*this);
    Row("/voice/rand_phase").image(34).range(0, 1).nrpn(63, 30).kind(Control_Type::toggle).add(*this);
    Row("/voice/vib_bpm").image(46).range(0, 1).nrpn(63, 73).kind(Control_Type::toggle).add(*this);
    // Counts from 1 on MIDI as well; without the explicit midi range the ends would not be stated
    // as equal to the value's.
    Row("/voice/density").image(28).range(1, 8).def(4).nrpn(63, 60).midi(1, 8).add(*this);
    Row("/voice/detune").image(30).range(0, 127).def(32).nrpn(63, 57).add(*this);
    Row("/voice/st_width").image(38).range(0, 127).nrpn(63, 68).add(*this);
    Row("/voice/analog_feel").image(32).range(0, 127).nrpn(63, 70).add(*this);
    // The newer range has ten times the resolution: 0 to 120 shown in tenths covers the same 0 to
    // 12 as the whole numbers below.
    if (os2)
        Row("/voice/vib_amount").image(42).range(0, 120).def(2).nrpn(63, 67).midi(0, 120).display(Display_Kind::tenths).add(*this);
    else
        Row("/voice/vib_amount").image(42).range(0, 12).def(2).nrpn(63, 67).add(*this);
    Row("/voice/vib_rate").image(44).range(0, 127).def(102).nrpn(63, 66).add(*this);
    Row("/voice/glide_time").image(50).range(0, 127).def(16).nrpn(63, 21).flags("H").add(*this);
    // The centre shifts -64 to 64 onto MIDI 0 to 128, so a straight curve, 0, goes out as 64.
    Row("/voice/glide_curve").image(52).range(-64, 64).nrpn(63, 20).midi(0, 128).centre(64).flags("HZ").add(*this);
    Row("/voice/pitch_bend").image(40).range(0, 24).def(2).nrpn(63, 65).add(*this);
    Row("/voice/vib_rate_sync").image(-1).nrpn(63, 63).names(v.vib_rate_sync).kind(Control_Type::combo).flags("GLHI").add(*this);
    // Starts at 1 because index 0 of this NRPN belongs to key_lock.
    for (int n = 1; n <= 11; ++n)
        Row("/voice/scale_note_" + juce::String(n)).image(-1).range(0, 127).nrpn(63, 82, n).flags("GHRX").add(*this);
    // Eight 16-bit places right after the scale at 58: n = 1 gives 60 and n = 8 gives 74. They
    // have no NRPN of their own.
    for (int n = 1; n <= 8; ++n)
        Row("/voice/scale_custom_" + juce::String(n)).image(58 + 2 * n).range(0, 127).flags("XM").add(*this);
    Row("/voice/unknown").image(-1).range(0, 127).nrpn(63, 69, 0).flags("GRX").add(*this);
}

void Parameters::add_arp_rows(bool os2)
{
    const auto& v = Value_Lists::get();
    ctx_section = arp_section;

    // The only thing the firmware changes in this section: six octaves or four. The map of the
    // octave row is sized from this list, so names and numbers stay in step.
    const juce::StringArray octaves = os2 ? juce::StringArray{ "1", "2", "3", "4", "5", "6" }
                                          : juce::StringArray{ "1", "2", "3", "4" };

    // Twelve rows share NRPN 57/3 and differ in the index, 0 to 11, each used once. The rows do
    // not follow the index, so a new row needs a look through all of them. Latch, clock_lock and
    // tempo stand outside this group.
    Row("/arp/on").image(828).range(0, 1).nrpn(57, 3, 0).kind(Control_Type::toggle).add(*this);
    Row("/arp/latch").image(830).range(0, 1).kind(Control_Type::toggle).add(*this);
    Row("/arp/tap_trig").image(820).range(0, 1).nrpn(57, 3, 8).kind(Control_Type::toggle).add(*this);
    Row("/arp/clock_lock").image(464).range(0, 1).kind(Control_Type::toggle).add(*this);
    Row("/arp/mode").image(816).nrpn(57, 3, 6).names(v.arp_modes).kind(Control_Type::combo).flags("I").add(*this);
    Row("/arp/octave_mode").image(812).nrpn(57, 3, 4).names(v.arp_oct_modes).kind(Control_Type::combo).flags("I").add(*this);
    // The number is the octave count itself: "1" is 1, not 0.
    Row("/arp/octave").image(814).nrpn(57, 3, 5).names(octaves).kind(Control_Type::combo)
        .value_map(numbers(1, octaves.size()), numbers(1, octaves.size())).flags("I").add(*this);
    Row("/arp/division").image(806).def(4).nrpn(57, 3, 1).names(v.arp_divisions).kind(Control_Type::combo).flags("I").add(*this);
    Row("/arp/tempo").image(804).range(300, 2400).def(1200).nrpn(63, 56).midi(300, 2400).display(Display_Kind::tenths).add(*this);
    // The lower end is not subtracted: 50, an even swing, goes out as 50.
    Row("/arp/swing").image(808).range(50, 75).def(50).nrpn(57, 3, 2).midi(50, 75).flags("%").add(*this);
    Row("/arp/phrase").image(822).range(1, 64).def(1).nrpn(57, 3, 9).midi(1, 64).add(*this);
    Row("/arp/length").image(818).range(0, 33).nrpn(57, 3, 7).add(*this);
    Row("/arp/ratchet").image(824).range(0, 127).nrpn(57, 3, 10).add(*this);
    Row("/arp/gate").image(810).range(5, 100).def(50).nrpn(57, 3, 3).midi(5, 100).flags("%").add(*this);
    Row("/arp/chance").image(826).range(0, 100).nrpn(57, 3, 11).midi(0, 100).flags("%").add(*this);
}

void Parameters::add_ribbon_rows(bool os2)
{
    const auto& v = Value_Lists::get();
    ctx_section = ribbon_section;

    // The default mode and the default octave depend on the firmware. The rows with an NRPN share
    // 63/59 and are told apart by the index, which jumps from 3 to 16 at glide.
    Row("/ribbon/mode").image(432).def(os2 ? 0 : 2).nrpn(63, 59, 0).names(v.ribbon_modes).kind(Control_Type::combo).flags("I").add(*this);
    Row("/ribbon/span").image(434).range(0, 127).def(1).nrpn(63, 59, 1).add(*this);
    Row("/ribbon/hold").image(436).range(0, 127).def(4).add(*this);
    Row("/ribbon/octave").image(438).range(0, 127).def(os2 ? 0 : 1).nrpn(63, 59, 2).add(*this);
    Row("/ribbon/quant").image(440).range(0, 127).nrpn(63, 59, 3).add(*this);
    Row("/ribbon/glide").image(442).range(0, 127).nrpn(63, 59, 16).add(*this);
    Row("/ribbon/wheel_vol").image(444).range(0, 127).def(1).add(*this);
    Row("/ribbon/key_lock").image(446).range(0, 127).def(1).add(*this);
    Row("/ribbon/scale").image(448).range(0, 127).def(1).add(*this);
    // Starts at 2, since n = 1 would give offset 448, which is the scale's. The last note, n = 8,
    // lies at 462, just before the arpeggiator's clock_lock at 464.
    for (int n = 2; n <= 8; ++n)
        Row("/ribbon/note_" + juce::String(n)).image(446 + 2 * n).range(0, 127).add(*this);
}

void Parameters::add_system_rows()
{
    const auto& v = Value_Lists::get();
    ctx_section = system_section;

    // These rows exist on MIDI only, all with offset -1 and the flag G. The source list is the one
    // the ribbon mode uses, so a change to ribbon_modes shows up here too.
    Row("/system/cv_source").image(-1).nrpn(63, 76).names(v.ribbon_modes).kind(Control_Type::combo).flags("GI").add(*this);
    Row("/system/at_delay").image(-1).range(0, 400).nrpn(63, 61).flags("G").add(*this);
    Row("/system/at_fade_in").image(-1).range(0, 400).nrpn(63, 62).flags("G").add(*this);
    Row("/system/at_release").image(-1).range(0, 400).nrpn(63, 77).flags("G").add(*this);
    Row("/system/overflow").image(-1).range(0, 1).nrpn(63, 75).kind(Control_Type::toggle).flags("G").add(*this);
}
// clang-format on
} // namespace nep_tv::Derid
