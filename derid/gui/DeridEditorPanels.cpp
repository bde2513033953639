/*
 * Builds the self-arranging panels of the synth editor and keeps their look in step with their
 * parameters. Once a panel's parameters are bound, `attach` looks them up and registers callbacks
 * through `watch`, which also runs each callback once straight away. Callbacks for a mode, a type
 * or a switch show, hide or relabel controls, and where the geometry depends on the value they end
 * in `resized`, which asks a layout function for rectangles and applies them. Controls are found
 * through their parameters, because parameter i and control i of a section belong together. The
 * two factories at the end pick the panel class for a page.
 */
#include "derid/gui/DeridEditorPanels.h"

#include "app/AppState.h"
#include "derid/DeridParameters.h"
#include "gui/panels/LabeledControl.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"

namespace nep_tv::Derid
{
using namespace panel_tables;

namespace
{
/** Appends `fn` to the parameter's callbacks under `owner` and calls it with the current value. */
void watch(nep_gui::UIComponent_Section& s, nep_midi::Callback_Owner& owner, const juce::String& name,
           std::function<void(int)> fn)
{
    // A section without this parameter is skipped silently, so no callback is registered and `fn`
    // never runs.
    auto* p = s.get_param(name);
    if (p == nullptr)
        return;
    p->add_value_updated_callback(&owner, [fn](int v) {
        fn(v);
        return true;
    });
    // Sets the panel up for the current value without waiting for an update. `fn` therefore runs
    // inside `attach`, and whatever it reads must be assigned before `watch` is called.
    fn(p->get_current_val());
}

// A name without a control is ignored, so callers can list controls that a variant of the section
// lacks.
void show(const nep_gui::UIComponent_Section& s, const juce::String& name, bool visible)
{
    if (auto* c = control_of(s, name))
        c->setVisible(visible);
}

// A layout map mixes two kinds of key: parameter names, which start with "/", and plain keys such
// as "wave" or "scan0" for the displays. Only the first kind is placed here; the caller places the
// displays itself.
void place(const nep_gui::UIComponent_Section& s, const Named_Bounds& bounds)
{
    for (const auto& [name, r] : bounds)
        if (name.startsWith("/"))
            if (auto* c = control_of(s, name))
                c->setBounds(r);
}

/** The current value, else the default, else 0. */
int value_or_default(const nep_midi::Parameter* p)
{
    if (p == nullptr)
        return 0;
    // The unset marker must not reach the comparisons of the callers. With `val` unset and a
    // default of 1 the result is 1; with both unset it is 0.
    if (p->val != nep_midi::unset_value)
        return p->val;
    return p->def_val != nep_midi::unset_value ? p->def_val : 0;
}
} // namespace

juce::Component* control_of(const nep_gui::UIComponent_Section& s, const juce::String& name)
{
    auto* p = s.get_param(name);
    if (p == nullptr)
        return nullptr;
    // Parameters and controls run in parallel, so a parameter's index is also its control's index.
    // A parameter that is not in the list gives -1, which `control_at` turns into null.
    return control_at(s, s.m_params.indexOf(p));
}

juce::Component* control_at(const nep_gui::UIComponent_Section& s, int index)
{
    return index >= 0 && index < s.m_section_controls.size() ? s.m_section_controls[index] : nullptr;
}

//==============================================================================================

WaveDisplay::WaveDisplay()
{
    setName("Wave");
    // The display is only a picture, so clicks pass through it to whatever lies beneath.
    setInterceptsMouseClicks(false, false);
    set_wave(0);
}

// Fetches the points once per change; painting then works from `m_samples` alone.
void WaveDisplay::set_wave(int wave)
{
    m_samples = wave_points(wave);
    m_wave = wave;
    repaint();
}

juce::Path WaveDisplay::make_path(float w, float h) const
{
    juce::Path path;
    const auto n = m_samples.size();
    if (n == 0)
        return path;
    for (size_t i = 0; i < n; ++i)
    {
        // Quantising happens while drawing and leaves `m_samples` untouched, so a new bit depth
        // needs only a repaint. -1 means full resolution.
        const float v = m_bits != -1 ? quantise(m_samples[i], m_bits) : m_samples[i];
        // Spreads the points over the full width: with 5 points and a width of 100, point 1 lies
        // at 25 and point 4 at 100. A single point goes to 0, which avoids dividing by zero.
        const float x = n > 1 ? (float) i / (float) (n - 1) * w : 0.0f;
        // Component y grows downwards, so the sample is subtracted from the middle: at height 40 a
        // value of 1 gives 0, 0 gives 20 and -0.5 gives 30.
        const float y = h / 2 - v * h / 2;
        if (i == 0)
            path.startNewSubPath(x, y);
        else
            path.lineTo(x, y);
    }
    return path;
}

void WaveDisplay::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::transparentBlack);
    if (m_samples.empty())
        return;
    g.setColour(m_colour);
    g.strokePath(make_path((float) getWidth(), (float) getHeight()),
                 juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================================

Osc::Osc(nep_app::AudioApp_Interface* app, SynthMain* page, int instance)
    : UIComponent_AutoSection(app, page, "/osc", instance, 3, "Osc", 0, {}), m_osc(instance)
{
}

Osc::~Osc() = default;

void Osc::attach()
{
    m_values_index = 0; // one value-set store for all three
    juce::Component::SafePointer<Osc> safe(this);
    // Only oscillators 0 and 1 have a wave-scan mode. On the third, `m_mode_param` stays null and
    // `is_wavescan` answers false.
    if (m_osc < 2)
    {
        // Has to come before `watch`, which runs `mode_changed` at once; that ends in `resized`,
        // where `is_wavescan` reads this pointer.
        m_mode_param = get_param("/mode");
        watch(*this, callbacks, "/mode", [this](int v) { mode_changed(v); });
    }
    watch(*this, callbacks, "/type", [this](int v) { type_changed(v); });
    if (get_param("/bitredux") != nullptr)
        watch(*this, callbacks, "/bitredux", [this](int v) { bits_changed(v); });
    for (int k = 0; k < 8; ++k)
    {
        addAndMakeVisible(m_scan_displays[(size_t) k]);
        // Parameter names count from 1 and displays from 0, so "/wave1" feeds display 0. `k` is
        // captured by value because the callback outlives the loop.
        if (m_osc < 2)
            watch(*this, callbacks, "/wave" + juce::String(k + 1),
                  [this, k](int v) { m_scan_displays[(size_t) k].set_wave(v); });
    }
    addAndMakeVisible(m_wave_display);
    // The third oscillator has no mode callback that could hide the scan displays, so they are
    // hidden once here.
    if (m_osc == 2)
        for (auto& d : m_scan_displays)
            d.setVisible(false);
}

// Reads the parameter itself, while `mode_changed` works with the value handed to it. Layout and
// visibility agree only if the parameter already holds the new value when its callbacks run.
bool Osc::is_wavescan() const
{
    return m_osc < 2 && value_or_default(m_mode_param) == 1;
}

void Osc::mode_changed(int v)
{
    if (m_osc >= 2)
        return;
    const bool scan = v == 1;
    show(*this, "/type", !scan);
    show(*this, "/wavescan", scan);
    // Names count from 1 and displays from 0: n = 3 switches "/wave3", "/wave3solo" and
    // `m_scan_displays[2]`.
    for (int n = 1; n <= 8; ++n)
    {
        show(*this, "/wave" + juce::String(n), scan);
        show(*this, "/wave" + juce::String(n) + "solo", scan);
        m_scan_displays[(size_t) n - 1].setVisible(scan);
    }
    m_wave_display.setVisible(!scan);
    // The two modes use different rectangles, so changing visibility alone would leave controls at
    // the places of the other mode.
    resized();
}

void Osc::type_changed(int v)
{
    m_wave_display.set_wave(v);
}

void Osc::bits_changed(int v)
{
    const int bits = bit_depth(v); // full resolution outside the table
    m_wave_display.m_bits = bits;
    m_wave_display.repaint();
    for (auto& d : m_scan_displays)
    {
        d.m_bits = bits;
        d.repaint();
    }
}

// The displays hold their own copy of the colour, so it has to be handed to them again whenever
// the look changes. White remains when there is no application state or its list has fewer than
// two colours.
void Osc::lookAndFeelChanged()
{
    UIComponent_AutoSection::lookAndFeelChanged();
    auto colour = juce::Colours::white;
    if (auto* state = nep_app::AppState::m_p_instance)
    {
        const auto& list = state->get_colours().list;
        if (list.size() > 1)
            colour = list[1]; // part 0 + 1
    }
    m_wave_display.m_colour = colour;
    m_wave_display.repaint();
    for (auto& d : m_scan_displays)
    {
        d.m_colour = colour;
        d.repaint();
    }
}

void Osc::resized()
{
    const auto body = draw_label();
    // `attach` can lead here before the panel has a size; with no room left there is nothing to
    // lay out.
    if (body.isEmpty())
        return;
    const bool scan = is_wavescan();
    const auto bounds = osc_layout(body, m_osc, scan, m_os2);
    place(*this, bounds);
    if (!scan)
    {
        m_wave_display.setVisible(true);
        // `at` needs the key to exist, so `osc_layout` must supply "wave" outside scan mode and
        // "scan0" to "scan7" within it.
        m_wave_display.setBounds(bounds.at("wave"));
    }
    else
        for (int k = 0; k < 8; ++k)
            m_scan_displays[(size_t) k].setBounds(bounds.at("scan" + juce::String(k)));
}

//==============================================================================================

Mutator::Mutator(nep_app::AudioApp_Interface* app, SynthMain* page, int instance)
    : UIComponent_AutoSection(app, page, "/mutant", instance, 4, "Mutant", 15, {})
{
}

Mutator::~Mutator() = default;

void Mutator::attach()
{
    m_values_index = 15;
    // Set before `watch`, because the first `mode_changed` already reaches `layout_mode` through
    // `resized`.
    m_mode_param = get_param("/mode");
    watch(*this, callbacks, "/mode", [this](int v) { mode_changed(v); });
}

// Visibility follows the value passed in, whereas the rectangles follow `layout_mode`, which puts
// the default in place of an unset value.
void Mutator::mode_changed(int v)
{
    const auto s = mutant_shown(v);
    show(*this, "/source1", s.source1);
    show(*this, "/source2", s.source2);
    show(*this, "/ratio", s.ratio);
    show(*this, "/feedback", s.feedback);
    show(*this, "/window", s.window);
    for (int i = 1; i <= 8; ++i)
        show(*this, "/warp" + juce::String(i), s.warps);
    resized();
}

int Mutator::layout_mode() const
{
    return value_or_default(m_mode_param);
}

void Mutator::resized()
{
    const auto body = draw_label();
    if (body.isEmpty())
        return;
    place(*this, mutant_layout(body, getWidth(), layout_mode()));
}

//==============================================================================================

Filter::Filter(nep_app::AudioApp_Interface* app, SynthMain* page, int instance)
    : UIComponent_AutoSection(app, page, "/filter", instance, 2, "Filter", 3, {}), m_filter(instance)
{
}

Filter::~Filter() = default;

void Filter::attach()
{
    // Only the first filter changes with its type. The others keep a null `m_type_param` and use
    // the fixed lines in `resized`.
    if (m_filter != 0)
        return;
    m_type_param = get_param("/type");
    watch(*this, callbacks, "/type", [this](int v) { type_changed(v); });
}

void Filter::type_changed(int v)
{
    // The number of the vowel type depends on `m_os2`, so it is looked up for each comparison
    // instead of being a constant.
    const bool vowel = v == vowel_type(m_os2);
    show(*this, "/control", vowel);
    show(*this, "/vowels", vowel);
    resized();
}

bool Filter::is_vowel() const
{
    // Without the null test a missing parameter would count as 0 and could match the vowel type's
    // number.
    return m_type_param != nullptr && value_or_default(m_type_param) == vowel_type(m_os2);
}

void Filter::resized()
{
    if (m_filter != 0)
    {
        simple_layout(juce::FlexBox::Direction::column, { { 1, 1 }, { 1 }, { 1 }, { 1, 1 }, { 1, 1 } }, {},
                      {}, {}, {});
        return;
    }
    const auto body = draw_label();
    if (body.isEmpty())
        return;
    place(*this, filter1_layout(body, is_vowel()));
}

//==============================================================================================

void Line_Panel::resized()
{
    // The subclasses supply only direction and lines; one that needs more, such as `Delay`,
    // overrides this and calls it first.
    simple_layout(direction(), lines(), {}, {}, {}, {});
}

std::vector<std::vector<float>> Arp::lines() const
{
    // Two lines of four entries are followed by single-entry lines: 4 + 4 + 7 = 15 entries, or 16
    // with `m_os2`.
    std::vector<std::vector<float>> l{ { 1, 1, 1, 1 }, { -1, -1, -1, -1 } };
    for (int i = 0; i < (m_os2 ? 8 : 7); ++i)
        l.push_back({ 1 });
    return l;
}

void Delay::resized()
{
    Line_Panel::resized();
    // Must follow the base layout, which gives "/time" the bounds copied here.
    if (auto* synced = control_of(*this, "/timesync"))
        if (auto* time = control_of(*this, "/time"))
            synced->setBounds(time->getBounds());
}

//==============================================================================================

Voice::~Voice() = default;

void Voice::attach()
{
    // This first call already runs `resized` while `m_vib_bpm` still has its initial false; the
    // second `watch` then brings in the real value.
    watch(*this, callbacks, "/glide", [this](int v) {
        m_glide = v != 0;
        resized();
    });
    watch(*this, callbacks, "/vibbpm", [this](int v) {
        m_vib_bpm = v != 0;
        resized();
    });
}

void Voice::resized()
{
    const auto body = draw_label();
    if (!body.isEmpty())
        place(*this, voice_layout(body, m_os2, m_glide));
    // Visibility is set even when the body is empty, so a switch takes effect before the panel has
    // a size. One of the two vibrato controls is shown and the other hidden, as they stand for the
    // same setting with and without BPM sync.
    show(*this, "/vibrate", !m_vib_bpm);
    show(*this, "/vibratesync", m_vib_bpm);
    for (auto* n : { "/glidelegato", "/glidetime", "/glidecurve" })
        show(*this, n, m_glide);
}

//==============================================================================================

void Mixer::resized()
{
    const auto body = draw_label();
    if (body.isEmpty())
        return;
    const auto bounds = mixer_layout(body);
    // Rectangle i belongs to control i. The loop starts at 1, so rectangle 0 is not applied to
    // control 0.
    for (int i = 1; i < (int) bounds.size(); ++i)
        if (auto* c = control_at(*this, i))
            c->setBounds(bounds[(size_t) i]);
}

//==============================================================================================

PreFX::PreFX(nep_app::AudioApp_Interface* app, SynthMain* page, const juce::String& prefix,
             const juce::String& title, int section, const Options& options, bool pre)
    : UIComponent_Section(app, page, prefix, title, section, options), m_pre(pre)
{
}

PreFX::~PreFX() = default;

void PreFX::attach()
{
    watch(*this, callbacks, "/type", [this](int v) { type_changed(v); });
}

// Controls are addressed by index: 0 is the type, 1 the preset selector, 2 to 6 the five generic
// sliders and 8 the sidechain control. A change in the section's parameter order has to be
// followed here, in `control_changed` and in `resized`.
void PreFX::type_changed(int v)
{
    m_type = v;
    const auto shown = fx_shown(v);
    if (auto* c = control_at(*this, 1))
        c->setVisible(shown.preset);
    for (int i = 2; i <= 6; ++i)
        if (auto* c = control_at(*this, i))
            c->setVisible(shown.generic);
    if (auto* c = control_at(*this, 8))
        c->setVisible(shown.sidechain);

    if (auto* preset = dynamic_cast<nep_gui::LabelMultiCombo*>(control_at(*this, 1)))
    {
        const auto names = fx_preset_names(v);
        auto& combo = preset->m_combo;
        combo.set_items(names, false, names.isEmpty() ? juce::String() : names[0]);
        // A patch brings its preset with its type, and a type the user chose has its first
        // (`control_changed`): either way the selector shows what the parameter holds.
        show_preset();
    }

    // Comes before the slider loop because `describe` reads display mode, limits and centre from
    // the parameters; whatever the model sets for this type must be in place by then.
    if (auto* model = dynamic_cast<Parameters*>(get_parameters()))
        model->set_pre_post_fx_params(v, m_pre, true, m_options.instance);
    const auto names = Parameters::get_fx_param_names(v);
    // Name i - 1 goes to control 1 + i: for i = 3, `names[2]` labels control 4. A type with fewer
    // than five names leaves the remaining labels blank.
    for (int i = 1; i <= 5; ++i)
    {
        auto* slider = dynamic_cast<nep_gui::LabelSlider*>(control_at(*this, 1 + i));
        if (slider == nullptr)
            continue;
        const auto name = i - 1 < names.size() ? names[i - 1] : juce::String();
        slider->m_label.setText(name, juce::dontSendNotification);
        describe(slider->m_slider, 1 + i < m_params.size() ? m_params[1 + i] : nullptr, name, v);
    }
}

bool PreFX::control_changed(int index, int value)
{
    // The base class handles the change first, and its answer is returned whatever happens to the
    // preset afterwards.
    const bool changed = UIComponent_Section::control_changed(index, value);
    auto* type = m_params.size() > 1 ? m_params[0] : nullptr;
    auto* preset = m_params.size() > 1 ? m_params[1] : nullptr;
    // Changes to other controls end here; otherwise choosing a preset would reset it at once.
    if (type == nullptr || preset == nullptr || param_at(index) != type)
        return changed;
    // With preset 5 held, a new type moves it to 0; if it is already 0, no move is made.
    if (preset->get_current_val() != 0)
        control_moved(preset->index, 0, false);
    // `type_changed` may have refreshed the selector while the old preset was still held, so it is
    // shown again after the reset.
    show_preset();
    return changed;
}

void PreFX::show_preset()
{
    auto* preset = m_params.size() > 1 ? m_params[1] : nullptr;
    if (auto* params = get_parameters(); params != nullptr && preset != nullptr)
        params->update_ui(preset, preset->get_current_val());
}

// The same slider is described anew for each effect type, so this must also undo what the previous
// type left behind. `p` may be null; the name, value names, combo and range are set even then.
void PreFX::describe(nep_gui::MySlider& s, nep_midi::Parameter* p, const juce::String& name, int type)
{
    if (auto* label = s.get_label())
        label->setText(name, juce::dontSendNotification);
    s.setName(name);
    if (p != nullptr)
    {
        s.display_kind = p->display_mode;
        s.display_min = p->display_a;
        s.display_max = p->display_b;
    }
    const auto spec = fx_control(type, name);
    s.value_names = fx_list(spec.list);
    if (p != nullptr)
    {
        p->set_map({}, {}, true); // the MIDI range still applies
        if (spec.suffix.isNotEmpty())
            p->update_suffix(spec.suffix, false);
    }
    // A parameter with a selector is chosen from a combo, and the selector's names replace the
    // list taken from `spec.list` above.
    if (!spec.selector.isEmpty())
    {
        s.set_has_combo(this, spec.selector, {}, true, -1, -1, -1);
        s.value_names = spec.selector;
    }
    else if (s.has_combo)
    {
        // The previous type gave this slider a combo. Dropping the flag also steers the mouse and
        // text-box choices below, so it has to happen before them.
        s.has_combo = false;
        if (auto* combo = s.get_combo())
        {
            combo->setSelectedItemIndex(-1, juce::dontSendNotification);
            combo->clear(juce::dontSendNotification);
            combo->setVisible(false);
        }
        s.combo_item_names.clear();
        s.resized();
    }
    // With a combo the slider itself ignores clicks, while its child components still receive
    // them.
    s.setInterceptsMouseClicks(!s.has_combo, true);
    if (s.has_combo)
        s.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    else if (p != nullptr)
        if (auto* model = get_parameters())
            model->update_text_box(*p);
    // Keeps the range from being empty: a minimum and maximum of 0 become 0 to 1. The step of 1
    // allows whole numbers only.
    s.setRange(spec.min, spec.max > spec.min ? spec.max : spec.min + 1, 1.0);
    // A centre of -1 means that the parameter has none, so the bar is not drawn from a centre.
    if (p != nullptr)
        s.centred_bar = p->centre != -1;
    s.repaint();
}

void PreFX::resized()
{
    simple_layout(juce::FlexBox::Direction::column, { { -1, 1 }, { -1, 1 }, { 1, 1 }, { 1, 1 } }, {},
                  fx_index_map(), {}, {});
    // The sidechain control borrows the preset selector's place, so this must follow
    // `simple_layout`. The two would overlap if `fx_shown` ever showed both for one type.
    if (auto* side = control_at(*this, 8))
        if (auto* preset = control_at(*this, 1))
            side->setBounds(preset->getBounds());
}

//==============================================================================================

std::unique_ptr<UIComponent_AutoSection>
make_instance_panel(nep_app::AudioApp_Interface* app, SynthMain* page, synth_page::Family f, int instance)
{
    // The caller owns the result. These panels have no callbacks until `attach` is called; a new
    // class needs its own case here, or its family gets null.
    switch (f)
    {
    case synth_page::Family::osc:
        return std::make_unique<Osc>(app, page, instance);
    case synth_page::Family::filter:
        return std::make_unique<Filter>(app, page, instance);
    case synth_page::Family::mutant:
        return std::make_unique<Mutator>(app, page, instance);
    default:
        return nullptr;
    }
}

std::unique_ptr<UIComponent_Section> make_own_panel(nep_app::AudioApp_Interface* app, SynthMain* page,
                                                    synth_page::Panel p, const juce::String& prefix,
                                                    const juce::String& title, int section,
                                                    const nep_gui::UIComponent_Section::Options& o)
{
    using P = synth_page::Panel;
    switch (p)
    {
    case P::pre_fx:
    case P::post_fx:
        // Both slots share one class. The comparison gives the `pre` flag, true for `pre_fx` and
        // false for `post_fx`, which `type_changed` passes on to the model.
        return std::make_unique<PreFX>(app, page, prefix, title, section, o, p == P::pre_fx);
    case P::delay:
        return std::make_unique<Delay>(app, page, prefix, title, section, o);
    case P::reverb:
        return std::make_unique<Reverb>(app, page, prefix, title, section, o);
    case P::mixer:
        return std::make_unique<Mixer>(app, page, prefix, title, section, o);
    case P::voice:
        return std::make_unique<Voice>(app, page, prefix, title, section, o);
    case P::arp:
        return std::make_unique<Arp>(app, page, prefix, title, section, o);
    case P::amp:
        return std::make_unique<Amp>(app, page, prefix, title, section, o);
    case P::ribbon:
        return std::make_unique<Ribbon>(app, page, prefix, title, section, o);
    case P::system:
        return std::make_unique<System>(app, page, prefix, title, section, o);
    case P::ring_noise:
        return std::make_unique<RingNoise>(app, page, prefix, title, section, o);
    default:
        return nullptr;
    }
}
} // namespace nep_tv::Derid
