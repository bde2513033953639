// Times one populate of the patch browser's left pane, with the filter bar written into it, on
// the started application with its main window, HOME in a fresh temporary folder:
//  - Internal: the 1,024 patches of the set in use (their slot files read once before), with a
//    search text;
//  - External: a patch database of 10,000 entries in 20 packs, with a genre and a rating filter.
// Goals: under 30 ms and under 50 ms. Prints the median of 15 runs of each.
#include "derid/DeridAudioProcessor.h"
#include "gui/main/MainGUI_Base.h"
#include "midi/db/BrowserDB.h"
#include "midi/patches/Presets.h"
#include "support/DeridAppStart.h"
#include "support/WindowManagerAtoms.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int runs = 15;
constexpr int database_entries = 10000;
constexpr int database_packs = 20;

template <typename F> double median_ms(F&& run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

/** Entries as a scan leaves them, then the genres and ratings a user gave them; every tenth
    bears the name of a patch of the synth's set. */
void fill_database(nep_audio_app::BrowserDB& db, const juce::File& root)
{
    for (int i = 0; i < database_entries; ++i)
    {
        const auto pack = root.getChildFile("Pack " + juce::String(i % database_packs));
        const auto name = i % 10 == 0 ? "Init P" + juce::String(i / 10 + 1) : "Library " + juce::String(i);
        const auto id = juce::String::toHexString(i + 1).paddedLeft('0', 64);
        db.store_entry(nullptr, i % database_packs, pack.getChildFile(name + ".xml"), name, -1, id);
        db.set_custom_attribute(nep_app::BrowserDB_Interface::custom_genre_attrib, id, i % 15, false);
        db.set_custom_attribute(nep_app::BrowserDB_Interface::rating_attrib, id, (i / 15) % 6 - 1, false);
    }
}
} // namespace

int main()
{
    char home_template[] = "/tmp/tonvane_browser_populate_XXXXXX";
    if (mkdtemp(home_template) == nullptr)
        return 1;
    setenv("HOME", home_template, 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");

    int status = 0;
    tonvane_test::intern_window_manager_atoms();
    {
        juce::ScopedJuceInitialiser_GUI juce_init;
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
        auto processor = std::make_unique<nep_tv::Derid::AudioProcessor>();
        auto& app = tonvane_test::app_of(*processor);
        auto* window = app.post_create(nullptr, false)
                           ? dynamic_cast<nep_gui::MainGUI_Base*>(app.get_main_window())
                           : nullptr;
        auto* db = app.get_browser_db();
        if (window == nullptr || window->browser == nullptr || db == nullptr)
        {
            std::printf("browser_populate: the main window or the patch database was not built\n");
            status = 1;
        }
        else
        {
            auto& browser = *window->browser;
            browser.setSize(1700, 195);
            browser.populate(true);

            // Internal, with a search text typed into the filter box.
            browser.m_filter.setText("p10", juce::sendNotificationSync);
            const double internal_ms = median_ms([&] { browser.populate(false); });
            std::printf(
                "internal: %d patches, %d listed, median of %d populates %.2f ms (goal: under 30 ms)\n",
                app.get_presets_in_use()->size(), browser.m_left.get_cell_texts().size(), runs, internal_ms);

            // External, genre "House" and three stars.
            fill_database(*db, juce::File(home_template).getChildFile("Library"));
            browser.m_filter.setText({}, juce::sendNotificationSync);
            browser.m_mode.setText("Storage", juce::sendNotificationSync);
            browser.m_genre.setSelectedItemIndex(5, juce::dontSendNotification);
            browser.m_rating.setSelectedItemIndex(3, juce::dontSendNotification);
            const double external_ms = median_ms([&] { browser.populate(false); });
            const int entries =
                db->get_filtered_presets(nep_app::BrowserDB_Interface::FilterOptions{}).ids.size();
            std::printf(
                "external: %d entries, %d listed, median of %d populates %.2f ms (goal: under 50 ms)\n",
                entries, browser.m_left.get_cell_texts().size(), runs, external_ms);
            std::printf("browser_populate: internal %.1f ms, external %.1f ms\n", internal_ms, external_ms);
            std::fflush(stdout);
        }
        // Notices the start-up posted open now and go before JUCE shuts down.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        processor.reset();
    }
    juce::File(home_template).deleteRecursively();
    return status;
}
