/*
 * Works out the main window's size, layout, visibility, view modes, selector row and key actions
 * as plain functions over input structs, holding no state between calls and touching no component.
 * A caller passes a description of the form, view mode and panel heights and gets back rectangles,
 * flags or a list of buttons to apply. layout() is the hub for geometry: it carves one rectangle
 * from the top down and hands pieces to place_selector, place_motion_seq and sub_panel_bounds.
 * Sizes that appear in more than one function, such as the touch strip and the organiser's extra
 * height, have to agree, so they are shared constants. The selector's predicates decide which
 * buttons selector_plan lists, and the texts it offers for motion are those motion_view_for reads
 * back.
 */
#include "gui/main/MainWindowRules.h"

#include <algorithm>
#include <initializer_list>

namespace nep_gui::main_rules
{
namespace
{
bool is_one_of(int value, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

// Used twice: layout() keeps this height free at the foot of the content and sub_panel_bounds()
// puts the strip there. Separate values would make the two overlap or leave a gap.
constexpr int touch_strip_h = 46;
// Added to the main panel's height in the organiser view, and also the upper limit for the
// favourites strip that layout() places at its foot.
constexpr int organiser_extra_h = 170;
constexpr int full_page_top = 20;
constexpr int full_screen_extra_h = 8;
constexpr int help_button_w = 200;
constexpr int help_button_h = 25;
// Measured from the content's right edge to the button's left edge, so with a width of 200 the
// button ends 5 pixels short of that edge.
constexpr int help_button_right = 205;
constexpr int logo_size = 18;
constexpr int selector_gap = 2;
constexpr int sub_panel_gap = 5;
} // namespace

//==============================================================================================
// Sizes.

int main_panel_h_for(int editor_main_panel_h, int view_mode)
{
    return editor_main_panel_h + (view_mode == view_organiser ? organiser_extra_h : 0);
}

// The organiser view has no sub panel; its main panel grows by organiser_extra_h instead.
int sub_panel_h_for(int view_mode)
{
    return view_mode == view_organiser ? 0 : 200;
}

// Touch forms take the startup bounds as they are. On the desktop the height starts from the main
// panel, or the screen, and grows by what the view shows below it.
juce::Point<int> window_size(const Size_Input& in)
{
    if (in.form.touch())
        return { in.startup_bounds.getWidth(), in.startup_bounds.getHeight() };
    const int w = in.full_screen ? in.startup_bounds.getWidth() : in.main_panel_w;
    int h = in.full_screen ? in.startup_bounds.getHeight() : in.main_panel_h;
    const int m = in.view_mode;
    const bool motion_view = is_one_of(m, { view_motion, view_step_seq, view_motion_step_seq });
    // A full window gets the button bar's row in all but the motion and step views; a window that
    // is not full gets it only in the four views listed.
    if ((in.full && !motion_view) || (!in.full && is_one_of(m, { view_synth, view_mod, view_macro, view_vmacro })))
        h += in.button_bar_h + 10;
    // Swaps the bar height just added for the sub panel's, leaving the 10 pixels of spacing. With
    // a main panel of 600, a bar of 30 and a sub panel of 200, a full synth view gives 600 + 40 +
    // 170 = 810.
    if (!in.full_screen && in.full &&
        !is_one_of(m, { view_perform, view_keyboard, view_drumpads, view_user, view_motion, view_step_seq,
                        view_motion_step_seq }))
        h += in.sub_panel_h - in.button_bar_h;
    return { w, h };
}

// Finds a zoom and an outer rectangle, window frame included, that keep the window inside the work
// area. The requested zoom is an upper limit: it is lowered when the window is too big, never
// raised to fill the space.
Screen_Fit fit_to_screen(const Screen_Fit_Input& in)
{
    Screen_Fit fit;
    const auto area = in.frame.subtractedFrom(in.work_area);
    if (in.full_screen)
    {
        // Full screen fills the area by changing the content's size rather than its zoom. The size
        // excludes the frame while the outer rectangle includes it, and the clamp to 0 covers a
        // frame larger than the work area.
        fit.zoom = 1.0f;
        fit.size = { std::max(area.getWidth(), 0), std::max(area.getHeight(), 0) };
        fit.outer = in.work_area;
        return fit;
    }
    fit.size = in.size;
    fit.zoom = in.zoom;
    // Half a pixel to spare: the holder rounds the zoomed size its own way.
    if (in.size.x > 0 && area.getWidth() > 0)
        fit.zoom = std::min(fit.zoom, ((float) area.getWidth() - 0.5f) / (float) in.size.x);
    if (in.size.y > 0 && area.getHeight() > 0)
        fit.zoom = std::min(fit.zoom, ((float) area.getHeight() - 0.5f) / (float) in.size.y);
    // The zoomed size is rounded: step down until the rounded size fits too.
    auto scaled = [&in](float z) {
        return juce::Point<int>(juce::roundToInt((float) in.size.x * z), juce::roundToInt((float) in.size.y * z));
    };
    // Both sides must fit after rounding, and each step takes off 0.001. The 0.01 bound ends the
    // loop when no zoom can fit, for instance when the frame leaves no area at all.
    while (fit.zoom > 0.01f && (scaled(fit.zoom).x > area.getWidth() || scaled(fit.zoom).y > area.getHeight()))
        fit.zoom -= 0.001f;
    const auto content = scaled(fit.zoom);
    const int w = content.x + in.frame.getLeftAndRight();
    const int h = content.y + in.frame.getTopAndBottom();
    const auto& wa = in.work_area;
    // An empty outer rectangle means there is no earlier position to keep, so the window is
    // centred. The position is then held to the work area's top left, so that an oversized window
    // runs off the right or bottom and its top edge stays reachable.
    if (in.outer.isEmpty())
    {
        fit.outer = juce::Rectangle<int>(w, h).withCentre(wa.getCentre());
        fit.outer.setPosition(std::max(fit.outer.getX(), wa.getX()), std::max(fit.outer.getY(), wa.getY()));
        return fit;
    }
    // Keeps the earlier position, moved only as far as needed to bring the window back inside. The
    // inner max keeps the upper limit from dropping below the lower one, which jlimit requires,
    // when the window is wider than the work area; it then sits at the left edge.
    const int x = juce::jlimit(wa.getX(), std::max(wa.getX(), wa.getRight() - w), in.outer.getX());
    const int y = juce::jlimit(wa.getY(), std::max(wa.getY(), wa.getBottom() - h), in.outer.getY());
    fit.outer = { x, y, w, h };
    return fit;
}

//==============================================================================================
// Layout.

void place_selector(const Layout_Input& in, juce::Rectangle<int> area, Layout& out)
{
    const int x = in.selector_left;
    const int sb_h = in.startup_bounds.getHeight();
    out.put(Child::logo, { 2, 0, logo_size, logo_size });
    if (!in.form.touch())
    {
        // The second selector fills what lies below the main panel. In a window with a main panel
        // of 600 and a height of 640, y2 is 595 and h2 is 40; at a height of 600, h2 is 0 and
        // nothing is placed.
        const int y2 = in.full_screen ? sb_h - in.sub_panel_h + 5 : in.main_panel_h - 5;
        const int h2 = in.height - y2 - 5;
        if (h2 != 0)
            out.put(Child::second_selector, { x, y2, 0, h2 });
    }
    else if (!is_one_of(in.view_mode, { view_perform, view_user, view_pattern_seq }))
    {
        int top = 0;
        if (in.form.phone_form())
            top = in.tvcontrol && in.view_mode == view_perform ? 45 : 70;
        else
            top = in.tvcontrol ? 130 : 170;
        const auto e = in.extra_combo;
        // Here top is the distance from the combo's lower edge to the foot of the screen. With a
        // screen height of 800, a combo 30 high and top at 170, its y is 600 and it ends at 630.
        out.put(Child::extra_combo, e.withY(sb_h - top - e.getHeight()));
    }
    // The main selector starts below a visible status bar, with a small gap, and at the very top
    // otherwise.
    const int y = in.status_bar_visible ? in.status_bar_h + selector_gap : 0;
    out.put(Child::main_selector, { area.getX(), y, area.getWidth(), in.button_bar_h });
}

// On touch forms this is a strip along the window's foot; on the desktop it is a panel below the
// main panel, or measured up from the bottom edge in full screen.
juce::Rectangle<int> sub_panel_bounds(const Layout_Input& in)
{
    const int left = in.left;
    if (in.form.touch())
    {
        const auto b = in.window_bounds;
        // Limiting the left inset to the window's width keeps the strip's width from going
        // negative.
        const int l = std::min(b.getWidth(), left);
        return { b.getX() + l, b.getY() + b.getHeight() - touch_strip_h, b.getWidth() - l, touch_strip_h };
    }
    int y = in.main_panel_h + sub_panel_gap;
    int w = in.main_panel_w;
    if (in.full_screen)
    {
        const int sb_h = in.startup_bounds.getHeight();
        y = in.full ? sb_h - (in.sub_panel_h + sub_panel_gap) : sb_h - (in.button_bar_h + 10);
        w = in.startup_bounds.getWidth();
    }
    // The width loses the left inset either way, so left_hand moves the free space from the
    // panel's left side to its right.
    const int x0 = in.left_hand ? 0 : left;
    return { x0, y, w - left, in.sub_panel_h };
}

void place_motion_seq(const Layout_Input& in, juce::Rectangle<int> main_view, Layout& out)
{
    switch (in.view_mode)
    {
    case view_motion:
        // Without motion lanes the sequencer page takes the motion view's place, so the main view
        // is not left blank.
        out.put(in.motion_available ? Child::motion : Child::synth_seq, main_view);
        break;
    case view_step_seq:
        out.put(Child::synth_seq, main_view);
        break;
    case view_motion_step_seq:
    {
        juce::FlexBox column;
        column.flexDirection = juce::FlexBox::Direction::column;
        // The margin of 10 below the first item comes off before the flex shares are dealt out. A
        // main view 710 high leaves 700 to divide 0.75 to 1, which gives motion 300 and the
        // sequencer 400.
        column.items.add(juce::FlexItem().withFlex(0.75f).withMargin({ 0, 0, 10, 0 }));
        column.items.add(juce::FlexItem().withFlex(1.0f));
        column.performLayout(main_view.toFloat());
        out.put(Child::motion, column.items[0].currentBounds.getSmallestIntegerContainer());
        out.put(Child::synth_seq, column.items[1].currentBounds.getSmallestIntegerContainer());
        out.motion_seq_stacked = true;
        break;
    }
    default:
        break;
    }
}

// The order of the steps matters: r shrinks as the selector, status bar and button bar take their
// parts, and each later child is placed in what remains at that point. Rectangles are put for
// children whether or not they show; visibility() decides that separately.
Layout layout(const Layout_Input& in)
{
    Layout out;
    const int W = in.width;
    const int H = in.height;
    const int L = in.left;
    const bool desktop = !in.form.touch();

    out.put(Child::audition, { 100, 30, W - 200, H - 60 });

    int h0 = 0;
    if (in.full)
        h0 = is_one_of(in.view_mode, { view_synth, view_mod, view_macro }) ? H - in.sub_panel_h : H;
    else
        h0 = H - in.button_bar_h - 10;
    // A desktop window that is not full screen ignores the height worked out above, since the sub
    // panel lies below the main panel there.
    if (desktop && !in.full_screen)
        h0 = in.main_panel_h;

    juce::Rectangle<int> r(L, 0, W, h0);
    // Touch forms give up the strip's height at the foot while the sub panel is showing. On phones
    // this flag also decides below whether the status bar gets a place.
    const bool strip_reserved = in.form.touch() && !in.sub_panel_hidden;
    if (strip_reserved)
        r.setHeight(h0 - std::min(h0, touch_strip_h));

    place_selector(in, r, out);
    // Recorded before the status bar and button bar are cut from r, so it still covers them.
    out.selector_area = r;

    if (!in.has_status_bar)
        r.removeFromTop(in.top_line_h);
    else
    {
        const int sh = in.status_bar_h * (in.form.tablet_as_phone ? 2 : 1);
        // Other forms have the status bar at the top. A phone has it at the foot, and only when
        // the sub panel's strip is not using that space. Both cases take 2 pixels more than the
        // bar from r as a gap.
        if (!in.form.phone)
        {
            out.put(Child::status_bar, { r.getX(), r.getY(), W, sh });
            r.removeFromTop(sh + 2);
        }
        else if (!strip_reserved)
        {
            out.put(Child::status_bar, { L, r.getHeight() - sh, r.getWidth(), sh });
            r.setHeight(std::max(0, r.getHeight() - (sh + 2)));
            r.setY(0);
        }
        else
            r.setY(0);
    }

    // The full pages ignore r and start at a fixed offset from the top, limited to h0 so that
    // their height cannot go negative in a very low window.
    const int t = std::min(h0, full_page_top);
    const int h1 = in.full_screen ? h0 + full_screen_extra_h : h0 - t;
    for (auto c : { Child::performance_view, Child::user_component, Child::keyboard, Child::drumpads })
        out.put(c, { L, t, W, h1 });
    if (in.full_screen)
        out.put(Child::tuning, { L, t, W, h0 + full_screen_extra_h });
    else
        out.put(Child::tuning, { L, std::min(t, H), W, std::max(H - t, 0) });

    // Takes out the row where place_selector put the main selector, so the pages start below it.
    r.removeFromTop(in.button_bar_h);
    const int main_h = in.full_screen ? h0 + full_screen_extra_h : r.getHeight();
    out.main_view = { r.getX(), r.getY(), W, std::max(main_h, 0) };
    place_motion_seq(in, out.main_view, out);

    if (in.view_mode == view_midi_monitor)
    {
        const auto& v = out.main_view;
        // Beyond phones the monitor reaches down to the window's foot, past the end of the main
        // view. The limits keep its top inside the window and its height at 0 or more.
        if (in.form.phone)
            out.put(Child::midi_monitor, v);
        else
            out.put(Child::midi_monitor, { v.getX(), std::min(v.getY(), H), v.getWidth(), std::max(H - v.getY(), 0) });
    }
    if (in.has_patch_browse)
    {
        // The favourites strip along the organiser's foot, in the height the view adds.
        const int strip_h = std::min(organiser_extra_h, r.getHeight() / 2);
        // The strip takes at most half of what is left. With r 600 high it gets 170 and the
        // organiser 430; with r 200 high each gets 100.
        out.put(Child::organiser, { r.getX(), r.getY(), W, r.getHeight() - strip_h });
        out.put(Child::organiser_favourites, { r.getX(), r.getBottom() - strip_h, W, strip_h });
    }

    r.setHeight(std::max(r.getHeight() - 1, 0));
    out.content = r;
    out.put(Child::synth_page, r);
    out.put(Child::vmacros, r);
    out.put(Child::vmods, r);

    if (!in.skip_help_at_startup)
        out.put(Child::no_startup_help_button,
                { r.getX() + W - help_button_right, r.getY(), help_button_w, help_button_h });

    out.put(Child::sub_panel, sub_panel_bounds(in));
    return out;
}

//==============================================================================================
// Visibility.

bool synth_page_view(int m)
{
    return is_one_of(m, { view_synth, view_mod, view_macro });
}

// Flags are set from the modes alone, without looking at the rectangles. Children not named here
// keep the value a new Visibility starts with.
Visibility visibility(const Visibility_Input& in)
{
    Visibility v;
    auto set = [&v](Child c, bool on) { v.visible[(size_t) c] = on; };
    const int m = in.view_mode;

    set(Child::synth_page, synth_page_view(m));
    v.show_macros = m == view_macro;
    v.show_mods = m == view_mod;
    set(Child::presets_ui,
        in.patch_view || is_one_of(m, { view_synth, view_mod, view_macro, view_vmacro, view_vmod, view_motion,
                                        view_step_seq, view_motion_step_seq, view_midi_monitor }));
    set(Child::setup, in.full && in.sub_panel_mode == sub_settings && (!in.full_screen || synth_page_view(m)));

    bool status = !is_one_of(m, { view_perform, view_settings, view_keyboard, view_drumpads, view_user,
                                  view_pattern_seq, view_tuning });
    // On a phone layout the sub panel's strip takes the foot of the screen, where the status bar
    // would go. The logo follows the same flag.
    if (in.form.touch() && !in.sub_panel_hidden && in.phone_layout)
        status = false;
    set(Child::status_bar, status);
    set(Child::logo, status);

    set(Child::vmacros, m == view_vmacro);
    set(Child::vmods, m == view_vmod);
    set(Child::seq_sliders, in.seq_with_sliders && m == view_pattern_seq_full);
    set(Child::tuning, m == view_tuning);
    set(Child::midi_monitor, m == view_midi_monitor || in.sub_panel_mode == sub_midi_monitor);
    set(Child::organiser, m == view_organiser);
    set(Child::organiser_favourites, m == view_organiser);
    set(Child::keyboard, m == view_keyboard);
    set(Child::drumpads, m == view_drumpads);
    set(Child::user_component, m == view_user);
    // The motion and step pages show in the sub modes that name them and in the views that
    // place them over the main view.
    set(Child::motion, in.sub_mode == sub_motion || m == view_motion || m == view_motion_step_seq);
    set(Child::synth_seq, in.sub_mode == sub_step_seq || m == view_step_seq || m == view_motion_step_seq);
    set(Child::sub_panel, is_one_of(m, { view_synth, view_mod, view_macro, view_vmacro }));
    set(Child::performance_view, m == view_perform);

    v.patches_button_enabled = m != view_perform;
    // The performance view disables the patches button on all forms, but only the phone form hides
    // it as well.
    v.patches_button_visible = !in.form.phone_form() || m != view_perform;
    return v;
}

//==============================================================================================
// Modes.

Mode_State with_view_mode(Mode_State s, int mode)
{
    if (mode == view_back)
        s.view_mode = s.prev_view_mode;
    else
    {
        s.prev_view_mode = s.view_mode;
        s.view_mode = mode;
    }
    return s;
}

// Reports what a sub mode change requires and leaves the acting to the caller. Choosing the same
// mode again asks for no new layout unless force is set.
Sub_Mode_Change with_sub_mode(Mode_State s, int sub_mode, bool force)
{
    Sub_Mode_Change c;
    const int previous = s.sub_mode;
    auto excluding = [](int m) { return is_one_of(m, { sub_rand, sub_morph, sub_rand_morph }); };
    // The exclusion ends only when a rand or morph mode is left for a mode outside that group.
    // Moving from rand to morph skips this block, and both flags keep their defaults.
    if (!excluding(sub_mode))
    {
        c.end_exclusion = excluding(previous);
        c.browsers_showing = sub_mode == sub_browser;
    }
    s.sub_mode = sub_mode;
    c.state = s;
    c.relayout = force || previous != sub_mode;
    return c;
}

bool show_presets_on_status_bar(int sub_panel_mode)
{
    return is_one_of(sub_panel_mode, { sub_hide, sub_xy_perf, sub_browser, sub_midi_monitor });
}

//==============================================================================================
// The main selector.

bool touch_layout(const Selector_Input& in)
{
    return in.form.touch() || in.desktop_touch;
}

// Needs the performance feature as well as the keyboard, and a tablet form or a desktop in touch
// mode. A touch form that is not a tablet form is refused even though touch_layout accepts it.
bool keyboard_offered(const Selector_Input& in)
{
    return in.has_keyboard && in.has_perf && touch_layout(in) &&
           (in.form.tablet_form() || (!in.form.touch() && in.desktop_touch));
}

bool drumpads_offered(const Selector_Input& in)
{
    return in.has_drumpads && in.has_perf && touch_layout(in) &&
           (in.form.tablet_form() || (!in.form.touch() && in.desktop_touch));
}

// The switch alone is not enough: with no lanes there is nothing to show, so the page is not
// offered.
bool motion_available(const Selector_Input& in)
{
    return in.has_motion && in.motion_lanes > 0;
}

bool step_seq_available(const Selector_Input& in)
{
    return in.has_synth_seq && in.seq_lanes > 0;
}

// The texts must match the motion_options that selector_plan fills in. Anything other than the
// first two, "M/S" included, selects the combined view.
int motion_view_for(const juce::String& text)
{
    if (text == "Motion")
        return view_motion;
    if (text == "Seq")
        return view_step_seq;
    return view_motion_step_seq;
}

// Items are listed in the order of the add calls, so moving a call moves its button in the plan.
Selector_Plan selector_plan(const Selector_Input& in)
{
    using B = Selector_Button;
    using S = Selector_Item::Source;
    Selector_Plan plan;
    plan.button_size = in.form.tablet_form() ? 100 : 65;
    auto add = [&plan](B b, float l, float r, float t = 0, float bottom = 0, float max_h = -1.0f) {
        Selector_Item i;
        i.button = b;
        i.left = l;
        i.right = r;
        i.top = t;
        i.bottom = bottom;
        i.max_height = max_h;
        plan.items.push_back(i);
    };
    // Only the first button of a run takes first_left, which sets the group apart; index tells the
    // caller which button of the source is meant.
    auto add_extra = [&plan](S source, int count, float first_left) {
        for (int k = 0; k < count; ++k)
        {
            Selector_Item i;
            i.source = source;
            i.index = k;
            i.left = k == 0 ? first_left : 0.0f;
            i.right = 2;
            plan.items.push_back(i);
        }
    };

    const int m = in.view_mode;
    const bool page_view = m == view_perform || m == view_user;
    // The performance and user pages supply their own buttons, so the plan holds just the way back
    // and leaves the rest to the page.
    if (page_view)
    {
        add(B::back, 0, 0);
        plan.page_builds_rest = true;
        plan.ends = false;
        plan.row_right_margin = 10;
    }
    else
    {
        const bool touch = in.form.touch();
        const bool user = in.app_has_controls && touch_layout(in);
        const bool keys = keyboard_offered(in);
        const bool drums = drumpads_offered(in);
        // The bottom margin of 10 applies only when none of the user, keys, drum pad and tuning
        // buttons is offered and the form is not a phone.
        if (in.tablet_has_audition && touch)
            add(B::audition, 0, 0, 0, (user || keys || drums || in.form.phone_form() || in.tuning_offered) ? 0 : 10);
        if (in.midi_monitor_offered && !in.do_screenshots)
            add(B::midi_mon, 0, 2);
        if (in.has_perf && touch_layout(in))
            add(B::perform, 0, 2);
        if (user)
            add(B::user, 0, 2);
        if (keys)
            add(B::keys, 0, 2);
        if (drums)
            add(B::drumpad, 0, 2);
        if (in.has_seq)
            add(B::seq, 10, 2);
        if (in.has_pattern_seq)
            add(B::p_seq, 10, 2);
        add_extra(S::first, in.first_extra, 10);
        if (in.part_store_size > 0)
        {
            add(B::multi, 0, 2);
            add_extra(S::part, in.part_buttons, 0);
            if (in.multi_mode && in.offer_both)
                add(B::both, 0, 2);
        }
        // A synth button is useful only when there is another page to return from. An offered
        // keyboard counts as one here; drum pads alone do not bring the button.
        if (in.single_synth && !in.ext_app && (in.has_vmacro || in.has_vmod || keys))
        {
            add(B::synth, 0, 2);
            plan.synth_long_press = touch && in.colour_synth_button;
        }
        if (in.offer_macro)
            add(B::macro, 0, 2);
        if (in.offer_mod)
            add(B::mod, 0, 2);
        add_extra(S::second, in.second_extra, in.second_first_is_page ? 0.0f : 10.0f);
        const bool motion = motion_available(in);
        const bool steps = step_seq_available(in);
        // One button serves both pages, and its options list only those that have lanes. The
        // combined entry needs both.
        if ((motion || steps) && (in.full_screen_motion_seq || touch))
        {
            add(B::motion, 0, 2);
            if (motion && steps)
                plan.motion_options = { "Motion", "Seq", "M/S" };
            else if (motion)
                plan.motion_options = { "Motion" };
            else
                plan.motion_options = { "Seq" };
        }
        if (in.has_vmacro)
            add(B::v_macro, 0, 2);
        if (in.tuning_offered)
            add(B::tuning, 0, 2);
        if (in.has_vmod)
            add(B::v_mod, 0, 2);
        add_extra(S::third, in.third_extra, 10);
        // These three buttons are the only ones with a height limit, 30.
        if (touch && !in.ext_app &&
            is_one_of(m, { view_synth, view_keyboard, view_drumpads, view_mod, view_macro, view_vmacro, view_vmod,
                           view_pattern_seq }))
        {
            add(B::section, 0, 0, in.form.phone_form() ? 5.0f : 10.0f, 0, 30);
            add(B::map, 0, 0, 2, 0, 30);
            if (in.has_control_all && in.offer_control_all)
                add(B::all, 0, 0, 2, 0, 30);
            plan.section_long_press = true;
        }
        plan.ends = !is_one_of(m, { view_pattern_seq_full, view_pattern_seq });
    }
    // Stands outside both branches, so the page views get it too.
    if (in.sysex_test)
        add(B::sysex, 0, 0);
    return plan;
}

//==============================================================================================
// Keys.

Key_Action key_action(const juce::KeyPress& key)
{
    Key_Action a;
    const int code = key.getKeyCode();
    if (code >= '0' && code <= '5')
    {
        if (key.getModifiers().isCommandDown())
        {
            // Digits count as ratings only with the command key held; a plain digit returns the
            // default action. The value is one less than the digit, so 0 gives -1 and 5 gives 4.
            a.kind = Key_Action::Kind::rating;
            a.value = code - '0' - 1;
        }
        return a;
    }
    switch (code)
    {
    case '=':
        a.kind = Key_Action::Kind::next_patch;
        break;
    // On common layouts this is the shifted '=' key, so shift turns a patch step into a bank step.
    // '_' does the same for '-'.
    case '+':
        a.kind = Key_Action::Kind::next_patch;
        a.bank = true;
        break;
    case '-':
        a.kind = Key_Action::Kind::prev_patch;
        break;
    case '_':
        a.kind = Key_Action::Kind::prev_patch;
        a.bank = true;
        break;
    default:
        break;
    }
    return a;
}

// Only the first two buttons name a part, and the part has the button's own index; -1 stands for
// no part.
int multi_initialise_part(int button_index)
{
    return button_index == 0 || button_index == 1 ? button_index : -1;
}
} // namespace nep_gui::main_rules
