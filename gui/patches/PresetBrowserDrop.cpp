// Moving patches between the organiser's panes: which cells can be dragged, and a drop's
// copy, swap or insert (the arithmetic is PatchMoves.h).
#include "gui/patches/PresetBrowser.h"

#include "app/AudioApp_Base.h"
#include "app/Dialogs.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/BrowserRules.h"
#include "gui/patches/PatchMoves.h"
#include "gui/patches/Presets_UI.h"

#include <map>
#include <memory>

namespace nep_gui
{
using Pane = PresetBrowserSelectionComponent;

namespace
{
// The prefix alone identifies the source pane, so a description may carry further text after it.
bool is_left_description(const juce::String& d)
{
    return d.startsWith(Pane::left_drag_description);
}

bool is_right_description(const juce::String& d)
{
    return d.startsWith(Pane::right_drag_description);
}

// In these two views pane_set() gives a set whose slots the cells stand for, so a drop has
// somewhere to write. The other two views are turned away before any slot is worked out.
bool shows_patch_set(const Pane& pane)
{
    return pane.view_mode == Pane::Internal || pane.view_mode == Pane::User;
}
} // namespace

void PresetBrowser::enable_drag_drop()
{
    if (!m_organiser)
        return;
    m_left.drag_enabled = true;
    // A drag out of the right pane needs a left pane that can take it, so it stays off while the
    // left one is filtered or shows the database or files.
    m_right.drag_enabled = !browser_rules::is_filtered(m_left.filter_options) && shows_patch_set(m_left);
    // stamp_cells() reads drag_enabled, so both flags have to be set before the cells are stamped.
    m_left.stamp_cells();
    m_right.stamp_cells();
}

bool PresetBrowser::isInterestedInDragSource(const SourceDetails& details)
{
    const auto d = details.description.toString();
    return m_organiser && (is_left_description(d) || is_right_description(d));
}

void PresetBrowser::itemDropped(const SourceDetails& details)
{
    if (!isInterestedInDragSource(details))
        return;
    const auto description = details.description.toString();
    const auto at = details.localPosition;
    // A hidden component keeps its bounds, so visibility is tested as well as position. The drop
    // position and both bounds are in this panel's coordinates and can be compared directly.
    Pane* target = m_left.isVisible() && m_left.getBounds().contains(at)     ? &m_left
                   : m_right.isVisible() && m_right.getBounds().contains(at) ? &m_right
                                                                             : nullptr;
    // Only a whole bank of a set or the user bank takes a drop: a filtered or searched list, the
    // database and the file view have no slot under each cell.
    if (target == nullptr || !shows_patch_set(*target) || !target->grid.isVisible() ||
        (target == &m_left &&
         (browser_rules::is_filtered(m_left.filter_options) || m_left.filter_options.search.isNotEmpty())))
        return;
    // item_at() works in the grid's own coordinates, hence the conversion. A negative result means
    // the drop hit no cell.
    const int item = target->grid.item_at(target->grid.getLocalPoint(this, at));
    if (item < 0)
        return;

    // True when the patches are dropped back on the pane they came from.
    const bool same = (target == &m_left && is_left_description(description)) ||
                      (target == &m_right && is_right_description(description));
    auto& source = is_right_description(description) ? m_right : m_left;
    // The selection of the source pane decides what moves, not the cell under the mouse when the
    // drag began.
    const auto items = source.selected_items();
    const auto source_slots = source.slots_of(items);
    source.copy(source_slots);

    auto* set = target->pane_set();
    if (set == nullptr)
        return;
    // Cells past the last slot are only padding and take no drop. One patch dropped on its own
    // cell, say item 5 on item 5 of the same pane, is no move and also ends here.
    const int size = juce::jmin(set->get_max_size(), set->size());
    if (item >= size || items.empty() || (items.size() == 1 && same && items.front() == item))
        return;

    // Two panes in the same view work on the same set, so the source slots are also slots of the
    // target. Otherwise drop.sources stays empty and the patches can come only from the clipboard.
    const bool one_set = same || source.view_mode == target->view_mode;
    const auto mods = juce::ModifierKeys::getCurrentModifiers();
    patch_moves::Drop drop;
    drop.operation = patch_moves::operation_for(mods.isCommandDown(), mods.isShiftDown(), one_set);
    drop.one_set = one_set;
    if (one_set)
        drop.sources = source_slots;
    // Read after source.copy() above, so that the count belongs to this drag.
    drop.count = m_clipboard.size();
    // The cell is counted within the pane and the slot within the set: with a bank offset of 128,
    // item 3 is slot 131.
    drop.target = target->bank_offset() + item;
    drop.size = size;
    const int per_bank = set->get_per_bank_size();
    // With one bank shown the move ends at that bank's edge: 128 patches per bank and bank 1 give
    // 256. With all banks, or in a user bank, the end is the size of the set.
    drop.bank_end = target->view_mode == Pane::Internal && target->filter_options.bank >= 0
                        ? per_bank * (target->filter_options.bank + 1)
                        : size;
    // The plan is only a list of writes; no slot changes before carry_out_drop().
    const auto writes = patch_moves::plan(drop);

    // A copy over patches other than init patches asks first; Cancel leaves every slot.
    juce::StringArray overwritten;
    // Writes that move patches within the set are left out, as the question is about slots filled
    // from the clipboard.
    for (const auto& w : writes)
        if (w.from_clipboard)
            if (const auto* patch = set->get(w.slot, false, true, true))
                overwritten.add(patch->get_name(false, true));
    const auto question = browser_rules::overwrite_question(drop.operation == patch_moves::Operation::copy,
                                                            target->view_mode, overwritten, set->get_patch_name());
    if (!question)
    {
        carry_out_drop(*target, *set, drop, writes, item);
        return;
    }
    juce::Component::SafePointer<PresetBrowser> safe(this);
    // The answer may come after the panel has gone or the pane has changed to another set. The
    // panel is tested first because target is one of its members, then the set, and only then are
    // the plain pointers used.
    nep_app::Dialogs::get().ask(nep_app::Dialogs::Icon::question, question->title, question->message,
                                question->buttons, [safe, target, set, drop, writes, item](int answer) {
                                    if (answer != 0 || safe == nullptr || target->pane_set() != set)
                                        return;
                                    safe->carry_out_drop(*target, *set, drop, writes, item);
                                });
}

void PresetBrowser::carry_out_drop(Pane& target, nep_midi::Presets& set, const patch_moves::Drop& drop,
                                   const std::vector<patch_moves::Write>& writes, int item)
{
    // What the moved slots held before the first write.
    auto* app = dynamic_cast<nep_audio_app::AudioApp_Base*>(get_app());
    if (app == nullptr)
        return;
    // Moves read from these copies, not from the set. In a swap of slots 2 and 7, writing 7 into 2
    // first would destroy what 7 must receive.
    std::map<int, std::unique_ptr<nep_midi::Preset>> earlier;
    // A slot read by several writes is copied once. If no copy can be made there is no entry, and
    // the writes that need it are skipped below.
    for (const auto& w : writes)
        if (!w.from_clipboard && earlier.count(w.index) == 0)
            if (const auto* patch = set.get(w.index, false, true, true))
            {
                std::unique_ptr<nep_midi::Preset> copy(
                    app->create_new_preset(w.index, patch->get_name(false, true), false));
                if (copy != nullptr)
                {
                    copy->set(*patch, true);
                    earlier[w.index] = std::move(copy);
                }
            }

    const bool internal = target.view_mode == Pane::Internal;
    for (const auto& w : writes)
    {
        auto* to = set.get(w.slot, false, true, true);
        const nep_midi::Preset* from = nullptr;
        if (w.from_clipboard)
            from = juce::isPositiveAndBelow(w.index, m_clipboard.size()) ? m_clipboard[w.index] : nullptr;
        else if (const auto it = earlier.find(w.index); it != earlier.end())
            from = it->second.get();
        // A write lacking either end leaves its slot as it was, and the rest of the plan goes on.
        if (to == nullptr || from == nullptr)
            continue;
        to->set(*from, true);
        // Only slots of the internal set are auto-saved here; a changed user bank is not stored by
        // this step.
        if (internal)
            app->do_auto_save_new(w.slot, false, true, false);
    }

    // Both panes are filled again because they may show the same set. The selection follows, since
    // populate() sets the grid up anew.
    m_left.populate();
    m_right.populate();
    target.grid.set_selected_item_index(item, false);
    auto* window = get_main_gui();
    // The patch in the editor keeps its place in the patch panel where the drop moved it.
    auto* panel = window != nullptr ? window->get_patch_panel() : nullptr;
    // The editor's index has a meaning only in the set the patch panel shows, so a drop into
    // another set leaves it alone.
    if (panel != nullptr && panel->get_presets() == &set)
        panel->show_editor_patch_at(patch_moves::moved_to(drop, writes, panel->current_index));
    if (window != nullptr)
        window->update_dirty_state(true, true);
}

// The hint depends on the views of both panes and on the name of the command key, so it has to be
// refreshed when either view changes.
void PresetBrowser::update_drag_hint()
{
    m_drag_hint.setText(browser_rules::drag_hint(m_left.view_mode, m_right.view_mode,
                                                 MainGUI_Base::command_key_text()),
                        juce::dontSendNotification);
}
} // namespace nep_gui
