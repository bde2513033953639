// A menu or a dialog that closes leaves nothing of itself on the window: the window paints the
// whole area it covered again at once.
#include "gui/patches/Presets_UI.h"
#include "gui/widgets/TonvaneDynamicAlertWindow.h"
#include "support/ProgramPatches.h"
#include "support/ProgramRig.h"

#include <gtest/gtest.h>

using tonvane_test::Program;

namespace
{
/** Lies over the whole window without taking input and notes every area painted. */
class Closed_Window_Probe : public juce::Component
{
public:
    Closed_Window_Probe() { setInterceptsMouseClicks(false, false); }
    /** Lays the probe over the whole of `holder`, in front. */
    void cover(juce::Component& holder)
    {
        holder.addAndMakeVisible(*this);
        setBounds(holder.getLocalBounds());
        toFront(false);
    }
    void paint(juce::Graphics& g) override { painted.add(localAreaToGlobal(g.getClipBounds())); }
    juce::RectangleList<int> painted;
};

Program::Options closed_window_options()
{
    Program::Options o;
    o.real_dialogs = true;
    return o;
}
} // namespace

TEST(ClosedWindow, AMenuAndAPromptThatCloseArePaintedOverAtOnce)
{
    Program program(closed_window_options());
    auto& holder = program.desktop_window();
    Closed_Window_Probe probe;
    probe.cover(holder);
    auto* panel = program.window().get_patch_panel();
    ASSERT_NE(panel, nullptr);

    // What the closed window covered, on the window.
    auto uncovered_area = [&](juce::Component& closing) {
        return closing.getScreenBounds().getIntersection(holder.getScreenBounds());
    };
    auto painted_over = [&](juce::Rectangle<int> area) {
        return program.wait_until([&] { return probe.painted.containsRectangle(area); }, 2000);
    };

    program.click(panel->store_button);
    ASSERT_TRUE(program.menu_open());
    auto* menu = program.menu_window();
    ASSERT_NE(menu, nullptr);
    const auto menu_area = uncovered_area(*menu);
    ASSERT_FALSE(menu_area.isEmpty());
    program.settle();
    probe.painted.clear();
    program.close_menus();
    EXPECT_TRUE(painted_over(menu_area)) << menu_area.toString();

    program.click(panel->store_button);
    ASSERT_TRUE(program.choose("Rename"));
    nep_app::TonvaneDynamicAlertWindow* prompt = nullptr;
    ASSERT_TRUE(program.wait_until(
        [&] { return (prompt = program.find<nep_app::TonvaneDynamicAlertWindow>()) != nullptr; }));
    const auto prompt_area = uncovered_area(*prompt);
    ASSERT_FALSE(prompt_area.isEmpty());
    program.settle();
    probe.painted.clear();
    program.key(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(program.wait_until([&] { return program.find<nep_app::TonvaneDynamicAlertWindow>() == nullptr; }));
    EXPECT_TRUE(painted_over(prompt_area)) << prompt_area.toString();
    holder.removeChildComponent(&probe);
}

TEST(ClosedWindow, TheSaveDialogTakesTheKeysAtOnceAndSaveAndLoadDialogsArePaintedOverWhileTheReportShows)
{
    auto options = closed_window_options();
    options.settings = { { nep_gui::Presets_UI::ignore_discard_setting, true } };
    Program program(options);
    auto& holder = program.desktop_window();
    Closed_Window_Probe probe;
    probe.cover(holder);
    auto* panel = program.window().get_patch_panel();
    ASSERT_NE(panel, nullptr);

    auto* box = tonvane_test::open_save_patch_dialog(program);
    ASSERT_NE(box, nullptr);
    auto* browser = program.find<juce::FileBrowserComponent>();
    ASSERT_NE(browser, nullptr);
    const auto folder = browser->getRoot();
    const auto area = box->getScreenBounds().getIntersection(holder.getScreenBounds());
    ASSERT_FALSE(area.isEmpty());
    // The menu that opened the dialog hands the keyboard back to the button it came from as it
    // goes, and the window system brings the dialog to the front: the name field keeps the keys.
    panel->save_button.grabKeyboardFocus();
    juce::ModalComponentManager::getInstance()->bringModalComponentsToFront(true);
    program.settle();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    EXPECT_TRUE(dynamic_cast<juce::TextEditor*>(focused) != nullptr && browser->isParentOf(focused));
    probe.painted.clear();

    // And when the focus goes back to the window behind just before the first key, the keys
    // land all the same; when it leaves and comes back while the name is typed, none of what
    // was typed is lost.
    panel->save_button.grabKeyboardFocus();
    program.type("Night");
    panel->save_button.grabKeyboardFocus();
    program.settle();
    program.type(" Pad");
    program.key(juce::KeyPress(juce::KeyPress::returnKey));
    juce::AlertWindow* report = nullptr;
    ASSERT_TRUE(program.wait_until([&] {
        report =
            program.find<juce::AlertWindow>([](juce::AlertWindow& a) { return a.getName() == "Save Patch"; });
        return report != nullptr;
    }));
    // The dialog's place is painted again while the report stands over it, not once it has gone
    // (the program paints it at once; a busy display may take a moment to take the picture).
    EXPECT_TRUE(program.wait_until([&] { return probe.painted.containsRectangle(area); }, 2000))
        << area.toString();
    EXPECT_NE(program.find<juce::AlertWindow>(), nullptr);
    EXPECT_TRUE(folder.getChildFile("Night Pad.xml").existsAsFile());
    program.key(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(program.wait_until([&] { return program.find<juce::AlertWindow>() == nullptr; }));

    // The load dialog likewise: the file just saved, picked and opened; its place is painted
    // over while "Loaded ... successfully" stands over the window.
    program.click(panel->load_button);
    ASSERT_TRUE(program.choose("Load Patch..."));
    ASSERT_TRUE(
        program.wait_until([&] { return (box = program.find<juce::FileChooserDialogBox>()) != nullptr; }));
    browser = program.find<juce::FileBrowserComponent>();
    ASSERT_NE(browser, nullptr);
    browser->setRoot(folder);
    browser->setFileName("Night Pad.xml");
    const auto load_area = box->getScreenBounds().getIntersection(holder.getScreenBounds());
    ASSERT_FALSE(load_area.isEmpty());
    auto* open =
        program.find<juce::TextButton>([](juce::TextButton& b) { return b.getButtonText() == "Open"; });
    ASSERT_NE(open, nullptr);
    program.settle();
    probe.painted.clear();
    program.click(*open);
    juce::AlertWindow* loaded = nullptr;
    ASSERT_TRUE(program.wait_until([&] {
        loaded = program.find<juce::AlertWindow>();
        return loaded != nullptr && program.find<juce::FileChooserDialogBox>() == nullptr;
    }));
    EXPECT_TRUE(loaded->getName().startsWith("Load")) << loaded->getName();
    EXPECT_TRUE(program.wait_until([&] { return probe.painted.containsRectangle(load_area); }, 2000))
        << load_area.toString();
    EXPECT_NE(program.find<juce::AlertWindow>(), nullptr);
    program.key(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(program.wait_until([&] { return program.find<juce::AlertWindow>() == nullptr; }));
    holder.removeChildComponent(&probe);
}
