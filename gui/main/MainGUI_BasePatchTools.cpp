/*
 * Puts patch lists on screen and turns what is chosen there into actions on the patch panel, which
 * is looked up at the moment of use and may be absent. The audition is built on the first request,
 * then kept and reopened as a modal child of the window. A selection that loads a slot has to pass
 * change_patch_guarded(), while a plain selection or a swap acts at once. The organiser takes over
 * the page area: view_mode records whether it is open, and the components beneath are disabled
 * until it closes.
 */
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "app/UserFolders.h"
#include "gui/patches/Audition.h"
#include "gui/patches/Presets_UI.h"

// The window's side of the patch manager's audition, and the browser's calls that reach the
// patch panel.
namespace nep_gui
{
Presets_UI* MainGUI_Base::get_patch_panel()
{
    return dynamic_cast<Presets_UI*>(layout_child(Layout_Child::presets_ui));
}

void MainGUI_Base::browse_for_presets(nep_midi::Presets* set, Presets_UI* panel, int index, int first_slot,
                                      juce::String set_name)
{
    if (audition == nullptr)
    {
        // Without banks the whole set is one bank.
        const bool banked = panel != nullptr && panel->presets_per_bank > 0;
        // The bank layout is set at this first call. With 128 presets per bank and 4 banks it is 4
        // times 128; without banks it is one bank as long as the set, or 0 without a set.
        audition = std::make_shared<Audition>(get_midi_proc(),
                                              banked ? panel->presets_per_bank
                                                     : set != nullptr ? set->get_max_size() : 0,
                                              banked ? panel->num_banks : 1);
        addChildComponent(*audition);
        audition->setBounds(160, 50, 960, 380);
    }
    const auto path = setting(Audition::path_setting, juce::String()).toString();
    const auto root = path.isNotEmpty() ? juce::File(path) : nep_app::UserFolders::documents();
    audition->open(set, panel, index, first_slot, set_name, root);
    audition->setVisible(true);
    audition->toFront(true);
    // The callback holds only a weak pointer, so it neither keeps the audition alive nor touches
    // one that is gone. The final false tells JUCE not to delete the component on closing, as the
    // shared pointer owns it.
    std::weak_ptr<Audition> watch = audition;
    audition->enterModalState(true, juce::ModalCallbackFunction::create([watch](int) {
                                  if (auto a = watch.lock())
                                      a->setVisible(false);
                              }),
                              false);
}

void MainGUI_Base::pb_internal_selection(int index, bool load_directly, bool refresh_names)
{
    // Captures by value, because the guard may run it after this method has returned. The dirty
    // state is refreshed even without a panel.
    auto select = [this, index, load_directly, refresh_names] {
        if (auto* panel = get_patch_panel())
            panel->set_selected_preset(index, load_directly, refresh_names);
        update_dirty_state(true, true);
    };
    // A slot loaded into the editor replaces the edited sound.
    if (load_directly)
        change_patch_guarded(select);
    else
        select();
}

void MainGUI_Base::pb_swap_presets(int, int second)
{
    // The names are reread first, so the selection lands on the list as it is after the swap. The
    // false selects the second slot without loading it.
    if (auto* panel = get_patch_panel())
    {
        panel->set_preset_names(true);
        panel->set_selected_preset(second, false, true);
    }
}

void MainGUI_Base::pb_showing_organise(bool show)
{
    // Asking for the state that already holds ends here, so nothing is disabled, refilled or laid
    // out twice.
    const bool showing = view_mode == main_rules::view_organiser;
    if (show == showing)
        return;
    if (show)
        build_page(Layout_Child::organiser);
    if (organiser == nullptr)
        return;
    organiser_shown = show;
    // Stays set while the browser is open, even when the organiser itself closes.
    organiser->m_showing = show || (browser != nullptr && browser->m_showing);
    // The lists are filled once, at the first showing; each showing, the first included, ends in
    // refill().
    if (show && !organiser->m_populated)
    {
        organiser->populate(true);
        organiser->m_organise.setToggleState(true, juce::dontSendNotification);
        organiser->m_left.populate();
        organiser->m_right.populate();
    }
    // The organiser covers the synth page: the page, the patch panel and the selector rest.
    if (auto* page = get_synth_main(-1))
        page->set_enabled(!show);
    if (auto* panel = get_patch_panel())
        panel->setEnabled(!show);
    main_selector.setEnabled(!show);
    set_view_mode(show ? main_rules::view_organiser : main_rules::view_back);

    if (show)
        organiser->refill();
    else
    {
        if (browser != nullptr && browser->m_showing)
            browser->refill();
        // Patches may have been moved or renamed in the organiser, so the panel reads its names
        // again.
        if (auto* panel = get_patch_panel())
            panel->set_preset_names(true);
    }
    resized();
}
} // namespace nep_gui
