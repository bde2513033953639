/*
 * Holds the synth page's fixed tables and computes its layout, visibility and reactions to header
 * presses without touching a component. The catalogue is built once from a table of multi-instance
 * types plus a list of single panels. The page rules work on a Page_State: header_press and the
 * expand and collapse functions change it and record in Page_Effects what the caller still has to
 * do, while visibility and desktop_layout turn it into flags and rectangles. Those two must agree,
 * since panels sharing a cell are kept apart only by visibility.
 */
#include "derid/gui/DeridSynthLayout.h"

#include "gui/panels/PanelRules.h"

namespace nep_tv::Derid::synth_page
{
namespace
{
// Rows must stay in the order of Family, because family_info indexes the table by the enum value.
// The section ranges follow on from each other: filters take 3 and 4, envelopes 5 to 9, so adding
// an instance shifts the ranges after it.
const std::array<Family_Info, num_families> family_table{ {
    // family         prefix     title     instances  first section
    { Family::osc, "/osc", "Osc", 3, 0 },
    { Family::filter, "/filter", "Filter", 2, 3 },
    { Family::env, "/env", "Env", 5, 5 },
    { Family::lfo, "/lfo", "LFO", 5, 10 },
    { Family::mutant, "/mutant", "Mutant", 4, 15 },
} };

/** First panel of each type in the panel list. */
Panel first_panel(Family f)
{
    switch (f)
    {
    case Family::osc: return Panel::osc1;
    case Family::filter: return Panel::filter1;
    case Family::env: return Panel::env1;
    case Family::lfo: return Panel::lfo1;
    case Family::mutant: return Panel::mutant1;
    case Family::count: break;
    }
    return Panel::count;
}

/** A builder for catalogue rows, one setter per column. */
struct Row
{
    Panel_Entry e;
    Row(Panel p, const char* prefix, const char* title, int section)
    {
        e.panel = p;
        e.prefix = prefix;
        e.title = title;
        e.section = section;
    }
    Row& controls(int off, int on)
    {
        e.controls = off;
        e.controls_os2 = on;
        return *this;
    }
    Row& controls(int n) { return controls(n, n); }
    Row& no_ab()
    {
        e.has_ab = false;
        return *this;
    }
    Row& page_built()
    {
        e.built_by_page = true;
        return *this;
    }
    Row& button(const char* name, float width)
    {
        // Append order matters: a button's position is the index header_press expects, so on the
        // mixer "Arp" is 0 and "Macro/Mod" is 3.
        e.header_buttons.push_back({ name, width });
        return *this;
    }
};

/** Parameters bound by instance `i` of a type, without and with "os_2.0". */
std::pair<int, int> instance_controls(Family f, int i)
{
    switch (f)
    {
    case Family::osc: return i < 2 ? std::pair{ 22, 23 } : std::pair{ 4, 5 };
    case Family::filter: return i == 0 ? std::pair{ 12, 12 } : std::pair{ 8, 8 };
    case Family::env: return { 23, 24 };
    case Family::lfo: return { 78, 80 };
    case Family::mutant: return { 16, 16 };
    case Family::count: break;
    }
    return { 0, 0 };
}

// Fills one slot per Panel value by index, so neither loop has to follow the enum's order. The
// types give 19 entries and the single panels 11; a new Panel value without a row would keep a
// default entry with section -1.
std::vector<Panel_Entry> make_catalogue()
{
    std::vector<Panel_Entry> list((size_t) num_panels);
    for (const auto& info : family_table)
        for (int i = 0; i < info.instances; ++i)
        {
            const auto p = instance_panel(info.family, i);
            // For the third LFO i is 2: section 10 + 2 = 12, prefix "/lfo3", title "LFO 3".
            Row row(p, "", "", info.first_section + i);
            const auto [off, on] = instance_controls(info.family, i);
            row.controls(off, on);
            row.e.prefix = info.instance_prefix(i);
            row.e.title = info.instance_title(i);
            row.e.family = info.family;
            row.e.instance = i;
            list[(size_t) p] = row.e;
        }

    // Section numbers must be unique within the catalogue, because panel_of_section returns the
    // first match; the types already use 0 to 18.
    const Row singles[] = {
        Row(Panel::pre_fx, "/fx/pre", "Pre FX", 22).controls(9),
        Row(Panel::delay, "/fx/del", "Delay", 24).controls(8).page_built(),
        Row(Panel::reverb, "/fx/rev", "Reverb", 25).controls(7).page_built(),
        Row(Panel::post_fx, "/fx/post", "Post FX", 23).controls(9),
        Row(Panel::mixer, "/mixer", "Mixer", 20)
            .controls(16)
            .page_built()
            .button("Arp", 1.0f)
            .button("Voice", 1.5f)
            .button("Ribbon/System", 3.0f)
            .button("Macro/Mod", 2.5f),
        Row(Panel::voice, "/voice", "Voice", 27).controls(40, 49).page_built().button("Mixer", 1.5f),
        Row(Panel::arp, "/arp", "Arp", 26).controls(15, 16).no_ab().page_built().button("Mixer", 1.5f),
        Row(Panel::amp, "/amp", "Amp", 21).controls(3).no_ab().page_built(),
        Row(Panel::ribbon, "/ribbon", "Ribbon", 69).controls(16).page_built().button("Mixer", 1.5f),
        Row(Panel::system, "/system", "System", 28).controls(5).page_built().button("Mixer", 1.5f),
        Row(Panel::ring_noise, "/ringnoise", "Ring Noise", 19).controls(4).no_ab().page_built(),
    };
    for (const auto& row : singles)
        list[(size_t) row.e.panel] = row.e;
    return list;
}

// Four by two gives eight macros, sections 29 to 36; eight by four gives 32 mods, sections 37 to
// 68. The ribbon's 69 follows directly, so a larger strip would run into it.
const Strip_Info macro_info{ "Macros", 4, 2, 5, "/m", "Macro", 29, 4 };
const Strip_Info mod_info{ "Mods", 8, 4, 5, "/mod", "Mod", 37, 4, 48, 32 };
} // namespace

const Family_Info& family_info(Family f)
{
    return family_table[(size_t) juce::jlimit(0, num_families - 1, (int) f)];
}

std::optional<Family> family_of_group(const juce::String& group)
{
    for (const auto& info : family_table)
        if (group == info.prefix)
            return info.family;
    return std::nullopt;
}

Panel instance_panel(Family f, int instance)
{
    // Relies on the instances of a type being consecutive in Panel: lfo1 + 2 = lfo3. The instance
    // is not range-checked.
    return (Panel) ((int) first_panel(f) + instance);
}

const std::vector<Panel_Entry>& panel_catalogue()
{
    static const std::vector<Panel_Entry> list = make_catalogue();
    return list;
}

const Panel_Entry& panel_entry(Panel p)
{
    return panel_catalogue()[(size_t) p];
}

int expected_controls(const Panel_Entry& e, bool os2)
{
    return os2 ? e.controls_os2 : e.controls;
}

const std::vector<Panel>& build_order()
{
    // The types run as in Panel, but the single panels have a sequence of their own. One left out
    // here would have a catalogue entry yet never be built by the page's constructor.
    static const std::vector<Panel> order = [] {
        std::vector<Panel> o;
        for (auto f : { Family::osc, Family::env, Family::lfo, Family::filter, Family::mutant })
            for (int i = 0; i < family_info(f).instances; ++i)
                o.push_back(instance_panel(f, i));
        for (auto p : { Panel::arp, Panel::amp, Panel::voice, Panel::ribbon, Panel::ring_noise, Panel::pre_fx,
                        Panel::delay, Panel::reverb, Panel::post_fx, Panel::mixer, Panel::system })
            o.push_back(p);
        return o;
    }();
    return order;
}

std::optional<Panel> panel_of_section(int section)
{
    for (const auto& e : panel_catalogue())
        if (e.section == section)
            return e.panel;
    return std::nullopt;
}

const Strip_Info& macro_strip()
{
    return macro_info;
}

const Strip_Info& mod_strip()
{
    return mod_info;
}

juce::String macro_tab_prefix(int macro, int tab)
{
    return macro_info.item_prefix(macro) + "/dest" + juce::String::charToString((juce::juce_wchar) ('a' + tab));
}

juce::String macro_assignment_prefix(int macro, int dest)
{
    return macro_info.item_prefix(macro) + "t" + juce::String(dest + 1);
}

juce::String macro_tab_title(int tab)
{
    return "Dest " + juce::String::charToString((juce::juce_wchar) ('A' + tab));
}

//==============================================================================================

Header_Metrics header_metrics(bool touch)
{
    Header_Metrics m;
    if (touch)
    {
        m.button_font_size = 15;
        m.button_width = 40;
    }
    return m;
}

Header_Metrics slot_header_metrics(bool single, bool tablet, bool label_top_left)
{
    Header_Metrics m;
    if (single)
    {
        m.label_font_size = 30;
        m.label_height_adjust = 0;
        m.button_font_size = 11;
        m.button_width = 32;
        return m;
    }
    m.label_font_size = tablet ? 25 : 20;
    m.label_height_adjust = 1;
    // Off the tablet the label is 20, so the button font is 20 * 0.8 = 16 and the button width 16
    // * 2.5 = 40.
    m.button_font_size = tablet ? 20 : (int) ((float) m.label_font_size * 0.8f);
    if (tablet)
        m.button_width = label_top_left ? 18 : 46;
    else
        m.button_width = (int) ((float) m.button_font_size * 2.5f);
    return m;
}

juce::StringArray instance_header_buttons(bool expanded, int instances)
{
    if (expanded)
        return { "X" };
    // Position and reported index differ by one: header_press takes "Auto" as -1, "1" as 0 and
    // "Ex" as the instance count. With three instances "Ex" is index 3.
    juce::StringArray names{ "Auto" };
    for (int i = 1; i <= instances; ++i)
        names.add(juce::String(i));
    names.add("Ex");
    return names;
}

Ping_Target ping_target(const juce::String& param_name)
{
    const auto [group, index] = nep_gui::panel_rules::auto_section_target(param_name);
    return { group, index, group == "/mod" };
}

std::vector<std::vector<float>> control_grid(int n, int w, int h)
{
    if (n <= 0 || w <= 0 || h <= 0)
        return {};
    int best = 1;
    double best_score = 1e30;
    // Scores how far a cell is from square. The logarithm rates 2:1 and 1:2 the same, and the
    // strict comparison keeps the smaller column count on a tie. For 6 controls in 300 x 200, 2
    // columns give cells of 150 x 67 and 3 columns give 100 x 100, so 3 wins.
    for (int c = 1; c <= n; ++c)
    {
        const int rows = (n + c - 1) / c;
        const double aspect = ((double) w / c) / ((double) h / rows);
        const double score = std::abs(std::log(aspect));
        if (score < best_score)
        {
            best_score = score;
            best = c;
        }
    }
    std::vector<std::vector<float>> rows;
    // Each row gets `best` equal weights, the last one included, so its cells stay as wide as
    // those above: 5 controls in 3 columns make two rows of 3.
    for (int left = n; left > 0; left -= best)
        rows.push_back(std::vector<float>((size_t) best, 1.0f));
    return rows;
}

//==============================================================================================

Visibility visibility(const Page_State& s, Form form)
{
    Visibility v;
    // A full-page strip wins over the single views: with show_mods set the macro strip stays
    // hidden even if single_macro is on, and the reverse.
    v.macros = !s.show_mods && (s.show_macros || s.single_macro);
    v.mods = !s.show_macros && (s.show_mods || s.single_mod);
    if (s.show_macros || s.show_mods)
        return v; // the strip fills the page; every other child stays hidden

    const bool osc_x = s.is_expanded(Family::osc), mut_x = s.is_expanded(Family::mutant);
    const bool env_x = s.is_expanded(Family::env), lfo_x = s.is_expanded(Family::lfo);
    const bool filter_x = s.is_expanded(Family::filter);
    auto set = [&](Panel p, bool on) { v.panel[(size_t) p] = on; };
    const Panel fx_panels[] = { Panel::pre_fx, Panel::delay, Panel::reverb, Panel::post_fx };

    if (form == Form::desktop)
    {
        // Expanded oscillators or mutants take the whole first row, so each hides the other, and
        // ring noise hides for both. Otherwise just the instance on the type's current page shows,
        // as its siblings have the same bounds.
        for (int i = 0; i < 3; ++i)
            set(instance_panel(Family::osc, i), !mut_x && (osc_x || s.page_of(Family::osc) == i));
        for (int i = 0; i < 4; ++i)
            set(instance_panel(Family::mutant, i), !osc_x && (mut_x || s.page_of(Family::mutant) == i));
        set(Panel::ring_noise, !osc_x && !mut_x);
        // Expanded envelopes or LFOs fill the third and fourth rows, hence the effects and amp
        // conditions below too. The LFO page also gives way to expanded filters, because
        // desktop_layout puts the second filter into the LFO cell.
        for (int i = 0; i < 5; ++i)
        {
            set(instance_panel(Family::env, i), !lfo_x && (env_x || s.page_of(Family::env) == i));
            set(instance_panel(Family::lfo, i),
                !env_x && (lfo_x || (!filter_x && s.page_of(Family::lfo) == i)));
        }
        for (auto p : fx_panels)
            set(p, !env_x && !lfo_x);
        set(Panel::amp, !env_x && !lfo_x);
        set(Panel::filter1, filter_x || s.page_of(Family::filter) == 0);
        set(Panel::filter2, !env_x && !lfo_x && (filter_x || s.page_of(Family::filter) == 1));
        set(Panel::mixer, s.mixer_page == mixer_page_mixer && !s.single_macro);
        set(Panel::arp, s.mixer_page == mixer_page_arp);
        set(Panel::voice, s.mixer_page == mixer_page_voice);
        set(Panel::ribbon, s.mixer_page == mixer_page_ribbon_system);
        set(Panel::system, s.has_system && s.mixer_page == mixer_page_ribbon_system);
        return v;
    }

    if (form == Form::tablet)
    {
        const bool others = s.mobile_layout == 0 || s.mobile_layout == 2;
        for (int p = 0; p < num_panels; ++p)
            v.panel[(size_t) p] = others;
        for (int i = 0; i < 3; ++i)
            set(instance_panel(Family::osc, i), s.mobile_layout == 0 || s.mobile_layout == 1);
        if (!s.has_system)
            set(Panel::system, false);
    }
    for (auto p : fx_panels)
        set(p, !env_x && !lfo_x);
    return v;
}

namespace
{
using nep_gui::panel_rules::item_bounds;

juce::FlexItem cell(float grow, bool right_margin)
{
    juce::FlexItem item;
    // A basis of 0 makes widths depend on the grow factors alone, after margins are taken off:
    // four equal cells in 1000 pixels with three margins of 2 get 994 / 4 = 248.5 each.
    item.flexGrow = grow;
    item.flexShrink = 1.0f;
    item.flexBasis = 0.0f;
    if (right_margin)
        item.margin.right = 2.0f;
    return item;
}

/** Lays out a row of equal cells, each with a right margin of 2, over `area`. */
std::vector<juce::Rectangle<int>> equal_row(int n, juce::Rectangle<int> area)
{
    juce::FlexBox row;
    for (int i = 0; i < n; ++i)
        row.items.add(cell(1.0f, true));
    row.performLayout(area.toFloat());
    std::vector<juce::Rectangle<int>> out;
    for (auto& item : row.items)
        out.push_back(item_bounds(item.currentBounds));
    return out;
}
} // namespace

Desktop_Layout desktop_layout(juce::Rectangle<int> r, const Page_State& s)
{
    Desktop_Layout out;
    auto at = [&](Panel p) -> juce::Rectangle<int>& { return out.panel[(size_t) p]; };

    // The grid: four rows of equal height.
    struct Grid_Cell
    {
        Panel panel;
        float grow;
        bool margin;
    };
    // One panel per type stands for its whole group here; the other instances get their places
    // further down. Grow factors count within a row, so 2, 2 and 1 split the first row 40, 40 and
    // 20 percent, less margins.
    const std::vector<std::vector<Grid_Cell>> grid = {
        { { Panel::osc1, 2.0f, true }, { Panel::mutant1, 2.0f, true }, { Panel::ring_noise, 1.0f, false } },
        { { Panel::mixer, 0.6f, true }, { Panel::filter1, 0.4f, false } },
        { { Panel::amp, 0.2f, true }, { Panel::env1, 0.4f, true }, { Panel::lfo1, 0.4f, false } },
        { { Panel::pre_fx, 1.0f, true }, { Panel::delay, 1.0f, true }, { Panel::reverb, 1.0f, true },
          { Panel::post_fx, 1.0f, false } },
    };
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    // Sized once up front because each FlexItem keeps a pointer to its FlexBox; growing the vector
    // later would leave those pointers dangling.
    std::vector<juce::FlexBox> rows(grid.size());
    for (size_t i = 0; i < grid.size(); ++i)
    {
        for (const auto& c : grid[i])
            rows[i].items.add(cell(c.grow, c.margin));
        juce::FlexItem item(rows[i]);
        item.flexGrow = 1.0f;
        item.flexShrink = 1.0f;
        item.flexBasis = 0.0f;
        column.items.add(item);
    }
    column.performLayout(r.toFloat());
    for (size_t i = 0; i < grid.size(); ++i)
        for (size_t k = 0; k < grid[i].size(); ++k)
            at(grid[i][k].panel) = item_bounds(rows[i].items[(int) k].currentBounds);

    const int row_h = juce::jmax(0, at(Panel::osc1).getHeight());
    const juce::Rectangle<int> row1(r.getX(), r.getY(), r.getWidth(), row_h);
    auto spread = [&](Family f, int first, int n, juce::Rectangle<int> area) {
        const auto cells = equal_row(n, area);
        for (int i = 0; i < n; ++i)
            at(instance_panel(f, first + i)) = cells[(size_t) i];
    };
    // Collapsed instances lie exactly on top of each other; visibility shows one of them.
    auto stack = [&](Family f) {
        for (int i = 1; i < family_info(f).instances; ++i)
            at(instance_panel(f, i)) = at(instance_panel(f, 0));
    };
    // Splits five instances 2 and 3 over the third and fourth rows, taking the row tops from amp
    // and pre_fx, which no step here moves.
    auto two_rows = [&](Family f) {
        spread(f, 0, 2, { r.getX(), at(Panel::amp).getY(), r.getWidth(), row_h });
        spread(f, 2, 3, { r.getX(), at(Panel::pre_fx).getY(), r.getWidth(), row_h });
    };

    if (s.is_expanded(Family::osc))
        spread(Family::osc, 0, 3, row1);
    else
        stack(Family::osc);
    // Must come before the LFO block below, which moves lfo1 when that type is expanded; the
    // second filter needs the grid cell.
    at(Panel::filter2) = s.is_expanded(Family::filter) ? at(Panel::lfo1) : at(Panel::filter1);
    if (s.is_expanded(Family::env))
        two_rows(Family::env);
    else
        stack(Family::env);
    if (s.is_expanded(Family::lfo))
        two_rows(Family::lfo);
    else
        stack(Family::lfo);
    if (s.is_expanded(Family::mutant))
        spread(Family::mutant, 0, 4, row1);
    else
        stack(Family::mutant);

    at(Panel::voice) = at(Panel::mixer);
    at(Panel::arp) = at(Panel::mixer);
    // Ribbon and system share the mixer's bounds in equal halves. Without a system panel the
    // ribbon takes the full width less its margin, and the system rectangle stays empty.
    juce::FlexBox shared;
    shared.items.add(cell(1.0f, true));
    if (s.has_system)
        shared.items.add(cell(1.0f, false));
    shared.performLayout(at(Panel::mixer).toFloat());
    at(Panel::ribbon) = item_bounds(shared.items[0].currentBounds);
    if (s.has_system)
        at(Panel::system) = item_bounds(shared.items[1].currentBounds);
    return out;
}

Strip_Bounds strip_bounds(bool single, juce::Rectangle<int> mixer, juce::Rectangle<int> page)
{
    if (!single)
    {
        const juce::Rectangle<int> whole(0, 0, page.getWidth(), page.getHeight());
        return { whole, whole };
    }
    juce::FlexBox row;
    row.items.add(cell(2.0f, false));
    row.items.add(cell(1.0f, false));
    row.performLayout(mixer.toFloat());
    return { item_bounds(row.items[0].currentBounds), item_bounds(row.items[1].currentBounds) };
}

//==============================================================================================

void set_expanded(Page_State& s, Family f, bool expanded, Page_Effects& fx)
{
    // Expanding turns following off and collapsing turns it on, whatever it was before. The page
    // number is untouched, so a collapsed type shows the instance it showed last.
    s.expanded[(size_t) f] = expanded;
    fx.layout = true;
    fx.visibility = true;
    fx.follow.push_back({ f, !expanded });
    fx.rebuild_buttons.push_back(f);
}

void collapse_expanded(Page_State& s, Page_Effects& fx)
{
    for (auto f : { Family::osc, Family::filter, Family::lfo, Family::env, Family::mutant })
        if (s.is_expanded(f))
            set_expanded(s, f, false, fx);
}

void show_single_views(Page_State& s, bool show, Page_Effects& fx)
{
    if (show)
        collapse_expanded(s, fx);
    s.single_macro = show;
    s.single_mod = show;
    fx.single_views = show;
    fx.layout = true;
    fx.visibility = true;
}

Page_Effects header_press(Page_State& s, const juce::String& group, int index, bool state)
{
    Page_Effects fx;
    if (const auto f = family_of_group(group))
    {
        // An expanded type's header holds just "X", so a press on it collapses whatever the index;
        // this must be tested before the index cases.
        if (s.is_expanded(*f))
            set_expanded(s, *f, false, fx);
        else if (index == -1)
            fx.follow.push_back({ *f, state });
        else if (index == family_info(*f).ex_index())
        {
            set_expanded(s, *f, true, fx);
            // The second filter is about to take the LFO cell, so expanded LFOs have to close.
            if (*f == Family::filter && s.is_expanded(Family::lfo))
                set_expanded(s, Family::lfo, false, fx);
        }
        else if (index >= 0 && index < family_info(*f).instances && s.page_of(*f) != index)
        {
            s.page_of(*f) = index;
            fx.visibility = true;
        }
        return fx;
    }
    if (group == "/voice" || group == "/ribbon" || group == "/system" || group == "/arp")
    {
        s.mixer_page = mixer_page_mixer;
        fx.visibility = true;
    }
    else if (group == "/mixer")
    {
        // Buttons 0 to 2 open pages 1 to 3. "Macro/Mod", index 3, selects the mixer page and opens
        // the single views in its place; pressing one of the others closes them.
        s.mixer_page = index >= 0 && index < 3 ? index + 1 : mixer_page_mixer;
        const bool single = index == 3;
        if (single != s.single_macro || single != s.single_mod)
            show_single_views(s, single, fx);
        else if (single)
            collapse_expanded(s, fx);
        fx.visibility = true;
    }
    else if (group == "/amp")
    {
        if (s.is_expanded(Family::lfo))
            set_expanded(s, Family::lfo, false, fx);
        fx.visibility = true;
    }
    return fx;
}
} // namespace nep_tv::Derid::synth_page
