// The pad's right-click menu: clearing, assigning (by name or at random) and inverting its axes.
#include "gui/perform/XYPad.h"

#include "app/AudioApp_Interface.h"
#include "gui/perform/XYPanel.h"
#include "gui/perform/XYUI.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
namespace
{
// Only a label: the id added with it tells random_assign() that no category was chosen.
const char* const any_text = "Any";
} // namespace

// Builds the menu from the panel's current state and returns at once; the choice arrives later in
// menu_chosen(). Each entry's id alone carries what was picked, so the ids made here and the
// ranges tested there have to agree.
void XYPad::show_rhm()
{
    auto* xy_panel = panel();
    auto* params = get_parameters();
    juce::PopupMenu menu;
    menu.addItem(menu_clear_x, "Clear X");
    menu.addItem(menu_clear_y, "Clear Y");
    menu.addItem(menu_clear_both, "Clear X & Y");
    menu.addSeparator();
    // Parameter indices of the names the panel lists; a name without a parameter is skipped.
    std::vector<int> indices;
    if (xy_panel != nullptr && params != nullptr)
        for (const auto& name : xy_panel->names)
            if (auto* p = params->get_param_(name))
                indices.push_back(p->index);
    juce::PopupMenu assign_x, assign_y;
    if (params != nullptr)
    {
        // menu_chosen() reads an id from these submenus as menu_assign_x or menu_assign_y plus a
        // parameter index, so they have to be numbered that way.
        params->get_mappable_params_as_popup(indices, assign_x, false, {});
        params->get_mappable_params_as_popup(indices, assign_y, true, {});
    }
    menu.addSubMenu("Assign X", assign_x);
    menu.addSubMenu("Assign Y", assign_y);
    menu.addSeparator();

    // Without a panel or listener the list is empty and the "Random" submenu is left out.
    const auto categories = xy_panel != nullptr && xy_panel->listener != nullptr
                                ? xy_panel->listener->xyp_get_rand_assignments()
                                : juce::StringArray();
    if (!categories.isEmpty())
    {
        juce::PopupMenu random;
        const std::pair<const char*, std::pair<int, int>> groups[] = {
            { "Assign X to random", { menu_random_x, menu_random_any_x } },
            { "Assign Y to random", { menu_random_y, menu_random_any_y } },
            { "Assign X & Y to random", { menu_random_both, menu_random_any_both } },
        };
        for (const auto& [text, ids] : groups)
        {
            juce::PopupMenu sub;
            // The id carries the category's position: the third one under "Assign X to random"
            // gets menu_random_x + 2, and random_assign() subtracts the base again. That method
            // gets a freshly fetched list, so the order must not change in between.
            for (int k = 0; k < categories.size(); ++k)
                sub.addItem(ids.first + k, categories[k]);
            sub.addItem(ids.second, any_text);
            random.addSubMenu(text, sub);
        }
        menu.addSubMenu("Random", random);
        menu.addSeparator();
    }
    menu.addItem(menu_invert_x, "Invert X", true, axes[0].inverted);
    menu.addItem(menu_invert_y, "Invert Y", true, axes[1].inverted);

    // The menu outlives this call, and the pad may be deleted while it is open; the safe pointer
    // then turns null and the choice is dropped.
    juce::Component::SafePointer<XYPad> safe(this);
    menu.showMenuAsync(juce::PopupMenu::Options(), [safe](int id) {
        if (safe != nullptr)
            safe->menu_chosen(id);
    });
}

void XYPad::menu_chosen(int id)
{
    auto* xy_panel = panel();
    // Id 0 means the menu was dismissed without a choice.
    if (id == 0 || xy_panel == nullptr)
        return;
    const int pad = pad_index();
    auto* params = get_parameters();
    // The panel maps by name, so the index is first turned into its parameter; an index without
    // one changes nothing.
    auto map_by_index = [&](bool y_axis, int index) {
        if (auto* p = params != nullptr ? params->get_param(index) : nullptr)
            xy_panel->map_control(xy_panel->is_global(), pad, y_axis, p->get_name());
    };
    // The pad and the panel's slot each hold the inversion, so both are set to the same new value.
    auto invert = [&](bool y_axis) {
        const bool inverted = !axis(y_axis).inverted;
        set_inverted(y_axis, inverted);
        xy_panel->invert(pad, y_axis, inverted);
    };

    // The ranges are open at the top and therefore tested from the highest down: an id for Y would
    // also pass the test for X. The clear and invert ids have to lie below menu_random_x to reach
    // their branches.
    if (id >= menu_assign_y)
        map_by_index(true, id - menu_assign_y);
    else if (id >= menu_assign_x)
        map_by_index(false, id - menu_assign_x);
    else if (id >= menu_random_x || (id >= menu_random_any_x && id <= menu_random_any_both))
        random_assign(id, xy_panel->listener != nullptr ? xy_panel->listener->xyp_get_rand_assignments()
                                                        : juce::StringArray());
    else if (id == menu_clear_x || id == menu_clear_y)
        xy_panel->unmap(pad, id == menu_clear_y);
    else if (id == menu_clear_both)
    {
        xy_panel->unmap(pad, false);
        xy_panel->unmap(pad, true);
    }
    else if (id == menu_invert_x || id == menu_invert_y)
        invert(id == menu_invert_y);

    // mark_edited() ignores the global set, so a choice made while it is in use is followed by an
    // auto-save instead.
    if (xy_panel->is_global())
        if (auto* app = get_app())
            app->do_auto_save(true, true, false);
}

void XYPad::random_assign(int id, const juce::StringArray& categories)
{
    auto* xy_panel = panel();
    auto* listener = xy_panel != nullptr ? xy_panel->listener : nullptr;
    if (listener == nullptr)
        return;
    // Which pick (X, Y or both) and which category; "Any" asks with an empty category.
    struct Choice
    {
        bool x = false;
        bool y = false;
        juce::String category;
    };
    Choice c;
    // Besides answering whether the id belongs to the group, this stores the category in `c`; for
    // "Any" it stays empty. An id past the end of the list matches nothing.
    auto in_group = [&](int base, int any) {
        if (id == any)
            return true;
        if (id >= base && id < base + categories.size())
        {
            c.category = categories[id - base];
            return true;
        }
        return false;
    };
    if (in_group(menu_random_both, menu_random_any_both))
        c.x = c.y = true;
    else if (in_group(menu_random_y, menu_random_any_y))
        c.y = true;
    else if (in_group(menu_random_x, menu_random_any_x))
        c.x = true;
    else
        return;

    const int pad = pad_index();
    const bool global = xy_panel->is_global();
    const auto* px = c.x ? listener->xyp_get_rand_assignment(c.category, true) : nullptr;
    // The last argument is true for the first pick of a choice and false for the second: X & Y
    // asks with true, then false, while Y alone asks with true.
    const auto* py = c.y ? listener->xyp_get_rand_assignment(c.category, !c.x) : nullptr;
    // A double pick is all or nothing: if either parameter is missing, neither axis is remapped.
    if (c.x && c.y && (px == nullptr || py == nullptr))
        return;
    if (px != nullptr)
        xy_panel->map_control(global, pad, false, px->get_name());
    if (py != nullptr)
        xy_panel->map_control(global, pad, true, py->get_name());
}
} // namespace nep_gui
