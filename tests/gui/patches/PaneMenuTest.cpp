// The pane's context menu as data: the items for the browser and the organiser, single and
// several chosen cells, ticks, and what the chosen ids ask for.
#include "gui/patches/PaneMenu.h"

#include <gtest/gtest.h>

using namespace nep_gui::pane_menu;
using View = nep_gui::PresetBrowserSelectionComponent::ViewMode;

namespace
{
/** One line per entry: "-" a separator, "> Title [a|b]" a submenu, "id text" an item with "*"
    when ticked and "(off)" when disabled. */
juce::StringArray lines(const std::vector<Item>& items)
{
    juce::StringArray out;
    for (const auto& i : items)
    {
        if (i.separator)
            out.add("-");
        else if (!i.submenu.empty())
            out.add("> " + i.text + " [" + lines(i.submenu).joinIntoString("|") + "]");
        else
            out.add(juce::String(i.id) + " " + i.text + (i.ticked ? " *" : "") + (i.enabled ? "" : " (off)"));
    }
    return out;
}

Input browser_input()
{
    Input in;
    in.clicked_text = "A003: Pad";
    in.categories = { "Ambient", "Arp", "Bass" };
    in.category_menu = true;
    in.current_category = 1;
    in.current_rating = 3;
    in.favourites = { "Fav A", "Fav B" };
    return in;
}

juce::StringArray banks(int n)
{
    juce::StringArray out;
    for (int b = 0; b < n; ++b)
        out.add(juce::String::charToString((juce::juce_wchar)('A' + b)));
    return out;
}
} // namespace

TEST(PaneMenu, BrowserPaneStartsWithCopyAndTicksTheClickedCellsValues)
{
    auto in = browser_input();
    in.bank_names = banks(8);
    EXPECT_EQ(lines(build(in)),
              juce::StringArray(
                  { "2 Copy: A003: Pad", "-", "16 Rating: *****", "17 Rating: **** *", "18 Rating: ***",
                    "19 Rating: **", "20 Rating: *", "21 Rating: None", "-",
                    "> Category: Arp [128 Ambient|129 Arp *|130 Bass]", "-",
                    "> Favourites [32 Store to favourite 1: Fav A|33 Store to favourite 2: Fav B]" }));

    // A patch without a category shows the first name and ticks it; a value beyond the list
    // names nothing.
    in.current_category = -1;
    EXPECT_EQ(lines(build(in))[9], "> Category: Ambient [128 Ambient *|129 Arp|130 Bass]");
    in.current_category = 7;
    EXPECT_EQ(lines(build(in))[9], "> Category:  [128 Ambient|129 Arp|130 Bass]");

    // One clipboard patch is named, several are counted; only Internal and User paste.
    in.clipboard = { "Pad 1" };
    EXPECT_EQ(lines(build(in))[1], "3 Paste: Pad 1");
    in.clipboard = { "Pad 1", "Pad 2", "Pad 3" };
    EXPECT_EQ(lines(build(in))[1], "3 Paste (3)");
    in.view = View::External;
    EXPECT_EQ(lines(build(in))[1], "-");
}

TEST(PaneMenu, OrganiserOfEightBanksWithoutUploadAndSeveralChosenCells)
{
    auto in = browser_input();
    in.organiser = true;
    in.bank_names = banks(8);
    in.upload_switch = false;
    in.single = false;
    in.count = 2;
    in.custom_fields = { "Mark as live" };
    EXPECT_EQ(
        lines(build(in)),
        juce::StringArray({ "> Init [256 Init selected (2)|257 Init all|258 Init bank: A|259 Init bank: "
                            "B|260 Init bank: C|261 Init bank: D|262 Init bank: E|263 Init bank: F|264 "
                            "Init bank: G|265 Init bank: H]",
                            "-", "2 Copy selected (2)", "-", "16 Rating: *****", "17 Rating: ****",
                            "18 Rating: ***", "19 Rating: **", "20 Rating: *", "21 Rating: None *", "-",
                            "> Category [128 Ambient|129 Arp|130 Bass]", "-", "-", "1024 Mark as live" }));

    // Single, with upload: Upload follows Init, then Rename.
    in.single = true;
    in.count = 1;
    in.upload_switch = true;
    const auto single = lines(build(in));
    EXPECT_TRUE(single[2].startsWith("> Upload [384 Upload selected|385 Upload all|386 Upload bank: A|"));
    EXPECT_EQ(single[4], "1 Rename...");
    EXPECT_TRUE(
        single.contains("> Favourites [32 Store to favourite 1: Fav A|33 Store to favourite 2: Fav B]"));
    EXPECT_FALSE(single.contains("> Plugin Favourites []"));

    // Fewer than two banks: Init's two items at the top, no upload; plug-in builds add their
    // favourites.
    in.bank_names = banks(1);
    in.plugin_build = true;
    in.plugin_favourites = { "P" };
    const auto flat = lines(build(in));
    EXPECT_EQ(
        juce::StringArray(flat.begin(), 5),
        juce::StringArray({ "256 Init selected", "257 Init all", "1 Rename...", "-", "2 Copy: A003: Pad" }));
    EXPECT_TRUE(flat.contains("> Plugin Favourites [64 Store to plugin favourite 1: P]"));

    // External cells are database keys: the slot items are there but disabled; no custom fields.
    in.view = View::External;
    in.bank_names = banks(8);
    const auto external = build(in);
    EXPECT_EQ(lines(external[0].submenu)[0], "256 Init selected (off)");
    EXPECT_EQ(lines(external[2].submenu)[0], "384 Upload selected (off)");
    EXPECT_EQ(lines(external)[4], "1 Rename... (off)");
    EXPECT_FALSE(lines(external).contains("1024 Mark as live"));
}

TEST(PaneMenu, ChosenIdsDecodeToTheirActions)
{
    struct Case
    {
        int id;
        Action::Kind kind;
        int value;
        bool burn;
    } cases[] = {
        { 0, Action::none, 0, false },
        { -5, Action::append, -5, false },
        { 1, Action::rename, 0, false },
        { 2, Action::copy, 0, false },
        { 3, Action::paste, 0, false },
        { 4, Action::none, 0, false },
        { 16, Action::rating, 4, false },
        { 20, Action::rating, 0, false },
        { 21, Action::rating, -1, false },
        { 33, Action::favourite, 1, false },
        { 64, Action::plugin_favourite, 0, false },
        { 130, Action::category, 2, false },
        { 193, Action::genre, 1, false },
        { 256, Action::init_selected, 0, false },
        { 257, Action::init_all, 0, false },
        { 265, Action::init_bank, 7, false },
        { 384, Action::upload_selected, 0, false },
        { 385, Action::upload_all, 0, false },
        { 388, Action::upload_bank, 2, false },
        { 512, Action::upload_selected, 0, true },
        { 513, Action::upload_all, 0, true },
        { 516, Action::upload_bank, 2, true },
        { 1024, Action::custom, 0, false },
        { 1027, Action::custom, 3, false },
    };
    for (const auto& c : cases)
    {
        const auto a = decode(c.id);
        EXPECT_EQ(a.kind, c.kind) << c.id;
        EXPECT_EQ(a.value, c.value) << c.id;
        EXPECT_EQ(a.burn, c.burn) << c.id;
    }
}
