/*
 * Turns the state of the randomise panel's widgets into calls on the parameter collection. A click
 * or a call through the section hook reaches `do_rand`, which snapshots the widgets with
 * `read_settings`, maps the snapshot to four positional values with `rand_rules::arguments` and
 * passes these to `Parameters::rand`. Construction wires listeners and puts the panel in the
 * shared list behind the hook; `init` must follow to fill the fixed selectors, and `fill_presets`
 * to supply names and the preset-count range. The free functions at the top take the panel,
 * selectors or window as parameters and hold no state of their own.
 */
#include "gui/perform/RandControls.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/panels/UIComponent_Section.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"

namespace nep_gui
{
void set_exclusion_mode(nep_midi::Parameters* params, MainGUI_Base* window, bool on,
                        nep_app::Mapping_Interface::MappingMode mode)
{
    // The collection is its own mapping target while the mode is on, and null ends it. A null
    // `params` or `window` skips just its own half.
    if (params != nullptr)
        params->map_control(on ? params : nullptr, on, mode);
    if (window != nullptr)
        window->highlight_section_labels(on, mode);
}

void switch_exclusion(nep_midi::Parameters* params, MainGUI_Base* window, nep_app::AppState* state, bool on,
                      nep_app::Mapping_Interface::MappingMode mode, bool controls)
{
    // Anything other than `mapping_randomise` is treated as morph, both for the flag and for the
    // maps stored.
    const bool rand = mode == nep_app::Mapping_Interface::mapping_randomise;
    if (controls)
        set_exclusion_mode(params, window, on, mode);
    // The conditional yields the flag itself, not a copy, so the assignment writes to whichever of
    // the two members was picked.
    if (state != nullptr)
        (rand ? state->rand_exclusion_mapping : state->morph_exclusion_mapping) = on;
    // Storing happens on leaving only, so exclusions changed while the mode is on are written
    // once, at its end.
    if (!on && params != nullptr)
        params->store_exclude_maps(rand);
}

void host_selector_grid(MultiCombo& selector, juce::Component* owner, juce::Component* host)
{
    // With no host the selector keeps its earlier owner and host. Callers can still go on to fill
    // its items.
    if (host == nullptr)
        return;
    selector.owner = owner;
    selector.grid_host = host;
    auto& grid = selector.grid_component();
    // Filling again with the same host stops here, so the grid keeps its place among the host's
    // children.
    if (grid.getParentComponent() == host)
        return;
    // A component has one parent at a time, so the grid leaves its old host before it joins the
    // new one.
    if (auto* old = grid.getParentComponent())
        old->removeChildComponent(&grid);
    // `addChildComponent` does not make the grid visible, unlike `addAndMakeVisible`, so hosting
    // it does not open it.
    host->addChildComponent(grid);
}

void fill_preset_selectors(UIComponent_Base& panel, MultiCombo& first, MultiCombo& second,
                           const juce::StringArray& names, int columns, int rows, juce::Component* host)
{
    // The host is looked up in two steps: first the window above the panel in the component tree,
    // then the one the panel was given, which also serves a panel that has not been placed in a
    // window yet.
    if (host == nullptr)
        host = panel.findParentComponentOfClass<MainGUI_Base>();
    if (host == nullptr)
        host = panel.get_main_gui();
    for (auto* selector : { &first, &second })
    {
        host_selector_grid(*selector, &panel, host);
        SelectionComponent::Options o;
        // The first name decides for the whole list: "A1: Pad" in front turns captions on for the
        // later items too, whether or not they contain a colon.
        o.captions = names.size() > 0 && names[0].containsChar(':');
        selector->init(columns, rows, names, o);
    }
    first.setSelectedItemIndex(0, juce::dontSendNotification);
    // With a single name both selectors start on index 0. The choices are made without
    // notification, so filling does not load a patch through `comboBoxChanged`.
    second.setSelectedItemIndex(names.size() > 1 ? 1 : 0, juce::dontSendNotification);
}

void show_preset_names(MultiCombo& first, MultiCombo& second, const juce::StringArray& names)
{
    for (auto* selector : { &first, &second })
    {
        const int chosen = selector->getSelectedItemIndex();
        // Guards the lookup: with 3 names, index 2 keeps its text, while -1 or 5 passes an empty
        // string.
        const bool kept = juce::isPositiveAndBelow(chosen, names.size());
        selector->set_items(names, false, kept ? names[chosen] : juce::String());
        // Restores the index after the items were replaced, silently, because the user has chosen
        // nothing new and no patch should be loaded.
        selector->setSelectedItemIndex(chosen, juce::dontSendNotification);
    }
}

void load_chosen_patch(UIComponent_Base& panel, MultiCombo& selector)
{
    const int index = selector.getSelectedItemIndex();
    auto* app = dynamic_cast<nep_audio_app::AudioApp_Base*>(panel.get_app());
    auto* set = app != nullptr ? app->get_presets_in_use() : nullptr;
    // The index is taken before the set is known, so both are checked here: a selector without a
    // choice gives -1, and the set is null when the panel has no application of the expected type.
    if (index == -1 || set == nullptr)
        return;
    if (auto* patch = set->get(index, false, true, true))
        patch->to_sysex(false, false);
}

//==============================================================================================
// Rules.

namespace rand_rules
{
bool dials_only(bool dials_toggle, bool all_controls)
{
    // `all_controls` wins: toggle on with `all_controls` false gives true, and the other three
    // combinations give false.
    return dials_toggle && !all_controls;
}

std::optional<Arguments> arguments(const Settings& s, bool all_controls)
{
    // The values a to d are positional and change meaning with the mode, so a new or reordered one
    // must match what `Parameters::rand` reads for that mode.
    Arguments a;
    a.mode = s.mode;
    a.dials_only = dials_only(s.dials, all_controls);
    switch (s.mode)
    {
    case absolute:
        // For example 40 %, affinity -10 and clip on give a=40, b=-10, c=1, d=0.
        a.a = s.percentage;
        a.b = s.affinity;
        a.c = s.clip ? 1 : 0;
        a.d = 0;
        break;
    case relative:
        // For example movement 20, clip off, "Up/Down" and noise 5 give a=20, b=0, c=2, d=5.
        a.a = s.movement;
        a.b = s.clip ? 1 : 0;
        a.c = s.direction;
        a.d = s.noise;
        break;
    case preset:
        // An empty result differs from mode `none`: here `do_rand` returns without calling the
        // collection, while `none` still reaches it.
        if (s.preset_1 == -1 || s.preset_2 == -1)
            return std::nullopt;
        a.a = s.preset_1;
        a.b = s.preset_2;
        a.c = s.affinity;
        a.d = s.noise;
        break;
    case combi:
        // For example at most 12 presets, 50 %, noise 0 and source "Both" give a=12, b=50, c=0,
        // d=2.
        a.a = s.preset_count;
        a.b = s.percentage;
        a.c = s.noise;
        a.d = s.source;
        break;
    default:
        // No mode: the collection repeats its previous randomisation.
        a.mode = none;
        break;
    }
    return a;
}

Visibility visibility(int mode)
{
    // The flags for each mode match the settings that `arguments` reads for it, so a change to one
    // needs the same change in the other. With no mode (-1) all flags stay false.
    Visibility v;
    v.percentage = mode == absolute || mode == combi;
    v.movement = mode == relative;
    v.affinity = mode == absolute || mode == preset;
    v.noise = mode == relative || mode == preset || mode == combi;
    v.direction = mode == relative;
    v.clip = mode == absolute || mode == relative;
    v.presets = mode == preset;
    v.source = mode == combi;
    v.preset_count = mode == combi;
    return v;
}
} // namespace rand_rules

//==============================================================================================
// The panel.

const juce::StringArray RandControls::mode_items{ "Abs", "Rel", "Preset", "Combi" };
// The selected index is passed on unchanged as the direction value, so the item order is part of
// the meaning and cannot be rearranged freely. The same holds for the sources below.
const juce::StringArray RandControls::direction_items{ "Up", "Down", "Up/Down" };
const juce::StringArray RandControls::source_items{ "Internal", "Storage", "Both" };

namespace
{
/** The live panels, oldest first; the newest is the sections' randomiser. */
juce::Array<RandControls*>& live_panels()
{
    // A function-local static is built on first use, so the list exists as soon as the first panel
    // asks for it.
    static juce::Array<RandControls*> panels;
    return panels;
}

// Gives a slider whole-number steps and its start value, set silently. The untranslated `tip`
// serves as tooltip and, on the desktop, also as caption.
void set_up_slider(MySlider& s, const juce::String& tip, int minimum, int maximum, int value)
{
    s.setSliderStyle(juce::Slider::LinearHorizontal);
    s.setTextBoxStyle(juce::Slider::TextBoxLeft, false, RandControls::slider_box_width,
                      RandControls::slider_box_height);
    s.setRange(minimum, maximum, 1);
    s.setValue(value, juce::dontSendNotification);
    s.setTooltip(juce::translate(tip));
    // The desktop names each slider above it; the touch forms keep the rows as they are.
    if (!nep_app::AppState::touch_form())
        s.set_has_label(true, RandControls::caption_size, juce::translate(tip));
}

int as_int(const juce::Slider& s)
{
    // The cast truncates, which loses nothing while the sliders move in steps of 1.
    return (int) s.getValue();
}
} // namespace

RandControls::RandControls() : UIComponent_Base(nullptr, component_name)
{
    setName(component_name);
    const bool phone = nep_app::AppState::m_phone;

    // Names are copied before the texts below are translated or shortened, so the exclude button's
    // component name does not vary with language or device.
    for (auto* b : { &rand_button, &undo_button, &exclude_button })
        b->setName(b->getButtonText());
    rand_button.setTooltip(juce::translate("Randomise"));
    undo_button.setTooltip(juce::translate("Undo"));
    exclude_button.setButtonText(phone ? juce::translate("Excl") : juce::translate("Exclude Rand"));
    exclude_button.setTooltip(juce::translate("Exclude parameters"));
    // The button flips its state before it reports the click, so `exclusion_clicked` reads the new
    // state.
    exclude_button.setClickingTogglesState(true);
    // There is nothing to take back until `do_rand` has run once.
    undo_button.setEnabled(false);

    mode_selector.setTooltip(juce::translate("Random mode"));
    source_selector.setTooltip(juce::translate("Source for presets"));
    direction_selector.setTooltip(juce::translate("Randomisation direction"));
    preset_1.setTooltip(juce::translate("1st preset"));
    preset_2.setTooltip(juce::translate("2nd preset"));

    set_up_slider(percentage, "%age", 0, 100, 100);
    set_up_slider(noise, "Noise", -50, 50, 0);
    set_up_slider(affinity, "Affinity", -50, 50, 0);
    set_up_slider(movement, "Max movement %age", 5, 50, 5);
    // Minimum and maximum are both 1 until `fill_presets` knows how many patches there are.
    set_up_slider(preset_count, "Max number of presets to use", 1, 1, 1);
    // These two ranges run from -50 to 50, so a double click returns them to the neutral middle.
    for (auto* s : { &noise, &affinity })
        s->setDoubleClickReturnValue(true, 0.0);

    clip_toggle.setButtonText("Clip");
    clip_toggle.setTooltip(juce::translate("Clip out of bound values"));
    dials_toggle.setButtonText(phone ? juce::translate("Dials") : juce::translate("Dials Only"));
    dials_toggle.setTooltip(juce::translate("Only randomise dial controls"));
    for (auto* t : { &clip_toggle, &dials_toggle })
    {
        t->setColour(juce::ToggleButton::textColourId, juce::Colours::white);
        t->setToggleState(true, juce::dontSendNotification);
    }

    for (auto* s : { &percentage, &noise, &affinity, &movement, &preset_count })
        s->addListener(this);
    for (auto* b : std::initializer_list<juce::Button*>{ &rand_button, &undo_button, &exclude_button,
                                                         &clip_toggle, &dials_toggle })
        b->addListener(this);
    for (auto* c : { &mode_selector, &source_selector, &direction_selector, &preset_1, &preset_2 })
        c->addListener(this);
    // Everything is made visible here; `show_mode_controls`, called at the end of `init`, then
    // hides what the mode does not use.
    for (auto* c : all_controls())
        addAndMakeVisible(c);

    install_randomiser();
}

RandControls::~RandControls()
{
    auto& panels = live_panels();
    // Must be asked before the removal below, after which this panel can no longer be the last
    // entry.
    const bool was_hook = !panels.isEmpty() && panels.getLast() == this;
    panels.removeAllInstancesOf(this);
    if (was_hook)
    {
        // The hook passes to the newest survivor. With panels A and B, destroying B hands it back
        // to A; destroying A first leaves B's hook alone.
        if (panels.isEmpty())
            UIComponent_Section::m_randomiser = nullptr;
        else
            panels.getLast()->install_randomiser();
    }
    for (auto* s : { &percentage, &noise, &affinity, &movement, &preset_count })
        s->removeListener(this);
    for (auto* b : std::initializer_list<juce::Button*>{ &rand_button, &undo_button, &exclude_button,
                                                         &clip_toggle, &dials_toggle })
        b->removeListener(this);
    for (auto* c : { &mode_selector, &source_selector, &direction_selector, &preset_1, &preset_2 })
        c->removeListener(this);
}

juce::Array<juce::Component*> RandControls::all_controls()
{
    return { &rand_button, &undo_button,  &mode_selector,   &percentage, &noise,
             &clip_toggle, &dials_toggle, &source_selector, &affinity,   &direction_selector,
             &preset_1,    &preset_2,     &exclude_button,  &movement,   &preset_count };
}

void RandControls::install_randomiser()
{
    auto& panels = live_panels();
    // A panel that takes the hook back is already listed, so it keeps its place and the
    // oldest-first order holds.
    if (!panels.contains(this))
        panels.add(this);
    // The hook is a static that may be called after this panel is gone. The safe pointer turns
    // null on destruction, and such a call then does nothing.
    juce::Component::SafePointer<RandControls> safe(this);
    // The parameters handed in are ignored: `do_rand` works on the panel's own `get_parameters`.
    UIComponent_Section::m_randomiser = [safe](nep_midi::Parameters&, int section, const juce::String& prefix,
                                               bool all, bool send) {
        if (safe != nullptr)
            safe->do_rand(section, prefix, all, send);
    };
}

//==============================================================================================
// Filling.

void RandControls::init(MainGUI_Base* main_gui, nep_midi::MIDIProcessor* midi_proc)
{
    // The base comes first, since the filling step asks `get_main_gui` for a host and `get_app`
    // for the application.
    UIComponent_Base::init(main_gui, midi_proc);
    init();
}

void RandControls::init()
{
    juce::Component* host = findParentComponentOfClass<MainGUI_Base>();
    if (host == nullptr)
        host = get_main_gui();
    const std::pair<MultiCombo*, const juce::StringArray*> fixed[] = { { &mode_selector, &mode_items },
                                                                       { &direction_selector,
                                                                         &direction_items },
                                                                       { &source_selector, &source_items } };
    for (auto& [selector, items] : fixed)
    {
        host_selector_grid(*selector, this, host);
        SelectionComponent::Options o;
        // One column with a row for each item, so the grid opens as a plain list.
        selector->init(1, items->size(), *items, o);
    }
    mode_selector.setSelectedItemIndex(rand_rules::absolute, juce::dontSendNotification);
    direction_selector.setSelectedItemIndex(2, juce::dontSendNotification);
    // This sets an ID, not an index: ID 0 means no selection in JUCE, whereas index 0 would choose
    // "Internal".
    source_selector.setSelectedId(0, juce::dontSendNotification);
    // The widgets find the application through their parents once placed; these have none of
    // their own, so they are told.
    if (auto* app = get_app())
        for (auto* c : all_controls())
            if (auto* control = dynamic_cast<UIControl*>(c))
                control->app = app;
    // The choices above were made silently, so `comboBoxChanged` did not run and the controls must
    // be matched to the mode here.
    show_mode_controls();
}

void RandControls::fill_presets(const juce::StringArray& names, int rows)
{
    fill_preset_selectors(*this, preset_1, preset_2, names, 8, rows);
    // An empty list still gives the range 1 to 1, so the maximum never falls below the minimum.
    // The slider is then set to its maximum, overriding an earlier choice.
    const int n = juce::jmax(1, names.size());
    preset_count.setRange(1, n, 1);
    preset_count.setValue(n, juce::dontSendNotification);
}

//==============================================================================================
// Randomising.

rand_rules::Settings RandControls::read_settings() const
{
    // Hidden controls are read as well; `rand_rules::arguments` later picks those that count for
    // the mode.
    rand_rules::Settings s;
    s.mode = mode_selector.getSelectedItemIndex();
    s.percentage = as_int(percentage);
    s.affinity = as_int(affinity);
    s.noise = as_int(noise);
    s.movement = as_int(movement);
    s.preset_count = as_int(preset_count);
    s.direction = direction_selector.getSelectedItemIndex();
    s.preset_1 = preset_1.getSelectedItemIndex();
    s.preset_2 = preset_2.getSelectedItemIndex();
    s.source = source_selector.getSelectedItemIndex();
    s.clip = clip_toggle.getToggleState();
    s.dials = dials_toggle.getToggleState();
    return s;
}

void RandControls::do_rand(int section, const juce::String& prefix, bool all_controls, bool send)
{
    const auto args = rand_rules::arguments(read_settings(), all_controls);
    auto* params = get_parameters();
    // Leaving here keeps the Undo button as it was, since nothing has been randomised.
    if (!args || params == nullptr)
        return;
    params->rand(args->mode, args->a, args->b, args->c, args->d, args->dials_only, section, prefix, send,
                 true, true);
    undo_button.setEnabled(true);
}

void RandControls::undo()
{
    auto* params = get_parameters();
    if (params == nullptr)
        return;
    // The values go back first, then the window's controls, then the SysEx image; sending comes
    // last so that it follows all three.
    params->undo_rand();
    params->update_ui(true);
    params->store_gui_to_sysex(nullptr, false, false);
    // The whole patch goes out on the engine's send thread, so the window never waits for it.
    auto* window = get_main_gui();
    if (window != nullptr)
        window->send_current_preset();
    // Undo stays available as long as `rand_undo` holds entries, so repeated clicks can step
    // further back.
    undo_button.setEnabled(!params->rand_undo.empty());
    if (window != nullptr)
        window->update_dirty_state(true, true);
}

//==============================================================================================
// Clicks and choices.

void RandControls::buttonClicked(juce::Button* b)
{
    if (b == &rand_button)
    {
        auto* params = get_parameters();
        // Section -1 covers all sections, and `all_controls` false lets the dials toggle decide.
        // Without parameters the prefix is empty and `do_rand` returns by itself.
        do_rand(-1, params != nullptr ? params->match_prefix : juce::String(), false, true);
    }
    else if (b == &undo_button)
        undo();
    else if (b == &exclude_button)
        exclusion_clicked();
}

void RandControls::exclusion_clicked()
{
    const bool on = exclude_button.getToggleState();
    switch_exclusion(get_parameters(), get_main_gui(), get_app_state(), on,
                     nep_app::Mapping_Interface::mapping_randomise, true);
    // Listeners hear of the change last, when the mode, the flag and the stored exclusions are
    // already up to date.
    listeners.call([on](Listener& l) { l.exclude_rand(on); });
}

void RandControls::exclusion_taken_over()
{
    // When the mode is off there is nothing to end, and the stored exclusions are left untouched.
    if (!exclude_button.getToggleState())
        return;
    // Silent, because a notification would run `exclusion_clicked`, which would switch the
    // controls' mode off and tell the listeners.
    exclude_button.setToggleState(false, juce::dontSendNotification);
    switch_exclusion(get_parameters(), get_main_gui(), get_app_state(), false,
                     nep_app::Mapping_Interface::mapping_randomise, false);
}

void RandControls::comboBoxChanged(juce::ComboBox* c)
{
    // Direction and source need no action here; their values are read when a randomisation starts.
    if (c == &mode_selector)
        show_mode_controls();
    else if (c == &preset_1 || c == &preset_2)
        preset_chosen(*static_cast<MultiCombo*>(c));
}

void RandControls::preset_chosen(MultiCombo& selector)
{
    load_chosen_patch(*this, selector);
}
} // namespace nep_gui
