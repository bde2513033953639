// The V-Mod page, the motion page and the step sequencer as an edition that offers them shows
// them (the test edition of support/EditionFixture.h), reached from the selector of the running
// program, with a few values drawn.
#include "Gallery.h"

#include "gui/perform/MotionLanes.h"
#include "gui/perform/VMods.h"
#include "midi/params/Parameter.h"
#include "support/ProgramRig.h"

namespace
{
using tonvane_test::Program;

Program::Options with(tonvane_test::Edition_Changes edition)
{
    Program::Options o;
    o.edition = std::move(edition);
    return o;
}

void set(Program& program, const juce::String& name, int value)
{
    if (auto* p = program.parameter(name))
        p->set_val_with_ui_update(value);
}

void render_vmods(tonvane_gallery::Gallery& gallery)
{
    Program program(with(tonvane_test::vmod_edition()));
    if (auto* button = program.find_text("V-Mod"))
        program.click(*button);
    auto* page = program.find<nep_gui::VMods>();
    if (page == nullptr)
        return;
    auto* cutoff = program.parameter("/filter1/cutoff");
    set(program, "/vmoda/dest", cutoff != nullptr ? cutoff->index + 1 : 0);
    set(program, "/vmoda/source1", 1);
    set(program, "/vmoda/depth", 100);
    set(program, "/vmodc/dest", 2);
    set(program, "/vmodc/source1", 3);
    set(program, "/vlfo1/type", 3);
    set(program, "/vlfo2/rate", 100);
    set(program, "/venv2/attack", 60);
    // The controls take the new values with the window's next refresh, as after a patch load.
    program.engine().set_ui_needs_update(true);
    (void) program.wait_until([] { return false; }, 300); // the refresh timer runs in real time
    gallery.save("vmod_page_fixture", *page);
}

/** Draws a falling ramp over the bars of a bar row. */
void draw_ramp(Program& program, juce::Component& bars, int count)
{
    const auto area = bars.getLocalBounds();
    for (int i = 0; i < count; ++i)
    {
        const int x = area.getX() + (2 * i + 1) * area.getWidth() / (2 * count);
        const int y = area.getY() + area.getHeight() * (i + 1) / (count + 2);
        program.click(bars, {}, juce::Point<int>(x, y));
    }
}

void render_lanes(tonvane_gallery::Gallery& gallery)
{
    Program program(with(tonvane_test::lanes_edition()));
    auto* button = program.find_text("Motion");
    if (button == nullptr)
        return;
    program.click(*button);
    if (auto* motion = program.find<nep_gui::Motion>())
    {
        draw_ramp(program, motion->bank.sliders.panel, motion->bank.sliders.panel.bar_count);
        gallery.save("motion_page_fixture", *motion);
    }

    program.click(*button); // the next option: the step sequencer
    if (auto* seq = program.find<nep_gui::SynthSeq>())
    {
        auto& editor = seq->bank.track_editor;
        for (auto* c : editor.lane_controls)
            if (auto* bars = dynamic_cast<nep_gui::MultiSlider*>(c))
                draw_ramp(program, bars->panel, 16);
            else if (auto* cells = dynamic_cast<nep_gui::SelectionComponent*>(c))
                for (int i = 0; i < cells->get_cell_count(); i += 4)
                    program.click(*cells->get_cell(i));
        gallery.save("step_sequencer_fixture", *seq);
    }
}

tonvane_gallery::Gallery_Case vmods_case{ "vmod_page_fixture", render_vmods };
tonvane_gallery::Gallery_Case lanes_case{ "lane_pages_fixture", render_lanes };
} // namespace
