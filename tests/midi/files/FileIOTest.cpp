// Every file form a patch is kept in, read over another patch: what the file holds comes back
// exactly, and what it does not hold reads as its default, never as what the patch held before.
#include "midi/files/FileIO.h"

#include "derid/DeridZipBank.h"
#include "support/MessageLoop.h"
#include "support/PatchVariants.h"

#include <gtest/gtest.h>

#include <cstring>

using nep_midi::Parameter;
using nep_midi::Preset;
using namespace tonvane_test;

namespace
{
/** What `got` holds that differs from `want`: every value, text and the name; with `whole`
    also the XY mapping and the macro names, which only the XML forms carry (without them, the
    performance values, the mapping and the names must read as defaults). */
juce::StringArray read_back_differences(const Preset& got, const Preset& want, bool whole, nep_midi::Parameters& params)
{
    juce::StringArray out;
    const auto text_of = [](const Preset& p, const juce::String& name) {
        const auto it = p.get_data().text_vals.find(name);
        return it != p.get_data().text_vals.end() ? it->second : juce::String();
    };
    for (auto& q : params.get_params())
    {
        if (q == nullptr || !q->patch_value || q->value_type == nep_midi::Value_Type::patch_name)
            continue;
        const bool carried = whole || in_image_part(*q);
        if (is_text_row(*q))
        {
            const auto expected = carried ? text_of(want, q->name) : juce::String();
            if (text_of(got, q->name) != expected)
                out.add(q->name + " \"" + text_of(got, q->name) + "\" for \"" + expected + "\"");
            continue;
        }
        const int expected = carried ? stored_value(want, *q) : q->get_default();
        if (stored_value(got, *q) != expected)
            out.add(q->name + " " + juce::String(stored_value(got, *q)) + " for " + juce::String(expected));
    }
    if (got.get_name(false, true) != want.get_name(false, true))
        out.add("name \"" + got.get_name(false, true) + "\"");
    const Preset::XYSlots no_mapping{};
    if (got.get_data().xy != (whole ? want.get_data().xy : no_mapping))
        out.add("XY mapping");
    for (int i = 0; i < Preset::num_vmacro_names; ++i)
        if (got.get_vmacro_names()[i] != (whole ? want.get_vmacro_names()[i] : juce::String()))
            out.add("macro name " + juce::String(i));
    return out;
}

/** The patch as the synth dumps it (this edition writes no single SysEx files of its own): the
    image's header (0 where any byte may stand), its payload and F7. */
bool write_dump(Preset& patch, const juce::File& file)
{
    patch.to_sysex(false, false);
    const auto layout = nep_midi::FileIO::get_image_layout(patch);
    std::vector<juce::uint8> dump((size_t) layout.file_size(), 0);
    for (size_t i = 0; i < layout.pattern.size() && layout.pattern[i] != 0xFE && i < dump.size(); ++i)
        dump[i] = layout.pattern[i] == 0xFF ? 0 : layout.pattern[i];
    std::memcpy(dump.data() + layout.header, patch.get_sysex_buf().get_data(), (size_t) layout.length);
    dump.back() = 0xF7;
    return file.replaceWithData(dump.data(), dump.size());
}

struct Read_Pair
{
    int patch;  // the variant read
    int before; // the variant its target held
};

/** Every variant over every other, itself included. */
std::vector<Read_Pair> read_pairs()
{
    std::vector<Read_Pair> pairs;
    for (int patch = 0; patch < 3; ++patch)
        for (int before = 0; before < 3; ++before)
            pairs.push_back({ patch, before });
    return pairs;
}

} // namespace

TEST(FileIO, EveryPatchReadOverAnyOtherGivesBackExactlyItsValues)
{
    Started_Edition a;
    auto& set = a.set();
    auto& params = a.params();
    const auto pairs = read_pairs();
    constexpr int bank = 128;

    // The patches as they were, kept apart.
    std::vector<std::unique_ptr<Preset>> variants;
    for (int v = 0; v < 3; ++v)
    {
        variants.push_back(set.get(0, false, false, false)->make_scratch());
        fill_patch_variant(*variants.back(), v, params);
    }
    auto check = [&](const char* form, const Read_Pair& pair, const Preset& got, bool whole) {
        const auto wrong = read_back_differences(got, *variants[(size_t) pair.patch], whole, params);
        EXPECT_TRUE(wrong.isEmpty()) << form << ": variant " << pair.patch << " read over variant " << pair.before
                                     << ": " << wrong.size() << " differ: "
                                     << wrong.joinIntoString(", ").substring(0, 400);
    };

    // Single patches, into the set's working patch that every file load uses.
    auto& target = *set.get_temp_preset(0);
    for (const auto& pair : pairs)
    {
        auto& source = *set.get(1, false, true, false);
        for (const bool xml : { true, false })
        {
            copy_patch(source, *variants[(size_t) pair.patch]);
            copy_patch(target, *variants[(size_t) pair.before]);
            const auto file = a.file(xml ? "single.xml" : "single.syx");
            bool written = false;
            if (xml)
                nep_midi::FileIO::save_single(file.getFullPathName(), nullptr, &source, false,
                                              [&written](bool ok) { written = ok; });
            else
                written = write_dump(source, file);
            ASSERT_TRUE(written);
            bool read = false;
            if (xml)
                read = nep_midi::FileIO::load_single(file, &target, false);
            else
            {
                a.dialogs.push_files({ file });
                nep_midi::FileIO::load_single_sysex("syx", &target, false, [&read](bool ok) { read = ok; });
                ASSERT_TRUE(run_messages_until([&read] { return read; }));
            }
            ASSERT_TRUE(read);
            check(xml ? "single XML" : "single SysEx", pair, target, xml);
        }
    }

    // Banks: bank A holds the patches, bank B what each slot held before; B is read from A's file.
    for (const bool zipped : { false, true })
    {
        for (size_t k = 0; k < pairs.size(); ++k)
        {
            copy_patch(*set.get((int) k, false, true, false), *variants[(size_t) pairs[k].patch]);
            copy_patch(*set.get(bank + (int) k, false, true, false), *variants[(size_t) pairs[k].before]);
        }
        const auto file = a.file(zipped ? "bank.derid" : "bank.xml");
        if (zipped)
        {
            ASSERT_TRUE(nep_tv::Derid::zip_bank::write(set, 0, file));
            juce::String error;
            ASSERT_TRUE(nep_tv::Derid::zip_bank::load(nep_tv::Derid::zip_bank::read(file), set, 1, a.app.get(), error))
                << error;
        }
        else
        {
            bool written = false, read = false;
            nep_midi::FileIO::save_bank(file.getFullPathName(), a.app.get(), &set, false, false, 0, bank,
                                        [&written](bool ok) { written = ok; }, false);
            ASSERT_TRUE(run_messages_until([&written] { return written; }));
            nep_midi::FileIO::load_bank(file.getFullPathName(), a.app.get(), &set, false, false, 1,
                                        [&read](bool ok) { read = ok; }, false);
            ASSERT_TRUE(run_messages_until([&read] { return read; }));
        }
        for (size_t k = 0; k < pairs.size(); ++k)
            check(zipped ? "zipped bank" : "XML bank", pairs[k], *set.get(bank + (int) k, false, false, false),
                  !zipped);
    }
}
