#include "midi/db/BrowserDB.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace nep_audio_app
{
namespace
{
// Hashing and comparing the UTF-8 bytes, without decoding them.
struct Utf8Hash
{
    size_t operator()(const juce::String& s) const
    {
        const auto* text = s.toRawUTF8();
        return std::hash<std::string_view>{}(std::string_view(text, std::strlen(text)));
    }
};

struct Utf8Equal
{
    bool operator()(const juce::String& a, const juce::String& b) const
    {
        return std::strcmp(a.toRawUTF8(), b.toRawUTF8()) == 0;
    }
};

void count_at(juce::Array<int>& counts, int value)
{
    if (value < 0)
        return;
    while (counts.size() <= value)
        counts.add(0);
    counts.getReference(value) += 1;
}
} // namespace

BrowserDB::FilterResults BrowserDB::get_filtered_presets(int bank, int category, int genre, int rating,
                                                         int pack, juce::String search,
                                                         std::map<juce::String, int> custom_vals) const
{
    FilterOptions options;
    options.bank = bank;
    options.category = category;
    options.genre = genre;
    options.rating = rating;
    options.pack = pack;
    options.search = std::move(search);
    options.custom_vals = std::move(custom_vals);
    return get_filtered_presets(options);
}

BrowserDB::FilterResults BrowserDB::get_filtered_presets(const FilterOptions& o) const
{
    FilterResults r;
    r.rating_counts.insertMultiple(0, 0, 6);
    for (const auto& field : custom_fields)
    {
        juce::Array<int> zeros;
        zeros.insertMultiple(0, 0, field.vals.size());
        r.custom_counts.add(zeros);
    }

    // Listed entries by display name, with the description of their pack; sorted once at the end.
    struct Listed
    {
        juce::String key;
        const Entry* entry;
        size_t pack;
    };
    std::vector<Listed> listed;
    std::vector<juce::String> pack_descs;
    std::unordered_set<juce::String, Utf8Hash, Utf8Equal> taken;
    size_t all_entries = 0;
    for (const auto& pack : entries)
        all_entries += pack.second.size();
    taken.reserve(all_entries);
    listed.reserve(all_entries);
    const juce::String only_pack = o.pack == -1 ? juce::String() : packs[o.pack];
    const bool no_pack = o.pack != -1 && !juce::isPositiveAndBelow(o.pack, packs.size());

    for (const auto& [pack_name, pack_entries] : entries)
    {
        if (no_pack || (o.pack != -1 && pack_name != only_pack))
            continue;
        bool pack_listed = false;
        for (const auto& [id, e] : pack_entries)
        {
            const int c = custom_category_flag ? e.custom_category : e.category;
            const int g = custom_genre_flag ? e.custom_genre : e.genre;

            // Counted before any filter: the browser shows what each choice would give.
            count_at(r.category_counts, c);
            count_at(r.genre_counts, g);
            if (e.rating >= -1 && e.rating <= 4)
                r.rating_counts.getReference(e.rating + 1) += 1;
            for (int j = 0; j < custom_fields.size(); ++j)
                for (const auto& p : custom_fields.getReference(j).params)
                    if (juce::isPositiveAndBelow(p.index, 16) && e.user_set[(size_t) p.index])
                    {
                        const int u = e.user_vals[(size_t) p.index];
                        auto& field_counts = r.custom_counts.getReference(j);
                        if (juce::isPositiveAndBelow(u, field_counts.size()))
                            field_counts.getReference(u) += 1;
                    }

            if (o.category != -1 && o.category != c)
                continue;
            if (o.genre != -1 && o.genre != g)
                continue;
            if (!(o.rating == -3 || (o.rating == -2 && e.rating >= 0) || o.rating == e.rating))
                continue;
            if (o.search.isNotEmpty() && !e.name.containsIgnoreCase(o.search))
                continue;
            if (!o.custom_vals.empty() && !matches_custom(e, o.custom_vals))
                continue;

            // Every entry stays listed: later copies of a name are marked, and numbered from
            // the third on so that each keeps a key of its own.
            auto key = e.name;
            if (!taken.insert(key).second)
            {
                key = duplicate_mark + e.name;
                for (int n = 2; !taken.insert(key).second; ++n)
                    key = duplicate_mark + e.name + " (" + juce::String(n) + ")";
            }
            if (!pack_listed)
            {
                pack_descs.push_back("Pack: " + e.get_pack_name());
                pack_listed = true;
            }
            listed.push_back({ std::move(key), &e, pack_descs.size() - 1 });
        }
    }

    std::sort(listed.begin(), listed.end(),
              [](const Listed& a, const Listed& b) { return nep_midi::Natural_Less{}(a.key, b.key); });
    r.ids.ensureStorageAllocated((int) listed.size());
    r.names.ensureStorageAllocated((int) listed.size());
    r.descs.ensureStorageAllocated((int) listed.size());
    for (const auto& item : listed)
    {
        r.ids.add(item.entry->id);
        r.names.add(item.key);
        const auto extra = get_custom_desc(item.entry);
        r.descs.add(extra.isEmpty() ? pack_descs[item.pack] : pack_descs[item.pack] + "; " + extra);
    }
    return r;
}

bool BrowserDB::matches_custom(const Entry& e, const std::map<juce::String, int>& custom_vals) const
{
    for (const auto& field : custom_fields)
    {
        const auto it = custom_vals.find(field.name);
        const int v = it == custom_vals.end() ? 0 : it->second;
        if (v == 0)
            continue;
        bool decided = false;
        for (const auto& p : field.params)
            if (juce::isPositiveAndBelow(p.index, 16) && e.user_set[(size_t) p.index])
            {
                if (e.user_vals[(size_t) p.index] != v - 1)
                    return false;
                decided = true;
                break;
            }
        if (!decided)
            return false;
    }
    return true;
}

BrowserDB::Entry* BrowserDB::get_entry(juce::String pack, juce::String id)
{
    return const_cast<Entry*>(std::as_const(*this).get_entry(pack, id));
}

const BrowserDB::Entry* BrowserDB::get_entry(juce::String pack, juce::String id) const
{
    if (pack == all_packs)
    {
        for (const auto& [name_of_pack, pack_entries] : entries)
            if (auto it = pack_entries.find(id); it != pack_entries.end())
                return &it->second;
        return nullptr;
    }
    const auto p = entries.find(pack);
    if (p == entries.end())
        return nullptr;
    const auto it = p->second.find(id);
    return it == p->second.end() ? nullptr : &it->second;
}

BrowserDB::Entry* BrowserDB::get_entry(int pack_selector, juce::String id)
{
    return const_cast<Entry*>(std::as_const(*this).get_entry(pack_selector, id));
}

const BrowserDB::Entry* BrowserDB::get_entry(int pack_selector, juce::String id) const
{
    if (pack_selector == 0)
        return get_entry(juce::String(all_packs), id);
    if (!juce::isPositiveAndBelow(pack_selector - 1, packs.size()))
        return nullptr;
    return get_entry(packs[pack_selector - 1], id);
}

juce::StringArray BrowserDB::get_packs(bool with_counts) const
{
    if (!with_counts)
        return packs;
    juce::StringArray out;
    for (const auto& p : packs)
    {
        const auto it = entries.find(p);
        const auto n = it == entries.end() || it->second.empty() ? juce::String("N/A")
                                                                 : juce::String((int) it->second.size());
        out.add(p + " (" + n + ")");
    }
    return out;
}

int BrowserDB::get_custom_attribute(CustomAttrib attrib, juce::String id) const
{
    const auto* e = get_entry(0, id);
    if (e == nullptr)
        return -1;
    switch (attrib)
    {
    case custom_category_attrib:
        return e->custom_category;
    case custom_genre_attrib:
        return e->custom_genre;
    case rating_attrib:
        return e->rating;
    }
    return -1;
}

void BrowserDB::set_custom_attribute(CustomAttrib attrib, juce::String id, int value, bool save_now)
{
    if (attrib >= custom_category_attrib && attrib <= rating_attrib)
        for (auto& [pack, pack_entries] : entries)
            for (auto& [key, e] : pack_entries)
                if (e.id == id)
                    (attrib == custom_category_attrib ? e.custom_category
                     : attrib == custom_genre_attrib  ? e.custom_genre
                                                      : e.rating) = value;
    if (save_now)
        write();
}

void BrowserDB::set_category(juce::String id, int value, bool save_now)
{
    set_custom_attribute(custom_category_attrib, id, value, save_now);
}

void BrowserDB::set_genre(juce::String id, int value, bool save_now)
{
    set_custom_attribute(custom_genre_attrib, id, value, save_now);
}

void BrowserDB::set_rating(juce::String id, int value, bool save_now)
{
    set_custom_attribute(rating_attrib, id, value, save_now);
}

int BrowserDB::get_category(juce::String id) const
{
    if (custom_category_flag)
        return get_custom_attribute(custom_category_attrib, id);
    const auto* e = get_entry(0, id);
    return e == nullptr ? -1 : e->category;
}

int BrowserDB::get_genre(juce::String id) const
{
    return get_custom_attribute(custom_genre_attrib, id);
}

int BrowserDB::get_rating(juce::String id) const
{
    return get_custom_attribute(rating_attrib, id);
}

void BrowserDB::add_custom_field(juce::String field_name, int count, int number,
                                 juce::Array<CustomParam> params, juce::String desc)
{
    CustomField f;
    f.name = std::move(field_name);
    f.vals.add(all_packs);
    for (int k = 1; k <= count; ++k)
        f.vals.add("User " + juce::String(k));
    f.number = number;
    f.desc = std::move(desc);
    f.params = std::move(params);
    custom_fields.add(std::move(f));
}

void BrowserDB::update_custom_field(int i, CustomField field)
{
    if (i < 0)
        return;
    if (i < custom_fields.size())
        custom_fields.set(i, std::move(field));
    else
        custom_fields.add(std::move(field));
}

void BrowserDB::set_custom_field_vals(int i, juce::StringArray vals)
{
    if (juce::isPositiveAndBelow(i, custom_fields.size()))
    {
        custom_fields.getReference(i).vals = std::move(vals);
        return;
    }
    CustomField f;
    f.vals = std::move(vals);
    update_custom_field(i, std::move(f));
}

void BrowserDB::set_sources(juce::StringArray new_sources, juce::String current)
{
    sources = std::move(new_sources);
    current_source = current.isNotEmpty() ? current : sources[0];
}
} // namespace nep_audio_app
