// Opens the editor's main window on the started application, headless apart from the X
// server, with HOME in a fresh temporary folder. Prints the time to build the main window, the
// time of its first layout and paint, the number of components and the resident memory the
// window adds (VmRSS of /proc/self/status), against the goals: build plus first paint under
// 300 ms, under 150 MB added. With "--tuning" the edition's options give four tuning tables
// (fine values 0..255), and the tuning page's second construction phase is timed on its own
// (goal: under 100 ms). A line follows for the first show of each page the window builds only
// when it is first shown, and one for the first open of the patch selector's grid (goal: under
// 100 ms each). The build and first paint are also printed as the thread's own processor time,
// which other programs on a shared machine do not stretch.
#include "derid/DeridAudioProcessor.h"
#include "support/DeridAppStart.h"
#include "WidgetUpdateStream.h"
#include "support/FakeMIDIDevices.h"
#include "support/TuningFixture.h"
#include "gui/keyboard/Tuning.h"
#include "derid/gui/DeridMainGUI.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/Presets_UI.h"
#include "support/WindowManagerAtoms.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace
{
/** This thread's own time on the processor, in milliseconds: on a shared machine the wall time
    also counts what other programs ran meanwhile. */
double thread_cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1.0e6;
}

double resident_mb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.substr(6).c_str()) / 1024.0;
    return 0.0;
}

int count_components(juce::Component& c)
{
    int n = 1;
    for (auto* child : c.getChildren())
        n += count_components(*child);
    return n;
}

/** Prints one first show: `name`, the time since `t0`, the components of `parts` and the
    size of the picture of `shown`. */
void print_first_show(const char* name, std::chrono::steady_clock::time_point t0, juce::Component& shown,
                      std::initializer_list<juce::Component*> parts)
{
    if (shown.getBounds().isEmpty())
        if (auto* parent = shown.getParentComponent())
            shown.setBounds(parent->getLocalBounds());
    shown.setVisible(true);
    const auto image = shown.createComponentSnapshot(shown.getLocalBounds());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    int components = 0;
    for (auto* part : parts)
        if (part != nullptr)
            components += count_components(*part);
    std::printf("first show of the %s: %.1f ms, %d components, %dx%d (goal: under 100 ms)\n", name, ms,
                components, image.getWidth(), image.getHeight());
}

/** The first show of each page the window builds when it is first shown: its build, layout
    and first paint, goal under 100 ms each. */
void print_pages_built_late(nep_gui::MainGUI_Base& window)
{
    using Child = nep_gui::main_rules::Child;
    const std::pair<Child, const char*> pages[] = { { Child::user_component, "user layout page" },
                                                    { Child::keyboard, "keyboard page" },
                                                    { Child::vmacros, "V-Macro page" } };
    for (auto& [child, name] : pages)
    {
        const auto t0 = std::chrono::steady_clock::now();
        auto* page = window.build_page(child);
        if (page == nullptr)
            continue;
        print_first_show(name, t0, *page, { page });
        page->setVisible(false);
    }
    // The organiser over its favourites strip, as "Organise" shows it: built, both panes
    // filled, the window laid out for its page.
    {
        const auto t0 = std::chrono::steady_clock::now();
        window.pb_showing_organise(true);
        if (auto* page = window.layout_child(Child::organiser))
            print_first_show("organiser", t0, window,
                             { page, window.layout_child(Child::organiser_favourites) });
        window.pb_showing_organise(false);
    }
    // The sub panel's favourites strip, built when its button first shows it.
    auto& sub = window.sub_panel;
    const auto t0 = std::chrono::steady_clock::now();
    sub.favourites_button.setToggleState(true, juce::sendNotificationSync);
    if (auto* strip = sub.favourites)
        print_first_show("sub panel's favourites strip", t0, *strip, { strip });
    sub.hide_button.setToggleState(true, juce::sendNotificationSync);

    // The patch selector's grid of 128 cells, built when first opened.
    auto* derid_window = dynamic_cast<nep_tv::Derid::MainGUI*>(&window);
    if (auto* panel = derid_window != nullptr ? derid_window->get_presets_ui() : nullptr)
    {
        auto& selector = panel->preset_selector;
        const auto t0 = std::chrono::steady_clock::now();
        auto& grid = selector.get_grid();
        if (grid.getBounds().isEmpty())
            grid.setSize(800, 400); // where no combo placed it yet
        grid.setVisible(true);
        const auto image = grid.createComponentSnapshot(grid.getLocalBounds());
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::printf("first open of the patch selector's grid: %.1f ms, %d components, %dx%d (goal: under 100 ms)\n",
                    ms, count_components(grid), image.getWidth(), image.getHeight());
        grid.setVisible(false);
    }
}
} // namespace

int main(int argc, char** argv)
{
    const bool with_tuning = argc > 1 && std::string(argv[1]) == "--tuning";
    char home_template[] = "/tmp/tonvane_editor_open_XXXXXX";
    if (mkdtemp(home_template) == nullptr)
        return 1;
    setenv("HOME", home_template, 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");

    int status = 0;
    // The controller stream runs the message loop, where the start-up may show a window.
    tonvane_test::intern_window_manager_atoms();
    {
        juce::ScopedJuceInitialiser_GUI juce_init;
        using bench_clock = std::chrono::steady_clock;
        // The synth on its port, so that a controller stream can come from it.
        tonvane_test::FakeMIDIDevices devices;
        auto& synth = devices.add_device("VURARAZEVI DR");
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
        auto processor = std::make_unique<nep_tv::Derid::AudioProcessor>();
        auto& app = tonvane_test::app_of(*processor);
        if (with_tuning)
        {
            auto options = app.get_options();
            tonvane_test::tuning_edition_options(options);
            app.set_options(options);
        }

        const double before_mb = resident_mb();
        const double cpu0 = thread_cpu_ms();
        const auto t0 = bench_clock::now();
        const bool built = app.post_create(nullptr, false);
        const auto t1 = bench_clock::now();
        auto* window = app.get_main_window();
        if (!built || window == nullptr)
        {
            std::printf("editor_open: the main window was not built\n");
            status = 1;
        }
        else
        {
            window->resized();
            auto image = window->createComponentSnapshot(window->getLocalBounds());
            const auto t2 = bench_clock::now();
            const double cpu_ms = thread_cpu_ms() - cpu0;
            const double added_mb = resident_mb() - before_mb;
            const double build_ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
            const double paint_ms = std::chrono::duration<double, std::milli>(t2 - t1).count();
            const int components = count_components(*window);

            std::printf("window %dx%d (picture %dx%d)\n", window->getWidth(), window->getHeight(),
                        image.getWidth(), image.getHeight());
            std::printf("build %.1f ms, first layout and paint %.1f ms (goal: together under 300 ms)\n",
                        build_ms, paint_ms);
            std::printf("components %d, resident memory added %.1f MB (goal: under 150 MB)\n", components,
                        added_mb);
            // A controller stream from the synth at 1,000 changes per second to one parameter
            // ("/voice/detune", NRPN 63/57) for one second.
            const auto stream = tonvane_bench::measure_widget_updates(app, *window, synth, "/voice/detune", 63, 57, 1000, 1.0);
            std::printf("controller stream %d messages in 1 s: %d slider changes in %d of %d loop turns "
                        "(at most one per slider and turn by construction); %d values delivered to a "
                        "panel's listener, at most %d in one turn (goal: at most 1)\n",
                        stream.messages, stream.updates, stream.turns_with_updates, stream.turns,
                        stream.deliveries, stream.max_deliveries_per_turn);
            if (auto* main_window = dynamic_cast<nep_gui::MainGUI_Base*>(window))
                print_pages_built_late(*main_window);
            if (with_tuning)
                if (auto* main_window = dynamic_cast<nep_gui::MainGUI_Base*>(window))
                {
                    // A second page beside the window's own, built the same way.
                    nep_gui::Tuning page(nullptr, app.get_midi_processor());
                    main_window->addChildComponent(page);
                    page.setBounds(main_window->getLocalBounds());
                    const auto p0 = bench_clock::now();
                    page.ui_post_create();
                    const auto p1 = bench_clock::now();
                    std::printf("tuning page ui_post_create %.1f ms with %d rows (goal: under 100 ms)\n",
                                std::chrono::duration<double, std::milli>(p1 - p0).count(),
                                page.notes.size());
                    main_window->removeChildComponent(&page);
                }
            std::printf("build+paint on the processor (this thread's own time) %.1f ms\n", cpu_ms);
            std::printf("editor_open: build+paint %.1f ms, components %d, added %.1f MB\n",
                        build_ms + paint_ms, components, added_mb);
        }
        // A notice the start-up opened while the loop ran goes before JUCE shuts down.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        processor.reset();
    }
    juce::File(home_template).deleteRecursively();
    return status;
}
