// What the user sees follows every change of the sound: the rig's screen check caught in the act,
// the three ways of randomising, A/B on an edited section, and the morph between the two patches
// its selectors show.
#include "gui/panels/LabeledControl.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/patches/Presets_UI.h"
#include "gui/perform/MorphControls.h"
#include "gui/perform/RandControls.h"
#include "gui/main/StatusBar.h"
#include "gui/perform/VMacros.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/MySlider.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"
#include "support/ProgramRig.h"
#include "support/ProgramViews.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

using tonvane_test::Program;
using Section = nep_gui::UIComponent_Section;
using tonvane_test::ab_point;

namespace
{
using Screen_Values = std::map<nep_midi::Parameter*, int>;

// Snapshots the current value of each registered parameter, leaving out null entries and those
// whose index is -1. The keys are raw pointers into the engine's parameters, so a snapshot must
// not outlive its Program.
Screen_Values screen_values(Program& program)
{
    Screen_Values v;
    for (auto& p : program.engine().get_parameters()->get_params())
        if (p != nullptr && p->index != -1)
            v[p.get()] = p->get_current_val();
    return v;
}

/** The parameters whose value moved since `before` and whose control shows on the screen. */
std::vector<nep_midi::Parameter*> moved_and_shown_on_screen(const Screen_Values& before)
{
    // Walks the earlier snapshot rather than the engine, so a parameter missing from `before` is
    // not reported. A moved parameter without a showing control is dropped too.
    std::vector<nep_midi::Parameter*> out;
    for (auto& [p, v] : before)
        if (p->get_current_val() != v && p->control != nullptr && p->control->isShowing())
            out.push_back(p);
    return out;
}

// Gives null when no section bears that exact name, which is why callers assert on the result
// before using it.
Section* screen_section(Program& program, const juce::String& name)
{
    return program.find<Section>([&](Section& s) { return s.getName() == name; });
}

// Reaches through the labelled wrapper to the slider inside. The parameter's control must be a
// LabeledControl holding a juce::Slider. As the function returns a reference, it can only use
// EXPECT: ASSERT needs a void function.
juce::Slider& screen_knob(Program& program, const juce::String& parameter)
{
    auto* labelled = dynamic_cast<nep_gui::LabeledControl*>(program.control_of(parameter));
    EXPECT_NE(labelled, nullptr) << parameter;
    return *dynamic_cast<juce::Slider*>(labelled->get_control());
}

// Returns void so that ASSERT_TRUE can be used. A failed wait leaves only this helper, and the
// calling test carries on.
void open_screen_rand_morph(Program& program)
{
    program.click(program.window().sub_panel.rand_morph_button);
    ASSERT_TRUE(program.wait_until([&program] { return program.window().rand_controls->isShowing(); }));
}

// Points at a Program local to the test that sets it, so it is valid only until that test returns.
Program* screen_checked_program = nullptr;

} // namespace

TEST(ScreenCheck, AKnobSetBehindItsParametersBackFailsTheCheckNamingIt)
{
    Program program;
    auto* cutoff = program.parameter("/filter1/cutoff");
    ASSERT_NE(cutoff, nullptr);
    auto& knob = screen_knob(program, cutoff->name);
    ASSERT_TRUE(knob.isShowing());
    EXPECT_TRUE(program.screen_differences().empty());

    const double held = knob.getValue();
    // Goes to whichever end the knob is not at, so the position differs from the held one. Without
    // a notification the parameter is not told, and the two disagree.
    knob.setValue(held == knob.getMinimum() ? knob.getMaximum() : knob.getMinimum(), juce::dontSendNotification);
    screen_checked_program = &program;
    // The macro passes only if the statement raises exactly one non-fatal failure containing this
    // text, so the screen has to agree everywhere else at this point.
    EXPECT_NONFATAL_FAILURE(screen_checked_program->check_screen(), "(/filter1/cutoff) position shows");
    knob.setValue(held, juce::dontSendNotification);
    EXPECT_TRUE(program.screen_differences().empty());

    // A section mark that disagrees with its parameters is named too.
    auto* filter = screen_section(program, "Filter 1");
    ASSERT_NE(filter, nullptr);
    const auto title = filter->m_title_label.getText();
    // The knob is back in place by now, so the added star is the only disagreement. The title is
    // restored afterwards for the same reason.
    filter->m_title_label.setText("*" + title, juce::dontSendNotification);
    EXPECT_NONFATAL_FAILURE(screen_checked_program->check_screen(), "is marked changed");
    filter->m_title_label.setText(title, juce::dontSendNotification);
}

TEST(ScreenCheck, AStatusBarNameCategoryOrStoreMarkApartFromTheModelFailsTheCheck)
{
    Program program;
    auto& bar = tonvane_test::status_bar(program);
    auto& store = tonvane_test::patch_panel(program).store_button;
    ASSERT_TRUE(bar.get_name_label().isShowing());
    ASSERT_TRUE(bar.category.isShowing());
    ASSERT_TRUE(store.isShowing());
    EXPECT_TRUE(program.screen_differences().empty());
    // The line of the status bar's own comparison (a bound control's may come beside it).
    auto told = [&program](const juce::String& text) {
        for (auto& line : program.screen_differences())
            if (line.contains(text))
                return true;
        return false;
    };

    auto& name = bar.get_name_label();
    const auto shown = name.getText();
    name.setText(shown + " Old", juce::dontSendNotification);
    EXPECT_TRUE(told("the status bar's name shows \"" + shown + " Old\", the patch in the editor is"));
    name.setText(shown, juce::dontSendNotification);

    const int category = bar.category.getSelectedItemIndex();
    // Picks index 1 unless that is already chosen, then 2: from 0 it goes to 1, from 1 to 2. The
    // selection therefore always changes, and silently, so that the bar alone moves.
    bar.category.setSelectedItemIndex(category == 1 ? 2 : 1, juce::dontSendNotification);
    EXPECT_TRUE(told("the status bar's category shows"));
    bar.category.setSelectedItemIndex(category, juce::dontSendNotification);

    // The mark lit over an unchanged editor: the check says which side is wrong.
    store.getProperties().set("alert", true);
    EXPECT_TRUE(told("the Store button is marked changed, the editor counts as unchanged"));
    EXPECT_TRUE(told("the Store mark is wrong"));
    store.getProperties().set("alert", false);
    EXPECT_TRUE(program.screen_differences().empty());
}

TEST(ScreenAgrees, EveryWayOfRandomisingShowsTheNewValuesAndMarksTheChange)
{
    using Way = std::function<void(Program&, Section&)>;
    // Each way takes the program and the section under test. The first ignores the section, as its
    // button belongs to the panel, while the other two start from the section's own title row.
    const std::pair<const char*, Way> ways[] = {
        { "the panel's Rand", [](Program& p, Section&) { p.click(p.window().rand_controls->rand_button); } },
        { "the title menu's Rand All",
          [](Program& p, Section& s) {
              p.click(s.m_opt_button);
              ASSERT_TRUE(p.menu_open());
              ASSERT_TRUE(p.choose("Rand All"));
          } },
        { "a Shift-click on the title",
          [](Program& p, Section& s) { p.click(s.m_title_label, juce::ModifierKeys::shiftModifier); } },
    };
    for (auto& [way, act] : ways)
    {
        SCOPED_TRACE(way);
        // Each way gets a fresh program. With a shared one, the second way would start with the
        // star and the alert left by the first, and the assertions below would stop it.
        Program program;
        open_screen_rand_morph(program);
        auto* osc = screen_section(program, "Osc 1");
        ASSERT_NE(osc, nullptr);
        auto& store = program.window().get_presets_ui()->store_button;
        ASSERT_FALSE(osc->m_title_label.getText().startsWith("*"));
        ASSERT_FALSE((bool) store.getProperties()["alert"]);

        // Taken after the panel is open and just before the act, so that what has moved afterwards
        // comes from the randomising.
        const auto before = screen_values(program);
        act(program, *osc);
        program.flush_midi();
        const auto moved = moved_and_shown_on_screen(before);
        // If nothing on the screen had moved, the comparison of controls with parameters below
        // would prove nothing about randomising.
        ASSERT_FALSE(moved.empty());
        EXPECT_TRUE(osc->m_title_label.getText().startsWith("*")) << osc->m_title_label.getText();
        EXPECT_TRUE((bool) store.getProperties()["alert"]);
        // The rig's check compares every showing control with its parameter and every section's
        // changed mark with its parameters.
        const auto differences = program.screen_differences();
        // The streamed message is evaluated only when the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(differences.empty()) << differences.size() << " differ, the first: " << differences.front();
    }
}

TEST(ScreenAgrees, ABOnAnEditedSectionShowsTheStoredValuesAndTheEditBack)
{
    Program program;
    auto* filter = screen_section(program, "Filter 1");
    ASSERT_NE(filter, nullptr);
    auto* cutoff = program.parameter("/filter1/cutoff");
    ASSERT_NE(cutoff, nullptr);
    auto& knob = screen_knob(program, cutoff->name);
    // Read before the drag, as the value A/B has to bring back. The drag must then really move the
    // parameter, or the stored and edited sides could not be told apart.
    const int stored = cutoff->patch_val.load();
    const auto centre = knob.getLocalBounds().getCentre();
    program.drag(knob, centre, centre + juce::Point<int>(0, 40));
    const int edited = cutoff->get_current_val();
    ASSERT_NE(edited, stored);
    ASSERT_EQ((int) knob.getValue(), edited);

    program.click(filter->m_title_label, {}, ab_point(*filter));
    ASSERT_TRUE(filter->m_ab_active);
    EXPECT_EQ((int) knob.getValue(), stored);
    // Checks the whole section, not just the dragged cutoff: each parameter with a showing control
    // must hold its patch value while A/B is active.
    for (auto* p : filter->m_params)
        if (p != nullptr && p->control != nullptr && p->control->isShowing())
            EXPECT_EQ(p->get_current_val(), p->patch_val.load()) << p->name;

    // The same click at the same point switches A/B off again. The knob must return to the edited
    // value, so the edit has to survive the comparison.
    program.click(filter->m_title_label, {}, ab_point(*filter));
    ASSERT_FALSE(filter->m_ab_active);
    EXPECT_EQ((int) knob.getValue(), edited);
}

namespace
{
/** What loading slot `index` from the patch selector puts into the parameters. */
Screen_Values screen_loaded_values(Program& program, int index)
{
    // This is no mere read: it picks the slot as a user would, and that patch stays loaded when
    // the function returns.
    auto& panel = *program.window().get_presets_ui();
    EXPECT_TRUE(program.pick(panel.preset_selector, index));
    program.settle();
    EXPECT_EQ(panel.current_index.load(), index);
    return screen_values(program);
}

bool screen_morph_candidate(const nep_midi::Parameter& p)
{
    // Besides being a dial that may morph and vary in some section, the parameter needs at least
    // one of the three numbers. With cc at -1 and nrpn at 5 it counts; with all three at -1 it
    // does not.
    return p.may_morph && p.may_vary && p.ui_section != -1 && nep_midi::Parameters::is_dial(p) &&
           (p.cc != -1 || p.nrpn != -1 || p.ctrl_alt != -1);
}

void screen_click_bar_at(Program& program, nep_gui::MySlider& bar, int amount)
{
    // The slider's own mapping turns the amount into an x inside the bar, rounded to a whole
    // pixel. The caller asserts that the bar then holds exactly this amount.
    const int x = juce::roundToInt(bar.getPositionOfValue(amount));
    program.click(bar, {}, juce::Point<int>(x, bar.getHeight() / 2));
    program.flush_midi();
}
} // namespace

TEST(ScreenAgrees, TheMorphBlendsThePatchesItsSelectorsShow)
{
    Program program;
    // Patch A: a randomised sound stored in A001; patch B: the untouched init patch in A003,
    // which keeps only a few values of its own.
    open_screen_rand_morph(program);
    program.click(program.window().rand_controls->rand_button);
    program.flush_midi();
    // Storing has to come before the loads below, which replace the randomised values in the
    // editor.
    tonvane_test::store_as(program, "Morph From");
    // Index 2 is A003 and index 0 is A001. A is loaded last, so the morph starts with patch A in
    // the editor.
    const auto b = screen_loaded_values(program, 2);
    const auto a = screen_loaded_values(program, 0);
    int differing = 0;
    for (auto& [p, v] : a)
        differing += screen_morph_candidate(*p) && b.at(p) != v ? 1 : 0;
    // Guards the blend check below, which looks only at candidates that differ between the patches
    // and would pass unseen if there were none.
    ASSERT_GT(differing, 10);

    auto& morph = *program.window().morph_controls;
    ASSERT_TRUE(program.pick(morph.preset_1, 0));
    ASSERT_TRUE(program.pick(morph.preset_2, 2));
    EXPECT_EQ(morph.preset_1.getText(), "A001: Morph From");
    EXPECT_EQ(morph.preset_2.getText(), "A003: Init P3");
    // The bar starts at 0: it goes to the far end first, so that every click moves it.
    for (int amount : { 127, 0, 40 })
    {
        SCOPED_TRACE(amount);
        program.clock().advance(1000); // the user comes back to the bar later
        screen_click_bar_at(program, morph.bar, amount);
        ASSERT_EQ((int) morph.bar.getValue(), amount);
        // The expected value runs linearly from A at 0 to B at 127, and the cast cuts the offset
        // towards zero. With A at 100, B at 20 and amount 40, the offset -80 * 40 / 127 is about
        // -25.2, becomes -25 and gives 75.
        for (auto& [p, va] : a)
            if (screen_morph_candidate(*p) && va != b.at(p))
                EXPECT_EQ(p->get_current_val(), va + (int) ((double) (b.at(p) - va) * amount / 127.0)) << p->name;
    }
}

TEST(ScreenAgrees, TheVMacroPageMarksNothingOfAFreshlyLoadedPatch)
{
    Program program;
    auto* page_button = program.find_text("V-Macro");
    ASSERT_NE(page_button, nullptr);
    program.click(*page_button);
    auto& panel = *program.window().get_presets_ui();
    for (int slot : { -1, 2 }) // as started, then another slot loaded
    {
        SCOPED_TRACE(slot);
        // -1 stands for the patch present at the start, so nothing is picked in that round.
        if (slot != -1)
        {
            ASSERT_TRUE(program.pick(panel.preset_selector, slot));
            program.settle();
        }
        int shown = 0;
        for (auto* s : program.window().m_sections)
            if (s->isShowing() && s->findParentComponentOfClass<nep_gui::VMacros>() != nullptr)
            {
                ++shown;
                EXPECT_FALSE(s->m_title_label.getText().startsWith("*")) << s->m_title_label.getText();
            }
        // The star check runs only for showing sections inside the V-Macro page. At least nine
        // must have been counted, or an empty page would pass.
        EXPECT_GT(shown, 8);
        const auto differences = program.screen_differences();
        EXPECT_TRUE(differences.empty()) << differences.size() << " differ, the first: " << differences.front();
    }
}
