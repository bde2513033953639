// A patch's values kept by slot of shared names, with names outside the table kept aside.
#include "midi/patches/PresetValues.h"

#include <gtest/gtest.h>

using nep_midi::Preset_Values;
using nep_midi::Value_Names;

namespace
{
std::shared_ptr<const Value_Names> names_of(std::vector<juce::String> names)
{
    return std::make_shared<const Value_Names>(std::move(names));
}

std::vector<std::pair<juce::String, int>> listed(const Preset_Values& v)
{
    std::vector<std::pair<juce::String, int>> out;
    for (const auto& [name, value] : v)
        out.emplace_back(name, value);
    return out;
}
} // namespace

TEST(PresetValues, IteratesTableAndOtherNamesTogetherInCodePointOrder)
{
    // "/Z" sorts before "/a" by code point; the extras fall between and around table names.
    Preset_Values v(names_of({ "/Z", "/b", "/d", "/f" }));
    for (const auto& [name, value] : std::vector<std::pair<juce::String, int>>{
             { "/f", 6 }, { "/e", 5 }, { "/b", 2 }, { "/a", 1 }, { "/g", 7 }, { "/Z", 0 } })
        v.set(name, value);

    const std::vector<std::pair<juce::String, int>> expected{ { "/Z", 0 }, { "/a", 1 }, { "/b", 2 },
                                                              { "/e", 5 }, { "/f", 6 }, { "/g", 7 } };
    EXPECT_EQ(listed(v), expected);
    EXPECT_EQ(v.size(), 6u);

    // A found entry goes on in the same order; "/d" is in the table but not set.
    auto it = v.find("/b");
    ASSERT_NE(it, v.end());
    EXPECT_EQ((++it)->first, "/e");
    EXPECT_EQ(v.find("/d"), v.end());
    EXPECT_EQ(v.count("/d"), 0u);

    EXPECT_EQ(v.erase("/b"), 1u);
    EXPECT_EQ(v.erase("/e"), 1u);
    EXPECT_EQ(v.erase("/e"), 0u);
    EXPECT_EQ(v.size(), 4u);
    EXPECT_EQ(v.get("/b"), nullptr);
}

TEST(PresetValues, WritesThroughIterationAndCompareByContentAcrossTables)
{
    Preset_Values a(names_of({ "/x", "/y" }));
    Preset_Values b; // no table: everything by name
    for (auto* v : { &a, &b })
    {
        v->set("/x", 1);
        v->set("/other", 2);
    }
    EXPECT_EQ(a, b);

    for (auto [name, value] : a)
        value += 10;
    EXPECT_EQ(*a.get("/x"), 11);
    EXPECT_NE(a, b);

    // Moving to another table keeps every value; a table name unset stays unset.
    b.set("/x", 11);
    b.set("/other", 12);
    b.set_names(names_of({ "/other", "/x", "/z" }));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(b.count("/z"));
    EXPECT_FALSE(b.set("/x", 11)); // unchanged
    EXPECT_TRUE(b.set("/z", 0));

    b.clear();
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.begin(), b.end());
}

TEST(PresetValues, ATableWithNoValueYetIteratesAndComparesLikeAMap)
{
    // The slots are made with the first value kept by slot: before that, names kept aside
    // iterate, are found and compare as with made slots, and an emptied table equals none.
    const auto table = names_of({ "/b", "/d" });
    Preset_Values aside(table);
    aside.set("/c", 3);
    aside.set("/e", 5);
    EXPECT_EQ(listed(aside), (std::vector<std::pair<juce::String, int>>{ { "/c", 3 }, { "/e", 5 } }));
    auto it = aside.find("/c");
    ASSERT_NE(it, aside.end());
    EXPECT_EQ((++it)->first, "/e");
    EXPECT_EQ(++it, aside.end());
    EXPECT_EQ(aside.get("/b"), nullptr);
    EXPECT_EQ(aside.erase("/d"), 0u);

    Preset_Values emptied(table);
    emptied.set("/b", 2);
    emptied.erase("/b");
    emptied.set("/e", 5);
    emptied.set("/c", 3);
    EXPECT_EQ(aside, emptied);

    aside.set("/d", 4); // the first value by slot
    EXPECT_EQ(listed(aside),
              (std::vector<std::pair<juce::String, int>>{ { "/c", 3 }, { "/d", 4 }, { "/e", 5 } }));
}
