#pragma once

// The parts of a started program's window that program tests reach, and the start options
// they share.
#include "derid/gui/DeridMainGUI.h"
#include "gui/main/StatusBar.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/patches/Audition.h"
#include "gui/patches/Favourites.h"
#include "gui/patches/PresetBrowser.h"
#include "gui/patches/Presets_UI.h"
#include "gui/perform/PerformControls.h"
#include "gui/widgets/LookAndFeel.h"
#include "support/MessageLoop.h"
#include "support/ProgramRig.h"

namespace tonvane_test
{
/** The user chose "Don't show this again" for the discard question: presses load at once. */
inline Program::Options no_discard_question()
{
    Program::Options o;
    o.settings = { { nep_gui::Presets_UI::ignore_discard_setting, true } };
    return o;
}

inline nep_gui::Presets_UI& patch_panel(Program& p)
{
    return *p.window().get_patch_panel();
}

inline nep_gui::StatusBar& status_bar(Program& p)
{
    return *p.window().get_status_bar();
}

inline nep_gui::PerformControls& perform(Program& p)
{
    return *p.window().perform_controls;
}

/** Store, then "Rename" (or the slot item at `path`) in the Store menu, answered with `name`; a
    failed step stops the test. */
inline void store_as(Program& p, const juce::String& name, const juce::String& path = "Rename")
{
    p.click(patch_panel(p).store_button);
    require(p.menu_open(), "the Store menu opens");
    p.dialogs().push_texts(0, { name });
    require(p.choose_path(path), "the Store menu holds the item");
    require(p.wait_until([&] { return p.dialogs().last() != nullptr; }), "the name was asked");
}

/** Opens the audition from the patch panel's button; null when it did not show. */
inline nep_gui::Audition* open_audition(Program& p)
{
    auto& window = p.window();
    p.click(patch_panel(p).audition_button);
    drain_messages(5);
    if (!p.wait_until([&] { return window.audition != nullptr && window.audition->isShowing(); }, 15000))
        return nullptr;
    return window.audition.get();
}

/** Opens the browser from "Browse", once the start-up has enabled it; a failed wait stops the
    test. */
inline nep_gui::PresetBrowser& open_browser(Program& p)
{
    auto& window = p.window();
    require(p.wait_until([&] { return window.sub_panel.browse_button.isEnabled(); }), "\"Browse\" is enabled");
    p.click(window.sub_panel.browse_button);
    require(p.wait_until([&] { return window.browser->isShowing() && window.browser->is_populated(); }),
            "the browser shows its patches");
    return *window.browser;
}

/** Opens the organiser from the browser; a failed wait stops the test. */
inline nep_gui::PresetBrowser& open_organiser(Program& p)
{
    auto& window = p.window();
    p.click(open_browser(p).m_organise);
    require(p.wait_until([&] { return window.organiser != nullptr && window.organiser->isShowing(); }), "the organiser shows");
    return *window.organiser;
}

/** The showing section panel of this name; a failed wait stops the test. */
inline nep_gui::UIComponent_Section& showing_section(Program& p, const juce::String& name)
{
    nep_gui::UIComponent_Section* section = nullptr;
    require(p.wait_until([&] {
        section = p.find<nep_gui::UIComponent_Section>(
            [&](nep_gui::UIComponent_Section& s) { return s.getName() == name && s.isShowing(); });
        return section != nullptr;
    }),
            "the section shows");
    return *section;
}

/** Opens a section's named value slots from its title menu's "Save". */
inline nep_gui::SelectionComponent& open_section_slots(Program& p, nep_gui::UIComponent_Section& s)
{
    p.click(s.m_opt_button);
    require(p.choose("Save"), "the title menu offers Save");
    require(p.wait_until([&] { return s.m_values_popup.isShowing(); }), "the value slots show");
    return s.m_values_popup;
}

/** Picks `slot` in the patch panel's selector, as the user does; returns once the editor holds
    it. */
inline void pick_slot(Program& p, int slot)
{
    auto& panel = patch_panel(p);
    require(p.pick(panel.preset_selector, slot), "the patch selector offers the slot");
    require(p.wait_until([&] { return panel.current_index.load() == slot; }), "the slot is picked");
}

/** The sub panel's favourites strip, shown from its button when it is not showing. */
inline nep_gui::Favourites& show_favourites(Program& p)
{
    auto& window = p.window();
    if (window.sub_favourites == nullptr || !window.sub_favourites->isShowing())
        p.click(window.sub_panel.favourites_button);
    require(
        p.wait_until([&] { return window.sub_favourites != nullptr && window.sub_favourites->isShowing(); }),
        "the favourites show");
    return *window.sub_favourites;
}

/** The middle of the A/B area the skin draws in a section's title, in the title's coordinates. */
inline juce::Point<int> ab_point(const nep_gui::UIComponent_Section& s)
{
    auto* renderer = nep_gui::TonvaneLookAndFeel::current_renderer();
    if (renderer == nullptr)
        return {};
    auto& title = s.m_title_label;
    auto text = title.getText();
    if (text.startsWith("*"))
        text = text.substring(1);
    return renderer
        ->get_section_ab_area(title.getLocalBounds().toFloat(), text, title.getFont(),
                              title.getJustificationType())
        .getCentre()
        .roundToInt();
}
/** One kind of file the patch panel's menus write and read back: the save command, the name a
    user types, the file it writes and the command that loads it. */
struct File_Command
{
    const char* save_path;
    const char* typed;
    const char* file;
    const char* load_path;
    bool asks;     // the load asks before it replaces a bank
    int into_slot; // where the load puts the first patch it holds; -1: the editor
};

/** Every kind, in the order a user meets them in the menus. */
inline constexpr File_Command file_commands[] = {
    { "Save Patch...", "Saved", "Saved.xml", "Load Patch...", false, -1 },
    { "Save Bank.../Bank A", "Bank A", "Bank A.xml", "Load Bank.../Bank B", true, 128 },
    { "Save Derid Bank.../Bank A", "Bank A", "Bank A.derid", "Load Derid Bank.../Bank C", false, 256 },
};
} // namespace tonvane_test
