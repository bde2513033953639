// A patch set as randomise and morph read it, and a patch's image read as a load reads it.
#include "midi/patches/PresetPatchAccess.h"
#include "support/PatchVariants.h"
#include "support/PresetFixtures.h"

#include <gtest/gtest.h>

#include <optional>

TEST(PresetPatchAccess, ReadsAndWritesTheSlots)
{
    tonvane_test::Preset_Fixture f;
    auto set = f.make_set(1, 3);
    nep_midi::Presets_Patch_Set_Access access(*set);
    EXPECT_EQ(access.size(), 3);
    EXPECT_EQ(access.get(3), nullptr);
    auto* p = access.get(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(access.get(1), p);
    EXPECT_EQ(p->get_val("/osc1/wave"), 3);
    EXPECT_EQ(p->get_val("/none"), nep_midi::unset_value);
    p->set_val("/osc1/wave", 8);
    p->set_name("Morphed");
    EXPECT_EQ(set->get(1, false, false, false)->get_val("/osc1/wave", -1, {}), 8);
    EXPECT_EQ(access.get_name(1), "Morphed");
    EXPECT_EQ(p->get_image_name(), "Morphed");
    EXPECT_EQ(p->get_image_size(), 64);
    EXPECT_EQ(p->get_image_part(), 1);
}

namespace
{
/** A stored patch that holds only its image, as an in-memory source may: every value it is
    asked for comes from the image. */
class Image_Only_Patch : public nep_midi::Patch_Access
{
public:
    explicit Image_Only_Patch(nep_midi::Preset& holder) : image_holder(holder) {}

    int get_val(const juce::String& name) const override
    {
        const auto it = values.find(name);
        return it != values.end() ? it->second : nep_midi::unset_value;
    }
    void set_val(const juce::String& name, int value) override { values[name] = value; }
    void set_text(const juce::String& name, const juce::String& text) override { texts[name] = text; }
    void set_name(const juce::String& n) override { name = n; }
    void refresh_image() override {}
    const juce::uint8* get_image_data() const override { return image_holder.get_sysex_buf().get_data(); }
    int get_image_size() const override { return image_holder.get_sysex_buf().size; }
    int get_image_part() const override { return image_holder.get_sysex_category(); }
    juce::String get_image_name() const override { return image_holder.get_sysex_buf().get_name(); }
    nep_midi::Image_Values image_values() const override
    {
        return nep_midi::Preset_Patch_Access(image_holder).image_values();
    }

    std::map<juce::String, int> values;
    std::map<juce::String, juce::String> texts;
    juce::String name;

private:
    nep_midi::Preset& image_holder;
};

/** Randomise's own reading of a value a source patch lacks. */
struct Randomise_Reading : nep_midi::Parameters
{
    using nep_midi::Parameters::take_image_value;
};
} // namespace

TEST(PresetPatchAccess, RandomiseReadsASourcePatchAsALoadGivesIt)
{
    tonvane_test::Started_Edition a;
    auto& set = a.set();
    auto& params = a.params();

    // The dumps: the defaults, two patches of random values, and bytes at random (a damaged or
    // foreign dump, whose numbers lie outside the rows' ranges).
    std::vector<std::vector<juce::uint8>> dumps;
    auto scratch = set.get(0, false, false, false)->make_scratch();
    for (int v = 0; v < 3; ++v)
    {
        tonvane_test::fill_patch_variant(*scratch, v, params);
        scratch->to_sysex(false, false);
        const auto* image = scratch->get_sysex_buf().get_data();
        dumps.emplace_back(image, image + scratch->get_sysex_buf().size);
    }
    std::mt19937 random(3);
    auto noise = dumps.front();
    for (size_t i = 32; i < noise.size(); ++i)
        noise[i] = (juce::uint8) std::uniform_int_distribution<int>(0, 255)(random);
    dumps.push_back(noise);

    for (size_t d = 0; d < dumps.size(); ++d)
    {
        SCOPED_TRACE("dump " + juce::String((int) d));
        // A load: the dump read as a SysEx file reads it, then applied to the editor.
        auto& loaded = *set.get_temp_preset(0);
        std::copy(dumps[d].begin(), dumps[d].end(), loaded.get_sysex_buf().get_data());
        loaded.clear_for_read();
        loaded.from_sysex(true, false, -1);
        nep_midi::Preset::LoadGUIOptions o;
        o.reset_preset_val = true;
        o.load_excluded = true;
        loaded.load_gui(o);

        // Randomise's readings: a source that holds only the image, and the loaded patch.
        auto& holder = *set.get_temp_preset(1);
        std::copy(dumps[d].begin(), dumps[d].end(), holder.get_sysex_buf().get_data());
        Image_Only_Patch image_only(holder);
        nep_midi::Preset_Patch_Access kept(loaded);
        std::optional<nep_midi::Image_Values> image;

        juce::StringArray wrong;
        int rows = 0;
        for (auto& q : params.get_params())
        {
            if (q == nullptr || q->part != loaded.get_sysex_category() || q->instance != 0)
                continue;
            ++rows;
            Randomise_Reading::take_image_value(image_only, *q, image);
            if (q->value_type == nep_midi::Value_Type::patch_name)
            {
                if (image_only.name != loaded.get_name(false, true))
                    wrong.add("name \"" + image_only.name + "\"");
                continue;
            }
            if (tonvane_test::is_text_row(*q))
            {
                if (image_only.texts[q->name] != q->text_val.get())
                    wrong.add(q->name + " \"" + image_only.texts[q->name] + "\"");
                continue;
            }
            const int load = q->get_current_val();
            if (image_only.get_val0(q->name) != load || kept.get_val(q->name) != load)
                wrong.add(q->name + " " + juce::String(image_only.get_val0(q->name)) + " and " +
                          juce::String(kept.get_val(q->name)) + " for " + juce::String(load));
        }
        EXPECT_GT(rows, 1000);
        EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << rows
                                     << " rows differ: " << wrong.joinIntoString(", ").substring(0, 600);
    }
}
