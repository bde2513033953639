// The FX table: the pre-FX and post-FX blocks with their nine effect types, the delay and the
// reverb, and the re-ranging of the five generic parameters of a block when its type changes.
#include "derid/DeridFX.h"
#include "derid/DeridParameterRow.h"
#include "derid/DeridParameters.h"

#include <cmath>
#include <cstdio>

namespace nep_tv::Derid
{
namespace
{
// These numbers go into ctx_section ahead of the rows they apply to. The rows are made in the
// order pre, delay, reverb, post, which is not the order of the numbers.
constexpr int pre_section = 22;
constexpr int post_section = 23;
constexpr int delay_section = 24;
constexpr int reverb_section = 25;

// The index is the effect type. Bypass is 0 and has no parameter names, so type t finds its names
// in param_names[t - 1]; both lists and the type numbers tested in apply_fx_rule have to change
// together.
const juce::StringArray pre_post_fx_types{ "Bypass", "Chorus",  "Flanger", "Rotary",   "Phaser",
                                           "Lo-Fi",  "Tremelo", "EQ",      "Compress", "Distort" };
const juce::StringArray sidechain_types{ "Off", "BPM Duck", "Tap", "Mod In 1", "Mod In 2" };
const juce::StringArray delay_types{ "Mono", "Stereo", "Pan Delay", "LRC Delay", "Reverse" };
const juce::StringArray delay_sync_types{ "1/64T", "1/64", "1/32T", "1/64.", "1/32", "1/16T", "1/32.",
                                          "1/16",  "1/8T", "1/16.", "1/8",   "1/4T", "1/8.",  "1/4",
                                          "1/2T",  "1/4.", "1/2",   "1/1T",  "1/2.", "1/1",   "1/1." };
// One number for each of the 21 sync names, in steps of eight: "1/4" at index 13 has the number
// 104.
const juce::Array<int> sync_value_map = numbers(0, 160, 8);
const juce::StringArray reverb_types{ "Hall", "Room", "Plate", "Cloud" };

// The five parameter names of each effect type 1..9.
const char* const param_names[9][5] = {
    { "Rate", "Depth", "Offset", "Feedback", "Mono/Stereo" },
    { "Rate", "Depth", "Offset", "Feedback", "Mono/Stereo" },
    { "Lo-Speed", "Hi-Speed", "Lo-Depth", "Hi-Depth", "Low/High" },
    { "Rate", "Feedback", "Depth", "Phase", "Offset" },
    { "Cutoff", "Res", "Filter Type", "Output", "Sampling" },
    { "Rate", "Depth", "LFO Shape", "Phase", "Pitch Mod" },
    { "Lo Gain", "Hi Gain", "Mid Gain", "Crossover Lo", "Crossover Hi" },
    { "Ratio", "Thresh", "Attack", "Release", "Output" },
    { "Drive", "Tone", "Asym", "Curve", "Output" },
};

// Reverb step times: 128 steps of eight values each.
const int reverb_step_ms[] = { 120, 130, 140, 155, 170, 185, 200, 215, 230, 245, 260, 280,
                               300, 320, 345, 370, 400, 420, 440, 460, 480, 500, 520, 540,
                               560, 570, 600, 630, 660, 700, 730, 765, 800, 860, 930 };
// The step tables are split by how they are printed: whole milliseconds above, seconds with two
// decimals here, seconds with one decimal below.
const double reverb_step_s2[] = { 1.00, 1.02, 1.04, 1.06, 1.08, 1.10, 1.15, 1.20, 1.25, 1.30, 1.35,
                                  1.40, 1.45, 1.50, 1.55, 1.60, 1.67, 1.75, 1.80, 1.90, 2.00, 2.05,
                                  2.10, 2.15, 2.20, 2.25, 2.30, 2.36, 2.43, 2.50, 2.60, 2.70, 2.80,
                                  2.90, 3.00, 3.10, 3.20, 3.30, 3.40, 3.50, 3.60, 3.70, 3.80, 3.90,
                                  3.95, 4.00, 4.10, 4.20, 4.40, 4.60, 4.80, 5.00, 5.20, 5.40, 5.60,
                                  5.90, 6.20, 6.50, 6.80, 7.20, 7.60, 8.00, 8.80, 9.60 };
const double reverb_step_s1[] = { 10.4, 11.0, 12.0, 13.0, 14.0, 15.0, 16.0, 17.0, 18.0, 19.0,
                                  20.0, 21.0, 22.0, 23.0, 24.0, 25.0, 27.0, 29.0, 31.0, 33.0,
                                  35.0, 38.0, 42.0, 45.0, 51.0, 58.0, 65.0, 75.0, 90.0 };
// make_reverb_time_texts reads step k / 8 for k up to 1023, so index 127 must exist; with fewer
// steps the last texts would come out empty.
static_assert(std::size(reverb_step_ms) + std::size(reverb_step_s2) + std::size(reverb_step_s1) == 128);

// Delay times in milliseconds at every 64th value; the values between lie on straight lines.
const double delay_anchor_ms[] = { 1.0,   9.0,   25.0,  55.0,   95.0,   135.0,  200.0,  280.0, 360.0,
                                   480.0, 640.0, 850.0, 1090.0, 1500.0, 1900.0, 2300.0, 3000.0 };

// Keeps trailing zeros, so 2.5 at two decimals gives "2.50". The size given to snprintf cuts an
// overlong text instead of overrunning the buffer.
juce::String fixed(double x, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.*f", decimals, x);
    return text;
}
} // namespace

// One text for each value from 0 to 1024, both ends included, on a straight line from 0.5 to
// 250.0. The row's default of 190 gives 0.5 + 190 * 249.5 / 1024 = 46.79, so "46.8"; the row adds
// the unit itself.
juce::StringArray make_reverb_pre_delay_texts()
{
    juce::StringArray texts;
    for (int k = 0; k <= 1024; ++k)
        texts.add(fixed(0.5 + k * 249.5 / 1024.0, 1));
    return texts;
}

// Joins the step tables into one list and holds each step for eight values. The row's default of
// 368 takes step 46, which is entry 11 of the two-decimal table after the 35 millisecond steps:
// "1.40 s".
juce::StringArray make_reverb_time_texts()
{
    juce::StringArray steps;
    for (int ms : reverb_step_ms)
        steps.add(juce::String(ms) + " ms");
    for (double s : reverb_step_s2)
        steps.add(fixed(s, 2) + " s");
    for (double s : reverb_step_s1)
        steps.add(fixed(s, 1) + " s");

    juce::StringArray texts;
    for (int k = 0; k < 1024; ++k)
        texts.add(steps[k / 8]);
    // Value 1024 lies past the last step (1024 / 8 = 128) and gets a text of its own, which brings
    // the list to 1025 entries.
    texts.add("Freeze");
    return texts;
}

// Interpolates between the two anchors around the value. The row's default of 424 falls in segment
// 6, 40 values past 384: 200 + (280 - 200) * 40 / 64 = 250 ms.
double delay_time_ms(int value)
{
    value = juce::jlimit(0, 1024, value);
    // The top value 1024 would give segment 16, whose upper anchor does not exist. Held at 15, it
    // is computed as the far end of the last segment, 3000 ms.
    const int i = juce::jmin(value / 64, 15);
    const double a = delay_anchor_ms[i], b = delay_anchor_ms[i + 1];
    return a + (b - a) * (value - 64 * i) / 64.0;
}

juce::StringArray make_delay_time_texts()
{
    juce::StringArray texts;
    for (int v = 0; v <= 1024; ++v)
    {
        const double ms = delay_time_ms(v);
        // The limits are where the time reaches a new magnitude: 72 is exactly 11 ms, where
        // decimals are dropped, and 744 is exactly 1000 ms, where the text changes to "1.00 s".
        if (v < 72)
            texts.add(fixed(ms, 1) + " ms");
        else if (v < 744)
            texts.add(juce::String(juce::roundToInt(ms)) + " ms");
        else
            texts.add(fixed(ms / 1000.0, 2) + " s");
    }
    return texts;
}

juce::StringArray Parameters::get_fx_param_names(int type)
{
    // Bypass and unknown types get an empty list, so a caller must check the type before indexing
    // the result.
    if (type < 1 || type > 9)
        return {};
    juce::StringArray names;
    for (auto* name : param_names[type - 1])
        names.add(name);
    return names;
}

// The rows stay one to a line, in the order and with the columns of the table.
// clang-format off
void Parameters::create_fx_parameters(int)
{
    // Being static, the three lists of 1025 texts are built on the first call only and serve later
    // collections too.
    static const auto pre_delay_texts = make_reverb_pre_delay_texts();
    static const auto reverb_time_texts = make_reverb_time_texts();
    static const auto delay_time_texts = make_delay_time_texts();
    const juce::StringArray preset_names{ "1", "2", "3", "4", "5", "6", "7" };

    // The rows below are named without this part: set_pre_post_fx_params looks up "/fx/pre/param1"
    // for the row made here as "/pre/param1".
    ctx_part_prefix = "fx";

    // A choice goes out as 8 x its index and lies in the image as the index.
    auto choice_row = [](const juce::String& path, const juce::StringArray& names) {
        // The map has ten entries, as many as the longest list, the effect types; shorter lists
        // use its beginning. Distort, index 9, goes out as 72.
        return Row(path).names(names).kind(Control_Type::combo).value_map(numbers(0, 72, 8), numbers(0, 9)).flags("I");
    };
    // The common form of a continuous row: 1024 steps, one image unit and eight MIDI units each.
    // Callers may set another range afterwards, while the MIDI and raw ends stay as given here.
    auto std_row = [](const juce::String& path) {
        Row row(path);
        row.range(0, 1024).midi(0, 8192).raw(0, 1024);
        row.record().keep_range = row.record().keep_midi_range = true;
        return row;
    };
    // Both effect blocks have the same layout from type_offset: type, preset at +2, the five
    // parameters at +4 to +12, dry/wet at +14. For the pre block at 348 that ends at 362, just
    // before the delay type at 364.
    auto block = [&](const juce::String& side, int section, int type_msb, int type_offset,
                     const int (&param_nrpn)[5][2], int dry_wet_lsb) {
        ctx_section = section;
        choice_row(side + "type", pre_post_fx_types).image(type_offset).nrpn(type_msb, 127).add(*this);
        {
            auto preset = choice_row(side + "preset", preset_names);
            preset.image(type_offset + 2).nrpn(type_msb, 0);
            preset.record().grid_alt_flag = true; // the grid's alternative flag
            preset.add(*this);
        }
        // These rows start with the plain range, since their meaning depends on the effect type;
        // range_fx_row gives them their real ranges later. The NRPN pairs come from a table
        // because they follow no single sequence.
        for (int k = 0; k < 5; ++k)
            std_row(side + "param" + juce::String(k + 1)).image(type_offset + 4 + 2 * k).nrpn(param_nrpn[k][0], param_nrpn[k][1]).add(*this);
        std_row(side + "dry_wet").image(type_offset + 14).def(512).nrpn(65, dry_wet_lsb).display(Display_Kind::tenths, 0, 1000).flags("%").add(*this);
    };
    // Kept out of block because the row has no offset in the image, hence the -1, and differs from
    // the other choices in its flags.
    auto sidechain_row = [&](const juce::String& side, int msb) {
        choice_row(side + "sidechain", sidechain_types).image(-1).nrpn(msb, 115).flags("GHL").add(*this);
    };

    block("/pre/", pre_section, 59, 348, { { 65, 111 }, { 65, 112 }, { 59, 48 }, { 59, 64 }, { 59, 80 } }, 110);
    sidechain_row("/pre/", 59);

    ctx_section = delay_section;
    choice_row("/del/type", delay_types).image(364).nrpn(59, 113).add(*this);
    std_row("/del/time").image(368).def(424).nrpn(65, 116).texts(delay_time_texts).add(*this);
    {
        // Not made with choice_row because it is a toggle with two states: on goes out as 8 and is
        // stored as 1.
        Row sync("/del/bpm_sync");
        sync.image(366).range(0, 1).nrpn(59, 112).kind(Control_Type::toggle).value_map({ 0, 8 }, { 0, 1 }).label("BPM Sync");
        sync.record().display_text2 = "BPM Sync";
        sync.add(*this);
    }
    std_row("/del/fback").image(370).def(256).nrpn(65, 117).display(Display_Kind::tenths, 0, 1280).add(*this);
    std_row("/del/fback_tone").image(372).def(256).nrpn(65, 118).display(Display_Kind::tenths, 0, 1280).add(*this);
    // The signed range replaces the one from std_row, and centre(512) moves it back onto 0 to
    // 1024: value 0 is image value 512 and is shown as 0.0.
    std_row("/del/wet_tone").image(374).range(-512, 512).nrpn(65, 119).centre(512).display(Display_Kind::tenths, -640, 640).flags("Z").add(*this);
    std_row("/del/dry_wet").image(378).nrpn(65, 120).display(Display_Kind::tenths, 0, 1000).flags("%").add(*this);
    // choice_row would not do here, as its map ends after ten entries and this list has 21.
    Row("/del/time_sync").image(376).nrpn(67, 116).names(delay_sync_types).kind(Control_Type::horizontal_slider_with_combo)
        .value_map(sync_value_map, numbers(0, 20)).flags("H").add(*this);

    ctx_section = reverb_section;
    choice_row("/rev/type", reverb_types).image(380).nrpn(60, 114).add(*this);
    std_row("/rev/pre_delay").image(392).def(190).nrpn(65, 125).texts(pre_delay_texts).unit(" ms").add(*this);
    std_row("/rev/hi_damp").image(388).def(496).nrpn(65, 123).display(Display_Kind::tenths, 0, 1280).add(*this);
    std_row("/rev/time").image(384).def(368).nrpn(65, 121).texts(reverb_time_texts).add(*this);
    std_row("/rev/lo_damp").image(390).nrpn(65, 124).display(Display_Kind::tenths, 0, 1280).add(*this);
    // Value and display use the same tenths, so the default of -500 reads -50.0. The range spans
    // 1280 steps over 1024 raw units, so neighbouring values can share a raw number.
    std_row("/rev/tone").image(386).range(-640, 640).def(-500).nrpn(65, 122).centre(640).display(Display_Kind::tenths, -640, 640).flags("Z").add(*this);
    std_row("/rev/dry_wet").image(394).nrpn(65, 126).display(Display_Kind::tenths, 0, 1000).flags("%").add(*this);

    block("/post/", post_section, 60, 396, { { 65, 114 }, { 65, 115 }, { 60, 48 }, { 60, 64 }, { 60, 80 } }, 113);
    sidechain_row("/post/", 60);
}
// clang-format on

namespace
{
struct Fx_Range
{
    // Three pairs of ends that belong together: value, MIDI and image. They need not start alike:
    // the Sampling range { 0, 15, 8, 128, 1, 16 } puts value 0 at MIDI 8 and image value 1.
    int min, max, midi_min, midi_max, raw_min, raw_max;
};

void set_range(nep_midi::Parameter& p, const Fx_Range& r)
{
    p.min = r.min;
    p.max = r.max;
    p.midi_min = r.midi_min;
    p.midi_max = r.midi_max;
    p.sysex_min = r.raw_min;
    p.sysex_max = r.raw_max;
    p.keep_range = p.keep_midi_range = true;
}

// Both ends are in tenths, so 0 and 1280 stand for 0.0 and 128.0.
void set_display(nep_midi::Parameter& p, int lo, int hi)
{
    p.display_mode = Display_Kind::tenths;
    p.display_a = lo;
    p.display_b = hi;
}

// A bipolar range: centre at the top, MIDI 0 stands for the minimum.
void set_bipolar(nep_midi::Parameter& p, int centre, const Fx_Range& r)
{
    // Callers pass the negated minimum as centre, so value + centre counts up from zero. Offset
    // has centre 180 for -180 to 180, which makes 360 steps of eight MIDI units, or 2880.
    p.centre = centre;
    p.offset_from_min = true;
    set_range(p, r);
}

// Changes only what differs from the state range_fx_row has just set, so it must not run without
// that reset. Names are compared whole and the first match wins; the type is tested where one name
// means different ranges, as Feedback does in the Phaser (type 4). The Phaser's Depth and the
// Compress Output match no branch.
void apply_fx_rule(nep_midi::Parameter& p, const juce::String& name, int type, bool update_ui)
{
    auto suffix = [&](const char* text) { p.update_suffix(text, update_ui); };

    if (name == "Rate" || name == "Lo-Speed" || name == "Hi-Speed")
        suffix(" Hz");
    else if (name == "Depth" && type != 4)
        set_display(p, 0, 1280);
    else if (name == "Offset")
        set_bipolar(p, 180, { -180, 180, 0, 2880, 0, 360 });
    else if (name == "Feedback" && type == 4)
    {
        // Here Feedback has tenths, -63.0 to 63.0; the branch after this one covers the same span
        // in whole numbers.
        set_display(p, -630, 630);
        set_bipolar(p, 630, { -630, 630, 64, 8128, 0, 1024 });
    }
    else if (name == "Feedback")
        set_bipolar(p, 63, { -63, 63, 8, 1016, 0, 127 });
    else if (name == "Low/High")
        set_bipolar(p, 63, { -63, 63, 8, 1016, 0, 1024 });
    else if (name == "Phase" && type == 4)
        set_range(p, { 0, 127, 0, 1016, 0, 127 });
    else if (name == "Phase")
        set_bipolar(p, 180, { -180, 180, 0, 2880, 0, 1016 });
    else if (name == "Res")
    {
        set_display(p, 10, 120);
        set_range(p, { 10, 120, 0, 8192, 0, 1024 });
    }
    else if (name == "Sampling")
        set_range(p, { 0, 15, 8, 128, 1, 16 });
    else if ((name == "Output" && type == 5))
    {
        // The 42 steps from -6 to 36 take eight MIDI units each, 464 to 800, which puts 0 dB at
        // 464 + 6 * 8 = 512.
        suffix(" dB");
        set_bipolar(p, 6, { -6, 36, 464, 800, 0, 1024 });
    }
    else if ((name == "Output" && type == 9) || name == "Mid Gain")
    {
        // From -36.0 to 24.0 dB are 600 tenths, each worth eight MIDI units and one image unit.
        suffix(" dB");
        set_display(p, -360, 240);
        set_bipolar(p, 360, { -360, 240, 0, 4800, 0, 600 });
    }
    else if (name == "Lo Gain" || name == "Hi Gain")
    {
        // The same span in dB as Mid Gain, but spread over 8160 MIDI and 1024 image units, so the
        // two cannot share a branch.
        suffix(" dB");
        set_display(p, -360, 240);
        set_bipolar(p, 360, { -360, 240, 0, 8160, 0, 1024 });
    }
    else if (name == "Crossover Lo")
        set_range(p, { 0, 984, 128, 8000, 16, 1000 });
    else if (name == "Crossover Hi")
        set_range(p, { 0, 968, 256, 8000, 32, 1000 });
    else if (name == "Ratio")
    {
        // MIDI starts at 408 because the ratio starts at 1.0: each whole ratio is worth 408, and
        // 20.0 gives 8160.
        suffix(":1");
        set_display(p, 10, 200);
        set_range(p, { 10, 200, 408, 8160, 0, 1024 });
    }
    else if (name == "Thresh")
    {
        // The minimum is negative, yet set_range is used without a centre: the range ends at 0 and
        // has no middle point.
        suffix(" dB");
        set_display(p, -640, 0);
        set_range(p, { -640, 0, 0, 8192, 0, 1024 });
    }
    else if (name == "Attack" || name == "Release")
        suffix(" ms");
    else if (name == "Drive")
    {
        set_display(p, 0, 1280);
        set_range(p, { 0, 1280, 0, 8192, 0, 1024 });
    }
    else if (name == "Tone")
    {
        set_display(p, -640, 640);
        set_bipolar(p, 640, { -640, 640, 0, 8192, 0, 1024 });
    }
    // Every other name keeps the reset state.
}
} // namespace

void Parameters::set_pre_post_fx_params(int type, bool pre, bool update_ui, int instance)
{
    // Nothing is touched for Bypass, so the five rows keep the ranges of the effect chosen before.
    if (type <= 0 || type >= 10)
        return;
    const auto names = get_fx_param_names(type);
    const juce::String side = pre ? "pre" : "post";

    for (int n = 1; n <= 5; ++n)
    {
        auto* p = get_param_(get_instance_param_name("/fx/" + side + "/param" + juce::String(n), instance));
        if (p == nullptr)
            continue; // only a collection without the FX table lacks it
        range_fx_row(*p, names[n - 1], type, update_ui);
    }
    // Only a call for the collection itself, instance -1, is noted; ranging a numbered instance
    // leaves the note as it was.
    if (instance == -1)
        note_fx_ranged(pre, type);
}

// Resets the row completely before applying the rule of the new name. Many rules set little: Rate
// sets only a suffix, so after Drive it would otherwise keep the range 0 to 1280.
void Parameters::range_fx_row(nep_midi::Parameter& p, const juce::String& name, int type, bool update_ui)
{
    p.display_mode = Display_Kind::automatic;
    p.display_a = p.display_b = -1;
    p.offset_from_min = false;
    p.centre = -1;
    set_range(p, { 0, 1024, 0, 8192, 0, 1024 });
    // The old suffix is cleared without a UI update; a new one is passed on with update_ui by the
    // rule below.
    p.update_suffix({}, false);
    if (update_ui && p.owner != nullptr)
        p.owner->repaint_control(p);

    apply_fx_rule(p, name, type, update_ui);
}
} // namespace nep_tv::Derid
