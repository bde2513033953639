// The main window as the user reaches it: edits that travel only in the patch image, the patch
// keys, favourites, the start-up help, the part colour, the macro and mod pages, the bank list,
// zoom, the logo, and what a start brings back.
#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "derid/DeridPatchImage.h"
#include "derid/gui/DeridEnv.h"
#include "derid/gui/DeridMacros.h"
#include "derid/gui/DeridSynthMain.h"
#include "gui/main/StatusBar.h"
#include "gui/panels/LabeledControl.h"
#include "gui/panels/PanelRules.h"
#include "gui/patches/Presets_UI.h"
#include "gui/perform/EnvelopeDisplay.h"
#include "gui/setup/Setup.h"
#include "gui/widgets/UIControl.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"
#include "support/ProgramPatches.h"
#include "support/ProgramRig.h"
#include "support/TestHome.h"
#include "support/ProgramViews.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <gtest/gtest.h>

using tonvane_test::patch_panel;
using tonvane_test::status_bar;

namespace
{
using tonvane_test::Program;
using tonvane_test::uploads;

// The list is taken by value and moved in, so a braced list at the call costs no further copy.
// Options other than the settings keep their defaults.
Program::Options with_settings(std::vector<std::pair<juce::String, juce::var>> settings)
{
    Program::Options o;
    o.settings = std::move(settings);
    return o;
}

// Called as the argument of the Program constructor, so the home is already reset when the program
// starts and reads it. Calling it while a Program is running would take the stored files away from
// under that program.
Program::Options first_start()
{
    // A first start of this process's home: what earlier tests wrote goes.
    tonvane_test::TestHome::current()->reset();
    Program::Options o;
    o.first_start = true;
    return o;
}

/** The first showing component of type T inside `parent`. */
template <typename T> T* inside(juce::Component& parent)
{
    // Searches depth first and tests the parent before its children, so the outermost match wins.
    // The null check must come first, since a component of another type leaves t null.
    if (auto* t = dynamic_cast<T*>(&parent); t != nullptr && parent.isShowing())
        return t;
    for (auto* child : parent.getChildren())
        if (auto* t = inside<T>(*child))
            return t;
    return nullptr;
}
/** The voice section, behind the mixer section's "Voice" header button. */
nep_gui::LabelMultiCombo* voice_scale(Program& program)
{
    // The cast gives null when the control is missing or of another type. The header button is
    // clicked only while the control is hidden, so a section that is already open is left alone.
    auto* control = dynamic_cast<nep_gui::LabelMultiCombo*>(program.control_of("/voice/scale"));
    if (control != nullptr && !control->isShowing())
        if (auto* voice = program.find_text("Voice"))
            program.click(*voice);
    // The showing state is read again after the click. A control that stayed hidden is returned as
    // null, so callers need one null check to know that they can pick in it.
    return control != nullptr && control->isShowing() ? control : nullptr;
}
} // namespace

// Runs the same edit in two programs that differ only in auto_send. Each lives in its own scope,
// so the first is gone before the second starts.
TEST(MainWindow, AnEditThatTravelsOnlyInThePatchImageIsSentOrMarked)
{
    // Auto-send on: one edit, one patch image at the synth.
    {
        Program program(with_settings({ { "auto_send", true } }));
        auto* scale = program.parameter("/voice/scale");
        ASSERT_NE(scale, nullptr);
        ASSERT_EQ(scale->cc, -1) << "the parameter travels only in the patch image";
        const int before = uploads(program);
        auto* control = voice_scale(program);
        ASSERT_NE(control, nullptr);
        const int old_value = scale->get_current_val();
        // The choice must differ from the present value, or no edit would happen. A value of 2
        // picks 3 and any other value picks 2; the check after it confirms that the parameter
        // moved.
        ASSERT_TRUE(program.pick(control->inner(), old_value == 2 ? 3 : 2));
        EXPECT_NE(scale->get_current_val(), old_value);
        // Waits for the first upload, then settles and counts again. An edit that was sent twice
        // would show as before + 2 in the second count, which the wait alone could miss.
        ASSERT_TRUE(program.wait_until([&] { return uploads(program) == before + 1; }));
        program.settle();
        EXPECT_EQ(uploads(program), before + 1);
        // The image carries the edit.
        const auto image = program.synth().image(program.engine().get_sysex().get_edit_slot());
        // The size must be strictly greater than the offset for the index below to be valid, so
        // this check has to stop the test rather than only report.
        ASSERT_GT((int) image.size(), scale->sysex_offset);
        EXPECT_EQ(image[(size_t) scale->sysex_offset], scale->get_current_val());
        // A property that was never set reads as a void value, which converts to false, so this
        // holds both for a mark that was cleared and for one that was never made.
        EXPECT_FALSE(patch_panel(program).send_button.getProperties()["alert"]);
    }
    // Auto-send off: nothing goes; the Send button shows the patch waits to be sent.
    {
        Program program(with_settings({ { "auto_send", false } }));
        auto* control = voice_scale(program);
        ASSERT_NE(control, nullptr);
        auto& send = patch_panel(program).send_button;
        EXPECT_TRUE(send.isShowing());
        EXPECT_FALSE(send.getProperties()["alert"]);
        const int before = uploads(program);
        ASSERT_TRUE(program.pick(control->inner(),
                                 program.parameter("/voice/scale")->get_current_val() == 2 ? 3 : 2));
        // The mark is awaited first because it shows that the edit has been handled. Settling
        // afterwards gives a wrongly sent image time to arrive before the count is compared.
        ASSERT_TRUE(program.wait_until([&] { return (bool) send.getProperties()["alert"]; }));
        program.settle();
        EXPECT_EQ(uploads(program), before);
    }
}

TEST(MainWindow, PatchKeysStepThroughThePatchPanelAndTheSynthGetsThePatch)
{
    Program program;
    auto& panel = patch_panel(program);
    const int start = panel.current_index.load();
    ASSERT_GE(start, 0);
    const int edit_slot = program.engine().get_sysex().get_edit_slot();
    // Fetches a new image on each call, because the edit slot changes with each key. The length of
    // 16 is passed explicitly, so the name field needs no terminating zero, and the trim removes
    // the padding.
    auto name_at_synth = [&] {
        const auto image = program.synth().image(edit_slot);
        const auto at = nep_tv::Derid::patch_image::name_offset;
        return juce::String::fromUTF8((const char*) image.data() + at, 16).trim();
    };

    // The offsets count from the starting index, not from the step before. From a start of 0 the
    // keys lead to 1, 2, 1, 129 and 1, so the last key undoes the bank jump.
    const std::pair<juce::KeyPress, int> steps[] = {
        { juce::KeyPress('='), 1 }, { juce::KeyPress('='), 2 },
        { juce::KeyPress('-'), 1 }, { juce::KeyPress('+'), 1 + 128 }, // the next bank, same place
        { juce::KeyPress('_'), 1 },
    };
    for (const auto& [key, offset] : steps)
    {
        // Counted anew for each key, so that an upload caused by an earlier key cannot satisfy the
        // wait for this one.
        const int before = uploads(program);
        program.key(key);
        const auto what = key.getTextDescription();
        EXPECT_EQ(panel.current_index.load(), start + offset) << what;
        // The slot's patch went to the synth's edit slot.
        ASSERT_TRUE(program.wait_until([&] { return uploads(program) > before; })) << what;
        // The stored name is cut to 16 characters and then trimmed, the same shape that
        // name_at_synth returns. Without the cut, a longer name would differ although the synth
        // holds all that fits.
        auto* patch = program.app().get_presets()->get(start + offset, false, true, true);
        EXPECT_EQ(name_at_synth(), patch->get_name(false, true).substring(0, 16).trim()) << what;
    }
}

TEST(MainWindow, AFavouritePickedInTheSubPanelReachesTheSynthAndShowsItsName)
{
    Program program;
    // A favourite from an earlier session: slot 3 of the store, kept as favourite 0.
    {
        // The patch gets a name of its own before it is copied into the favourite, so the name
        // checks at the end can tell it from the patch that was current before.
        auto* source = program.app().get_presets()->get(3, false, true, true);
        source->set_name("Fave Three", false);
        program.app().get_favourites()->get(0, true, true, true)->set(*source, true);
        program.app().save_favourites();
    }
    // The favourites must be saved before this, so that the restarted program finds them in its
    // storage. References into the window are taken only afterwards, since the restart replaces
    // the window.
    program.restart();

    auto& sub = program.window().sub_panel;
    program.click(sub.favourites_button);
    // The sub panel holds the strip through a more general type; the cast is needed to reach its
    // slots.
    auto* strip = dynamic_cast<nep_gui::Favourites*>(sub.favourites);
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(program.wait_until([&] { return strip->isShowing(); }));
    auto* first = &strip->slot(0, false)->name_button;
    EXPECT_EQ(first->getButtonText(), "Fave Three");

    const int before = uploads(program);
    program.click(*first);
    ASSERT_TRUE(program.wait_until([&] { return uploads(program) > before; }));
    program.settle();
    EXPECT_EQ(status_bar(program).name_label.getText(), "Fave Three");
    EXPECT_EQ(patch_panel(program).get_current_name(), "Fave Three");
}

TEST(MainWindow, AFirstStartShowsHelpWithTheHelpButtonOnAndOneClickClosesIt)
{
    Program program(first_start());
    auto& window = program.window();
    auto& help = status_bar(program).help;
    EXPECT_TRUE(window.is_help_visible());
    EXPECT_TRUE(help.getToggleState());
    EXPECT_FALSE(window.main_selector.isEnabled());
    EXPECT_TRUE(window.no_startup_help_button.isShowing());

    // The tips: the bank menu tip for a store of banks, the logo tip, the closing line.
    juce::StringArray texts;
    for (auto& e : window.get_help_entries())
        texts.add(e.text);
    // Joined into one string because the sought words are only part of a tip. Calling contains on
    // the array itself, as for the closing line below, matches whole entries only.
    EXPECT_TRUE(texts.joinIntoString("\n").contains("the current patch, all patches or a bank."));
    EXPECT_TRUE(texts.joinIntoString("\n").contains("Use the logo in the top-left corner"));
    EXPECT_TRUE(texts.contains(nep_tv::Derid::MainGUI::help_title_text));

    program.click(help);
    EXPECT_FALSE(window.is_help_visible());
    EXPECT_FALSE(help.getToggleState());
    EXPECT_TRUE(window.main_selector.isEnabled());
    // isVisible reads the button's own flag. isShowing would also be false if merely a parent were
    // hidden, so this is the stricter check.
    EXPECT_FALSE(window.no_startup_help_button.isVisible());

    // The first tip's button is there, below the synth page, and opens the settings.
    ASSERT_TRUE(texts[0].contains("the SETTINGS button in the row of buttons below the synth page"));
    auto& settings = window.sub_panel.settings_button;
    ASSERT_TRUE(settings.isShowing());
    EXPECT_EQ(settings.getButtonText().toUpperCase(), "SETTINGS");
    // The button and the page are compared in screen coordinates because their own positions may
    // be relative to different parents. Touching edges pass.
    EXPECT_GE(settings.getScreenY(), window.get_synth_page()->getScreenBounds().getBottom());
    program.click(settings);
    EXPECT_TRUE(program.wait_until([&] { return program.find("Synth MIDI") != nullptr; }));
}

TEST(MainWindow, APartColourColoursTheEnvelopeCurvesAndSurvivesARestart)
{
    Program program;
    const auto picked = juce::Colour(0xff20c040);
    auto* synth = program.find_text("Synth");
    ASSERT_NE(synth, nullptr);
    // Shift is what makes this click open the colour selector; a plain click on the same button
    // switches to the synth page.
    program.click(*synth, juce::ModifierKeys::shiftModifier);
    auto* selector = program.find<juce::ColourSelector>();
    ASSERT_NE(selector, nullptr);
    selector->setCurrentColour(picked);
    tonvane_test::drain_messages(); // the selector tells its change by a message
    program.close_menus();
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    program.key(juce::KeyPress(juce::KeyPress::escapeKey));
    // The selector has to be gone before the curves are read and the program restarts, so the test
    // waits for that instead of relying on the closing steps above.
    ASSERT_TRUE(program.wait_until([&] { return program.find<juce::ColourSelector>() == nullptr; }));

    // Collects the displays anew on each call and keeps colours, not pointers, so it can be used
    // again after the restart, when the old displays no longer exist.
    auto curve_colours = [&program] {
        std::vector<juce::Colour> colours;
        for (auto* display : program.find_all<nep_gui::EnvelopeDisplay>())
            colours.push_back(display->outline_colour);
        return colours;
    };
    auto colours = curve_colours();
    // With no display found, the loop below would check nothing and pass, so an empty list stops
    // the test here.
    ASSERT_FALSE(colours.empty());
    for (auto c : colours)
        EXPECT_EQ(c, picked);
    // The setting is read as a signed int and converted back to unsigned. The picked 0xff20c040
    // lies above the signed range and reads as -14630848; the conversion restores the same 32
    // bits.
    EXPECT_EQ((juce::uint32)(int) program.state().get_setting(nep_gui::panel_rules::colour_setting_key(0)),
              picked.getARGB());

    program.restart();
    colours = curve_colours();
    ASSERT_FALSE(colours.empty());
    for (auto c : colours)
        EXPECT_EQ(c, picked);
}

TEST(MainWindow, MacroAndModShowTheirPagesAndSynthBringsTheSynthPageBack)
{
    Program program;
    auto* page = program.window().get_synth_page_of(-1);
    ASSERT_NE(page, nullptr);
    auto* macros = page->get_macros();
    auto* mods = page->get_mods();
    ASSERT_NE(macros, nullptr);
    ASSERT_NE(mods, nullptr);
    auto* cutoff = program.control_of("/filter1/cutoff");
    ASSERT_TRUE(cutoff != nullptr && cutoff->isShowing());

    // The pages are visited as Macro, Mod, Synth, so the last click has to bring the synth page
    // back from another page. After each click the page that was left is checked as well as the
    // new one.
    program.click(*program.find_text("Macro"));
    EXPECT_TRUE(macros->isShowing());
    EXPECT_FALSE(cutoff->isShowing());
    EXPECT_FALSE(mods->isShowing());

    program.click(*program.find_text("Mod"));
    EXPECT_TRUE(mods->isShowing());
    EXPECT_FALSE(macros->isShowing());

    program.click(*program.find_text("Synth"));
    EXPECT_TRUE(cutoff->isShowing());
    EXPECT_FALSE(mods->isShowing());
}

TEST(MainWindow, AModSlotsDepthTurnedToZeroClearsItsDestinationsMark)
{
    Program program;
    auto* cutoff = program.parameter("/filter1/cutoff");
    auto* labelled = dynamic_cast<nep_gui::LabeledControl*>(program.control_of("/filter1/cutoff"));
    ASSERT_TRUE(cutoff != nullptr && labelled != nullptr);
    // The wrapper carries the label; the mapped_to_mod flag is on the control inside it, so the
    // inner one is kept for the checks.
    auto* mark = dynamic_cast<nep_gui::UIControl*>(labelled->get_control());
    ASSERT_NE(mark, nullptr);
    auto& params = *cutoff->owner;

    program.right_click(*labelled->get_control());
    ASSERT_TRUE(program.choose("Map to Mod"));
    juce::String item;
    // Takes the first entry with this prefix and ignores later ones, so the test does not depend
    // on which slot the menu offers.
    for (auto& t : program.menu_texts())
        if (item.isEmpty() && t.startsWith("Map to "))
            item = t;
    ASSERT_TRUE(program.choose(item));
    ASSERT_TRUE(params.is_mapped_to_mod(cutoff));
    // The knob redraws its marks a moment after a change.
    program.clock().advance(nep_gui::LabeledControl::mapping_refresh_ms);
    ASSERT_TRUE(program.wait_until([&] { return mark->mapped_to_mod; }));

    // The slot that took the knob, and its depth control on the Mod page.
    juce::String depth_name;
    // Looks up how many mod slots serve this parameter's destination map. A missing entry must
    // stop the test, because the loop below reads the count through this iterator.
    const auto count = params.mod_slot_counts.find(cutoff->mod_dest_map);
    ASSERT_NE(count, params.mod_slot_counts.end());
    // Finds the slot whose destination value equals the parameter's index in the map. If slot 0
    // points elsewhere and slot 1 matches, the depth name is built for slot 1 and the loop ends.
    for (int s = 0; s < count->second && depth_name.isEmpty(); ++s)
    {
        // The name is made in two steps: first the slot's own parameter, then its instance for the
        // same builder_tag as the knob. An unknown name gives null and the slot is passed over.
        auto dest = params.get_instance_param_name(params.get_mod_param_name(cutoff->mod_dest_map, s, "dest"),
                                                   cutoff->builder_tag);
        if (auto* d = params.get_param_(dest); d != nullptr && d->get_current_val() == cutoff->mod_dest_index)
            depth_name = params.get_instance_param_name(
                params.get_mod_param_name(cutoff->mod_dest_map, s, "depth"), cutoff->builder_tag);
    }
    ASSERT_TRUE(depth_name.isNotEmpty());
    auto* depth = params.get_param_(depth_name);
    // Mapping must have given the slot a depth other than 0, or the reset to 0 below would change
    // nothing and prove nothing.
    ASSERT_NE(depth->get_current_val(), 0);
    program.click(*program.find_text("Mod"));
    auto* depth_control = program.control_of(depth_name);
    ASSERT_TRUE(depth_control != nullptr && depth_control->isShowing());
    // The menu belongs to the control itself, so when the depth is wrapped in a labelled control
    // the click goes to the inner one.
    auto* face = depth_control;
    if (auto* l = dynamic_cast<nep_gui::LabeledControl*>(depth_control))
        face = l->get_control();

    // Depth back to 0: the knob on the synth page no longer shows the mapping.
    program.right_click(*face);
    // The entry's text goes on after this prefix, so the full text is looked up in the open menu
    // before it is chosen.
    ASSERT_TRUE(program.choose(tonvane_test::item_starting(program, "Reset to default: ")));
    EXPECT_EQ(depth->get_current_val(), 0);
    EXPECT_FALSE(params.is_mapped_to_mod(cutoff));
    // The parameters report the mapping as gone at once, but the knob's flag follows only after
    // its refresh time, so the clock is moved on before waiting.
    program.clock().advance(nep_gui::LabeledControl::mapping_refresh_ms);
    ASSERT_TRUE(program.wait_until([&] { return !mark->mapped_to_mod; }));
}

TEST(MainWindow, TheBankListOffersEveryBankAndABankChosenIsShown)
{
    Program program;
    auto& panel = patch_panel(program);
    auto& banks = panel.bank_selector;
    ASSERT_TRUE(banks.isShowing());
    program.click(banks);
    auto& grid = banks.get_grid();
    ASSERT_TRUE(program.wait_until([&] { return grid.isShowing(); }));
    juce::StringArray cells;
    // Null, hidden and zero-sized cells are left out, so the grid may hold more cells than there
    // are banks. The comparison below then checks the number and the order of the letters.
    for (int i = 0; i < grid.get_cell_count(); ++i)
        if (auto* cell = grid.get_cell(i);
            cell != nullptr && cell->isShowing() && !cell->getBounds().isEmpty())
            cells.add(cell->getText());
    EXPECT_EQ(cells, juce::StringArray({ "A", "B", "C", "D", "E", "F", "G", "H" }));
    program.click(*grid.get_cell(4));
    EXPECT_EQ(banks.getText(), "E");
    EXPECT_EQ(panel.current_bank, 4);
    // With 128 patches to a bank, indices 512 to 639 divide to 4, so any place within bank E
    // passes.
    EXPECT_EQ(panel.current_index.load() / 128, 4);
}

TEST(MainWindow, TheZoomControlShrinksTheWindowWithItsContentAndTheResizeCornerZooms)
{
    Program program;
    auto& window = program.window();
    auto& holder = program.desktop_window();
    // A copy taken before the zoom changes, to compare the shrunken window with later.
    const auto full = holder.getLocalBounds();
    program.click(window.sub_panel.settings_button);
    auto* page = window.get_setup_page();
    auto& zoom = page->zoom_slider;
    ASSERT_TRUE(zoom.isShowing());
    // The slider gives the pixel at which 0.8 lies along its track, so a click there at half
    // height sets that value.
    const int x = (int) zoom.getPositionOfValue(0.8);
    program.click(zoom, {}, juce::Point<int>(x, zoom.getHeight() / 2));
    EXPECT_NEAR(window.get_zoom(), 0.8, 1e-6);
    // The window with its content: no margin around the zoomed content.
    auto* editor = window.getParentComponent();
    ASSERT_NE(editor, nullptr);
    // The content keeps its unzoomed size and the editor around it is scaled: content 1000 wide at
    // 0.8 needs an editor 800 wide.
    EXPECT_EQ(editor->getWidth(), juce::roundToInt(window.getWidth() * 0.8));
    EXPECT_EQ(editor->getHeight(), juce::roundToInt(window.getHeight() * 0.8));
    EXPECT_LT(holder.getWidth(), full.getWidth());
    program.clock().tick(500);
    ASSERT_TRUE(program.wait_until([&] {
        // Compared as text, so the stored value must be exactly 0.8; a rounding remainder from the
        // slider would fail here although the check on the window's zoom allows a small one.
        return program.state().get_setting(nep_audio_app::AudioApp_Base::zoom_key()).toString() == "0.8";
    }));

    // The resize corner of the editor: dragged, the window zooms to the new size.
    auto* corner = inside<juce::ResizableCornerComponent>(*editor);
    ASSERT_NE(corner, nullptr);
    const auto c = corner->getLocalBounds().getCentre();
    program.drag(*corner, c, c + juce::Point<int>(-200, -200));
    EXPECT_LT(window.get_zoom(), 0.8 - 0.05);
    // Whole-pixel sizes seldom fit the zoom factor exactly, so a difference of up to two pixels is
    // accepted.
    EXPECT_NEAR(editor->getWidth(), window.getWidth() * window.get_zoom(), 2.0);
}

TEST(MainWindow, TheLogoSitsTopLeftAndTogglesFullScreen)
{
    Program program;
    auto& logo = program.window().logo;
    ASSERT_TRUE(logo.isShowing());
    EXPECT_LE(logo.getX(), 4);
    EXPECT_LE(logo.getY(), 4);
    // Nothing covers it: a click at its centre reaches it.
    auto centre = program.window().getLocalPoint(&logo, logo.getLocalBounds().getCentre());
    EXPECT_EQ(program.window().getComponentAt(centre), &logo);

    program.click(logo);
    EXPECT_TRUE(program.window().is_full_screen());
    // The fallback is the opposite of what is expected, here and after the second click, so a
    // setting that was never written fails the check.
    EXPECT_TRUE(program.state().get_setting_bool("full_screen", false));
    program.click(logo);
    EXPECT_FALSE(program.window().is_full_screen());
    EXPECT_FALSE(program.state().get_setting_bool("full_screen", true));
}

TEST(MainWindow, TheWindowStaysOnTheScreenWithEverySubPanelAndFullScreenLaysOutAtItsSize)
{
    // At zoom 1.2 the window would be wider than the screen.
    Program program(with_settings({ { nep_audio_app::AudioApp_Base::zoom_key(), 1.2 } }));
    auto& window = program.window();
    auto& holder = program.desktop_window();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(holder.getScreenBounds());
    ASSERT_NE(display, nullptr);
    const auto area = display->userArea;
    auto* editor = window.getParentComponent();
    ASSERT_NE(editor, nullptr);
    // Reads the window's bounds on each call, while the screen area stays the one taken at the
    // start.
    auto on_screen = [&] { return area.contains(holder.getScreenBounds()); };
    EXPECT_TRUE(on_screen()) << holder.getScreenBounds().toString() << " in " << area.toString();
    EXPECT_LT(window.get_zoom(), 1.2);

    auto& sub = window.sub_panel;
    for (auto* button : { &sub.settings_button, &sub.xy_button, &sub.rand_morph_button, &sub.favourites_button,
                          &sub.browse_button, &sub.hide_button })
    {
        // Asked just before each click, because an earlier click in this loop may have changed
        // which buttons show.
        if (!button->isShowing())
            continue;
        program.click(*button);
        EXPECT_TRUE(on_screen()) << button->getButtonText() << ": " << holder.getScreenBounds().toString();
        // The whole window is in the editor: nothing cut at its right or bottom edge.
        EXPECT_EQ(editor->getWidth(), juce::roundToInt(window.getWidth() * window.get_zoom()));
        EXPECT_EQ(editor->getHeight(), juce::roundToInt(window.getHeight() * window.get_zoom()));
    }

    program.click(window.logo);
    ASSERT_TRUE(window.is_full_screen());
    EXPECT_TRUE(on_screen()) << holder.getScreenBounds().toString();
    // In full screen the editor and the window have the same size with no zoom factor between
    // them, unlike the checks in the loop above.
    EXPECT_EQ(editor->getWidth(), window.getWidth());
    EXPECT_EQ(editor->getHeight(), window.getHeight());
    for (auto* child : window.getChildren())
        if (child->isVisible())
            EXPECT_LE(child->getRight(), window.getWidth()) << child->getName();
    program.click(window.logo);
    EXPECT_FALSE(window.is_full_screen());
    EXPECT_TRUE(on_screen()) << holder.getScreenBounds().toString();
}

TEST(MainWindow, TheVersionShowsOnTheSettingsPage)
{
    Program program;
    program.click(program.window().sub_panel.settings_button);
    auto& label = program.window().get_setup_page()->version_label;
    EXPECT_TRUE(label.isShowing());
    // Only the beginning is compared, so the label may carry more text after the version number.
    EXPECT_TRUE(label.getText().startsWith("Tonvane-Derid 2.1.1")) << label.getText();
}

TEST(MainWindow, MacroAssignmentCellsKeepTheirTitlesWhenChanged)
{
    Program program;
    program.click(*program.find_text("Macro"));
    auto cells = program.find_all<nep_tv::Derid::MacroAssignment>(
        [](nep_tv::Derid::MacroAssignment& a) { return a.isShowing(); });
    ASSERT_FALSE(cells.empty());
    auto titles_kept = [&] {
        for (auto* a : cells)
        {
            // A leading star marks a changed cell and is removed before the comparison. "D3" and
            // "*D3" both pass, while "D5", "d1" and "D12" fail.
            const auto shown = a->m_title_label.getText().trimCharactersAtStart("*");
            if (!shown.matchesWildcard("D?", false) || shown.getLastCharacter() < '1' ||
                shown.getLastCharacter() > '4')
                return false;
        }
        return true;
    };
    // Checked before any change too, so that a failure at the end can be put down to the change.
    ASSERT_TRUE(titles_kept());
    // A destination chosen: the cell is changed, and its title says so beside its name.
    auto* first = cells.front();
    ASSERT_NE(first->dest_param, nullptr);
    // The destination's control may be the combo itself or a labelled wrapper around it. In the
    // second case the first cast gives null and the inner control is used.
    auto* dest = dynamic_cast<nep_gui::MultiCombo*>(first->dest_param->control);
    if (auto* labelled = dynamic_cast<nep_gui::LabeledControl*>(first->dest_param->control))
        dest = dynamic_cast<nep_gui::MultiCombo*>(labelled->get_control());
    ASSERT_NE(dest, nullptr);
    ASSERT_TRUE(program.pick(*dest, 2));
    ASSERT_NE(first->dest_param->get_current_val(), 0);
    EXPECT_TRUE(first->m_title_label.getText().startsWith("*"));
    EXPECT_TRUE(titles_kept());
}

TEST(MainWindow, AStartComesBackOnTheSynthPageTheSettingsAndPatchOneWithTheZoomKept)
{
    // Over a quit the window keeps its zoom (with the XY and Perform mappings) and whether its
    // sub panel was open: a start shows the synth page, the settings in an open sub panel and
    // the first patch of the first bank, wherever the user left off.
    Program program;
    auto& first = program.window();
    program.click(first.sub_panel.settings_button);
    auto& zoom = first.get_setup_page()->zoom_slider;
    ASSERT_TRUE(zoom.isShowing());
    program.click(zoom, {}, juce::Point<int>((int) zoom.getPositionOfValue(0.8), zoom.getHeight() / 2));
    program.clock().tick(500);
    ASSERT_TRUE(program.wait_until([&] {
        return program.state().get_setting(nep_audio_app::AudioApp_Base::zoom_key()).toString() == "0.8";
    }));

    // Page, sub panel, bank and patch are each moved away from what a start shows, so the checks
    // after the restart cannot pass merely because nothing had changed.
    program.click(*program.find_text("Macro"));
    ASSERT_EQ(first.get_view_mode(), nep_gui::main_rules::view_macro);
    program.click(first.sub_panel.favourites_button);
    ASSERT_EQ(first.sub_panel.get_mode(), nep_gui::SubPanel::mode_favourites);
    auto* panel = first.get_patch_panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(program.pick(panel->bank_selector, 1));
    ASSERT_TRUE(program.pick(panel->preset_selector, 7)); // B008
    // The second bank starts at presets_per_bank, and pick 7 is its eighth patch; with 128 to a
    // bank the index is 135.
    ASSERT_EQ(panel->current_index.load(), panel->presets_per_bank + 7);

    program.restart();
    auto& window = program.window();
    EXPECT_EQ(window.get_view_mode(), nep_gui::main_rules::view_synth);
    ASSERT_NE(window.get_synth_page(), nullptr);
    EXPECT_TRUE(window.get_synth_page()->isShowing());
    EXPECT_EQ(window.sub_panel.get_mode(), nep_gui::SubPanel::mode_settings);
    EXPECT_TRUE(window.sub_panel.settings_button.getToggleState());
    EXPECT_TRUE(window.get_setup_page()->isShowing());
    // Fetched again from the new window; the pointer and references taken before the restart
    // belong to the old one and must not be used here.
    auto* again = window.get_patch_panel();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->current_index.load(), 0);
    EXPECT_EQ(again->bank_selector.getSelectedItemIndex(), 0);
    EXPECT_EQ(again->preset_selector.getSelectedItemIndex(), 0);
    EXPECT_NEAR(window.get_zoom(), 0.8, 1e-6);
}
