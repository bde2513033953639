/*
 * Joins a row of envelope controls to a graph that edits the same parameters, and lets either or
 * both be shown. The constructor binds the parameters, then registers callbacks whose bodies it
 * also runs by hand, so the first state and later changes take the same route. A change of tempo
 * sync goes through `on_bpmsync`, which swaps the two sets of time controls, gives the graph new
 * maxima and ends in `resized`. There the settings decide between full-height controls, the graph
 * alone, or the graph above a strip of controls. Without parameters the graph is never created, so
 * the methods that use it test for null.
 */
#include "derid/gui/DeridEnv.h"

#include "app/AppState.h"
#include "derid/gui/DeridEditorPanels.h"
#include "derid/gui/DeridSynthMain.h"
#include "gui/panels/LabeledControl.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"

namespace nep_tv::Derid
{
namespace env_rules
{
// Sustain is a level and not a time, so its maximum stays 1024 in both modes.
Time_Maxima time_maxima(bool synced)
{
    constexpr double synced_max = 36;
    if (synced)
        return { synced_max, synced_max, synced_max, synced_max, synced_max, 1024 };
    return { 127, 128, 128, 128, 128, 1024 };
}

// A first control of 40 x 200 gives a graph 260 wide, and 148 high with the strip or 198 without
// it. The 52 is the strip's 50 plus a gap of 2.
juce::Rectangle<int> graph_bounds(juce::Rectangle<int> first, bool with_controls)
{
    return { first.getX(), first.getY(), 6 * first.getWidth() + 20,
             first.getHeight() - (with_controls ? 52 : 2) };
}

// Only x and width come from the control itself. With a first control at y 30 and 200 high, each
// strip starts at 180, 2 below a graph that ends at 178.
juce::Rectangle<int> strip_bounds(juce::Rectangle<int> control, juce::Rectangle<int> first)
{
    return { control.getX(), first.getY() + first.getHeight() - Env::strip_height, control.getWidth(),
             Env::strip_height };
}
} // namespace env_rules

namespace
{
// The two lists run in parallel: entry i names the same stage in both, and `resized` pairs them by
// index. Keep their order and length equal.
const char* const free_times[] = { "/delay", "/attack", "/hold", "/decay", "/release" };
const char* const synced_times[] = { "/delaysync", "/attacksync", "/holdsync", "/decaysync", "/releasesync" };
constexpr int second_envelope = 1;
// A zero-based position in the combo box, turned into an item id before it is selected.
constexpr int trig1_locked_entry = 1;
} // namespace

Env::Env(nep_app::AudioApp_Interface* app, SynthMain* page, int inst, nep_midi::MIDIProcessor* midi_proc)
    : UIComponent_AutoSection(app, page, family_prefix, inst, instance_count, family_title, first_section_number,
                              {})
{
    attach_engine(*this, page, midi_proc);
    m_os2 = read_os2(*this, m_page);
    auto* params = get_parameters();
    if (params == nullptr)
        return;

    envelope = std::make_unique<nep_gui::Envelope>(*params);
    bound_count = set_parameters(*params, m_section_key);
    m_values_index = values_slot;
    m_is_envelope = true;
    legato_param = get_param("/legato");
    bpmsync_param = get_param("/bpmsync");

    // Added hidden; `resized` shows it when the setting "show_env" is on.
    addChildComponent(*envelope);
    envelope->listener = this;
    envelope->set_type(nep_gui::EnvelopeDisplay::Type::DAHDSR, m_section_key);

    if (legato_param != nullptr)
    {
        // The reset switch is disabled at legato value 1 exactly; other values enable it.
        auto on_legato = [this](int v) {
            if (auto* reset = control_for("/reset"))
                reset->setEnabled(v != 1);
            return true;
        };
        legato_param->add_value_updated_callback(&callbacks, on_legato);
        on_legato(legato_param->get_current_val());
    }
    if (auto* quantize = m_os2 ? get_param("/quantize") : nullptr)
    {
        auto on_quantize = [this](int v) {
            envelope->display.quantise_levels = nep_gui::envelope_rules::quantise_levels(v);
            envelope->display.repaint();
            return true;
        };
        quantize->add_value_updated_callback(&callbacks, on_quantize);
        on_quantize(quantize->get_current_val());
    }
    if (bpmsync_param != nullptr)
    {
        bpmsync_param->add_value_updated_callback(&callbacks, [this](int v) {
            on_bpmsync(v);
            return true;
        });
        on_bpmsync(bpmsync_param->get_current_val());
    }
    else
        on_bpmsync(0);

    // The first trigger of the second envelope is fixed: its combo box shows the second entry and
    // can't be operated. The selection is made without notification, so it isn't reported as a
    // user's change.
    if (m_options.index == second_envelope)
        if (auto* trig = dynamic_cast<nep_gui::LabelMultiCombo*>(control_for("/trig1")))
        {
            trig->m_combo.setSelectedId(trig->m_combo.getItemId(trig1_locked_entry),
                                        juce::dontSendNotification);
            trig->setEnabled(false);
        }
    build_dest_params();
}

Env::~Env()
{
    // The graph goes while the panel, its parent and listener, is still whole; the other members
    // are destroyed only after this body.
    envelope.reset();
}

// Lists the parameters this envelope can be assigned to. Modulation sources carry index + 1, so
// the third envelope is 3; the LFO panels use numbers from 6 up in the same parameters. Names that
// aren't found are left out.
void Env::build_dest_params()
{
    auto* params = get_parameters();
    if (params == nullptr)
        return;
    const int synth_instance = m_synth_instance;
    auto find = [&](const juce::String& name) {
        return params->get_param_(params->get_instance_param_name(name, synth_instance));
    };
    std::vector<DestParam> dests;
    for (int n = 1; n <= env_rules::mod_slots; ++n)
        if (auto* p = find("/mod" + juce::String(n) + "/source"))
            dests.push_back({ p, m_options.index + 1, true });
    // The null entry separates the groups and is added even when no filter rows follow. Those rows
    // exist for the first envelope alone.
    dests.push_back({ nullptr, 0, true });
    if (m_options.index == 0)
        for (int f = 1; f <= env_rules::filters; ++f)
            if (auto* p = find("/filter" + juce::String(f) + "/env1amt"))
                dests.push_back({ p, 0, false });
    set_dest_params(dests);
}

void Env::on_bpmsync(int v)
{
    const bool synced = v != 0;
    for (auto* name : free_times)
        if (auto* c = control_for(name))
            c->setVisible(!synced);
    for (auto* name : synced_times)
        if (auto* c = control_for(name))
            c->setVisible(synced);
    if (envelope != nullptr)
    {
        const auto m = env_rules::time_maxima(synced);
        auto& d = envelope->display;
        d.max_delay = m.delay;
        d.max_attack = m.attack;
        d.max_hold = m.hold;
        d.max_decay = m.decay;
        d.max_release = m.release;
        d.max_sustain = m.sustain;
        // Binds again: the free or the synced time parameters now feed the graph.
        envelope->set_type(nep_gui::EnvelopeDisplay::Type::DAHDSR, m_section_key);
    }
    // Must come after the visibility changes above: the layout may hide the time controls just
    // shown, when the graph stands in for them.
    resized();
}

juce::Component* Env::control_for(const juce::String& name) const
{
    return control_of(*this, name);
}

bool Env::is_sync() const
{
    return bpmsync_param != nullptr && bpmsync_param->get_current_val() != 0;
}

juce::Colour Env::curve_colour()
{
    auto* state = get_app_state();
    if (state == nullptr)
        return juce::Colours::white;
    return nep_gui::panel_rules::palette_entry(state->get_colours().list, m_instance + 1);
}

void Env::apply_curve_colour()
{
    if (envelope == nullptr)
        return;
    envelope->display.outline_colour = curve_colour();
    envelope->display.repaint();
}

void Env::lookAndFeelChanged()
{
    // An index of -1 means no palette colour is set, so labels and controls are left alone; the
    // curve is coloured either way.
    if (m_palette_index != -1)
    {
        set_label_colour(m_palette_index, m_colour_dim);
        update_control_colours(m_palette_index);
    }
    apply_curve_colour();
}

void Env::resized()
{
    apply_curve_colour();
    const bool synced = is_sync();
    juce::StringArray names;
    std::vector<std::vector<float>> columns;
    // Names fill the columns in order, so the weights must number as many as the names: 19 with
    // the "os_2.0" switch, 18 without. A pair such as { 4, 1 } puts a small control under a tall
    // one.
    if (m_os2)
    {
        names.addArray({ "delay", "quantize" });
        columns.push_back({ 4, 1 });
    }
    else
    {
        names.add("delay");
        columns.push_back({ 1 });
    }
    names.addArray({ "attack", "attackcurve", "hold", "decay", "decaycurve", "sustain", "release", "relcurve",
                     "trig1", "trig2", "trig3", "trig4", "bpmsync", "legato", "loop", "free", "reset" });
    columns.push_back({ 4, 1 });
    columns.push_back({ 1 });
    columns.push_back({ 4, 1 });
    columns.push_back({ 1 });
    columns.push_back({ 4, 1 });
    columns.push_back({ -1, -1, -1, -1 });
    columns.push_back({ 1, 1, 1, 1, 1 });
    simple_named_layout(juce::FlexBox::Direction::column, columns, names, {}, { 10 }, {});

    // The synced twins stand exactly where the free-running controls stand.
    for (int i = 0; i < 5; ++i)
        if (auto* twin = control_for(synced_times[i]))
            if (auto* plain = control_for(free_times[i]))
                twin->setBounds(plain->getBounds());
    // Attack shares its column with a curve control and is shorter than the controls that stand
    // alone, so those take its height to line up. Without an attack control the height is 0, and
    // the graph block below is skipped.
    auto* attack = control_for("/attack");
    const int h = attack != nullptr ? juce::jmax(0, attack->getHeight()) : 0;
    for (auto* name : { "/delay", "/hold", "/sustain", "/delaysync", "/holdsync" })
        if (auto* c = control_for(name))
            c->setBounds(c->getX(), c->getY(), c->getWidth(), h);

    const auto six =
        synced ? juce::StringArray{ "/delaysync", "/attacksync", "/holdsync",
                                    "/decaysync", "/sustain",    "/releasesync" }
               : juce::StringArray{ "/delay", "/attack", "/hold", "/decay", "/sustain", "/release" };
    bool show_env = false, show_controls = false;
    if (auto* state = get_app_state())
    {
        show_env = state->get_setting_bool("show_env", false);
        show_controls = state->get_setting_bool("show_env_controls", false);
    }
    auto* first = control_for(six[0]);
    if (first != nullptr && first->getHeight() != 0 && envelope != nullptr)
    {
        // Copied before the loop, which may shrink the first control to a strip. Measuring from
        // the moved control would misplace the later strips and the graph.
        const auto first_bounds = first->getBounds();
        for (auto& name : six)
        {
            auto* c = control_for(name);
            if (c == nullptr)
                continue;
            if (show_env && show_controls)
                c->setBounds(env_rules::strip_bounds(c->getBounds(), first_bounds));
            // A labelled slider holds the real slider inside it; a control that is neither kind
            // gives null and keeps its style.
            juce::Slider* slider = dynamic_cast<nep_gui::LabelSlider*>(c) != nullptr
                                       ? &dynamic_cast<nep_gui::LabelSlider*>(c)->m_slider
                                       : dynamic_cast<juce::Slider*>(c);
            if (slider != nullptr)
            {
                const auto style = show_env ? juce::Slider::LinearHorizontal : juce::Slider::LinearVertical;
                if (slider->getSliderStyle() != style)
                    slider->setSliderStyle(style);
            }
            // Hidden only when the graph is shown without its controls. The loop covers the six
            // controls of the current mode, so the twins of the other mode stay hidden.
            c->setVisible(!show_env || show_controls);
        }
        envelope->setBounds(env_rules::graph_bounds(first_bounds, show_controls));
        // Clicks pass through the graph component itself but still reach its children.
        envelope->setInterceptsMouseClicks(false, true);
    }
    if (envelope != nullptr)
        envelope->setVisible(show_env);
}
} // namespace nep_tv::Derid
