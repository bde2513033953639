// The organiser at work, reached by the clicks a user makes: a context menu over several
// selected cells, the right pane showing a saved user bank, and the left pane's patch file view.
#include "Gallery.h"

#include "gui/main/MainGUI_Base.h"
#include "support/MessageLoop.h"
#include "support/PatchLibrary.h"

namespace
{
using tonvane_test::Program;

void render_browser_edit(tonvane_gallery::Gallery& gallery)
{
    Program p;
    const auto folder = juce::File(p.app().get_storage_root()).getSiblingFile("Auditions");
    tonvane_test::Patch_Library::write_patch_files(p, folder);
    p.state().set_setting("audition_path", folder.getFullPathName(), true);
    p.restart();

    auto& window = p.window();
    p.click(window.sub_panel.browse_button);
    if (!p.wait_until([&] { return window.browser->isShowing() && window.browser->is_populated(); }))
        return;
    p.click(window.browser->m_organise);
    if (!p.wait_until([&] { return window.organiser != nullptr && window.organiser->isShowing(); }))
        return;
    auto& organiser = *window.organiser;
    auto& left = organiser.m_left;
    auto& right = organiser.m_right;

    // Three cells copied into the user bank, which is saved as "Live Set".
    p.click(*left.grid.get_cell(4));
    p.click(*left.grid.get_cell(6), juce::ModifierKeys::shiftModifier);
    p.right_click(*left.grid.get_cell(5));
    if (p.menu_open())
        if (auto* menu = p.menu_window())
            gallery.save("organiser_context_menu_three_cells", *menu);
    p.choose("Copy selected (3)");
    p.choose_in_grid(right.mode_combo, "User");
    p.right_click(*right.grid.get_cell(0));
    p.choose("Paste (3)");
    p.click(right.bank_name);
    p.type("Live Set");
    p.key(juce::KeyPress(juce::KeyPress::returnKey));
    p.click(right.save_button);
    tonvane_test::drain_messages();

    p.choose_in_grid(left.mode_combo, "Files");
    auto* tree = dynamic_cast<juce::FileTreeComponent*>(left.file_view->getDisplayComponent());
    // The picture is taken either way: a tree that did not fill shows as it is.
    (void) p.wait_until([&] { return tree != nullptr && tree->getNumRowsInTree() >= 3; });
    if (tree != nullptr && tree->getNumRowsInTree() >= 2)
        if (auto* item = tree->getItemOnRow(1))
            p.click(*tree, {}, item->getItemPosition(true).getCentre());
    gallery.save("organiser_files_and_user_bank", p.snapshot());
}

const tonvane_gallery::Gallery_Case browser_edit_case{ "browser_edit", render_browser_edit };
} // namespace
