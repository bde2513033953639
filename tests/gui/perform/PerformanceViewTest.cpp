// The performance page's rules: what the page and the sub panel show of the shared panels, and
// the page's button row.
#include "gui/perform/PerformanceView.h"

#include <gtest/gtest.h>

using namespace nep_gui::perf_view_rules;

// Each row is one call of visibility() with every output compared, so it also pins down the panels
// that must stay hidden. The first input tells the sub panel (false) from the page (true).
TEST(PerformanceViewRules, VisibilityTable)
{
    struct Case
    {
        const char* what;
        // The values are positional. A row with only four of them, such as { false, content_all,
        // 0, 3 }, leaves the remaining members to their defaults.
        Visibility_Input in;
        bool mixer, perform, xy, morph, enabled;
        int set; // -1: none
    };
    // In the sub panel rows the fourth input picks the panels: 2 gives XY, 3 Perform, 4 both and 7
    // neither. View 3 hides both even with 4. The fifth input is true in the first row without
    // showing the morph there, while on the page it does show it.
    const Case cases[] = {
        // The sub panel under the synth view (views 0, 6, 7, 8).
        { "strip XY Perf",
          { false, content_all, 0, 4, true, false, set_vmacro },
          false,
          true,
          true,
          false,
          true,
          -1 },
        { "strip Perf", { false, content_all, 0, 3 }, false, true, false, false, true, -1 },
        { "strip XY", { false, content_all, 7, 2 }, false, false, true, false, true, -1 },
        { "strip XY Perf, V-Macro view", { false, content_all, 8, 4 }, false, true, true, false, true, -1 },
        { "strip Rand Morph", { false, content_all, 0, 7 }, false, false, false, false, true, -1 },
        { "strip XY Perf, other view", { false, content_all, 3, 4 }, false, false, false, false, true, -1 },
        // The page.
        { "All",
          { true, content_all, 1, 4, false, false, set_vmacro },
          false,
          true,
          true,
          false,
          true,
          set_vmacro },
        { "Slider with morph",
          { true, content_slider, 1, 0, true, false, set_vmacro },
          false,
          true,
          false,
          true,
          true,
          set_vmacro },
        { "XY with morph",
          { true, content_xy, 1, 0, true, false, set_vmacro },
          false,
          false,
          true,
          true,
          true,
          -1 },
        { "mixer",
          { true, content_mixer, 1, 0, false, true, set_macro },
          true,
          false,
          false,
          false,
          false,
          -1 },
        { "mixer content without a mixer",
          { true, content_mixer, 1, 0, true, false, set_macro },
          false,
          false,
          false,
          true,
          true,
          -1 },
    };
    for (const auto& c : cases)
    {
        const auto v = visibility(c.in);
        EXPECT_EQ(v.mixer, c.mixer) << c.what;
        EXPECT_EQ(v.perform, c.perform) << c.what;
        EXPECT_EQ(v.xy, c.xy) << c.what;
        EXPECT_EQ(v.morph, c.morph) << c.what;
        EXPECT_EQ(v.content_buttons_enabled, c.enabled) << c.what;
        // Goes through all sets, so a second set switched on by mistake fails too. With -1 no
        // index matches and every entry must be off.
        for (int s = 0; s < num_sets; ++s)
            EXPECT_EQ(v.sets[(size_t) s], s == c.set) << c.what << " set " << s;
    }
}

TEST(PerformanceViewRules, ButtonRowAndChoices)
{
    // This edition: no mixer, one set (V-Macro), desktop.
    EXPECT_EQ(button_row(false, 1, false),
              juce::StringArray({ "All", "Morph", "Range", "Banks", "Select", "XY Global", "Snap", "Auto" }));
    // All three arguments change together here. Mixer goes in front, Sliders after All and XY
    // Patch after XY Global; the other buttons keep their order.
    EXPECT_EQ(button_row(true, 2, true),
              juce::StringArray({ "Mixer", "All", "Sliders", "Morph", "Range", "Banks", "Select", "XY Global",
                                  "XY Patch", "Snap", "Auto" }));

    // Two pads per row needs both the page and the slider content; either one alone still gives 4.
    EXPECT_EQ(pads_per_row(true, content_slider), 2);
    for (int content : { content_all, content_xy, content_mixer })
        EXPECT_EQ(pads_per_row(true, content), 4) << content;
    EXPECT_EQ(pads_per_row(false, content_slider), 4);

    // V-Macro needs both flags; with just one of them the start is the Macro set.
    EXPECT_EQ(initial_set(true, true), set_vmacro);
    EXPECT_EQ(initial_set(false, true), set_macro);
    EXPECT_EQ(initial_set(true, false), set_macro);
    EXPECT_EQ(set_of_name("V-Mod"), set_vmod);
    EXPECT_EQ(set_of_name("Nothing"), -1);
}
