#pragma once

// Helpers for the patch-file tests: a folder of the test's own and recorders of completions.
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <vector>

namespace tonvane_test
{
/** A fresh folder named after the running test inside the test home. */
inline juce::File test_folder()
{
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    auto dir = TestHome::current()->folder().getChildFile(
        juce::String(test->test_suite_name()) + "." + juce::String(test->name()).replaceCharacter('/', '_'));
    dir.createDirectory();
    return dir;
}

/** Writes `text` to `name` inside the test's folder, making folders on the way. */
inline juce::File write(const juce::String& name, const juce::String& text)
{
    auto file = test_folder().getChildFile(name);
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE(file.replaceWithText(text, false, false, "\n"));
    return file;
}

/** Writes `bytes` to `name` inside the test's folder. */
inline juce::File write_bytes(const juce::String& name, const std::vector<juce::uint8>& bytes)
{
    auto file = test_folder().getChildFile(name);
    EXPECT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
    return file;
}

/** Records every call of a completion. */
template <typename T> struct Recorder
{
    std::function<void(T)> callback()
    {
        return [this](T value) {
            ++calls;
            result = value;
        };
    }
    int calls = 0;
    std::optional<T> result;
};

/** Lets this process write at most `bytes` into any one file; larger writes fail. */
struct File_Size_Limit
{
    explicit File_Size_Limit(rlim_t bytes)
    {
        previous_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~File_Size_Limit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previous_handler);
    }
    rlimit previous{};
    void (*previous_handler)(int) = nullptr;
};
} // namespace tonvane_test
