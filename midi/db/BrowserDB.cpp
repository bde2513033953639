/*
 * Keeps an index of entries grouped by pack, plus a list of paths with an entry count for each,
 * and carries both across runs. The paths go into an application setting as XML text, the entries
 * into an XML file under the storage root. save rewrites both in full, and changing the path list
 * calls it at once; load reads them back in the same order. The custom flags decide which category
 * and genre fields the two exchange with the file, so they have to be set before load.
 */
#include "midi/db/BrowserDB.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "midi/files/FileIO.h"
#include "midi/files/XmlInput.h"

namespace nep_audio_app
{
namespace
{
const juce::StringArray default_categories{ "None", "Arp",      "Bass",   "Bell",   "Classic", "Drum",
                                            "Keys", "Lead",     "Pad",    "Poly",   "SFX",     "String",
                                            "User", "Voc/Tune", "User 1", "User 2", "User 3",  "User 4" };
const juce::StringArray default_genres{ "None",       "Classic", "Dubstep",  "D&B/Breaks", "House",
                                        "Industrial", "Jazz",    "R&B/HHop", "Rock/Pop",   "Trance",
                                        "Techno",     "User 1",  "User 2",   "User 3",     "User 4" };

// Shared by save and load so that the attribute names agree; 3 gives "user_3".
juce::String user_attr(int k)
{
    return "user_" + juce::String(k);
}
} // namespace

// index_file_name is built from the member name because db_name has already been moved from, so
// name must stay declared before it.
BrowserDB::BrowserDB(nep_app::AudioApp_Interface& app, nep_app::Preset_Interface* scratch_patch, juce::String db_name,
                     juce::String key_base)
    : application(app), name(std::move(db_name)), categories(default_categories), genres(default_genres),
      index_file_name(name + ".xml"), paths_key(key_base + "_paths"), scratch(scratch_patch),
      alive(std::make_shared<bool>(true))
{
}

BrowserDB::~BrowserDB()
{
    // Set before waiting, so that a worker testing the flag can stop early. The wait then keeps
    // the members alive until worker_active is false.
    abandon = true;
    std::unique_lock<std::mutex> hold(worker_lock);
    worker_idle.wait(hold, [this] { return !worker_active; });
}

// Changes only the flags; entries already loaded are not moved between the plain and custom
// fields.
void BrowserDB::set_custom(bool categories_flag, bool genres_flag)
{
    custom_category_flag = categories_flag;
    custom_genre_flag = genres_flag;
}

void BrowserDB::add_path(juce::String path)
{
    // paths and counts are parallel lists: position i in one belongs to position i in the other,
    // so they grow and shrink together.
    paths.add(path);
    counts.add(0);
    save();
}

void BrowserDB::remove_path(int i)
{
    // An index out of range removes nothing, though the save below still runs.
    if (juce::isPositiveAndBelow(i, paths.size()))
    {
        paths.remove(i);
        counts.remove(i);
    }
    save();
}

juce::String BrowserDB::get_db_file() const
{
    return juce::File(application.get_storage_root()).getChildFile(index_file_name).getFullPathName();
}

void BrowserDB::set_scan_fn(ScanFn fn, juce::String pattern)
{
    scan_fn = std::move(fn);
    extra_scan_pattern = std::move(pattern);
}

void BrowserDB::set_append_rhm_fn(AppendRhmFn fn, RhmCallbackFn callback)
{
    append_rhm_fn = std::move(fn);
    append_rhm_callback = std::move(callback);
}

void BrowserDB::save() const
{
    // The same tag is used twice, as root and as its child, because load searches the children of
    // the root for it and not the root itself.
    juce::XmlElement paths_doc(paths_tag);
    auto* inner = paths_doc.createNewChildElement(paths_tag);
    for (int i = 0; i < paths.size(); ++i)
    {
        // The first path becomes "path_0" and its count "path_0_entries".
        inner->setAttribute("path_" + juce::String(i), paths[i]);
        inner->setAttribute("path_" + juce::String(i) + "_entries", counts[i]);
    }
    // Without an application state the paths are not stored, but the index file is still written.
    if (auto* state = application.get_app_state())
        state->set_setting(paths_key, paths_doc.toString(), true);

    juce::XmlElement index(index_root_tag);
    auto* list = index.createNewChildElement(index_list_tag);
    // Built from the last entry backwards: prepending keeps each insertion constant-time.
    for (auto p = entries.rbegin(); p != entries.rend(); ++p)
        for (auto it = p->second.rbegin(); it != p->second.rend(); ++it)
        {
            // The pack is not written: load works it out again from the entry with get_pack_name.
            const auto& id = it->first;
            const auto& e = it->second;
            auto* x = new juce::XmlElement(index_entry_tag);
            list->prependChildElement(x);
            x->setAttribute("type", e.type);
            x->setAttribute("id", id);
            x->setAttribute("index", e.index);
            x->setAttribute("path", e.path);
            x->setAttribute("name", e.name);
            // One "cat" attribute serves both fields. With the flag on, category 3 and
            // custom_category 7 write 7; if custom_category is -1, the plain 3 is written instead.
            const bool user_cat = custom_category_flag && e.custom_category != -1;
            if (e.category != -1 || user_cat)
                x->setAttribute("cat", user_cat ? e.custom_category : e.category);
            const bool user_genre = custom_genre_flag && e.custom_genre != -1;
            if (e.genre != -1 || user_genre)
                x->setAttribute("genre", user_genre ? e.custom_genre : e.genre);
            // -1 stands for no rating. The attribute is then left out, and load gets -1 back as
            // its default.
            if (e.rating != -1)
                x->setAttribute("rating", e.rating);
            if (e.type != 0)
                x->setAttribute("offset", e.offset);
            // Only values marked in user_set are written, so a stored 0 stays distinct from a
            // value that was never set.
            for (int k = 0; k < 16; ++k)
                if (e.user_set[(size_t) k])
                    x->setAttribute(user_attr(k), e.user_vals[(size_t) k]);
        }

    // A failed write leaves the old file in place; the next save tries again. A full disk is
    // told: nothing else would say why the database forgets.
    const auto text = index.toString().toStdString();
    const juce::File file(get_db_file());
    if (const auto result = nep_midi::FileIO::write_file_safely(file, text.data(), text.size());
        result == nep_midi::FileIO::WriteResult::disk_full)
        nep_midi::FileIO::show_write_failure(result, file, "the patch database");
}

void BrowserDB::load()
{
    // Paths are appended to the lists without clearing them, so load expects to run once, on an
    // empty database.
    if (auto* state = application.get_app_state())
        if (auto doc = nep_midi::xml_input::parse_root(state->get_setting(paths_key).toString()))
            for (auto* inner : doc->getChildIterator())
            {
                if (!browser_db::has_tag(*inner, paths_tag))
                    continue;
                // The attribute count is a sufficient upper bound, since each path writes two: two
                // paths give four attributes, and indices 2 and 3 simply find nothing. A gap in
                // the numbering is skipped.
                for (int i = 0; i < inner->getNumAttributes(); ++i)
                {
                    const auto key = "path_" + juce::String(i);
                    if (inner->hasAttribute(key))
                    {
                        paths.add(inner->getStringAttribute(key));
                        counts.add(inner->getIntAttribute(key + "_entries", 0));
                    }
                }
                break;
            }

    const juce::File file(get_db_file());
    // A missing index is no error: the paths read above stay and the entries remain empty.
    if (!file.existsAsFile())
        return;
    auto root = nep_midi::xml_input::parse_root(file);
    // An index that cannot be read is kept aside: the database starts empty, and its next save
    // cannot overwrite the copy.
    if (root == nullptr)
        nep_midi::FileIO::keep_aside_if_unreadable(file,
                                                   [this](const juce::String& line) { application.log_msg(line); });
    if (root == nullptr || !browser_db::has_tag(*root, index_root_tag) ||
        root->getFirstChildElement() == nullptr)
        return;

    for (auto* x : root->getFirstChildElement()->getChildIterator())
    {
        Entry e;
        const int type = x->getIntAttribute("type", 0);
        const int offset = x->getIntAttribute("offset", 0);
        // Any nonzero type becomes 1 unless the offset is -1. Type 5 with offset 128 loads as type
        // 1, offset 128; type 5 with offset -1 loads as type 0, whose offset is always -1.
        e.type = type != 0 && offset != -1 ? 1 : 0;
        e.offset = e.type == 1 ? offset : -1;
        e.index = x->getIntAttribute("index", 0);
        e.id = x->getStringAttribute("id");
        e.path = x->getStringAttribute("path");
        e.name = x->getStringAttribute("name");
        const int cat = x->getIntAttribute("cat", -1);
        const int genre = x->getIntAttribute("genre", -1);
        (custom_category_flag ? e.custom_category : e.category) = cat;
        (custom_category_flag ? e.category : e.custom_category) = 0;
        (custom_genre_flag ? e.custom_genre : e.genre) = genre;
        (custom_genre_flag ? e.genre : e.custom_genre) = 0;
        e.rating = x->getIntAttribute("rating", -1);
        for (int k = 0; k < 16; ++k)
        {
            // Presence is recorded apart from the value, because the default 0 below could also be
            // a stored value.
            e.user_set[(size_t) k] = x->hasAttribute(user_attr(k));
            e.user_vals[(size_t) k] = x->getIntAttribute(user_attr(k), 0);
        }
        // Taken after the fields are filled and before the entry is moved away.
        const auto pack = e.get_pack_name();
        packs.addIfNotAlreadyThere(pack);
        // The key is copied from e.id before the move assignment empties e. If an id occurs twice
        // in one pack, the later element replaces the earlier one.
        entries[pack][e.id] = std::move(e);
    }
}
} // namespace nep_audio_app
