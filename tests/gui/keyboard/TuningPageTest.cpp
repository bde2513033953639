// The tuning page built for an edition with tables: its forms and pages, what a row sends, the
// click-to-type box, the pattern and the upload delay.
#include "gui/keyboard/Tuning.h"

#include "app/AppState.h"
#include "gui/patches/Presets_UI.h"
#include "support/MouseEvents.h"
#include "support/TuningFixture.h"

#include <gtest/gtest.h>

namespace
{
using Rig = tonvane_test::Tuning_Page_Rig;

struct Form
{
    Form(bool phone, bool tablet)
    {
        nep_app::AppState::m_phone = phone;
        nep_app::AppState::m_tablet = tablet;
    }
    ~Form() { nep_app::AppState::m_phone = nep_app::AppState::m_tablet = false; }
};

void lay_out(Rig& r)
{
    r.page->setBounds(0, 0, 1200, 700);
    r.page->setVisible(true);
}
} // namespace

TEST(TuningPageForms, DesktopTabletAndPhoneLayouts)
{
    struct Case
    {
        bool phone, tablet;
        int pages, columns;
        bool graph;
    };
    for (auto c : { Case{ false, false, 1, 12, true }, Case{ false, true, 2, 8, false },
                    Case{ true, false, 4, 8, false } })
    {
        Form form(c.phone, c.tablet);
        Rig r;
        lay_out(r);
        auto& page = *r.page;
        ASSERT_EQ(page.notes.size(), 128);
        EXPECT_EQ(page.graph != nullptr, c.graph);
        EXPECT_EQ(page.pattern != nullptr, c.graph);
        EXPECT_TRUE(page.auto_upload_button.isVisible());
        EXPECT_EQ(page.auto_upload_button.getWidth(), 100);
        EXPECT_EQ(page.presets_ui->getHeight(), 20);
        // The first page's rows fill a grid of `columns`; the rest are hidden.
        const int per_page = 128 / c.pages;
        EXPECT_TRUE(page.notes[per_page - 1]->isVisible());
        EXPECT_EQ(page.notes[1]->getX() - page.notes[0]->getX(), page.notes[0]->getWidth());
        EXPECT_EQ(page.notes[c.columns]->getX(), page.notes[0]->getX());
        EXPECT_GT(page.notes[c.columns]->getY(), page.notes[0]->getY());
        if (c.pages == 1)
            continue;
        EXPECT_FALSE(page.notes[per_page]->isVisible());
        ASSERT_EQ(page.m_page_buttons.size(), c.pages);
        EXPECT_TRUE(page.m_page_buttons[0]->isVisible());
        EXPECT_TRUE(page.m_page_buttons[0]->getToggleState());
        EXPECT_TRUE(page.page_buttons_area.getBounds().contains(page.m_page_buttons.getLast()->getBounds()));
        page.m_page_buttons[1]->triggerClick();
        tonvane_test::drain_messages();
        EXPECT_FALSE(page.notes[0]->isVisible());
        EXPECT_TRUE(page.notes[per_page]->isVisible());
        EXPECT_EQ(page.notes[per_page]->getBounds(), page.notes[0]->getBounds());
    }
}

TEST(TuningPageRows, ARowSendsOnlyChangesAndTheDelayFollowsTheLastEdit)
{
    Rig r;
    lay_out(r);
    auto& page = *r.page;
    auto& row = *page.notes[60];
    EXPECT_EQ(row.label.getText(), "C3");
    EXPECT_EQ(row.target_combo.getNumItems(), 128);
    EXPECT_FALSE(row.target_combo.is_grid_built()); // built when first opened
    EXPECT_NEAR(row.target_combo.getAlpha(), 0.35f, 0.01f);

    page.auto_upload_button.setToggleState(true, juce::dontSendNotification);
    row.set_cents(0.0); // the value it has: nothing sent, no delay
    EXPECT_FALSE(r.engine().live_tuning_table.modified);
    EXPECT_FALSE(page.upload_pending());

    row.set_cents(-1.0);
    EXPECT_EQ(r.engine().live_tuning_table.entries[60].note, 59);
    EXPECT_EQ(r.engine().live_tuning_table.entries[60].fine, 253);
    EXPECT_NEAR(row.target_combo.getAlpha(), 1.0f, 0.01f);
    EXPECT_EQ(row.target_combo.getSelectedItemIndex(), 59);
    EXPECT_TRUE(page.upload_pending());
    r.clock.advance(200);
    page.notes[61]->target_combo.setSelectedItemIndex(64, juce::sendNotificationSync); // a target chosen
    EXPECT_EQ(r.engine().live_tuning_table.entries[61].note, 64);
    r.clock.advance(200);
    EXPECT_TRUE(page.upload_pending()); // 300 ms after the last edit, not the first
    r.clock.advance(100);
    EXPECT_FALSE(page.upload_pending());
    tonvane_test::drain_messages();
    EXPECT_TRUE(page.presets_ui->dirty_shown);

    // Loading the slot again brings its own table and clears the mark.
    page.presets_ui->load_preset(0, true, false, false);
    tonvane_test::drain_messages();
    EXPECT_EQ(page.notes[60]->target, 60);
    EXPECT_FALSE(page.presets_ui->dirty_shown);
}

TEST(TuningPageRows, OffsetBoxClicksDragsAndTyping)
{
    Rig r;
    lay_out(r);
    auto& row = *r.page->notes[64];
    auto& box = row.offset_box;
    const juce::Point<float> at(10.0f, 10.0f);
    using tonvane_test::mouse_at;
    const int time_out = juce::MouseEvent::getDoubleClickTimeout();

    // A single click opens the editor only after the time-out.
    box.mouseDown(mouse_at(box, at));
    box.mouseUp(mouse_at(box, at));
    r.clock.advance(time_out - 1);
    EXPECT_FALSE(box.is_editing());
    r.clock.advance(1);
    ASSERT_TRUE(box.is_editing());
    EXPECT_EQ(box.editor.getText(), "0.0");
    for (auto [typed, cents] : { std::pair<const char*, double>{ "+7.5c", 7.5 }, { "abc", 0.0 } })
    {
        if (!box.is_editing())
        {
            box.mouseUp(mouse_at(box, at));
            r.clock.advance(time_out);
        }
        box.editor.setText(typed, juce::dontSendNotification);
        box.apply_typed();
        EXPECT_FALSE(box.is_editing());
        EXPECT_NEAR(row.get_cents(), cents, 100.0 / 256 / 2) << typed;
    }

    // A double click resets to 0 and never opens the editor.
    row.set_cents(30.0);
    box.mouseUp(mouse_at(box, at));
    box.mouseDoubleClick(mouse_at(box, at));
    r.clock.advance(time_out * 2);
    EXPECT_FALSE(box.is_editing());
    EXPECT_DOUBLE_EQ(row.get_cents(), 0.0);

    // Dragging: a cent per pixel, a fine step with the command key, a semitone per 8 pixels
    // with shift (truncated), upwards raising.
    struct Drag
    {
        juce::ModifierKeys mods;
        float dy;
        int target, fine;
    };
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys command(juce::ModifierKeys::leftButtonModifier |
                                     juce::ModifierKeys::commandModifier);
    for (auto d : { Drag{ left, -10.0f, 64, 26 }, Drag{ command, -10.0f, 64, 10 },
                    Drag{ tonvane_test::left_shift(), -23.0f, 66, 0 },
                    Drag{ tonvane_test::left_shift(), 9.0f, 63, 0 } })
    {
        row.set_cents(0.0);
        box.mouseDown(mouse_at(box, at, d.mods));
        const auto now = at.translated(0.0f, d.dy);
        box.mouseDrag(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), now, d.mods, 1.0f,
                                       0, 0, 0, 0, &box, &box, juce::Time(), at, juce::Time(), 1, true));
        EXPECT_EQ(row.target, d.target) << d.dy;
        EXPECT_EQ(row.fine, d.fine) << d.dy;
    }
}

TEST(TuningPageRows, PatternAppliesToEveryOctave)
{
    Rig r;
    lay_out(r);
    auto& page = *r.page;
    auto& pattern = *page.pattern;
    EXPECT_EQ(pattern.boxes[1]->label, "C#");
    pattern.offsets[1] = 50.0;    // C#
    pattern.offsets[11] = -100.0; // B: a semitone down
    pattern.apply_button.triggerClick();
    tonvane_test::drain_messages();
    for (int n : { 1, 61, 121 })
        EXPECT_DOUBLE_EQ(page.notes[n]->get_cents(), 50.0) << n;
    EXPECT_EQ(page.notes[71]->target, 70);
    EXPECT_DOUBLE_EQ(page.notes[60]->get_cents(), 0.0);

    // Auto Apply: the end of an edit in a box applies it.
    pattern.auto_apply_button.triggerClick();
    tonvane_test::drain_messages();
    pattern.offsets[0] = 10.0;
    pattern.boxes[0]->on_edit_done();
    EXPECT_NEAR(page.notes[12]->get_cents(), 10.0, 0.2);
    // The pattern reads back what the rows hold.
    page.notes[62]->set_cents(-20.0);
    pattern.load_from_table();
    EXPECT_NEAR(pattern.offsets[2], -20.0, 0.2);
}
