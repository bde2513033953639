#pragma once

#include <juce_core/juce_core.h>

namespace nep_app
{
/** Where the user's files live. Every path into the user's home goes through here, so that
    tests, which run with HOME in a temporary folder, never touch a real home. */
struct UserFolders
{
    /** The user's home ($HOME). */
    static juce::File home();

    /** The user's documents folder (XDG documents folder, else ~/Documents). */
    static juce::File documents();

    /** The documents folder shared by all users. Linux has none that a user can write, so it is
        the user's documents folder there (and follows HOME in tests). */
    static juce::File common_documents();

    /** The maker's folder under the documents: the log and the application's data live there. */
    static juce::File maker_folder();

    /** The folder of the ".startup" and ".properties" files (the per-user settings folder). */
    static juce::File settings();

    /** The folder of the standalone holder's ".settings" file. */
    static juce::File holder_settings();

    /** Name of the maker's folder. */
    static constexpr const char* maker_folder_name = "Osterlit";
};
} // namespace nep_app
