/*
 * Builds folder paths from JUCE's special locations; no method here creates its folder or tests
 * that it exists, so callers must do that before writing.
 */
#include "app/UserFolders.h"

namespace nep_app
{
juce::File UserFolders::home()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

juce::File UserFolders::documents()
{
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
}

juce::File UserFolders::common_documents()
{
#if JUCE_LINUX || JUCE_BSD
    // Calls documents() so that both stay the same folder on these systems.
    return documents();
#else
    return juce::File::getSpecialLocation(juce::File::commonDocumentsDirectory);
#endif
}

juce::File UserFolders::maker_folder()
{
    return documents().getChildFile(maker_folder_name);
}

juce::File UserFolders::settings()
{
    // The per-user configuration folder stands in for "Application Support".
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Tonvane-Derid");
}

// Shares the settings() folder, so file names must differ between the two uses.
juce::File UserFolders::holder_settings()
{
    return settings();
}
} // namespace nep_app
