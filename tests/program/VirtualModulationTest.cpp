// The V-Mod page in the running program of an edition that offers it (the switch "has_vmod" and
// the modulation parameters of support/EditionFixture.h): reached from the selector, its rows
// aim the engine's modulator slots where the user chooses, its envelope panels split their
// stages when the envelope is shown, and its dirty state follows rows and panels.
#include "gui/perform/VMacros.h"
#include "gui/perform/VMods.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "support/DeridPanelRig.h"
#include "support/ProgramRig.h"

#include <gtest/gtest.h>

using tonvane_test::Program;

namespace
{
Program::Options vmod_program(std::vector<std::pair<juce::String, juce::var>> settings = {})
{
    Program::Options o;
    o.edition = tonvane_test::vmod_edition();
    o.settings = std::move(settings);
    return o;
}

nep_gui::VMods& open_page(Program& program)
{
    auto* button = program.find_text("V-Mod");
    EXPECT_NE(button, nullptr);
    if (button != nullptr)
        program.click(*button);
    auto* page = program.find<nep_gui::VMods>();
    EXPECT_NE(page, nullptr);
    return *page;
}

/** The grid's cell whose text starts with `text`, or null. */
nep_gui::MyLabel* cell_starting(nep_gui::SelectionComponent& grid, const juce::String& text)
{
    for (int i = 0; i < grid.get_cell_count(); ++i)
        if (auto* cell = grid.get_cell(i); cell != nullptr && cell->getText().startsWith(text))
            return cell;
    return nullptr;
}

/** Opens a multi-combo's grid and clicks the item `text`: back to the first page with "<<",
    then on with ">>" (">> 2/40") until it shows. */
bool choose_in_combo(Program& program, juce::Component& labelled, const juce::String& text)
{
    auto* combo = dynamic_cast<nep_gui::LabelMultiCombo*>(&labelled);
    if (combo == nullptr)
        return false;
    program.click(combo->m_combo);
    auto& grid = combo->m_combo.get_grid();
    for (int page = 0; page < 200 && grid.isShowing(); ++page)
    {
        auto* previous = cell_starting(grid, nep_gui::SelectionComponent::prev_page_text);
        if (previous == nullptr)
            break;
        program.click(*previous);
    }
    for (int page = 0; page < 200 && grid.isShowing(); ++page)
    {
        for (int i = 0; i < grid.get_cell_count(); ++i)
            if (auto* cell = grid.get_cell(i); cell != nullptr && cell->getText() == text)
            {
                program.click(*cell);
                return true;
            }
        auto* next = cell_starting(grid, nep_gui::SelectionComponent::next_page_text);
        if (next == nullptr)
            return false;
        program.click(*next);
    }
    return false;
}

/** Whether the synth received these messages one after another. */
bool received_in_order(Program& program, const std::vector<std::vector<juce::uint8>>& messages)
{
    const auto sent = program.device().sent_bytes();
    for (size_t i = 0; i + messages.size() <= sent.size(); ++i)
        if (std::equal(messages.begin(), messages.end(), sent.begin() + (long) i))
            return true;
    return false;
}

juce::Slider* slider_of(juce::Component* c)
{
    auto* labelled = dynamic_cast<nep_gui::LabelSlider*>(c);
    return labelled != nullptr ? &labelled->m_slider : nullptr;
}
} // namespace

TEST(VirtualModulation, RowsAimTheModulatorSlotsWhereTheUserChooses)
{
    Program program(vmod_program());
    auto& page = open_page(program);
    ASSERT_TRUE(page.isShowing());
    auto& row = *page.rows[0];
    auto& slot = *program.engine().get_vmod(0);
    for (auto* suffix : { "/source1", "/source2", "/depth" })
        EXPECT_FALSE(row.control_for(suffix)->isEnabled()) << "no destination yet: " << suffix;

    // A destination: the slot takes the parameter and its range, the sources and depth wake up.
    auto* cutoff = program.parameter("/filter1/cutoff");
    ASSERT_TRUE(choose_in_combo(program, *row.control_for("/dest"),
                                nep_gui::vmacro_rules::destination_name(*cutoff, false, true)));
    EXPECT_EQ(slot.destination, cutoff);
    EXPECT_EQ(slot.destination_min, cutoff->min);
    EXPECT_EQ(slot.destination_max, cutoff->max);
    for (auto* suffix : { "/source1", "/source2", "/depth" })
        EXPECT_TRUE(row.control_for(suffix)->isEnabled()) << suffix;

    ASSERT_TRUE(choose_in_combo(program, *row.control_for("/source1"), "LFO 2"));
    EXPECT_TRUE(program.engine().get_lfo(1)->has_listener(&slot));
    auto* depth = row.control_for("/depth");
    const auto centre = depth->getLocalBounds().getCentre();
    program.drag(*depth, centre, centre - juce::Point<int>(0, 80));
    EXPECT_GT(slot.depth, 0);
    EXPECT_EQ(slot.depth, program.parameter("/vmoda/depth")->get_current_val());

    // A value from the LFO (the test stands in for the clock this program does not have): the
    // moved cutoff goes to the synth as its NRPN; the parameter and the patch stay as they were.
    const int before = cutoff->get_current_val();
    const bool dirty_before = program.app().get_params()->is_dirty();
    program.device().clear_sent();
    slot.lfo_updated(100);
    const int moved = cutoff->get_midi_val(before + nep_midi::VMod::delta(100, slot.depth), false, false);
    ASSERT_TRUE(program.wait_until(
        [&] { return received_in_order(program, tonvane_test::nrpn_messages(64, 40, moved)); }));
    EXPECT_EQ(cutoff->get_current_val(), before);
    EXPECT_EQ(program.app().get_params()->is_dirty(), dirty_before);

    // Bypass on: values are ignored.
    auto* bypass = row.control_for("/bypass");
    program.click(*bypass);
    EXPECT_TRUE(slot.off);
    program.click(*bypass);
    EXPECT_FALSE(slot.off);

    // "None": the slot has no destination and sends nothing; the sources and depth sleep.
    ASSERT_TRUE(choose_in_combo(program, *row.control_for("/dest"), "None"));
    EXPECT_EQ(slot.destination, nullptr);
    for (auto* suffix : { "/source1", "/source2", "/depth" })
        EXPECT_FALSE(row.control_for(suffix)->isEnabled()) << suffix;
    program.device().clear_sent();
    slot.lfo_updated(100); // would send at once, on the message thread
    EXPECT_TRUE(program.device().sent_bytes().empty());
}

TEST(VirtualModulation, EnvelopePanelsSplitTheirStagesWhileTheEnvelopeShows)
{
    for (bool show_env : { true, false })
    {
        SCOPED_TRACE(show_env ? "envelope shown" : "envelope hidden");
        Program program(vmod_program({ { "show_env", show_env } }));
        auto& page = open_page(program);
        auto& env = *page.envs.panels[1];
        ASSERT_NE(env.envelope, nullptr);
        EXPECT_EQ(env.getName(), "Env 2");
        EXPECT_EQ(env.envelope->num_bound(), 4);
        EXPECT_EQ(env.envelope->isVisible(), show_env);

        auto* first = slider_of(env.m_section_controls[0]);
        ASSERT_NE(first, nullptr);
        const auto first_in_panel = env.getLocalArea(first, first->getLocalBounds());
        for (int i = 0; i < 4; ++i)
        {
            auto* slider = slider_of(env.m_section_controls[i]);
            ASSERT_NE(slider, nullptr);
            EXPECT_EQ(slider->getSliderStyle(),
                      show_env ? juce::Slider::RotaryVerticalDrag : juce::Slider::LinearVertical);
            EXPECT_EQ(slider->getY(), first->getY()) << "stage " << i;
        }
        // The editor over the four stages, as wide as four of them.
        const auto editor = env.envelope->getBounds();
        EXPECT_EQ(editor.getX(), first_in_panel.getX());
        EXPECT_EQ(editor.getWidth(), 4 * first->getWidth());
        if (show_env)
        {
            // The knobs take the lower 65 % of the stage area, the editor the upper 35 %.
            EXPECT_EQ(editor.getBottom(), first_in_panel.getY())
                << "editor " << editor.toString() << ", knob " << first_in_panel.toString();
            EXPECT_GT(first->getHeight(), editor.getHeight());
        }
    }
}

TEST(VirtualModulation, ThePageIsDirtyWhileARowOrAPanelDiffersFromThePatch)
{
    Program program(vmod_program());
    auto& page = open_page(program);
    EXPECT_FALSE(page.is_component_dirty(true));

    // A switch of a row, an envelope panel and an LFO panel, each on and off again.
    for (auto* name : { "/vmodh/bypass", "/venv3/loop", "/vlfo2/sync" })
    {
        auto* toggle = program.control_of(name);
        ASSERT_NE(toggle, nullptr) << name;
        program.click(*toggle);
        EXPECT_TRUE(page.is_component_dirty(true)) << name;
        program.click(*toggle);
        EXPECT_FALSE(page.is_component_dirty(true)) << name;
    }
}
