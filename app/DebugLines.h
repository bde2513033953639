#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <functional>
#include <mutex>

namespace nep_app
{
/** Where debug lines go: an empty function stands for the build's own place (the standard
    error in a debug build, nowhere in a release build). */
using Debug_Sink = std::function<void(const juce::String&)>;

namespace debug_lines_detail
{
struct Sink
{
    std::mutex lock;
    Debug_Sink sink;
};
inline Sink& sink()
{
    static Sink s;
    return s;
}
} // namespace debug_lines_detail

/** A line for whoever runs a debug build from a terminal: the standard error of the program or
    of the host the plug-in runs in. A release build prints nothing; what a user needs to know
    goes to the log or a message. Any thread. */
inline void debug_line(const juce::String& line)
{
    auto& s = debug_lines_detail::sink();
    const std::lock_guard<std::mutex> hold(s.lock);
    if (s.sink)
        return s.sink(line);
#if JUCE_DEBUG
    std::fprintf(stderr, "%s\n", line.toRawUTF8());
    std::fflush(stderr);
#endif
}

/** Replaces where debug lines go (tests); returns the sink it replaces. Any thread. */
inline Debug_Sink set_debug_sink(Debug_Sink replacement)
{
    auto& s = debug_lines_detail::sink();
    const std::lock_guard<std::mutex> hold(s.lock);
    auto previous = std::move(s.sink);
    s.sink = std::move(replacement);
    return previous;
}
} // namespace nep_app
