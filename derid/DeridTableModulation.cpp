// The synth table's last rows: the eight macros with their eight targets, the 32 slots of the
// modulation matrix and the two misc rows.
#include "derid/DeridDestinations.h"
#include "derid/DeridParameterRow.h"
#include "derid/DeridParameters.h"

namespace nep_tv::Derid
{
namespace
{
constexpr int macro_count = 8;
constexpr int target_count = 8;
// Also the distance between two names in the image, so it sets both the length and the offset of
// each name row.
constexpr int macro_name_length = 17;
constexpr int misc_section = 70;

// The number is what goes out on MIDI; the position in the finished list is not kept here, because
// it depends on which entries the firmware allows.
struct Mod_Source
{
    const char* name;
    int number;
    bool os2_only;
};

// The named sources, in list order; the controllers follow them.
const Mod_Source fixed_mod_sources[] = {
    { "None", 0, false },          { "Env 1", 129, false },      { "Env 2", 130, false },
    { "Env 3", 131, false },       { "Env 4", 132, false },      { "Env 5", 133, false },
    { "LFO 1", 134, false },       { "LFO 2", 135, false },      { "LFO 3", 136, false },
    { "LFO 4", 137, false },       { "LFO 5", 138, false },      { "LFO 1+", 139, false },
    { "LFO 2+", 140, false },      { "LFO 3+", 141, false },     { "LFO 4+", 142, false },
    { "LFO 5+", 143, false },      { "Mono Aft T", 146, false }, { "Poly Aft T", 147, false },
    { "Keytrack", 150, false },    { "Vel On", 148, false },     { "Vel Off", 427, false },
    { "Pitch Bend", 151, false },  { "Mod Wheel", 152, false },  { "Ribbon Abs", 155, false },
    { "Ribbon Abs+", 153, false }, { "Ribbon Rel", 156, false }, { "Expr Pedal", 159, false },
    { "Sus Pedal", 232, false },   { "Mod In 1", 157, false },   { "Mod In 2", 158, false },
    { "MPE X", 424, false },       { "MPE Y abs", 426, false },  { "MPE Y rel", 430, false },
    { "Voice Mod", 431, true },    { "Voice Mod +", 432, true },
};
} // namespace

// Builds the list of sources with three facts each: name, MIDI number and position. The position
// is the list size at the moment of adding, so leaving out the two os2_only entries moves the
// controllers: CC 0 is at 35 with them and at 33 without. Numbers are not unique: "Sus Pedal" and
// "CC 64" both have 232.
nep_midi::ParameterMap make_mod_sources(bool os2)
{
    nep_midi::ParameterMap map;
    auto append = [&map](const juce::String& name, int number) {
        map.entries.push_back({ name, number, (int) map.entries.size() });
    };
    for (const auto& s : fixed_mod_sources)
        if (os2 || !s.os2_only)
            append(s.name, s.number);

    // Controller sources run from 168 and jump from 255 to 384.
    int number = 168;
    for (int cc = 0; cc < 128; ++cc)
    {
        append("CC " + juce::String(cc), number);
        // CC 87 takes 255 and CC 88 continues at 384, so CC 127 ends at 423, just below "MPE X" at
        // 424.
        if (++number == 256)
            number = 384;
    }
    return map;
}

// The rows stay one to a line, in the order and with the columns of the table.
// clang-format off
void Parameters::add_macro_rows()
{
    for (int n = 1; n <= macro_count; ++n)
    {
        // Macros take the sections 29 to 36, directly after the system section 28; the matrix
        // slots carry on from 37.
        ctx_section = 28 + n;
        const auto macro = "/macro_" + juce::String(n);

        // Unlike most 1024-step rows, MIDI runs only to 1024 here, one unit for each step. The
        // short name has no number, so all eight macros share it.
        Row(macro + "/pos").image(1602 + 2 * (n - 1)).range(0, 1024).nrpn(63, 87 + n).midi(0, 1024).raw(0, 1024)
            .display(Display_Kind::tenths, 0, 1280).kind(Control_Type::horizontal_slider).short_name("macro_pos").add(*this);
        {
            Row name(macro + "/name");
            // Names are packed without gaps: macro 1 at 1626, macro 2 at 1643.
            name.image(1626 + macro_name_length * (n - 1), Value_Type::text).kind(Control_Type::label).flags("MX");
            name.record().attr_text = "Macro" + juce::String(n); // the text a patch's defaults give it
            name.record().sysex_len = macro_name_length;
            name.add(*this);
        }
        Row(macro + "/renamed").image(412 + 2 * (n - 1)).range(0, 1023).def(256).flags("RXM").add(*this);
        // One byte for each macro, so the offset grows by one, not two; the eight bytes 1618 to
        // 1625 end where the names begin.
        Row(macro + "/button").image(1618 + (n - 1), Value_Type::byte).short_name("macro_button").flags("MX").add(*this);

        for (int m = 1; m <= target_count; ++m)
        {
            const auto target = macro + "_t_" + juce::String(m) + "/";
            // Counts the targets through all macros, 1 to 64, for the NRPN, while the next line
            // gives the matching byte distance. Macro 2, target 3 has t = 11 and at = 20, so its
            // destination is NRPN 62/58 at offset 1238.
            const int t = 8 * (n - 1) + m;
            // Reaches 126 for the last target. The blocks for depth, dest, button and key start
            // 128 bytes apart, at 1090, 1218, 1346 and 1474, so a ninth macro or target would run
            // into the next block.
            const int at = 16 * (n - 1) + 2 * (m - 1);
            // Counts from 0, while the path of the same target counts from 1.
            const auto short_base = "macro_dest_" + juce::String(m - 1);

            // The destination list is installed with the destination maps.
            Row(target + "dest").image(1218 + at).range(0, -1).nrpn(62, 47 + t).kind(Control_Type::combo).grid(grid::macro_dest).label("Dest")
                .short_name(short_base + "_dest").flags("IMX").add(*this);
            // The display covers twice the span of the filter amounts: -128.0 to 128.0 over 1024
            // steps, a quarter for each step.
            Row(target + "button").image(1346 + at).range(-512, 512).nrpn(61, 47 + t).midi(0, 8192).raw(0, 1024)
                .display(Display_Kind::tenths, -1280, 1280).kind(Control_Type::horizontal_slider).centre(512).label("Button Val").short_name(short_base + "_val").flags("ZMX").add(*this);
            Row(target + "depth").image(1090 + at).range(-512, 512).nrpn(54, 47 + t).midi(0, 8192).raw(0, 1024)
                .display(Display_Kind::tenths, -1280, 1280).kind(Control_Type::horizontal_slider).centre(512).label("Depth").flags("Z").add(*this);
            Row(target + "key").image(1474 + at).range(0, 127).short_name(short_base + "_depth").flags("MX").add(*this);
        }
    }
}

void Parameters::add_mod_matrix_rows()
{
    // Built once for all slots. The switch has to be set before this call, since it decides both
    // the entries and their positions. The three lists below run parallel and must come from the
    // same map.
    const auto sources = make_mod_sources(get_switch("os_2.0"));
    const auto source_names = sources.get_names(false);
    const auto source_numbers = sources.get_values();
    const auto source_positions = sources.get_sysex_map();

    for (int n = 1; n <= mod_slot_count; ++n)
    {
        ctx_section = 36 + n;
        const auto slot = "/mod_" + juce::String(n) + "/";

        // MIDI uses the source's number and the image its position: "Env 1" goes out as 129 and is
        // stored as 1.
        Row(slot + "source").image(898 + 2 * (n - 1)).nrpn(mod_source_nrpn, n - 1).names(source_names).kind(Control_Type::combo).grid(grid::mod_source)
            .short_name("mod_source").value_map(source_numbers, source_positions).flags("IMX").add(*this);
        // The range from 0 to -1 is empty, as for the macro targets: no destination can be chosen
        // until a list is installed.
        Row(slot + "dest").image(962 + 2 * (n - 1)).range(0, -1).nrpn(mod_dest_nrpn, n - 1).kind(Control_Type::combo).grid(grid::mod_dest)
            .short_name("mod_dest").flags("IMX").add(*this);
        // The NRPN counts from 64 for slot 1, whereas source and dest count from 0. In the image
        // the 16-bit values of one kind lie together, with depth first at 834.
        Row(slot + "depth").image(834 + 2 * (n - 1)).range(-512, 512).nrpn(65, 63 + n).midi(0, 8192).raw(0, 1024)
            .display(Display_Kind::tenths, -1280, 1280).centre(512).short_name("mod_depth").flags("Z").add(*this);
        Row(slot + "key").image(1026 + 2 * (n - 1)).range(0, 127).short_name("mod_key").flags("MX").add(*this);
    }

    // Without this the two rows would land in the section of the last slot.
    ctx_section = misc_section;
    Row("/misc/extend").image(466).def(2).add(*this);
    Row("/misc/mixsolo").image(832).def(5).add(*this);
}
// clang-format on
} // namespace nep_tv::Derid
