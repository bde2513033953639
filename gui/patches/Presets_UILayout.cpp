/*
 * Decides where the preset panel's children go and which of them show, on phone, tablet and
 * desktop. layout_state takes a snapshot of form, flags and options; arrangement turns it into
 * lines of items, and child_visibility into a table of optional on/off values. perform_arrangement
 * then converts the items to JUCE flex boxes, and apply_visibility sets the children.
 * perform_layout runs these steps in a fixed order, with a last pass for touch screens. A cell is
 * reserved by the arrangement whether or not its child is visible, so a new button needs an entry
 * in both the tables and the visibility rules.
 */
#include "gui/patches/Presets_UI.h"

#include "app/AppState.h"
#include "gui/main/MainGUI_Base.h"
#include "midi/patches/Presets.h"

// The five arrangements and the visibility rules are pure functions of `Layout_State`; the
// panel reads its state, asks them, and applies the answer to its children.
namespace nep_gui
{
namespace
{
using Child = Presets_UI::Child;
using Item = Presets_UI::Item;
using Line = Presets_UI::Line;

// The expanded column starts this far down from the top of the start-up bounds.
constexpr int phone_expanded_top = 75;
constexpr int tablet_expanded_top = 175;
constexpr int viewer_pages_phone_large = 4;
constexpr int viewer_pages_tablet_large = 2;
// Both store limits are the first size that no longer fits: 64 presets are still below 65, and 32
// are still below 33.
constexpr int viewer_large_store = 65;
constexpr int viewer_phone_two_pages = 33;
constexpr juce::uint32 no_window_highlight = 0xff909090;

/** Builds an item with named setters, one call per column of the tables. */
struct Cell
{
    // Each setter uses the comma operator to assign and then return the cell, so calls can be
    // chained. The conversion operator lets a finished chain stand wherever an Item is expected.
    Item item;
    explicit Cell(Child c, float grow = 1.0f) { item.child = c, item.grow = grow; }
    Cell& min_w(float v) { return item.min_w = v, *this; }
    Cell& max_w(float v) { return item.max_w = v, *this; }
    Cell& min_h(float v) { return item.min_h = v, *this; }
    Cell& max_h(float v) { return item.max_h = v, *this; }
    Cell& left(float v) { return item.left = v, *this; }
    Cell& right(float v) { return item.right = v, *this; }
    Cell& top(float v) { return item.top = v, *this; }
    Cell& bottom(float v) { return item.bottom = v, *this; }
    operator Item() const { return item; }
};

// The order of the calls is the order on screen. The item is built even when it is not wanted;
// only adding it depends on the flag.
void add_if(std::vector<Item>& items, bool present, const Item& item)
{
    if (present)
        items.push_back(item);
}

Presets_UI::Arrangement mobile_expanded(const Presets_UI::Layout_State& s)
{
    const auto& o = s.options;
    const bool tablet = s.form == Presets_UI::Form::tablet;
    // Used above the upload button and below the patch selector, so that the upload button and its
    // two selectors stand apart as one group.
    const float upload_top = tablet ? 10.0f : 5.0f;
    std::vector<Item> items;
    add_if(items, true, Cell(Child::load_bank, 1.1f).min_h(25));
    add_if(items, true, Cell(Child::save_bank, 1.1f).min_h(25));
    add_if(items, o.has_store, Cell(Child::store).min_h(25));
    add_if(items, o.has_store_to, Cell(Child::store_to).min_h(25));
    add_if(items, o.has_init, Cell(Child::init_all).min_h(25));
    add_if(items, true, Cell(Child::upload).min_h(25).top(upload_top));
    add_if(items, s.use_banks, Cell(Child::upload_bank_selector, 0.5f).min_h(25).bottom(2));
    add_if(items, true, Cell(Child::upload_patch_selector, 0.5f).min_h(25).bottom(upload_top));
    // Backup and restore each need their own option as well as the app-wide switch.
    add_if(items, o.has_backup && s.has_backup_restore, Cell(Child::backup, 1.1f).min_h(25).bottom(2));
    add_if(items, o.has_restore && s.has_backup_restore, Cell(Child::restore, 1.1f).min_h(25).bottom(2));
    add_if(items, true, Cell(Child::upload_all).min_h(25));
    add_if(items, true, Cell(Child::fetch_all).min_h(25));
    return { Presets_UI::Arrangement_Kind::mobile_expanded, true, { Line{ items, Cell(Child::gap) } } };
}

Presets_UI::Arrangement mobile_bar(const Presets_UI::Layout_State& s)
{
    const auto& o = s.options;
    // Performance mode drops the editing and transfer buttons and adds reload. The rest share the
    // freed width by their grow factors: without banks and options the factors are 4, 1, 1 and
    // 1.5, so the selector gets 4 of 7.5 parts, margins aside.
    const bool p = !s.performance;
    std::vector<Item> items;
    add_if(items, s.use_banks, Cell(Child::bank_selector).right(2));
    add_if(items, true, Cell(Child::preset_selector, 4));
    add_if(items, true, Cell(Child::prev).left(2).right(2));
    add_if(items, true, Cell(Child::next).right(2));
    add_if(items, s.performance, Cell(Child::reload, 1.5f));
    add_if(items, o.has_store && p, Cell(Child::store, 1.5f));
    add_if(items, o.bar_store_to && p, Cell(Child::store_to, 1.5f));
    add_if(items, o.bar_load_save && p, Cell(Child::load, 1.5f));
    add_if(items, o.bar_load_save && p, Cell(Child::save, 1.5f));
    add_if(items, o.has_init && p, Cell(Child::init, 1.5f).left(2));
    add_if(items, o.has_fetch && p, Cell(Child::fetch, 1.5f).left(2));
    add_if(items, o.has_upload && p, Cell(Child::upload, 1.5f).left(2));
    add_if(items, o.has_send && p, Cell(Child::send).left(2));
    return { Presets_UI::Arrangement_Kind::mobile_bar, false, { Line{ items, Cell(Child::gap) } } };
}

Presets_UI::Arrangement mobile_row(const Presets_UI::Layout_State& s)
{
    const auto& o = s.options;
    std::vector<Item> items;
    add_if(items, true, Cell(Child::prev, 0.75f));
    add_if(items, true, Cell(Child::next, 0.75f));
    // In performance mode the reload button takes the store button's cell.
    add_if(items, true, Cell(s.performance ? Child::reload : Child::store));
    add_if(items, true, Cell(Child::patch_number_label, 0.5f).max_w(50));
    add_if(items, o.has_fetch, Cell(Child::fetch));
    add_if(items, o.has_init, Cell(Child::init, 0.75f));
    add_if(items, o.has_upload, Cell(Child::upload));
    return { Presets_UI::Arrangement_Kind::mobile_row, false, { Line{ items, Cell(Child::gap) } } };
}

Presets_UI::Arrangement desktop_bar(const Presets_UI::Layout_State& s)
{
    // The maximum widths stop the buttons from stretching on a wide panel; space beyond them stays
    // empty.
    const auto& o = s.options;
    std::vector<Item> items;
    add_if(items, s.use_banks, Cell(Child::bank_selector).min_w(25).max_w(40).right(2));
    add_if(items, true, Cell(Child::preset_selector, 4).max_w(150));
    add_if(items, true, Cell(Child::prev).max_w(25).left(2).right(2));
    add_if(items, true, Cell(Child::next).max_w(25).right(2));
    add_if(items, o.has_store, Cell(Child::store, 1.5f).max_w(90));
    add_if(items, o.bar_store_to, Cell(Child::store_to, 1.5f).max_w(90).left(2));
    add_if(items, o.has_init, Cell(Child::init, 1.5f).max_w(90).left(2));
    add_if(items, o.has_fetch, Cell(Child::fetch, 1.5f).max_w(90).left(2));
    add_if(items, o.has_send, Cell(Child::send, 1.5f).max_w(90).left(2));
    add_if(items, o.has_upload, Cell(Child::upload, 1.5f).max_w(90).left(2));
    add_if(items, true, Cell(Child::load).max_w(90).right(2));
    add_if(items, true, Cell(Child::save).max_w(90));
    // The audition is shown on the desktop too; without a cell the button could not be pressed.
    add_if(items, o.has_audition, Cell(Child::audition).max_w(90).left(2));
    return { Presets_UI::Arrangement_Kind::desktop_bar, false, { Line{ items, Cell(Child::gap) } } };
}

Presets_UI::Arrangement desktop_block(const Presets_UI::Layout_State& s)
{
    const auto& o = s.options;
    Presets_UI::Arrangement a{ Presets_UI::Arrangement_Kind::desktop_block, true, {} };
    // The shape of a whole line inside the outer column, not of a button: at least 25 high with 2
    // above it. Most lines below share it.
    const Item row = Cell(Child::gap).min_h(25).top(2);

    std::vector<Item> selectors;
    add_if(selectors, s.use_banks, Cell(Child::bank_selector, 0.15f).min_w(15).right(2));
    add_if(selectors, true, Cell(Child::preset_selector, 0.6f).right(2));
    add_if(selectors, true, Cell(Child::prev, 0.2f).max_w(30).left(2));
    add_if(selectors, true, Cell(Child::next, 0.2f).max_w(30).left(2).right(2));
    a.lines.push_back({ selectors, Cell(Child::gap).min_h(30).max_h(30) });

    std::vector<Item> store;
    add_if(store, o.has_store, Cell(Child::store).right(2));
    add_if(store, o.has_store_to, Cell(Child::store_to).left(2).right(2));
    add_if(store, o.has_init, Cell(Child::init).left(2));
    // The line is added even if none of the three options is set, so its height is kept and the
    // lines below do not move up.
    a.lines.push_back({ store, row });

    std::vector<Item> transfer;
    add_if(transfer, o.has_fetch, Cell(Child::fetch).right(2));
    add_if(transfer, o.has_upload, Cell(Child::upload).left(2).right(2));
    // A gap is an item with no component behind it; it takes a share of the width like a button
    // would.
    add_if(transfer, o.has_row_gap, Cell(Child::gap).left(2));
    a.lines.push_back({ transfer, row });

    if (o.has_load_save)
        a.lines.push_back({ { Cell(Child::load).right(2) }, row });
    a.lines.push_back({ { Cell(Child::load_bank).right(2) }, row });
    if (!s.combine_preset_buttons)
    {
        // With SysEx bank saving, this line pairs loading and saving a patch, and the next line
        // does the same for banks. Without it, loading a patch and loading a bank share this
        // single line.
        a.lines.push_back({ { Cell(Child::load_sysex_patch).right(2),
                              o.has_sysex_bank_save ? Cell(Child::save_sysex_patch).left(2)
                                                    : Cell(Child::load_sysex_bank).left(2) },
                            row });
        if (o.has_sysex_bank_save)
            a.lines.push_back(
                { { Cell(Child::load_sysex_bank).right(2), Cell(Child::save_sysex_bank).left(2) }, row });
    }
    if (o.has_extract_sounds)
        a.lines.push_back(
            { { Cell(Child::extract_sounds).min_h(25) }, Cell(Child::gap).min_h(25).top(2).bottom(2) });
    return a;
}

juce::FlexItem flex_item(const Item& i, juce::FlexItem base)
{
    // JUCE takes margins in the order top, right, bottom, left, which differs from the order of
    // the setters in Cell.
    base = base.withFlex(i.grow).withMargin({ i.top, i.right, i.bottom, i.left });
    // A negative limit counts as not set, and the base item then keeps its own value.
    if (i.min_w >= 0)
        base.minWidth = i.min_w;
    if (i.max_w >= 0)
        base.maxWidth = i.max_w;
    if (i.min_h >= 0)
        base.minHeight = i.min_h;
    if (i.max_h >= 0)
        base.maxHeight = i.max_h;
    return base;
}
} // namespace

//==============================================================================================
// Pure rules.

bool Presets_UI::Arrangement::places(Child c) const
{
    // Looks only at the items within the lines; the item that describes a line itself is not
    // searched.
    for (const auto& line : lines)
        for (const auto& item : line.items)
            if (item.child == c)
                return true;
    return false;
}

Presets_UI::Arrangement Presets_UI::arrangement(const Layout_State& s)
{
    // Expanded matters only on touch screens, where it takes precedence over bar mode. On the
    // desktop only bar mode decides.
    if (s.mobile())
    {
        if (s.expanded)
            return mobile_expanded(s);
        return s.bar_mode ? mobile_bar(s) : mobile_row(s);
    }
    return s.bar_mode ? desktop_bar(s) : desktop_block(s);
}

// Later calls overwrite earlier ones, so the order of the rules is part of the result. On a
// collapsed phone with upload available, the first group hides the upload button and the second
// shows it again outside performance mode. Children that no rule names keep an empty entry and are
// left as they are.
Presets_UI::Visibility Presets_UI::child_visibility(const Layout_State& s, bool first_group_only)
{
    Visibility v;
    auto set = [&v](Child c, bool visible) { v[(size_t) c] = visible; };
    const auto& o = s.options;
    const bool x = o.has_sysex_files, m = s.mobile(), e = s.expanded, b = s.bar_mode, p = !s.performance;

    set(Child::load_sysex_patch, x && (!m || e));   // 1
    set(Child::save_sysex_patch, x && (!m || e));   // 2
    set(Child::load_sysex_bank, x && (!m || e));    // 3
    set(Child::save_sysex_bank, x && (!m || e));    // 4
    set(Child::upload, o.has_upload && (!m || e));  // 5
    set(Child::send, o.has_send && (m ? e : b));    // 6
    set(Child::upload_all, o.has_upload && m && e); // 7
    set(Child::fetch_all, o.has_fetch && m && e);   // 8
    set(Child::init_all, m && e);                   // 9
    set(Child::patch_number_label, false);          // 10
    set(Child::audition, o.has_audition && !m);     // 11
    set(Child::load, o.has_load_save);              // 12
    set(Child::save, o.has_load_save);              // 13
    // The early pass before the layout stops here; the full pass after it runs the first group
    // again and then refines it.
    if (first_group_only)
        return v;

    if (m)
    {
        set(Child::next, !e); // 14
        set(Child::prev, !e);
        set(Child::init, o.has_init && p && !e);   // 15
        set(Child::store_to, e || o.bar_store_to); // 16
        set(Child::fetch, o.has_fetch && p && !e); // 17
        set(Child::load_bank, e);                  // 18
        set(Child::load_sysex_bank, false);        // 19
        set(Child::save_sysex_bank, false);
        set(Child::upload, o.has_upload && p);                         // 20
        set(Child::send, o.has_send && p);                             // 21
        set(Child::upload_all, o.has_upload && e);                     // 22
        set(Child::fetch_all, o.has_fetch && e);                       // 23
        set(Child::upload_patch_selector, o.has_upload);               // 24
        set(Child::upload_bank_selector, o.has_upload && s.use_banks); // 25
        return v;
    }
    set(Child::fetch, o.has_fetch && !e);                          // 14
    set(Child::upload, o.has_upload);                              // 15
    set(Child::send, o.has_send && b);                             // 16
    set(Child::upload_patch_selector, o.has_upload);               // 17
    set(Child::upload_bank_selector, o.has_upload && s.use_banks); // 18
    set(Child::bank_selector, s.use_banks);                        // 19
    // This comes last because it overrides the first group: in desktop bar mode these children are
    // on whatever the options say.
    if (b)                                                         // 20
        for (auto c : { Child::store_to, Child::load, Child::save, Child::load_bank, Child::save_bank,
                        Child::load_sysex_patch, Child::save_sysex_patch, Child::load_sysex_bank,
                        Child::save_sysex_bank })
            set(c, true);
    return v;
}

// For 128 presets a phone gets 4 pages and other forms 2. For 64 a phone gets 2 and the others 1,
// and for 32 every form gets 1.
int Presets_UI::viewer_pages(int max_size, Form form)
{
    if (max_size >= viewer_large_store)
        return form == Form::phone ? viewer_pages_phone_large : viewer_pages_tablet_large;
    return form == Form::phone && max_size >= viewer_phone_two_pages ? 2 : 1;
}

// The second number is n divided by the first, rounded up and then capped. For 128 names the
// desktop gives 8 and 16, a tablet 6 and 22, and a phone 4 and 12, since 32 is over its cap. n = 0
// gives a second number of 0.
std::pair<int, int> Presets_UI::name_grid_dims(int n, Form form, bool tuning_mode)
{
    int a = 8, cap = 20;
    if (form == Form::tablet)
        a = n >= 65 ? 6 : 4, cap = 24;
    else if (form == Form::phone)
        a = 4, cap = 12;
    // Overrides the form's first number but keeps its cap: 128 entries on the desktop need 64,
    // which is cut to 20.
    if (tuning_mode)
        a = 2;
    return { a, juce::jmin(cap, (n + a - 1) / a) };
}

juce::Colour Presets_UI::selector_text_colour(juce::Colour background)
{
    // Weighted brightness, as the eye sees green as brighter than red and red as brighter than
    // blue. Pure green gives 0.587 and gets black text; pure red gives 0.299 and gets white. The
    // background's alpha plays no part.
    const float brightness = 0.299f * background.getFloatRed() + 0.587f * background.getFloatGreen() +
                             0.114f * background.getFloatBlue();
    return brightness <= 0.5f ? juce::Colours::white : juce::Colours::black;
}

//==============================================================================================
// Applying them.

Presets_UI::Layout_State Presets_UI::layout_state()
{
    Layout_State s;
    // Phone is tested first, so it wins if both flags are set.
    s.form = nep_app::AppState::m_phone    ? Form::phone
             : nep_app::AppState::m_tablet ? Form::tablet
                                           : Form::desktop;
    s.expanded = expanded;
    s.bar_mode = bar_mode;
    s.use_banks = use_banks;
    s.options = options;
    // Without an app state the three values below keep the defaults of Layout_State.
    if (auto* st = state())
    {
        // The user's setting counts only if the app has a performance mode at all.
        s.performance =
            st->get_setting_bool("tablet_perform", false) && st->get_switch("has_performance_mode");
        s.combine_preset_buttons = st->get_switch("combine_preset_buttons");
        s.has_backup_restore = st->get_switch("has_backup_restore");
    }
    return s;
}

// An empty entry means "do not touch", which is different from false. Entries with no component
// behind them are skipped too.
void Presets_UI::apply_visibility(const Visibility& v)
{
    for (int i = 0; i < child_count; ++i)
        if (v[(size_t) i].has_value())
            if (auto* c = child((Child) i))
                c->setVisible(*v[(size_t) i]);
}

void Presets_UI::set_child_visibility()
{
    apply_visibility(child_visibility(layout_state(), false));
}

void Presets_UI::perform_arrangement(const Arrangement& a, juce::Rectangle<int> area)
{
    // A flex item made from a box only points to that box, so the nested boxes must stay alive
    // until performLayout has run. They are owned here and released when the function ends.
    juce::OwnedArray<juce::FlexBox> nested;
    juce::FlexBox outer;
    outer.flexDirection = a.column ? juce::FlexBox::Direction::column : juce::FlexBox::Direction::row;
    auto fill = [this](juce::FlexBox& box, const std::vector<Item>& items) {
        for (const auto& i : items)
        {
            auto* c = child(i.child);
            box.items.add(flex_item(i, c != nullptr ? juce::FlexItem(*c) : juce::FlexItem()));
        }
    };
    // Only the desktop block nests one row per line inside the outer column. The other kinds put
    // the items of their first line straight into the outer box and ignore the line's own item.
    if (a.kind == Arrangement_Kind::desktop_block)
    {
        for (const auto& line : a.lines)
        {
            auto* row = nested.add(new juce::FlexBox());
            fill(*row, line.items);
            outer.items.add(flex_item(line.as_item, juce::FlexItem(*row)));
        }
    }
    else if (!a.lines.empty())
    {
        fill(outer, a.lines.front().items);
    }
    outer.performLayout(area.toFloat());
}

void Presets_UI::set_up_viewer()
{
    const auto form = layout_state().form;
    // Pages follow the store's capacity, while the cells below follow its present size.
    const int max_size = presets != nullptr ? presets->get_max_size() : viewer.get_total();
    const int pages = viewer_pages(max_size, form);
    viewer.preset_listener = preset_listener;
    viewer.presets = presets;
    if (auto* st = state())
        viewer.set_autoswitch(st->get_setting_bool("presetviewer_autoswitch", false));
    const int size = presets != nullptr ? presets->size() : 0;
    // At least 1, because it is used as a divisor; viewer_pages likewise never returns less than
    // 1.
    const int banks = presets != nullptr ? juce::jmax(1, presets->get_num_banks()) : 1;
    // Whole-number division, so a remainder gets no cell. 128 presets in one bank give 32 cells a
    // page on a phone with 4 pages, and 64 on a tablet with 2.
    const int cells = size / banks / pages;
    viewer.set_num_pages(pages);
    viewer.set_cells(cells, cells / PresetViewer::columns);
    const bool performance = layout_state().performance;
    // Store is hidden only on the collapsed panel in performance mode; the expanded panel shows it
    // in either mode.
    store_button.setVisible(!(performance && !expanded));
    reload_button.setVisible(performance);
    // The main view's left edge comes with the main window's layout; until then it is 0.
    const auto bounds = nep_app::AppState::m_startup_bounds;
    viewer.setBounds(0, 0, bounds.getWidth(), bounds.getHeight());
}

void Presets_UI::perform_flex_layout()
{
    auto* window = get_main_gui();
    // The panel may already sit inside a main window that get_main_gui() does not return, so its
    // parents are searched next. With neither, nothing is laid out.
    if (window == nullptr)
        window = findParentComponentOfClass<MainGUI_Base>();
    if (window == nullptr)
        return;
    const auto s = layout_state();
    if (s.mobile())
    {
        set_up_viewer();
        const auto a = arrangement(s);
        if (a.kind == Arrangement_Kind::mobile_expanded)
        {
            // Capped at the start-up height, so the height left for the column cannot become
            // negative. With a start-up size of 800 by 400, a phone gets a column 200 wide and 325
            // high, starting at 75.
            const int top = juce::jmin(s.form == Form::phone ? phone_expanded_top : tablet_expanded_top,
                                       nep_app::AppState::m_startup_bounds.getHeight());
            // The column's width is ours to choose: a quarter of the start-up width.
            const int w = nep_app::AppState::m_startup_bounds.getWidth() / 4;
            perform_arrangement(a, { 0, top, w, nep_app::AppState::m_startup_bounds.getHeight() - top });
            // Hidden here because no visibility rule covers this selector; the touch bar below
            // shows it again.
            preset_selector.setVisible(false);
            return;
        }
        if (a.kind == Arrangement_Kind::mobile_bar)
            preset_selector.setVisible(true);
        perform_arrangement(a, getLocalBounds());
        return;
    }
    const auto a = arrangement(s);
    // No visibility rule covers this button either, so it is switched on where its cell is placed.
    if (a.kind == Arrangement_Kind::desktop_block && s.options.has_extract_sounds)
        extract_sounds_button.setVisible(true);
    perform_arrangement(a, getLocalBounds());
}

// The order counts: the first visibility group, then the bounds, then the full rules, whose second
// group has the last word over the first. The touch pass comes at the end because it needs the
// final expanded state of the viewer and buttons. The argument is not used.
std::vector<int> Presets_UI::perform_layout(int)
{
    apply_visibility(child_visibility(layout_state(), true));
    perform_flex_layout();
    set_child_visibility();
    if (mobile())
        finish_touch_layout();
    return { 0, 0, 0, 1 };
}

void Presets_UI::finish_touch_layout()
{
    // With the tablet browser the button is a plain "Load" button; otherwise it stays pressed in
    // and serves loading and saving. Values are written only when they differ, since this runs on
    // each touch layout.
    const bool toggles = !presets_use_tablet_browser;
    if (load_bank_button.getClickingTogglesState() != toggles)
        load_bank_button.setClickingTogglesState(toggles);
    const juce::String text = presets_use_tablet_browser ? "Load" : "Load/ Save";
    if (load_bank_button.getButtonText() != text)
        load_bank_button.setButtonText(text);

    for (auto* b : { &init_all_button, &store_to_button, &store_button })
        b->setEnabled(true);
    fetch_all_button.setEnabled(options.has_fetch);
    // The casts give the list one element type, as a braced list in a loop cannot mix pointers to
    // buttons and to a selector.
    for (juce::Component* c : { (juce::Component*) &upload_button, (juce::Component*) &upload_all_button,
                                (juce::Component*) &upload_patch_selector })
        c->setEnabled(options.has_upload);
    send_button.setEnabled(options.has_send);

    if (expanded)
    {
        viewer.show_selected_preset(current_index);
        // The main window's own colour comes with its style values.
        viewer.set_highlight_colour(juce::Colour(no_window_highlight));
        viewer.show_selected_preset(current_index);
    }
    // The viewer is shown only while the panel is expanded.
    viewer.setVisible(expanded);
}

// The flags are set first because the layout reads them: expanded picks the arrangement, and the
// browser flag makes the load button a plain one.
void Presets_UI::set_expanded(bool e)
{
    expanded = e;
    presets_use_tablet_browser = true;
    setup_flex(true);
    perform_layout(-1);
    // Runs after the layout, so if the toggle was on, its listeners are called at once and already
    // find the panel collapsed.
    if (!e && mobile())
        load_bank_button.setToggleState(false, juce::sendNotificationSync);
}
} // namespace nep_gui
