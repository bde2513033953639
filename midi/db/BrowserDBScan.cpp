/*
 * Scans the patch folders into a fresh set of entries and loads single entries back from their
 * files. A scan copies the settings and makes its patches up front, then a worker lists the files,
 * lets a pool decode them and stores the results in file order in `pending`. Back on the message
 * thread the result replaces the live entries, with custom categories, genres and ratings carried
 * over by patch id. `scan_lock` guards `pending`, and `scanning` admits one scan at a time.
 * Loading reads the entry's file again and finds the patch by the offset the scan recorded.
 */
#include "midi/db/BrowserDB.h"

#include "app/AudioApp_Interface.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/files/FileIO.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "midi/sysex/SysexProcessor.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

namespace nep_audio_app
{
namespace
{
// Letter case is ignored; an empty pattern list matches nothing.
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
    // Checked before the buffer is sized, so an oversized file costs no memory.
    if (size < 0 || size > nep_midi::FileIO::max_read_bytes)
        return false;
    bytes.setSize((size_t) size);
    // A short read, as when the file shrinks after the size query, counts as a failure and not as
    // a shorter file.
    return in.read(bytes.getData(), (int) size) == (int) size;
}

/** The files of one scan, decoded by a pool of threads made once for the scan while one
    thread (the storer) takes the results in file order. A decoding thread claims the next file
    not yet claimed; the storer, when the file it needs next is not ready, decodes a file itself
    or waits. No round ends for all at once: a slow file holds up only the storing of what
    follows it. */
class Decoding
{
public:
    /** `decode(k, r)` decodes file `k` with reader `r` (0: the storer's, 1 up: one per thread). */
    Decoding(size_t files, size_t threads, std::function<void(size_t, size_t)> decode_file)
        : total(files), ready(new std::atomic<bool>[files]), decode(std::move(decode_file))
    {
        // The flags must be set before the first thread starts: before C++20 a default-made atomic
        // holds no defined value.
        for (size_t k = 0; k < total; ++k)
            ready[k] = false;
        // Thread r works with reader r, leaving 0 to the storer. With no threads the storer
        // decodes everything itself inside wait_for.
        for (size_t r = 1; r <= threads && total > 0; ++r)
            workers.emplace_back([this, r] { work(r); });
    }

    ~Decoding()
    {
        // Each thread finishes the file it is on and then leaves. The join matters because
        // `decode` refers to objects of the caller that must outlive the threads.
        stop = true;
        for (auto& t : workers)
            t.join();
    }

    /** On the storer: returns once file `k` is decoded; false when the scan is to end. */
    bool wait_for(size_t k, const std::function<bool()>& should_stop)
    {
        while (!ready[k])
        {
            if (should_stop())
                return false;
            // While another thread is still busy with file 4 and file 9 is the next unclaimed, the
            // storer decodes 9 and then looks at 4 again. Once `next` has passed the end there is
            // nothing left to claim and it waits.
            if (const auto j = next++; j < total)
            {
                finish(j, 0);
                continue;
            }
            std::unique_lock<std::mutex> hold(lock);
            // Set before the predicate reads ready[k], while finish sets ready[k] before it reads
            // waiting_for. At least one side therefore sees the other, and the wake-up is not lost
            // between them.
            waiting_for = k;
            // Woken by the thread that finishes file `k`; the time-out only lets a cancel
            // reach this thread.
            woken.wait_for(hold, std::chrono::milliseconds(50), [this, k] { return ready[k].load(); });
            waiting_for = none;
        }
        return true;
    }

private:
    static constexpr size_t none = ~(size_t) 0;

    void work(size_t reader)
    {
        // The atomic increment hands each index to one thread. A file claimed just as `stop` is
        // set never becomes ready, which harms nobody because the destructor sets it when the
        // storer is done waiting.
        for (size_t k = next++; k < total && !stop; k = next++)
            finish(k, reader);
    }

    void finish(size_t k, size_t reader)
    {
        decode(k, reader);
        // Must follow decode: this store also publishes the result, which the storer reads without
        // a lock once it sees true.
        ready[k] = true;
        if (waiting_for == k)
        {
            // Taking the lock keeps the notification from falling between the storer's check of
            // the predicate and its going to sleep.
            std::lock_guard<std::mutex> hold(lock);
            woken.notify_all();
        }
    }

    const size_t total;
    std::unique_ptr<std::atomic<bool>[]> ready; // per file: its result may be stored
    std::function<void(size_t, size_t)> decode;
    std::atomic<size_t> next{ 0 };           // the first file no thread has claimed
    std::atomic<size_t> waiting_for{ none }; // the file the storer waits for
    std::atomic<bool> stop{ false };
    std::mutex lock;
    std::condition_variable woken;
    std::vector<std::thread> workers; // last: started once the rest is made
};
} // namespace

juce::StringArray BrowserDB::scan_patterns() const
{
    juce::StringArray patterns{ "*.xml", "*.syx" };
    // The extra patterns are separated by semicolons, and empty pieces are dropped: "*.abc;;*.bin"
    // adds two patterns.
    patterns.addTokens(extra_scan_pattern, ";", "");
    patterns.removeEmptyStrings();
    return patterns;
}

BrowserDB::ScanJob::ScanJob() = default;
BrowserDB::ScanJob::~ScanJob() = default;

// Gives a patch the scan can overwrite freely, from the factory if there is one, otherwise
// modelled on the scratch patch. Null when neither is possible; the scan then has fewer readers or
// none.
std::unique_ptr<nep_midi::Preset> BrowserDB::make_scan_patch() const
{
    auto* model = dynamic_cast<nep_midi::Preset*>(scratch);
    std::unique_ptr<nep_midi::Preset> patch;
    if (patch_factory)
        patch = patch_factory();
    else if (model != nullptr && model->get_midi_processor() != nullptr)
    {
        patch = std::make_unique<nep_midi::Preset>(
            model->get_midi_processor(), -1, model->get_name(false, true), model->get_sysex_buf().label);
        patch->get_sysex_buf() = model->get_sysex_buf();
    }
    // Patch_Reader takes its root names and bank size from the owner, so a patch without one would
    // match no XML file.
    if (patch != nullptr && patch->get_owner() == nullptr && model != nullptr)
        patch->set_owner(model->get_owner());
    return patch;
}

void BrowserDB::scan(std::function<void(bool)> done)
{
    // Test and set in one step, so of two calls at once a single one goes on. The other is told
    // false right away and leaves the running scan alone.
    if (scanning.exchange(true))
    {
        if (done)
            done(false);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(scan_lock);
        pending = std::make_unique<ScanResult>();
    }
    // The work reads copies: the settings may change on the message thread meanwhile.
    auto job = std::make_shared<ScanJob>();
    job->folders = paths;
    job->patterns = scan_patterns();
    job->own_patterns.addTokens(extra_scan_pattern, ";", "");
    job->own_patterns.removeEmptyStrings();
    job->scan_fn = scan_fn;
    // One patch for the scan's own thread and one for each decoding thread: one per further
    // core, up to seven (conversions run side by side).
    const int threads = 1 + juce::jlimit(0, 7, juce::SystemStats::getNumCpus() - 1);
    for (int k = 0; k < threads; ++k)
        if (auto patch = make_scan_patch())
            job->patches.push_back(std::move(patch));
        else
            break;
    {
        // Set before the work is handed over, so a thread waiting for the worker to be idle does
        // not overlook one that has yet to start.
        std::lock_guard<std::mutex> hold(worker_lock);
        worker_active = true;
    }
    std::weak_ptr<bool> token = alive;
    nep_app::Prompts::get().run_with_progress(
        scan_title,
        [this, job](nep_app::Prompts::Progress& progress) {
            run_scan(*job, progress);
            // Notifying under the lock means a waiting thread goes on only after this block is
            // done with the members.
            std::lock_guard<std::mutex> hold(worker_lock);
            worker_active = false;
            worker_idle.notify_all();
        },
        [this, token, done, job](bool cancelled) {
            // The scan's patches go on the message thread, where they were made.
            job->patches.clear();
            // The object may be gone by the time this runs, and then neither finish_scan nor
            // `done` is called. The token is tested before any member is touched.
            if (!token.expired())
                finish_scan(cancelled, done);
        });
}

// Runs on the worker. An early return leaves `pending` partly filled and without counts;
// finish_scan throws it away when the scan was cancelled.
void BrowserDB::run_scan(const ScanJob& job, nep_app::Prompts::Progress& progress)
{
    struct Work
    {
        int folder = 0;
        juce::File file;
        bool own = false; // offered to the scan function first
        browser_db::ReadResult result;
    };

    std::vector<Work> work;
    for (int i = 0; i < job.folders.size(); ++i)
    {
        juce::Array<juce::File> files;
        const auto& folder = job.folders[i];
        // A relative or empty path becomes an empty File and is passed over. Its index stays in
        // use, so the folder still gets a count, of 0.
        const juce::File dir(juce::File::isAbsolutePath(folder) ? folder : juce::String());
        if (dir != juce::File())
            for (const auto& f : dir.findChildFiles(juce::File::findFiles, false, "*"))
                if (matches_any(f.getFileName(), job.patterns))
                    files.add(f);
        // Sorted because the first copy of a patch is the one kept and later equal names get
        // numbers; directory order could change both from scan to scan.
        files.sort();
        for (const auto& f : files)
            work.push_back({ i, f, job.scan_fn && matches_any(f.getFileName(), job.own_patterns), {} });
    }

    // Reader 0 is this thread's; each decoding thread has one of its own.
    std::vector<browser_db::Patch_Reader> readers;
    for (const auto& patch : job.patches)
        readers.emplace_back(*patch);
    // This is also reader 0's patch. Both are used on the storing thread alone, so the scan
    // function and the reader take turns without a lock.
    auto* hook_patch = job.patches.empty() ? nullptr : job.patches.front().get();

    std::vector<int> folder_counts((size_t) job.folders.size(), 0);
    const size_t total = work.size();
    // A call writes work[k].result and uses readers[r]. Each k is claimed once and each r belongs
    // to one thread, so no lock is needed, provided neither vector is resized while the pool runs.
    const auto decode = [&](size_t k, size_t r) {
        auto& item = work[k];
        auto& reader = readers[r];
        // The scan function's files are read on this thread, in file order.
        if (item.own || abandon)
            return;
        const bool sysex = browser_db::is_sysex_name(item.file.getFileName());
        if (sysex && !reader.reads_sysex())
            return; // rejected unread
        juce::MemoryBlock bytes;
        if (read_bytes(item.file, bytes))
            item.result = sysex ? reader.read_sysex(bytes) : reader.read_xml(bytes);
    };
    const auto should_stop = [&] { return progress.should_exit() || abandon; };
    // Declared after `work`, `readers` and `decode`, so on an early return it is destroyed first
    // and its threads are joined while those still exist.
    std::unique_ptr<Decoding> decoding;
    if (!readers.empty())
        decoding = std::make_unique<Decoding>(total, readers.size() - 1, decode);

    // Storing, in file order: which copy of a patch is kept and how names are numbered do not
    // depend on the threads.
    for (size_t k = 0; k < total; ++k)
    {
        if (should_stop() || (decoding != nullptr && !decoding->wait_for(k, should_stop)))
            return;
        progress.set_progress((double) k / (double) total);
        auto& item = work[k];
        auto& count = folder_counts[(size_t) item.folder];
        if (item.own)
        {
            // Called without scan_lock held: store_entry takes that lock, and a scan function
            // storing through it would otherwise block itself.
            const auto [handled, stored] = job.scan_fn(item.file, hook_patch, item.folder);
            if (handled)
            {
                count += stored;
                continue;
            }
            juce::MemoryBlock bytes;
            // A file the scan function declines is read here like any other. If it cannot be read,
            // its result stays rejected.
            if (!readers.empty() && read_bytes(item.file, bytes))
                item.result = readers.front().read(item.file, bytes);
        }

        std::lock_guard<std::mutex> hold(scan_lock);
        // A skipped file passes silently; names are collected for rejected ones.
        if (item.result.status == browser_db::ReadResult::Status::rejected)
            pending->rejected.add(item.file.getFileName());
        for (const auto& p : item.result.patches)
            if (store_into(pending->entries, pending->packs, &pending->names,
                           make_entry(item.folder, item.file, p.name, p.offset, p.id, p.category, p.genre)))
                ++count;
        // Frees the patches as soon as they are stored, so memory holds results only for files
        // decoded ahead.
        item.result = {};
    }
    decoding.reset();

    std::lock_guard<std::mutex> hold(scan_lock);
    for (int c : folder_counts)
        pending->counts.add(c);
    progress.set_progress(1.0);
}

void BrowserDB::finish_scan(bool cancelled, const std::function<void(bool)>& done)
{
    std::unique_ptr<ScanResult> result;
    {
        std::lock_guard<std::mutex> hold(scan_lock);
        // With `pending` taken, store_entry writes to the live entries again.
        result = std::move(pending);
    }

    if (!cancelled && result != nullptr)
    {
        struct Kept
        {
            int category, genre, rating;
        };
        // Keyed by id alone, so a patch whose file moved to another pack keeps its rating. If two
        // packs hold the same id, the values of the one visited last go to both.
        std::map<juce::String, Kept, CodePointLess> kept;
        for (const auto& [pack, pack_entries] : entries)
            for (const auto& [id, e] : pack_entries)
                kept[id] = { e.custom_category, e.custom_genre, e.rating };

        entries = std::move(result->entries);
        packs = std::move(result->packs);
        counts = std::move(result->counts);

        if (!result->rejected.isEmpty())
            nep_app::Prompts::get().show_message(nep_app::Prompts::Icon::warning, scan_title,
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
        save();
    }

    // Cleared before the callback, so that `done` may start another scan. After a cancel the
    // earlier entries are still in place.
    scanning = false;
    if (done)
        done(!cancelled);
}

BrowserDB::Entry BrowserDB::make_entry(int index, const juce::File& file, const juce::String& entry_name,
                                       int offset, const juce::String& id, int category, int genre)
{
    Entry e;
    e.index = index;
    // Offset -1 means the file holds one patch and gives type 0. The first patch of a bank has
    // offset 0 and so gets type 1.
    e.type = offset != -1 ? 1 : 0;
    e.offset = offset != -1 ? offset : -1;
    e.id = id;
    e.path = file.getFullPathName();
    e.name = entry_name;
    e.category = category < 0 ? -1 : category;
    e.genre = genre < 0 ? -1 : genre;
    return e;
}

// Adds the entry unless its pack already has the id. Names are made unique within the pack: three
// different patches called Bass become Bass, Bass(1) and Bass(2). A scan passes an index of taken
// names so they need not be gathered again for each patch; without one they are collected from the
// pack.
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
    for (int k = 1; taken->count(candidate) != 0; ++k)
        candidate = e.name + "(" + juce::String(k) + ")";
    e.name = candidate;
    taken->insert(candidate);

    add_user_attribs(e, scratch);
    // Copied first, so the key does not depend on an entry being moved from in the same call.
    const auto id = e.id;
    pack_entries.emplace(id, std::move(e));
    return true;
}

bool BrowserDB::store_entry(nep_app::Preset_Interface* patch, int index, juce::File file,
                            juce::String entry_name, int offset, juce::String id)
{
    int category = -1, genre = -1;
    if (const auto* model = dynamic_cast<const nep_midi::Preset*>(patch))
        std::tie(category, genre) = browser_db::Patch_Reader::attributes_of(*model);
    auto e = make_entry(index, file, entry_name, offset, id, category, genre);
    // During a scan the entry joins the pending result, and otherwise the live one. The attributes
    // are read above, before the lock is taken.
    std::lock_guard<std::mutex> hold(scan_lock);
    if (pending != nullptr)
        return store_into(pending->entries, pending->packs, &pending->names, std::move(e));
    return store_into(entries, packs, nullptr, std::move(e));
}

// Fills `patch` from the entry's file. The offset is a child element's index in an XML bank but a
// byte position in a SysEx bank, and -1 in both means the file holds one patch.
bool BrowserDB::read_entry(const Entry& entry, nep_midi::Preset& patch, bool& from_xml) const
{
    using nep_midi::FileIO;
    const juce::File file(entry.path);
    from_xml = !browser_db::is_sysex_name(file.getFileName());

    if (from_xml)
    {
        if (entry.offset == -1)
            return FileIO::load_single(file, &patch, true);

        nep_midi::xml_input::Parsed parsed;
        {
            juce::FileInputStream in(file);
            if (!in.openedOk() || !FileIO::read_xml(in, parsed))
            {
                FileIO::show_alert(cannot_open_title, file.getFullPathName());
                return false;
            }
        }
        const auto* set = dynamic_cast<const nep_midi::Presets*>(patch.get_owner());
        const auto& root = parsed.root;
        const auto* element =
            root != nullptr && set != nullptr && entry.offset >= 0 &&
                    browser_db::has_tag(*root, nep_midi::Presets::root_prefix + set->get_set_name())
                ? root->getChildElement(entry.offset)
                : nullptr;
        if (element == nullptr)
        {
            FileIO::show_alert(cannot_open_title, file.getFullPathName());
            return false;
        }
        browser_db::Patch_Reader::restore_patch(patch, *element, element->getStringAttribute("name"));
        return true;
    }

    const auto layout = FileIO::get_image_layout(patch);
    const int R = layout.whole_size();
    FileIO::Buffer answer;
    if (entry.offset == -1)
        answer = FileIO::load_single_sysex(file, R, layout.pattern, false, {});
    else
    {
        juce::FileInputStream in(file);
        // Summed in 64 bits, so a large offset cannot overflow. With a whole size of 106, offset
        // 212 needs a file of at least 318 bytes.
        if (entry.offset < 0 || !in.openedOk() || in.getTotalLength() < (juce::int64) R + entry.offset)
        {
            nep_app::Prompts::get().show_message(nep_app::Prompts::Icon::warning, cannot_open_title,
                                                 file.getFullPathName());
            return false;
        }
        answer = FileIO::load_single_sysex(&in, R, layout.pattern, entry.offset, {});
    }
    auto* image = patch.get_sysex_buf().get_data();
    // The copy below takes layout.length bytes after the header, so the answer must hold both.
    if (answer == nullptr || image == nullptr || answer->getSize() < (size_t) (layout.header + layout.length))
        return false;
    std::memcpy(image, static_cast<const juce::uint8*>(answer->getData()) + layout.header,
                (size_t) layout.length);
    answer.reset();
    // Has to follow the copy, because the values are taken from the image now in the buffer.
    patch.from_sysex(true, false, -1);
    return true;
}

void BrowserDB::make_current(nep_midi::Preset& patch, bool from_xml) const
{
    nep_midi::Preset::LoadGUIOptions options;
    options.part_index = 0;
    options.reset_preset_val = true;
    patch.load_gui(options, false);
    // What is sent below is the image, and a patch restored from XML has only its values so far.
    // One read from SysEx already holds the file's image.
    if (from_xml)
        patch.to_sysex(false, false);
    auto* midi = patch.get_midi_processor();
    auto* sysex = midi != nullptr ? midi->get_sysex_processor() : nullptr;
    const auto* set = patch.get_owner();
    if (sysex != nullptr)
        sysex->send_sysex_buf(set != nullptr ? set->get_sysex_cat() : patch.get_sysex_category(), 0,
                              patch.get_sysex_buf().get_data(), -1);
}

// Lets the load function try first and reads the file here if it declines. The return value tells
// success; `loaded_name` can be empty even then, since a SysEx patch or one taken by the load
// function is named only when `apply` is set.
bool BrowserDB::load_entry(const Entry* entry, bool apply, juce::String& loaded_name) const
{
    loaded_name = {};
    if (entry == nullptr || !juce::File::isAbsolutePath(entry->path))
        return false;
    const juce::File file(entry->path);
    if (!file.existsAsFile())
        return false;

    auto* patch = dynamic_cast<nep_midi::Preset*>(scratch);
    if (load_fn && load_fn(entry, scratch, entry->offset))
    {
        if (apply && patch != nullptr)
        {
            loaded_name = patch->get_name(false, true);
            make_current(*patch, false);
        }
        return true;
    }

    bool from_xml = false;
    if (patch == nullptr || !read_entry(*entry, *patch, from_xml))
        return false;
    if (from_xml)
        loaded_name = patch->get_name(false, true);
    if (apply)
    {
        make_current(*patch, from_xml);
        if (!from_xml)
            loaded_name = patch->get_sysex_buf().get_name();
    }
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
    // The pack is drawn first and the patch second, so patches of small packs come up more often:
    // with packs of 2 and 200, each patch of the first has a chance of 1 in 4 and each of the
    // second 1 in 400. Empty packs are ruled out before the second draw, which needs a range above
    // zero.
    const auto it = entries.find(packs[random.nextInt(packs.size())]);
    if (it == entries.end() || it->second.empty())
        return nullptr;
    auto e = it->second.begin();
    std::advance(e, random.nextInt((int) it->second.size()));
    juce::String loaded;
    return load_entry(&e->second, false, loaded) ? scratch : nullptr;
}
} // namespace nep_audio_app
