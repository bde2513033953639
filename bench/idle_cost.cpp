// What an idle editor costs: the program's standalone window on the synth page and, beside it on
// the same display, a minimal JUCE window built with the same JUCE, both left alone. After a
// settling time both processes are watched for 20 s; the figures are the wake-ups per second
// (voluntary context switches summed over every thread, /proc/<pid>/task/*/status) and the CPU
// time in per cent of one core (utime + stime of /proc/<pid>/stat).
//
// Run under a display (xvfb-run). The program starts in a fresh HOME, as a later start (the
// one-time notices and the start-up help already seen). Arguments: [seconds to watch].
#include "ProcStat.h"
#include "support/ProgramRig.h"
#include "support/WindowManagerAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int settle_seconds = 8;
constexpr int default_watch_seconds = 20;
constexpr int window_w = 1700;
constexpr int window_h = 1060;

struct Sample
{
    long long switches = 0;
    long long cpu_ticks = 0;
    std::map<std::string, long long> by_thread; // "<tid> <name>" -> switches
};

long long read_switches(const std::string& status_path)
{
    std::ifstream in(status_path);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stoll(line.substr(24));
    return 0;
}

long long read_cpu_ticks(pid_t pid)
{
    // utime and stime.
    const auto path = "/proc/" + std::to_string(pid) + "/stat";
    return (long long) (tonvane_bench::stat_field(path, 14) + tonvane_bench::stat_field(path, 15));
}

Sample sample(pid_t pid)
{
    Sample s;
    const juce::File tasks("/proc/" + juce::String(pid) + "/task");
    for (const auto& task : tasks.findChildFiles(juce::File::findDirectories, false))
    {
        const auto n = read_switches(task.getChildFile("status").getFullPathName().toStdString());
        s.switches += n;
        const auto name = task.getChildFile("comm").loadFileAsString().trim();
        s.by_thread[(task.getFileName() + " " + name).toStdString()] = n;
    }
    s.cpu_ticks = read_cpu_ticks(pid);
    return s;
}

pid_t spawn(const std::vector<std::string>& args)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i)
    {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

/** The minimal window: a JUCE window with an empty content component, nothing else. */
int run_minimal_window()
{
    // A bare X server (no window manager) lacks the atoms JUCE only looks up.
    tonvane_test::intern_window_manager_atoms();
    juce::ScopedJuceInitialiser_GUI gui;
    std::signal(SIGTERM, [](int) { std::_Exit(0); });
    juce::DocumentWindow window("Minimal", juce::Colours::black, juce::DocumentWindow::allButtons);
    auto* content = new juce::Component();
    content->setSize(window_w, window_h);
    window.setContentOwned(content, true);
    window.setTopLeftPosition(40, 40);
    window.setVisible(true);
    juce::MessageManager::getInstance()->runDispatchLoop();
    return 0;
}

struct Figures
{
    double wakeups = 0.0;
    double cpu = 0.0;
};

Figures figures(const Sample& a, const Sample& b, double seconds)
{
    const double ticks = (double) sysconf(_SC_CLK_TCK);
    return { (double) (b.switches - a.switches) / seconds,
             100.0 * (double) (b.cpu_ticks - a.cpu_ticks) / ticks / seconds };
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--minimal")
        return run_minimal_window();

    const int watch = argc > 1 ? juce::jmax(1, std::atoi(argv[1])) : default_watch_seconds;
    const auto home = juce::File::createTempFile("idle-cost");
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    // A later start: the notices and the start-up help were seen before.
    tonvane_test::Program::write_start_settings({});

    const std::string self =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName().toStdString();
    const pid_t program = spawn({ TONVANE_STANDALONE_PATH });
    const pid_t minimal = spawn({ self, "--minimal" });
    std::printf("idle_cost: program pid %d, minimal window pid %d; settling %d s, watching %d s\n",
                (int) program, (int) minimal, settle_seconds, watch);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(settle_seconds));

    const auto p0 = sample(program), m0 = sample(minimal);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(watch));
    const auto p1 = sample(program), m1 = sample(minimal);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    const bool program_alive = waitpid(program, nullptr, WNOHANG) == 0;
    const bool minimal_alive = waitpid(minimal, nullptr, WNOHANG) == 0;
    stop(program);
    stop(minimal);
    home.deleteRecursively();
    if (!program_alive || !minimal_alive)
    {
        std::printf("idle_cost: a window ended early (program %s, minimal %s)\n",
                    program_alive ? "ran" : "ended", minimal_alive ? "ran" : "ended");
        return 1;
    }

    // Where the wake-ups come from, the busiest threads first.
    auto print_threads = [seconds](const char* who, const Sample& a, const Sample& b) {
        std::vector<std::pair<double, std::string>> threads;
        for (const auto& [name, n] : b.by_thread)
        {
            const auto before = a.by_thread.find(name);
            threads.push_back(
                { (double) (n - (before != a.by_thread.end() ? before->second : 0)) / seconds, name });
        }
        std::sort(threads.rbegin(), threads.rend());
        for (size_t i = 0; i < threads.size() && i < 6; ++i)
            std::printf("  %s thread %s: %.1f wakeups/s\n", who, threads[i].second.c_str(), threads[i].first);
    };
    print_threads("program", p0, p1);
    print_threads("minimal window", m0, m1);

    const auto p = figures(p0, p1, seconds);
    const auto m = figures(m0, m1, seconds);
    std::printf("program: %.1f wakeups/s, %.2f %% cpu\n", p.wakeups, p.cpu);
    std::printf("minimal window: %.1f wakeups/s, %.2f %% cpu\n", m.wakeups, m.cpu);
    std::printf("idle_cost: %.0f wakeups/s, %.2f %% cpu (minimal window %.0f, %.2f)\n", p.wakeups, p.cpu,
                m.wakeups, m.cpu);
    return 0;
}
