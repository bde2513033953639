// The editor panels' data and pure rules: wave table structure and bit-depth drawing, mutant
// visibility and layout, the filter's vowel type and body split, voice placement, the effect
// slots' per-type table and value lists, and the mixer's strips.
#include "derid/gui/DeridPanelTables.h"
#include "derid/DeridParameters.h"

#include <gtest/gtest.h>

#include <climits>

using namespace nep_tv::Derid::panel_tables;

//==============================================================================================
// Oscillator drawing.

TEST(DeridPanelTables, BitDepthTableAndQuantisation)
{
    // Index 0 means no reduction and yields -1, the value quantise() treats as full resolution.
    // From there the depth drops from 16 bits at index 1 to 2 bits at index 11.
    const std::vector<int> expected{ -1, 16, 12, 10, 9, 8, 7, 6, 5, 4, 3, 2 };
    for (int v = 0; v < 12; ++v)
        EXPECT_EQ(bit_depth(v), expected[(size_t) v]) << v;
    for (int v : { -1, 12, 100, INT_MIN + 1 })
        EXPECT_EQ(bit_depth(v), -1) << "outside the table draws at full resolution: " << v;

    // 2 bits: four levels -1, -1/3, 1/3, 1; 0 rounds up to +1/3.
    EXPECT_NEAR(quantise(0.0f, 2), 1.0f / 3.0f, 1e-6);
    // With 2 bits the range -1..1 holds three steps of 2/3. An input is placed at (in + 1) * 1.5
    // and rounded: -0.5 lands at 0.75, goes to step 1 and comes back as -1/3, while 0.7 lands at
    // 2.55, goes to step 3 and comes back as 1.
    struct Case
    {
        float in, out;
    };
    for (auto c : { Case{ -1.0f, -1.0f }, Case{ -0.5f, -1.0f / 3.0f }, Case{ 0.3f, 1.0f / 3.0f },
                    Case{ 0.7f, 1.0f }, Case{ 1.0f, 1.0f }, Case{ -0.9f, -1.0f } })
        EXPECT_NEAR(quantise(c.in, 2), c.out, 1e-6) << c.in;
    // A set of floats merges only exactly equal values, so the count of 4 also demands that each
    // level comes out bit for bit the same whatever input led to it.
    std::set<float> levels;
    for (int i = -100; i <= 100; ++i)
        levels.insert(quantise(i / 100.0f, 2));
    EXPECT_EQ(levels.size(), 4u);
    EXPECT_FLOAT_EQ(quantise(0.1234f, -1), 0.1234f); // full resolution: exact
    // At 16 bits the range of width 2 has 65535 steps, so rounding to the nearest level may be off
    // by half a step, which is 1/65535.
    EXPECT_NEAR(quantise(0.1234f, 16), 0.1234f, 1.0 / 65535.0);
}

TEST(DeridPanelTables, WaveTableStructureAndScaling)
{
    // The table is one flat run of samples plus start offsets. Wave w occupies starts[w] up to,
    // but not including, starts[w + 1]. The 220th entry is only the end of wave 218, so 219 waves
    // need 220 starts, and the last start must equal the sample count.
    const auto& starts = wave_starts();
    const auto& samples = wave_samples();
    ASSERT_EQ(starts.size(), 220u);
    EXPECT_EQ(starts.front(), 0);
    EXPECT_EQ(starts.back(), 127081);
    EXPECT_EQ(samples.size(), 127081u);
    int shortest = INT_MAX;
    for (size_t w = 0; w < 219; ++w)
    {
        // A length above 1 for each wave also proves that the starts strictly ascend, so no wave
        // is empty or overlaps its neighbour.
        const int n = starts[w + 1] - starts[w];
        EXPECT_GT(n, 1) << w;
        shortest = std::min(shortest, n);
    }
    // The shortest wave bounds what later code may assume about length. Here it means the stride
    // of 37 below compares at least eleven points of a wave (0, 37, ... 370).
    EXPECT_EQ(shortest, 406);
    // The length of wave 0 is pinned because the peak check at the end of this test uses the
    // literal 581 as the end of that wave.
    EXPECT_EQ(starts[1] - starts[0], 581);

    // Points are samples / 32767, within -1..1, and a wave reaches both sides of the axis.
    for (int w : { 0, 3, 4, 100, 218 })
    {
        const auto points = wave_points(w);
        // The sizes must agree before the loop runs, since the loop takes its limit from points
        // but also indexes the shared sample array. It is an ASSERT so that a mismatch stops the
        // test before wrong samples are read.
        ASSERT_EQ((int) points.size(), starts[(size_t) w + 1] - starts[(size_t) w]) << w;
        for (size_t i = 0; i < points.size(); i += 37)
            EXPECT_FLOAT_EQ(points[i], (float) (samples[(size_t) starts[(size_t) w] + i] / 32767.0));
        // minmax_element returns iterators, which is why the bounds are dereferenced below. That
        // needs a wave with at least one point, which the length check above covers.
        const auto [lo, hi] = std::minmax_element(points.begin(), points.end());
        EXPECT_LT(*lo, 0.0f) << w;
        EXPECT_GT(*hi, 0.0f) << w;
        EXPECT_GE(*lo, -1.0f);
        EXPECT_LE(*hi, 1.0f);
    }
    // Wave 0 (the sine) peaks at about 12,500 either way.
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.begin() + 581);
    // These are raw sample units, before the division by 32767. The same peak comes out of
    // wave_points() at about 0.38.
    EXPECT_NEAR(*hi, 12500, 100);
    EXPECT_NEAR(*lo, -12500, 100);

    // 219 is the first invalid index, although starts has an entry there. An index outside the
    // table gives an empty vector, so a caller can draw nothing without checking the range first.
    for (int w : { -1, 219, 1000, INT_MIN + 1 })
        EXPECT_TRUE(wave_points(w).empty()) << w;
}

TEST(DeridPanelTables, OscillatorLayoutPerModeAndFirmware)
{
    // The body starts at y = 20 and ends at y = 180. Results are in the same coordinates as the
    // body, so the expected positions include that offset.
    const juce::Rectangle<int> body(0, 20, 400, 160);
    // Oscillator 3: type (and bit reduction) left, a quarter of the width.
    auto o3 = osc_layout(body, 2, true, true);
    // The third argument is true here and for the wavescan case below, but oscillator 3 has no
    // mode control and keeps its single "wave" display regardless of it.
    EXPECT_EQ(o3.count("/mode"), 0u);
    EXPECT_EQ(o3.at("/type").getWidth(), 100);
    EXPECT_LT(o3.at("/type").getY(), o3.at("/bitredux").getY());
    // The left quarter takes 100 of the 400 px. The display is inset by 75 on each side of the
    // remaining 300, so it runs from x = 175 to x = 325.
    EXPECT_EQ(o3.at("wave").getX(), 100 + 75);
    EXPECT_EQ(o3.at("wave").getWidth(), 300 - 150);
    // The last argument decides whether "/bitredux" gets a place. When it is false the key is
    // absent from the map, so at() on it would throw.
    EXPECT_EQ(osc_layout(body, 2, false, false).count("/bitredux"), 0u);

    // Single mode: mode, bit reduction, type down the left column.
    auto single = osc_layout(body, 0, false, true);
    EXPECT_LT(single.at("/mode").getY(), single.at("/bitredux").getY());
    EXPECT_LT(single.at("/bitredux").getY(), single.at("/type").getY());
    EXPECT_EQ(single.count("/wave1"), 0u);

    // Wavescan: no single display, eight columns of display, solo and wave.
    auto scan = osc_layout(body, 1, true, false);
    EXPECT_EQ(scan.count("wave"), 0u);
    EXPECT_EQ(scan.count("/type"), 0u);
    // Display keys count from 0 while the control names count from 1, so "scan0" stands with
    // "/wave1solo" and "/wave1".
    for (int n = 1; n <= 8; ++n)
    {
        const auto d = scan.at("scan" + juce::String(n - 1));
        const auto solo = scan.at("/wave" + juce::String(n) + "solo");
        EXPECT_LE(d.getHeight(), 20);
        EXPECT_LE(solo.getHeight(), 20);
        EXPECT_EQ(d.getX(), solo.getX() + 5);
        EXPECT_LT(solo.getY(), scan.at("/wave" + juce::String(n)).getY());
    }
    // The body ends at 180, so the first display has to start at y = 140 or higher, leaving room
    // for the solo and wave controls of its column.
    EXPECT_GE(body.getBottom() - scan.at("scan0").getY(), 40);
}

//==============================================================================================
// Mutants.

TEST(DeridPanelTables, MutantVisibilityByMode)
{
    // Each row names the full set of flags for a mode, so a control that turns up where it should
    // not fails just like one that is missing.
    struct Row
    {
        int mode;
        Mutant_Shown shown; // source1, source2, ratio, feedback, window, warps
    };
    // Mode 1 is the one row with nothing shown. Modes 7 and 8 and the negative values share one
    // result, feedback alone, which is what a mode without a case of its own is expected to give.
    // No row shows both sources.
    const Row rows[] = {
        { 0, { true, false, true, true, false, false } },
        { 1, { false, false, false, false, false, false } },
        { 2, { false, true, true, true, true, false } },
        { 3, { false, false, true, true, false, false } },
        { 4, { false, false, true, true, false, false } },
        { 5, { false, false, true, true, false, true } },
        { 6, { false, false, true, true, false, false } },
        { 7, { false, false, false, true, false, false } },
        { 8, { false, false, false, true, false, false } },
        { -1, { false, false, false, true, false, false } },
        { INT_MIN + 1, { false, false, false, true, false, false } },
    };
    for (const auto& r : rows)
        EXPECT_TRUE(mutant_shown(r.mode) == r.shown) << r.mode;
}

TEST(DeridPanelTables, MutantLayout)
{
    // The body spans y = 20 to y = 140, so its middle is at 80. Those are the two bottoms expected
    // for "/depth" below.
    const juce::Rectangle<int> body(0, 20, 300, 120);
    for (int mode = 0; mode < 8; ++mode)
    {
        const auto b = mutant_layout(body, 300, mode);
        EXPECT_LE(b.at("/mode").getWidth(), 300 / 5) << mode;
        EXPECT_EQ(b.count("/warp1") != 0, mode == 5) << mode;
        // Every control the mode shows has a place, the ratio included (modes 5 and 6).
        const auto s = mutant_shown(mode);
        // Each of these reads as "if the mode shows the control, the layout places it". The
        // reverse is not required: the layout may hold a rectangle for a control the mode hides.
        EXPECT_TRUE(!s.ratio || b.count("/ratio") != 0) << mode;
        EXPECT_TRUE(!s.window || b.count("/window") != 0) << mode;
        EXPECT_TRUE(!s.feedback || b.count("/feedback") != 0) << mode;
        // No mode in the table above shows both sources, so the two can share one rectangle and
        // visibility alone decides which is seen.
        if (s.source1 || s.source2)
            EXPECT_EQ(b.at("/source2"), b.at("/source1")) << mode;
        // One row fills the body except in mode 5, where the warps take the lower half.
        EXPECT_EQ(b.at("/depth").getBottom(), mode == 5 ? 80 : 140) << mode;
    }
    // Only the order from left to right is checked, with strictly growing left edges from "/warp1"
    // to "/warp8". The exact widths are left open.
    const auto warps = mutant_layout(body, 300, 5);
    for (int i = 1; i < 8; ++i)
        EXPECT_LT(warps.at("/warp" + juce::String(i)).getX(), warps.at("/warp" + juce::String(i + 1)).getX());
    // A narrow panel keeps the mode column at a fifth of the panel's width.
    EXPECT_LE(mutant_layout({ 0, 0, 90, 60 }, 90, 0).at("/mode").getWidth(), 18);
}

//==============================================================================================
// Filters.

TEST(DeridPanelTables, FilterVowelTypeAndBody)
{
    EXPECT_EQ(vowel_type(false), 10);
    EXPECT_EQ(vowel_type(true), 15);

    // Three columns of 100 leave 225 px for the rest. With vowels that is split into thirds of 75,
    // without them into halves of 112.5, truncated to 112.
    const juce::Rectangle<int> body(0, 0, 525, 180);
    for (bool vowel : { false, true })
    {
        const auto b = filter1_layout(body, vowel);
        EXPECT_EQ(b.at("/type").getWidth(), 100);
        EXPECT_EQ(b.at("/cutoff"), juce::Rectangle<int>(100, 0, 100, 180));
        EXPECT_EQ(b.at("/res"), juce::Rectangle<int>(200, 0, 100, 180));
        EXPECT_EQ(b.at("/keytrack").getX(), 300);
        EXPECT_EQ(b.at("/keytrack").getY(), 0);
        EXPECT_EQ(b.at("/env1amt").getY(), 90);
        // The left column: 1 : 1 : 2.25 of 180.
        EXPECT_NEAR(b.at("/type").getHeight(), 42, 1);
        // The 180 px hold 4.25 shares of about 42.35. If the two upper rows are cut to 42 each, 96
        // is left for the drive; 2.25 exact shares would be 95.3. The tolerance of 1 accepts
        // either way of rounding.
        EXPECT_NEAR(b.at("/drive").getHeight(), 96, 1);
        // Routing and drive route sit side by side, each taking half of the 100 px column.
        EXPECT_EQ(b.at("/routing").getWidth(), 50);
        EXPECT_EQ(b.at("/driveroute").getX(), 50);
        EXPECT_EQ(b.count("/control") != 0, vowel);
        // With vowels the velocity control moves from the top to the lower half of its column, at
        // 180 / 2 = 90. "/control" has a place only in that case.
        EXPECT_EQ(b.at("/velenv").getY(), vowel ? 90 : 0);
    }
    const auto v = filter1_layout(body, true);
    EXPECT_EQ(v.at("/keytrack").getWidth(), 75);
    EXPECT_EQ(v.at("/vowels").getRight(), 525);
    EXPECT_EQ(filter1_layout(body, false).at("/keytrack").getWidth(), 112);
}

//==============================================================================================
// Voice.

TEST(DeridPanelTables, VoicePlacementCountsAndColumns)
{
    // Counts the names over all columns for one pair of settings. The arguments are the firmware
    // switch and whether glide is on.
    auto placed = [](bool os2, bool glide) {
        int n = 0;
        for (const auto& c : voice_columns(os2, glide))
            n += c.names.size();
        return n + 1; // the synced vibrato rate shares the rate's place
    };
    // The firmware switch adds nine places when glide is on (20 to 29). Turning glide off removes
    // two places without the switch and three with it.
    EXPECT_EQ(placed(false, true), 20);
    EXPECT_EQ(placed(true, true), 29);
    // Glide off: the switch-off column 2 keeps its legato place; with the switch the place and
    // the time/curve column go.
    EXPECT_EQ(placed(false, false), 18);
    EXPECT_EQ(placed(true, false), 26);
    // Columns and places both count from 0 here, so [1].names[1] is the second place of column 2.
    // With the switch on and glide off, "/snap" moves up to the top of column 2, where
    // "/glidelegato" stands while glide is on.
    EXPECT_EQ(voice_columns(false, false)[1].names[1], "/glidelegato");
    EXPECT_EQ(voice_columns(true, false)[1].names[0], "/snap");
    EXPECT_EQ(voice_columns(true, true)[1].names[0], "/glidelegato");
    EXPECT_EQ(voice_columns(true, true)[0].names[4], "/glide");
    EXPECT_EQ(voice_columns(false, true)[0].names[4], "/snap");

    const juce::Rectangle<int> body(0, 0, 800, 200);
    const auto b = voice_layout(body, true, true);
    // Both rates get the same rectangle, so they must not be visible together; the layout does
    // nothing to keep them apart.
    EXPECT_EQ(b.at("/vibratesync"), b.at("/vibrate"));
    EXPECT_LT(b.at("/pitchbend").getX(), b.at("/mod1").getX());
    EXPECT_EQ(b.at("/mod1").getX(), b.at("/mod5").getX());
    EXPECT_LT(b.at("/mod1").getY(), b.at("/mod5").getY());
    EXPECT_LT(b.at("/vibrate").getX(), b.at("/glidetime").getX());
    EXPECT_EQ(b.at("/pitchbend").getHeight(), 100); // above an empty item
    EXPECT_EQ(voice_layout(body, true, false).count("/glidetime"), 0u);
    // Column 1 is at least 60 wide with a gap of 2 before column 2.
    const auto narrow = voice_layout({ 0, 0, 300, 100 }, true, true);
    EXPECT_GE(narrow.at("/poly").getWidth(), 60);
    EXPECT_EQ(narrow.at("/snap").getX(), narrow.at("/poly").getRight() + 2);
}

//==============================================================================================
// Effect slots.

TEST(DeridPanelTables, EffectNamesPresetsAndVisibility)
{
    using nep_tv::Derid::Parameters;
    // The position in this list is the effect type, so the empty first entry stands for type 0 and
    // the order must not change. Types 1 and 2 share their names, while "Output" closes the lists
    // of types 8 and 9 but is fourth in type 5.
    const std::vector<juce::StringArray> names{
        {},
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
    for (int t = 0; t <= 9; ++t)
        EXPECT_EQ(Parameters::get_fx_param_names(t), names[(size_t) t]) << t;
    EXPECT_TRUE(Parameters::get_fx_param_names(10).isEmpty());

    EXPECT_EQ(fx_preset_names(1), (juce::StringArray{ "Chorus 1", "Chorus 2", "Chorus 3" }));
    EXPECT_EQ(fx_preset_names(5), (juce::StringArray{ "Lo-Fi 1", "Lo-Fi 2" }));
    EXPECT_EQ(fx_preset_names(6)[2], "Tremelo 3");
    EXPECT_EQ(fx_preset_names(7),
              (juce::StringArray{ "Flat", "Low Boost", "Bass Cut", "High Cut", "Smile", "Lo-Fi", "Warm" }));
    EXPECT_EQ(fx_preset_names(8),
              (juce::StringArray{ "Off", "BPM Duck", "Tap", "Mod In 1", "Mod In 2", "Lo-Fi", "Warm" }));
    EXPECT_EQ(fx_preset_names(9)[0], "Drive 1");
    for (int t : { 0, 10, -1, INT_MIN + 1 })
        EXPECT_TRUE(fx_preset_names(t).isEmpty()) << t;

    struct Vis
    {
        int type;
        bool preset, generic, sidechain;
    };
    // Type 8 hides the preset control and shows the sidechain one, even though fx_preset_names(8)
    // is not empty. Having a name list therefore does not decide visibility.
    for (auto v : { Vis{ 0, false, false, false }, Vis{ 1, true, true, false }, Vis{ 8, false, true, true },
                    Vis{ 9, true, true, false } })
    {
        const auto s = fx_shown(v.type);
        EXPECT_EQ(s.preset, v.preset) << v.type;
        EXPECT_EQ(s.generic, v.generic) << v.type;
        EXPECT_EQ(s.sidechain, v.sidechain) << v.type;
    }
    // The map interleaves two halves of four: position p goes to p / 2, plus 4 when p is odd.
    // Position 3 gives 1 + 4 = 5. Each of the eight indices occurs once.
    EXPECT_EQ(fx_index_map(), (std::vector<int>{ 0, 4, 1, 5, 2, 6, 3, 7 }));
}

TEST(DeridPanelTables, EffectRangesListsSuffixesAndSelectors)
{
    struct Row
    {
        int type;
        const char* name;
        int min, max;
        Fx_List list;
        const char* suffix;
        int selector_items;
    };
    // Type and name together select a row, as neither is enough alone. "Depth" runs to 1024 for
    // types 1, 2 and 6 but to 127 for type 4, and "Output" has a different range for each of types
    // 5, 8 and 9.
    const Row rows[] = {
        { 0, "", 0, 1024, Fx_List::none, "", 0 },
        { 1, "Rate", 0, 1024, Fx_List::rate, " Hz", 0 },
        { 1, "Depth", 0, 1024, Fx_List::none, "", 0 },
        { 2, "Depth", 0, 1024, Fx_List::none, "", 0 },
        { 6, "Depth", 0, 1024, Fx_List::none, "", 0 },
        { 4, "Depth", 0, 127, Fx_List::none, "", 0 },
        { 1, "Offset", -180, 180, Fx_List::none, "", 0 },
        { 1, "Feedback", -63, 63, Fx_List::none, "", 0 },
        { 2, "Feedback", -63, 63, Fx_List::none, "", 0 },
        { 4, "Feedback", -630, 630, Fx_List::none, "", 0 },
        { 1, "Mono/Stereo", 0, 1, Fx_List::none, "", 2 },
        { 3, "Lo-Speed", 0, 1024, Fx_List::rate, " Hz", 0 },
        { 3, "Hi-Speed", 0, 1024, Fx_List::rate, " Hz", 0 },
        { 3, "Hi-Depth", 0, 127, Fx_List::none, "", 0 },
        { 3, "Low/High", -63, 63, Fx_List::none, "", 0 },
        { 4, "Phase", 0, 127, Fx_List::none, "", 0 },
        { 6, "Phase", -180, 180, Fx_List::none, "", 0 },
        { 5, "Cutoff", 0, 1024, Fx_List::cutoff, " Hz", 0 },
        { 5, "Res", 10, 120, Fx_List::none, "", 0 },
        { 5, "Filter Type", 0, 5, Fx_List::none, "", 6 },
        { 5, "Output", -6, 36, Fx_List::none, " dB", 0 },
        { 5, "Sampling", 0, 15, Fx_List::sampling, " Hz", 0 },
        { 6, "LFO Shape", 0, 1, Fx_List::none, "", 2 },
        { 6, "Pitch Mod", 0, 127, Fx_List::none, "", 0 },
        { 7, "Lo Gain", -360, 240, Fx_List::none, " dB", 0 },
        { 7, "Mid Gain", -360, 240, Fx_List::none, " dB", 0 },
        { 7, "Crossover Lo", 0, 984, Fx_List::crossover_lo, " Hz", 0 },
        { 7, "Crossover Hi", 0, 968, Fx_List::crossover_hi, " Hz", 0 },
        { 8, "Ratio", 10, 200, Fx_List::none, "", 0 },
        { 8, "Thresh", -640, 0, Fx_List::none, "", 0 },
        { 8, "Attack", 1, 400, Fx_List::none, "", 0 },
        { 8, "Release", 5, 560, Fx_List::none, "", 0 },
        { 8, "Output", 0, 512, Fx_List::none, "", 0 },
        { 9, "Drive", 0, 1280, Fx_List::none, "", 0 },
        { 9, "Tone", -640, 640, Fx_List::none, "", 0 },
        { 9, "Asym", 0, 128, Fx_List::none, "", 0 },
        { 9, "Curve", 0, 128, Fx_List::none, "", 0 },
        { 9, "Output", -360, 240, Fx_List::none, " dB", 0 },
    };
    for (const auto& r : rows)
    {
        const auto c = fx_control(r.type, r.name);
        SCOPED_TRACE(juce::String(r.type) + " " + r.name);
        EXPECT_EQ(c.min, r.min);
        EXPECT_EQ(c.max, r.max);
        EXPECT_EQ(c.list, r.list);
        EXPECT_EQ(c.suffix, r.suffix);
        // In the rows with a selector the item count equals max - min + 1, for example six filter
        // types for 0..5, so each value has its own item.
        EXPECT_EQ(c.selector.size(), r.selector_items);
        // A list always covers the whole range.
        if (c.list != Fx_List::none)
            EXPECT_EQ(fx_list(c.list).size(), c.max - c.min + 1);
    }
    EXPECT_EQ(fx_control(5, "Filter Type").selector,
              (juce::StringArray{ "Thru", "PWBass", "Radio", "Tele", "Clean", "Lo" }));
    EXPECT_EQ(fx_control(6, "LFO Shape").selector, (juce::StringArray{ "Sine", "Square" }));
    EXPECT_EQ(fx_control(1, "Mono/Stereo").selector, (juce::StringArray{ "Mono", "Stereo" }));
}

TEST(DeridPanelTables, EffectValueLists)
{
    // These sizes are asserted first because the cases below index both lists up to 128.
    ASSERT_EQ(rate_steps().size(), 129);
    ASSERT_EQ(cutoff_steps().size(), 129);
    struct Step
    {
        int at;
        const char* rate;
        const char* cutoff;
    };
    // Several entries sit in pairs around a change of increment. The rate grows by 0.01 up to step
    // 40, then by 0.02; from 83 to 84 it grows by 0.10, from 111 to 112 by 0.20 and from 122 to
    // 123 by 0.50.
    for (auto s : { Step{ 0, "0.02", "160" }, Step{ 16, "0.18", "400" }, Step{ 38, "0.40", "1500" },
                    Step{ 40, "0.42", "1700" }, Step{ 41, "0.44", "1800" }, Step{ 60, "0.85", "3700" },
                    Step{ 83, "2.00", "6000" }, Step{ 84, "2.10", "6100" }, Step{ 111, "4.80", "11500" },
                    Step{ 112, "5.00", "12000" }, Step{ 122, "7.00", "17000" }, Step{ 123, "7.50", "17500" },
                    Step{ 128, "10.00", "20000" } })
    {
        EXPECT_EQ(rate_steps()[s.at], s.rate) << s.at;
        EXPECT_EQ(cutoff_steps()[s.at], s.cutoff) << s.at;
    }

    // Eight values share one step, so the entry for v is step v / 8. Values 0 to 7 read "0.02", 8
    // reads "0.03", 1023 is step 127, and 1024 alone reaches step 128. That makes 128 * 8 + 1 =
    // 1025 entries.
    const auto& rate = fx_list(Fx_List::rate);
    ASSERT_EQ(rate.size(), 1025);
    EXPECT_EQ(rate[0], "0.02");
    EXPECT_EQ(rate[7], "0.02");
    EXPECT_EQ(rate[8], "0.03");
    EXPECT_EQ(rate[1023], "9.50");
    EXPECT_EQ(rate[1024], "10.00");
    const auto& cutoff = fx_list(Fx_List::cutoff);
    ASSERT_EQ(cutoff.size(), 1025);
    EXPECT_EQ(cutoff[1023], "19500");
    EXPECT_EQ(cutoff[1024], "20000");

    // Entry i is 44100 / (i + 1), rounded to a whole number. Entry 7 is 5512.5 and reads "5513";
    // entry 15 is 2756.25 and reads "2756".
    EXPECT_EQ(fx_list(Fx_List::sampling),
              (juce::StringArray{ "44100", "22050", "14700", "11025", "8820", "7350", "6300", "5513", "4900",
                                  "4410", "4009", "3675", "3392", "3150", "2940", "2756" }));

    // The low crossover is 32 + 2 * i, which gives 32 + 1968 = 2000 at the last index, 984.
    const auto& lo = fx_list(Fx_List::crossover_lo);
    ASSERT_EQ(lo.size(), 985);
    EXPECT_EQ(lo[0], "32");
    EXPECT_EQ(lo[1], "34");
    EXPECT_EQ(lo[984], "2000");
    // The high crossover starts at 512 and rises by 16, so index 968 gives 512 + 15488 = 16000.
    const auto& hi = fx_list(Fx_List::crossover_hi);
    ASSERT_EQ(hi.size(), 969);
    EXPECT_EQ(hi[0], "512");
    EXPECT_EQ(hi[1], "528");
    EXPECT_EQ(hi[968], "16000");
    EXPECT_TRUE(fx_list(Fx_List::none).isEmpty());
}

//==============================================================================================
// Mixer.

TEST(DeridPanelTables, MixerStripPositionsAndLayout)
{
    struct Strip
    {
        int source, level, pan, route;
    };
    // Positions count from 1, and position 1 is the solo selector. Source s therefore has its
    // level at 3s - 1, its pan at 3s and its route at 3s + 1; source 4 gives 11, 12 and 13.
    for (auto s : { Strip{ 1, 2, 3, 4 }, Strip{ 2, 5, 6, 7 }, Strip{ 3, 8, 9, 10 }, Strip{ 4, 11, 12, 13 },
                    Strip{ 5, 14, 15, 16 } })
    {
        const auto m = mixer_strip(s.source);
        EXPECT_EQ(m.level, s.level);
        EXPECT_EQ(m.pan, s.pan);
        EXPECT_EQ(m.route, s.route);
    }

    // 500 x 245: ten 50-px columns; pan 150 over a 20-px gap over route 75.
    const auto b = mixer_layout({ 0, 0, 500, 245 });
    // One solo selector plus three controls for each of five sources makes 16. The vector must
    // have that size before the loop indexes it.
    ASSERT_EQ(b.size(), 16u);
    EXPECT_TRUE(b[0].isEmpty()); // the solo selector is not placed
    for (int s = 1; s <= 5; ++s)
    {
        const auto m = mixer_strip(s);
        // Each source takes two columns of 50, the level on the left and the pan above the route
        // on the right. Positions count from 1 and the vector from 0, hence the - 1 in each
        // lookup.
        const int x = (s - 1) * 100;
        EXPECT_EQ(b[(size_t) m.level - 1], juce::Rectangle<int>(x, 0, 50, 245)) << s;
        EXPECT_EQ(b[(size_t) m.pan - 1], juce::Rectangle<int>(x + 50, 0, 50, 150)) << s;
        EXPECT_EQ(b[(size_t) m.route - 1], juce::Rectangle<int>(x + 50, 170, 50, 75)) << s;
    }
    // The gap stays 20 at another size.
    const auto small = mixer_layout({ 0, 0, 250, 110 });
    // Index 2 is the pan and index 3 the route of source 1, so this measures the gap within the
    // first strip.
    EXPECT_EQ(small[3].getY() - small[2].getBottom(), 20);
}
