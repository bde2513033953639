// Registration: the name forms derived from the path, the lookup maps and the entry ids.
#include "midi/params/Parameters.h"
#include "support/ParameterFixtures.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using nep_midi::Parameter;
using tonvane_test::Parameter_Fixture;

namespace
{
// One table row: the path and part prefix go in, and the other fields are the name forms expected
// after registration.
struct Names
{
    const char* path;
    const char* part_prefix;
    const char* name_path;
    const char* display_name;
    const char* key_name;
    const char* store_key;
    const char* generic_name;
    const char* short_name;
};
} // namespace

// In a path such as "/oscs-osc1/type" the word before the hyphen is the family and goes into the
// generic name, "oscs_type". The word after it goes into the path, display and key names.
// Abbreviations such as "macro_1" to "m1" leave the generic and short names as they were.
TEST(ParametersNames, NameFormsFromThePath)
{
    // The switch "capitalise_acronymns" is on, as in this edition.
    const Names table[] = {
        {"/oscs-osc1/type", "", "/osc1/type", "Osc1 Type", "Osc1_Type", "Type", "oscs_type", "Type"},
        {"/lfos-lfo2/rate", "", "/lfo2/rate", "LFO2 Rate", "LFO2_Rate", "Rate", "lfos_rate", "Rate"},
        {"/voice/glide_time", "", "/voice/glidetime", "Voice Glidetime", "Voice_Glidetime", "Glidetime",
         "voice_glide_time", "Glide Time"},
        // One piece: the word list is "dummy" and an empty word.
        {"/dummy", "", "/dummy/", "Dummy ", "Dummy_", "", "dummy_", ""},
        // Four pieces: only the second and third count.
        {"/fx/del/time", "", "/fx/del", "FX Del", "FX_Del", "Del", "fx_del", "Del"},
        // "mono" is left out of the display name, not the key; last, it leaves a trailing blank.
        {"/voice/mono", "", "/voice/mono", "Voice ", "Voice_Mono", "Mono", "voice_mono", "Mono"},
        {"/mono/level", "", "/mono/level", "Level", "Mono_Level", "Level", "mono_level", "Level"},
        // Abbreviations after the "_" are gone.
        {"/macro_1/pos", "", "/m1/pos", "M1 Pos", "M1_Pos", "Pos", "macro_1_pos", "Pos"},
        {"/macro_1_t_1/dest", "", "/m1t1/dest", "M1t1 Dest", "M1t1_Dest", "Dest", "macro_1_t_1_dest", "Dest"},
        {"/mod_1/dest", "", "/mod1/dest", "Mod1 Dest", "Mod1_Dest", "Dest", "mod_1_dest", "Dest"},
        {"/filters-filter1/env1_amt", "", "/filter1/env1amt", "Filter1 Env1amt", "Filter1_Env1amt", "Env1amt",
         "filters_env1_amt", "Env1 Amt"},
        {"/vco/sidechain_position", "", "/vco/scpos", "VCO Scpos", "VCO_Scpos", "Scpos",
         "vco_sidechain_position", "Sidechain Position"},
        // A part prefix adds a level, and the family word of the second pass.
        {"/pre/dry_wet", "fx", "/fx/pre/drywet", "FX Pre Drywet", "FX_Pre_Drywet", "Pre_Drywet",
         "pre_dry_wet", "Dry Wet"},
        {"/lfos/rate", "synth", "/synth/rate", "Synth Rate", "Synth_Rate", "Rate", "lfos_rate", "Rate"},
    };

    for (const auto& row : table)
    {
        SCOPED_TRACE(row.path);
        Parameter_Fixture f;
        // The names are built inside add, so the prefix has to be set before it. A new fixture for
        // each row keeps one prefix from reaching the next.
        f.params.ctx_part_prefix = row.part_prefix;
        auto* p = f.add(row.path);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->name_path, row.name_path);
        EXPECT_EQ(p->name, row.name_path);
        EXPECT_EQ(p->display_name, row.display_name);
        EXPECT_EQ(p->key_name, row.key_name);
        EXPECT_EQ(p->store_key, row.store_key);
        EXPECT_EQ(p->generic_name, row.generic_name);
        EXPECT_EQ(p->short_name, row.short_name);
        // The table gave neither text, so the label falls back to the short name and the menu name
        // to the display name.
        EXPECT_EQ(p->label, row.short_name);
        EXPECT_EQ(p->menu_name, row.display_name);
    }
}

TEST(ParametersNames, WithoutTheSwitchAcronymsAreOnlyCapitalised)
{
    Parameter_Fixture f;
    // The switch is read while the names are formed, so it has to be changed before add.
    f.state.set_switch("capitalise_acronymns", false);
    EXPECT_EQ(f.add("/lfos-lfo2/rate")->display_name, "Lfo2 Rate");
    EXPECT_EQ(f.add("/fx/del/time")->display_name, "Fx Del");
}

TEST(ParametersNames, TheTablesOwnNamesAreKept)
{
    Parameter_Fixture f;
    // The callback runs before the names are derived, and fields it has filled are not
    // overwritten. The short name is taken from display_text, "Fine", instead of the "Fine Tune"
    // the path would give.
    auto* p = f.add("/oscs-osc1/fine_tune", [](Parameter& q) {
        q.generic_name = "tune_family";
        q.menu_name = "Menu Text";
        q.label = "Lbl";
        q.display_text = "Fine";
    });
    EXPECT_EQ(p->generic_name, "tune_family");
    EXPECT_EQ(p->menu_name, "Menu Text");
    EXPECT_EQ(p->label, "Lbl");
    EXPECT_EQ(p->short_name, "Fine");
}

TEST(ParametersNames, UnderscoreFlagsPrefixTheKeys)
{
    Parameter_Fixture f;
    auto* p = f.add("/oscs-osc1/type", [](Parameter& q) { q.underscore_key = true; });
    EXPECT_EQ(p->key_name, "_Osc1_Type");
    EXPECT_EQ(p->store_key, "_Type");
    auto* q = f.add("/oscs-osc2/type", [](Parameter& r) { r.underscore_key2 = true; });
    EXPECT_EQ(q->key_name, "_Osc2_Type");
    // The lookup goes by the prefixed key, so callers have to include the underscore. The third
    // argument selects the key map.
    EXPECT_EQ(f.params.get_param_("_Osc2_Type", false, true), q);
}

TEST(ParametersNames, FormatEntryNameWorksOnPlainStrings)
{
    Parameter_Fixture f;
    // The generic name is both input and output. It is written when a family word matches and
    // otherwise keeps what the caller put in, here "kept".
    std::string display, key, store_key, generic = "kept";
    EXPECT_EQ(f.params.format_entry_name("voice::glide_time", display, key, store_key, generic),
              "/voice/glidetime");
    EXPECT_EQ(display, "Voice Glidetime");
    EXPECT_EQ(generic, "kept"); // no family word matched
    std::string d2, k2, s2, g2;
    f.params.format_entry_name("a>::b", d2, k2, s2, g2);
    // The pieces "A>" and "B" join as "A>_B" in the key, and removing ">_" leaves "AB". The
    // display name joins them with a blank, so its ">" stays.
    EXPECT_EQ(k2, "AB"); // ">_" is removed from the keys
    EXPECT_EQ(d2, "A> B");
}

TEST(ParametersNames, LaterSameNameReplacesTheEarlierInTheMaps)
{
    Parameter_Fixture f;
    // Both paths give the name "/osc1/type", as the family word before the hyphen is dropped. The
    // name map then points to the second, while the list by index keeps both, so the first is
    // still found by its number.
    auto* first = f.add("/oscs-osc1/type");
    auto* second = f.add("/osc1/type");
    EXPECT_EQ(f.params.get_param_("/osc1/type"), second);
    EXPECT_EQ(f.params.get_param(first->index), first);
    EXPECT_EQ(f.params.get_num_params(), 2);
}

TEST(ParametersNames, PartOneInstanceOneStaysOutOfTheKeyMap)
{
    Parameter_Fixture f;
    auto* p = f.add("/osc/level", [](Parameter& q) {
        q.part = 1;
        q.instance = 1;
    });
    // The name and display maps both hold the parameter. The second argument selects display names
    // and the third selects keys, where this part and instance are left out and the result is
    // null.
    EXPECT_EQ(f.params.get_param_("/osc/level"), p);
    EXPECT_EQ(f.params.get_param_("Osc Level", true), p);
    EXPECT_EQ(f.params.get_param_("Osc_Level", false, true), nullptr);
}

TEST(ParametersNames, RegistrationNumbersTheParametersAndNormalisesOffsets)
{
    Parameter_Fixture f;
    // An aux_val given in the table switches on the fixed offset and is then reset to -1. Without
    // offset_from_min the number itself is not carried over.
    auto* fixed = f.add("/a/fixed", [](Parameter& p) { p.aux_val = 64; });
    EXPECT_EQ(fixed->index, 0);
    EXPECT_TRUE(fixed->use_fixed_offset);
    EXPECT_EQ(fixed->aux_val, -1);
    EXPECT_EQ(fixed->fixed_offset, 0); // without offset_from_min the table's fixed_offset stays

    auto* centred = f.add("/a/centred", [](Parameter& p) {
        p.aux_val = 12;
        p.offset_from_min = true;
    });
    // With offset_from_min the 12 moves into fixed_offset before aux_val is cleared. When no
    // aux_val is given, as in the next case, the fixed offset stays off and is set to -1.
    EXPECT_EQ(centred->index, 1);
    EXPECT_TRUE(centred->use_fixed_offset);
    EXPECT_EQ(centred->fixed_offset, 12);

    auto* plain = f.add("/a/plain", [](Parameter& p) { p.offset_from_min = true; });
    EXPECT_FALSE(plain->use_fixed_offset);
    EXPECT_EQ(plain->fixed_offset, -1);

    auto* tenth = f.add("/a/tenth", [](Parameter& p) { p.instance = 10; });
    // Instance 10 raises the same flag that, in the host tests, holds a value back from the host
    // outside remote mode 2.
    EXPECT_TRUE(tenth->dc_flag);
}

namespace
{
// Sets the fields that make up an entry id from inside the add callback, because the id is
// computed during registration and later changes would not reach it. The extra callback runs last,
// so it can override them. It is tested first, as calling an empty std::function throws.
nep_midi::Parameter* add_in_image(Parameter_Fixture& f, const char* path, int part, int instance, int offset,
                                  int type, std::function<void(Parameter&)> more = {})
{
    return f.add(path, [=](Parameter& p) {
        p.part = part;
        p.instance = instance;
        p.sysex_offset = offset;
        p.value_type = type;
        if (more)
            more(p);
    });
}
} // namespace

TEST(ParametersNames, EntryIds)
{
    Parameter_Fixture f;
    // An image has to be registered before its parameters, or they get no entry id and are not
    // filed in its maps. Part 1 with instance 0, used further down, is there without this call.
    f.params.add_image(1, 1);

    // "1" "01" "045" "1" "0" "0"
    auto* p = add_in_image(f, "/a/b", 1, 1, 45, 1);
    EXPECT_EQ(p->entry_id, 101045100);
    // No offset: "1" "01" "-01" ... reads only the digits before the minus sign.
    auto* q = add_in_image(f, "/a/c", 1, 1, -1, 1);
    EXPECT_EQ(q->entry_id, 101);
    // An offset above 999 keeps all four digits: "1" "00" "2785" "3" "0" "0".
    auto* r = add_in_image(f, "/a/d", 1, 0, 2785, 3);
    EXPECT_EQ(r->entry_id, 1002785300);
    // A bit range: first bit 3, last bit unset (the same): "1" "00" "007" "3" "3" "3".
    auto* s = add_in_image(f, "/a/e", 1, 0, 7, 3, [](Parameter& x) { x.sysex_aux = 3; });
    EXPECT_EQ(s->entry_id, 100007333);
    auto* t = add_in_image(f, "/a/f", 1, 0, 7, 3, [](Parameter& x) {
        x.sysex_aux = 2;
        x.sysex_aux2 = 5;
    });
    // The last three digits are the type 3, the first bit 2 and the last bit 5.
    EXPECT_EQ(t->entry_id, 100007325);

    const auto* image = f.params.get_image_maps(nep_midi::Parameters::get_image_key(1, 1));
    ASSERT_NE(image, nullptr);
    // The order map gives the parameter's index, while the offset and name maps give pointers. A
    // missing offset is filed too, under -1.
    EXPECT_EQ(image->order_map.at(101045100), p->index);
    EXPECT_EQ(image->offset_map.at(45), p);
    EXPECT_EQ(image->offset_map.at(-1), q);
    EXPECT_EQ(image->name_map.at("/a/b"), p);
}

TEST(ParametersNames, TheFirstOfTwoEqualEntryIdsKeepsIt)
{
    Parameter_Fixture f;
    auto* first = add_in_image(f, "/a/first", 1, 0, 12, 3);
    auto* second = add_in_image(f, "/a/second", 1, 0, 12, 3);
    // Both build "1" "00" "012" "3" "0" "0". The first keeps the id and the second gets -1, the
    // reverse of the name maps, where the later one wins.
    EXPECT_EQ(first->entry_id, 100012300);
    EXPECT_EQ(second->entry_id, -1);
    EXPECT_EQ(f.params.get_image_maps(0)->order_map.at(100012300), first->index);
    EXPECT_EQ(f.params.get_param_("/a/second"), second); // registered everywhere else
}

TEST(ParametersNames, NoEntryIdWithoutAnImageOrWhenTheTableSaysSo)
{
    Parameter_Fixture f;
    auto* no_id = add_in_image(f, "/a/no_id", 1, 0, 12, 3, [](Parameter& p) { p.no_entry_id = true; });
    EXPECT_EQ(no_id->entry_id, -1);
    // The table's wish affects the entry id alone, so an image read by offset still finds the
    // parameter.
    EXPECT_EQ(f.params.get_image_maps(0)->offset_map.at(12), no_id); // still filed by offset

    // No image was added for part 3, instance 2, so there is no id, yet the lookup by name works
    // as usual.
    auto* unregistered = add_in_image(f, "/a/elsewhere", 3, 2, 12, 3);
    EXPECT_EQ(unregistered->entry_id, -1);
    EXPECT_EQ(f.params.get_param_("/a/elsewhere"), unregistered);

    auto* no_part = f.add("/a/no_part");
    EXPECT_EQ(no_part->entry_id, -1);
}
