/*
 * Passes queued notices one by one to the installed prompts. `show` inserts an entry and triggers
 * `show_next_notice`, which takes one out and marks it open; closing it clears the mark and calls
 * the function again, so the queue drains itself. A window appearing starts the same chain.
 */
#include "app/Notices.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <deque>
#include <mutex>

namespace nep_app
{
namespace
{
struct Waiting_Notice
{
    Notices::Order order;
    Prompts::Icon icon;
    juce::String title, message;
};

std::mutex notices_lock;
std::deque<Waiting_Notice> notices_waiting; // under `notices_lock`
int notice_windows = 0;                    // under `notices_lock`
bool notice_open = false;                  // a notice is on screen; under `notices_lock`

/** Message thread: shows the next notice unless one is open or no window is on screen. */
void show_next_notice()
{
    Waiting_Notice next;
    {
        std::lock_guard<std::mutex> hold(notices_lock);
        if (notice_open || notice_windows == 0 || notices_waiting.empty())
            return;
        next = notices_waiting.front();
        notices_waiting.pop_front();
        notice_open = true;
    }
    // Called with the lock released, because without installed prompts the callback runs inside
    // this very call and takes the same non-recursive mutex.
    Prompts::get().show_message(next.icon, next.title, next.message, [] {
        {
            std::lock_guard<std::mutex> hold(notices_lock);
            notice_open = false;
        }
        show_next_notice();
    });
}
} // namespace

void Notices::show(Order order, Prompts::Icon icon, const juce::String& title, const juce::String& message)
{
    {
        std::lock_guard<std::mutex> hold(notices_lock);
        auto at = notices_waiting.end();
        // Inserts before the first entry of the other order: with lost A, lost B and in-turn C
        // waiting, a new lost D gives A, B, D, C.
        if (order == Order::lost_settings)
            at = std::find_if(notices_waiting.begin(), notices_waiting.end(),
                              [](const Waiting_Notice& n) { return n.order != Order::lost_settings; });
        notices_waiting.insert(at, Waiting_Notice{ order, icon, title, message });
    }
    if (juce::MessageManager::existsAndIsCurrentThread())
        show_next_notice();
    else
        juce::MessageManager::callAsync(show_next_notice);
}

void Notices::window_shown()
{
    {
        std::lock_guard<std::mutex> hold(notices_lock);
        ++notice_windows;
    }
    show_next_notice();
}

void Notices::window_gone()
{
    std::lock_guard<std::mutex> hold(notices_lock);
    // Stops at zero: a count of -1 would make the next `window_shown` reach only 0, and its
    // notices would stay waiting.
    notice_windows = juce::jmax(0, notice_windows - 1);
}

int Notices::waiting()
{
    std::lock_guard<std::mutex> hold(notices_lock);
    return (int) notices_waiting.size();
}
} // namespace nep_app
