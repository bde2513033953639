/*
 * Builds a parameter table without the application and turns its rows into CSV text. The
 * constructor prepares the application state and then builds the table; csv_lines walks the
 * finished table and has csv_line format each row. The small helpers shorten value lists and
 * number maps, so that a row stays readable and two tables can be compared as text.
 */
#include "support/DeridTable.h"

#include "derid/DeridValueLists.h"

namespace tonvane_test
{
Derid_Table::Derid_Table(bool os2, bool vmacro)
{
    // The switches and the part are set before rebuild, so that the table is built with them in
    // place.
    state.set_switch("os_2.0", os2);
    state.set_switch("has_vmacro", vmacro);
    params.set_app_state(&state);
    params.get_engine_state().current_part = 1;
    params.get_engine_state().current_instance = 0;
    rebuild();
}

void Derid_Table::rebuild()
{
    params.clear_parameters();
    params.init_parameters();
}

namespace
{
// The order of this list matters, because values_text takes the first match. The entries point
// into the value lists rather than copying them, and the vector is built once, on the first call.
const std::vector<std::pair<const char*, const juce::StringArray*>>& shared_lists()
{
    const auto& v = nep_tv::Derid::Value_Lists::get();
    static const std::vector<std::pair<const char*, const juce::StringArray*>> lists{
        { "sync_types", &v.sync_types },
        { "poly_types", &v.poly_types },
        { "stereo_modes", &v.stereo_modes },
        { "keys", &v.keys },
        { "scales", &v.scales },
        { "vib_rate_sync", &v.vib_rate_sync },
        { "arp_modes", &v.arp_modes },
        { "arp_oct_modes", &v.arp_oct_modes },
        { "arp_divisions", &v.arp_divisions },
        { "arp_swing", &v.arp_swing },
        { "waves", &v.waves },
        { "mutant_modes", &v.mutant_modes },
        { "source1_types", &v.source1_types },
        { "source2_types", &v.source2_types },
        { "vowel_orders", &v.vowel_orders },
        { "filter2_types", &v.filter2_types },
    };
    return lists;
}

juce::String values_text(const juce::StringArray& names)
{
    if (names.isEmpty())
        return {};
    // ribbon_modes holds the same names as arp_modes; the first match names the list.
    for (const auto& [name, list] : shared_lists())
        if (names == *list)
            return "<" + juce::String(name) + ">";
    // No list matched as a whole, so look for one at the end of the names. Ten names whose last
    // eight equal a shared list give own = 2, and the text is the first two names followed by the
    // list's name. Lists of fewer than eight names are passed over here, and so is one as long as
    // the row itself.
    for (const auto& [name, list] : shared_lists())
    {
        const int own = names.size() - list->size();
        if (list->size() < 8 || own <= 0)
            continue;
        juce::StringArray tail(names);
        tail.removeRange(0, own);
        if (tail == *list)
        {
            juce::StringArray head(names);
            head.removeRange(own, list->size());
            return head.joinIntoString("|") + "|<" + name + ">";
        }
    }
    return names.joinIntoString("|");
}

// Each pass extends j while the next number is exactly one higher: 0 1 2 5 7 8 becomes "0-2 5
// 7-8". Repeated or falling numbers each start a new run, so 3 3 stays "3 3", and an empty array
// gives an empty text.
juce::String runs_text(const juce::Array<int>& numbers)
{
    juce::StringArray runs;
    for (int i = 0; i < numbers.size();)
    {
        int j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        runs.add(j > i ? juce::String(numbers[i]) + "-" + juce::String(numbers[j])
                       : juce::String(numbers[i]));
        i = j + 1;
    }
    return runs.joinIntoString(" ");
}

juce::String value_map_text(const nep_midi::Parameter& p)
{
    // Blank only when there is nothing to tell. An empty MIDI list with the image list 4 5 gives
    // "/4-5", and two empty lists with use_vals off still give "//in".
    if (p.vals.isEmpty() && p.sysex_vals.isEmpty() && p.use_vals)
        return {};
    auto text = runs_text(p.vals) + "/" + runs_text(p.sysex_vals);
    if (!p.use_vals)
        text << "/in";
    return text;
}

juce::String field(const juce::String& text)
{
    // Quotes are added only where a comma, quote or line break would split the field; quotes
    // inside are doubled, so a"b is written as "a""b".
    if (!text.containsAnyOf(",\"\n"))
        return text;
    return "\"" + text.replace("\"", "\"\"") + "\"";
}
} // namespace

// R, X, M and N mark something the row lacks, the other letters something it has. M needs both the
// random and the morph list to be off.
juce::String flag_letters(const nep_midi::Parameter& p)
{
    juce::String f;
    if (p.not_in_patch)
        f << "G";
    if (p.load_with_patch)
        f << "L";
    if (p.hidden)
        f << "H";
    if (p.never_dirty)
        f << "D";
    if (!p.may_vary)
        f << "R";
    if (!p.xy_mappable)
        f << "X";
    if (!p.rand_list && !p.morph_list)
        f << "M";
    if (!p.show_label)
        f << "N";
    if (p.offset_from_min)
        f << "Z";
    if (p.display_flag)
        f << "%";
    if (p.choice)
        f << "I";
    return f;
}

juce::String csv_header()
{
    return "index,path,name,section,offset,type,min,max,default,cc,nrpn_msb,nrpn_lsb,data_msb,data_bits,"
           "midi_min,midi_max,raw_min,raw_max,kind,display,display_min,display_max,centre,flags,label,values,"
           "value_map";
}

// The values must be added in the column order of csv_header, as nothing but their position ties
// them to a name.
juce::String csv_line(const nep_midi::Parameter& p)
{
    juce::StringArray f;
    auto n = [&f](int v) { f.add(juce::String(v)); };
    n(p.index);
    f.add(field(p.path));
    f.add(field(p.name));
    n(p.ui_section);
    n(p.sysex_offset);
    n(p.value_type);
    n(p.min);
    n(p.max);
    n(p.def_val);
    n(p.cc);
    n(p.nrpn);
    n(p.nrpn_ext);
    n(p.nrpn_ext2);
    n(p.fourteen_bit ? 14 : 7);
    n(p.midi_min);
    n(p.midi_max);
    n(p.sysex_min);
    n(p.sysex_max);
    n(p.control_type);
    n(p.display_mode);
    n(p.display_a);
    n(p.display_b);
    n(p.centre);
    f.add(flag_letters(p));
    f.add(field(p.label));
    f.add(field(values_text(p.value_texts)));
    f.add(field(value_map_text(p)));
    return f.joinIntoString(",");
}

juce::StringArray csv_lines(const nep_midi::Parameters& params)
{
    juce::StringArray lines;
    // Empty slots give no line, so a line's position can differ from the row's index; the first
    // column holds the real one.
    for (int i = 0; i < params.get_num_params(); ++i)
        if (const auto* p = params.get_param(i))
            lines.add(csv_line(*p));
    return lines;
}
} // namespace tonvane_test
