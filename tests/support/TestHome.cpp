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
    auto pattern = temporary_base().getChildFile(juce::String(home_prefix) + "XXXXXX").getFullPathName().toStdString();
    if (auto* made = mkdtemp(pattern.data()))
        root = juce::File(juce::String(made));
    previous_home = juce::SystemStats::getEnvironmentVariable("HOME", {});
    setenv("HOME", root.getFullPathName().toRawUTF8(), 1);
    for (auto* v : xdg_variables)
        unsetenv(v);
    current_home = this;
}

TestHome::~TestHome()
{
    current_home = nullptr;
    if (previous_home.isNotEmpty())
        setenv("HOME", previous_home.toRawUTF8(), 1);
    if (root.getFileName().startsWith(home_prefix) && root.getParentDirectory() == temporary_base())
        root.deleteRecursively();
}

void TestHome::reset()
{
    for (auto& child : root.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        child.deleteRecursively();
}

TestHome* TestHome::current()
{
    return current_home;
}
} // namespace tonvane_test
