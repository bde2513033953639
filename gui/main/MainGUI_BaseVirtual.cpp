// The main window's virtual macro and modulator pages, the motion and step-sequencer lanes, the
// pattern-loading indication and the performance state.
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "midi/engine/MIDIProcessor.h"

namespace nep_gui
{
void MainGUI_Base::create_vmacros()
{
    auto* params = get_parameters();
    auto page = std::make_unique<VMacros>(get_app(), options.virtual_colour, get_midi_proc());
    // The edition lists parameters without a controller in square brackets.
    page->build(params, true);
    vmacros = std::move(page);
}

void MainGUI_Base::create_vmods()
{
    auto page = std::make_unique<VMods>(get_app(), options.virtual_colour, get_midi_proc());
    page->build(get_parameters());
    vmods = std::move(page);
}

void MainGUI_Base::add_virtual_pages()
{
    if (switch_on("has_vmacro"))
    {
        create_vmacros();
        addChildComponent(*vmacros);
        for (auto* m : vmacros->macros)
        {
            m->m_listeners.remove(&vmacro_link);
            m->m_listeners.add(&vmacro_link);
        }
        if (nep_app::AppState::m_phone)
            vmacros->show_single(true);
    }
    if (switch_on("has_vmod"))
    {
        create_vmods();
        addChildComponent(*vmods);
    }
}

void MainGUI_Base::set_up_lanes()
{
    auto* app = get_app();
    if (app == nullptr)
        return;
    const auto& o = app->get_options();
    const bool touch = form().touch();
    // An edition whose options give no lanes gets no pages.
    if (o.motion.num_sliders > 0)
    {
        motion = std::make_unique<Motion>(app);
        addChildComponent(*motion);
        set_up_motion(*motion, Motion_Options(o.motion), touch);
    }
    if (o.synth_seq.track_count > 0 || !o.synth_seq.lanes.isEmpty())
    {
        synth_seq = std::make_unique<SynthSeq>(app);
        addChildComponent(*synth_seq);
        set_up_synth_seq(*synth_seq, Seq_Options(o.synth_seq), touch);
    }
}

void MainGUI_Base::set_loading_pattern(bool on)
{
    if (on)
        pattern_indicator_on = pattern_blinking = true;
    else
        pattern_blink_stop = true;
}

void MainGUI_Base::set_performance(bool on)
{
    performance = on;
    if (auto* engine = get_midi_proc())
        engine->set_ui_needs_update(true);
}
} // namespace nep_gui
