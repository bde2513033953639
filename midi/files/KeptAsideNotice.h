#pragma once

// Files found unreadable are moved aside to their name + ".bad" and started afresh. The user is
// told once per kind and pass: every file noted before the message thread gets to it, and every
// file noted while a pass holds the notice back, goes into one message that names the files and
// says what was kept and what was reset.
//
// Threads: `note`, `hold` and `release` from any thread (the patch loader thread notes slot
// files); the message is shown on the message thread. One lock guards the lists.
#include <juce_core/juce_core.h>

namespace nep_midi
{
class Kept_Aside_Notice
{
public:
    enum class Kind
    {
        settings, // a settings file: its settings start from their defaults
        patches   // a slot file: its slot starts from the initial patch
    };

    static constexpr const char* settings_title = "Settings Reset";
    static constexpr const char* patches_title = "Damaged Patch Files";

    /** `file_name` (a name, not a path) was kept aside as `file_name` + ".bad". */
    static void note(Kind kind, const juce::String& file_name);
    /** While held, nothing is shown; `release` shows what was noted meanwhile. Nests. */
    static void hold(Kind kind);
    static void release(Kind kind);

    /** The message for these files. */
    static juce::String title(Kind kind);
    static juce::String message(Kind kind, const juce::StringArray& file_names);
};
} // namespace nep_midi
