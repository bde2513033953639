// Registration of parameters and the derivation of their name forms from the path.
#include "app/AppState.h"
#include "midi/params/Parameters.h"

#include <cstdio>

namespace nep_midi
{
namespace
{
// Section words that name a family of numbered sections ("oscs-osc1"): dropped from the name
// path and kept in the family (clipboard) name. Scanned in this order.
const std::vector<std::string>& family_words()
{
    static const std::vector<std::string> words{
        "/envs", "envs-", "/lfos",       "lfos-",       "/oscs",    "oscs-",
        "/ops",  "ops-",  "/sidechains", "sidechains-", "/drums",   "drums-",
        "/fms",  "fms-",  "/mutants",    "mutants-",    "/filters", "filters-",
    };
    return words;
}

// long:short, scanned in this order; the first occurrence of the long text is shortened.
const std::vector<std::pair<std::string, std::string>>& abbreviations()
{
    // The table is parsed on the first call and kept. Each entry needs a colon, since the text is
    // cut there: "position:pos" becomes the pair "position" and "pos".
    static const std::vector<std::pair<std::string, std::string>> table = [] {
        const char* entries[] = {
            "sidechain:sc",      "patchglobal:patch", "macro1:m1",        "macro2:m2",
            "macro3:m3",         "macro4:m4",         "macro5:m5",        "macro6:m6",
            "macro7:m7",         "macro8:m8",         "position:pos",     "synth1send:s1send",
            "synth2send:s2send", "drum1send:d1send",  "drum2send:d2send", "drum3send:d3send",
            "drum4send:d4send",
        };
        std::vector<std::pair<std::string, std::string>> t;
        for (auto* e : entries)
        {
            const std::string s(e);
            const auto colon = s.find(':');
            t.emplace_back(s.substr(0, colon), s.substr(colon + 1));
        }
        return t;
    }();
    return table;
}

void replace_all(std::string& s, const std::string& from, const std::string& to)
{
    // An empty search text would match at every position and the loop would not end.
    if (from.empty())
        return;
    // The search resumes behind the inserted text, so a replacement that contains the search text
    // is not replaced again.
    for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
}

void erase_all(std::string& s, const std::string& what)
{
    replace_all(s, what, {});
}

std::string without_char(std::string s, char c)
{
    // std::remove only moves the kept characters forward; the erase cuts off the leftover tail.
    s.erase(std::remove(s.begin(), s.end(), c), s.end());
    return s;
}

/** Splits at every blank, tab, carriage return and line feed (empty words included); text in
    double quotes stays one word. */
std::vector<std::string> split_words(const std::string& s)
{
    std::vector<std::string> words;
    std::string current;
    bool quoted = false;
    for (char c : s)
    {
        if (c == '"')
        {
            quoted = !quoted;
            current += c;
        }
        else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))
        {
            words.push_back(current);
            current.clear();
        }
        else
            current += c;
    }
    // The last word is added even when empty, so the result has at least one entry. An unclosed
    // quote turns the rest of the text into one word.
    words.push_back(current);
    return words;
}

bool starts_with(const std::string& s, const char* prefix)
{
    // Searching backwards from position 0 tests the start only, without scanning the whole string.
    return s.rfind(prefix, 0) == 0;
}

/** The leading decimal digits of `text` as a number (0 when it starts with no digit). */
juce::int64 leading_number(const char* text)
{
    juce::int64 n = 0;
    for (const char* c = text; *c >= '0' && *c <= '9'; ++c)
    {
        const int digit = *c - '0';
        // Checked before the multiplication, so a number too long for 64 bits stops at the largest
        // value and does not overflow.
        if (n > (std::numeric_limits<juce::int64>::max() - digit) / 10)
            return std::numeric_limits<juce::int64>::max();
        n = n * 10 + digit;
    }
    return n;
}
} // namespace

// Turns "synth::oscs-osc1::position" into the path "/synth/osc1/pos", the display name "Synth Osc1
// Pos", the key "Synth_Osc1_Pos", the store key "Osc1_Pos" and the generic name "oscs_position".
// The display and key texts are appended to, so they must come in empty; generic keeps the
// caller's value when no family word is found. Saved states use the store key as attribute name,
// so a change to these steps changes which saved values are found again.
std::string Parameters::format_entry_name(const std::string& entry, std::string& display, std::string& key,
                                          std::string& store_key, std::string& generic) const
{
    std::string s = entry;
    const auto last_sep = entry.rfind("::");
    // The last path segment, taken before any shortening, so generic names keep the full text and
    // its underscores.
    const std::string tail = last_sep == std::string::npos ? entry : entry.substr(last_sep + 2);

    for (const auto& word : family_words())
    {
        const auto pos = s.find(word);
        if (pos == std::string::npos)
            continue;
        // When several family words occur, the last one in table order decides the generic name.
        generic = without_char(word, '-') + "_" + tail;
        s.erase(pos, word.size());
    }

    replace_all(s, "::", "/");
    // Underscores go before the abbreviations are applied, so "macro_1" is also found as "macro1".
    // It also leaves the underscore free as the word separator of the keys.
    erase_all(s, "_");

    if (strip_family_paths)
    {
        // The separators are slashes by now, so a whole segment such as "/oscs" in
        // "synth/oscs/osc1" can match here, which it could not while it was written with "::". The
        // result is "synth/osc1".
        for (const auto& word : family_words())
        {
            const auto pos = s.find(word);
            if (pos == std::string::npos)
                continue;
            generic = word.substr(1) + "_" + tail;
            s.erase(pos, word.size());
        }
    }

    for (const auto& [long_text, short_text] : abbreviations())
    {
        const auto pos = s.find(long_text);
        if (pos != std::string::npos)
            s.replace(pos, long_text.size(), short_text);
    }

    std::string spaced = s;
    std::replace(spaced.begin(), spaced.end(), '/', ' ');
    const auto words = split_words(spaced);

    const auto* state = get_app_state();
    // Without an application state the acronyms just get a capital first letter, like other words.
    const bool capitalise = state != nullptr && state->get_switch("capitalise_acronymns");

    for (size_t i = 0; i < words.size(); ++i)
    {
        std::string word = words[i];
        if (capitalise && starts_with(word, "lfo"))
            replace_all(word, "lfo", "LFO");
        else if (capitalise && starts_with(word, "vco"))
            replace_all(word, "vco", "VCO");
        else if (capitalise && starts_with(word, "fx"))
            replace_all(word, "fx", "FX");
        else if (!word.empty() && word[0] >= 'a' && word[0] <= 'z')
            word[0] = (char) (word[0] - 'a' + 'A');

        // These words are left out of the display name only; the keys still carry them, so
        // parameters that differ just by such a word keep different keys.
        if (word != "Ss" && word != "Mono" && word != "Ferrule")
            display += word;

        key += word;
        // The store key leaves out the first word, the part name in "Synth_Osc1_Pos". restore()
        // puts a prefix such as "Synth_" back in front before it looks the parameter up.
        if (i > 0)
            store_key += word;

        if (i + 1 < words.size())
        {
            // Avoids a leading blank when the first words were left out.
            if (!display.empty())
                display += ' ';
            key += '_';
            if (i > 0)
                store_key += '_';
        }
    }

    // A word ending in ">" is joined to the next one: "Osc>_1" becomes "Osc1". This has to follow
    // the loop, since the underscore is only added there.
    erase_all(key, ">_");
    erase_all(store_key, ">_");
    // The leading slash gives the path an empty first piece, which the menu builder relies on when
    // it counts levels.
    return "/" + s;
}

// Passes the texts through the std::string form as UTF-8 and adds the title, which is independent
// of the path: "filter_cutoff" becomes "Filter Cutoff". Empty pieces between underscores are kept
// as blanks.
juce::String Parameters::format_entry_name(const juce::String& entry, juce::String& display,
                                           juce::String& key, juce::String& store_key, juce::String& title,
                                           juce::String& generic)
{
    std::string d = display.toStdString(), k = key.toStdString(), sk = store_key.toStdString(),
                g = generic.toStdString();
    const auto result = format_entry_name(entry.toStdString(), d, k, sk, g);
    display = juce::String::fromUTF8(d.c_str());
    key = juce::String::fromUTF8(k.c_str());
    store_key = juce::String::fromUTF8(sk.c_str());
    generic = juce::String::fromUTF8(g.c_str());

    if (title.isNotEmpty())
    {
        juce::StringArray pieces;
        pieces.addTokens(title, "_", {});
        for (auto& piece : pieces)
            if (piece.isNotEmpty())
                piece = piece.substring(0, 1).toUpperCase() + piece.substring(1);
        title = pieces.joinIntoString(" ");
    }
    return juce::String::fromUTF8(result.c_str());
}

// Registers a copy that the collection owns; the caller's record is changed only in its index and
// stays the caller's. Returns false only for null.
bool Parameters::add_data_entry(Parameter* p, bool)
{
    if (p == nullptr)
        return false;

    // Assigned before the copy is made, so the record and the copy carry the same index.
    p->index = next_index++;

    juce::String generic = p->path_2 + "_" + p->path_3;
    juce::String title = p->path_3;
    const juce::String entry = p->part_prefix.isNotEmpty()
                                   ? p->part_prefix + "::" + p->path_2 + "::" + p->path_3
                                   : p->path_2 + "::" + p->path_3;
    juce::String display, key, store_key;
    const auto result = format_entry_name(entry, display, key, store_key, title, generic);

    auto copy = std::make_unique<Parameter>(*p);
    auto& c = *copy;
    c.owner = this;

    c.name = result;
    c.name_path = result;
    c.display_name = display;
    if (c.underscore_key || c.underscore_key2)
    {
        key = "_" + key;
        store_key = "_" + store_key;
    }
    c.key_name = key;
    c.store_key = store_key;
    // Generic name, menu name and label given in the record take precedence; the derived forms
    // only fill the gaps.
    if (c.generic_name.isEmpty())
        c.generic_name = generic;
    if (c.menu_name.isEmpty())
        c.menu_name = display;
    c.short_name = c.display_text.isNotEmpty() ? c.display_text : title;
    if (c.label.isEmpty())
        c.label = title;

    // A fixed offset from the table becomes the use of fixed_offset.
    const int old_aux_val = c.aux_val;
    if (c.aux_val != -1)
    {
        c.use_fixed_offset = true;
        c.aux_val = -1;
    }
    if (c.offset_from_min)
        c.fixed_offset = old_aux_val;
    if (c.instance == 10)
        c.dc_flag = true;

    // Taken before the move. The move hands over ownership without relocating the object, so this
    // pointer and the reference c both stay valid.
    auto* registered = copy.get();
    // A parameter's place in params is its index, which lookups by index depend on; a jump in the
    // index leaves null slots between.
    if ((int) params.size() <= c.index)
        params.resize((size_t) c.index + 1);
    params[(size_t) c.index] = std::move(copy);
    registered->bind_value_fields();
    count_value_change(*registered); // values set on the record before it was added

    // A later parameter with the same name replaces the earlier one in these maps, though both
    // stay in params.
    name_map[c.name_path] = registered;
    display_name_map[c.display_name] = registered;
    if (!(c.part == 1 && c.instance == 1))
        key_name_map[c.key_name] = registered;

    // Parameters of a registered patch image get an entry id and are filed by offset and name.
    // A parameter whose image is not registered is left unfiled there.
    auto* image =
        (c.part != -1 && c.instance != -1) ? get_image_maps(get_image_key(c.part, c.instance)) : nullptr;
    if (image != nullptr && !c.no_entry_id)
    {
        // A missing aux counts as 0, and a missing aux2 takes over aux.
        const int aux = c.sysex_aux == -1 ? 0 : c.sysex_aux;
        const int aux2 = c.sysex_aux2 == -1 ? aux : c.sysex_aux2;
        char text[32] = {};
        // The fields are joined as digits: part 1, instance 2, offset 45, value type 3 and both
        // aux numbers 0 give "102045300". The zero padding keeps the fields in fixed places as
        // long as the offset stays below 1000.
        std::snprintf(text, sizeof(text), "%d%02d%03d%d%d%d", c.part, c.instance, c.sysex_offset,
                      c.value_type, aux, aux2);
        const auto id = leading_number(text);
        // The first parameter with a given id keeps it; a later one with the same id gets no entry
        // id.
        if (image->order_map.find(id) == image->order_map.end())
        {
            image->order_map[id] = c.index;
            c.entry_id = id;
        }
    }

    index_map[c.index] = registered;

    // This filing ignores no_entry_id and duplicate ids, so such parameters can still be found by
    // offset and name. At a shared offset the last one registered is the one found.
    if (c.instance != -1 && c.part != -1)
        if (auto* filing = get_image_maps(get_image_key(c.part, c.instance)))
        {
            filing->offset_map[c.sysex_offset] = registered;
            filing->name_map[c.name_path] = registered;
        }

    return true;
}
} // namespace nep_midi
