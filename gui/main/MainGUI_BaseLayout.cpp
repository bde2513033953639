// The main window's layout, visibility, window size and zoom: the state gathered for the rules
// of MainWindowRules.h and their answers applied to the children that exist.
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "app/AudioProcessor_Base.h"
#include "gui/panels/UserLayoutPage.h"

namespace nep_gui
{
using namespace main_rules;

// Maps a layout name to the component that currently stands for it, without creating anything.
// Pages held by pointer give nullptr until they are built, and names without a case do too, so
// callers must check the result before using it.
juce::Component* MainGUI_Base::layout_child(Layout_Child c)
{
    switch (c)
    {
    case Layout_Child::logo:
        return &logo;
    case Layout_Child::main_selector:
        return &main_selector;
    case Layout_Child::second_selector:
        return &second_selector;
    case Layout_Child::extra_combo:
        // Returning nullptr outside the touch forms keeps the combo out of every placement loop
        // that goes through this method.
        return form().touch() ? &extra_combo : nullptr;
    case Layout_Child::keyboard:
        return keyboard.get();
    case Layout_Child::drumpads:
        return drumpads.get();
    case Layout_Child::midi_monitor:
        return &midi_monitor;
    case Layout_Child::sub_panel:
        return &sub_panel;
    case Layout_Child::synth_page:
        return get_synth_page();
    case Layout_Child::no_startup_help_button:
        return &no_startup_help_button;
    case Layout_Child::user_component:
        return user_component.get();
    case Layout_Child::vmacros:
        return vmacros.get();
    case Layout_Child::vmods:
        return vmods.get();
    case Layout_Child::motion:
        return motion.get();
    case Layout_Child::synth_seq:
        return synth_seq.get();
    case Layout_Child::tuning:
        return tuning.get();
    case Layout_Child::organiser:
        return organiser.get();
    case Layout_Child::organiser_favourites:
        return organiser_favourites.get();
    case Layout_Child::performance_view:
        return performance_view.get();
    default:
        return nullptr;
    }
}

// Returns the page for a name, building it on first use. Only the names in the switch can be built
// on demand; for others the result is nullptr when no component exists yet. A builder may also
// leave the page null, so the final lookup can still return nullptr.
juce::Component* MainGUI_Base::build_page(Layout_Child c)
{
    if (auto* built = layout_child(c))
        return built;
    switch (c)
    {
    case Layout_Child::user_component:
        build_user_layout_page();
        break;
    case Layout_Child::keyboard:
        build_keyboard(Keyboard::Mode::keyboard);
        break;
    case Layout_Child::drumpads:
        build_keyboard(Keyboard::Mode::drumpads);
        break;
    case Layout_Child::organiser:
    // One build call serves both names, which is why the placement below also looks at the other
    // organiser page.
    case Layout_Child::organiser_favourites:
        build_organiser();
        break;
    case Layout_Child::vmacros:
        build_vmacro_page();
        break;
    default:
        return nullptr;
    }
    // The last layout pass skipped this page because it did not exist, so it gets its bounds now
    // instead of waiting for the next resize. Asking for organiser places organiser_favourites as
    // well, and the other way round.
    const auto l = layout(layout_input());
    for (auto built : { c, c == Layout_Child::organiser ? Layout_Child::organiser_favourites : Layout_Child::organiser })
        if (auto* page = layout_child(built); page != nullptr && l.has(built))
            page->setBounds(l[built]);
    return layout_child(c);
}

Keyboard* MainGUI_Base::get_keyboard_component()
{
    // Builds the keyboard on first request. The cast is needed because build_page returns a plain
    // component, and a failed build comes out as nullptr.
    return keyboard != nullptr ? keyboard.get() : dynamic_cast<Keyboard*>(build_page(Layout_Child::keyboard));
}

Keyboard* MainGUI_Base::get_drumpad_component()
{
    return drumpads != nullptr ? drumpads.get() : dynamic_cast<Keyboard*>(build_page(Layout_Child::drumpads));
}

// Reads the app-wide flags afresh on each call, so a changed form takes effect at the next layout
// or visibility pass.
Form MainGUI_Base::form() const
{
    Form f;
    f.phone = nep_app::AppState::m_phone;
    f.tablet = nep_app::AppState::m_tablet;
    f.tablet_as_phone = nep_app::AppState::m_tablet_as_phone;
    return f;
}

// Gathers all that the placement rules read, so the rules themselves need no access to the window.
// It is taken anew for each use because sizes, modes and settings may have changed since the last
// pass.
Layout_Input MainGUI_Base::layout_input()
{
    Layout_Input in;
    in.form = form();
    in.width = getWidth();
    in.height = getHeight();
    in.left = get_main_view_left_pos(true);
    in.full = full;
    in.full_screen = full_screen;
    in.sub_panel_hidden = sub_panel_hidden;
    in.view_mode = view_mode;
    in.status_bar_h = status_bar_h;
    in.button_bar_h = button_bar_h;
    in.main_panel_w = get_main_panel_w();
    in.main_panel_h = get_main_panel_h();
    in.sub_panel_h = get_sub_panel_h();
    in.top_line_h = get_top_line_h();
    in.has_status_bar = layout_child(Layout_Child::status_bar) != nullptr;
    // This is the outcome of the latest set_child_visibility, not a fresh query of the bar.
    in.status_bar_visible = status_bar_visible;
    // In full screen this can be the window's own size, whereas size_input passes the stored
    // startup bounds unchanged.
    in.startup_bounds = full_screen_bounds();
    in.selector_left = get_selector_left_pos();
    in.has_patch_browse = switch_on("has_patch_browse");
    in.skip_help_at_startup = (bool) setting("skip_help_at_startup", false);
    in.tvcontrol = switch_on("tvcontrol");
    in.left_hand = (bool) setting("left_hand", false);
    auto* app = get_app();
    // Needs the switch, an app and at least one motion slider; the null test must come before
    // get_options.
    in.motion_available = switch_on("has_motion") && app != nullptr && app->get_options().motion.num_sliders > 0;
    in.extra_combo = extra_combo.getBounds();
    in.window_bounds = getBounds();
    return in;
}

Visibility_Input MainGUI_Base::visibility_input() const
{
    Visibility_Input in;
    in.form = form();
    in.view_mode = view_mode;
    in.sub_mode = sub_mode;
    in.sub_panel_mode = sub_panel.get_mode();
    in.full = full;
    in.full_screen = full_screen;
    in.patch_view = patch_view;
    in.sub_panel_hidden = sub_panel_hidden;
    in.phone_layout = phone_layout;
    // state() is not callable on a const object, hence the cast; the state is only read here.
    auto* s = const_cast<MainGUI_Base*>(this)->state();
    in.seq_with_sliders = s != nullptr && s->get_switch("seq_with_sliders");
    return in;
}

Size_Input MainGUI_Base::size_input() const
{
    Size_Input in;
    in.form = form();
    in.startup_bounds = nep_app::AppState::m_startup_bounds;
    in.main_panel_w = get_main_panel_w();
    in.main_panel_h = get_main_panel_h();
    in.sub_panel_h = get_sub_panel_h();
    in.button_bar_h = button_bar_h;
    in.full = full;
    in.full_screen = full_screen;
    in.view_mode = view_mode;
    return in;
}

juce::Rectangle<int> MainGUI_Base::full_screen_bounds() const
{
    // In full screen the window's own size: what the screen gave it.
    if (full_screen && placed_window() != nullptr && !getLocalBounds().isEmpty())
        return getLocalBounds();
    return nep_app::AppState::m_startup_bounds;
}

int MainGUI_Base::get_selector_left_pos()
{
    if (!switch_on("has_main_selector"))
        return 0;
    // For left-handed use the position is the window's right edge: a window 1200 wide gives 1200
    // instead of 0.
    if ((bool) setting("left_hand", false))
        return getWidth();
    return 0; // the selector's own left offset, which stays 0
}

//==============================================================================================
// The layout pass.

void MainGUI_Base::resized()
{
    phone_layout = nep_app::AppState::m_phone;
    const auto l = layout(layout_input());
    selector_area = l.selector_area;
    main_view_bounds = l.main_view;
    apply_layout(l);
    // Centres an 80 by 80 spinner on the main view: with the centre at (600, 400) its top left
    // corner is (560, 360).
    spinner.setBounds(main_view_bounds.getCentreX() - 40, main_view_bounds.getCentreY() - 40, 80, 80);
    if (auto* bar = layout_child(Layout_Child::status_bar))
        bar->resized();
    if (switch_on("has_presets"))
        if (auto* presets = dynamic_cast<UIComponent_Base*>(layout_child(Layout_Child::presets_ui)))
            presets->set_child_visibility();
    // Comes last because apply_layout leaves the sub panel out.
    create_sub_panel(false);
}

void MainGUI_Base::apply_layout(const Layout& l)
{
    // The sub panel is placed by `create_sub_panel`, the edition's content by `main_gui_resized`.
    for (int i = 0; i < (int) Layout_Child::count; ++i)
    {
        const auto c = (Layout_Child) i;
        if (!l.has(c) || c == Layout_Child::sub_panel || c == Layout_Child::synth_page)
            continue;
        // Bounds are relative to the parent. While the monitor sits in another component, such as
        // the sub panel, the window's coordinates would misplace it.
        if (c == Layout_Child::midi_monitor && midi_monitor.getParentComponent() != this)
            continue;
        if (auto* child = layout_child(c))
            child->setBounds(l[c]);
    }
    main_gui_resized(l.content);
}

// Places only the selector row, without a full layout pass. The local Layout starts out empty, so
// has() is true just for what place_selector filled in.
void MainGUI_Base::resize_selector(const juce::Rectangle<int>& area)
{
    Layout l;
    place_selector(layout_input(), area, l);
    for (auto c : { Layout_Child::logo, Layout_Child::second_selector, Layout_Child::extra_combo,
                    Layout_Child::main_selector })
        if (l.has(c))
            if (auto* child = layout_child(c))
                child->setBounds(l[c]);
}

void MainGUI_Base::set_motion_seq_bounds(MainViewMode mode, bool)
{
    auto in = layout_input();
    // Changes the copy only: the bounds are worked out for the requested mode while the window's
    // own view_mode stays as it is.
    in.view_mode = mode;
    Layout l;
    place_motion_seq(in, main_view_bounds, l);
    for (auto c : { Layout_Child::motion, Layout_Child::synth_seq })
        if (l.has(c))
            if (auto* child = layout_child(c))
                child->setBounds(l[c]);
}

std::vector<int> MainGUI_Base::perform_layout(int)
{
    const auto f = form();
    if (switch_on("has_setup") && get_app() != nullptr && !get_app()->is_ext_app())
    {
        if (f.touch())
        {
            if (auto* page = layout_child(Layout_Child::touch_setup))
                page->setVisible(true);
        }
        else if (auto* page = layout_child(Layout_Child::setup))
            page->setVisible(setup_visible || (full && !seq_visible));
    }
    if (auto* b = layout_child(Layout_Child::patches_button))
        b->setVisible(!setup_visible);
    if (auto* t = layout_child(Layout_Child::touch_setup))
        t->setVisible(setup_visible);
    for (auto b : { Selector_Button::perform, Selector_Button::user })
        selector_button(b).setVisible(!patch_view && selector_button(b).getParentComponent() != nullptr);
    // In full screen the screen dictates the size, so the window must not be resized from here.
    if (!full_screen)
        update_window_size();
    return { 0, 0, 0, 1 };
}

// Runs a layout pass first so the pages have their bounds when setup_flex is called on them, then
// applies the visibility choices of perform_layout, which ignores its argument.
void MainGUI_Base::create_flex(bool)
{
    resized();
    if (auto* page = dynamic_cast<UIComponent_Base*>(
            layout_child(form().touch() ? Layout_Child::touch_setup : Layout_Child::setup)))
        page->setup_flex(true);
    if (auto* presets = dynamic_cast<UIComponent_Base*>(layout_child(Layout_Child::presets_ui)))
        presets->setup_flex(true);
    perform_layout(-1);
    if (switch_on("has_main_selector"))
        logo.setVisible(!switch_on("show_info"));
}

void MainGUI_Base::set_desktop_touch(bool on)
{
    // Stored before the selector is created again, so the new value is already in place during
    // that call.
    desktop_touch = on;
    create_selector(main_selector, {}, {}, {}, true);
}

// Places the sub panel on its own, from fresh input. resized() ends with this call, and it can
// also run alone when only the panel changes.
void MainGUI_Base::create_sub_panel(bool)
{
    if (!form().touch())
        if (auto* bar = layout_child(Layout_Child::status_bar))
            bar->resized();
    sub_panel.setBounds(sub_panel_bounds(layout_input()));
    sub_panel.set_child_visibility();
}

// Applies one set of answers from the visibility rules to the children. Pages that can be built on
// demand are created only when they are due to show; otherwise an existing one is just hidden and
// a missing one stays unbuilt.
void MainGUI_Base::set_child_visibility()
{
    const auto v = visibility(visibility_input());
    const int m = view_mode;
    if (auto* page = layout_child(Layout_Child::synth_page))
    {
        page->setVisible(v[Layout_Child::synth_page]);
        if (synth_page_view(m))
        {
            // The macro and modulation pages are views of the synth page.
            if (auto* synth = dynamic_cast<SynthMain_Base*>(page))
            {
                // The two views are switched only when their state differs, so a repeated pass
                // does not set them again.
                if (synth->is_showing_macros() != v.show_macros)
                    synth->show_macros(v.show_macros);
                if (synth->is_showing_mods() != v.show_mods)
                    synth->show_mods(v.show_mods);
            }
            if (auto* synth = dynamic_cast<UIComponent_Base*>(page))
                synth->set_visibility();
        }
    }
    auto show = [this, &v](Layout_Child c) {
        if (auto* child = layout_child(c))
            child->setVisible(v[c]);
    };
    show(Layout_Child::presets_ui);
    show(Layout_Child::setup);
    auto* bar = layout_child(Layout_Child::status_bar);
    if (bar != nullptr)
        bar->setVisible(v[Layout_Child::status_bar]);
    // Must be updated before resize_selector, which reads it through layout_input. The selector
    // row is placed again because its position may depend on whether the bar shows.
    status_bar_visible = bar != nullptr && v[Layout_Child::status_bar];
    resize_selector(selector_area);
    logo.setVisible(status_bar_visible);
    // Over the status bar's left end, which the bar leaves free for it.
    logo.toFront(false);
    for (auto c : { Layout_Child::vmods, Layout_Child::seq_sliders, Layout_Child::tuning, Layout_Child::motion,
                    Layout_Child::synth_seq })
        show(c);
    for (auto c : { Layout_Child::vmacros, Layout_Child::organiser, Layout_Child::organiser_favourites })
        if (auto* child = v[c] ? build_page(c) : layout_child(c))
            child->setVisible(v[c]);

    // The monitor is shared between its own view and the sub panel. When the sub panel is in
    // monitor mode but does not hold it yet, the panel is laid out again before the monitor is
    // made visible.
    if (v[Layout_Child::midi_monitor] && sub_panel.get_mode() == SubPanel::mode_midi_monitor &&
        m != view_midi_monitor && midi_monitor.getParentComponent() != &sub_panel)
        sub_panel.resized();
    midi_monitor.setVisible(v[Layout_Child::midi_monitor]);

    for (auto c : { Layout_Child::keyboard, Layout_Child::drumpads, Layout_Child::user_component })
        if (auto* child = v[c] ? build_page(c) : layout_child(c))
        {
            // The page may be missing from the window or sit in another parent. JUCE moves it here
            // without showing it; setVisible then does that.
            if (v[c] && child->getParentComponent() != this)
                addChildComponent(child);
            child->setVisible(v[c]);
        }
    show(Layout_Child::sub_panel);
    if (auto* b = layout_child(Layout_Child::patches_button))
    {
        b->setEnabled(v.patches_button_enabled);
        // Only the phone form takes the button's visibility from these rules; in other forms the
        // choice made in perform_layout stands.
        if (form().phone_form())
            b->setVisible(v.patches_button_visible);
    }
}

//==============================================================================================
// Window size and zoom.

std::vector<int> MainGUI_Base::get_window_size() const
{
    const auto size = window_size(size_input());
    return { size.x, size.y };
}

void MainGUI_Base::update_window_size()
{
    const auto size = get_window_size();
    // Zero for both sides means the rules give no size, so the startup bounds are used. A result
    // with just one zero side is passed on unchanged.
    if (size[0] == 0 && size[1] == 0)
    {
        const auto& b = nep_app::AppState::m_startup_bounds;
        set_window_size(b.getWidth(), b.getHeight());
        return;
    }
    set_window_size(size[0], size[1]);
}

// Records the zoom and leaves the work to a posted command, which runs later from the message loop
// and not inside the caller. While zoom_updating is set, further calls return at once and their
// values are not stored: if 1.25 is pending, a call with 1.5 changes nothing.
void MainGUI_Base::zoom_updated(float z)
{
    if (zoom_updating)
        return;
    zoom_control_value = z;
    // Set before posting, so that a further call cannot queue a second command.
    zoom_updating = true;
    postCommandMessage(cmd_apply_zoom);
}
} // namespace nep_gui
