// The main window's rules as tables: layout rectangles, window sizes, visibility per view, the
// view and sub-mode state machine, the selector's composition and the keyboard shortcuts.
#include "gui/main/MainWindowRules.h"

#include <gtest/gtest.h>

using namespace nep_gui::main_rules;
using nep_gui::Selector_Button;
using R = juce::Rectangle<int>;

namespace
{
/** The Vurarazevi desktop window: 1700 x 850 main panel, 20-pixel status and button bars. */
Layout_Input derid_desktop(int height, bool full, int view = view_synth, bool status_bar = true)
{
    Layout_Input in;
    in.width = 1700;
    in.height = height;
    in.full = full;
    in.view_mode = view;
    in.main_panel_w = 1700;
    // The height depends on the view: 850 for most of those used here, 1020 for the organiser.
    // Callers pass the window height separately and must pick one that suits the view.
    in.main_panel_h = main_panel_h_for(850, view);
    in.sub_panel_h = sub_panel_h_for(view);
    in.has_status_bar = status_bar;
    in.status_bar_visible = status_bar;
    in.startup_bounds = { 0, 0, 1920, 1200 };
    in.has_patch_browse = true;
    return in;
}
} // namespace

TEST(MainWindowLayout, DesktopRectanglesWithTheSubPanelClosedAndOpen)
{
    struct Case
    {
        int height;
        bool full;
    };
    // The two window heights come from the size rules: 850 + 30 = 880 with the sub panel closed,
    // and 850 + 5 + 200 + 5 = 1060 with it open. Apart from the tuning page and the second
    // selector, the rectangles below are the same for both.
    for (auto c : { Case{ 880, false }, Case{ 1060, true } })
    {
        const auto l = layout(derid_desktop(c.height, c.full));
        SCOPED_TRACE(c.height);
        EXPECT_EQ(l[Child::status_bar], R(0, 0, 1700, 20));
        // Two pixels below the 20-pixel status bar. It ends at 22 + 20 = 42, which is where the
        // main view begins.
        EXPECT_EQ(l[Child::main_selector], R(0, 22, 1700, 20));
        EXPECT_EQ(l[Child::logo], R(2, 0, 18, 18));
        // From 42 down to the main panel's bottom edge: 850 - 42 = 808. The content area on the
        // next line is one pixel shorter.
        EXPECT_EQ(l.main_view, R(0, 42, 1700, 808));
        EXPECT_EQ(l.content, R(0, 42, 1700, 807));
        EXPECT_EQ(l[Child::vmacros], l.content);
        // The sub panel sits 5 below the 850-high main panel whether open or not.
        EXPECT_EQ(l[Child::sub_panel], R(0, 855, 1700, 200));
        // Full-height pages start under the top line.
        EXPECT_EQ(l[Child::keyboard], R(0, 20, 1700, 830));
        // Unlike the keyboard, which stops at 850, this page runs to the window's bottom edge, so
        // it is 860 high in the closed window and 1040 in the open one.
        EXPECT_EQ(l[Child::tuning], R(0, 20, 1700, c.height - 20));
        // The organiser and its favourites share the 808 pixels of the main view: 808 - 170 = 638,
        // so the strip starts at 42 + 638 = 680 and ends at 850.
        EXPECT_EQ(l[Child::organiser], R(0, 42, 1700, 638));
        EXPECT_EQ(l[Child::organiser_favourites], R(0, 680, 1700, 170));
        // Held 5 pixels from the right edge: 1700 - 200 - 5 = 1495.
        EXPECT_EQ(l[Child::no_startup_help_button], R(1495, 42, 200, 25));
        EXPECT_EQ(l[Child::second_selector], R(0, 845, 0, c.height - 850));
        EXPECT_FALSE(l.has(Child::midi_monitor));
        EXPECT_FALSE(l.has(Child::motion));
    }
}

TEST(MainWindowLayout, WithoutAStatusBarTheTopLineIsKeptFree)
{
    auto in = derid_desktop(880, false, view_synth, false);
    const auto l = layout(in);
    EXPECT_FALSE(l.has(Child::status_bar));
    EXPECT_EQ(l[Child::main_selector], R(0, 0, 1700, 20));
    // The selector moves up to 0 and ends at 20, but the view starts only at 40, leaving 20 pixels
    // between them. That is two pixels higher than with a status bar, hence 810 instead of 808.
    EXPECT_EQ(l.main_view, R(0, 40, 1700, 810));
    in.skip_help_at_startup = true;
    EXPECT_FALSE(layout(in).has(Child::no_startup_help_button));
}

TEST(MainWindowLayout, OrganiserViewIsTallerAndHasNoSubPanel)
{
    // The view adds exactly the strip's height: 850 + 170 = 1020. If one changes, the other must
    // follow, or the organiser below would not keep its full 808.
    EXPECT_EQ(main_panel_h_for(850, view_organiser), 1020);
    EXPECT_EQ(sub_panel_h_for(view_organiser), 0);
    const auto l = layout(derid_desktop(1030, true, view_organiser));
    // The favourites strip beside the organiser takes the height the view adds.
    EXPECT_EQ(l[Child::organiser], R(0, 42, 1700, 808));
    EXPECT_EQ(l[Child::organiser_favourites], R(0, 850, 1700, 170));
    // With no height of its own the sub panel still gets a position, 5 below the 1020-high main
    // panel. The window height of 1030 is 1020 + 5 + 0 + 5.
    EXPECT_EQ(l[Child::sub_panel], R(0, 1025, 1700, 0));
}

TEST(MainWindowLayout, MidiMonitorViewRunsToTheWindowsBottomEdge)
{
    // 42 + 1018 = 1060, so the page goes past the main panel's 850 and covers the area the sub
    // panel has in other views.
    const auto l = layout(derid_desktop(1060, true, view_midi_monitor));
    EXPECT_EQ(l[Child::midi_monitor], R(0, 42, 1700, 1018));
    // On a phone it takes the main view.
    auto phone = derid_desktop(800, false, view_midi_monitor);
    phone.form.phone = true;
    phone.width = 400;
    const auto p = layout(phone);
    EXPECT_EQ(p[Child::midi_monitor], p.main_view);
}

TEST(MainWindowLayout, MotionAndStepPagesOverTheMainView)
{
    auto in = derid_desktop(880, false, view_motion);
    EXPECT_EQ(layout(in)[Child::synth_seq], R(0, 42, 1700, 808)); // no motion lanes: the steps
    in.motion_available = true;
    EXPECT_EQ(layout(in)[Child::motion], R(0, 42, 1700, 808));
    // motion_available is still true from above; without it the view would have no motion page to
    // split the height with.
    in.view_mode = view_motion_step_seq;
    const auto l = layout(in);
    ASSERT_TRUE(l.has(Child::motion) && l.has(Child::synth_seq));
    // 0.75 : 1 of the height left after the 10-pixel gap.
    EXPECT_EQ(l[Child::motion].getY(), 42);
    // The main view's 808 less the gap leaves 798. Motion gets 798 * 0.75 / 1.75 = 342 and so ends
    // at 384; the steps run from 394 to 850, which is 456. The tolerance allows for rounding to
    // whole pixels.
    EXPECT_NEAR(l[Child::motion].getHeight(), 798 * 0.75 / 1.75, 1.0);
    EXPECT_NEAR(l[Child::synth_seq].getY(), l[Child::motion].getBottom() + 10, 1.0);
    EXPECT_EQ(l[Child::synth_seq].getBottom(), 850);
}

TEST(MainWindowLayout, TouchFormsReserveA46PixelStripAtTheBottom)
{
    Layout_Input in;
    in.form.tablet = true;
    in.width = 1920;
    in.height = 1200;
    in.window_bounds = { 0, 0, 1920, 1200 };
    in.startup_bounds = { 0, 0, 1920, 1200 };
    // The strip is reserved only while the sub panel is not hidden. Its top is then 1200 - 46 =
    // 1154.
    in.sub_panel_hidden = false;
    // Only the x and the size should survive; the y of 0 is replaced by 1200 - 170 - 30 = 1000.
    in.extra_combo = { 5, 0, 80, 30 };
    const auto l = layout(in);
    EXPECT_EQ(l[Child::sub_panel], R(0, 1154, 1920, 46));
    // The screen height less 30 and less the reserved strip: 1124.
    EXPECT_EQ(l.selector_area.getHeight(), 1200 - 30 - 46);
    // The "Extra" list keeps its x and size, its bottom 170 above the screen's bottom.
    EXPECT_EQ(l[Child::extra_combo], R(5, 1000, 80, 30));
    EXPECT_FALSE(l.has(Child::second_selector));
}

TEST(MainWindowSize, DesktopSizesByViewAndSubPanel)
{
    struct Case
    {
        int view;
        bool full;
        int height;
    };
    // Closed, the synth view needs 850 + 30 = 880; open, 850 + 5 + 200 + 5 = 1060. Views such as
    // V-Mod and the keyboard add nothing when closed, so they stay at 850, and the motion view
    // stays there even when open. The organiser starts from 1020 and adds only the two 5-pixel
    // gaps when open.
    const Case cases[] = {
        { view_synth, false, 880 },   { view_synth, true, 1060 },    { view_macro, true, 1060 },
        { view_vmacro, false, 880 },  { view_vmod, false, 850 },     { view_vmod, true, 1060 },
        { view_keyboard, false, 850 }, { view_keyboard, true, 880 }, { view_motion, true, 850 },
        { view_perform, true, 880 },  { view_organiser, false, 1020 }, { view_organiser, true, 1030 },
    };
    for (auto& c : cases)
    {
        Size_Input in;
        in.main_panel_w = 1700;
        // Both panel heights are taken from the functions under test and not written out, so a
        // wrong value in any of the three shows up as a wrong window height.
        in.main_panel_h = main_panel_h_for(850, c.view);
        in.sub_panel_h = sub_panel_h_for(c.view);
        in.full = c.full;
        in.view_mode = c.view;
        EXPECT_EQ(window_size(in), juce::Point<int>(1700, c.height)) << c.view << " " << c.full;
    }
    // On a touch form the window is the whole startup area. The panel sizes are left at their
    // defaults because the result must not depend on them.
    Size_Input touch;
    touch.form.phone = true;
    touch.startup_bounds = { 0, 0, 1920, 1200 };
    EXPECT_EQ(window_size(touch), juce::Point<int>(1920, 1200));
}

TEST(MainWindowScreen, TheWindowStaysInsideTheWorkAreaInEveryViewZoomAndFullScreen)
{
    // A title bar and a one-pixel border around the zoomed window.
    const juce::BorderSize<int> frame(30, 1, 1, 1);
    // The second area starts at y = 27, so a window placed from 0 instead of from the area's own
    // top would fall outside it.
    const R areas[] = { { 0, 0, 1280, 800 }, { 0, 27, 1920, 1053 } };
    const int views[] = { view_synth, view_mod, view_macro, view_vmacro, view_vmod,
                          view_perform, view_keyboard, view_organiser };
    // Runs every combination: 2 areas, 3 zooms, 8 views, open and closed, and 3 present positions,
    // 288 in all. The positions are an empty one, the framed size of the closed synth window, and
    // a small one that starts beyond the right edge of the first area.
    for (const auto& area : areas)
        for (float zoom : { 0.8f, 1.0f, 1.2f })
            for (int view : views)
                for (bool sub_panel_open : { false, true })
                    for (const auto& now : { R(), R(0, 100, 1702, 911), R(1500, 700, 300, 200) })
                    {
                        Size_Input size;
                        size.main_panel_w = 1700;
                        size.main_panel_h = main_panel_h_for(850, view);
                        size.sub_panel_h = sub_panel_h_for(view);
                        size.full = sub_panel_open;
                        size.view_mode = view;
                        Screen_Fit_Input in;
                        in.work_area = area;
                        in.frame = frame;
                        in.size = window_size(size);
                        in.zoom = zoom;
                        in.outer = now;
                        const auto fit = fit_to_screen(in);
                        // Collected once for all the checks, since with so many combinations a
                        // bare failure would not tell which one broke.
                        const auto where = ::testing::Message() << area.toString() << " zoom " << zoom << " view "
                                                                << view << " open " << sub_panel_open << " from "
                                                                << now.toString();
                        EXPECT_TRUE(area.contains(fit.outer)) << where << ": " << fit.outer.toString();
                        EXPECT_LE(fit.zoom, zoom) << where;
                        // Fitting changes the zoom only. The unzoomed content size stays as asked,
                        // so the layout inside is the same on every screen.
                        EXPECT_EQ(fit.size, in.size) << where;
                        // The zoomed content is rounded first and the frame added after, and the
                        // test has to do it in the same order to match to the pixel.
                        EXPECT_EQ(fit.outer.getWidth(),
                                  juce::roundToInt((float) in.size.x * fit.zoom) + frame.getLeftAndRight())
                            << where;
                        EXPECT_EQ(fit.outer.getHeight(),
                                  juce::roundToInt((float) in.size.y * fit.zoom) + frame.getTopAndBottom())
                            << where;
                        // The chosen zoom holds whenever the window fits with it.
                        const auto room = frame.subtractedFrom(area);
                        // One pixel is held back so that rounding can't decide the branch. On the
                        // first area the room is 1278 x 769: a 1700-wide window at 0.8 needs 1360,
                        // so it has to shrink. For the closed synth view the width is the limit,
                        // 1278 / 1700 = 0.752, and the zoom must come out above 0.742.
                        if ((float) in.size.x * zoom <= (float) room.getWidth() - 1 &&
                            (float) in.size.y * zoom <= (float) room.getHeight() - 1)
                            EXPECT_FLOAT_EQ(fit.zoom, zoom) << where;
                        else // shrunk no more than needed
                            EXPECT_GT(fit.zoom, std::min((float) room.getWidth() / (float) in.size.x,
                                                         (float) room.getHeight() / (float) in.size.y) -
                                                    0.01f)
                                << where;
                    }

    // Full screen: the work area itself, the content laid out at the size it gets (nothing
    // reaches past its right edge).
    for (const auto& area : areas)
        for (int view : { view_synth, view_vmacro, view_organiser })
            for (bool sub_panel_open : { false, true })
            {
                Screen_Fit_Input in;
                in.work_area = area;
                in.frame = frame;
                // The size, zoom and position asked for are all expected to be ignored in full
                // screen. They are chosen to differ from the result, so that passing one of them
                // through would be noticed.
                in.size = { 1700, 1060 };
                in.zoom = 1.2f;
                in.outer = { 10, 100, 1702, 1091 };
                in.full_screen = true;
                const auto fit = fit_to_screen(in);
                EXPECT_EQ(fit.outer, area);
                EXPECT_FLOAT_EQ(fit.zoom, 1.0f);
                // Bottom right minus top left gives the size as a point. The outer rectangle is
                // the whole area, yet the content still loses the frame: 1280 x 800 leaves 1278 x
                // 769. It is an ASSERT because the layout below is built from this size.
                ASSERT_EQ(fit.size, frame.subtractedFrom(area).getBottomRight() - frame.subtractedFrom(area).getPosition());

                // The helper assumes a window 1700 wide, so the width and startup bounds are
                // replaced with those from the fit. Two flags must not be confused here: full
                // means the sub panel is open, full_screen that the window fills the screen.
                auto l = derid_desktop(fit.size.y, sub_panel_open, view);
                l.width = fit.size.x;
                l.full_screen = true;
                l.startup_bounds = { 0, 0, fit.size.x, fit.size.y };
                const auto out = layout(l);
                const R window(0, 0, fit.size.x, fit.size.y);
                // These children have a rectangle whatever the view is; layout says where a page
                // would go, and visibility decides whether it shows.
                for (auto c : { Child::status_bar, Child::main_selector, Child::sub_panel, Child::organiser,
                                Child::synth_page, Child::vmacros, Child::performance_view })
                {
                    ASSERT_TRUE(out.has(c));
                    EXPECT_LE(out[c].getRight(), window.getRight()) << area.toString() << " child " << (int) c;
                }
                EXPECT_EQ(out[Child::status_bar].getWidth(), fit.size.x);
                EXPECT_EQ(out[Child::sub_panel].getRight(), fit.size.x);
                if (sub_panel_open) // closed, only its button row is above the bottom edge
                    EXPECT_LE(out[Child::sub_panel].getBottom(), fit.size.y);
            }
}

TEST(MainWindowVisibility, TablePerView)
{
    // view, synth page, patches, status bar, sub panel, then the one page the view shows.
    struct Case
    {
        int view;
        bool synth, presets, status, sub;
        Child page;
    };
    // Child::count stands for "no page": it matches nothing in the list of pages, so such a row
    // requires them all to be hidden.
    const Case cases[] = {
        { view_synth, true, true, true, true, Child::count },
        { view_perform, false, false, false, false, Child::performance_view },
        { view_pattern_seq_full, false, false, true, false, Child::seq_sliders },
        { view_settings, false, false, false, false, Child::count },
        { view_keyboard, false, false, false, false, Child::keyboard },
        { view_drumpads, false, false, false, false, Child::drumpads },
        { view_mod, true, true, true, true, Child::count },
        { view_macro, true, true, true, true, Child::count },
        { view_vmacro, false, true, true, true, Child::vmacros },
        { view_vmod, false, true, true, false, Child::vmods },
        { view_user, false, false, false, false, Child::user_component },
        { view_pattern_seq, false, false, false, false, Child::count },
        { view_motion, false, true, true, false, Child::motion },
        { view_tuning, false, false, false, false, Child::tuning },
        { view_step_seq, false, true, true, false, Child::synth_seq },
        { view_motion_step_seq, false, true, true, false, Child::synth_seq },
        { view_midi_monitor, false, true, true, false, Child::midi_monitor },
        { view_organiser, false, false, true, false, Child::organiser },
    };
    // Motion and synth_seq are not in this list, so the rows naming them check that no page listed
    // here shows in those views.
    const Child pages[] = { Child::performance_view, Child::seq_sliders, Child::keyboard, Child::drumpads,
                            Child::vmacros,          Child::vmods,       Child::user_component, Child::tuning,
                            Child::midi_monitor,     Child::organiser };
    for (auto& c : cases)
    {
        Visibility_Input in;
        in.view_mode = c.view;
        in.seq_with_sliders = true;
        const auto v = visibility(in);
        SCOPED_TRACE(c.view);
        EXPECT_EQ(v[Child::synth_page], c.synth);
        EXPECT_EQ(v[Child::presets_ui], c.presets);
        EXPECT_EQ(v[Child::status_bar], c.status);
        EXPECT_EQ(v[Child::logo], c.status);
        EXPECT_EQ(v[Child::sub_panel], c.sub);
        EXPECT_EQ(v.show_macros, c.view == view_macro);
        EXPECT_EQ(v.show_mods, c.view == view_mod);
        // The perform view is the only one to disable the patches button, which is why the table
        // has no column for it.
        EXPECT_EQ(v.patches_button_enabled, c.view != view_perform);
        // Compares each page with the row both ways: the named one must show and each of the
        // others must not.
        for (auto p : pages)
            EXPECT_EQ(v[p], p == c.page) << (int) p;
        // The strip has no view of its own and must come and go with the organiser.
        EXPECT_EQ(v[Child::organiser_favourites], c.page == Child::organiser);
    }
}

TEST(MainWindowVisibility, SettingsPageAndMonitorFollowTheSubPanel)
{
    // The same input is changed step by step, so earlier settings stay in force: full remains true
    // to the end of this block.
    Visibility_Input in;
    in.sub_panel_mode = sub_settings;
    EXPECT_FALSE(visibility(in)[Child::setup]); // closed
    in.full = true;
    EXPECT_TRUE(visibility(in)[Child::setup]);
    // The sub panel is still open and in settings mode, yet the page must go once the window is
    // full screen in the V-Macro view. The next step changes only the sub panel's mode, and the
    // monitor does show under the same conditions.
    in.full_screen = true;
    in.view_mode = view_vmacro;
    EXPECT_FALSE(visibility(in)[Child::setup]);
    in.sub_panel_mode = sub_midi_monitor;
    EXPECT_TRUE(visibility(in)[Child::midi_monitor]);
    // A phone with the strip reserved shows no status bar.
    Visibility_Input phone;
    phone.form.phone = true;
    phone.phone_layout = true;
    // Only this flag differs between the two status bar checks: with the strip reserved the bar is
    // hidden, without it the bar returns.
    phone.sub_panel_hidden = false;
    EXPECT_FALSE(visibility(phone)[Child::status_bar]);
    phone.sub_panel_hidden = true;
    EXPECT_TRUE(visibility(phone)[Child::status_bar]);
    EXPECT_TRUE(visibility(phone).patches_button_visible);
    phone.view_mode = view_perform;
    EXPECT_FALSE(visibility(phone).patches_button_visible);
}

TEST(MainWindowModes, BackGoesOneStepOnly)
{
    // with_view_mode returns a new state and leaves its argument alone, so each step has to assign
    // the result or the sequence would not advance.
    Mode_State s;
    s = with_view_mode(s, view_back); // right after start: the synth page
    EXPECT_EQ(s.view_mode, view_synth);
    s = with_view_mode(s, view_keyboard);
    s = with_view_mode(s, view_settings);
    EXPECT_EQ(s.prev_view_mode, view_keyboard);
    s = with_view_mode(s, view_back);
    EXPECT_EQ(s.view_mode, view_keyboard);
    // Going back left prev_view_mode at the keyboard, which is now also the current view, so a
    // second back has nowhere else to go. A full history would have reached the synth page here.
    s = with_view_mode(s, view_back);
    EXPECT_EQ(s.view_mode, view_keyboard); // the previous view is not moved by going back
}

TEST(MainWindowModes, SubModesEndTheExclusionOnlyWhenLeavingRandomiseAndMorph)
{
    struct Case
    {
        int from, to;
        bool force;
        bool end_exclusion, browsers, relayout;
    };
    // The exclusion outlives a change from randomise to morph, as both use it, and ends when the
    // new mode uses neither. Choosing the current mode again asks for no new layout unless forced,
    // and browsers_showing depends only on the mode being entered.
    const Case cases[] = {
        { sub_none, sub_rand, false, false, false, true },
        { sub_rand, sub_morph, false, false, false, true },
        { sub_morph, sub_hide, false, true, false, true },
        { sub_rand_morph, sub_browser, false, true, true, true },
        { sub_browser, sub_browser, false, false, true, false },
        { sub_browser, sub_browser, true, false, true, true },
        { sub_hide, sub_settings, false, false, false, true },
    };
    for (auto& c : cases)
    {
        // A fresh state for each row, so no result can carry over into the next.
        Mode_State s;
        s.sub_mode = c.from;
        const auto r = with_sub_mode(s, c.to, c.force);
        SCOPED_TRACE(juce::String(c.from) + " -> " + juce::String(c.to));
        EXPECT_EQ(r.state.sub_mode, c.to);
        EXPECT_EQ(r.end_exclusion, c.end_exclusion);
        EXPECT_EQ(r.browsers_showing, c.browsers);
        EXPECT_EQ(r.relayout, c.relayout);
    }
}

TEST(MainWindowModes, PatchSelectorOnTheStatusBarForFourSubPanelModes)
{
    // Goes through all the values from 0 to 12, so a mode that gains the selector by mistake fails
    // just as one that loses it does.
    for (int m = 0; m <= 12; ++m)
        EXPECT_EQ(show_presets_on_status_bar(m), m == 0 || m == 4 || m == 11 || m == 12) << m;
}

//==============================================================================================
// The selector.

namespace
{
/** The Vurarazevi edition's switches and options for a single-part synth. */
Selector_Input derid_selector()
{
    // The lane counts are left at their defaults on purpose. has_motion and has_synth_seq only
    // make the pages possible; the tests add lanes where they want the "Motion" button.
    Selector_Input in;
    in.has_perf = in.app_has_controls = in.has_vmacro = in.has_motion = in.has_synth_seq = true;
    in.full_screen_motion_seq = true;
    in.has_keyboard = true;
    in.midi_monitor_offered = true;
    in.offer_macro = in.offer_mod = true;
    return in;
}

// Reduces a plan to its buttons in order. Items that come from elsewhere, such as parts or a
// caller's own, become Selector_Button::count and are not dropped, so positions and length still
// match the plan.
std::vector<Selector_Button> buttons(const Selector_Plan& plan)
{
    std::vector<Selector_Button> out;
    for (auto& i : plan.items)
        out.push_back(i.source == Selector_Item::Source::button ? i.button : Selector_Button::count);
    return out;
}
} // namespace

TEST(MainSelector, VurarazeviDesktopRow)
{
    using B = Selector_Button;
    auto in = derid_selector();
    // The edition declares no motion or step lanes: no "Motion" button.
    auto plan = selector_plan(in);
    // The input has a performance page and a keyboard, but a plain desktop row leaves both out.
    EXPECT_EQ(buttons(plan), (std::vector<B>{ B::midi_mon, B::synth, B::macro, B::mod, B::v_macro }));
    EXPECT_TRUE(plan.motion_options.isEmpty());
    EXPECT_FLOAT_EQ(plan.row_grow, 0.25f);
    EXPECT_EQ(plan.button_size, 65);
    for (auto& i : plan.items)
        EXPECT_TRUE(i.left == 0 && i.right == 2 && i.top == 0 && i.bottom == 0);

    // With lanes and the tuning page offered.
    in.motion_lanes = 4;
    in.seq_lanes = 2;
    in.tuning_offered = true;
    plan = selector_plan(in);
    EXPECT_EQ(buttons(plan),
              (std::vector<B>{ B::midi_mon, B::synth, B::macro, B::mod, B::motion, B::v_macro, B::tuning }));
    EXPECT_EQ(plan.motion_options, juce::StringArray({ "Motion", "Seq", "M/S" }));
    in.seq_lanes = 0;
    EXPECT_EQ(selector_plan(in).motion_options, juce::StringArray({ "Motion" }));

    // "desktop_touch" brings the touch pages in front.
    in.desktop_touch = true;
    EXPECT_EQ(buttons(selector_plan(in)), (std::vector<B>{ B::midi_mon, B::perform, B::user, B::keys, B::synth,
                                                           B::macro, B::mod, B::motion, B::v_macro, B::tuning }));
}

TEST(MainSelector, PhonesShowNeitherKeysNorDrumpadsAndTouchFormsAddSectionAndMap)
{
    using B = Selector_Button;
    auto in = derid_selector();
    in.has_drumpads = true;
    in.desktop_touch = true;
    in.form.phone = true;
    in.has_control_all = in.offer_control_all = true;
    // Keyboard, drumpads and the touch pages are all offered in the input, so it is the phone form
    // alone that must keep keys and drumpads out.
    const auto plan = selector_plan(in);
    const auto b = buttons(plan);
    EXPECT_EQ(std::count(b.begin(), b.end(), B::keys), 0);
    EXPECT_EQ(std::count(b.begin(), b.end(), B::drumpad), 0);
    // The size is unsigned, so with fewer than three items the index size() - 3 would wrap round
    // to a huge number. The test has to stop before that.
    ASSERT_GE(plan.items.size(), 3u);
    const auto& section = plan.items[plan.items.size() - 3];
    EXPECT_EQ(section.button, B::section);
    EXPECT_FLOAT_EQ(section.top, 5.0f);
    EXPECT_FLOAT_EQ(section.max_height, 30.0f);
    EXPECT_EQ(plan.items[plan.items.size() - 2].button, B::map);
    EXPECT_EQ(plan.items.back().button, B::all);
    EXPECT_FLOAT_EQ(plan.items.back().top, 2.0f);
    EXPECT_TRUE(plan.section_long_press);
    EXPECT_TRUE(plan.synth_long_press);

    // Clears the phone flag before tablet is set; otherwise the input would describe both forms at
    // once.
    in.form = {};
    in.form.tablet = true;
    const auto tablet = selector_plan(in);
    EXPECT_EQ(tablet.button_size, 100);
    const auto tb = buttons(tablet);
    EXPECT_EQ(std::count(tb.begin(), tb.end(), B::keys), 1);
    EXPECT_EQ(std::count(tb.begin(), tb.end(), B::drumpad), 1);
}

TEST(MainSelector, PagesWithBackOwnOnlyBackAndSysex)
{
    for (int view : { view_perform, view_user })
    {
        auto in = derid_selector();
        in.view_mode = view;
        in.sysex_test = true;
        const auto plan = selector_plan(in);
        // None of the usual buttons the input offers may appear: in these views the two named here
        // make up the whole row.
        EXPECT_EQ(buttons(plan), (std::vector<Selector_Button>{ Selector_Button::back, Selector_Button::sysex }));
        EXPECT_TRUE(plan.page_builds_rest);
        EXPECT_FALSE(plan.ends);
        EXPECT_FLOAT_EQ(plan.row_right_margin, 10.0f);
    }
    // The value of ends does not depend on the back button alone: the pattern sequencer view gives
    // false too, while V-Mod gives true.
    auto in = derid_selector();
    in.view_mode = view_pattern_seq;
    EXPECT_FALSE(selector_plan(in).ends);
    in.view_mode = view_vmod;
    EXPECT_TRUE(selector_plan(in).ends);
}

TEST(MainSelector, PartsCallersButtonsAndTheirMargins)
{
    using S = Selector_Item::Source;
    auto in = derid_selector();
    in.part_store_size = 2;
    in.part_buttons = 2;
    in.multi_mode = true;
    in.offer_both = true;
    in.single_synth = false;
    in.has_seq = true;
    in.first_extra = 2;
    in.second_extra = 1;
    in.third_extra = 1;
    const auto plan = selector_plan(in);
    // Each item is reduced to its source and a number. For the selector's own buttons that number
    // is the button; for parts and callers' buttons it is the index within their group, which is
    // why the parts and the first caller's buttons both count from 0.
    std::vector<std::pair<S, int>> order;
    for (auto& i : plan.items)
        order.push_back({ i.source, i.source == S::button ? (int) i.button : i.index });
    const std::vector<std::pair<S, int>> expected = {
        { S::button, (int) Selector_Button::midi_mon },
        { S::button, (int) Selector_Button::seq },
        { S::first, 0 },
        { S::first, 1 },
        { S::button, (int) Selector_Button::multi },
        { S::part, 0 },
        { S::part, 1 },
        { S::button, (int) Selector_Button::both },
        { S::button, (int) Selector_Button::macro }, // no "Synth" in multi mode
        { S::button, (int) Selector_Button::mod },
        { S::second, 0 },
        { S::button, (int) Selector_Button::v_macro },
        { S::third, 0 },
    };
    EXPECT_EQ(order, expected);
    // The left margin of 10 opens a group and is not repeated inside it: the caller's first button
    // has it and the second has none. Items 10 and 12 are the single buttons of the second and
    // third groups, so both have it.
    EXPECT_FLOAT_EQ(plan.items[1].left, 10.0f); // "Seq"
    EXPECT_FLOAT_EQ(plan.items[2].left, 10.0f); // the first caller's button
    EXPECT_FLOAT_EQ(plan.items[3].left, 0.0f);
    EXPECT_FLOAT_EQ(plan.items[10].left, 10.0f);
    EXPECT_FLOAT_EQ(plan.items[12].left, 10.0f);
    // When the second group's first button is a page it belongs with the pages before it, so the
    // gap in front of it goes.
    in.second_first_is_page = true;
    EXPECT_FLOAT_EQ(selector_plan(in).items[10].left, 0.0f);
}

TEST(MainSelector, AuditionsBottomMargin)
{
    auto in = Selector_Input{};
    in.form.tablet = true;
    in.tablet_has_audition = true;
    EXPECT_FLOAT_EQ(selector_plan(in).items.front().bottom, 10.0f);
    // Offering the tuning page is the only change between the two checks, and it takes the
    // 10-pixel margin under the first item away.
    in.tuning_offered = true;
    EXPECT_FLOAT_EQ(selector_plan(in).items.front().bottom, 0.0f);
}

TEST(MainSelector, MotionOptionsNameTheirViews)
{
    // The option texts serve as keys here. They must match the selector's motion_options letter
    // for letter, so renaming one means changing both.
    EXPECT_EQ(motion_view_for("Motion"), view_motion);
    EXPECT_EQ(motion_view_for("Seq"), view_step_seq);
    EXPECT_EQ(motion_view_for("M/S"), view_motion_step_seq);
}

//==============================================================================================
// Keys and answers.

TEST(MainWindowKeys, CommandDigitsRateAndPunctuationStepsPatches)
{
    using K = Key_Action::Kind;
    const auto cmd = juce::ModifierKeys::commandModifier;
    struct Case
    {
        juce::KeyPress key;
        K kind;
        int value;
        bool bank;
    };
    // Command with a digit gives the digit less one: 3 gives 2, 5 gives 4, and 0 gives -1. A 6 is
    // out of range and a digit without the modifier does nothing. For the patch steps, the
    // characters typed with shift, + and _, move by bank.
    const Case cases[] = {
        { juce::KeyPress('3', cmd, 0), K::rating, 2, false },
        { juce::KeyPress('0', cmd, 0), K::rating, -1, false },
        { juce::KeyPress('5', cmd, 0), K::rating, 4, false },
        { juce::KeyPress('3', 0, 0), K::none, 0, false },
        { juce::KeyPress('6', cmd, 0), K::none, 0, false },
        { juce::KeyPress('=', 0, 0), K::next_patch, 0, false },
        { juce::KeyPress('+', juce::ModifierKeys::shiftModifier, 0), K::next_patch, 0, true },
        { juce::KeyPress('-', 0, 0), K::prev_patch, 0, false },
        { juce::KeyPress('_', juce::ModifierKeys::shiftModifier, 0), K::prev_patch, 0, true },
        { juce::KeyPress('a', 0, 0), K::none, 0, false },
    };
    for (auto& c : cases)
    {
        const auto a = key_action(c.key);
        EXPECT_EQ(a.kind, c.kind) << c.key.getTextDescription();
        // The value has a meaning only for ratings; the 0 in the other rows is a filler and is not
        // compared.
        if (c.kind == K::rating)
            EXPECT_EQ(a.value, c.value) << c.key.getTextDescription();
        EXPECT_EQ(a.bank, c.bank) << c.key.getTextDescription();
    }
}

TEST(MainWindowKeys, MultiInitialiseButtonsGiveTheirPartOrAll)
{
    // The first two buttons name their own part. The third gives -1 for all parts, and so does a
    // button number of -1, so a caller can't tell these two answers apart.
    const std::pair<int, int> cases[] = { { 0, 0 }, { 1, 1 }, { 2, -1 }, { -1, -1 } };
    for (auto& [button, part] : cases)
        EXPECT_EQ(multi_initialise_part(button), part) << button;
}
