// The patch panel's tools as a user meets them: the audition panel opened with "Audition"
// (banks, presses, patch files auditioned and transferred, drops, Escape and "Close"), the
// paged name viewer of the expanded patch view on the tablet form (presses, pages, storing,
// "Switch"), the arrow keys over a combo, and the synth page dimmed under the help.
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/Audition.h"
#include "gui/patches/HoverArrowKeys.h"
#include "gui/patches/Presets_UI.h"
#include "gui/panels/LabeledControl.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MySlider.h"
#include "gui/widgets/TonvaneDynamicAlertWindow.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"
#include "support/FormFactor.h"
#include "support/MessageLoop.h"
#include "support/PatchLibrary.h"
#include "support/ProgramPatches.h"
#include "support/ProgramViews.h"

#include <gtest/gtest.h>

using tonvane_test::frames_from_host;
using tonvane_test::name_in;
using tonvane_test::Patch_Library;
using tonvane_test::Program;
using tonvane_test::synth_set;

using tonvane_test::no_discard_question;
using tonvane_test::open_audition;

namespace
{
/** The program started with patch files in the folder the audition opens in. */
std::unique_ptr<Program> with_patch_files(juce::File& folder)
{
    auto p = std::make_unique<Program>(no_discard_question());
    folder = juce::File(p->app().get_storage_root()).getSiblingFile("Auditions");
    Patch_Library::write_patch_files(*p, folder);
    p->state().set_setting(nep_gui::Audition::path_setting, folder.getFullPathName(), true);
    p->restart();
    return p;
}

juce::Colour background_of(juce::Component& c)
{
    return c.findColour(juce::Label::backgroundColourId);
}

juce::Colour text_of(juce::Component& c)
{
    return c.findColour(juce::Label::textColourId);
}
} // namespace

TEST(Audition, OpensOnThePanelsBankAuditionsFilesAndTransfersOneIntoTheSelectedSlot)
{
    juce::File folder;
    auto program = with_patch_files(folder);
    auto& p = *program;
    ASSERT_NE(p.window().get_patch_panel(), nullptr);
    auto& panel = *p.window().get_patch_panel();
    const int per_bank = panel.presets_per_bank;
    ASSERT_GT(per_bank, 0);
    // Opened on the panel's bank A; bank B in the audition shows, selects and loads its first
    // slot, and the panel follows to bank B.
    auto* first_open = open_audition(p);
    ASSERT_NE(first_open, nullptr);
    EXPECT_EQ(first_open->get_bank(), 0);
    EXPECT_FALSE(first_open->transfer_button.isEnabled()); // nothing auditioned yet
    ASSERT_TRUE(p.choose_in_grid(first_open->bank_selector, synth_set(p).get_bank_name(1)));
    EXPECT_EQ(first_open->get_first_slot(), per_bank);
    EXPECT_EQ(panel.current_index.load(), per_bank);
    EXPECT_EQ(panel.bank_selector.getSelectedItemIndex(), 1);
    p.click(first_open->close_button);
    ASSERT_TRUE(p.wait_until([&] { return !first_open->isVisible(); }));

    // Reopened: on the panel's bank B.
    auto* opened = open_audition(p);
    ASSERT_NE(opened, nullptr);
    auto& a = *opened;
    EXPECT_EQ(a.get_bank(), 1);
    EXPECT_EQ(a.get_first_slot(), per_bank);
    EXPECT_EQ(a.title.getText(), "Audition " + synth_set(p).get_plural_name());
    EXPECT_EQ(a.bank_selector.getSelectedItemIndex(), 1);
    EXPECT_TRUE(a.get_cell(0)->getText().endsWith(name_in(p, per_bank))) << a.get_cell(0)->getText();
    EXPECT_TRUE(a.get_cell(0)->getTooltip().endsWith(": " + name_in(p, per_bank))) << a.get_cell(0)->getTooltip();
    EXPECT_EQ(background_of(*a.get_cell(0)), juce::Colour(0xff909090));
    EXPECT_EQ(text_of(*a.get_cell(0)), juce::Colours::black);
    EXPECT_EQ(text_of(*a.get_cell(1)), juce::Colours::white);

    ASSERT_TRUE(p.choose_in_grid(a.bank_selector, synth_set(p).get_bank_name(2)));
    EXPECT_EQ(a.get_first_slot(), 2 * per_bank);
    EXPECT_EQ(panel.current_index.load(), 2 * per_bank);
    EXPECT_EQ(panel.bank_selector.getSelectedItemIndex(), 2);

    // A press in that bank selects the slot in the panel's own bank-relative selector.
    p.click(*a.get_cell(5));
    EXPECT_EQ(panel.current_index.load(), 2 * per_bank + 5);
    EXPECT_EQ(panel.preset_selector.getSelectedItemIndex(), 5);
    EXPECT_EQ(a.get_selected_cell(), 5);

    // Highlighting patch files sends each to the synth.
    auto& tree = Patch_Library::tree_of(*a.get_browser());
    ASSERT_TRUE(p.wait_until([&] { return tree.getNumRowsInTree() == 3; })) << tree.getNumRowsInTree();
    for (const auto& [file, name] :
         { std::pair{ "A Pad.xml", "File Pad" }, std::pair{ "B Lead.syx", "Dump Lead" } })
    {
        const int before = frames_from_host(p);
        ASSERT_TRUE(Patch_Library::click_file(p, *a.get_browser(), file)) << file;
        ASSERT_TRUE(p.wait_until([&] { return frames_from_host(p) > before; })) << file;
        EXPECT_EQ(synth_set(p).get_temp_preset(0)->get_name(false, true), name);
    }
    EXPECT_EQ(p.synth().stats().bad_frames_from_host, 0);
    EXPECT_TRUE(a.transfer_button.isEnabled());

    // ">>" puts the auditioned patch into the selected slot, loads and keeps it.
    const int slot = 2 * per_bank + 5;
    p.click(a.transfer_button);
    EXPECT_EQ(name_in(p, slot), "Dump Lead");
    EXPECT_TRUE(a.get_cell(5)->getText().endsWith("Dump Lead"));
    EXPECT_EQ(panel.current_index.load(), slot);
    EXPECT_EQ(panel.get_current_name(), "Dump Lead");

    // A highlighted folder is where the browser starts next time.
    ASSERT_TRUE(Patch_Library::click_file(p, *a.get_browser(), "More"));
    EXPECT_EQ(p.state().get_setting(nep_gui::Audition::path_setting).toString(),
              folder.getChildFile("More").getFullPathName());

    p.key(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(p.wait_until([&] { return !a.isVisible(); }));

    // Kept on disk: the next start reads the transferred patch.
    p.restart();
    EXPECT_EQ(name_in(p, slot), "Dump Lead");
}

TEST(Audition, CloseHidesItReopeningStartsWithoutTransferAndADragExchangesTwoSlots)
{
    Program p(no_discard_question());
    ASSERT_NE(p.window().get_patch_panel(), nullptr);
    auto& panel = *p.window().get_patch_panel();
    const int per_bank = panel.presets_per_bank;
    auto* opened = open_audition(p);
    ASSERT_NE(opened, nullptr);
    auto& a = *opened;
    EXPECT_EQ(a.get_first_slot(), 0);
    const auto third = name_in(p, 3), seventh = name_in(p, 7);

    // Cell 3 dragged onto cell 7 exchanges the two patches and highlights the target.
    p.drag(*a.get_cell(3), a.get_cell(3)->getLocalBounds().getCentre(),
           a.get_cell(7)->getBounds().getCentre() - a.get_cell(3)->getPosition());
    EXPECT_EQ(name_in(p, 3), seventh);
    EXPECT_EQ(name_in(p, 7), third);
    EXPECT_EQ(a.get_selected_cell(), 7);
    EXPECT_TRUE(a.get_cell(7)->getText().endsWith(": " + third));
    EXPECT_EQ(panel.preset_selector.getSelectedItemIndex(), 7);

    p.click(a.close_button);
    ASSERT_TRUE(p.wait_until([&] { return !a.isVisible(); }));
    EXPECT_EQ(per_bank > 0 ? a.num_cells() : 0, per_bank);

    p.restart();
    EXPECT_EQ(name_in(p, 3), seventh); // both slots were kept
    EXPECT_EQ(name_in(p, 7), third);
}

namespace
{
nep_gui::PresetViewer& open_viewer(Program& p)
{
    auto& panel = *p.window().get_patch_panel();
    panel.tablet_button.setToggleState(true, juce::sendNotificationSync);
    tonvane_test::require(p.wait_until([&] { return panel.viewer.isVisible(); }), "the viewer is visible");
    return panel.viewer;
}

/** A press on a cell as the cell reports it (the window does not show the tablet view on this
    display, so the press is delivered to the viewer). */
void press(nep_gui::PresetViewer& v, int cell)
{
    auto* c = v.get_cell(cell);
    v.control_selected(c, nep_gui::PresetViewer::cell_mode, c->mapping_index, 0);
    tonvane_test::drain_messages(5);
}
} // namespace

TEST(PresetViewer, PressesSelectSlotsOnEachPageStoreWhenArmedAndSwitchLeavesTheView)
{
    // The tablet form's window is not built by the standalone start: the form is switched
    // on once the desktop window stands, and the patch panel's "Tablet" expands it.
    Program p(no_discard_question());
    auto tablet = std::make_unique<tonvane_test::Form_Factor>(false, true);
    ASSERT_NE(p.window().get_patch_panel(), nullptr);
    auto& panel = *p.window().get_patch_panel();
    auto& v = open_viewer(p);
    const int per_page = v.get_cells_per_page();
    ASSERT_EQ(per_page, 64);
    const int first = v.get_first_slot();
    EXPECT_EQ(v.get_cell(0)->getName(), "PVLabel");
    EXPECT_EQ(v.get_cell(4)->getText(), synth_set(p).get(first + 4, false, true, true)->get_name(true, true));

    press(v, 4);
    ASSERT_TRUE(p.wait_until([&] { return panel.current_index.load() == first + 4; }));
    EXPECT_EQ(v.get_selected_slot(), first + 4);
    EXPECT_EQ(background_of(*v.get_cell(4)), juce::Colour(0xff909090));
    EXPECT_EQ(text_of(*v.get_cell(4)), juce::Colours::black);
    EXPECT_EQ(text_of(*v.get_cell(5)), juce::Colours::white);

    // Page 2: its cell 0 is the slot 64 on.
    ASSERT_GE(v.m_page_buttons.size(), 2);
    v.m_page_buttons[1]->setToggleState(true, juce::sendNotificationSync);
    tonvane_test::drain_messages(5);
    press(v, 0);
    ASSERT_TRUE(p.wait_until([&] { return panel.current_index.load() == first + 64; }));

    // "Store To" arms the next press: the editor's patch goes into the pressed slot first.
    const auto current = panel.get_current_name();
    ASSERT_NE(name_in(p, first + 70), current);
    panel.store_to_button.triggerClick();
    tonvane_test::drain_messages(5);
    EXPECT_TRUE(panel.store_armed);
    press(v, 6);
    ASSERT_TRUE(p.wait_until([&] { return panel.current_index.load() == first + 70; }));
    EXPECT_EQ(name_in(p, first + 70), current);
    EXPECT_FALSE(panel.store_armed);

    // "Switch" is written at once, and a press then leaves the patch view.
    v.switch_button.setToggleState(true, juce::dontSendNotification);
    v.buttonClicked(&v.switch_button);
    tonvane_test::drain_messages(5);
    EXPECT_TRUE(p.state().get_setting_bool(nep_gui::PresetViewer::autoswitch_setting, false));
    EXPECT_TRUE(p.window().is_patch_view());
    press(v, 1);
    ASSERT_TRUE(p.wait_until([&] { return !p.window().is_patch_view(); }));
    EXPECT_EQ(panel.current_index.load(), first + 65);

    tablet.reset(); // the tablet form's window is not built by the standalone start
    p.restart();
    EXPECT_TRUE(p.state().get_setting_bool(nep_gui::PresetViewer::autoswitch_setting, false));
}

TEST(PresetViewer, AnAuditionCellDroppedOnTheViewerExchangesTheSlotsOfItsBankAndKeepsThem)
{
    // The drop works on the desktop form; the viewer's cells are made by the tablet layout,
    // so the form is switched on for that and off again before the drop.
    Program p(no_discard_question());
    {
        tonvane_test::Form_Factor tablet(false, true);
        open_viewer(p);
    }
    ASSERT_NE(p.window().get_patch_panel(), nullptr);
    auto& panel = *p.window().get_patch_panel();
    const int per_bank = panel.presets_per_bank;
    // Back on the desktop the patch bar, with its Audition button, shows again.
    panel.tablet_button.setToggleState(false, juce::sendNotificationSync);
    auto* opened = open_audition(p);
    ASSERT_NE(opened, nullptr);
    auto& a = *opened;
    ASSERT_TRUE(p.choose_in_grid(a.bank_selector, synth_set(p).get_bank_name(2)));
    ASSERT_EQ(a.get_first_slot(), 2 * per_bank);

    auto& v = panel.viewer;
    ASSERT_GT(v.num_cells(), 0);
    v.set_preset_names(false, 0);
    ASSERT_GT(v.get_cell(0)->getWidth(), 0);
    const int w = v.get_cell(0)->getWidth(), h = v.get_cell(0)->getHeight();
    const int source = 2 * per_bank + 3;
    const int target = 1 * 4 + 2; // row 1, column 2 of page 0
    const auto source_name = name_in(p, source), target_name = name_in(p, target);
    const juce::Point<int> at{ 2 * (w + 5) + 1, 30 + (h + 2) + 1 };
    v.itemDropped({ nep_gui::PresetViewer::drag_description, a.get_cell(3), at });
    EXPECT_EQ(name_in(p, source), target_name);
    EXPECT_EQ(name_in(p, target), source_name);
    EXPECT_EQ(v.get_cell(target)->getText(), juce::String(target + 1) + ": " + source_name);
    EXPECT_EQ(v.get_selected_slot(), target);

    // A drop above the grid or right of it changes nothing.
    for (auto outside : { juce::Point<int>{ 1, 30 - (h + 2) - 1 }, juce::Point<int>{ 4 * (w + 5) + 1, 31 } })
    {
        v.itemDropped({ nep_gui::PresetViewer::drag_description, a.get_cell(3), outside });
        EXPECT_EQ(name_in(p, source), target_name);
    }

    p.click(a.close_button);
    p.restart();
    EXPECT_EQ(name_in(p, source), target_name);
    EXPECT_EQ(name_in(p, target), source_name);
}

TEST(PatchTools, ArrowKeysStepTheComboUnderTheMouseAndItsParameterFollows)
{
    Program p;
    auto* combo = p.find<nep_gui::MyCombo>([](nep_gui::MyCombo& c) {
        const int i = c.getSelectedItemIndex();
        return c.isShowing() && c.isEnabled() && i >= 0 && i + 1 < c.getNumItems() &&
               c.isItemEnabled(c.getItemId(i + 1)) && c.param != nullptr;
    });
    ASSERT_NE(combo, nullptr);
    auto& keys = p.window().hover_arrow_keys;
    keys.component_under_mouse = [combo] { return combo; };
    const int index = combo->getSelectedItemIndex();
    const int before = combo->param->get_current_val();
    p.key(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(combo->getSelectedItemIndex(), index + 1);
    EXPECT_NE(combo->param->get_current_val(), before);
    p.key(juce::KeyPress(juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ(combo->getSelectedItemIndex(), index + 1);
}

namespace
{
/** The widget of a parameter's control that shows its value, where the user points. */
template <typename T>
T* face_of(Program& p, const juce::String& parameter)
{
    auto* c = p.control_of(parameter);
    if (auto* labelled = dynamic_cast<nep_gui::LabeledControl*>(c))
        c = labelled->get_control();
    return dynamic_cast<T*>(c);
}

std::vector<int> all_values(Program& p)
{
    std::vector<int> values;
    for (auto& q : p.app().get_params()->get_params())
        values.push_back(q->get_current_val());
    return values;
}
} // namespace

TEST(PatchTools, ArrowKeysActOnTheHoveredControlOnlyAndStillAfterAMenuOrADialog)
{
    Program p;
    auto* cutoff = p.parameter("/filter1/cutoff");
    auto* type = p.parameter("/filter1/type");
    auto* knob = face_of<nep_gui::MySlider>(p, "/filter1/cutoff");
    auto* combo = face_of<nep_gui::MultiCombo>(p, "/filter1/type");
    ASSERT_TRUE(knob != nullptr && knob->isShowing());
    ASSERT_TRUE(combo != nullptr && combo->isShowing());
    const juce::KeyPress up(juce::KeyPress::upKey), down(juce::KeyPress::downKey);
    const juce::KeyPress shift_down(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0);

    // The combo was clicked last, the knob is only hovered: the keys go to the knob.
    ASSERT_TRUE(p.choose_in_grid(*combo, combo->getItemText(0)));
    const int start = cutoff->get_current_val();
    p.move_to(*knob);
    p.key(down);
    EXPECT_EQ(cutoff->get_current_val(), start - 1);
    p.key(shift_down);
    EXPECT_EQ(cutoff->get_current_val(), start - 11);
    p.key(up);
    EXPECT_EQ(cutoff->get_current_val(), start - 10);
    EXPECT_EQ((int) knob->getValue(), start - 10) << "the knob shows it";
    EXPECT_EQ(combo->getSelectedItemIndex(), 0);

    // Hovering the combo: it steps to the next item, and its parameter follows.
    p.move_to(*combo);
    p.key(down);
    EXPECT_EQ(combo->getSelectedItemIndex(), 1);
    EXPECT_EQ(type->get_current_val(), 1);

    // Over no control, nothing changes.
    const auto values = all_values(p);
    for (auto* away : { (juce::Component*) &p.window().logo, (juce::Component*) p.window().get_status_bar() })
    {
        ASSERT_NE(away, nullptr);
        p.move_to(*away, juce::Point<int>{ 1, 1 });
        p.key(up);
        p.key(down);
        EXPECT_EQ(all_values(p), values);
    }

    // A menu opened and closed: the keys still act on the hovered control.
    p.right_click(*knob);
    ASSERT_TRUE(p.menu_open());
    p.close_menus();
    p.move_to(*knob);
    p.key(down);
    EXPECT_EQ(cutoff->get_current_val(), start - 11);
}

TEST(PatchTools, ArrowKeysThatReachASectionStepTheControlTheWindowFindsUnderTheMouse)
{
    Program p;
    auto* cutoff = p.parameter("/filter1/cutoff");
    auto* knob = face_of<nep_gui::MySlider>(p, "/filter1/cutoff");
    auto* combo = face_of<nep_gui::MultiCombo>(p, "/filter1/type");
    ASSERT_TRUE(knob != nullptr && knob->isShowing());
    ASSERT_TRUE(combo != nullptr && combo->isShowing());
    // A knob clicked: the keys reach its section first, with the pointer still on the knob. The
    // window's lookup of the control under the mouse finds the combo instead.
    p.click(*knob);
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_NE(focused, nullptr);
    ASSERT_NE(focused->findParentComponentOfClass<nep_gui::UIComponent_Section>(), nullptr)
        << focused->getName();
    p.window().hover_arrow_keys.component_under_mouse = [combo] { return combo; };
    const int index = combo->getSelectedItemIndex();
    ASSERT_TRUE(index >= 0 && index + 1 < combo->getNumItems());
    const int value = cutoff->get_current_val();
    p.key(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(combo->getSelectedItemIndex(), index + 1);
    EXPECT_EQ(cutoff->get_current_val(), value);
}

TEST(PatchTools, ArrowKeysAfterAMorphDragStepTheHoveredControlAndTheNextDragBlendsAsBefore)
{
    Program p;
    auto& morph = *p.window().morph_controls;
    p.click(p.window().sub_panel.rand_morph_button);
    ASSERT_TRUE(p.wait_until([&] { return morph.bar.isShowing(); }));
    auto* semi = p.parameter("/osc1/semi");
    auto* knob = face_of<nep_gui::MySlider>(p, "/osc1/semi");
    ASSERT_TRUE(semi != nullptr && knob != nullptr && knob->isShowing());
    const int noise = (int) morph.noise.getValue();

    // A drag along the bar, then the pointer over Semi and Up three times.
    const auto bar_at = [&](int amount) {
        return juce::Point<int>(juce::roundToInt(morph.bar.getPositionOfValue(amount)),
                                morph.bar.getHeight() / 2);
    };
    p.drag(morph.bar, bar_at(20), bar_at(60));
    p.flush_midi();
    const auto blended = all_values(p);
    const int start = semi->get_current_val();
    p.move_to(*knob);
    for (int i = 0; i < 3; ++i)
        p.key(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_EQ(semi->get_current_val(), start + 3);
    EXPECT_EQ((int) knob->getValue(), start + 3) << "the knob shows it";
    EXPECT_EQ((int) morph.noise.getValue(), noise) << "the morph panel's noise slider took the keys";
    auto stepped = blended;
    const auto& params = p.app().get_params()->get_params();
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].get() == semi)
            stepped[i] = start + 3;
    EXPECT_EQ(all_values(p), stepped) << "only Semi moved";

    // The same drag again blends the two patches as the first did: no random values on top.
    p.clock().advance(1000);
    p.drag(morph.bar, bar_at(20), bar_at(60));
    p.flush_midi();
    const auto again = all_values(p);
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].get() != semi)
            EXPECT_EQ(again[i], blended[i]) << params[i]->name;
}

TEST(PatchTools, ArrowKeysStillActOnTheHoveredControlAfterADialogCloses)
{
    Program::Options o;
    o.real_dialogs = true;
    Program p(o);
    auto* cutoff = p.parameter("/filter1/cutoff");
    auto* knob = face_of<nep_gui::MySlider>(p, "/filter1/cutoff");
    auto* panel = p.window().get_patch_panel();
    ASSERT_TRUE(knob != nullptr && panel != nullptr);
    using Prompt = nep_app::TonvaneDynamicAlertWindow;
    for (const auto& answer : { juce::KeyPress(juce::KeyPress::escapeKey), juce::KeyPress(juce::KeyPress::returnKey) })
    {
        p.click(panel->store_button);
        ASSERT_TRUE(p.choose("Rename"));
        ASSERT_TRUE(p.wait_until([&] { return p.find<Prompt>() != nullptr; }));
        p.key(answer);
        ASSERT_TRUE(p.wait_until([&] { return p.find<Prompt>() == nullptr; }));

        const int before = cutoff->get_current_val();
        p.move_to(*knob);
        p.key(juce::KeyPress(juce::KeyPress::downKey));
        EXPECT_EQ(cutoff->get_current_val(), before - 1) << answer.getTextDescription();
    }
}

TEST(PatchTools, TheSynthPageIsDimmedWhileTheHelpShows)
{
    Program p;
    auto& window = p.window();
    auto* page = window.get_synth_page();
    ASSERT_NE(page, nullptr);
    auto* bar = window.get_status_bar();
    ASSERT_NE(bar, nullptr);
    const auto full = p.snapshot(*page);
    p.click(bar->help);
    EXPECT_FALSE(page->isEnabled());
    EXPECT_FALSE(window.main_selector.isEnabled());

    // The page's own opaque pixels show at a fifth of their alpha.
    const auto dimmed = p.snapshot(*page);
    p.click(bar->help);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_TRUE(window.main_selector.isEnabled());
    const auto again = p.snapshot(*page);
    EXPECT_EQ(again.getPixelAt(5, 5), full.getPixelAt(5, 5));
    int probes = 0;
    for (int y = 5; y < full.getHeight(); y += 37)
        for (int x = 5; x < full.getWidth(); x += 41)
            if (full.getPixelAt(x, y).getAlpha() == 255)
            {
                ++probes;
                EXPECT_NEAR(dimmed.getPixelAt(x, y).getAlpha(), 51, 2) << x << "," << y;
            }
    EXPECT_GT(probes, 0);
}
