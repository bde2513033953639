/*
 * Builds the synth page's panels, keeps them by Panel value, and carries out what the synth_page
 * rules decide. The constructor makes the instance panels, then the page's own, then the strips,
 * and compares the number of parameters bound with the catalogue. After that a header press or a
 * show call changes `state` and collects a Page_Effects, and apply then lays out, sets visibility
 * and updates the section headers. `panels` holds plain pointers for lookup, while `owned` keeps
 * the objects alive, so both must be filled together.
 */
#include "derid/gui/DeridSynthMain.h"

#include "derid/gui/DeridEditorPanels.h"

#include "app/AppState.h"
#include "derid/gui/DeridEnv.h"
#include "derid/gui/DeridLFO.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"

namespace nep_tv::Derid
{
using namespace synth_page;

SynthMain::SynthMain(nep_app::AudioApp_Interface* app, nep_gui::MainGUI_Base* main_gui,
                     nep_midi::MIDIProcessor* midi_proc)
    : SynthMain_Base(app, main_gui, "SynthMain")
{
    init(main_gui, midi_proc);
    build_instance_panels();
    // The build order also holds the instance panels, already made above; the test passes the nine
    // page-built panels and the two outer effects, which gives eleven.
    for (auto p : build_order())
        if (panel_entry(p).built_by_page || p == Panel::pre_fx || p == Panel::post_fx)
            build_own_panel(p);

    // The list follows the catalogue, not the build order, so an index in it equals the Panel
    // value.
    for (const auto& e : panel_catalogue())
        panel_list.add(panels[(size_t) e.panel]);
    for (auto* p : panel_list)
    {
        addAndMakeVisible(p);
        sections.add(p); // the base's dirty tracking walks them
    }
    add_value_callbacks();
    build_strips();
    set_child_visibility();
    created = true;
}

SynthMain::~SynthMain()
{
    // The panels go before the page's base; their bindings go with them.
    sections.clear();
    mods.reset();
    macros.reset();
    // Backwards through the build order, so a panel goes before those made earlier.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        it->reset();
}

UIComponent_AutoSection* SynthMain::instance(Family f, int i) const
{
    return dynamic_cast<UIComponent_AutoSection*>(panels[(size_t) instance_panel(f, i)]);
}

synth_page::Form SynthMain::form() const
{
    // The phone flag is tested first, so it wins if both are set.
    if (nep_app::AppState::m_phone)
        return Form::phone;
    return nep_app::AppState::m_tablet ? Form::tablet : Form::desktop;
}

void SynthMain::build_instance_panels()
{
    auto* params = get_parameters();
    for (auto f : { Family::osc, Family::env, Family::lfo, Family::filter, Family::mutant })
    {
        const auto& info = family_info(f);
        for (int i = 0; i < info.instances; ++i)
        {
            const auto& e = panel_entry(instance_panel(f, i));
            std::unique_ptr<UIComponent_AutoSection> section;
            int n = 0;
            // Envelopes and LFOs bind their own controls; the others bind through the page.
            if (f == Family::env)
            {
                auto env = std::make_unique<Env>(get_app(), this, i);
                // Read before the move, after which `env` is empty.
                n = env->bound_count;
                section = std::move(env);
            }
            else if (f == Family::lfo)
            {
                auto lfo = std::make_unique<LFO>(get_app(), this, i);
                n = lfo->bound_count;
                section = std::move(lfo);
            }
            else
            {
                section = make_instance_panel(get_app(), this, f, i);
                // A null result means no special panel, so a plain section built from the type's
                // table row is used.
                if (section == nullptr)
                    section = std::make_unique<UIComponent_AutoSection>(get_app(), this, info.prefix, i,
                                                                        info.instances, info.title,
                                                                        info.first_section,
                                                                        nep_gui::UIComponent_Section::Options{});
                section->init(get_main_gui(), get_midi_proc());
                // Without a parameter set n is 0, which matches no catalogue count, so the panel
                // is listed as mismatched.
                n = params != nullptr ? section->set_parameters(*params, e.prefix) : 0;
            }
            if (n != expected_controls(e, section->m_os2))
            {
                mismatched.add(e.prefix);
                section->dump();
            }
            if (auto* bound = dynamic_cast<Bound_Panel*>(section.get()))
                bound->attach();
            section->populate_custom_buttons(false);
            panels[(size_t) e.panel] = section.get();
            owned.push_back(std::move(section));
        }
    }
}

void SynthMain::build_own_panel(Panel p)
{
    const auto& e = panel_entry(p);
    nep_gui::UIComponent_Section::Options options;
    options.has_ab = e.has_ab;
    auto section = make_own_panel(get_app(), this, p, e.prefix, e.title, e.section, options);
    if (section == nullptr)
        section = std::make_unique<UIComponent_Section>(get_app(), this, e.prefix, e.title, e.section, options);
    section->init(get_main_gui(), get_midi_proc());
    section->init_section();
    auto* params = get_parameters();
    const int n = params != nullptr ? section->set_parameters(*params, e.prefix) : 0;
    if (n != expected_controls(e, section->m_os2))
    {
        mismatched.add(e.prefix);
        section->dump();
    }
    if (!e.header_buttons.empty())
    {
        juce::StringArray names;
        juce::Array<float> widths;
        // Names and widths are parallel arrays; the position is the index header_press expects, so
        // "Ribbon/System" on the mixer is 2 and opens page 3.
        for (const auto& b : e.header_buttons)
        {
            names.add(b.name);
            widths.add(b.width);
        }
        section->set_header_buttons(names, widths);
    }
    if (auto* bound = dynamic_cast<Bound_Panel*>(section.get()))
        bound->attach();
    if (p == Panel::mixer && nep_app::AppState::m_phone)
    {
        // The mixer keeps its title on top on the phone, shown only when it has text.
        section->m_vertical_label = false;
        section->m_show_label = section->m_title_label.getText().isNotEmpty();
        section->m_title_label.setVisible(section->m_show_label);
    }
    panels[(size_t) p] = section.get();
    owned.push_back(std::move(section));
}

// Registers `fn` for later changes and also runs it once with the current value, so the controls
// match the parameter from the start. A name for which the section returns no parameter is skipped
// silently.
void SynthMain::watch(nep_gui::UIComponent_Section& section, const juce::String& name, std::function<void(int)> fn)
{
    auto* p = section.get_param(name);
    if (p == nullptr)
        return;
    p->add_value_updated_callback(&callback_owner, [fn](int v) {
        fn(v);
        return true;
    });
    fn(p->get_current_val());
}

void SynthMain::add_value_callbacks()
{
    auto& delay = *panel(Panel::delay);
    // The callback is registered on the parameter, not the panel, so it checks through a safe
    // pointer that the panel still exists.
    juce::Component::SafePointer<nep_gui::UIComponent_Section> safe(&delay);
    watch(delay, "/bpmsync", [safe](int v) {
        if (safe == nullptr)
            return;
        // Parameter i is paired with control i; the loop stops at the shorter list.
        for (int i = 0; i < safe->m_params.size() && i < safe->m_section_controls.size(); ++i)
        {
            auto* p = safe->m_params[i];
            auto* c = safe->m_section_controls[i];
            if (p == nullptr || c == nullptr)
                continue;
            // Value 0 shows the control of "/time" and hides that of "/timesync"; other values do
            // the reverse.
            if (p->name == safe->m_section_key + "/time")
                c->setVisible(v == 0);
            else if (p->name == safe->m_section_key + "/timesync")
                c->setVisible(v != 0);
        }
    });
}

void SynthMain::build_strips()
{
    // With no parameter set the counts are not compared, unlike in the panel builders, so no strip
    // item is listed as mismatched.
    const bool bound = get_parameters() != nullptr;
    macros = std::make_unique<Macros>(get_app(), this);
    mods = std::make_unique<Mods>(get_app(), this);
    for (auto* m : get_macros()->m_macros)
        if (bound && m->bound_count != macro_strip().controls)
            mismatched.add(m->m_section_key);
    for (auto* m : get_mods()->m_mods)
        if (bound && m->bound_count != mod_strip().controls)
            mismatched.add(m->m_section_key);
    addChildComponent(*macros);
    addChildComponent(*mods);
}

int SynthMain::built_controls(Panel p) const
{
    auto* s = panel(p);
    return s != nullptr ? s->m_section_controls.size() : 0;
}

//==============================================================================================

void SynthMain::apply(const Page_Effects& fx)
{
    // The base's flags follow the page state.
    single_macro = state.single_macro;
    single_mod = state.single_mod;
    macros_shown = state.show_macros;
    mods_shown = state.show_mods;
    // Tests whether a value is present, not what it is: switching the single views off is passed
    // on too.
    if (fx.single_views)
    {
        if (macros != nullptr)
            macros->show_single(*fx.single_views);
        if (mods != nullptr)
            mods->show_single(*fx.single_views);
    }
    if (fx.layout)
        resized();
    // A layout change alone also refreshes visibility; show_strip depends on this, as it may set
    // only `layout`.
    if (fx.visibility || fx.layout)
        set_child_visibility();
    // Applied in order, so a later entry for the same type wins.
    for (const auto& [f, on] : fx.follow)
        for (int i = 0; i < family_info(f).instances; ++i)
            instance(f, i)->set_auto(on);
    for (auto f : fx.rebuild_buttons)
        for (int i = 0; i < family_info(f).instances; ++i)
            instance(f, i)->populate_custom_buttons(true);
}

void SynthMain::custom_button_pressed(const juce::String& group, int index, bool on)
{
    apply(header_press(state, group, index, on));
}

void SynthMain::set_expanded(Family f, bool expanded)
{
    Page_Effects fx;
    // The qualifier is needed: the member of the same name hides the namespace function.
    synth_page::set_expanded(state, f, expanded, fx);
    apply(fx);
}

void SynthMain::collapse_expanded()
{
    Page_Effects fx;
    synth_page::collapse_expanded(state, fx);
    apply(fx);
}

void SynthMain::show_single_macro(bool show, int macro, int tab)
{
    Page_Effects fx;
    show_single_views(state, show, fx);
    auto* strip = get_macros();
    // Set before apply, which calls show_single on the strip, and clamped to the list; -1 keeps
    // the current selection.
    if (show && macro != -1 && strip != nullptr)
        strip->m_selected = juce::jlimit(0, strip->m_macros.size() - 1, macro);
    apply(fx);
    // `tab` is a destination index here: with four destinations to a tab, 5 / 4 selects tab 1. It
    // runs after apply, once the single view is on.
    if (show && tab != -1 && strip != nullptr)
        if (auto* m = strip->m_macros[strip->m_selected])
            m->select_tab(tab / macro_rules::dests_per_tab);
}

void SynthMain::show_single_mod(bool show, int, int slot)
{
    Page_Effects fx;
    show_single_views(state, show, fx);
    auto* strip = get_mods();
    if (show && slot != -1 && strip != nullptr)
        strip->m_selected = juce::jlimit(0, strip->m_mods.size() - 1, slot);
    apply(fx);
}

void SynthMain::show_macros(bool show) { show_strip(state.show_macros, state.show_mods, show); }

void SynthMain::show_mods(bool show) { show_strip(state.show_mods, state.show_macros, show); }

void SynthMain::show_strip(bool& shown, bool& other, bool show)
{
    Page_Effects fx;
    // `shown` and `other` refer to flags in `state`, so writing them changes what apply reads.
    // Opening one strip closes the other and the single views; closing it brings neither back.
    // Expanded types keep their state throughout.
    shown = show;
    if (show)
    {
        other = false;
        show_single_views(state, false, fx);
    }
    fx.layout = true;
    apply(fx);
}

void SynthMain::set_mobile_layout(int layout)
{
    state.mobile_layout = layout;
    resized();
}

void SynthMain::set_child_visibility()
{
    const auto v = visibility(state, form());
    if (macros != nullptr)
        macros->setVisible(v.macros);
    if (mods != nullptr)
        mods->setVisible(v.mods);
    for (int i = 0; i < synth_page::num_panels; ++i)
        if (auto* p = panels[(size_t) i])
            p->setVisible(v.panel[(size_t) i]);
}

void SynthMain::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void SynthMain::resized()
{
    if (getWidth() == 0 || getHeight() == 0)
        return;
    if (form() != Form::desktop)
        return; // the touch forms place nothing on this page
    const auto layout = desktop_layout(getLocalBounds(), state);
    for (int i = 0; i < synth_page::num_panels; ++i)
        if (auto* p = panels[(size_t) i])
            p->setBounds(layout.panel[(size_t) i]);
    // strip_bounds is called twice because each strip follows its own single flag; one result
    // gives the macros' place and the other the mods'. The mixer's rectangle comes from the layout
    // just computed, so it does not depend on the mixer being visible.
    const auto strips = strip_bounds(state.single_macro, layout.at(Panel::mixer), getLocalBounds());
    if (macros != nullptr)
        macros->setBounds(strips.macros);
    if (mods != nullptr)
        mods->setBounds(strip_bounds(state.single_mod, layout.at(Panel::mixer), getLocalBounds()).mods);
}
} // namespace nep_tv::Derid
