#pragma once

// A diagnostic task: sets every controller the synth may answer to to 0, then one at a time to 1,
// and after each change asks the synth for its current patch, so that the dumps received in
// between show where each controller lands in the patch image. It sends and waits; what the
// dumps hold is the engine's and the monitor's business.
//
// The run happens on the progress window's thread (the dialog seam's `run_with_progress`); its
// waits and pauses go through the clock, and Cancel ends it before the next index.
#include "app/Dialogs.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>

namespace nep_midi
{
class MIDIProcessor;
}

namespace nep_gui
{
class SysexTesterTask
{
public:
    /** Asks the synth for its current patch; `arrived` is signalled when the dump has come.
        Runs on the task's thread. */
    using Fetch = std::function<void(juce::WaitableEvent& arrived)>;

    static constexpr const char* title = "Sysex Tester";
    static constexpr int all_indices = 2176; // 128 controllers, then NRPN 0 to 2047
    static constexpr int fetch_wait_ms = 5000;
    static constexpr int clear_pause_ms = 1;
    static constexpr int send_pause_ms = 10;
    static constexpr int fetch_pause_ms = 200;

    /** What index i stands for: controller i below 128, else NRPN i - 128. */
    struct Controller
    {
        bool nrpn = false;
        int number = 0;
        bool operator==(const Controller& o) const { return nrpn == o.nrpn && number == o.number; }
    };
    static Controller controller_of(int index);

    /** The two ints are taken and not used: the range is always every index. */
    SysexTesterTask(nep_midi::MIDIProcessor* processor, int, int, Fetch fetch);
    ~SysexTesterTask();

    /** Starts the run behind a progress window; the task deletes itself when the window has
        closed. Message thread. */
    static void launch(SysexTesterTask* task);

    /** The thread body. */
    void run(nep_app::Dialogs::Progress& progress);
    /** After the thread: the engine's test flag is cleared. */
    void thread_complete(bool cancelled);

    /** Sends index i with value v on port 0. */
    void send_index(int index, int value);

    int get_current() const { return current.load(); }
    bool is_running() const { return running.load(); }

    int first = 0;
    int end = all_indices;

private:
    /** Asks for the patch and waits for it; false when it did not come in time. */
    bool fetch_and_wait();

    nep_midi::MIDIProcessor* processor;
    Fetch fetch;
    juce::WaitableEvent arrived;
    std::atomic<int> current{ -1 };
    std::atomic<bool> running{ false };
};
} // namespace nep_gui
