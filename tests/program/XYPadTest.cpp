// The XY pads as a user meets them: "XY / Performance" in the sub panel shows four pads; the
// pads' right-click menu, the knobs' mapping menu and (in an edition without right-click menus)
// the Map buttons map parameters to their axes; a drag moves the mapped knobs and reaches the
// synth; the mappings travel with the patch and the global set with the settings.
#include "app/UserFolders.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/panels/LabeledControl.h"
#include "gui/patches/Presets_UI.h"
#include "gui/perform/XYPanel.h"
#include "gui/setup/Setup.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"
#include "support/DeridPanelRig.h"
#include "support/MessageLoop.h"
#include "support/PatchLibrary.h"
#include "support/ProgramRig.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using tonvane_test::Program;
using tonvane_test::values_sent;

namespace
{
const char* const semi = "/osc1/semi";
const char* const cutoff = "/filter1/cutoff";
const char* const res = "/filter1/res";

nep_gui::XYPanel& xy_panel(Program& p)
{
    return *p.window().xy_panel;
}

nep_gui::XYUI& unit(Program& p, int i)
{
    return *xy_panel(p).pads[i];
}

nep_gui::XYPad& pad(Program& p, int i)
{
    return unit(p, i).pad;
}

void open_xy(Program& p)
{
    p.click(p.window().sub_panel.xy_button);
    ASSERT_TRUE(p.wait_until([&] { return pad(p, 0).isShowing(); }));
}

/** The bottom-left and top-right corners of a pad's square, and a point beyond the top right. */
juce::Point<int> bottom_left(nep_gui::XYPad& pad)
{
    return { 0, pad.side - 1 }; // the square's last row; its bottom edge lies outside the pad
}
juce::Point<int> top_right(nep_gui::XYPad& pad)
{
    return { pad.side - 1, 0 };
}
juce::Point<int> beyond_top_right(nep_gui::XYPad& pad)
{
    return { pad.side + 30, -30 };
}

bool pad_menu_has_random(Program& p)
{
    for (const auto& t : p.menu_texts())
        if (t == "Random")
            return true;
    return false;
}
} // namespace

TEST(XYPadProgram, PadMenusMapTheAxesAndADragMovesTheKnobsOnceForEachValue)
{
    Program::Options o;
    // The synth's controllers reach the editor, as an earlier run's MIDI settings say.
    o.settings = { { "midi_in", 1 }, { "midi_sets_dirty", 0 } };
    Program p(o);
    open_xy(p);
    auto& first = pad(p, 0);
    EXPECT_FALSE(first.is_active());

    p.right_click(first);
    ASSERT_TRUE(p.menu_open());
    EXPECT_EQ(p.menu_texts(), (std::vector<juce::String>{ "Clear X", "Clear Y", "Clear X & Y", "Assign X",
                                                          "Assign Y", "Invert X", "Invert Y" }));
    EXPECT_FALSE(pad_menu_has_random(p)) << "this edition offers no random categories";
    ASSERT_TRUE(p.choose_path("Assign Y/Filter/Filter 1/Cutoff"));
    EXPECT_FALSE(first.is_active());

    // The knob's mapping menu names what each axis holds and maps the knob to pad 1's X.
    auto* knob = p.control_of(semi);
    ASSERT_NE(knob, nullptr);
    p.right_click(*knob);
    ASSERT_TRUE(p.choose("Map to XY"));
    const auto axes = p.menu_texts();
    ASSERT_EQ(axes.size(), 8u);
    EXPECT_EQ(axes[0], "Map to XY 1-X: <Empty>");
    EXPECT_TRUE(axes[1].startsWith("Map to XY 1-Y: ")) << axes[1];
    EXPECT_NE(axes[1], "Map to XY 1-Y: <Empty>");
    ASSERT_TRUE(p.choose(axes[0]));
    ASSERT_TRUE(first.is_active());
    // The pad names its axes as the user knows the knobs, not by their paths.
    EXPECT_EQ(first.axis(false).name, "Osc1 Semi");
    EXPECT_EQ(first.axis(true).name, "Filter1 Cutoff");
    EXPECT_TRUE(p.window().presets_ui_dirty) << "a mapping of the patch's set is an edit";

    // From the bottom left to beyond the top right: each knob runs from its start to its end,
    // and each value it passes reaches the synth once.
    auto* semi_p = p.parameter(semi);
    auto* cutoff_p = p.parameter(cutoff);
    p.drag(first, bottom_left(first), bottom_left(first));
    ASSERT_EQ(semi_p->get_current_val(), semi_p->min);
    ASSERT_EQ(cutoff_p->get_current_val(), cutoff_p->min);
    p.device().clear_sent();
    p.drag(first, bottom_left(first), beyond_top_right(first), {}, 60);
    EXPECT_EQ(semi_p->get_current_val(), semi_p->max);
    EXPECT_EQ(cutoff_p->get_current_val(), cutoff_p->max);
    for (auto* param : { semi_p, cutoff_p })
    {
        const auto sent = values_sent(p, *param);

        // The values only rise, so a value sent twice shows as a repeat.
        ASSERT_GE(sent.size(), 2u) << param->get_name();
        EXPECT_EQ(std::set<int>(sent.begin(), sent.end()).size(), sent.size()) << param->get_name();
        EXPECT_NE(sent.front(), param->get_midi_val(param->min, false, false)) << param->get_name();
        EXPECT_EQ(sent.back(), param->get_midi_val(param->max, false, false)) << param->get_name();
    }
    EXPECT_EQ(first.axis(false).position, first.travel);
    EXPECT_EQ(first.axis(true).position, 0);

    // Command holds X: a drag back to the bottom left moves only the cutoff.
    p.drag(first, top_right(first), bottom_left(first), juce::ModifierKeys::commandModifier);
    EXPECT_EQ(semi_p->get_current_val(), semi_p->max);
    EXPECT_EQ(cutoff_p->get_current_val(), cutoff_p->min);

    // Turning the knob moves the point: the semitone knob down to its start takes X left.
    const auto centre = knob->getLocalBounds().getCentre();
    p.drag(*knob, centre, centre + juce::Point<int>(0, 400), {}, 10);
    EXPECT_EQ(semi_p->get_current_val(), semi_p->min);
    EXPECT_EQ(first.axis(false).position, 0);

    // So does a change from the synth: the semitones to their end take X to the right edge.
    for (auto& m : tonvane_test::nrpn_messages(semi_p->nrpn, semi_p->nrpn_ext,
                                               semi_p->get_midi_val(semi_p->max, false, false)))
        p.synth().send_stray(m);

    ASSERT_TRUE(p.wait_until([&] { return first.axis(false).position == first.travel; }));
    EXPECT_EQ(semi_p->get_current_val(), semi_p->max);
}

TEST(XYPadProgram, WithoutRightClickMenusTheMapButtonsMapClearAndInvert)
{
    Program::Options o;
    o.switches = { { "has_control_rhm", false } };
    Program p(o);
    open_xy(p);
    auto& u = unit(p, 1);
    ASSERT_TRUE(u.map_x.isShowing()) << "the Map buttons show under the pad";
    EXPECT_EQ(u.map_x.getButtonText(), "Map X");

    // Map X, then a click on the resonance knob.
    p.click(u.map_x);
    EXPECT_TRUE(u.map_x.getToggleState());
    auto* knob = p.control_of(res);
    ASSERT_NE(knob, nullptr);
    p.click(*knob);
    EXPECT_EQ(u.pad.axis(false).param, p.parameter(res));
    EXPECT_EQ(xy_panel(p).patch_slots[2].id, xy_panel(p).names.indexOf(res));
    EXPECT_FALSE(u.map_x.getToggleState());

    // Command inverts the pad's X axis, a second time back; the stored mapping keeps its flag.
    p.click(u.map_x, juce::ModifierKeys::commandModifier);
    EXPECT_TRUE(u.pad.axis(false).inverted);
    EXPECT_FALSE(u.map_x.getToggleState());
    p.click(u.map_x, juce::ModifierKeys::commandModifier);
    EXPECT_FALSE(u.pad.axis(false).inverted);
    EXPECT_FALSE(xy_panel(p).patch_slots[2].inv);

    // A right click is a click: no menu.
    p.right_click(u.pad);
    EXPECT_FALSE(p.menu_open());

    // Shift clears the axis.
    p.click(u.map_x, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(u.pad.axis(false).source, nullptr);
    EXPECT_EQ(xy_panel(p).patch_slots[2].id, -1);
    EXPECT_FALSE(u.map_x.getToggleState());
}

TEST(XYPadProgram, TheGlobalSetSurvivesARestart)
{
    Program p;
    open_xy(p);
    ASSERT_NE(p.control_of(cutoff), nullptr);
    auto global_axes = [&] {
        p.right_click(*p.control_of(cutoff));
        EXPECT_TRUE(p.choose("Map to global XY"));
        return p.menu_texts();
    };
    ASSERT_EQ(global_axes()[5], "Map to global XY 3-Y: <Empty>");
    ASSERT_TRUE(p.choose("Map to global XY 3-Y: <Empty>"));
    // The per-patch set stays in use: the pads and the patch are as they were.
    EXPECT_EQ(pad(p, 2).axis(true).source, nullptr);
    EXPECT_FALSE(p.window().presets_ui_dirty);

    // Kept in the settings file as an XML document: the declaration, then wrapped lines.
    const auto settings = nep_app::UserFolders::settings().getChildFile("Tonvane-Derid.properties");
    auto stored = [&settings] {
        juce::PropertiesFile::Options o;
        return juce::PropertiesFile(settings, o).getValue(nep_gui::XYPanel::element_name);
    };
    ASSERT_TRUE(p.wait_until([&] { return stored().isNotEmpty(); }));
    auto check_document = [&] {
        const auto text = stored();
        EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
        auto lines = juce::StringArray::fromLines(text);
        lines.removeEmptyStrings();
        EXPECT_GT(lines.size(), 3) << text;
        EXPECT_EQ(lines[1], "<xy_global>") << text;
    };
    check_document();

    const auto label = p.parameter(cutoff)->label.isNotEmpty() ? p.parameter(cutoff)->label
                                                               : p.parameter(cutoff)->display_name;
    auto check_after_start = [&] {
        open_xy(p);
        EXPECT_EQ(global_axes()[5], "Map to global XY 3-Y: " + label);
        p.close_menus();
        EXPECT_EQ(pad(p, 2).axis(true).source, nullptr) << "after a start the per-patch set is in use";
        EXPECT_EQ(xy_panel(p).get_mapped(true)[5], p.parameter(cutoff));
    };
    p.restart();
    check_after_start();
    check_document();

    // A file of the older form, the mapping as an element of the settings file, is still read.
    p.restart([&] {
        auto root = juce::parseXML(stored());
        ASSERT_NE(root, nullptr);
        juce::PropertiesFile::Options o;
        juce::PropertiesFile file(settings, o);
        file.setValue(nep_gui::XYPanel::element_name, root->toString());
        ASSERT_TRUE(file.save());
        const auto written = juce::parseXML(settings);
        ASSERT_NE(written, nullptr);
        const auto* value = written->getChildByAttribute("name", nep_gui::XYPanel::element_name);
        ASSERT_NE(value, nullptr);
        ASSERT_NE(value->getChildByName(nep_gui::XYPanel::element_name), nullptr);
    });
    check_after_start();
}

TEST(XYPadProgram, ALoadedPatchShowsItsMappingUneditedAndClearXMarksItEdited)
{
    Program p;
    open_xy(p);
    // A patch file whose "XY" child maps pad 2: X to the semitones, Y (inverted) to the cutoff.
    const auto& names = xy_panel(p).names;
    const auto id = [&](const char* name) { return juce::String(names.indexOf(name) + 1); };
    auto text = tonvane_test::Patch_Library::patch_text(p, "Pad Two");
    text =
        text.replace("<XY/>", "<XY id_2=\"" + id(semi) + "\" min_2=\"0\" max_2=\"100\" inv_2=\"0\" id_3=\"" +
                                  id(cutoff) + "\" min_3=\"20\" max_3=\"80\" inv_3=\"1\"/>");
    const auto file = tonvane_test::TestHome::current()->folder().getChildFile("Pad Two.xml");
    ASSERT_TRUE(file.replaceWithText(text));

    p.dialogs().push_files({ file });
    p.click(*p.find_text("Load"));
    ASSERT_TRUE(p.choose("Load Patch..."));
    auto& second = pad(p, 1);
    ASSERT_TRUE(p.wait_until([&] { return second.is_active(); }));
    EXPECT_EQ(second.axis(false).name, "Osc1 Semi");
    EXPECT_EQ(second.axis(true).name, "Filter1 Cutoff");
    EXPECT_TRUE(second.axis(true).inverted);
    EXPECT_EQ(second.axis(true).range_min, 20);
    EXPECT_EQ(second.axis(true).range_max, 80);
    for (auto* unit : xy_panel(p).pads)
        EXPECT_FALSE(unit->changed);
    // Stored as it came, nothing is edited.
    p.click(p.window().get_presets_ui()->store_button);
    ASSERT_TRUE(p.choose(tonvane_test::item_starting(p, "Store: ")));
    p.settle();
    EXPECT_FALSE(p.window().presets_ui_dirty);

    p.right_click(second);
    ASSERT_TRUE(p.choose("Clear X"));
    EXPECT_EQ(second.axis(false).source, nullptr);
    EXPECT_FALSE(second.is_active());
    EXPECT_EQ(xy_panel(p).patch_slots[2].id, -1);
    EXPECT_TRUE(p.window().presets_ui_dirty);
}

TEST(XYPadProgram, ThePatchTheSynthSendsAfterAMappingLeavesNoMarkOfTheEdit)
{
    // The user follows the synth's program changes: the editor asks for the patch a moment
    // after one, and takes it from the synth's answer as it arrives on the MIDI input.
    Program::Options o;
    o.follow_synth = true;
    Program p(o);
    open_xy(p);
    auto& store = p.window().get_presets_ui()->store_button;
    auto store_marked = [&store] { return (bool) store.getProperties()["alert"]; };
    ASSERT_FALSE(store_marked());

    // A program change on the synth's panel; before the editor asks for that patch, the user
    // maps an axis of the patch's pad: an edit, marked on the Store button and in the window.
    p.synth().select_program_on_panel(3);
    p.flush_midi();
    p.right_click(pad(p, 0));
    ASSERT_TRUE(p.choose_path("Assign Y/Filter/Filter 1/Cutoff"));
    ASSERT_TRUE(p.window().presets_ui_dirty);
    ASSERT_TRUE(p.wait_until(store_marked));

    // The synth's patch replaces the edited one: nothing shows as changed any more.
    p.clock().advance(250);
    auto* temp = p.engine().get_patch_store()->get_temp_preset(0);
    auto* params = dynamic_cast<nep_midi::Parameters*>(p.app().get_params());
    ASSERT_NE(params, nullptr);
    // The fetch renames the patch on the MIDI input thread, under the patch values' lock.
    ASSERT_TRUE(p.wait_until([&] {
        const auto hold = params->hold_patch_values();
        return temp->get_name().trim() == "Slot 3";
    }));
    p.settle();
    ASSERT_TRUE(p.wait_until([&] { return !store_marked(); }));
    EXPECT_FALSE(p.app().get_params()->is_dirty());
    EXPECT_FALSE(p.window().presets_ui_dirty) << "the window's mark follows the patch it holds";
}

TEST(XYPadProgram, NoOscOutputIsMadeAndThePadsMoveTheirParametersWithoutOne)
{
    // The plain edition shows no OSC switch; an edition with OSC fields shows one, and the user
    // turns it on. Neither makes an OSC output, so a pad's mapping and moves go to the synth alone.
    const std::pair<const char*, bool> cases[] = { { "plain edition", false }, { "OSC fields", true } };
    for (const auto& [what, osc_fields] : cases)
    {
        SCOPED_TRACE(what);
        Program::Options o;
        if (osc_fields)
            o.switches = { { "has_osc", true } };
        Program p(o);
        p.click(p.window().sub_panel.settings_button);
        auto* page = p.window().get_setup_page();
        ASSERT_TRUE(p.wait_until([page] { return page->isShowing(); }));
        ASSERT_EQ(page->osc_enable_toggle.isShowing(), osc_fields);
        if (osc_fields)
        {
            p.click(page->osc_enable_toggle);
            EXPECT_TRUE(page->osc_enable_toggle.getToggleState());
        }
        EXPECT_EQ(p.engine().get_osc_output(), nullptr);

        open_xy(p);
        auto& third = pad(p, 2);
        p.right_click(third);
        ASSERT_TRUE(p.choose_path("Assign Y/Filter/Filter 1/Cutoff"));
        auto* cutoff_p = p.parameter(cutoff);
        ASSERT_NE(cutoff_p, nullptr);
        p.device().clear_sent();
        p.drag(third, { third.side / 2, third.side / 2 }, beyond_top_right(third), {}, 4);
        EXPECT_EQ(cutoff_p->get_current_val(), cutoff_p->max);
        const auto sent = values_sent(p, *cutoff_p);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), cutoff_p->get_midi_val(cutoff_p->max, false, false));
        EXPECT_EQ(p.engine().get_osc_output(), nullptr);
    }
}

TEST(XYPadProgram, APadWithOneAxisMappedShowsItsPointAndADragMovesThatParameter)
{
    Program p;
    open_xy(p);
    auto& first = pad(p, 0);
    auto point_shown = [&] {
        const auto image = p.snapshot(first);
        return image.getPixelAt(first.axis(false).position + 3, first.axis(true).position + 3) ==
               first.point_colour;
    };
    ASSERT_FALSE(point_shown()) << "no point while nothing is mapped";

    p.right_click(first);
    ASSERT_TRUE(p.choose_path("Assign Y/Filter/Filter 1/Cutoff"));
    ASSERT_TRUE(first.is_mapped(true));
    ASSERT_FALSE(first.is_mapped(false));
    EXPECT_TRUE(point_shown());

    // Up and down the pad: the cutoff, and its knob, follow; the point goes with the mouse.
    auto* cutoff_p = p.parameter(cutoff);
    auto* knob = dynamic_cast<nep_gui::LabeledControl*>(p.control_of(cutoff));
    auto* slider = dynamic_cast<juce::Slider*>(knob != nullptr ? knob->get_control() : p.control_of(cutoff));
    ASSERT_NE(slider, nullptr);
    struct Case
    {
        juce::Point<int> to;
        int value;
    };
    for (const auto& c : { Case{ beyond_top_right(first), cutoff_p->max }, Case{ bottom_left(first), cutoff_p->min } })
    {
        p.drag(first, first.getLocalBounds().getCentre(), c.to, {}, 10);
        EXPECT_EQ(cutoff_p->get_current_val(), c.value);
        EXPECT_EQ((int) slider->getValue(), c.value) << "the knob shows it";
        EXPECT_TRUE(point_shown());
    }
    EXPECT_EQ(first.axis(true).position, first.travel);
}

TEST(XYPadProgram, EveryAssignListNamesEachParameterOnce)
{
    Program p;
    open_xy(p);
    auto& first = pad(p, 0);
    for (const char* path : { "Assign Y/Filter/Filter 1", "Assign Y/Filter/Filter 2" })
    {
        SCOPED_TRACE(path);
        p.right_click(first);
        ASSERT_TRUE(p.choose_path(path));
        const auto texts = p.menu_texts();
        ASSERT_FALSE(texts.empty());
        for (const auto& t : texts)
            EXPECT_EQ(std::count(texts.begin(), texts.end(), t), 1) << t.toStdString();
        p.close_menus();
    }
    p.right_click(first);
    ASSERT_TRUE(p.choose_path("Assign Y/Filter/Filter 1"));
    const auto filter_1 = p.menu_texts();
    EXPECT_EQ(std::count(filter_1.begin(), filter_1.end(), juce::String("Lfo1 Amt")), 1);
    p.close_menus();
}
