// Patch database: scan time of a 10,000-file library of Vurarazevi patches against a plain read
// of the same bytes, and the time of one query over all entries.
#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "derid/DeridPreset.h"
#include "derid/DeridSysexProcessor.h"
#include "midi/db/BrowserDB.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"
#include "support/DeridTable.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"
#include "support/TestMIDIProcessor.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace
{
using Clock = std::chrono::steady_clock;

// Keeps fractions of a millisecond: the decoding sums further down add up thousands of intervals
// that are each far shorter than 1 ms.
double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// `patch_name` indexes this array with `nextInt(10)`, so it must hold at least ten words; with
// fewer, a draw could read past the end.
const char* const words[] = {
    "Soft", "Pad", "Lead", "Bass", "Warm", "Bright", "Keys", "Pluck", "Arp", "Drone"
};

// Two words and a number from 0 to 999, such as "Warm Pad 417". Names may repeat within a library;
// the files stay apart because their names come from the loop index instead.
juce::String patch_name(juce::Random& r)
{
    return juce::String(words[r.nextInt(10)]) + " " + words[r.nextInt(10)] + " " +
           juce::String(r.nextInt(1000));
}

// Without the flush to disk that JUCE's file replacing does: the library is scratch data.
void write_file(const juce::File& f, const void* data, size_t size)
{
    // Binary mode writes the SysEx bytes unchanged; the stream's destructor flushes and closes the
    // file on return.
    std::ofstream out(f.getFullPathName().toStdString(), std::ios::binary);
    out.write(static_cast<const char*>(data), (std::streamsize) size);
}

/** The edition's engine and patch set: the full parameter table, the edition's SysEx layer,
    1,024 slots in 8 banks. */
struct Edition
{
    Edition()
    {
        midi.set_parameters(&table.params, nullptr);
        midi.set_sysex_processor(&sysex);
        sysex.copy_registration(table.params);
        set = std::make_unique<nep_midi::Presets>("DeridPatches", "Patch", "Patches", 1024, 1, 8, -1);
        // `release` gives up the pointer, so the set holds the temporary patch from here on;
        // `main` later fetches it from there as the database's scratch patch.
        set->set_temp_preset(0, make("Temp Patch 1").release());
    }

    // Makes a patch with -1 in place of a slot index. The caller owns it, and it keeps pointing at
    // this object's `midi`, so the Edition must outlive it.
    std::unique_ptr<nep_midi::Preset> make(const juce::String& name)
    {
        return std::make_unique<nep_tv::Derid::Preset>(&midi, -1, name);
    }

    /** A patch with every patch value drawn at random. */
    void randomise(nep_midi::Preset& p, juce::Random& r)
    {
        for (const auto& owned : table.params.get_params())
        {
            // Skips empty table entries and whatever isn't a numeric patch value of part 1,
            // instance 0. The `max <= min` test also guards the draw below, since `nextInt` needs
            // a bound above zero.
            const auto* q = owned.get();
            if (q == nullptr || !q->patch_value || q->part != 1 || q->instance != 0 || q->max <= q->min ||
                q->value_type == nep_midi::Value_Type::text ||
                q->value_type == nep_midi::Value_Type::patch_name)
                continue;
            // The + 1 makes the maximum reachable: for a range of -24 to 24, `nextInt(49)` yields
            // 0 to 48, which gives -24 to 24.
            p.set_val(q->get_name(), q->min + r.nextInt(q->max - q->min + 1), false);
        }
    }

    // Declaration order matters: `sysex` is built with the address of `midi`, and `set` comes last
    // so that it is destroyed first, while the engine its temporary patch points at still exists.
    tonvane_test::Derid_Table table;
    tonvane_test::TestMIDIProcessor midi;
    nep_tv::Derid::Sysex_Processor sysex{ &midi };
    std::unique_ptr<nep_midi::Presets> set;
};

// Half single-patch SysEx files, half single-patch XML files, of random patches.
void make_library(Edition& edition, const juce::File& dir, int files)
{
    // The fixed seed makes each run of the same build draw the same library, so timings of
    // separate runs can be compared.
    juce::Random r(7);
    // One patch serves for all the files: each round overwrites its values and name, while the
    // parameters `randomise` skips keep what they had.
    auto patch = edition.make("Init");
    patch->set_owner(edition.set.get());
    for (int i = 0; i < files; ++i)
    {
        edition.randomise(*patch, r);
        patch->set_name(patch_name(r), false);
        if (i % 2 == 0)
        {
            // Fills the buffer that `get_sysex_buf` returns, so it has to run after the new values
            // and name are set and before the buffer is copied.
            patch->to_sysex(false, false);
            const auto& image = patch->get_sysex_buf();
            std::vector<juce::uint8> bytes(image.get_data(), image.get_data() + image.size);
            // 0xF7 ends a SysEx message; it is added to the copy, leaving the patch's own buffer
            // as it was.
            bytes.push_back(0xF7);
            write_file(dir.getChildFile("p" + juce::String(i) + ".syx"), bytes.data(), bytes.size());
        }
        else
        {
            const auto text = edition.set->to_single_xml(*patch)->toString().toStdString();
            write_file(dir.getChildFile("p" + juce::String(i) + ".xml"), text.data(), text.size());
        }
    }
}

// The baseline for the scan: lists the folder and loads each file whole without decoding. Listing
// counts towards the time, printing doesn't.
double plain_read_ms(const juce::File& dir)
{
    const auto start = Clock::now();
    size_t bytes = 0;
    juce::MemoryBlock block;
    for (const auto& f : dir.findChildFiles(juce::File::findFiles, false, "*"))
    {
        // `loadFileAsData` appends to the block, so without the reset every file would be added to
        // those before it and the byte total would balloon.
        block.reset();
        f.loadFileAsData(block);
        bytes += block.getSize();
    }
    const auto ms = ms_since(start);
    std::printf("  read %zu bytes\n", bytes);
    return ms;
}
} // namespace

// An argument other than the default 10,000 files sets the library's size.
int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    tonvane_test::TestHome home;
    tonvane_test::ScriptedDialogs dialogs;
    // At least 2, so that the library has one file of each kind: index 0 becomes a .syx, index 1
    // an .xml. An argument that isn't a number reads as 0 and gives 2 as well.
    const int files = argc > 1 ? juce::jmax(2, juce::String(argv[1]).getIntValue()) : 10000;

    // Declared before the database, whose patch factory refers to it and whose scratch patch
    // belongs to its set, so it is destroyed after the database.
    Edition edition;
    std::printf("parameters: %d\n", (int) edition.table.params.get_params().size());
    auto dir = home.folder().getChildFile("library");
    dir.createDirectory();
    auto start = Clock::now();
    make_library(edition, dir, files);
    std::printf("generated %d files in %.0f ms\n", files, ms_since(start));

    nep_audio_app::AudioApp_Base app(nullptr, "1.0",
                                     std::make_unique<nep_app::AppState>("Tonvane-Derid", "Derid", "Derid"));
    app.setup_data_access();
    auto* scratch = edition.set->get_temp_preset(0);
    nep_audio_app::BrowserDB db(app, scratch, "browserdb", "db");
    db.set_patch_factory([&edition] { return edition.make("Scan"); });
    db.set_custom(false, true);
    db.add_path(dir.getFullPathName());

    // This first read also brings the files into the system's cache, so the scan is measured
    // mostly on decoding and storing rather than on the disk.
    const double read_before = plain_read_ms(dir);
    start = Clock::now();
    bool finished = false;
    // The scan reports its end through the callback, so this thread runs the message loop until
    // the flag is set. The time taken includes that loop.
    db.scan([&](bool) { finished = true; });
    (void) tonvane_test::run_messages_until([&] { return finished; }, 600000);
    const double scan_ms = ms_since(start);
    const double read_after = plain_read_ms(dir);
    // The faster read is the stricter yardstick: with reads of 100 and 80 ms, a scan of 200 ms
    // counts as 2.50 x, not 2.00 x.
    const double read_ms = juce::jmin(read_before, read_after);

    std::printf("entries: %d in %d packs\n", db.get_counts()[0], db.size());
    std::printf("plain read: %.1f ms, scan: %.1f ms (%.2f x the plain read; target within 3 x)\n", read_ms,
                scan_ms, scan_ms / read_ms);

    // Where the scan's time goes: reading and decoding each kind of file on this thread.
    auto patch = edition.make("Scan");
    patch->set_owner(edition.set.get());
    // This reader and its patch are reused by the blocks below, all on this thread.
    nep_audio_app::browser_db::Patch_Reader reader(*patch);
    juce::MemoryBlock bytes;
    for (auto ext : { "*.syx", "*.xml" })
    {
        start = Clock::now();
        double decode = 0;
        size_t patches = 0;
        for (const auto& f : dir.findChildFiles(juce::File::findFiles, false, ext))
        {
            bytes.reset();
            f.loadFileAsData(bytes);
            // Only `read` falls between `d` and the sum; a total of 400 ms with 300 ms of decoding
            // leaves 100 ms for listing and loading.
            const auto d = Clock::now();
            patches += reader.read(f, bytes).patches.size();
            decode += ms_since(d);
        }
        std::printf("  %s: %zu patches, %.1f ms, of which decoding %.1f ms\n", ext, patches, ms_since(start),
                    decode);
    }
    // The plain-XML reader against the general parser: the same entries for every file.
    {
        // The second reader gets a patch of its own, so neither reader's result can depend on what
        // the other left in a shared one.
        auto other = edition.make("Scan");
        other->set_owner(edition.set.get());
        nep_audio_app::browser_db::Patch_Reader general(*other);
        int differ = 0, n = 0;
        double plain = 0;
        nep_audio_app::browser_db::Patch_Xml xml;
        for (const auto& f : dir.findChildFiles(juce::File::findFiles, false, "*.xml"))
        {
            bytes.reset();
            f.loadFileAsData(bytes);
            const auto a = reader.read_xml(bytes);
            const auto b = general.read_xml(nep_audio_app::browser_db::Patch_Reader::parse(bytes).get());
            // A file counts once however many fields differ. The sizes are compared first, so
            // `b.patches[0]` is read only when both lists have an entry.
            if (a.status != b.status || a.patches.size() != b.patches.size() ||
                (!a.patches.empty() &&
                 (a.patches[0].id != b.patches[0].id || a.patches[0].name != b.patches[0].name ||
                  a.patches[0].category != b.patches[0].category ||
                  a.patches[0].genre != b.patches[0].genre)))
                ++differ;
            // Times the plain XML reader alone; the two `read_xml` calls above serve the
            // comparison and stay out of the figure.
            const auto t = Clock::now();
            xml.read(static_cast<const char*>(bytes.getData()), bytes.getSize());
            plain += ms_since(t);
            ++n;
        }
        std::printf("  plain XML reader: %.1f us per file; entries differing from the general parser's: %d\n",
                    1000 * plain / juce::jmax(1, n), differ);
    }
    // The steps of one XML patch through the general parser; the scan's plain path restores
    // through the reader's table instead.
    {
        double parse = 0, restore = 0, convert = 0, digest = 0;
        int n = 0;
        for (const auto& f : dir.findChildFiles(juce::File::findFiles, false, "*.xml"))
        {
            bytes.reset();
            f.loadFileAsData(bytes);
            auto t = Clock::now();
            auto root = juce::parseXML(bytes.toString());
            parse += ms_since(t);
            if (root == nullptr || root->getFirstChildElement() == nullptr)
                continue;
            t = Clock::now();
            // The steps build on each other: the restore fills `patch`, `to_sysex` turns it into
            // the image, and `image_id` digests that image. Its result is dropped, as only the
            // time matters.
            nep_audio_app::browser_db::Patch_Reader::restore_patch(*patch, *root->getFirstChildElement(),
                                                                   "x");
            restore += ms_since(t);
            t = Clock::now();
            patch->to_sysex(false, false);
            convert += ms_since(t);
            t = Clock::now();
            nep_audio_app::browser_db::image_id(patch->get_sysex_buf().get_data(),
                                                (size_t) patch->get_sysex_buf().size);
            digest += ms_since(t);
            ++n;
        }
        std::printf("  per XML patch: parse %.1f us, restore %.1f us, image %.1f us, digest %.1f us\n",
                    1000 * parse / n, 1000 * restore / n, 1000 * convert / n, 1000 * digest / n);
        // The edition's image conversions take turns: no scan of these files is shorter.
        std::printf("  conversions in turn: %.0f ms for the %d XML patches (%.2f x the plain read)\n",
                    convert, n, convert / read_ms);
    }
    start = Clock::now();
    db.save();
    std::printf("  saving the index: %.1f ms\n", ms_since(start));

    struct Query
    {
        const char* what;
        nep_app::BrowserDB_Interface::FilterOptions options;
    };
    Query queries[3];
    queries[0].what = "all entries";
    queries[1].what = "search \"pad\"";
    queries[1].options.search = "pad";
    queries[2].what = "category 8, rated or not";
    queries[2].options.category = 8;
    queries[2].options.rating = -1;
    for (const auto& q : queries)
    {
        // The database doesn't change between runs, so the count kept from the last one stands for
        // all 20, and the time is their mean.
        constexpr int runs = 20;
        size_t listed = 0;
        start = Clock::now();
        for (int i = 0; i < runs; ++i)
            listed = (size_t) db.get_filtered_presets(q.options).ids.size();
        std::printf("query %-26s %5zu listed, %.2f ms each (target under 10 ms)\n", q.what, listed,
                    ms_since(start) / runs);
    }
    // The targets are only printed: a missed one doesn't change the exit code.
    return 0;
}
