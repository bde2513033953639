/*
 * Decides which performance panels show, lays them out and carries out the page's button presses.
 * The free functions work out visibility, captions and choices from plain values, and the class
 * feeds them its own state through `current_visibility`. The panels become children of the host
 * window rather than of this component, so layout works in the parent's coordinates. `init` has to
 * run before `create_selector`, because it collects the names of the built sets that the button
 * row and the "Sliders" options depend on. After that a press goes to `handle_press`, which
 * changes the state and then reapplies visibility, layout or a mode.
 */
#include "gui/perform/PerformanceView.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "gui/main/MainGUI_Base.h"
#include "midi/engine/MIDIProcessor.h"

#include <map>

namespace nep_gui
{
namespace perf_view_rules
{
namespace
{
// Off the page, Perform and XY can show only in these view modes; in any other mode the sub
// panel's mode is ignored and both stay hidden.
bool synth_view(int view_mode)
{
    return view_mode == 0 || view_mode == 6 || view_mode == 7 || view_mode == 8;
}
} // namespace

// Depends on nothing but its input. On the page the content choice decides; off it the view mode
// and the sub panel's mode do. Example: page on, content 1 and selected set 2 give the V-Macro set
// and Perform, without XY.
Visibility visibility(const Visibility_Input& in)
{
    Visibility v;
    if (!in.page)
    {
        // Sub mode 2 shows XY, 3 shows Perform and 4 shows both. Mixer, sets and morph bar keep
        // their false defaults, since they belong to the page alone.
        const bool synth = synth_view(in.view_mode);
        v.perform = synth && (in.sub_mode == 3 || in.sub_mode == 4);
        v.xy = synth && (in.sub_mode == 2 || in.sub_mode == 4);
        v.content_buttons_enabled = true;
        return v;
    }
    v.morph = in.morph_shown;
    switch (in.content)
    {
    // Without a mixer this choice shows none of the content panels, but "All" and "Sliders" then
    // stay enabled, so another choice can still be made.
    case content_mixer:
        v.mixer = in.has_mixer;
        break;
    case content_xy:
        v.xy = true;
        break;
    // Covers both "All" and "Slider": they share the selected set and Perform, and only "All" adds
    // XY.
    default:
        v.perform = true;
        // The range check matters because `set_of_name` returns -1 for an unknown name; no set
        // shows then.
        if (in.selected_set >= 0 && in.selected_set < num_sets)
            v.sets[(size_t) in.selected_set] = true;
        v.xy = in.content == content_all;
        break;
    }
    v.content_buttons_enabled = !v.mixer;
    return v;
}

// The captions double as lookup keys: `create_selector` finds each button by its name, and a
// caption without a matching button is left out of the row. "Sliders" needs at least two built
// sets, since with one there is nothing to choose.
juce::StringArray button_row(bool has_mixer, int sets_built, bool touch)
{
    juce::StringArray row;
    if (has_mixer)
        row.add("Mixer");
    row.add("All");
    if (sets_built >= 2)
        row.add("Sliders");
    row.addArray({ "Morph", "Range", "Banks", "Select", "XY Global" });
    if (touch)
        row.add("XY Patch");
    row.addArray({ "Snap", "Auto" });
    return row;
}

int pads_per_row(bool tablet, int content)
{
    return tablet && content == content_slider ? 2 : 4;
}

// Also returns the Macro set when there are neither macro paths nor the switch. That set is then
// never named in `set_names`, so `set_child_visibility` keeps it hidden.
int initial_set(bool macro_paths_empty, bool has_vmacro_switch)
{
    return macro_paths_empty && has_vmacro_switch ? set_vmacro : set_macro;
}

// The list must keep the order of the `Set` enum, because the position found is the set's number:
// "V-Macro" gives 2. The match is case-sensitive.
int set_of_name(const juce::String& name)
{
    const juce::StringArray names{ "Macro", "Mod", "V-Macro", "V-Mod" };
    return names.indexOf(name);
}
} // namespace perf_view_rules

using namespace perf_view_rules;

// The three panel pointers are borrowed and may be null, so their uses are checked. All four
// slider sets are created here, even those the edition does not use, so an entry of `sets` is
// never null; `init` connects only the ones in use.
PerformanceView::PerformanceView(XYPanel* xy, PerformControls* perform_panel, PerformanceMixer* mix,
                                 const juce::StringArray& macros, const juce::StringArray& mods, bool vmacro,
                                 int vmacro_col, bool vmod, int vmod_col)
    : UIComponent_Base(nullptr, component_name), xy_panel(xy), perform(perform_panel), mixer(mix),
      macro_paths(macros), mod_paths(mods), has_vmacro(vmacro), has_vmod(vmod), vmacro_colour(vmacro_col),
      vmod_colour(vmod_col)
{
    setName(component_name);
    const char* names[] = { "Macro", "Mod", "V-Macro", "V-Mod" };
    for (int s = 0; s < num_sets; ++s)
        sets[(size_t) s] = std::make_unique<PerformControls>(names[s]);

    // Captions "1" to "64" fill a grid of 8 columns and 64 / 8 = 8 rows. The count must stay a
    // multiple of the columns, as the division drops a remainder.
    juce::StringArray patches;
    for (int i = 1; i <= xy_patch_count; ++i)
        patches.add(juce::String(i));
    SelectionComponent::Options grid_options;
    grid_options.columns = xy_patch_columns;
    grid_options.rows = xy_patch_count / xy_patch_columns;
    grid_options.font_size = xy_patch_font_size;
    xy_patch_button.grid.init(patches, grid_options);
    // The first patch starts selected, and the button's caption is set by hand to agree with it.
    xy_patch_button.grid.set_selected_item_index(0, false);
    xy_patch_button.setButtonText(patches[0]);
    xy_patch_button.setColour(juce::TextButton::buttonColourId, juce::Colours::darkblue);
    xy_patch_button.client = this;
}

// The morph bar is a member and is destroyed after this body, so its pointer back to the page is
// cleared first.
PerformanceView::~PerformanceView()
{
    morph_panel.morph_callback = nullptr;
}

// The component that holds the panels. It is null while there is neither a main window nor a
// parent, so callers check it.
juce::Component* PerformanceView::host()
{
    return main_window != nullptr ? static_cast<juce::Component*>(main_window) : getParentComponent();
}

// The first entry is the borrowed Perform panel and may be null; callers test each entry.
std::array<PerformControls*, 5> PerformanceView::all_sets()
{
    return { perform, sets[0].get(), sets[1].get(), sets[2].get(), sets[3].get() };
}

// The window is stored first because `host` reads it, and the panels are attached to that host.
// Each slider set is initialised only if the edition has it, and its name is then added to
// `set_names`, which later gates both its visibility and the "Sliders" button.
void PerformanceView::init(MainGUI_Base* main, nep_midi::MIDIProcessor* midi)
{
    main_window = main;
    UIComponent_Base::init(main, midi);
    auto* state = get_app_state();
    if (auto* h = host())
        h->addChildComponent(morph_panel);
    // A missing app state counts as the switch being off, which selects the Macro set.
    selected_set = initial_set(macro_paths.isEmpty(), state != nullptr && state->get_switch("has_vmacro"));
    // The morph bar morphs between two of the Perform panel's banks, "1" and "2" at start.
    morph_panel.UIComponent_Base::init(main, midi);
    morph_panel.morph_callback = this;
    morph_panel.layout_style = MorphControls::layout_vertical;
    // `morph` accepts only this name, so the two strings must stay equal.
    morph_panel.callback_name = "Perform";
    morph_panel.selector_item_count = PerformControls::num_banks;
    morph_panel.callback_mode = true;
    morph_panel.bar.setSliderStyle(juce::Slider::LinearVertical);
    morph_panel.noise.setVisible(false);
    morph_panel.dials_toggle.setVisible(false);
    morph_panel.exclude_button.setVisible(true);
    // "Exclude Morph" does not fit the bar's 50 pixels at any readable size: the short caption
    // of the narrow forms, the whole name as its tip.
    morph_panel.exclude_button.setButtonText(juce::translate("Excl"));
    morph_panel.exclude_button.setTooltip(juce::translate("Exclude Morph") + ": " +
                                          juce::translate("Exclude parameters"));
    juce::StringArray banks;
    for (int i = 1; i <= PerformControls::num_banks; ++i)
        banks.add(juce::String(i));
    fill_preset_selectors(morph_panel, morph_panel.preset_1, morph_panel.preset_2, banks, morph_bank_columns,
                          morph_bank_rows, host());
    morph_panel.setBounds(0, 0, 55, 535);
    apply_touch_form();
    // "Select" reports whether it is held through its option value.
    if (state != nullptr)
        state->add_option_button(select_option, 0);
    select_button.momentary_option = select_option;
    // The mixer joins the host visible; the next `set_child_visibility` hides it unless the mixer
    // content is chosen on the page.
    if (mixer != nullptr)
        if (auto* h = host())
            h->addAndMakeVisible(*mixer);

    // Adds a set to the host hidden, leaving `set_child_visibility` to decide when it shows.
    auto adopt = [this](PerformControls& set) {
        if (auto* h = host())
            h->addChildComponent(set);
    };
    if (!macro_paths.isEmpty())
    {
        adopt(*sets[set_macro]);
        sets[set_macro]->init(main, midi, macro_paths.size(), false, macro_paths);
        set_names.add("Macro");
    }
    if (!mod_paths.isEmpty())
    {
        adopt(*sets[set_mod]);
        sets[set_mod]->init(main, midi, mod_paths.size(), true, mod_paths);
        set_names.add("Mod");
    }
    // Gives eight copies of one palette colour, one for each control of a set. The index is
    // clamped: with 5 colours, 9 gives the last and -1 the first. An empty palette has no valid
    // range to clamp to, so it is tested first and white is used.
    auto colours_of = [state](int index) {
        juce::Colour c = juce::Colours::white;
        if (state != nullptr && !state->get_colours().list.isEmpty())
            c = state->get_colours().list[juce::jlimit(0, state->get_colours().list.size() - 1, index)];
        juce::Array<juce::Colour> list;
        for (int i = 0; i < 8; ++i)
            list.add(c);
        return list;
    };
    if (has_vmacro)
    {
        juce::StringArray paths, labels;
        // Paths and labels are numbered from 1, giving "/vm1/pos" to "/vm8/pos".
        for (int n = 1; n <= 8; ++n)
        {
            paths.add("/vm" + juce::String(n) + "/pos");
            labels.add("V-Macro " + juce::String(n));
        }
        adopt(*sets[set_vmacro]);
        sets[set_vmacro]->init(main, midi, 8, false, paths);
        sets[set_vmacro]->set_labels(labels);
        sets[set_vmacro]->set_colours(colours_of(vmacro_colour));
        set_names.add("V-Macro");
    }
    if (has_vmod)
    {
        juce::StringArray paths, labels;
        // Paths use letters while labels use numbers: n = 2 gives "/vmodc/depth" with the label
        // "V-Mod 3 Depth".
        for (int n = 0; n < 8; ++n)
        {
            paths.add("/vmod" + juce::String::charToString((juce::juce_wchar)('a' + n)) + "/depth");
            labels.add("V-Mod " + juce::String(n + 1) + " Depth");
        }
        adopt(*sets[set_vmod]);
        sets[set_vmod]->init(main, midi, 8, true, paths);
        sets[set_vmod]->set_labels(labels);
        sets[set_vmod]->set_colours(colours_of(vmod_colour));
        set_names.add("V-Mod");
    }
}

void PerformanceView::paint(juce::Graphics& g)
{
    // Black, so the margins between the borrowed panels do not show as stray lines.
    g.fillAll(juce::Colours::black);
}

// Gathers the page's state for the rule. Without a main window both modes stay 0, so off the page
// neither Perform nor XY shows.
Visibility PerformanceView::current_visibility() const
{
    Visibility_Input in;
    in.page = page_flag;
    in.content = content;
    in.morph_shown = morph_shown;
    in.has_mixer = mixer != nullptr;
    in.selected_set = selected_set;
    if (main_window != nullptr)
    {
        in.view_mode = main_window->get_view_mode();
        in.sub_mode = main_window->sub_panel.get_mode();
    }
    return visibility(in);
}

// Applies the rule to the panels without moving them. It also runs while the page is off, when it
// sets Perform and XY for the sub panel.
void PerformanceView::set_child_visibility()
{
    const auto v = current_visibility();
    if (perform != nullptr)
        perform->setVisible(v.perform);
    if (xy_panel != nullptr)
        xy_panel->setVisible(v.xy);
    morph_panel.setVisible(v.morph && page_flag);
    const juce::StringArray names{ "Macro", "Mod", "V-Macro", "V-Mod" };
    // A set shows only if it is both selected and built, so choosing one the edition lacks shows
    // nothing.
    for (int s = 0; s < num_sets; ++s)
        sets[(size_t) s]->setVisible(v.sets[(size_t) s] && set_names.contains(names[s]));
    if (mixer != nullptr)
    {
        // The mixer is moved back to the host just before it shows, in case it has another parent
        // by then.
        if (v.mixer)
            if (auto* h = host(); h != nullptr && mixer->getParentComponent() != h)
                h->addChildComponent(*mixer);
        mixer->setVisible(v.mixer);
    }
    // A choice from "All" would replace the mixer as content while "Mixer" still looked pressed,
    // so both buttons are disabled as long as it shows.
    if (main_window != nullptr)
        for (auto* b : { &all_button, &sliders_button })
            b->setEnabled(v.content_buttons_enabled);
}

// The flag changes first because layout and visibility both read it. Turning the page on collects
// the borrowed panels and lays them out; turning it off undoes the page's styling and ends the
// "Select" and "Range" modes.
void PerformanceView::set_page(bool on)
{
    page_flag = on;
    setVisible(on);
    if (on)
    {
        // Adding a component to a new parent takes it out of its old one, so this claims the two
        // panels from wherever they were shown. A panel already in the host is left alone, which
        // keeps its place in the stacking order.
        if (auto* h = host())
            for (auto* c :
                 { static_cast<juce::Component*>(xy_panel), static_cast<juce::Component*>(perform) })
                if (c != nullptr && c->getParentComponent() != h)
                    h->addChildComponent(c);
        resized();
        return;
    }
    // Back to the sub panel's form of the Perform panel.
    if (perform != nullptr)
    {
        // Reverses the three settings that `perform_flex_layout` makes; a page setting added there
        // needs its counterpart here.
        perform->set_slider_style(false);
        perform->page_layout = false;
        perform->frameless = true;
    }
    set_child_visibility();
    // The sub panel updates its visibility after the page has, so it works from the page's
    // finished state.
    if (main_window != nullptr)
        main_window->sub_panel.set_child_visibility();
    if (select_mode)
    {
        // The button is changed without a notification, so no press is reported and the mode has
        // to be ended by hand.
        select_button.setToggleState(false, juce::dontSendNotification);
        select_mode = false;
        for (auto* set : all_sets())
            if (set != nullptr)
                set->select_zoom(false);
    }
    // Range editing ends with the page as its button ends it (the ranges are saved): the strip
    // has no room for range sliders over its controls, and its pads must take drags again.
    if (range_button.getToggleState())
    {
        range_button.setToggleState(false, juce::dontSendNotification);
        show_ranges(false);
    }
}

void PerformanceView::resized()
{
    perform_flex_layout(-1);
}

std::vector<int> PerformanceView::perform_layout(int)
{
    return perform_flex_layout(-1);
}

// Visibility is refreshed even off the page, but nothing is moved then. On the page the shown
// panels are stacked in a column, with the morph bar to its left when it is on. The argument is
// not used and the result is always the same.
std::vector<int> PerformanceView::perform_flex_layout(int)
{
    set_child_visibility();
    if (!page_flag)
        return { 0, 0, 0, 1 };
    const auto v = current_visibility();
    // The panels are siblings of this component, so its bounds in the parent are the area they
    // have to fill.
    auto area = getBoundsInParent();

    // One set takes part in the layout on behalf of the selected one, and the others copy its
    // bounds afterwards. With Macro and Mod built and Mod selected, Macro is laid out while hidden
    // and Mod takes its place.
    PerformControls* shown_set = nullptr;
    if (!macro_paths.isEmpty())
        shown_set = sets[set_macro].get();
    else if (has_vmacro)
        shown_set = sets[set_vmacro].get();
    const bool any_set = std::any_of(v.sets.begin(), v.sets.end(), [](bool b) { return b; });

    // The items share the height equally. With a set, Perform and XY in 900 pixels, the two gaps
    // of 2 leave 896, about 299 each.
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    if (v.mixer && mixer != nullptr)
        column.items.add(juce::FlexItem(*mixer).withFlex(1.0f));
    else if (any_set && shown_set != nullptr)
        column.items.add(juce::FlexItem(*shown_set).withFlex(1.0f));
    const float m = (float) margin;
    // Margins run top, right, bottom, left. The top gap is dropped for the first item, so the
    // column starts flush with the area.
    if (v.perform && perform != nullptr)
        column.items.add(juce::FlexItem(*perform).withFlex(1.0f).withMargin(
            { column.items.isEmpty() ? 0.0f : m, 0, 0, 0 }));
    if (v.xy && xy_panel != nullptr)
        column.items.add(juce::FlexItem(*xy_panel).withFlex(1.0f).withMargin(
            { column.items.isEmpty() ? 0.0f : m, m, 0, 0 }));

    juce::FlexBox row;
    // The bar takes a tenth of the width up to 50 pixels. At 400 wide, less two margins of 2, it
    // gets about 40; at 1000 it would get about 100, so the cap applies and the column takes the
    // rest.
    if (morph_shown)
    {
        auto item = juce::FlexItem(morph_panel).withFlex(0.1f).withMargin({ 0, m, 0, 0 });
        item.maxWidth = (float) morph_max_w;
        row.items.add(item);
    }
    row.items.add(juce::FlexItem(column).withFlex(morph_shown ? 0.9f : 1.0f).withMargin({ 0, m, 0, 0 }));

    // These settings come before the layout runs, because a change of size already makes the panel
    // arrange itself.
    if (perform != nullptr)
    {
        perform->set_slider_style(true);
        perform->page_layout = true;
        perform->frameless = false;
    }
    if (xy_panel != nullptr)
        xy_panel->show_map_copy(false, false);
    row.performLayout(area.toFloat());

    // Whichever set is chosen fills the same place.
    if (shown_set != nullptr)
    {
        const auto b = shown_set->getBounds();
        if (!mod_paths.isEmpty())
            sets[set_mod]->setBounds(b);
        if (has_vmacro)
            sets[set_vmacro]->setBounds(b);
        if (has_vmod)
            sets[set_vmod]->setBounds(b);
    }
    // Setting unchanged bounds does not trigger a new arrangement, so the panel is asked for one
    // directly; its page settings may have changed while its size did not.
    if (perform != nullptr)
        perform->perform_layout(-1);
    return { 0, 0, 0, 1 };
}

void PerformanceView::show_morph(bool on)
{
    morph_shown = on;
    resized();
}

// False means the name belongs to someone else. True is returned even when there is no Perform
// panel to morph.
bool PerformanceView::morph(const juce::String& name, int amount, int noise)
{
    if (name != "Perform")
        return false;
    if (perform != nullptr)
        perform->morph(morph_panel.preset_1.getSelectedItemIndex(),
                       morph_panel.preset_2.getSelectedItemIndex(), amount, noise);
    return true;
}

void PerformanceView::show_exclude(bool on)
{
    if (perform != nullptr)
        perform->show_exclude(on);
}

// Turning it on stores where each pad stands; turning it off sends the pad back there. Each call
// on overwrites the stored positions, so `handle_press` calls this only when the state really
// changes.
void PerformanceView::snapshot_mode(bool on)
{
    if (xy_panel != nullptr)
        for (auto* unit : xy_panel->pads)
        {
            auto& pad = unit->pad;
            if (on)
            {
                unit->snapshot_x = pad.axis(false).position;
                unit->snapshot_y = pad.axis(true).position;
            }
            else if (unit->snapshot_x >= 0 && unit->snapshot_y >= 0)
                pad.process_mouse(unit->snapshot_x, unit->snapshot_y);
        }
    for (auto* set : all_sets())
        if (set != nullptr)
            set->snapshot_mode(on);
}

void PerformanceView::reset_mode(bool on)
{
    if (xy_panel != nullptr)
        for (auto* unit : xy_panel->pads)
            unit->pad.reset_mode = on;
    for (auto* set : all_sets())
        if (set != nullptr)
            set->reset_mode(on);
}

void PerformanceView::set_reset_vals()
{
    if (xy_panel != nullptr)
        xy_panel->set_reset_vals(-1, -1);
    for (auto* set : all_sets())
        if (set != nullptr)
            set->set_reset_vals();
}

// Called from both `init` and `create_selector`, so it must be repeatable: each setting is written
// for either form, and the grid is added only if the host does not hold it yet.
void PerformanceView::apply_touch_form()
{
    const bool touch = nep_app::AppState::touch_form();
    auto_button.long_press_listener = touch ? &long_press_link : nullptr;
    // On the touch forms "Select" acts only while it is held: it reports its press and its
    // release and does not toggle.
    select_button.getProperties().set("trigger_up_and_down", touch ? 1 : 0);
    select_button.setClickingTogglesState(!touch);
    xy_patch_button.popup_parent = touch ? host() : nullptr;
    if (touch)
        if (auto* h = host(); h != nullptr && xy_patch_button.grid.getParentComponent() != h)
            h->addChildComponent(xy_patch_button.grid);
}

// Holding "Auto" stores the reset values, as a shift-click on it does in `handle_press`.
bool PerformanceView::long_press_clicked(juce::Component* c)
{
    if (c == &auto_button)
        set_reset_vals();
    return true;
}

// Replaces the numbered labels given in `init` with the macros' own names. Without a MIDI
// processor the labels stay as they are.
void PerformanceView::set_vmacro_names()
{
    auto* midi = get_midi_proc();
    if (midi == nullptr)
        return;
    juce::StringArray names;
    for (int i = 0; i < 8; ++i)
        if (auto* vm = midi->vmacros.get(i))
            names.add(vm->name);
    sets[set_vmacro]->set_labels(names);
}

// The panel is set up again after its row length changes. It must run after `content` is set,
// since the row length depends on it.
void PerformanceView::apply_pads_per_row()
{
    if (xy_panel == nullptr)
        return;
    xy_panel->pads_per_row = pads_per_row(nep_app::AppState::m_tablet, content);
    xy_panel->setup_flex(true);
}

// The index is used directly as a `Content` value, so the options "All", "Slider" and "XY" must
// keep the order 0, 1, 2.
void PerformanceView::choose_content(int index)
{
    content = index;
    apply_pads_per_row();
    resized();
}

void PerformanceView::create_selector(Selector_Base& sel, juce::Array<Plain_Button*>,
                                      juce::Array<Plain_Button*>, juce::Array<Plain_Button*>, bool)
{
    const bool touch = nep_app::AppState::touch_form();
    // The option callbacks are kept by the buttons and may run later, so they hold a pointer that
    // turns null once the page is gone.
    juce::Component::SafePointer<PerformanceView> safe(this);
    all_button.set_options({ "All", "Slider", "XY" },
                           [safe](int i) {
                               if (safe != nullptr)
                                   safe->choose_content(i);
                           },
                           false, {});
    if (set_names.size() >= 2)
        sliders_button.set_options(set_names,
                                   [safe](int i) {
                                       if (safe == nullptr)
                                           return;
                                       // The option's position is not the set's number, because
                                       // unbuilt sets are skipped. With only Macro and V-Macro
                                       // built, option 1 is "V-Macro", which is set 2. No new
                                       // layout is needed, as the sets share the same bounds.
                                       safe->selected_set = set_of_name(safe->set_names[i]);
                                       safe->set_child_visibility();
                                   },
                                   false, {});

    std::map<juce::String, juce::Component*> by_name;
    for (auto* b : { &mixer_button, &all_button, &sliders_button, &morph_button, &range_button, &banks_button,
                     &select_button, &xy_global_button, &snap_button, &auto_button })
        by_name[b->getName()] = b;
    by_name[xy_patch_button.getName()] = &xy_patch_button;
    // Starting from an empty box keeps a second call from adding the buttons twice. The box is a
    // member because the flex item given to the selector refers to it rather than copying it.
    button_box = juce::FlexBox();
    button_box.flexDirection = juce::FlexBox::Direction::row;
    for (auto& name : button_row(mixer != nullptr, set_names.size(), touch))
        if (auto it = by_name.find(name); it != by_name.end())
            button_box.items.add(juce::FlexItem(*it->second).withFlex(1.0f));
    sel.add(juce::FlexItem(button_box).withFlex(2.0f), 0, juce::Colours::transparentBlack);
    // "All" and "Sliders" cycle their options. "Snap" and "Auto" exclude each other in
    // `handle_press`: in a radio group neither could be switched off by its own click.
    for (auto* b : { &all_button, &sliders_button })
        b->setClickingTogglesState(false);
    // The selector takes only its own kinds of button: the pad-patch selector joins by hand.
    if (touch)
        sel.addAndMakeVisible(xy_patch_button);
    apply_touch_form();
    set_child_visibility();
}

// Shows or hides the range sliders of Perform and the XY pads. Each needs a mapped control or
// axis, so unmapped ones stay hidden even when the mode is on.
void PerformanceView::show_ranges(bool s)
{
    if (perform != nullptr)
    {
        perform->ranges_shown = s;
        perform->perform_layout(-1);
        // Only a shown, mapped control gets its range slider, set from its stored percentages.
        for (int i = 0; i < perform->range_sliders.size(); ++i)
        {
            auto& range = *perform->range_sliders[i];
            auto* control = perform->get_custom_control(i);
            range.setVisible(s && control != nullptr && control->isVisible() &&
                             perform->get_mapped(i) != nullptr);
            range.setSliderStyle(juce::Slider::TwoValueVertical);
            range.setMinAndMaxValues(perform->get_min_pct(i), perform->get_max_pct(i),
                                     juce::sendNotificationAsync);
        }
    }
    if (xy_panel != nullptr)
        for (auto* unit : xy_panel->pads)
        {
            unit->range_mode = s;
            unit->range_x.setVisible(s && unit->pad.is_mapped(false));
            unit->range_y.setVisible(s && unit->pad.is_mapped(true));
            unit->resized();
        }
    // The save happens when editing ends, not on each change or when editing starts.
    if (!s)
        if (auto* app = get_app())
            app->do_auto_save_new(-1, true, true, false);
}

// The main window gets each press first and can consume it. For a toggling button the toggle state
// read here is already the new one, after the click. "Morph", "Select" and "Mixer" return false
// although they act.
bool PerformanceView::handle_press(juce::Button* button)
{
    if (main_window != nullptr && main_window->selector_pressed(button))
        return true;
    const bool s = button->getToggleState();
    if (button == &banks_button)
    {
        if (perform != nullptr)
        {
            perform->bank_column = s;
            perform->perform_layout(-1);
        }
        return true;
    }
    if (button == &range_button)
        return show_ranges(s), true;
    if (button == &xy_global_button)
    {
        if (xy_panel != nullptr)
            xy_panel->use_global(s, true);
        return true;
    }
    if (button == &snap_button)
    {
        // "Auto" is switched off without a notification, so its mode has to be ended here as well.
        if (s && auto_button.getToggleState())
        {
            auto_button.setToggleState(false, juce::dontSendNotification);
            reset_mode(false);
        }
        // Repeating a state would do harm: a second "on" would overwrite the stored positions and
        // a second "off" would move the pads back again.
        if (s != snapshot_on)
            snapshot_mode(s);
        snapshot_on = s;
        return true;
    }
    if (button == &auto_button)
    {
        if (juce::ModifierKeys::currentModifiers.isShiftDown())
        {
            // Only the reset values: the mode stays as it was.
            auto_button.setToggleState(!s, juce::dontSendNotification);
            set_reset_vals();
            return true;
        }
        reset_mode(s);
        // Ending the snapshot this way also sends the controls back to their stored positions,
        // just as a click on "Snap" would.
        if (s && snapshot_on)
        {
            snap_button.setToggleState(false, juce::dontSendNotification);
            snapshot_mode(false);
            snapshot_on = false;
        }
        return true;
    }
    if (button == &morph_button)
        return show_morph(s), false;
    if (button == &select_button)
    {
        // On the touch forms the button is on while it is held.
        const bool held = juce::ModifierKeys::currentModifiers.isLeftButtonDown();
        // The button does not toggle on the touch forms, so the mouse state is used instead: down
        // at the press turns the mode on, up at the release turns it off.
        select_mode = nep_app::AppState::touch_form() ? held : s;
        for (auto* set : all_sets())
            if (set != nullptr)
                set->select_zoom(select_mode);
        return false;
    }
    if (button == &mixer_button)
    {
        // The content in use is remembered so that switching the mixer off restores it: from XY
        // (2), "Mixer" stores 2 and sets 3, and the next press brings back 2.
        if (s)
        {
            previous_content = content;
            content = content_mixer;
        }
        else
            content = previous_content;
        apply_pads_per_row();
        if (s && xy_panel != nullptr)
        {
            xy_panel->pads_per_row = 4;
            xy_panel->setup_flex(true);
        }
        resized();
        return false;
    }
    return false;
}
} // namespace nep_gui
