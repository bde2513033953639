// The synth table's five envelopes and five LFOs, with the value lists they are the first to use.
#include "derid/DeridParameterRow.h"
#include "derid/DeridParameters.h"
#include "derid/DeridValueLists.h"

#include <cmath>
#include <cstdio>

namespace nep_tv::Derid
{
namespace
{
// Builds the parameter rows of the envelopes and LFOs, tying each control to an image offset, an
// NRPN address, a value range and its display texts. The two add methods loop over a 1-based
// number n and compute offsets and addresses from it with the small base helpers, so a change to
// one formula moves that row for every n. The text lists come from the caller's time lists, from
// the shared value lists, or from the tables and the rate curve built here. A row is a chain of
// settings that ends in `add(*this)`.
constexpr int envelope_count = 5;
constexpr int lfo_count = 5;
constexpr int lfo_step_count = 64;

// Envelope n's 28-byte block and its 10-byte trigger block; LFO n's 38-byte block and the block
// of its steps 9 to 64.
int envelope_base(int n)
{
    // n counts from 1: envelope 1 starts at 474 and envelope 5 at 586, whose 28 bytes end at 613,
    // right before the first LFO block.
    return 474 + 28 * (n - 1);
}
int trigger_base(int n)
{
    // Envelope 5's block starts at 2376. The four trigger rows take two bytes each, so they fill
    // the first eight bytes of the ten.
    return 2336 + 10 * (n - 1);
}
int lfo_base(int n)
{
    // LFO 5 starts at 766. Steps 1 to 8 occupy bytes 22 to 37, the tail of the block.
    return 614 + 38 * (n - 1);
}
int lfo_steps_base(int n)
{
    // The stride is 56 steps of two bytes, 112, so it has to follow `lfo_step_count` if that
    // changes.
    return 1766 + 112 * (n - 1);
}

// The NRPN LSB of envelope n's rows on 63:xx; envelope 5 skips to 10.
int envelope_lsb(int n)
{
    // LSBs 4 to 8 belong to the LFO rows. With LSB 4, envelope 5's legato would be 63:4 with 7,
    // which is the address of LFO 1's step count.
    return n == 5 ? 10 : n - 1;
}

const juce::StringArray env_trig_sources{ "Off",   "Note On", "LFO 1",   "LFO 2",  "LFO 3",    "LFO 4",
                                          "LFO 5", "Rbn On",  "Rbn Rel", "Sus On", "Mod in 1", "Mod in 2" };
// Pairs with the names by position: "LFO 1" is index 2 and has the number 16 here.
const juce::Array<int> env_trig_sources_value_map = numbers(0, 88, 8);

const juce::StringArray lfo_wave_types{ "Sine",      "Tri",   "Saw Up", "Saw Down", "Square", "Pulse 27%",
                                        "Pulse 13%", "S & H", "Noise",  "Rand",     "Step" };
const juce::StringArray lfo_sync_wave_types{ "Poly", "Single", "Off" };
// Position matters, as the number list below pairs with it: "1/4" is index 13 and gets 104.
// Inserting a name shifts the number of every later one.
const juce::StringArray lfo_sync_types{ "64'",   "32'",  "24'",   "16'",   "12'",  "8'",   "1/1.",
                                        "1/1",   "1/2.", "1/1T",  "1/2",   "1/4.", "1/2T", "1/4",
                                        "1/8.",  "1/4T", "1/8",   "1/16.", "1/8T", "1/16", "1/32.",
                                        "1/16T", "1/32", "1/64.", "1/32T", "1/64", "1/64T" };
// One number more than the names: the last is never used.
const juce::Array<int> lfo_sync_value_map = numbers(0, 216, 8);

// The LFO fade-in time in milliseconds of each fade-in value.
const int fade_in_vals[128] = {
    0,    22,   45,   68,   91,   115,  138,  161,  184,  207,  231,  254,  277,  300,  334,  346,
    370,  395,  416,  439,  465,  484,  510,  533,  558,  578,  601,  624,  650,  668,  698,  719,
    742,  766,  791,  805,  833,  863,  879,  896,  931,  950,  969,  989,  1010, 1032, 1055, 1079,
    1104, 1131, 1158, 1187, 1218, 1218, 1250, 1284, 1284, 1320, 1357, 1357, 1397, 1397, 1440, 1440,
    1485, 1485, 1533, 1533, 1533, 1584, 1584, 1638, 1638, 1638, 1697, 1697, 1697, 1760, 1760, 1828,
    1828, 1828, 1901, 1901, 1901, 1980, 1980, 2066, 2066, 2066, 2160, 2160, 2160, 2263, 2263, 2376,
    2376, 2376, 2501, 2501, 2501, 2640, 2640, 2796, 2796, 2796, 2971, 2971, 2971, 3169, 3169, 3395,
    3395, 3395, 3657, 3657, 3657, 3961, 3961, 4322, 4322, 4322, 4754, 4754, 4754, 5282, 5282, 5943,
};

// A text's index is the fade-in value, 0 to 127. Some neighbours share a time (53 and 54 both read
// 1218), so a text does not identify one value.
juce::StringArray fade_in_texts()
{
    juce::StringArray texts;
    for (int ms : fade_in_vals)
        texts.add(juce::String(ms));
    return texts;
}
} // namespace

// The curve rounds to 0.03 at 26 and 27, and to 148.70 at 1023, so these texts replace it there.
const Lfo_Rate_Exception lfo_rate_exceptions[3] = {
    // The synth's table holds its lowest rate longer than the curve does.
    { 26, "0.02" },
    { 27, "0.02" },
    { 1023, "148.71" },
};

juce::StringArray make_lfo_rate_texts()
{
    juce::StringArray texts;
    // The upper end is included: the rate row runs from 0 to 1024 and needs 1025 texts. The curve
    // rises exponentially from 0.02 at 0 to 150.00 at 1024.
    for (int v = 0; v <= 1024; ++v)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.2f", 0.02 * std::pow(7500.0, v / 1024.0));
        texts.add(text);
    }
    // Runs after the loop because `set` replaces by index, and the index equals the value only
    // once the whole list exists.
    for (const auto& e : lfo_rate_exceptions)
        texts.set(e.value, e.text);
    return texts;
}

const juce::StringArray& lfo_rate_hz()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const juce::StringArray texts = make_lfo_rate_texts();
    return texts;
}

// The rows stay one to a line, in the order and with the columns of the table.
// clang-format off
void Parameters::add_envelope_rows(const Time_Lists& times)
{
    const auto& v = Value_Lists::get();
    // Returns an unfinished row: the caller still has to give the NRPN address and call `add`. The
    // image offset of -1 means the row has no place of its own in the image.
    auto sync_row = [&](const juce::String& path, const juce::String& label) {
        return Row(path).image(-1).names(v.sync_types).kind(Control_Type::horizontal_slider_with_combo).columns(2).combo_label_height(10).label(label).flags("GHL");
    };

    for (int n = 1; n <= envelope_count; ++n)
    {
        // Envelopes take sections 5 to 9 and the LFOs carry on with 10 to 14.
        ctx_section = 4 + n;
        const auto env = "/envs-env" + juce::String(n) + "/";
        const int b = envelope_base(n);
        const int e = envelope_lsb(n);

        Row(env + "delay").image(b + 10).range(0, 127).nrpn(63, e, 8).midi(0, 127).texts(times.delay_times).add(*this);
        // The three ranges share their ends, so one step of the control is 64 on the NRPN side and
        // 8 in the image: 64 becomes 4096 and 512.
        Row(env + "attack").image(b + 0).range(0, 128).nrpn(65, 16 + n).midi(0, 8192).raw(0, 1024).texts(times.attack_times).add(*this);
        // Hold reads its texts from the attack list, so a change to that list shows in both.
        Row(env + "hold").image(b + 12).range(0, 128).nrpn(65, 21 + n).midi(0, 8192).raw(0, 1024).texts(times.attack_times).add(*this);
        Row(env + "decay").image(b + 2).range(0, 128).nrpn(65, 26 + n).midi(0, 8192).raw(0, 1024).texts(times.decay_times).add(*this);
        // Uses the full image resolution instead of 128 steps; 1024 is displayed as 128.0 and 512
        // as 64.0.
        Row(env + "sustain").image(b + 4).range(0, 1024).def(1024).nrpn(65, 31 + n).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, 0, 1280).add(*this);
        Row(env + "release").image(b + 6).range(0, 128).nrpn(65, 36 + n).midi(0, 8192).raw(0, 1024).texts(times.decay_times).add(*this);
        // The signed range is sent shifted by 64: the default 32 goes out as 96, and 0 as 96 - 32
        // = 64.
        Row(env + "attack_curve").image(b + 14).range(-64, 64).def(32).nrpn(63, 111 + n).midi(0, 128).kind(Control_Type::horizontal_slider).box_left(15).centre(64).flags("Z").add(*this);
        Row(env + "decay_curve").image(b + 16).range(-64, 64).def(32).nrpn(63, 116 + n).midi(0, 128).kind(Control_Type::horizontal_slider).box_left(15).centre(64).flags("Z").add(*this);
        Row(env + "rel_curve").image(b + 18).range(-64, 64).def(32).nrpn(63, 121 + n).midi(0, 128).kind(Control_Type::horizontal_slider).box_left(15).centre(64).flags("Z").add(*this);
        Row(env + "bpm_sync").image(b + 8).range(0, 1).nrpn(63, e, 12).kind(Control_Type::toggle).label("BPM Sync").add(*this);
        Row(env + "legato").image(b + 20).range(0, 1).nrpn(63, e, 7).kind(Control_Type::toggle).add(*this);
        Row(env + "loop").image(b + 26).range(0, 50).nrpn(63, e, 6).kind(Control_Type::horizontal_slider).box_left(15).add(*this);
        Row(env + "free").image(b + 24).range(0, 1).nrpn(63, e, 13).kind(Control_Type::toggle).add(*this);
        Row(env + "reset").image(b + 22).range(0, 1).nrpn(63, e, 15).kind(Control_Type::toggle).add(*this);
        // Only the first trigger starts as "Note On"; the others start "Off". The LSBs run without
        // gaps from 96 (envelope 1, trigger 1) to 115 (envelope 5, trigger 4).
        for (int k = 1; k <= 4; ++k)
            Row(env + "trig" + juce::String(k)).image(trigger_base(n) + 2 * (k - 1)).def(k == 1 ? 1 : 0).nrpn(58, 91 + k + 4 * n)
                .names(env_trig_sources).kind(Control_Type::combo).value_map(env_trig_sources_value_map, numbers(0, 11)).flags("I").add(*this);
        sync_row(env + "delay_sync", "Delay").nrpn(63, e, 24).add(*this);
        // The synced times on MSB 67 reuse the LSBs of the free times on 65: envelope 2's attack
        // is 65:18 and its synced attack 67:18. Sustain is a level, so 32 to 36 have no synced
        // row.
        sync_row(env + "attack_sync", "Attack").nrpn(67, 16 + n).value_map(v.sync_value_map, {}).add(*this);
        sync_row(env + "hold_sync", "Hold").nrpn(67, 21 + n).value_map(v.sync_value_map, {}).add(*this);
        sync_row(env + "decay_sync", "Decay").nrpn(67, 26 + n).value_map(v.sync_value_map, {}).add(*this);
        sync_row(env + "release_sync", "Release").nrpn(67, 36 + n).value_map(v.sync_value_map, {}).add(*this);
    }
}

void Parameters::add_lfo_rows(const Time_Lists& times)
{
    const auto& v = Value_Lists::get();
    // Read once before the loop, so all five LFOs are built for the same setting.
    const bool os2 = get_switch("os_2.0");
    const auto fade_in = fade_in_texts();

    for (int n = 1; n <= lfo_count; ++n)
    {
        ctx_section = 9 + n;
        const auto lfo = "/lfos-lfo" + juce::String(n) + "/";
        const int b = lfo_base(n);
        // Gives 4 to 8, the range `envelope_lsb` steps over.
        const int lsb = 3 + n;

        Row(lfo + "wave").image(b + 0).nrpn(63, lsb, 0).names(lfo_wave_types).kind(Control_Type::combo).flags("I").add(*this);
        Row(lfo + "trig_sync").image(b + 6).nrpn(63, lsb, 3).names(lfo_sync_wave_types).kind(Control_Type::combo).flags("I").add(*this);
        Row(lfo + "bpm_sync").image(b + 4).range(0, 1).nrpn(63, lsb, 1).kind(Control_Type::toggle).label("BPM Sync").add(*this);
        // Both forms keep the same offset and address; the switch adds the third state, "Step",
        // and turns the toggle into a combo.
        if (os2)
            Row(lfo + "one_shot").image(b + 20).nrpn(63, lsb, 20).names({ "Off", "On", "Step" }).kind(Control_Type::combo).flags("I").add(*this);
        else
            Row(lfo + "one_shot").image(b + 20).range(0, 1).nrpn(63, lsb, 20).kind(Control_Type::toggle).add(*this);
        Row(lfo + "delay").image(b + 8).range(0, 127).nrpn(63, lsb, 17).texts(times.delay_times).add(*this);
        Row(lfo + "fadein").image(b + 10).range(0, 127).nrpn(63, lsb, 18).texts(fade_in).unit(" ms").label("Fade In").add(*this);
        // The default 449 reads 1.00 Hz on the rate curve.
        Row(lfo + "rate").image(b + 2).range(0, 1024).def(449).nrpn(65, 4 + n).midi(0, 8192).raw(0, 1024).texts(lfo_rate_hz()).unit(" Hz").add(*this);
        Row(lfo + "phase").image(b + 12).range(0, 360).nrpn(63, 47 + n).add(*this);
        Row(lfo + "smooth").image(b + 18).range(0, 127).nrpn(63, lsb, 6).add(*this);
        Row(lfo + "level").image(b + 14).range(0, 1024).def(1024).nrpn(65, 10 + n).midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, 0, 1280).add(*this);
        Row(lfo + "rate_sync").image(-1).nrpn(67, 4 + n).names(lfo_sync_types).kind(Control_Type::horizontal_slider_with_combo).columns(3).label("Rate")
            .value_map(lfo_sync_value_map, {}).flags("GL").add(*this);
        Row(lfo + "delay_sync").image(-1).nrpn(63, lsb, 33).names(v.sync_types).kind(Control_Type::horizontal_slider_with_combo).columns(2).label("Delay").flags("GHL").add(*this);
        Row(lfo + "fadein_sync").image(-1).nrpn(63, lsb, 19).names(v.sync_types).kind(Control_Type::horizontal_slider_with_combo).columns(2).label("Fade In").flags("GHL").add(*this);
        Row(lfo + "num_steps").image(b + 16).range(2, 64).def(2).nrpn(63, lsb, 7).midi(2, 64).kind(Control_Type::horizontal_slider).box_left(15).label("Steps").flags("H").add(*this);

        // These steps lie in the LFO's main block, while later ones use `lfo_steps_base`. A level
        // is shifted by 512 for the image and scaled by 8 for the NRPN: 480 becomes 992 and 7936,
        // shown as 60.0.
        for (int k = 1; k <= 8; ++k)
        {
            // Steps 1 and 2 default to opposite levels and the rest to 0. With the default of two
            // steps, the LFO alternates between high and low.
            const int def = k == 1 ? (os2 ? 480 : 512) : k == 2 ? (os2 ? -480 : -512) : 0;
            Row(lfo + "step" + juce::String(k)).image(b + 22 + 2 * (k - 1)).range(-512, 512).def(def).nrpn(58, 8 * (n - 1) + 15 + k)
                .midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, -640, 640).centre(512).flags("HZMX").add(*this);
        }
        // Steps 9 to 64 continue as one 14-bit NRPN number: two LFOs per MSB.
        for (int k = 9; k <= lfo_step_count; ++k)
            Row(lfo + "step" + juce::String(k)).image(lfo_steps_base(n) + 2 * (k - 9)).range(-512, 512)
                .nrpn(74 + (n - 1) / 2, 64 * ((n - 1) % 2) + (k - 9))
                .midi(0, 8192).raw(0, 1024).display(Display_Kind::tenths, -640, 640).centre(512).flags("HZMX").add(*this);
    }
}
// clang-format on
} // namespace nep_tv::Derid
