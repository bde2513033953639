// Two programs on one home, as a user runs two standalone windows: each stores its own
// favourites, named section values and ratings, taking turns; neither erases the other's.
#include "app/AudioAppState.h"
#include "gui/main/PatchInfoDisplay.h"
#include "midi/patches/Presets.h"
#include "support/ChildProgram.h"
#include "support/ProgramViews.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace
{
using tonvane_test::Child_Program;
using tonvane_test::pick_slot;
using tonvane_test::Program;

constexpr int favourites_each = 8;
constexpr int sections_each = 5;
constexpr int ratings_each = 4;

juce::String stars_of(int rating)
{
    return nep_gui::StatusBar::rating_items[nep_gui::index_from_rating(rating)];
}

/** One program of the two: started on the shared home, it does what the parent asks, one
    command a line ("favourite <slot> <favourite>", "section <slot> <name>", "rate <slot> <rating>",
    "quit"),
    and answers "done" when it has. */
void run_one_of_two()
{
    Program p;
    Child_Program::say("ready");
    for (auto line = Child_Program::next_command(); line.isNotEmpty() && line != "quit";
         line = Child_Program::next_command())
    {
        const auto words = juce::StringArray::fromTokens(line, " ", {});
        const int slot = words[1].getIntValue();
        if (words[0] == "favourite")
        {
            // The patch of that slot, picked into the editor, into the favourite of the number.
            pick_slot(p, slot);
            p.click(tonvane_test::show_favourites(p).slot(words[2].getIntValue(), false)->store_button);
        }
        else if (words[0] == "section")
        {
            auto& slots = tonvane_test::open_section_slots(p, tonvane_test::showing_section(p, "Filter 1"));
            p.dialogs().push_texts(0, { words[2] });
            p.click(*slots.get_cell(slot));
        }
        else if (words[0] == "rate")
        {
            pick_slot(p, slot);
            auto& rating = tonvane_test::status_bar(p).rating;
            tonvane_test::require(p.pick(rating, nep_gui::index_from_rating(words[2].getIntValue())),
                                  "the rating selector offers the rating");
        }
        Child_Program::say(testing::Test::HasFailure() ? "failed" : "done");
    }
}

/** The file in the shared storage folder. */
juce::File shared_storage_file(const juce::String& name)
{
    return tonvane_test::TestHome::current()->folder().getChildFile("Documents/Osterlit/Tonvane-Derid/" +
                                                                    name);
}
} // namespace

TEST(SharedHome, TwoProgramsStoringInTurnKeepEveryItemOfBoth)
{
    if (Child_Program::role().isNotEmpty())
        return run_one_of_two();

    // The home of a user who has started the program before.
    {
        Program first;
    }
    const auto home = tonvane_test::TestHome::current()->folder();
    Child_Program one("one", home);
    ASSERT_EQ(one.answer(120000), "ready");
    Child_Program two("two", home);
    ASSERT_EQ(two.answer(120000), "ready");

    // In turn: each its own favourites, section value slots and ratings (different patches).
    for (int k = 0; k < favourites_each; ++k)
    {
        ASSERT_TRUE(one.command("favourite " + juce::String(k + 1) + " " + juce::String(k)));
        ASSERT_TRUE(two.command("favourite " + juce::String(favourites_each + k + 1) + " " +
                                juce::String(favourites_each + k)));
    }
    for (int k = 0; k < sections_each; ++k)
    {
        ASSERT_TRUE(one.command("section " + juce::String(k) + " One" + juce::String(k)));
        ASSERT_TRUE(two.command("section " + juce::String(sections_each + k) + " Two" + juce::String(k)));
    }
    for (int k = 0; k < ratings_each; ++k)
    {
        ASSERT_TRUE(one.command("rate " + juce::String(20 + k) + " " + juce::String(k)));
        ASSERT_TRUE(two.command("rate " + juce::String(40 + k) + " " + juce::String(4 - k)));
    }
    for (auto* child : { &one, &two })
    {
        ASSERT_TRUE(child->send("quit"));
        EXPECT_EQ(child->wait_for_end(60000), 0);
    }

    // Every item of both is in the files...
    const auto favourites_text = shared_storage_file("favourites.xml").loadFileAsString();
    for (int k = 0; k < 2 * favourites_each; ++k)
        EXPECT_TRUE(favourites_text.contains("name=\"Init P" + juce::String(k + 2) + "\"")) << k;
    const auto settings_text =
        home.getChildFile(".config/Tonvane-Derid/Tonvane-Derid.properties").loadFileAsString();
    for (int k = 0; k < sections_each; ++k)
    {
        EXPECT_TRUE(settings_text.contains("val=\"One" + juce::String(k) + "\"")) << k;
        EXPECT_TRUE(settings_text.contains("val=\"Two" + juce::String(k) + "\"")) << k;
    }
    const auto ratings_text = shared_storage_file("DeridPatches_custom.xml").loadFileAsString();
    for (int k = 0; k < ratings_each; ++k)
    {
        EXPECT_TRUE(
            ratings_text.contains("name=\"Init P" + juce::String(21 + k) + "\" rating=\"" + juce::String(k)))
            << ratings_text;
        EXPECT_TRUE(ratings_text.contains("name=\"Init P" + juce::String(41 + k) + "\" rating=\"" +
                                          juce::String(4 - k)))
            << ratings_text;
    }

    // ...and shows where the user looks at the next start.
    Program p;
    auto& strip = tonvane_test::show_favourites(p);
    for (int k = 0; k < 2 * favourites_each; ++k)
        EXPECT_EQ(strip.slot(k, false)->name_button.getButtonText(), "Init P" + juce::String(k + 2)) << k;
    auto& slots = tonvane_test::open_section_slots(p, tonvane_test::showing_section(p, "Filter 1"));
    for (int k = 0; k < sections_each; ++k)
    {
        EXPECT_EQ(slots.get_cell(k)->getText(), "One" + juce::String(k));
        EXPECT_EQ(slots.get_cell(sections_each + k)->getText(), "Two" + juce::String(k));
    }
    p.key(juce::KeyPress(juce::KeyPress::escapeKey));
    for (int k = 0; k < ratings_each; ++k)
    {
        pick_slot(p, 20 + k);
        EXPECT_EQ(tonvane_test::status_bar(p).rating.getText(), stars_of(k));
        pick_slot(p, 40 + k);
        EXPECT_EQ(tonvane_test::status_bar(p).rating.getText(), stars_of(4 - k));
    }
}
