// The selector button row and the paged panel: radio groups, selecting and enabling by text,
// and page buttons.
#include "gui/panels/Selector_Base.h"
#include "gui/panels/UIComponent_Paged.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using nep_gui::Plain_Button;
using nep_gui::Selector_Base;

namespace
{
// Keeps the pressed buttons in order, so a test can check both which button was reported and how
// often. create_selector is empty because the tests add their buttons to the row themselves.
struct Recording_Listener : Selector_Base::Listener
{
    void selector_pressed(juce::Button* b) override { pressed.push_back(b); }
    void create_selector(Selector_Base&, juce::Array<Plain_Button*>, juce::Array<Plain_Button*>,
                         juce::Array<Plain_Button*>, bool) override
    {
    }
    std::vector<juce::Button*> pressed;
};

// Replaces set_page with a log of page indices, so what the base class asks for can be checked
// without any page content.
class Pages : public nep_gui::UIComponent_Paged
{
public:
    Pages() : UIComponent_Paged(nullptr, "Pages") {}
    void set_page(int page) override { shown.push_back(page); }
    std::vector<int> shown;
};
} // namespace

TEST(SelectorRow, ButtonsFormARadioGroupAndReportPresses)
{
    Selector_Base row(juce::Colours::black);
    Recording_Listener listener;
    row.m_listener = &listener;
    Plain_Button a("A"), b("B");
    // add returns how many buttons the item brought in: 1 for a single button here, 3 for the
    // nested box in the next test.
    EXPECT_EQ(row.add(juce::FlexItem(a), 3, juce::Colour(0xFF00FF00)), 1);
    EXPECT_EQ(row.add(juce::FlexItem(b), 3, juce::Colour(0xFF00FF00)), 1);
    EXPECT_EQ(a.getRadioGroupId(), 3);
    EXPECT_EQ(a.getParentComponent(), &row);
    EXPECT_EQ(a.m_font_size, 15);
    EXPECT_EQ(a.findColour(juce::TextButton::buttonColourId).getARGB(), 0xFF008D00u);

    // A is switched on quietly first, so the click on B has a button of group 3 to switch off, and
    // the listener's record then holds B alone.
    a.setToggleState(true, juce::dontSendNotification);
    b.triggerClick();
    // triggerClick only posts the click; the button states and the listener's record change once
    // the messages have run.
    tonvane_test::drain_messages();
    EXPECT_FALSE(a.getToggleState());
    EXPECT_TRUE(b.getToggleState());
    EXPECT_EQ(listener.pressed, std::vector<juce::Button*>{ &b });
    EXPECT_EQ(row.m_last_button, &b);

    // Selecting by text: quietly, then with notification.
    row.select("A", false, false);
    EXPECT_TRUE(a.getToggleState());
    EXPECT_EQ(listener.pressed.size(), 1u);
    row.select("B", true, false);
    EXPECT_TRUE(b.getToggleState());
    EXPECT_EQ(listener.pressed.size(), 2u);
    row.select("None", true, false);
    EXPECT_EQ(listener.pressed.size(), 2u);
}

TEST(SelectorRow, NestedBoxesAddTheirButtonsAndSearchesChangeOnlyTheFirstMatch)
{
    Selector_Base row(juce::Colours::black);
    Plain_Button first("Same"), second("Same"), third("Other");
    juce::FlexBox nested;
    for (auto* b : { &first, &second, &third })
        nested.items.add(juce::FlexItem(*b).withFlex(1.0f));
    // The count covers the buttons inside the nested box, while the row's own flex gets a single
    // item. That item refers to the nested box, which therefore has to live until the layout
    // below.
    EXPECT_EQ(row.add(juce::FlexItem(nested).withFlex(1.0f), 1, juce::Colour(0xFFFFFFFF)), 3);
    EXPECT_EQ(row.m_flex.items.size(), 1);
    EXPECT_EQ(row.m_buttons.size(), 3);

    row.enable("Same", false);
    EXPECT_FALSE(first.isEnabled());
    EXPECT_TRUE(second.isEnabled());
    row.enable(&third, false);
    EXPECT_FALSE(third.isEnabled());

    row.setBounds(0, 0, 300, 30);
    // Three equal shares of 300 pixels are 100 each, so the second button starts at 100.
    EXPECT_EQ(second.getBounds(), juce::Rectangle<int>(100, 0, 100, 30));

    // An empty row lays nothing out.
    Selector_Base empty(juce::Colours::black);
    empty.setBounds(0, 0, 100, 20);
    EXPECT_TRUE(empty.m_flex.items.isEmpty());
}

TEST(PagedPanel, PageButtonsChooseThePage)
{
    Pages pages;
    pages.set_num_pages(1);
    EXPECT_TRUE(pages.m_page_buttons.isEmpty());

    pages.set_num_pages(3);
    ASSERT_EQ(pages.m_page_buttons.size(), 3);
    EXPECT_EQ(pages.m_page_buttons[2]->getButtonText(), "3");
    EXPECT_TRUE(pages.m_page_buttons[0]->getToggleState());
    pages.set_page_buttons_bounds({ 0, 0, 90, 20 });
    // 90 pixels over three buttons gives 30 each.
    EXPECT_EQ(pages.m_page_buttons[1]->getBounds(), juce::Rectangle<int>(30, 0, 30, 20));

    pages.m_page_buttons[2]->triggerClick();
    tonvane_test::drain_messages();
    // Page numbers start at 0 and captions at 1, so the button reading "3" reports page 2.
    EXPECT_EQ(pages.shown, std::vector<int>{ 2 });
    EXPECT_FALSE(pages.m_page_buttons[0]->getToggleState());
    // The current page's button again shows the same page again.
    pages.m_page_buttons[2]->triggerClick();
    tonvane_test::drain_messages();
    EXPECT_EQ(pages.shown, (std::vector<int>{ 2, 2 }));
    EXPECT_EQ(pages.m_page, 2);

    pages.set_num_pages(2);
    // Changing the page count goes back to page 0 without calling set_page: the log still has its
    // two entries.
    EXPECT_EQ(pages.m_page, 0);
    EXPECT_EQ(pages.shown.size(), 2u);
}
