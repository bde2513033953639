#include "app/Notices.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <deque>
#include <mutex>

namespace nep_app
{
namespace
{
struct Notice
{
    Notices::Order order;
    Dialogs::Icon icon;
    juce::String title, message;
};

std::mutex lock;
std::deque<Notice> queue; // under `lock`
int windows_on_screen = 0; // under `lock`
bool open = false;         // a notice is on screen; under `lock`

/** Message thread: shows the next notice unless one is open or no window is on screen. */
void show_next()
{
    Notice next;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (open || windows_on_screen == 0 || queue.empty())
            return;
        next = queue.front();
        queue.pop_front();
        open = true;
    }
    Dialogs::get().show_message(next.icon, next.title, next.message, [] {
        {
            std::lock_guard<std::mutex> hold(lock);
            open = false;
        }
        show_next();
    });
}
} // namespace

void Notices::show(Order order, Dialogs::Icon icon, const juce::String& title, const juce::String& message)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        auto at = queue.end();
        if (order == Order::lost_settings)
            at = std::find_if(queue.begin(), queue.end(),
                              [](const Notice& n) { return n.order != Order::lost_settings; });
        queue.insert(at, Notice{ order, icon, title, message });
    }
    if (juce::MessageManager::existsAndIsCurrentThread())
        show_next();
    else
        juce::MessageManager::callAsync(show_next);
}

void Notices::window_shown()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        ++windows_on_screen;
    }
    show_next();
}

void Notices::window_gone()
{
    std::lock_guard<std::mutex> hold(lock);
    windows_on_screen = juce::jmax(0, windows_on_screen - 1);
}

int Notices::waiting()
{
    std::lock_guard<std::mutex> hold(lock);
    return (int) queue.size();
}
} // namespace nep_app
