#include "support/TestHome.h"

#include <cstdlib>

namespace tonvane_test
{
namespace
{
TestHome* current_home = nullptr;

const char* const xdg_variables[] = { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR" };
} // namespace

TestHome::TestHome()
{
    char pattern[] = "/tmp/tonvane-test-XXXXXX";
    if (auto* made = mkdtemp(pattern))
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
    if (root.getFullPathName().startsWith("/tmp/tonvane-test-"))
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
