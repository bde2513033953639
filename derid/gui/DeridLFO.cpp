/*
 * Keeps an LFO section's controls, wave display and step editor in line with its parameters.
 * Parameter callbacks store what changed and call `report`, which turns the change into a command
 * id; `handleCommandMessage` then updates the visible parts on the message thread. Edits go the
 * other way: a dragged bar reaches `slider_updated`, which writes the matching parameter. The wave
 * type decides whether the display or the step editor fills the right side, so changing it needs
 * both a new layout and a new visibility pass. Rate changes skip the commands and feed display and
 * animator directly.
 */
#include "derid/gui/DeridLFO.h"

#include "app/AppState.h"
#include "derid/gui/DeridEnv.h"
#include "derid/gui/DeridEditorPanels.h"
#include "derid/gui/DeridSynthMain.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"

namespace nep_tv::Derid
{
namespace lfo_panel_rules
{
// Step 2 at value 100 gives 1024 + 2050 + 612 = 3686. The clamp keeps the last term within 0 to
// 1024, less than the stride of 1025, so a value can't spill into the next step's ids.
int step_command(int step, int value)
{
    const int v = juce::jlimit(step_min, step_max, value);
    return command_step_base + step * command_step_stride + (v - step_min);
}

// Undoes `step_command`: 3686 less 1024 is 2662, which divides into step 2 and raw 612. The step
// has no upper limit here, so the caller must check it; on false both outputs are left unchanged.
bool decode_step_command(int id, int& step, int& raw)
{
    if (id < command_step_base)
        return false;
    step = (id - command_step_base) / command_step_stride;
    raw = (id - command_step_base) % command_step_stride;
    return true;
}

double free_rate(int value, const juce::StringArray& rate_texts)
{
    return juce::isPositiveAndBelow(value, rate_texts.size()) ? rate_texts[value].getDoubleValue() : 0.0;
}

// The suffix is taken off first, leaving "1/n" or a number of four-beat units. At 1200 tenths, or
// 2 beats a second, "1/8T" lasts 2/3 x 0.5 = 1/3 beat and gives 6 Hz, while "8'" lasts 32 beats
// and gives 0.0625 Hz.
double synced_rate(const juce::String& sync_name, int tempo_tenths)
{
    auto name = sync_name.trim();
    double factor = 1.0;
    if (name.endsWith("."))
    {
        factor = 1.5;
        name = name.dropLastCharacters(1);
    }
    else if (name.endsWith("T"))
    {
        factor = 2.0 / 3.0;
        name = name.dropLastCharacters(1);
    }
    double beats = 0.0;
    if (name.endsWith("'"))
        beats = name.dropLastCharacters(1).getDoubleValue() * 4.0;
    else if (name.startsWith("1/"))
    {
        const double d = name.substring(2).getDoubleValue();
        beats = d > 0.0 ? 4.0 / d : 0.0;
    }
    const double tempo = tempo_tenths / 10.0;
    const double length = factor * beats;
    // An unknown name leaves the length at 0; stopping here avoids dividing by it.
    if (tempo <= 0.0 || length <= 0.0)
        return 0.0;
    return tempo / 60.0 / length;
}

juce::Colour step_shade(juce::Colour c)
{
    return nep_gui::panel_rules::scale_rgb(c, 0.625f);
}

juce::Colour wave_colour(juce::Colour c)
{
    return nep_gui::panel_rules::scale_rgb(c, 2.0f / 3.0f);
}
} // namespace lfo_panel_rules

namespace
{
using namespace lfo_panel_rules;

constexpr int envelopes = 5;
constexpr int triggers = 4;
constexpr int step_wave = nep_gui::lfo_rules::step;
constexpr int rand_wave = nep_gui::lfo_rules::rand;
constexpr float nested_row_max_height = 20.0f;
} // namespace

LFO::LFO(nep_app::AudioApp_Interface* app, SynthMain* page, int inst, nep_midi::MIDIProcessor* midi_proc)
    : UIComponent_AutoSection(app, page, family_prefix, inst, instance_count, family_title, first_section_number,
                              {})
{
    attach_engine(*this, page, midi_proc);
    m_os2 = read_os2(*this, m_page);
    wave_display.setName(wave_display_name);
    auto* params = get_parameters();
    if (params == nullptr)
        return;

    bound_count = set_parameters(*params, m_section_key);
    addChildComponent(step_editor);
    addChildComponent(wave_display);
    // The editor must be ready before the callbacks are installed, because some run at once and
    // can change its bars.
    set_up_step_editor();
    m_values_index = values_slot;
    install_callbacks();
    build_dest_params();
}

LFO::~LFO()
{
    step_editor.listeners.remove(this);
}

void LFO::set_up_step_editor()
{
    auto& bars = step_editor.panel;
    bars.minimum = step_min;
    bars.maximum = step_max;
    bars.value_range = step_raw_range;
    bars.bipolar_centre = 0;
    // Gives the bars their 64 entries; the zeros are placeholders until `update_steps` loads the
    // parameters.
    bars.values.assign((size_t) step_count, 0);
    bars.calc_internal_vals(false);
    bars.repaint();
    step_editor.listeners.add(this);
    bars.highlight_fills_bar = true;
    bars.centre_line = true;
}

// Needs existing parameters, which the constructor checks first. The order matters, since
// callbacks marked to run now use members assigned further down.
void LFO::install_callbacks()
{
    auto* params = get_parameters();
    auto global = [&](const juce::String& name) {
        return params->get_param_(params->get_instance_param_name(name, m_synth_instance));
    };
    // A parameter that isn't found is skipped. With `run_now` the function also runs once with the
    // current value, so the panel starts in the right state.
    auto add = [this](nep_midi::Parameter* p, std::function<void(int)> fn, bool run_now) {
        if (p == nullptr)
            return;
        p->add_value_updated_callback(&callbacks, [fn](int v) {
            fn(v);
            return true;
        });
        if (run_now)
            fn(p->get_current_val());
    };

    bpmsync_param = get_param("/bpmsync");
    // This first run finds `rate_param` still null, so its rate update does nothing; the explicit
    // call further down computes the first rate.
    add(
        bpmsync_param,
        [this](int v) {
            sync = v != 0;
            update_wave_rate();
            report(command_sync);
        },
        true);

    rate_param = get_param("/rate");
    ratesync_param = get_param("/ratesync");
    // Looked up under the synth instance and not under this LFO's prefix, so the LFO panels of one
    // instance follow the same tempo.
    tempo_param = global("/arp/tempo");
    for (auto* p : { rate_param, ratesync_param, tempo_param })
        add(
            p, [this](int) { update_wave_rate(); }, false);

    add(
        get_param("/phase"),
        [this](int v) {
            // Degrees become a fraction of a cycle: 90 gives 0.25.
            wave_display.phase = v / 360.0;
            wave_display.rebuild = true;
            wave_display.repaint();
        },
        true);
    add(
        get_param("/level"),
        [this](int v) {
            wave_display.level = juce::jlimit(0.0f, 1.0f, (float) v / 1024.0f);
            wave_display.rebuild = true;
            wave_display.repaint();
        },
        true);
    add(
        get_param("/smooth"),
        [this](int v) {
            wave_display.smoothing = juce::jlimit(0.0f, 1.0f, (float) v / 127.0f);
            // Smoothing changes the table itself, so it is built again; phase and level only ask
            // for a redraw.
            wave_display.build_table();
            wave_display.rebuild = true;
            wave_display.repaint();
        },
        true);
    update_wave_rate();

    wave_param = get_param("/wave");
    add(
        wave_param,
        [this](int v) {
            // Stored before the report, because the command carries no value and its handlers read
            // these members.
            wave = v;
            step_mode = v == step_wave;
            report(command_wave);
        },
        true);
    numsteps_param = get_param("/numsteps");
    add(
        numsteps_param, [this](int) { report(command_num_steps); }, true);

    // Step values, also those the synth sends, reach the bars as commands.
    for (int n = 0; n < step_count; ++n)
    {
        // Parameter names count from 1 and the array from 0: "/step1" is entry 0.
        auto* p = get_param("/step" + juce::String(n + 1));
        step_params[(size_t) n] = p;
        add(
            p, [this, n](int v) { report(step_command(n, v)); }, false);
    }
    // Has to come last: the step callbacks had no first run, and a refresh set off by "/numsteps"
    // above would have found the array still empty.
    update_steps();
}

// A trigger takes index + 2, and each modulation source is listed twice, with index + 6 and index
// + 11. The third LFO thus uses 4, 8 and 13; with five LFOs the two source ranges, 6 to 10 and 11
// to 15, don't overlap.
void LFO::build_dest_params()
{
    auto* params = get_parameters();
    auto find = [&](const juce::String& name) {
        return params->get_param_(params->get_instance_param_name(name, m_synth_instance));
    };
    std::vector<DestParam> dests;
    for (int e = 1; e <= envelopes; ++e)
        for (int t = 1; t <= triggers; ++t)
            if (auto* p = find("/env" + juce::String(e) + "/trig" + juce::String(t)))
                dests.push_back({ p, m_options.index + 2, true });
    dests.push_back({ nullptr, 0, true });
    for (int n = 1; n <= env_rules::mod_slots; ++n)
        if (auto* p = find("/mod" + juce::String(n) + "/source"))
        {
            dests.push_back({ p, m_options.index + 6, true });
            dests.push_back({ p, m_options.index + 11, true });
        }
    dests.push_back({ nullptr, 0, true });
    // Only the first LFO has filter amounts and only the second has an amp amount; the others end
    // with the null separator.
    if (m_options.index == 0)
        for (int f = 1; f <= env_rules::filters; ++f)
            if (auto* p = find("/filter" + juce::String(f) + "/lfo1amt"))
                dests.push_back({ p, 0, false });
    if (m_options.index == 1)
        if (auto* p = find("/amp/lfo2amt"))
            dests.push_back({ p, 0, false });
    set_dest_params(dests);
}

void LFO::report(int id)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleCommandMessage(id);
    else
        postCommandMessage(id);
}

// The rate stays 0 when the sync or tempo parameter is missing or the sync value has no text. The
// cycle count is set before the tables are built, and the timers are updated once the new rate is
// in place.
void LFO::update_wave_rate()
{
    if (rate_param == nullptr)
        return;
    double rate = 0.0;
    if (!sync)
        rate = free_rate(rate_param->get_current_val(), rate_param->display_names);
    else if (ratesync_param != nullptr && tempo_param != nullptr)
    {
        const int s = ratesync_param->get_current_val();
        if (juce::isPositiveAndBelow(s, ratesync_param->value_texts.size()))
            rate = synced_rate(ratesync_param->value_texts[s], tempo_param->get_current_val());
    }
    rate = juce::jmax(rate, 0.0);
    wave_display.rate = rate;
    wave_display.displayed_cycles = nep_gui::lfo_rules::displayed_cycles(rate);
    if (wave_display.wave == rand_wave)
        wave_display.build_random_table();
    wave_display.build_table();
    wave_display.update_timer();
    wave_display.rebuild = true;
    wave_display.repaint();
    step_animator.rate = rate;
    step_animator.update_timer();
}

void LFO::update_steps()
{
    std::vector<int> raw;
    // Shifts values to start at 0, so -512 becomes 0 and 0 becomes 512. A missing parameter counts
    // as value 0 and shows at the centre.
    for (auto* p : step_params)
        raw.push_back((p != nullptr ? p->get_current_val() : 0) - step_min);
    // Raw values are the editor's reported units.
    step_editor.set_vals(raw, {}, true);
}

void LFO::handleCommandMessage(int id)
{
    switch (id)
    {
    case command_sync:
        set_child_visibility();
        return;
    case command_wave:
        show_wave();
        return;
    case command_num_steps:
        show_num_steps();
        return;
    default:
        break;
    }
    // Ids from 1024 up are step values; what lies between the fixed commands and that base goes to
    // the base class.
    if (id >= command_step_base)
        show_step(id);
    else
        UIComponent_AutoSection::handleCommandMessage(id);
}

void LFO::show_wave()
{
    wave_display.wave = wave;
    if (wave == rand_wave)
        wave_display.build_random_table();
    wave_display.build_table();
    wave_display.update_timer();
    wave_display.rebuild = true;
    wave_display.repaint();
    // The layout gives the right column to the editor or the display according to `step_mode`; the
    // visibility pass then shows the one that was placed.
    resized();
    set_child_visibility();
}

void LFO::show_num_steps()
{
    const int n = numsteps_param != nullptr ? numsteps_param->get_current_val() : 0;
    // A count of 0, or a missing parameter, leaves the bars as they are.
    if (n != 0)
    {
        step_editor.set_num_sliders(n);
        step_animator.step_count = juce::jmax(1, n);
        // The bars beyond the old count show the parameters again.
        update_steps();
    }
    step_editor.show_value_labels = false;
    step_editor.resized();
}

void LFO::show_step(int id)
{
    int step = 0, raw = 0;
    if (!decode_step_command(id, step, raw))
        return;
    // Checked before anything is written: no value past the bars or outside their range.
    if (step < 0 || step >= step_editor.bar_count || raw < 0 || raw > step_raw_range)
        return;
    step_editor.show_bar(step, raw);
}

void LFO::slider_updated(nep_gui::MultiSlider* editor, int index, int value)
{
    if (editor != &step_editor || !juce::isPositiveAndBelow(index, step_count))
        return;
    auto* p = step_params[(size_t) index];
    if (p == nullptr)
        return;
    // The bar reports raw units, so raw 612 is written as value 100; the clamp keeps the result
    // within -512 to 512.
    control_moved(p->index, juce::jlimit(step_min, step_max, value + step_min), false);
}

juce::Component* LFO::control_for(const juce::String& name) const
{
    return control_of(*this, name);
}

// Two independent choices: `sync` picks one of each pair of time controls, `step_mode` picks the
// step controls or the wave display. The animator's flag is set before its timer is updated, so
// the timer follows the new mode.
void LFO::set_child_visibility()
{
    auto show = [this](const juce::String& name, bool visible) {
        if (auto* c = control_for(name))
            c->setVisible(visible);
    };
    for (auto* name : { "/delay", "/fadein", "/rate" })
        show(name, !sync);
    for (auto* name : { "/delaysync", "/fadeinsync", "/ratesync" })
        show(name, sync);
    for (int n = 1; n <= step_count; ++n)
        show("/step" + juce::String(n), step_mode);
    step_editor.setVisible(step_mode);
    step_animator.active = step_mode;
    step_animator.update_timer();
    wave_display.setVisible(!step_mode);
    show("/numsteps", step_mode);
    if (m_os2)
        show("/semilock", step_mode);
}

void LFO::label_colour_changed()
{
    step_editor.panel.bar_colour = m_section_colour;
    step_editor.panel.highlight_colour = step_shade(m_section_colour);
    step_editor.panel.repaint();
    wave_display.colour = wave_colour(m_section_colour);
    wave_display.repaint();
}

void LFO::resized()
{
    const auto body = draw_label();
    if (body.isEmpty())
        return;
    // A missing control becomes an empty item with no share of the space, so its neighbours close
    // up.
    auto item = [this](const char* name, float grow) {
        auto* c = control_for(name);
        return c != nullptr ? juce::FlexItem(*c).withFlex(grow) : juce::FlexItem().withFlex(0.0f);
    };
    // Items refer to nested boxes and don't copy them, so all of these must live until
    // `performLayout` has run.
    juce::FlexBox left, right, params_row, last_row, quantize_row, row;
    left.flexDirection = juce::FlexBox::Direction::column;
    right.flexDirection = juce::FlexBox::Direction::column;

    left.items.add(item("/wave", 1.0f));
    if (step_mode)
        left.items.add(item("/numsteps", 1.0f));
    // The double share makes up for the absent step count row. The shares add up to 4 without the
    // "os_2.0" switch and 5 with it, whichever wave is chosen.
    left.items.add(item("/trigsync", step_mode || m_os2 ? 1.0f : 2.0f));
    if (m_os2)
    {
        if (step_mode)
        {
            quantize_row.items.add(item("/quantize", 1.0f).withMargin({ 0, 2, 0, 0 }));
            quantize_row.items.add(item("/oneshot", 1.0f));
            left.items.add(juce::FlexItem(quantize_row).withFlex(1.0f));
        }
        else
        {
            left.items.add(item("/quantize", 1.0f).withMargin({ 0, 2, 0, 0 }));
            left.items.add(item("/oneshot", 1.0f));
        }
    }
    // Without the switch the one-shot control sits beside the sync switch; with it, that control
    // already has a place above.
    last_row.items.add(item("/bpmsync", 1.0f));
    if (m_os2 && step_mode)
        last_row.items.add(item("/semilock", 1.0f));
    else if (!m_os2)
        last_row.items.add(item("/oneshot", 1.0f));
    left.items.add(juce::FlexItem(last_row)
                       .withFlex(1.0f)
                       .withMaxHeight(nested_row_max_height)
                       .withMargin({ 2, 0, 0, 0 }));

    for (auto* name : { "/delay", "/fadein", "/rate", "/phase", "/smooth", "/level" })
        params_row.items.add(item(name, 1.0f));
    // The step editor gets half the height, the wave display only a quarter: of 160, that is 80
    // against 40.
    right.items.add(juce::FlexItem(params_row).withFlex(step_mode ? 1.0f : 3.0f));
    if (step_mode)
        right.items.add(juce::FlexItem(step_editor).withFlex(1.0f));
    else
        right.items.add(juce::FlexItem(wave_display).withFlex(1.0f));

    row.items.add(juce::FlexItem(left).withFlex(1.0f));
    row.items.add(juce::FlexItem(right).withFlex(4.0f));
    row.performLayout(body.toFloat());

    // The tempo-synced twins take the places of their free-running controls.
    for (auto [twin, plain] : { std::pair{ "/ratesync", "/rate" }, std::pair{ "/delaysync", "/delay" },
                                std::pair{ "/fadeinsync", "/fadein" } })
        if (auto* t = control_for(twin))
            if (auto* p = control_for(plain))
                t->setBounds(p->getBounds());
}
} // namespace nep_tv::Derid
