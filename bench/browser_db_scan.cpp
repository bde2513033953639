// Patch database: scan time of a 10,000-file library against a plain read of the same bytes,
// and the time of one query over all entries.
#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "midi/BrowserDB.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace
{
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char* const words[] = {
    "Soft", "Pad", "Lead", "Bass", "Warm", "Bright", "Keys", "Pluck", "Arp", "Drone"
};

juce::String patch_name(juce::Random& r)
{
    return juce::String(words[r.nextInt(10)]) + " " + words[r.nextInt(10)] + " " +
           juce::String(r.nextInt(1000));
}

// Without the flush to disk that JUCE's file replacing does: the library is scratch data.
void write_file(const juce::File& f, const void* data, size_t size)
{
    std::ofstream out(f.getFullPathName().toStdString(), std::ios::binary);
    out.write(static_cast<const char*>(data), (std::streamsize) size);
}

// Half SysEx images of the Vurarazevi size, half single-patch XML files with 60 values.
void make_library(const juce::File& dir, int files)
{
    juce::Random r(7);
    for (int i = 0; i < files; ++i)
    {
        const auto name = patch_name(r);
        if (i % 2 == 0)
        {
            juce::MemoryBlock image(2787, true);
            for (size_t k = 0; k < image.getSize(); ++k)
                image[k] = (char) r.nextInt(128);
            image.copyFrom(name.toRawUTF8(), 5, (size_t) juce::jmin(17, (int) name.getNumBytesAsUTF8()));
            dir.getChildFile("p" + juce::String(i) + ".syx")
                .replaceWithData(image.getData(), image.getSize());
        }
        else
        {
            juce::XmlElement root("Tonvane-DeridPatches");
            auto* patch = root.createNewChildElement("Patch");
            patch->setAttribute("index", 0);
            patch->setAttribute("name", name);
            patch->setAttribute("version", 1);
            auto* params = patch->createNewChildElement("Parameters");
            params->setAttribute("Patch_category", r.nextInt(18));
            for (int k = 0; k < 60; ++k)
                params->setAttribute("Patch_value_" + juce::String(k), r.nextInt(128));
            patch->createNewChildElement("XY");
            const auto text = root.toString().toStdString();
            write_file(dir.getChildFile("p" + juce::String(i) + ".xml"), text.data(), text.size());
        }
    }
}

double plain_read_ms(const juce::File& dir)
{
    const auto start = Clock::now();
    size_t bytes = 0;
    juce::MemoryBlock block;
    for (const auto& f : dir.findChildFiles(juce::File::findFiles, false, "*"))
    {
        block.reset();
        f.loadFileAsData(block);
        bytes += block.getSize();
    }
    const auto ms = ms_since(start);
    std::printf("  read %zu bytes\n", bytes);
    return ms;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    tonvane_test::TestHome home;
    tonvane_test::ScriptedDialogs dialogs;
    constexpr int files = 10000;

    auto dir = home.folder().getChildFile("library");
    dir.createDirectory();
    auto start = Clock::now();
    make_library(dir, files);
    std::printf("generated %d files in %.0f ms\n", files, ms_since(start));

    nep_audio_app::AudioApp_Base app(nullptr, "1.0",
                                     std::make_unique<nep_app::AppState>("Tonvane-Derid", "Derid", "Derid"));
    app.setup_data_access();
    nep_audio_app::BrowserDB db(app, nullptr, "browserdb", "db");
    nep_audio_app::browser_db::ReadContext context;
    context.layout.image_length = 2786;
    context.layout.name_offset = 5;
    context.layout.name_length = 17;
    context.layout.category_offset = 4;
    context.set_name = "DeridPatches";
    context.per_bank = 128;
    db.set_read_context(context);
    db.set_custom(false, true);
    db.add_path(dir.getFullPathName());

    const double read_before = plain_read_ms(dir);
    start = Clock::now();
    bool finished = false;
    db.scan([&](bool) { finished = true; });
    tonvane_test::run_messages_until([&] { return finished; }, 600000);
    const double scan_ms = ms_since(start);
    const double read_after = plain_read_ms(dir);
    const double read_ms = juce::jmin(read_before, read_after);

    std::printf("entries: %d in %d packs\n", db.get_counts()[0], db.size());
    std::printf("plain read: %.1f ms, scan: %.1f ms (%.2f x the plain read; target within 3 x)\n", read_ms,
                scan_ms, scan_ms / read_ms);

    // Where the scan's time goes.
    start = Clock::now();
    juce::MemoryBlock bytes;
    size_t patches = 0;
    for (const auto& f : dir.findChildFiles(juce::File::findFiles, false, "*"))
    {
        bytes.reset();
        f.loadFileAsData(bytes);
        patches += nep_audio_app::browser_db::read_patch_file(f, bytes, context).patches.size();
    }
    std::printf("  of which reading and decoding %zu patches: %.1f ms\n", patches, ms_since(start));
    for (auto ext : { "*.syx", "*.xml" })
    {
        start = Clock::now();
        double decode = 0;
        for (const auto& f : dir.findChildFiles(juce::File::findFiles, false, ext))
        {
            bytes.reset();
            f.loadFileAsData(bytes);
            const auto d = Clock::now();
            patches += nep_audio_app::browser_db::read_patch_file(f, bytes, context).patches.size();
            decode += ms_since(d);
        }
        std::printf("    %s files: %.1f ms, of which decoding %.1f ms\n", ext, ms_since(start), decode);
    }
    start = Clock::now();
    db.save();
    std::printf("  of which saving the index: %.1f ms\n", ms_since(start));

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
        constexpr int runs = 20;
        size_t listed = 0;
        start = Clock::now();
        for (int i = 0; i < runs; ++i)
            listed = (size_t) db.get_filtered_presets(q.options).ids.size();
        std::printf("query %-26s %5zu listed, %.2f ms each (target under 10 ms)\n", q.what, listed,
                    ms_since(start) / runs);
    }
    return 0;
}
