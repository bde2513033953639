#pragma once

// The main window's rules as plain functions of its state: where each child goes, which child
// shows in which view, how big the window must be, how the view and sub-panel modes move, and
// which buttons the main selector holds. The window gathers its state into these records and
// applies the answers; the tests read the answers directly.
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace nep_gui
{
/** Every selector button the main window builds, in creation order. */
enum class Selector_Button
{
    patches,
    synth,
    perform,
    user,
    v_macro,
    v_mod,
    section,
    all,
    map,
    multi,
    both,
    hide,
    xy,
    perf,
    xy_perf,
    rand,
    morph,
    rand_morph,
    faves,
    browse,
    settings,
    back,
    full,
    help,
    setup,
    more,
    seq,
    p_seq,
    seq_auto,
    keys,
    drumpad,
    sysex,
    motion,
    seq_lanes,
    audition,
    tuning,
    midi_mon,
    midi_mon_sub,
    macro,
    mod,
    count
};

namespace main_rules
{
/** What the main view shows. */
enum MainViewMode : int
{
    view_synth = 0,
    view_perform = 1,
    view_pattern_seq_full = 2,
    view_settings = 3,
    view_keyboard = 4,
    view_drumpads = 5,
    view_mod = 6,
    view_macro = 7,
    view_vmacro = 8,
    view_vmod = 9,
    view_user = 10,
    view_pattern_seq = 11,
    view_motion = 12,
    view_tuning = 13,
    view_step_seq = 14,
    view_motion_step_seq = 15,
    view_midi_monitor = 16,
    view_back = 17, // not a view: back to the previous one
    view_organiser = 18
};

/** What the sub panel shows. */
enum SubMode : int
{
    sub_none = -1, // none chosen yet
    sub_hide = 0,
    sub_settings = 1,
    sub_xy = 2,
    sub_perf = 3,
    sub_xy_perf = 4,
    sub_rand = 5,
    sub_morph = 6,
    sub_rand_morph = 7,
    sub_motion = 8,
    sub_step_seq = 9,
    sub_favourites = 10,
    sub_browser = 11,
    sub_midi_monitor = 12
};

/** The user-interface form; the desktop has none of the flags. */
struct Form
{
    bool phone = false;
    bool tablet = false;
    bool tablet_as_phone = false;

    bool touch() const { return phone || tablet || tablet_as_phone; }
    /** The phone form proper: a tablet shown as a phone is not one. */
    bool phone_form() const { return phone && !tablet_as_phone; }
    bool tablet_form() const { return tablet || tablet_as_phone; }
};

/** The children that the layout and the visibility table place. */
enum class Child
{
    audition,
    status_bar,
    logo,
    main_selector,
    second_selector,
    extra_combo,
    setup,
    touch_setup,
    presets_ui,
    performance_view,
    user_component,
    keyboard,
    drumpads,
    tuning,
    midi_monitor,
    motion,
    synth_seq,
    seq_sliders,
    organiser,
    organiser_favourites,
    vmacros,
    vmods,
    sub_panel,
    synth_page,
    patches_button,
    expand_button,
    no_startup_help_button,
    count
};

//==============================================================================================
// Sizes.

struct Size_Input
{
    Form form;
    juce::Rectangle<int> startup_bounds; // the display's user area at start-up
    int main_panel_w = 800;
    int main_panel_h = 400; // already the view's height (the organiser's is taller)
    int sub_panel_h = 200;
    int button_bar_h = 20;
    bool full = false; // the sub panel is open
    bool full_screen = false;
    int view_mode = view_synth;
};

/** The window's width and height for the state. */
juce::Point<int> window_size(const Size_Input& in);

/** Where the window goes on the screen. Sizes are the window's before its zoom; `frame` is
    what the system and the holder add around the zoomed content (title bar, borders). */
struct Screen_Fit_Input
{
    juce::Rectangle<int> work_area; // the display's user area
    juce::BorderSize<int> frame;
    juce::Point<int> size;       // the window's size at zoom 1
    float zoom = 1.0f;           // the zoom the user chose
    juce::Rectangle<int> outer; // where the window is now, frame included; empty: not placed yet
    bool full_screen = false;
};

struct Screen_Fit
{
    /** The zoom shown: the chosen one, smaller when the window would not fit (1 in full screen). */
    float zoom = 1.0f;
    /** The window's size at zoom 1: the content's size in full screen. */
    juce::Point<int> size;
    /** The window's place, frame included: always inside the work area. */
    juce::Rectangle<int> outer;
};

/** The window kept inside the work area: where it is when it fits, moved in when it does not,
    zoomed down when it is larger than the area; in full screen the area itself. */
Screen_Fit fit_to_screen(const Screen_Fit_Input& in);

/** The main panel's height for a view: the organiser adds 170. */
int main_panel_h_for(int editor_main_panel_h, int view_mode);
/** The sub panel's height for a view: none under the organiser. */
int sub_panel_h_for(int view_mode);

//==============================================================================================
// Layout.

struct Layout_Input
{
    Form form;
    int width = 0; // the main window's size
    int height = 0;
    int left = 0; // the main view's left position
    bool full = false;
    bool full_screen = false;
    bool sub_panel_hidden = true;
    int view_mode = view_synth;
    int status_bar_h = 20;
    int button_bar_h = 20;
    int main_panel_w = 800;
    int main_panel_h = 400;
    int sub_panel_h = 200;
    int top_line_h = 20;
    bool has_status_bar = false;
    bool status_bar_visible = false;
    juce::Rectangle<int> startup_bounds;
    int selector_left = 0;
    bool has_patch_browse = false;
    bool skip_help_at_startup = false;
    bool tvcontrol = false;
    bool left_hand = false;
    bool motion_available = false;
    juce::Rectangle<int> extra_combo; // its current bounds
    juce::Rectangle<int> window_bounds; // the window's bounds in its parent
};

struct Layout
{
    juce::Rectangle<int> bounds[(size_t) Child::count];
    bool placed[(size_t) Child::count] = {};
    /** The rectangle handed to the selector placement. */
    juce::Rectangle<int> selector_area;
    juce::Rectangle<int> main_view;
    /** What the edition lays its own content into. */
    juce::Rectangle<int> content;
    /** Motion over step sequence in view 15: both rows of the shared column. */
    bool motion_seq_stacked = false;

    const juce::Rectangle<int>& operator[](Child c) const { return bounds[(size_t) c]; }
    bool has(Child c) const { return placed[(size_t) c]; }
    void put(Child c, juce::Rectangle<int> r)
    {
        bounds[(size_t) c] = r;
        placed[(size_t) c] = true;
    }
};

/** The whole layout pass (the window's `resized`), the sub panel's placement included. */
Layout layout(const Layout_Input& in);
/** The selector rows, the logo and the "Extra" list for `area`. */
void place_selector(const Layout_Input& in, juce::Rectangle<int> area, Layout& out);
/** The sub panel's rectangle. */
juce::Rectangle<int> sub_panel_bounds(const Layout_Input& in);
/** The motion and step-sequencer pages over the main view for `mode`. */
void place_motion_seq(const Layout_Input& in, juce::Rectangle<int> main_view, Layout& out);

//==============================================================================================
// Visibility.

struct Visibility_Input
{
    Form form;
    int view_mode = view_synth;
    int sub_mode = sub_none;
    int sub_panel_mode = sub_hide; // the sub panel's own mode
    bool full = false;
    bool full_screen = false;
    bool patch_view = false;
    bool sub_panel_hidden = true;
    bool phone_layout = false;
    bool seq_with_sliders = false;
};

struct Visibility
{
    bool visible[(size_t) Child::count] = {};
    bool show_macros = false; // told to the synth page in views 0, 6, 7
    bool show_mods = false;
    bool patches_button_enabled = true;
    bool patches_button_visible = true;

    bool operator[](Child c) const { return visible[(size_t) c]; }
};

Visibility visibility(const Visibility_Input& in);

//==============================================================================================
// Modes.

struct Mode_State
{
    int view_mode = view_synth;
    int prev_view_mode = view_synth;
    int sub_mode = sub_none;
};

/** The state after asking for view `mode` (17: back one step). */
Mode_State with_view_mode(Mode_State s, int mode);

/** What switching the sub mode does. */
struct Sub_Mode_Change
{
    Mode_State state;
    bool end_exclusion = false; // the randomise/morph exclusion marking stops
    bool browsers_showing = false;
    bool relayout = false;
};
Sub_Mode_Change with_sub_mode(Mode_State s, int sub_mode, bool force);

/** Whether the status bar shows the patch selector for the sub panel's own mode. */
bool show_presets_on_status_bar(int sub_panel_mode);

/** Whether the synth page shows in a view. */
bool synth_page_view(int view_mode);

//==============================================================================================
// The main selector.

struct Selector_Input
{
    Form form;
    bool desktop_touch = false;
    bool ext_app = false;
    int view_mode = view_synth;
    // Switches.
    bool tablet_has_audition = false, do_screenshots = false, has_perf = false, app_has_controls = false;
    bool has_seq = false, has_pattern_seq = false, has_vmacro = false, has_vmod = false;
    bool has_motion = false, has_synth_seq = false, full_screen_motion_seq = false;
    bool has_control_all = false, sysex_test = false;
    // The application's answers and options.
    bool midi_monitor_offered = false;
    bool tuning_offered = false;
    int motion_lanes = 0;
    int seq_lanes = 0;
    // The window's options and state.
    bool has_keyboard = false, has_drumpads = false, offer_control_all = false, offer_both = false;
    bool offer_macro = false, offer_mod = false;
    int part_store_size = 0;
    int part_buttons = 0;
    bool multi_mode = false;
    bool single_synth = true;
    bool colour_synth_button = true;
    int first_extra = 0, second_extra = 0, third_extra = 0;
    bool second_first_is_page = false;
};

/** One button of the row with its margins (left, right, top, bottom). */
struct Selector_Item
{
    enum class Source
    {
        button, // one of the window's buttons
        first,  // a caller's button at `index`
        part,   // part button `index`
        second,
        third
    };
    Source source = Source::button;
    Selector_Button button = Selector_Button::count;
    int index = 0;
    float left = 0, right = 0, top = 0, bottom = 0;
    float max_height = -1.0f; // none
};

struct Selector_Plan
{
    std::vector<Selector_Item> items;
    /** The "Motion" button's options, empty when it is not placed. */
    juce::StringArray motion_options;
    float row_grow = 0.25f;
    float row_right_margin = 0.0f;
    int button_size = 65;
    /** The rest of the row comes from the page shown (views 1 and 10). */
    bool page_builds_rest = false;
    /** The window finishes the selector (`end_selector`). */
    bool ends = true;
    bool section_long_press = false;
    bool synth_long_press = false;
};

bool touch_layout(const Selector_Input& in);
bool keyboard_offered(const Selector_Input& in);
bool drumpads_offered(const Selector_Input& in);
bool motion_available(const Selector_Input& in);
bool step_seq_available(const Selector_Input& in);

Selector_Plan selector_plan(const Selector_Input& in);

/** The "Motion" option's view for an option text. */
int motion_view_for(const juce::String& option_text);

//==============================================================================================
// Keys.

struct Key_Action
{
    enum class Kind
    {
        none,
        rating,     // `value` is the rating, -1 for none
        next_patch, // `bank`: by bank
        prev_patch
    };
    Kind kind = Kind::none;
    int value = 0;
    bool bank = false;
};

/** What a key press asks of the window. */
Key_Action key_action(const juce::KeyPress& key);

//==============================================================================================
// The multi initialise question.

/** The part the patch panel initialises for the button pressed (0 first, -1 dismissed). */
int multi_initialise_part(int button_index);
} // namespace main_rules
} // namespace nep_gui
