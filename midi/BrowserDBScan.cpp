/*
 * Fills the patch database from the files of the chosen folders and opens single entries again
 * later. scan copies the settings into a job, run_scan reads the files and gathers entries in
 * `pending`, and finish_scan moves that result into the live maps or drops it when cancelled.
 * Until then the old entries stay in place. scan_lock guards `pending`, while worker_lock guards
 * the flag that tells whether the work still runs. The load methods go back to the file named by
 * an entry, using its offset to pick the patch.
 */
#include "midi/BrowserDB.h"

#include "app/AudioApp_Base.h"
#include "midi/FileIO.h"

namespace nep_audio_app
{
namespace
{
// Letter case is ignored. An empty pattern list matches nothing, so without extra patterns
// run_scan does not call scan_fn.
bool matches_any(const juce::String& file_name, const juce::StringArray& patterns)
{
    for (const auto& p : patterns)
        if (file_name.matchesWildcard(p, true))
            return true;
    return false;
}

// One open, one size query, one read.
bool read_bytes(const juce::File& file, juce::MemoryBlock& bytes)
{
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return false;
    const auto size = in.getTotalLength();
    if (size < 0 || size > nep_midi::FileIO::max_read_bytes)
        return false;
    bytes.setSize((size_t) size);
    // A short read counts as failure, so a partly filled block is not passed on to the reader.
    return in.read(bytes.getData(), (int) size) == (int) size;
}
} // namespace

juce::StringArray BrowserDB::scan_patterns() const
{
    juce::StringArray patterns{ "*.xml", "*.syx" };
    // Empty tokens are dropped: "*.a;;*.b" adds two patterns to the two fixed ones.
    patterns.addTokens(extra_scan_pattern, ";", "");
    patterns.removeEmptyStrings();
    return patterns;
}

void BrowserDB::scan(std::function<void(bool)> done)
{
    // Tests and sets the flag in one step, so two calls cannot both start a scan; the later one
    // gets done(false) at once. finish_scan clears the flag.
    if (scanning.exchange(true))
    {
        if (done)
            done(false);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(scan_lock);
        // Must exist before the work starts, since run_scan writes into it.
        pending = std::make_unique<ScanResult>();
    }
    // The work reads copies: the settings may change on the message thread meanwhile.
    auto job = std::make_shared<ScanJob>();
    job->folders = paths;
    job->patterns = scan_patterns();
    // The extra patterns alone: only files that match these are offered to scan_fn, while
    // `patterns` decides which files are listed at all.
    job->own_patterns.addTokens(extra_scan_pattern, ";", "");
    job->own_patterns.removeEmptyStrings();
    job->context = read_context;
    job->scan_fn = scan_fn;
    {
        std::lock_guard<std::mutex> hold(worker_lock);
        // Set before the job is handed over, so the work counts as active even while it has yet to
        // begin.
        worker_active = true;
    }
    // The closing callback may come after this object is gone, so it asks the token before it
    // touches a member. The work itself does not ask: the object has to live until worker_active
    // is false again.
    std::weak_ptr<bool> token = alive;
    nep_app::Dialogs::get().run_with_progress(
        scan_title,
        [this, job](nep_app::Dialogs::Progress& progress) {
            run_scan(*job, progress);
            // Notified with the lock held, so a waiter cannot go on, and perhaps destroy this
            // object, before notify_all has returned.
            std::lock_guard<std::mutex> hold(worker_lock);
            worker_active = false;
            worker_idle.notify_all();
        },
        [this, token, done](bool cancelled) {
            if (!token.expired())
                finish_scan(cancelled, done);
        });
}

void BrowserDB::run_scan(const ScanJob& job, nep_app::Dialogs::Progress& progress)
{
    const auto& patterns = job.patterns;
    const auto& own_patterns = job.own_patterns;
    const auto& scan_fn = job.scan_fn;
    const auto& folders = job.folders;

    // All folders are listed before the first file is read, because the progress needs the total.
    std::vector<juce::Array<juce::File>> lists;
    int total = 0;
    for (const auto& folder : folders)
    {
        juce::Array<juce::File> files;
        // A path that is not absolute gives an empty list, but the list is still added: its
        // position is the folder's index, which the entries and counts use.
        const juce::File dir(juce::File::isAbsolutePath(folder) ? folder : juce::String());
        if (dir != juce::File())
            for (const auto& f : dir.findChildFiles(juce::File::findFiles, false, "*"))
                if (matches_any(f.getFileName(), patterns))
                    files.add(f);
        // A fixed order decides which of two equal patches is kept and which of two equal names
        // gets a number.
        files.sort();
        total += files.size();
        lists.push_back(std::move(files));
    }

    int done_files = 0;
    juce::MemoryBlock bytes;
    for (int i = 0; i < (int) lists.size(); ++i)
    {
        int count = 0;
        for (const auto& file : lists[(size_t) i])
        {
            // Leaves `pending` half filled; finish_scan discards it when the scan was cancelled.
            if (progress.should_exit() || abandon)
                return;
            // Counts the files before this one: four files show 0, 0.25, 0.5 and 0.75, and the
            // last line of the method sets 1.
            progress.set_progress(total > 0 ? (double) done_files++ / total : 1.0);

            if (scan_fn && matches_any(file.getFileName(), own_patterns))
            {
                // Called without scan_lock, because store_entry takes that lock and a std::mutex
                // cannot be locked twice by one thread. A file it does not handle goes on to the
                // normal reader.
                const auto [handled, stored] = scan_fn(file, scratch, i);
                if (handled)
                {
                    count += stored;
                    continue;
                }
            }

            bytes.reset();
            // An unreadable file gets a default result, whose status is rejected, so it is named
            // in the message at the end.
            const auto result = read_bytes(file, bytes)
                                    ? browser_db::read_patch_file(file, bytes, job.context)
                                    : browser_db::ReadResult{};
            // Taken only after the slow reading and decoding, and released before the next file.
            std::lock_guard<std::mutex> hold(scan_lock);
            if (result.status == browser_db::ReadResult::Status::rejected)
                pending->rejected.add(file.getFileName());
            for (const auto& p : result.patches)
                if (store_into(pending->entries, pending->packs, &pending->names,
                               make_entry(i, file, p.name, p.offset, p.id, p.category, p.genre)))
                    ++count;
        }
        std::lock_guard<std::mutex> hold(scan_lock);
        // One count per folder, in folder order and 0 for an empty one. Patches refused as
        // duplicates are not included.
        pending->counts.add(count);
    }
    progress.set_progress(1.0);
}

void BrowserDB::finish_scan(bool cancelled, const std::function<void(bool)>& done)
{
    std::unique_ptr<ScanResult> result;
    {
        std::lock_guard<std::mutex> hold(scan_lock);
        // With `pending` taken out, store_entry writes to the live maps from here on.
        result = std::move(pending);
    }

    if (!cancelled && result != nullptr)
    {
        struct Kept
        {
            int category, genre, rating;
        };
        // The user's category, genre and rating are collected by patch id before the old entries
        // are replaced, so they survive a file that was renamed or moved to another folder.
        std::map<juce::String, Kept, CodePointLess> kept;
        for (const auto& [pack, pack_entries] : entries)
            for (const auto& [id, e] : pack_entries)
                kept[id] = { e.custom_category, e.custom_genre, e.rating };

        entries = std::move(result->entries);
        packs = std::move(result->packs);
        counts = std::move(result->counts);

        if (!result->rejected.isEmpty())
            nep_app::Dialogs::get().show_message(nep_app::Dialogs::Icon::info, scan_title,
                                                 juce::String(scan_rejected_text) + "\n" +
                                                     result->rejected.joinIntoString(", "));

        for (auto& [pack, pack_entries] : entries)
            for (auto& [id, e] : pack_entries)
                if (auto k = kept.find(id); k != kept.end())
                {
                    e.custom_category = k->second.category;
                    e.custom_genre = k->second.genre;
                    e.rating = k->second.rating;
                }
        // Saved only after the user's values are back in the entries.
        save();
    }

    // Cleared before the callback, so that `done` may start the next scan.
    scanning = false;
    if (done)
        done(!cancelled);
}

// An offset of -1 means a file of its own, type 0. The first patch of a bank has offset 0 and is
// already type 1.
BrowserDB::Entry BrowserDB::make_entry(int index, const juce::File& file, const juce::String& entry_name,
                                       int offset, const juce::String& id, int category, int genre)
{
    Entry e;
    e.index = index;
    e.type = offset != -1 ? 1 : 0;
    e.offset = offset != -1 ? offset : -1;
    e.id = id;
    e.path = file.getFullPathName();
    e.name = entry_name;
    e.category = category < 0 ? -1 : category;
    e.genre = genre < 0 ? -1 : genre;
    return e;
}

// Within one pack an id is stored once, and the first entry wins. Without a name index the names
// in use are collected from the pack on each call; a scan passes its index to avoid that.
bool BrowserDB::store_into(EntryMap& map, juce::StringArray& pack_list, NameIndex* names, Entry e)
{
    const auto pack = e.get_pack_name();
    pack_list.addIfNotAlreadyThere(pack);
    auto& pack_entries = map[pack];
    if (pack_entries.count(e.id) != 0)
        return false;

    std::set<juce::String, CodePointLess> local;
    auto* taken = names != nullptr ? &(*names)[pack] : &local;
    if (names == nullptr)
        for (const auto& [id, other] : pack_entries)
            local.insert(other.name);

    auto candidate = e.name;
    // Three patches named "Bass" become "Bass", "Bass(1)" and "Bass(2)".
    for (int k = 1; taken->count(candidate) != 0; ++k)
        candidate = e.name + "(" + juce::String(k) + ")";
    e.name = candidate;
    taken->insert(candidate);

    add_user_attribs(e, scratch);
    // Copied first, because e is moved from in the next call.
    const auto id = e.id;
    pack_entries.emplace(id, std::move(e));
    return true;
}

bool BrowserDB::store_entry(nep_app::Preset_Interface* patch, int index, juce::File file,
                            juce::String entry_name, int offset, juce::String id)
{
    // The patch cannot tell its category and genre yet: the edition's entries carry none.
    juce::ignoreUnused(patch);
    auto e = make_entry(index, file, entry_name, offset, id, -1, -1);
    // The lock covers the choice of target as well as the store, so finish_scan cannot take
    // `pending` away in between.
    std::lock_guard<std::mutex> hold(scan_lock);
    if (pending != nullptr)
        return store_into(pending->entries, pending->packs, &pending->names, std::move(e));
    return store_into(entries, packs, nullptr, std::move(e));
}

// For XML the offset is a child index and is compared with the patches read anew; for SysEx it is
// a byte position where one record is cut out.
std::optional<browser_db::ScannedPatch> BrowserDB::read_entry(const Entry& entry) const
{
    const juce::File file(entry.path);
    auto alert = [&file] {
        nep_app::Dialogs::get().show_message(nep_app::Dialogs::Icon::info, cannot_open_title,
                                             file.getFullPathName());
    };

    juce::MemoryBlock bytes;
    if (!browser_db::is_sysex_name(file.getFileName()))
    {
        if (!read_bytes(file, bytes))
        {
            alert();
            return {};
        }
        const auto result = browser_db::read_patch_file(file, bytes, read_context);
        for (const auto& p : result.patches)
            if (p.offset == entry.offset)
                return p;
        if (entry.offset != -1)
            alert();
        return {};
    }

    const auto& layout = read_context.layout;
    const int R = layout.record_size();
    // A bank entry at offset 300 with R = 100 needs a file of at least 400 bytes.
    if (entry.offset < -1 || !read_bytes(file, bytes) ||
        (entry.offset >= 0 && (juce::int64) bytes.getSize() < (juce::int64) R + entry.offset))
    {
        alert();
        return {};
    }
    if (entry.offset == -1 && (juce::int64) bytes.getSize() != R)
        return {};

    // One record, read as a single-patch file.
    juce::MemoryBlock record(static_cast<const char*>(bytes.getData()) + juce::jmax(0, entry.offset),
                             (size_t) R);
    auto one = browser_db::read_patch_file(file, record, read_context);
    if (one.patches.size() != 1)
        return {};
    return one.patches.front();
}

bool BrowserDB::load_entry(const Entry* entry, bool apply, juce::String& loaded_name) const
{
    // Cleared first, so a failed load leaves the name empty.
    loaded_name = {};
    if (entry == nullptr || !juce::File::isAbsolutePath(entry->path))
        return false;
    const juce::File file(entry->path);
    if (!file.existsAsFile())
        return false;

    if (load_fn && load_fn(entry, scratch, entry->offset))
    {
        if (apply)
            loaded_name = entry->name;
        return true;
    }

    const auto patch = read_entry(*entry);
    if (!patch.has_value())
        return false;
    // XML patches report their name even without `apply`. A SysEx patch does not, so success has
    // to be told by the return value, not by the name.
    if (apply || !browser_db::is_sysex_name(file.getFileName()))
        loaded_name = patch->name;
    return true;
}

juce::String BrowserDB::load_file(const Entry* entry, bool apply) const
{
    juce::String loaded;
    load_entry(entry, apply, loaded);
    return loaded;
}

nep_app::Preset_Interface* BrowserDB::load_random_preset() const
{
    if (packs.isEmpty())
        return nullptr;
    auto& random = juce::Random::getSystemRandom();
    // Draws the pack first and then a patch in it: with packs of 10 and 90 patches, each patch of
    // the small one has a chance of 1 in 20, each of the large one 1 in 180.
    const auto it = entries.find(packs[random.nextInt(packs.size())]);
    if (it == entries.end() || it->second.empty())
        return nullptr;
    auto e = it->second.begin();
    std::advance(e, random.nextInt((int) it->second.size()));
    juce::String loaded;
    return load_entry(&e->second, false, loaded) ? scratch : nullptr;
}
} // namespace nep_audio_app
