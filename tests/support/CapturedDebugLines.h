#pragma once

#include "app/DebugLines.h"

#include <mutex>

namespace tonvane_test
{
/** Collects the program's debug lines (app/DebugLines.h) while it lives, whatever the build
    prints. */
class Captured_Debug_Lines
{
public:
    Captured_Debug_Lines()
        : previous(nep_app::set_debug_sink([this](const juce::String& line) {
              const std::lock_guard<std::mutex> hold(lock);
              all.add(line);
          }))
    {
    }
    ~Captured_Debug_Lines() { nep_app::set_debug_sink(std::move(previous)); }

    juce::StringArray lines() const
    {
        const std::lock_guard<std::mutex> hold(lock);
        return all;
    }
    /** The lines that report a failure ("*** ..."). */
    juce::StringArray errors() const
    {
        juce::StringArray found;
        for (auto& l : lines())
            if (l.startsWith("***"))
                found.add(l);
        return found;
    }
    void clear()
    {
        const std::lock_guard<std::mutex> hold(lock);
        all.clear();
    }

private:
    mutable std::mutex lock;
    juce::StringArray all;
    nep_app::Debug_Sink previous;
};
} // namespace tonvane_test
