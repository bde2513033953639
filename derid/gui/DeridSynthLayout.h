#pragma once

// The synth page as data: which section panels it holds (prefix, title, section number, control
// count, header buttons), the macro and mod strips, the header metrics of the Vurarazevi
// sections, and the page's rules (desktop layout, visibility, expanding and collapsing, header
// presses) as pure functions over a small state record. The page component only applies them.
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>
#include <vector>

namespace nep_tv::Derid::synth_page
{
//==============================================================================================
// Catalogue.

/** The five section types that come in several instances, shown one at a time or expanded. */
enum class Family : int
{
    osc = 0,
    filter,
    env,
    lfo,
    mutant,
    count
};
constexpr int num_families = (int) Family::count;

struct Family_Info
{
    Family family;
    const char* prefix; // the group path, "/osc"
    const char* title;  // "Osc"; the instance title is title + " " + (instance + 1)
    int instances;
    int first_section; // instance i has section number first_section + i
    /** The reported index of the "Ex" header button: one past the last instance. */
    int ex_index() const { return instances; }
    juce::String instance_prefix(int instance) const { return juce::String(prefix) + juce::String(instance + 1); }
    juce::String instance_title(int instance) const { return juce::String(title) + " " + juce::String(instance + 1); }
};

const Family_Info& family_info(Family f);
/** The type whose group path is `group` ("/osc"); none for any other text. */
std::optional<Family> family_of_group(const juce::String& group);

/** Every section panel of the page, in the order of the page's panel list. */
enum class Panel : int
{
    osc1 = 0, osc2, osc3,
    env1, env2, env3, env4, env5,
    lfo1, lfo2, lfo3, lfo4, lfo5,
    filter1, filter2,
    mutant1, mutant2, mutant3, mutant4,
    pre_fx, delay, reverb, post_fx, mixer, voice, arp, amp, ribbon, system, ring_noise,
    count
};
constexpr int num_panels = (int) Panel::count;

/** The panel of instance `instance` of a type. */
Panel instance_panel(Family f, int instance);

struct Header_Button
{
    juce::String name;
    float width = 1.0f; // relative width in the title bar
};

struct Panel_Entry
{
    Panel panel;
    juce::String prefix; // the instance prefix for the instance types ("/osc2")
    juce::String title;  // as shown ("Osc 2")
    int section = -1;
    std::optional<Family> family; // set for the instance types
    int instance = -1;            // within its type; -1 for the others
    bool has_ab = true;
    int controls = 0;     // parameters bound with the switch "os_2.0" off
    int controls_os2 = 0; // and with it on
    std::vector<Header_Button> header_buttons; // the page's own panels only
    bool built_by_page = false; // the nine panels the page builds itself
};

/** All 30 panels, in the order of the page's panel list (the order of `Panel`). */
const std::vector<Panel_Entry>& panel_catalogue();
const Panel_Entry& panel_entry(Panel p);
int expected_controls(const Panel_Entry& e, bool os2);
/** The panels in the order the page constructs them. */
const std::vector<Panel>& build_order();
/** The panel whose section number is `section`; none for a number no panel has (29). */
std::optional<Panel> panel_of_section(int section);

/** The macro strip and the mod strip. */
struct Strip_Info
{
    const char* component_name;
    int columns;
    int rows;
    int margin;
    const char* prefix; // item i: prefix + (i + 1)
    const char* title;  // item i: title + " " + (i + 1)
    int first_section;  // item i: first_section + i
    int controls;       // parameters of each item
    int title_combo_width = -1;   // -1: the section's own
    int header_button_width = -1; // -1: the section's own
    int items() const { return columns * rows; }
    int section(int i) const { return first_section + i; }
    juce::String item_prefix(int i) const { return juce::String(prefix) + juce::String(i + 1); }
    juce::String item_title(int i) const { return juce::String(title) + " " + juce::String(i + 1); }
};
const Strip_Info& macro_strip();
const Strip_Info& mod_strip();
constexpr int macro_tabs = 2;
/** Destination tab `tab` of macro `macro` (both from 0): "/m1/desta". */
juce::String macro_tab_prefix(int macro, int tab);
juce::String macro_tab_title(int tab);
constexpr int macro_dests_per_tab = 4;
/** Destination `dest` (0..7) of macro `macro`: "/m1t1". */
juce::String macro_assignment_prefix(int macro, int dest);

//==============================================================================================
// Header metrics and header buttons of the Vurarazevi sections.

struct Header_Metrics
{
    int label_font_size = 30;
    int label_height_adjust = 0;
    int button_font_size = 11;
    int button_width = 32;
    int header_height() const { return label_font_size + label_height_adjust; }
};
/** The same on every Vurarazevi section; `touch` is the tablet or phone form. */
Header_Metrics header_metrics(bool touch);
/** A macro or mod slot's: the single view's, or a strip cell's (larger on the tablet form, with
    a narrow button beside a caption at the top left). */
Header_Metrics slot_header_metrics(bool single, bool tablet, bool label_top_left);

/** The header buttons of an instance panel: "X" alone while its type is expanded, else
    "Auto", "1" .. count and "Ex". */
juce::StringArray instance_header_buttons(bool expanded, int instances);

/** The section token of a pinged parameter ("/lfo3/rate" gives "lfo" and 2). A token without a
    number, or with the number 0, is kept whole with the index -1. */
struct Ping_Target
{
    juce::String group; // with a leading "/", "/lfo"
    int index = -1;
    bool mod_slot = false; // the group is "/mod": shown through the single mod view
};
Ping_Target ping_target(const juce::String& param_name);

/** Rows of a plain grid for `n` controls in a w x h body: the column count whose cells come
    closest to square (a control is a knob over its caption), every row but the last full. */
std::vector<std::vector<float>> control_grid(int n, int w, int h);

//==============================================================================================
// Page state and rules.

enum class Form
{
    desktop,
    tablet,
    phone
};

struct Page_State
{
    std::array<int, num_families> page{};      // the instance shown while not expanded
    std::array<bool, num_families> expanded{}; // all instances shown
    int mixer_page = 0;                        // 0 mixer, 1 arp, 2 voice, 3 ribbon and system
    bool single_macro = false;
    bool single_mod = false;
    bool show_macros = false; // the macro strip fills the page
    bool show_mods = false;   // the mod strip fills the page
    int mobile_layout = 0;
    bool has_system = true;

    int& page_of(Family f) { return page[(size_t) f]; }
    int page_of(Family f) const { return page[(size_t) f]; }
    bool is_expanded(Family f) const { return expanded[(size_t) f]; }
};

/** What the mixer area shows. */
enum Mixer_Page
{
    mixer_page_mixer = 0,
    mixer_page_arp = 1,
    mixer_page_voice = 2,
    mixer_page_ribbon_system = 3
};

struct Visibility
{
    std::array<bool, num_panels> panel{};
    bool macros = false;
    bool mods = false;
    bool shown(Panel p) const { return panel[(size_t) p]; }
};
Visibility visibility(const Page_State& s, Form form);

struct Desktop_Layout
{
    std::array<juce::Rectangle<int>, num_panels> panel;
    juce::Rectangle<int> at(Panel p) const { return panel[(size_t) p]; }
};
/** Places every panel in `r` (the page's local bounds), visible or not. */
Desktop_Layout desktop_layout(juce::Rectangle<int> r, const Page_State& s);

/** The macro and mod strips: in the single views side by side in the mixer's bounds (2 : 1),
    otherwise each over the whole page. */
struct Strip_Bounds
{
    juce::Rectangle<int> macros;
    juce::Rectangle<int> mods;
};
Strip_Bounds strip_bounds(bool single, juce::Rectangle<int> mixer, juce::Rectangle<int> page);

/** What a rule asks of the page besides its new state. */
struct Page_Effects
{
    bool layout = false;     // lay the page out again
    bool visibility = false; // apply the visibility rules
    /** Set the follow flag and the "Auto" button of every instance of a type, in order. */
    std::vector<std::pair<Family, bool>> follow;
    /** Rebuild the header buttons of every instance of a type, in order. */
    std::vector<Family> rebuild_buttons;
    /** The single views were switched to this (the strips are told). */
    std::optional<bool> single_views;
};

/** Expands or collapses one type. */
void set_expanded(Page_State& s, Family f, bool expanded, Page_Effects& fx);
/** Collapses every expanded type: oscillators, filters, LFOs, envelopes, mutants. */
void collapse_expanded(Page_State& s, Page_Effects& fx);
/** Switches both single views (they always change together). */
void show_single_views(Page_State& s, bool show, Page_Effects& fx);
/** The page's reaction to a header press reported by a panel (`group` is its prefix). */
Page_Effects header_press(Page_State& s, const juce::String& group, int index, bool state);
} // namespace nep_tv::Derid::synth_page
