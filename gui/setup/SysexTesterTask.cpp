/*
 * Drives a long sequence of controller changes with patch requests between them. The running flag
 * carries the result of each request from fetch_and_wait to the loops, so one timeout ends the
 * run. Around run, launch fixes the order: the body first, then thread_complete to drop the
 * processor's test flag, then deletion of the task.
 */
#include "gui/setup/SysexTesterTask.h"

#include "app/Clock.h"
#include "midi/engine/MIDIProcessor.h"

namespace nep_gui
{
SysexTesterTask::Controller SysexTesterTask::controller_of(int index)
{
    if (index < 128)
        return { false, index };
    return { true, index - 128 };
}

SysexTesterTask::SysexTesterTask(nep_midi::MIDIProcessor* p, int, int, Fetch f) : processor(p), fetch(std::move(f))
{
}

SysexTesterTask::~SysexTesterTask() = default;

// The task must come from new and must not be used by the caller afterwards, because the
// completion callback deletes it.
void SysexTesterTask::launch(SysexTesterTask* task)
{
    nep_app::Dialogs::get().run_with_progress(
        title, [task](nep_app::Dialogs::Progress& progress) { task->run(progress); },
        [task](bool cancelled) {
            task->thread_complete(cancelled);
            delete task;
        });
}

bool SysexTesterTask::fetch_and_wait()
{
    // Reset comes before the request, so a signal left over from an earlier one cannot end this
    // wait at once.
    arrived.reset();
    if (fetch)
        fetch(arrived);
    return nep_app::Clock::get().wait(arrived, fetch_wait_ms);
}

void SysexTesterTask::send_index(int index, int value)
{
    if (processor == nullptr)
        return;
    if (index < 128)
    {
        processor->output_cc_msg(0, juce::MidiMessage::controllerEvent(1, index & 0x7f, value), true, false, {},
                                 true);
        return;
    }
    // Index 300 is NRPN 172: the low seven bits give 44, (300 >> 7) - 1 gives 1, and 1 * 128 + 44
    // = 172.
    processor->output_nrpn(0, 1, index & 0x7f, (index >> 7) - 1, value, false, false);
}

void SysexTesterTask::run(nep_app::Dialogs::Progress& progress)
{
    auto& clock = nep_app::Clock::get();
    running = true;
    if (processor != nullptr)
        processor->set_sysex_tester_running(true);

    running = fetch_and_wait();

    // Clearing pass: Cancel is not looked at here.
    if (running)
        for (int i = first; i < end && running; ++i)
        {
            send_index(i, 0);
            clock.sleep(clear_pause_ms);
        }

    int k = 0;
    for (int i = first; i < end; ++i)
    {
        if (!running || progress.should_exit())
            break;
        current = i;
        progress.set_progress((double) k / (double) (end - first));
        send_index(i, 1);
        clock.sleep(send_pause_ms);
        running = fetch_and_wait();
        clock.sleep(fetch_pause_ms);
        ++k;
    }
}

void SysexTesterTask::thread_complete(bool)
{
    running = false;
    if (processor != nullptr)
        processor->set_sysex_tester_running(false);
}
} // namespace nep_gui
