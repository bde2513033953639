// The randomise and morph panels in the running program, reached from the sub panel's
// "Randomise / Morph" button and from the section titles: what a randomisation sends and
// changes, Undo, the exclusion modes and their stored settings, morphing between two patches
// of the set in use, MIDI learn on the morph bar through a controller on the learn port, and the
// window built again.
#include "app/AppState.h"
#include "app/UserFolders.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/perform/MorphControls.h"
#include "gui/perform/RandControls.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "support/ProgramRig.h"
#include "support/ProgramViews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

using tonvane_test::Program;
using tonvane_test::item_starting;

namespace
{
/** Opens the sub panel's "Randomise / Morph" mode. */
void open_rand_morph(Program& program)
{
    program.click(program.window().sub_panel.rand_morph_button);
    tonvane_test::require(program.wait_until([&program] { return program.window().rand_controls->isShowing(); }),
                          "the Randomise / Morph controls show");
}
} // namespace

TEST(RandomiseMorph, ThePatchPanelFillsThePresetSelectors)
{
    Program program;
    open_rand_morph(program);
    auto& rand = *program.window().rand_controls;
    auto& morph = *program.window().morph_controls;
    const int n = program.app().get_presets_in_use()->size();
    ASSERT_GT(n, 1);
    for (auto* selector : { &rand.preset_1, &rand.preset_2, &morph.preset_1, &morph.preset_2 })
    {
        EXPECT_EQ(selector->getNumItems(), n) << selector->getName();
        EXPECT_EQ(selector->options.columns, 8);
        EXPECT_EQ(selector->options.rows, juce::jmin(n / 8, 12));
    }
    EXPECT_EQ(rand.preset_1.getSelectedItemIndex(), 0);
    EXPECT_EQ(rand.preset_2.getSelectedItemIndex(), 1);
    EXPECT_EQ(morph.preset_1.getSelectedItemIndex(), 0);
    EXPECT_EQ(morph.preset_2.getSelectedItemIndex(), 1);
    EXPECT_EQ(morph.selector_item_count, n);
    EXPECT_EQ(rand.preset_count.getMaximum(), n);
    EXPECT_EQ(rand.preset_count.getValue(), n);
}

namespace
{
using Values = std::map<juce::String, int>;

nep_midi::Parameters& params_of(Program& program)
{
    return *program.engine().get_parameters();
}

Values values_of(Program& program)
{
    Values v;
    for (auto& p : params_of(program).get_params())
        if (p != nullptr)
            v[p->name] = p->get_current_val();
    return v;
}

/** The parameters whose value differs between two snapshots. */
std::vector<nep_midi::Parameter*> changed_between(Program& program, const Values& before, const Values& after)
{
    std::vector<nep_midi::Parameter*> out;
    for (auto& [name, value] : after)
        if (before.at(name) != value)
            out.push_back(params_of(program).get_param_(name));
    return out;
}

/** The section panel whose title reads `title` (a leading "*" marks it edited). */
nep_gui::UIComponent_Section* section_titled(Program& program, const juce::String& title)
{
    return program.find<nep_gui::UIComponent_Section>([&title](nep_gui::UIComponent_Section& s) {
        return s.m_title_label.getText().trimCharactersAtStart("*") == title;
    });
}

bool sent_controller(Program& program, int controller, int value)
{
    for (auto& m : program.device().sent())
        if (m.isController() && m.getControllerNumber() == controller && m.getControllerValue() == value)
            return true;
    return false;
}
} // namespace

TEST(RandomiseMorph, RandInAbsSendsTheChangedDialsAndMarksThePatchEdited)
{
    Program program;
    open_rand_morph(program);
    auto& rand = *program.window().rand_controls;
    auto* patch_panel = program.window().get_patch_panel();
    ASSERT_NE(patch_panel, nullptr);
    ASSERT_EQ(rand.mode_selector.getText(), "Abs");
    EXPECT_FALSE(rand.undo_button.isEnabled());
    const auto before = values_of(program);
    program.device().clear_sent();

    program.click(rand.rand_button);
    program.flush_midi();

    const auto changed = changed_between(program, before, values_of(program));
    ASSERT_GT(changed.size(), 100u); // about nine in ten dials take part
    for (auto* p : changed)
    {
        SCOPED_TRACE(p->name);
        EXPECT_TRUE(nep_midi::Parameters::is_dial(*p)); // "Dials Only" is on
        if (p->cc != -1 && p->nrpn == -1)
            EXPECT_TRUE(sent_controller(program, p->cc, p->get_midi_val(p->get_current_val(), false, false)));
    }
    EXPECT_TRUE(rand.undo_button.isEnabled());
    ASSERT_TRUE(program.wait_until([patch_panel] { return patch_panel->dirty_shown.load(); }));
}

TEST(RandomiseMorph, ASoundEditedWhileARandomisationWaitsToGoOutFollowsItToTheSynth)
{
    // What the synth takes, in order, with the number of patches it had stored as each came.
    struct Arrival
    {
        juce::MidiMessage message;
        int uploads;
    };
    std::mutex arrivals_lock;
    std::vector<Arrival> arrivals;
    Program::Options options;
    options.settings = { { "auto_send", true } };
    Program program(options);
    open_rand_morph(program);
    auto& rand = *program.window().rand_controls;
    auto& synth = program.synth();
    program.device().set_responder([&](const juce::MidiMessage& m) {
        program.clock().note_activity();
        synth.receive_from_host(m.getRawData(), (size_t) m.getRawDataSize());
        const std::lock_guard<std::mutex> hold(arrivals_lock);
        arrivals.push_back({ m, (int) synth.stats().uploads });
    });

    // The send thread is busy with a patch the synth does not answer, until its time-out.
    auto* image = program.engine().get_sysex().get_sysex_info(1, 0);
    ASSERT_NE(image, nullptr);
    synth.add_fault({ tonvane_test::SynthEmulator::Fault::drop, -1, -1, 0, 1 });
    const int stored = (int) synth.stats().uploads;
    program.engine().send_preset_sysex_later(*image, -1, -1);

    // The user randomises, then chooses a category, which the synth takes only in a patch.
    program.click(rand.rand_button);
    ASSERT_TRUE(program.pick(tonvane_test::status_bar(program).category, 3));
    program.flush_midi();
    program.settle();

    std::vector<Arrival> got;
    {
        const std::lock_guard<std::mutex> hold(arrivals_lock);
        got = arrivals;
    }
    const auto last_value = std::find_if(got.rbegin(), got.rend(), [](const Arrival& a) {
        const auto& m = a.message;
        return m.isController() && (m.getControllerNumber() == nep_midi::cc_nrpn_msb ||
                                    m.getControllerNumber() == nep_midi::cc_data_msb);
    });
    ASSERT_NE(last_value, got.rend());
    // The randomised values went out whole before the patch with the category was stored.
    EXPECT_EQ(last_value->uploads, stored);
    EXPECT_GT((int) synth.stats().uploads, stored);
    const auto held = synth.image(program.engine().get_sysex().get_edit_slot());
    auto* category = program.parameter("/patch/category");
    ASSERT_NE(category, nullptr);
    ASSERT_GT((int) held.size(), category->sysex_offset);
    EXPECT_EQ(held[(size_t) category->sysex_offset], 3);
}

TEST(RandomiseMorph, ThreeUndosRestoreTheValuesEachSendingTheWholePatch)
{
    Program program;
    open_rand_morph(program);
    auto& rand = *program.window().rand_controls;
    const auto before = values_of(program);
    for (int i = 0; i < 3; ++i)
        program.click(rand.rand_button);
    EXPECT_NE(values_of(program), before);

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const int uploads = program.synth().stats().uploads;
        EXPECT_TRUE(rand.undo_button.isEnabled());
        program.click(rand.undo_button);
        ASSERT_TRUE(program.wait_until([&] { return program.synth().stats().uploads == uploads + 1; }));
        program.settle();
        EXPECT_EQ(program.synth().stats().uploads, uploads + 1);
    }
    EXPECT_EQ(values_of(program), before);
    EXPECT_FALSE(rand.undo_button.isEnabled());
}

TEST(RandomiseMorph, TitleMenuRandAllTakesEveryControlOfItsSectionOnly)
{
    Program program;
    open_rand_morph(program);
    auto* section = section_titled(program, "Osc 1");
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(program.window().rand_controls->dials_toggle.getToggleState());

    // "Rand Dials" keeps to the dials; "Rand All" reaches the others too. Draws may leave a
    // value where it was, so a few tries are allowed for a non-dial to move.
    for (auto [item, dials_only] : { std::pair{ "Rand Dials", true }, std::pair{ "Rand All", false } })
    {
        SCOPED_TRACE(item);
        bool non_dial_moved = false;
        for (int attempt = 0; attempt < 10 && !non_dial_moved; ++attempt)
        {
            const auto before = values_of(program);
            program.click(section->m_opt_button);
            ASSERT_TRUE(program.menu_open());
            ASSERT_TRUE(program.choose(item));
            program.flush_midi();
            const auto changed = changed_between(program, before, values_of(program));
            ASSERT_FALSE(changed.empty());
            for (auto* p : changed)
            {
                EXPECT_EQ(p->ui_section, section->m_section) << p->name;
                if (!nep_midi::Parameters::is_dial(*p))
                    non_dial_moved = true;
            }
        }
        EXPECT_EQ(non_dial_moved, !dials_only);
    }
}

TEST(RandomiseMorph, ExcludedControlAndSectionStayAndTheirExclusionsAreStored)
{
    Program program;
    open_rand_morph(program);
    auto& rand = *program.window().rand_controls;
    auto& morph = *program.window().morph_controls;
    auto* filter = section_titled(program, "Filter 1");
    auto* amp = section_titled(program, "Amp");
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(amp, nullptr);
    nep_midi::Parameter* excluded = nullptr;
    for (auto* p : filter->m_params)
        if (p != nullptr && p->control != nullptr && nep_midi::Parameters::is_dial(*p) && p->may_randomise)
            excluded = p;
    ASSERT_NE(excluded, nullptr);

    program.click(rand.exclude_button);
    ASSERT_TRUE(program.state().rand_exclusion_mapping);
    program.click(*excluded->control); // a click excludes it instead of editing it
    program.click(amp->m_title_label);
    EXPECT_FALSE(excluded->may_randomise);
    const auto& sections = params_of(program).rand_sections;
    ASSERT_GT((int) sections.size(), amp->m_section);
    EXPECT_FALSE(sections[(size_t) amp->m_section]);

    // Morph exclusion takes over: the randomise exclusions are written to the settings file.
    program.click(morph.exclude_button);
    EXPECT_FALSE(rand.exclude_button.getToggleState());
    EXPECT_FALSE(program.state().rand_exclusion_mapping);
    EXPECT_TRUE(program.state().morph_exclusion_mapping);
    const auto file = nep_app::UserFolders::settings().getChildFile("Tonvane-Derid.properties");
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile stored(file, o);
    EXPECT_TRUE(juce::StringArray::fromTokens(stored.getValue("exclude_rand"), ",", {})
                    .contains(juce::String(excluded->index)));
    const auto flags = juce::StringArray::fromTokens(stored.getValue("rand_sections"), ",", {});
    ASSERT_GT(flags.size(), amp->m_section);
    EXPECT_EQ(flags[amp->m_section], "0");
    EXPECT_EQ(flags[filter->m_section], "1");
    program.click(morph.exclude_button);

    // Randomising everything leaves the excluded control and section as they were.
    const auto before = values_of(program);
    for (int i = 0; i < 3; ++i)
        program.click(rand.rand_button);
    const auto after = values_of(program);
    EXPECT_EQ(after.at(excluded->name), before.at(excluded->name));
    bool filter_moved = false;
    for (auto* p : changed_between(program, before, after))
    {
        EXPECT_NE(p->ui_section, amp->m_section) << p->name;
        filter_moved = filter_moved || p->ui_section == filter->m_section;
    }
    EXPECT_TRUE(filter_moved);
}

namespace
{
/** A morph candidate: may be morphed, included, in a section, a dial (the dials toggle is on)
    with a controller the collection reads the pair's values for. */
bool morph_candidate(const nep_midi::Parameter& p)
{
    return p.may_morph && p.may_vary && p.ui_section != -1 && nep_midi::Parameters::is_dial(p) &&
           (p.cc != -1 || p.nrpn != -1 || p.ctrl_alt != -1) && p.max > p.min;
}

/** Clicks the morph bar where it shows `amount`. */
void click_bar_at(Program& program, nep_gui::MySlider& bar, int amount)
{
    const int x = juce::roundToInt(bar.getPositionOfValue(amount));
    program.click(bar, {}, juce::Point<int>(x, bar.getHeight() / 2));
    program.flush_midi();
}
} // namespace

TEST(RandomiseMorph, TheBarBlendsEveryMorphableDialBetweenTheTwoPatches)
{
    Program program;
    open_rand_morph(program);
    auto& morph = *program.window().morph_controls;
    auto& set = *program.app().get_presets_in_use();
    ASSERT_EQ(morph.preset_1.getSelectedItemIndex(), 0);
    ASSERT_EQ(morph.preset_2.getSelectedItemIndex(), 1);

    // The two patches hold each candidate's lowest and highest value (the rest as they are).
    auto* a = set.get(0, false, true, false);
    auto* b = set.get(1, false, true, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::vector<nep_midi::Parameter*> candidates;
    for (auto& p : params_of(program).get_params())
        if (p != nullptr && morph_candidate(*p))
        {
            candidates.push_back(p.get());
            a->set_val(p->name, p->min, true);
            b->set_val(p->name, p->max, true);
        }
    ASSERT_GT(candidates.size(), 50u);
    // A drag reuses the pair's values for a moment; the user comes back to the bar later.
    program.clock().advance(1000);
    for (int amount : { 32, 96 })
    {
        SCOPED_TRACE(amount);
        const auto before = values_of(program);
        click_bar_at(program, morph.bar, amount);
        ASSERT_EQ((int) morph.bar.getValue(), amount);
        for (auto* p : candidates)
            EXPECT_EQ(p->get_current_val(), p->min + (int) ((p->max - p->min) * amount / 127)) << p->name;
        for (auto* p : changed_between(program, before, values_of(program)))
            EXPECT_TRUE(std::find(candidates.begin(), candidates.end(), p) != candidates.end()) << p->name;
    }
    // The bar moves the sound, not the morph parameter.
    ASSERT_NE(morph.get_morph_param(), nullptr);
    EXPECT_EQ(morph.get_morph_param()->get_current_val(), 0);
}

TEST(RandomiseMorph, TheVoiceModulationRowsBlendAndTravelInEightStepsAValue)
{
    // The eight rows run -128..128 and go to the synth as 0..2048: eight MIDI steps a value.
    Program program;
    open_rand_morph(program);
    auto& morph = *program.window().morph_controls;
    auto& set = *program.app().get_presets_in_use();
    auto* a = set.get(0, false, true, false);
    auto* b = set.get(1, false, true, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::vector<nep_midi::Parameter*> rows;
    for (int i = 1; i <= 8; ++i)
    {
        auto* p = program.parameter("/voice/mod" + juce::String(i));
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(morph_candidate(*p)) << p->name;
        rows.push_back(p);
        a->set_val(p->name, -128, true);
        b->set_val(p->name, 128, true);
    }
    program.clock().advance(1000);
    program.device().clear_sent();

    // At 32: -128 + trunc(256 x 32 / 127) = -128 + 64 = -64, sent as (-64 + 128) x 8 = 512.
    click_bar_at(program, morph.bar, 32);
    for (auto* p : rows)
    {
        EXPECT_EQ(p->get_current_val(), -64) << p->name;
        const auto sent = tonvane_test::values_sent(program, *p);
        ASSERT_FALSE(sent.empty()) << p->name;
        EXPECT_EQ(sent.back(), 512) << p->name;
    }
    // The first row's NRPN on the synth's channel 1: select 113/1, data 512 = 4 x 128 + 0.
    const std::vector<std::vector<juce::uint8>> nrpn{
        { 0xB0, 0x63, 0x71 }, { 0xB0, 0x62, 0x01 }, { 0xB0, 0x06, 0x04 }, { 0xB0, 0x26, 0x00 }
    };
    const auto bytes = program.device().sent_bytes();
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), nrpn.begin(), nrpn.end()), bytes.end());

    // At 96: -128 + trunc(256 x 96 / 127) = -128 + 193 = 65, sent as 193 x 8 = 1544.
    click_bar_at(program, morph.bar, 96);
    for (auto* p : rows)
    {
        EXPECT_EQ(p->get_current_val(), 65) << p->name;
        EXPECT_EQ(tonvane_test::values_sent(program, *p).back(), 1544) << p->name;
    }

}

namespace
{
Program::Options with_surface_on_learn_port()
{
    Program::Options options;
    options.extra_devices = { "SURFACE" };
    // A user who chose the surface as the third port and switched MIDI In on.
    options.settings = { { "midi_port_2", "SURFACE" }, { "midi_in", 1 }, { "midi_sets_dirty", 0 } };
    return options;
}

/** The surface sends controller 30 at `value` (delivered on the MIDI input thread). */
void turn_surface_knob(Program& program, int value)
{
    program.device("SURFACE").inject({ 0xB0, 30, (juce::uint8) value });
    program.flush_midi();
}
} // namespace

TEST(RandomiseMorph, AControllerLearnedOnTheBarMovesTheMorphUntilUnmapped)
{
    Program program(with_surface_on_learn_port());
    open_rand_morph(program);
    auto& morph = *program.window().morph_controls;
    auto* morph_param = nep_gui::MorphControls::find_morph_param(params_of(program));
    ASSERT_NE(morph_param, nullptr);
    EXPECT_EQ(morph.get_morph_param(), morph_param);
    ASSERT_EQ(morph_param->control, &morph.bar); // bound under the collection's name

    program.right_click(morph.bar);
    EXPECT_EQ(program.menu_texts(), std::vector<juce::String>{ "MIDI Learn" });
    ASSERT_TRUE(program.choose("MIDI Learn"));
    turn_surface_knob(program, 1); // learnt
    program.settle();

    const auto before = values_of(program);
    turn_surface_knob(program, 96);
    ASSERT_TRUE(program.wait_until([&] { return morph_param->get_current_val() == 96; }));
    ASSERT_TRUE(program.wait_until([&] { return (int) morph.bar.getValue() == 96; }));
    EXPECT_NE(values_of(program), before); // the sound moved towards the second patch

    program.right_click(morph.bar);
    const auto unmap = item_starting(program, "Unmap ");
    EXPECT_TRUE(unmap.contains("30")) << "no \"Unmap <controller>\" item";
    ASSERT_TRUE(program.choose(unmap));
    turn_surface_knob(program, 10);
    program.settle();
    EXPECT_EQ(morph_param->get_current_val(), 96);
    EXPECT_EQ((int) morph.bar.getValue(), 96);
}

TEST(RandomiseMorph, AfterTheWindowIsBuiltAgainTheLearnedControllerReachesOnlyTheNewPanel)
{
    Program program(with_surface_on_learn_port());
    open_rand_morph(program);
    juce::Component::SafePointer<nep_gui::MorphControls> old_panel(program.window().morph_controls.get());
    program.right_click(old_panel->bar);
    ASSERT_TRUE(program.choose("MIDI Learn"));
    turn_surface_knob(program, 1);
    program.settle();

    program.rebuild_window();
    EXPECT_EQ(old_panel, nullptr);
    open_rand_morph(program);
    auto& morph = *program.window().morph_controls;
    auto* morph_param = nep_gui::MorphControls::find_morph_param(params_of(program));
    ASSERT_NE(morph_param, nullptr);
    EXPECT_EQ(morph_param->control, &morph.bar);

    const auto before = values_of(program);
    turn_surface_knob(program, 64);
    ASSERT_TRUE(program.wait_until([&] { return morph_param->get_current_val() == 64; }));
    ASSERT_TRUE(program.wait_until([&] { return (int) morph.bar.getValue() == 64; }));
    EXPECT_NE(values_of(program), before);
}
