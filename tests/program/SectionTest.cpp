// The synth page's sections as a user meets them: combo grids, randomise from the title, the
// title menu, the dirty marks after a patch load and an edit, titles drawn by the skin, and the
// effect preset after a type change.
#include "app/AppState.h"
#include "app/AudioAppState.h"
#include "derid/gui/DeridSectionBases.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/panels/LabeledControl.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/SelectionComponent.h"
#include "gui/widgets/SkinRegistry.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "support/ProgramRig.h"
#include "support/ProgramViews.h"
#include "support/SliderReading.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using tonvane_test::Program;
using Section = nep_gui::UIComponent_Section;
using tonvane_test::ab_point;

namespace
{
// Matches on the exact component name and hands back null when no section carries it. Callers
// either assert on the result or pass it through a dynamic_cast, which keeps a null as null.
Section* section_named(Program& program, const juce::String& name)
{
    return program.find<Section>([&](Section& s) { return s.getName() == name; });
}

/** The showing section combos (value lists of their own, or beside a knob or slider) with their
    parameters, one per section. */
std::vector<std::pair<nep_gui::MultiCombo*, nep_midi::Parameter*>> one_combo_per_section(Program& program)
{
    std::vector<std::pair<nep_gui::MultiCombo*, nep_midi::Parameter*>> found;
    // Controls and parameters are paired by index: control i is taken together with parameter i,
    // and the loop ends at the shorter of the two lists so that neither is read past its end.
    for (auto* s : program.find_all<Section>())
        for (int i = 0; i < s->m_section_controls.size() && i < s->m_params.size(); ++i)
        {
            auto* c = s->m_section_controls[i];
            // Entries can be null, and a control can be hidden or have no size. Those are passed
            // over because the caller goes on to click what it gets.
            if (c == nullptr || !c->isShowing() || c->getBounds().isEmpty())
                continue;
            nep_gui::MultiCombo* combo = nullptr;
            if (auto* l = dynamic_cast<nep_gui::LabelMultiCombo*>(c))
                combo = &l->m_combo;
            else if (auto* ls = dynamic_cast<nep_gui::LabelSlider*>(c))
                combo = ls->m_slider.get_combo();
            // At least two items are needed, since the grid test picks item 0 or item 1, whichever
            // is not the current one. A slider may also have no combo at all, hence the null
            // check.
            if (combo != nullptr && combo->isShowing() && combo->getNumItems() > 1)
            {
                found.emplace_back(combo, s->m_params[i]);
                // Leaves only the inner loop, so the search goes on with the next section and a
                // section gives at most one combo.
                break;
            }
        }
    return found;
}

/** NRPN selections of `p` that went to the synth. */
int sends_of(Program& program, const nep_midi::Parameter& p)
{
    const auto sent = program.device().sent_bytes();
    int n = 0;
    // Written as i + 1 < size because size() is unsigned: with nothing sent, size() - 1 would wrap
    // round to a huge number and the loop would read past the end.
    for (size_t i = 0; i + 1 < sent.size(); ++i)
        if (sent[i].size() == 3 && sent[i][1] == 0x63 && sent[i][2] == p.nrpn && sent[i + 1].size() == 3 &&
            sent[i + 1][1] == 0x62 && sent[i + 1][2] == p.nrpn_ext)
            ++n;
    return n;
}

/** How many parameters of `s` hold another value than in `before`. */
int changed(const Section& s, const std::map<nep_midi::Parameter*, int>& before)
{
    int n = 0;
    // Current values are read live through the pointers kept in the map. A parameter counts once
    // however far it moved, and one that is missing from the map is not looked at.
    for (auto& [p, v] : before)
        n += p->get_current_val() != v ? 1 : 0;
    return n;
}

// Takes a snapshot to hand to changed() later. Null entries are skipped, and a parameter listed
// twice gives a single entry. The map holds plain pointers, so it must not be used after the
// program that owns the parameters is gone.
std::map<nep_midi::Parameter*, int> values_of(const Section& s)
{
    std::map<nep_midi::Parameter*, int> values;
    for (auto* p : s.m_params)
        if (p != nullptr)
            values[p] = p->get_current_val();
    return values;
}

// The dirty mark is read from the title text itself, as a leading asterisk. The two skin helpers
// further down strip that same character before they ask the renderer anything.
bool starred(const Section& s)
{
    return s.m_title_label.getText().startsWith("*");
}

} // namespace

// For each combo the path is the same: a click opens the grid, a click on a cell closes it, and
// then the parameter, the combo and the MIDI sent must all agree on the new item.
TEST(SectionCombos, TenCombosOfDifferentSectionsOpenWholeGridsThatSetAndSendOnce)
{
    Program program;
    auto combos = one_combo_per_section(program);
    ASSERT_GE(combos.size(), 10u);
    // Only ever shrinks the list, thanks to the assertion above. Growing it would append null
    // pairs, which the loop would then dereference.
    combos.resize(10);
    for (auto [combo, p] : combos)
    {
        SCOPED_TRACE(p->name);
        program.click(*combo);
        auto& grid = combo->grid_component();
        // The cells can only be clicked once the grid is on screen, so the test waits for that
        // before it measures anything.
        ASSERT_TRUE(program.wait_until([&] { return grid.isShowing(); }));
        auto* host = grid.getParentComponent();
        ASSERT_NE(host, nullptr);
        // Whole: every cell inside the host, the grid at the size it asks for.
        EXPECT_TRUE(host->getLocalBounds().contains(grid.getBounds()));
        EXPECT_EQ(grid.getWidth(), grid.get_width());
        EXPECT_EQ(grid.getHeight(), grid.get_height());

        const int current = p->get_current_val();
        // Item n stands for the value min + n. With min 1 and a current value of 1 the pick is
        // item 1, so the value expected below is 2; with a current value of 5 the pick is item 0
        // and the expected value is 1.
        const int pick = current == p->min ? 1 : 0; // an item other than the one shown
        auto* cell = grid.get_cell(pick);
        ASSERT_NE(cell, nullptr);
        // Cleared after the grid has opened, so that the count below covers the cell click alone.
        program.device().clear_sent();
        program.click(*cell);
        EXPECT_FALSE(grid.isShowing());
        EXPECT_EQ(p->get_current_val(), p->min + pick);
        EXPECT_EQ(combo->getSelectedItemIndex(), pick);
        // The model and the combo are checked straight after the click, but the MIDI only once the
        // program has settled. Exactly one selection means the change was neither lost nor sent
        // twice.
        program.settle();
        EXPECT_EQ(sends_of(program, *p), 1);
    }
}

// Four ways to randomise run through one table. Each step ends by undoing itself, so the next one
// starts from the same values.
TEST(SectionTitle, ShiftAndCommandClicksAndTheMenuRandomiseAndSendKeepingUndo)
{
    Program program;
    auto* filter = section_named(program, "Filter 1");
    ASSERT_NE(filter, nullptr);
    // The undo is called on the object that owns the parameters, reached here through the first
    // parameter of the section.
    auto& params = *filter->m_params.getFirst()->owner;
    auto& title = filter->m_title_label;

    struct Step
    {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        { "shift-click (Rand Dials)", [&] { program.click(title, juce::ModifierKeys::shiftModifier); } },
        { "command-click (Rand All)", [&] { program.click(title, juce::ModifierKeys::commandModifier); } },
        { "menu Rand Dials",
          [&] {
              program.click(filter->m_opt_button);
              // A failed ASSERT inside a lambda returns from the lambda only. The loop below
              // carries on and its own checks then report the step, under the name given by
              // SCOPED_TRACE.
              ASSERT_TRUE(program.choose("Rand Dials"));
          } },
        { "menu Rand All",
          [&] {
              program.click(filter->m_opt_button);
              ASSERT_TRUE(program.choose("Rand All"));
          } },
    };
    for (auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        const auto before = values_of(*filter);
        program.device().clear_sent();
        step.act();
        program.settle();
        // At least one change is asked for rather than a change of every parameter, because a
        // random value can happen to equal the old one.
        EXPECT_GT(changed(*filter, before), 0);
        EXPECT_FALSE(program.device().sent_bytes().empty());
        EXPECT_TRUE(starred(*filter));
        // The step can be undone.
        EXPECT_TRUE(params.undo_rand());
        EXPECT_EQ(changed(*filter, before), 0);
    }
}

// Reset and Init are told apart by their targets: Reset returns to the value the patch was loaded
// with, Init goes to the parameter's own default.
TEST(SectionTitle, MenuInitResetAndSaveAct)
{
    Program program;
    auto* filter = section_named(program, "Filter 1");
    ASSERT_NE(filter, nullptr);
    auto* cutoff = program.parameter("/filter1/cutoff");
    auto& knob =
        *dynamic_cast<nep_gui::LabeledControl*>(program.control_of("/filter1/cutoff"))->get_control();
    const int loaded = cutoff->get_current_val();
    const auto centre = knob.getLocalBounds().getCentre();
    // The distance of 30 pixels is not important in itself. The assertion that follows makes sure
    // the value really moved, since Reset on an untouched knob would prove nothing.
    program.drag(knob, centre, centre + juce::Point<int>(0, 30));
    ASSERT_NE(cutoff->get_current_val(), loaded);
    EXPECT_TRUE(starred(*filter));

    program.click(filter->m_opt_button);
    ASSERT_TRUE(program.choose("Reset"));
    EXPECT_EQ(cutoff->get_current_val(), loaded);
    EXPECT_FALSE(starred(*filter));

    program.click(filter->m_opt_button);
    ASSERT_TRUE(program.choose("Init"));
    EXPECT_EQ(cutoff->get_current_val(), cutoff->get_default());

    // Save lists the ten named value slots in a popup inside the window, readable: each cell
    // shows its slot.
    program.click(filter->m_opt_button);
    ASSERT_TRUE(program.choose("Save"));
    auto& popup = filter->m_values_popup;
    ASSERT_TRUE(program.wait_until([&] { return popup.isShowing(); }));
    auto& window = program.window();
    // The popup has to be a direct child of the window for the next check to mean anything: its
    // bounds are relative to its parent, and they are compared with the window's local bounds.
    EXPECT_EQ(popup.getParentComponent(), &window);
    EXPECT_TRUE(window.getLocalBounds().contains(popup.getBounds()));
    for (int i = 0; i < nep_audio_app::AppState::slots_per_section; ++i)
    {
        auto* cell = popup.get_cell(i);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(popup.getLocalBounds().contains(cell->getBounds()));
        EXPECT_TRUE(cell->getText().isNotEmpty());
    }
    // The answer for the name dialog is queued before the click that brings the dialog up, so that
    // it is ready when the name is asked for.
    program.dialogs().push_texts(0, { "Bright" });
    program.click(*popup.get_cell(2));
    EXPECT_FALSE(popup.isShowing());
    // Slot names are kept by the audio application's state, so the general state is cast down to
    // it. Slots count from 0, which makes index 2 the third cell, and m_values_index tells which
    // section's slots are meant.
    auto* store = dynamic_cast<nep_audio_app::AppState*>(&program.state());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->get_slot_name(filter->m_values_index, 2), "Bright");
}

TEST(SectionDirty, AFreshPatchShowsNoMarkAndAnEditMarksOnlyItsSection)
{
    Program program;
    auto sections = program.find_all<Section>();
    for (auto* s : sections)
        EXPECT_FALSE(starred(*s)) << s->getName();

    auto& knob =
        *dynamic_cast<nep_gui::LabeledControl*>(program.control_of("/filter1/cutoff"))->get_control();
    const auto centre = knob.getLocalBounds().getCentre();
    program.drag(knob, centre, centre + juce::Point<int>(0, 30));
    // Comparing the two booleans checks both directions at once: Filter 1 must carry the mark and
    // every other section must not.
    for (auto* s : sections)
        EXPECT_EQ(starred(*s), s->getName() == "Filter 1") << s->getName();

    // A/B (a click on the skin's A/B mark in the title) there and back: B is the loaded patch,
    // A brings the edit and its mark back.
    auto* filter = section_named(program, "Filter 1");
    auto* cutoff = program.parameter("/filter1/cutoff");
    // Noted before the first A/B click, because that click replaces the current value with the one
    // from the patch. The second click is then measured against this number.
    const int edited = cutoff->get_current_val();
    program.click(filter->m_title_label, {}, ab_point(*filter));
    EXPECT_TRUE(filter->m_ab_active);
    EXPECT_EQ(cutoff->get_current_val(), cutoff->patch_val.load());
    EXPECT_FALSE(starred(*filter));
    program.click(filter->m_title_label, {}, ab_point(*filter));
    EXPECT_FALSE(filter->m_ab_active);
    EXPECT_EQ(cutoff->get_current_val(), edited);
    EXPECT_TRUE(starred(*filter));
}

// The patch arrives over MIDI here instead of being edited in the window, so selectors must follow
// it while no section counts as changed.
TEST(SectionDirty, APatchFromTheSynthShowsItsTypeAndModeInTheSelectorsAndNoMark)
{
    Program::Options options;
    options.follow_synth = true;
    Program program(options);
    // The synth holds, in slot 5, a patch with a chorus in front and oscillator 2 in wavescan mode.
    ASSERT_TRUE(program.select_on_synth(5, { { "/fx/pre/type", 1 }, { "/osc2/mode", 1 } }, "Chorus Scan"));

    auto* fx_combo = dynamic_cast<nep_gui::LabelMultiCombo*>(program.control_of("/fx/pre/type"));
    ASSERT_NE(fx_combo, nullptr);
    EXPECT_EQ(fx_combo->m_combo.getText(), "Chorus");
    // The section is looked up as "Osc 1", the name it has before its header button is used. The
    // mode of oscillator 2 is checked only after a click on button "2" has switched the section
    // over.
    auto* osc = dynamic_cast<nep_tv::Derid::UIComponent_AutoSection*>(section_named(program, "Osc 1"));
    ASSERT_NE(osc, nullptr);
    juce::Button* second = nullptr;
    // Header buttons are found by their text, not by position, so their order in the row does not
    // matter.
    for (int i = 0; i < osc->m_header_buttons.size(); ++i)
        if (osc->m_header_buttons.button(i)->getButtonText() == "2")
            second = osc->m_header_buttons.button(i);
    ASSERT_NE(second, nullptr);
    program.click(*second);
    auto* mode_combo = dynamic_cast<nep_gui::LabelMultiCombo*>(program.control_of("/osc2/mode"));
    ASSERT_NE(mode_combo, nullptr);
    EXPECT_TRUE(mode_combo->isShowing());
    EXPECT_EQ(mode_combo->m_combo.getText(), "Wavescan");

    for (auto* s : program.find_all<Section>())
        EXPECT_FALSE(starred(*s)) << s->getName();
}

namespace
{
// Allows each of red, green and blue to differ by up to 3 out of 255, which absorbs small rounding
// differences in drawing: 100 against 103 passes, 100 against 104 does not. Alpha is not compared.
bool close(juce::Colour a, juce::Colour b)
{
    auto near = [](juce::uint8 x, juce::uint8 y) { return std::abs((int) x - (int) y) <= 3; };
    return near(a.getRed(), b.getRed()) && near(a.getGreen(), b.getGreen()) && near(a.getBlue(), b.getBlue());
}

/** What the skin draws for the section's title, alone, at the title's size. */
juce::Image skin_title(const Section& s, bool dirty, bool ab)
{
    auto& title = s.m_title_label;
    juce::Image image(juce::Image::ARGB, title.getWidth(), title.getHeight(), true);
    juce::Graphics g(image);
    // The asterisk is taken off because the renderer is told about the dirty state through its own
    // flag. With it left in, the text would be wider and the mark could land elsewhere.
    auto text = title.getText();
    if (text.startsWith("*"))
        text = text.substring(1);
    nep_gui::TonvaneLookAndFeel::current_renderer()->draw_section_title(
        g, title.getLocalBounds().toFloat(), text, title.getFont(), title.getJustificationType(),
        s.m_section_colour, dirty, ab);
    return image;
}
/** The width of the A/B area the skin draws in a section's title (three times its mark's). */
int ab_width(const Section& s)
{
    auto& title = s.m_title_label;
    // Stripped just as in skin_title(), so that the area is measured for the same text the title
    // is drawn with.
    auto text = title.getText();
    if (text.startsWith("*"))
        text = text.substring(1);
    return juce::roundToInt(nep_gui::TonvaneLookAndFeel::current_renderer()
                                ->get_section_ab_area(title.getLocalBounds().toFloat(), text, title.getFont(),
                                                      title.getJustificationType())
                                .getWidth());
}
} // namespace

TEST(SectionSkin, TitleHeaderAndAbMarkAreDrawnByTheSkinOfTheSettings)
{
    // Each skin gets a program of its own, started with that skin already in its settings, so
    // nothing drawn for the previous skin carries over.
    for (int skin : { 0, 1, (int) nep_gui::real2_skin, 4 })
    {
        SCOPED_TRACE("skin " + juce::String(skin));
        Program::Options options;
        options.settings = { { "skin", skin }, { "default_skin_set", 1 }, { "midi_sets_dirty", 0 } };
        Program program(options);
        ASSERT_EQ(nep_app::AppState::m_current_skin.id, skin);
        auto* renderer = nep_gui::TonvaneLookAndFeel::current_renderer();
        ASSERT_NE(renderer, nullptr);
        auto* filter = section_named(program, "Filter 1");
        ASSERT_NE(filter, nullptr);

        // The header strip: the skin's drawing, not the flat title colour.
        const juce::Rectangle<int> header(filter->m_flex_margin_x + 2, filter->m_flex_margin_y,
                                          filter->getWidth() - 2 * filter->m_flex_margin_x - 4,
                                          filter->title_bar_height() - 2 * filter->m_flex_margin_y);
        juce::Image expected(juce::Image::ARGB, filter->getWidth(), filter->getHeight(), true);
        {
            juce::Graphics g(expected);
            // A solid ground gives see-through parts of the header a definite colour, which
            // matters because close() ignores alpha.
            g.fillAll(juce::Colours::black);
            renderer->draw_section_header(g, header.toFloat(), filter->m_section_colour);
        }
        auto shown = program.snapshot(*filter);
        // Two heights are sampled near the left end, the middle and the last row, so a flat fill
        // does not pass for a shaded one. getBottom() lies just outside the rectangle, hence the -
        // 1.
        for (auto p : { juce::Point<int>(header.getX() + 2, header.getCentreY()),
                        juce::Point<int>(header.getX() + 2, header.getBottom() - 1) })
            EXPECT_TRUE(close(shown.getPixelAt(p.x, p.y), expected.getPixelAt(p.x, p.y)))
                << shown.getPixelAt(p.x, p.y).toString() << " at " << p.toString();

        // The title's mark: off on a clean section, lit once it is edited, a ring while A/B is on.
        const auto mark = ab_point(*filter);
        // The mark's point is relative to the title label, while the snapshot covers the whole
        // section, so the label's position is added.
        const auto in_section = filter->m_title_label.getPosition() + mark;
        // Takes a new snapshot on each call, so that the same lambda shows the mark as it is after
        // every later step.
        auto mark_colour = [&] { return program.snapshot(*filter).getPixelAt(in_section.x, in_section.y); };
        EXPECT_TRUE(close(mark_colour(), skin_title(*filter, false, false).getPixelAt(mark.x, mark.y)));
        // Even idle the mark is seen on the bar: it stands out from the bar beside it.
        {
            const auto shot = program.snapshot(*filter);
            // The A/B area is three times as wide as the mark. For a mark 8 pixels wide the sample
            // therefore lies 24 pixels to the left, well clear of it and on the bar.
            const auto beside = shot.getPixelAt(in_section.x - ab_width(*filter), in_section.y);
            EXPECT_GE(tonvane_test::channel_distance(mark_colour(), beside), 0.25f)
                << mark_colour().toString() << " beside " << beside.toString();
        }
        auto& knob =
            *dynamic_cast<nep_gui::LabeledControl*>(program.control_of("/filter1/cutoff"))->get_control();
        const auto centre = knob.getLocalBounds().getCentre();
        program.drag(knob, centre, centre + juce::Point<int>(0, 30));
        ASSERT_TRUE(starred(*filter));
        EXPECT_TRUE(close(mark_colour(), skin_title(*filter, true, false).getPixelAt(mark.x, mark.y)));
        program.click(filter->m_title_label, {}, ab_point(*filter));
        ASSERT_TRUE(filter->m_ab_active);
        // Drawn with the dirty flag off and the A/B flag on: while the stored values are showing,
        // the section has no asterisk.
        const auto ring = skin_title(*filter, false, true).getPixelAt(mark.x, mark.y);
        EXPECT_TRUE(close(mark_colour(), ring)) << mark_colour().toString() << " " << ring.toString();
        // Makes sure the ring and the lit mark differ at this point. If they were alike, the check
        // above could pass without the click having changed the drawing.
        EXPECT_FALSE(close(ring, skin_title(*filter, true, false).getPixelAt(mark.x, mark.y)));
    }
}

TEST(SectionTitle, TheAbZoneSaysWhatItDoesAndOnlyAPlainClickThereSwitchesAb)
{
    Program program;
    auto* filter = section_named(program, "Filter 1");
    ASSERT_NE(filter, nullptr);
    auto& title = filter->m_title_label;
    // The tip depends on where the pointer is inside the title, so the pointer is moved first and
    // the tip read afterwards.
    auto tip_at = [&](juce::Point<int> p) {
        program.move_to(title, p);
        return title.getTooltip();
    };
    // Before any change the mark already says what it is for.
    ASSERT_FALSE(starred(*filter));
    EXPECT_EQ(tip_at(ab_point(*filter)),
              "A/B: compares the edited values with the stored ones once this section is changed");
    // On an unchanged section there is nothing to compare, so the same click that switches A/B
    // later must have no effect here.
    program.click(title, {}, ab_point(*filter));
    EXPECT_FALSE(filter->m_ab_active);
    auto& knob =
        *dynamic_cast<nep_gui::LabeledControl*>(program.control_of("/filter1/cutoff"))->get_control();
    const auto centre = knob.getLocalBounds().getCentre();
    program.drag(knob, centre, centre + juce::Point<int>(0, 30));
    ASSERT_TRUE(starred(*filter));
    EXPECT_EQ(tip_at(ab_point(*filter)), "A/B: click to compare with the stored values");
    EXPECT_EQ(tip_at({ title.getWidth() / 2, title.getHeight() / 2 }), "");

    // Shift and Command clicks there randomise, a right click opens no A/B.
    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        bool randomises;
    };
    const Case cases[] = {
        { "shift", juce::ModifierKeys::shiftModifier, true },
        { "command", juce::ModifierKeys::commandModifier, true },
        { "right", juce::ModifierKeys::rightButtonModifier, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto before = values_of(*filter);
        // The right button has its own helper in the rig, while the two keys are passed to an
        // ordinary click as modifiers.
        if (c.mods.isRightButtonDown())
            program.right_click(title, ab_point(*filter));
        else
            program.click(title, c.mods, ab_point(*filter));
        // A menu left open by the right click would still be in the way of the clicks that follow.
        program.close_menus();
        program.settle();
        EXPECT_FALSE(filter->m_ab_active);
        // Both sides are booleans: Shift and Command must change at least one value, and the right
        // click must change none.
        EXPECT_EQ(changed(*filter, before) > 0, c.randomises);
    }

    // A plain click switches A/B, and the tip then says how back.
    program.click(title, {}, ab_point(*filter));
    EXPECT_TRUE(filter->m_ab_active);
    EXPECT_EQ(tip_at(ab_point(*filter)), "A/B: click to go back to the edited values");
}

TEST(SectionEffects, ATypeChosenShowsHoldsAndSendsItsFirstPresetWhileAPatchKeepsItsOwn)
{
    Program::Options options;
    options.follow_synth = true;
    Program program(options);
    auto* preset = program.parameter("/fx/pre/preset");
    auto* type_control = dynamic_cast<nep_gui::LabelMultiCombo*>(program.control_of("/fx/pre/type"));
    auto* preset_control = dynamic_cast<nep_gui::LabelMultiCombo*>(program.control_of("/fx/pre/preset"));
    ASSERT_TRUE(preset != nullptr && type_control != nullptr && preset_control != nullptr);
    auto& type_combo = type_control->m_combo;
    auto& preset_combo = preset_control->m_combo;

    ASSERT_TRUE(program.choose_in_grid(type_combo, "Chorus"));
    ASSERT_TRUE(preset_combo.isShowing());
    // Moves the preset away from 0 first. Otherwise the 0 expected after the change of type could
    // simply be the value it always had.
    ASSERT_TRUE(program.choose_in_grid(preset_combo, "Chorus 3"));
    program.flush_midi();
    ASSERT_EQ(preset->get_current_val(), 2);

    // Another type: its first preset, in the model, on the screen and at the synth.
    ASSERT_TRUE(program.choose_in_grid(type_combo, "Flanger"));
    program.settle();
    EXPECT_EQ(preset_combo.getText(), "Flanger 1");
    EXPECT_EQ(preset->get_current_val(), 0);
    const auto sent = tonvane_test::values_sent(program, *preset);
    ASSERT_FALSE(sent.empty());
    // The record of sent MIDI is not cleared in this test, so it may still hold the earlier choice
    // of preset. Only the last value tells what the synth ends up with.
    EXPECT_EQ(sent.back(), 0);
    // A refresh of every control keeps it.
    program.app().get_params()->update_ui(true);
    EXPECT_EQ(preset_combo.getText(), "Flanger 1");

    // A patch from the synth brings its preset with its type: shown and kept as it comes.
    ASSERT_TRUE(
        program.select_on_synth(5, { { "/fx/pre/type", 3 }, { "/fx/pre/preset", 2 } }, "Rotary Three"));
    EXPECT_EQ(type_combo.getText(), "Rotary");
    EXPECT_EQ(preset->get_current_val(), 2);
    EXPECT_EQ(preset_combo.getText(), "Rotary 3");

    // A type turned on the synth alone: the selector names the preset the editor holds.
    auto* type = program.parameter("/fx/pre/type");
    const int raw = type->get_midi_val(4, false, false);
    // The order is that of any NRPN change: controllers 99 and 98 select the parameter, then 6 and
    // 38 carry the value in two 7-bit halves. A raw value of 300 goes out as 2 and 44, since 2 *
    // 128 + 44 = 300.
    program.device().inject({ 0xB0, 99, (juce::uint8) type->nrpn });
    // A negative nrpn_ext is sent as 0, because cast to a byte it would become a number above 127,
    // which is no valid MIDI data byte.
    program.device().inject({ 0xB0, 98, (juce::uint8) juce::jmax(0, type->nrpn_ext) });
    program.device().inject({ 0xB0, 6, (juce::uint8)(raw / 128) });
    program.device().inject({ 0xB0, 38, (juce::uint8)(raw % 128) });
    program.flush_midi();
    ASSERT_TRUE(program.wait_until([&] { return type_combo.getText() == "Phaser"; }));
    // The preset stays at 2 and only its name follows the new type, whereas a type picked in the
    // grid above moved it to 0.
    EXPECT_EQ(preset_combo.getText(), "Phaser 3");
    EXPECT_EQ(preset->get_current_val(), 2);
}
