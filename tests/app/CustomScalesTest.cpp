/*
 * Checks how custom scales are turned into text and back, and how they are kept in the settings
 * under custom_scale_0, custom_scale_1 and so on. from_text and to_text handle one scale, written
 * as its name and its semitones with a colon after each; restore and store move the whole list
 * through the numbered keys.
 */
#include "app/CustomScales.h"
#include "derid/DeridAppState.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using nep_audio_app::CustomScales;

namespace
{
// Fills a fresh state with the given keys and runs restore on it. The scales are copied into a
// vector because the state and the CustomScales object end with this call.
std::vector<CustomScales::CustomScale> restored(const std::map<int, juce::String>& keys)
{
    nep_tv::Derid::AppState state(nullptr);
    for (auto& [n, text] : keys)
        state.set_setting("custom_scale_" + juce::String(n), text, false);
    CustomScales scales(&state);
    scales.restore();
    return { scales.get_scales().begin(), scales.get_scales().end() };
}
} // namespace

TEST(CustomScales, TextForms)
{
    // A value counts once its colon is reached, so "Minor:0:3:7" gives 0 and 3. Values are read as
    // a leading number: 12abc gives 12 and x gives 0.
    struct Case
    {
        const char* text;
        const char* name;
        std::vector<int> values;
    } cases[] = {
        { "Minor:0:3:7:", "Minor", { 0, 3, 7 } },
        { "Minor:0:3:7", "Minor", { 0, 3 } }, // no trailing ":": the last value is lost
        { "Empty:", "Empty", {} },
        { "NoColon", "", {} },
        { "", "", {} },
        { "Signs:-1:+4:x:12abc:", "Signs", { -1, 4, 0, 12 } },
        { ":1:", "", { 1 } },
        // Semitones -1 ("N/A") to 12: a value beyond either end takes that end.
        { "Wide:2147483647:-2147483648:99999999999999999999:13:-2:", "Wide", { 12, -1, 12, 12, -1 } },
    };
    for (auto& c : cases)
    {
        auto scale = CustomScales::from_text(c.text);
        EXPECT_EQ(scale.name, c.name) << c.text;
        EXPECT_EQ(scale.values, c.values) << c.text;
    }
    EXPECT_EQ(CustomScales::to_text({ "Minor", { 0, 3, 7 } }), "Minor:0:3:7:");
    EXPECT_EQ(CustomScales::to_text({ "Empty", {} }), "Empty:");
    // to_text writes -12 as it is; the limits of -1 and 12 apply when text is read.
    EXPECT_EQ(CustomScales::to_text({ "Neg", { -12 } }), "Neg:-12:");
}

TEST(CustomScales, RestoreStopsAtTheFirstGapAndAfterSixtyFour)
{
    auto none = restored({});
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0], CustomScales::default_scale());
    EXPECT_EQ(none[0].name, "Custom 1");
    EXPECT_EQ(none[0].values, (std::vector<int> { 0, 2, 4, 5, 7, 9, 11 }));

    auto gap = restored({ { 0, "A:0:" }, { 1, "B:1:" }, { 3, "D:3:" } });
    // Key 2 is missing, so reading ends after 0 and 1, and D under key 3 is not reached.
    ASSERT_EQ(gap.size(), 2u);
    EXPECT_EQ(gap[1].name, "B");

    std::map<int, juce::String> many;
    for (int n = 0; n < 70; ++n)
        many[n] = "S" + juce::String(n) + ":" + juce::String(n) + ":";
    auto capped = restored(many);
    // 70 keys go in and 0 to 63 are read, which makes S63 the last.
    ASSERT_EQ(capped.size(), 64u);
    EXPECT_EQ(capped.back().name, "S63");
}

TEST(CustomScales, StoreWritesEveryScaleAndRemovesNothing)
{
    nep_tv::Derid::AppState state(nullptr);
    state.set_setting("custom_scale_3", "Old:1:", false);
    CustomScales scales(&state);
    scales.get_scales().clear();
    for (auto scale : { CustomScales::CustomScale { "A", { 0, 4 } }, CustomScales::CustomScale { "B", {} },
                        CustomScales::CustomScale { "C", { -1 } } })
        scales.get_scales().add(scale);
    scales.store();
    EXPECT_EQ(state.get_setting("custom_scale_0").toString(), "A:0:4:");
    EXPECT_EQ(state.get_setting("custom_scale_1").toString(), "B:");
    EXPECT_EQ(state.get_setting("custom_scale_2").toString(), "C:-1:");
    EXPECT_EQ(state.get_setting("custom_scale_3").toString(), "Old:1:");

    CustomScales again(&state);
    again.restore();
    // Keys 0 to 2 were just stored and key 3 is left from before; with no gap between them,
    // restore reads four.
    EXPECT_EQ(again.get_scales().size(), 4);
    EXPECT_EQ(again.get_scales()[0], scales.get_scales()[0]);
}
