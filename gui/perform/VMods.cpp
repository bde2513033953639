/*
 * Builds a page with two lines of modulation slots above a row of LFO panels and a row of envelope
 * panels. LFO and slot panels listen to their parameters through follow() and hand new values to
 * the engine object of the same index, which they look up on each call, so without an engine a
 * change is simply dropped. The slots share one destination list held by the page, and the
 * destination parameter's value is a position in it. build() therefore completes that list before
 * it makes the slots, and connects the combos' grids to the page last.
 */
#include "gui/perform/VMods.h"

#include "app/AppState.h"
#include "gui/panels/LabeledControl.h"
#include "gui/perform/VMacros.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"

#include <cmath>
#include <vector>

namespace nep_gui
{
namespace
{
constexpr int panel_gap = 5;
constexpr float editor_share = 0.35f; // of the stage sliders' height, above their knobs
constexpr int envelope_stages = 4;

/** A numbered section: prefix + n and title + " " + n, n = index + 1. */
UIComponent_Section::Options numbered(int index)
{
    UIComponent_Section::Options o;
    o.index = index;
    o.number_base = 1;
    return o;
}

/** Calls `apply` with every new value of `p`, under the panel's owner token. */
void follow(nep_midi::Parameter* p, const nep_midi::Callback_Owner& owner, std::function<void(int)> apply,
            bool run_now)
{
    if (p == nullptr)
        return;
    // `apply` is captured by copy, because the callback outlives this call. The owner token ties
    // the registration to the panel whose `this` the function usually captures.
    p->add_value_updated_callback(&owner, [apply](int v) {
        apply(v);
        return true;
    });
    // The callback reports later updates only. `run_now` adds the value the parameter already has,
    // for targets that must match it from the start.
    if (run_now)
        apply(p->get_current_val());
}

/** The slider inside a section control, or null. */
juce::Slider* slider_of(juce::Component* control)
{
    // Accepts a slider inside a labelled control as well as a bare one. A null control falls
    // through both casts and gives null.
    if (auto* labelled = dynamic_cast<LabelSlider*>(control))
        return &labelled->m_slider;
    return dynamic_cast<juce::Slider*>(control);
}
} // namespace

template <typename Panel> void Modulator_Panels<Panel>::resized()
{
    juce::FlexBox row;
    // Panels share the width equally. The gap is a right margin that the last panel does without,
    // so the row ends flush with the page.
    for (int i = 0; i < panels.size(); ++i)
        row.items.add(juce::FlexItem(*panels[i])
                          .withFlex(1.0f)
                          .withMargin({ 0, i + 1 < panels.size() ? (float) panel_gap : 0.0f, 0, 0 }));
    row.performLayout(getLocalBounds());
}

// The member's body is in this source file, so the two instances used elsewhere have to be
// generated here for the linker to find them.
template class Modulator_Panels<LFO>;
template class Modulator_Panels<Env>;

//==============================================================================================

LFO::LFO(nep_app::AudioApp_Interface* app, LFOs& o, int index, nep_midi::MIDIProcessor* midi_proc)
    : UIComponent_Section(app, "/vlfo", "LFO", 0, numbered(index)), owner(o), m_index(index)
{
    if (midi_proc != nullptr)
        init(get_main_gui(), midi_proc);
    if (auto* params = get_parameters())
        bound_count = set_parameters(*params, m_section_key + "/");
    // Registered without an immediate run, as is the offset below: the engine's LFO keeps its own
    // state until the parameter next reports a value.
    follow(
        get_param("/type"), callbacks,
        [this](int v) {
            if (auto* lfo = model())
                lfo->set_type(v);
        },
        false);
    follow(
        get_param("/offset"), callbacks,
        [this](int v) {
            if (auto* lfo = model())
                lfo->offset = v;
        },
        false);
    // "/delay" is bound and has no effect on the model.
}

LFO::~LFO() = default;

nep_midi::LFO* LFO::model()
{
    auto* engine = get_midi_proc();
    return engine != nullptr ? engine->get_lfo(m_index) : nullptr;
}

void LFO::resized()
{
    simple_layout(juce::FlexBox::Direction::column, { { -1.0f, -1.0f }, { 1.0f }, { 1.0f }, { 1.0f } }, {},
                  {}, {}, {});
}

//==============================================================================================

Env::Env(nep_app::AudioApp_Interface* app, Envs& o, int index, nep_midi::MIDIProcessor* midi_proc)
    : UIComponent_Section(app, "/venv", "Env", 0, numbered(index)), owner(o), m_index(index)
{
    if (midi_proc != nullptr)
        init(get_main_gui(), midi_proc);
    auto* params = get_parameters();
    // Without parameters no envelope is made, which is why resized() tests the pointer each time.
    if (params == nullptr)
        return;
    bound_count = set_parameters(*params, m_section_key + "/");
    m_is_envelope = true;
    envelope = std::make_unique<Envelope>(*params);
    // Added as a hidden child; resized() shows it according to the "show_env" setting.
    addChildComponent(*envelope);
    envelope->set_type(EnvelopeDisplay::Type::ADSR, m_section_key);
}

Env::~Env() = default;

juce::Colour Env::section_colour()
{
    auto* state = get_app_state();
    if (state == nullptr)
        return juce::Colours::white;
    return panel_rules::palette_entry(state->get_colours().list, owner.colour_index);
}

void Env::resized()
{
    const auto colour = section_colour();
    set_label_colour(colour);
    if (envelope != nullptr)
    {
        envelope->display.outline_colour = colour;
        envelope->display.repaint();
    }

    // Has to run before the geometry below, which starts from the slider bounds that this layout
    // has just set. It also restores their full height when the envelope is switched off.
    simple_layout(juce::FlexBox::Direction::column,
                  { { 1.0f }, { 1.0f }, { 1.0f }, { 1.0f }, { -1.0f, -1.0f } }, {}, {}, {}, {});

    auto* state = get_app_state();
    const bool show_env = state != nullptr && state->get_setting_bool("show_env", false);
    if (envelope != nullptr)
        envelope->setVisible(show_env);

    auto* first_control = m_section_controls[0];
    auto* first = slider_of(first_control);
    if (first == nullptr || envelope == nullptr)
        return;
    // A copy, taken before the loop shortens this slider. The envelope's own bounds are worked out
    // from the original height at the end.
    const auto b = first->getBounds();
    // The upper 35 % of the slider's area goes to the envelope and the rest to the knob, both cut
    // to whole pixels. A slider at y 0 with a height of 110 gives a top of 38 (from 38.5) and a
    // knob height of 71 (from 71.5).
    const int top = (int) std::trunc((float) b.getY() + editor_share * (float) b.getHeight());
    const int height = juce::jmax(0, (int) std::trunc((1.0f - editor_share) * (float) b.getHeight()));
    for (int i = 0; i < envelope_stages; ++i)
    {
        auto* slider = slider_of(m_section_controls[i]);
        if (slider == nullptr)
            continue;
        if (show_env)
        {
            // Only the vertical extent changes; x and width stay as laid out, so each knob remains
            // under its part of the envelope.
            slider->setBounds(slider->getX(), top, slider->getWidth(), height);
            slider->setSliderStyle(juce::Slider::RotaryVerticalDrag);
        }
        else
            slider->setSliderStyle(juce::Slider::LinearVertical);
    }
    // The slider's bounds are relative to its labelled control, while the envelope is a child of
    // the panel, so the control's position is added. The width spans four sliders of the first
    // one's width.
    const auto at = first_control->getPosition() + b.getPosition();
    envelope->setBounds(at.x, at.y, envelope_stages * b.getWidth(),
                        (int) std::trunc(editor_share * (float) b.getHeight()));
}

//==============================================================================================

namespace
{
UIComponent_Section::Options row_options(int index)
{
    auto o = numbered(index);
    o.number_in_prefix = false; // the rows' paths carry a letter
    return o;
}

// Rows are told apart by letter, not by number: index 2 gives "/vmodc".
juce::String row_prefix(int index)
{
    return "/vmod" + juce::String::charToString((juce::juce_wchar)('a' + index));
}
} // namespace

VMod::VMod(nep_app::AudioApp_Interface* app, VMods& o, int index, const juce::StringArray& names,
           nep_midi::MIDIProcessor* midi_proc)
    : UIComponent_Section(app, row_prefix(index), "V-Mod", section_number, row_options(index)), owner(o),
      destinations(o.destinations), m_index(index)
{
    if (midi_proc != nullptr)
        init(get_main_gui(), midi_proc);
    if (auto* params = get_parameters())
        bound_count = set_parameters(*params, m_section_key + "/");
    auto* dest = get_param("/dest");
    if (auto* combo = dynamic_cast<LabelMultiCombo*>(control_for("/dest")))
        combo->m_combo.init(destination_columns, destination_rows, names, SelectionComponent::Options{});
    if (dest != nullptr)
    {
        // Positions 1..N name parameters, 0 is "None".
        dest->min = 0;
        // The highest position is one less than the number of names, as "None" takes position 0:
        // 201 names give 0 to 200. An empty list gives 0 instead of -1. The range is in place
        // before the destination's value is followed below.
        dest->max = juce::jmax(0, names.size() - 1);
        dest->scale = 1.0;
        dest->keep_range = true;
        dest->show_value_box = true;
    }

    auto set_source = [this](int v) {
        if (auto* slot = model())
            slot->set_source(0, { v, -1 });
    };
    // Both sources drive the slot's one source: the later call wins.
    follow(get_param("/source1"), callbacks, set_source, true);
    // Registered second and run at once, so after construction the slot has the value of
    // "/source2".
    follow(get_param("/source2"), callbacks, set_source, true);
    follow(
        dest, callbacks,
        [this](int v) {
            // The handler enables and disables components, which JUCE allows only on the message
            // thread. A value that arrives there is handled at once; from another thread it is
            // posted and reaches the same handler later.
            if (juce::MessageManager::existsAndIsCurrentThread())
                handleCommandMessage(v);
            else
                postCommandMessage(v);
        },
        true);
    follow(
        get_param("/depth"), callbacks,
        [this](int v) {
            if (auto* slot = model())
                slot->depth = v;
        },
        true);
    follow(
        get_param("/bypass"), callbacks,
        [this](int v) {
            // Only the value 1 switches the slot off; any other value leaves it on.
            if (auto* slot = model())
                slot->off = v == 1;
        },
        true);
}

VMod::~VMod() = default;

nep_midi::VMod* VMod::model()
{
    auto* engine = get_midi_proc();
    return engine != nullptr ? engine->get_vmod(m_index) : nullptr;
}

juce::Component* VMod::control_for(const juce::String& suffix) const
{
    const auto* p = get_param(suffix);
    // The same index leads from m_params to the control. The const_cast is needed only because the
    // array stores non-const pointers; the parameter is not changed.
    const int i = p != nullptr ? m_params.indexOf(const_cast<nep_midi::Parameter*>(p)) : -1;
    return i >= 0 ? m_section_controls[i] : nullptr;
}

void VMod::handleCommandMessage(int sel)
{
    // With "None" these have no effect to control, so they are disabled. This comes before the
    // comparison below, so the state is also right when the position is repeated.
    for (auto* suffix : { "/source1", "/source2", "/depth" })
        if (auto* c = control_for(suffix))
            c->setEnabled(sel != 0);
    if (sel == current_destination)
        return;
    if (auto* slot = model())
    {
        // Position 0 clears the slot's destination. A position outside the list, or one with a
        // null entry, leaves the slot as it was.
        if (sel == 0)
            slot->destination = nullptr;
        else if (auto* p = juce::isPositiveAndBelow(sel, destinations.size()) ? destinations[sel] : nullptr)
        {
            slot->destination = p;
            // The range is taken over at the moment of selection, together with the destination it
            // belongs to; selecting the same position again does not read it anew.
            slot->destination_min = p->min;
            slot->destination_max = p->max;
        }
    }
    // Remembered even without a model, so the comparison above works on positions and not on the
    // engine's state.
    current_destination = sel;
}

void VMod::resized()
{
    simple_layout(juce::FlexBox::Direction::column, { { -1.0f, -1.0f, -1.0f }, { 4.0f, 1.0f } }, {}, {}, {},
                  {});
}

//==============================================================================================

VMods::VMods(nep_app::AudioApp_Interface* app, int colour, nep_midi::MIDIProcessor* midi_proc)
    : UIComponent_Base(app, "VMods"), lfos(app), envs(app), colour_index(colour), midi(midi_proc)
{
    setName("VMods");
    lfos.colour_index = envs.colour_index = colour;
}

VMods::~VMods()
{
    // The rows first: they refer to the destination list.
    rows.clear();
}

void VMods::build(const nep_midi::Parameters* params)
{
    // A second call would append to the destination list and shift what the stored positions mean,
    // so the page is built only once.
    if (!rows.isEmpty())
        return;
    for (int i = 0; i < nep_midi::MIDIProcessor::num_vmod_sources; ++i)
        lfos.addAndMakeVisible(lfos.panels.add(new LFO(m_app, lfos, i, midi)));
    for (int i = 0; i < nep_midi::MIDIProcessor::num_vmod_sources; ++i)
        envs.addAndMakeVisible(envs.panels.add(new Env(m_app, envs, i, midi)));

    destination_names.add("None");
    destinations.add(nullptr);
    if (params != nullptr)
        for (int i = 0; i < params->get_num_params(); ++i)
            if (auto* p = params->get_param(i))
            {
                // Names and pointers are added in pairs to keep their positions equal. Here
                // brackets are off and line breaks are dropped, so "Osc\nMix" becomes "OscMix".
                destination_names.add(vmacro_rules::destination_name(*p, false, true));
                destinations.add(p);
            }
    addAndMakeVisible(lfos);
    addAndMakeVisible(envs);
    // The rows come after the list because each constructor fills its combo from the names and
    // derives the destination's range from their number.
    for (int i = 0; i < nep_midi::MIDIProcessor::num_vmods; ++i)
        addAndMakeVisible(rows.add(new VMod(m_app, *this, i, destination_names, midi)));

    // The combos' grids open over the whole page: a row is too small for the 4 x 10 grid.
    std::vector<UIComponent_Section*> sections(rows.begin(), rows.end());
    sections.insert(sections.end(), lfos.panels.begin(), lfos.panels.end());
    sections.insert(sections.end(), envs.panels.begin(), envs.panels.end());
    for (auto* section : sections)
        for (auto* control : section->m_section_controls)
            if (auto* combo = dynamic_cast<LabelMultiCombo*>(control))
            {
                // The section stays the combo's owner although its grid becomes a child of the
                // page. addChildComponent() leaves the grid's visibility alone, so it is not shown
                // by being added.
                combo->m_combo.owner = section;
                combo->m_combo.grid_host = this;
                addChildComponent(combo->m_combo.get_grid());
            }
}

void VMods::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void VMods::resized()
{
    juce::FlexBox column, lines[2];
    column.flexDirection = juce::FlexBox::Direction::column;
    // The slots are split into two equal lines; the integer division relies on an even number of
    // them.
    constexpr int per_line = nep_midi::MIDIProcessor::num_vmods / 2;
    for (int r = 0; r < 2; ++r)
    {
        for (int c = 0; c < per_line; ++c)
            if (auto* row = rows[r * per_line + c])
                lines[r].items.add(juce::FlexItem(*row).withFlex(1.0f).withMargin(
                    { 0, c + 1 < per_line ? (float) panel_gap : 0.0f, r == 0 ? (float) panel_gap : 0.0f,
                      0 }));
        column.items.add(juce::FlexItem(lines[r]).withFlex(1.0f));
    }
    // The shares add up to 3.5 (1 + 1 + 0.75 + 0.75): a page 700 pixels high gives 200 to each
    // line of slots and 150 each to the LFOs and the envelopes.
    column.items.add(juce::FlexItem(lfos).withFlex(0.75f));
    column.items.add(juce::FlexItem(envs).withFlex(0.75f));
    column.performLayout(getLocalBounds());
}

bool VMods::is_component_dirty(bool) const
{
    // Rows, LFOs and envelopes are separate sections with their own dirty state, so all three
    // groups are asked until one reports a change.
    for (auto* row : rows)
        if (row->is_dirty(true))
            return true;
    for (auto* p : lfos.panels)
        if (p->is_dirty(true))
            return true;
    for (auto* p : envs.panels)
        if (p->is_dirty(true))
            return true;
    return false;
}
} // namespace nep_gui
