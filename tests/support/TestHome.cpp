/*
 * Gives a test process its own HOME, either a newly made temporary folder or one passed down
 * through the environment. The constructor settles the folder, redirects the environment and
 * publishes the object through one process-wide pointer, which `current` returns. That pointer is
 * null before construction and after destruction, so a caller of `current` needs a live instance.
 */
#include "support/TestHome.h"

#include <cstdlib>
#include <string>

namespace tonvane_test
{
namespace
{
TestHome* current_home = nullptr;

const char* const xdg_variables[] = { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR" };
constexpr const char* home_prefix = "tonvane-test-";
constexpr const char* shared_home_variable = "TONVANE_SHARED_HOME";

/** Where temporary folders go: TMPDIR when it names a folder (a memory file system, say),
    else /tmp. */
juce::File temporary_base()
{
    const auto named = juce::SystemStats::getEnvironmentVariable("TMPDIR", {});
    if (named.isNotEmpty() && juce::File::isAbsolutePath(named) && juce::File(named).isDirectory())
        return juce::File(named);
    return juce::File("/tmp");
}
} // namespace

TestHome::TestHome()
{
    // A child process of a test (support/ChildProgram.h) shares its parent's home, which the
    // parent removes.
    const auto shared = juce::SystemStats::getEnvironmentVariable(shared_home_variable, {});
    if (shared.isNotEmpty() && juce::File::isAbsolutePath(shared) && juce::File(shared).isDirectory())
    {
        root = juce::File(shared);
        owned = false;
    }
    else
    {
        // `mkdtemp` overwrites the six X characters in place, so the path must sit in a writable
        // string. With TMPDIR unset the pattern is /tmp/tonvane-test-XXXXXX.
        auto pattern = temporary_base()
                           .getChildFile(juce::String(home_prefix) + "XXXXXX")
                           .getFullPathName()
                           .toStdString();
        if (auto* made = mkdtemp(pattern.data()))
            root = juce::File(juce::String(made));
    }
    previous_home = juce::SystemStats::getEnvironmentVariable("HOME", {});
    setenv("HOME", root.getFullPathName().toRawUTF8(), 1);
    // The XDG variables take precedence over the defaults below HOME, so leaving them set would
    // still lead to the real user's folders.
    for (auto* v : xdg_variables)
        unsetenv(v);
    current_home = this;
}

TestHome::~TestHome()
{
    current_home = nullptr;
    if (previous_home.isNotEmpty())
        setenv("HOME", previous_home.toRawUTF8(), 1);
    // The recursive delete runs only for a folder made here that carries the prefix and sits
    // directly in the temporary base.
    if (owned && root.getFileName().startsWith(home_prefix) && root.getParentDirectory() == temporary_base())
        root.deleteRecursively();
}

void TestHome::reset()
{
    if (!owned)
        return;
    for (auto& child : root.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        child.deleteRecursively();
}

TestHome* TestHome::current()
{
    return current_home;
}
} // namespace tonvane_test
