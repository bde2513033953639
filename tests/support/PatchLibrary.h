#pragma once

// A library of patch files in a folder of the test's home, and the patch database that indexed
// it, as a scan and the user's attributes leave them: for tests and pictures that reach the
// browser's "Storage" source in the running program.
#include "support/ProgramRig.h"

#include <memory>
#include <vector>

namespace tonvane_test
{
class Patch_Library
{
public:
    struct Patch
    {
        juce::String name;
        int category = -1; // the database's category (the edition's list)
        int genre = -1;    // the database's own genre
        int rating = -1;   // -1 unrated, 0 ... 4 one to five stars
    };

    /** The folder "Library" in the test's home. */
    explicit Patch_Library(std::vector<Patch> patches);

    /** The setting that makes the folder the database's only scanned folder. */
    std::pair<juce::String, juce::var> paths_setting() const;

    /** Writes the patch files with the program's own writer, and the database's index, whose
        entry k (from 0) has the key `key(k)`. */
    void write(Program& program) const;

    /** A patch file's text as the program writes it. */
    static juce::String patch_text(Program& program, const juce::String& name);
    static juce::String key(int k);

    /** Patch files in `folder`, for the patch file view: "A Pad.xml" (a patch named "File Pad"
        as "Save Patch..." writes it), "B Lead.syx" (a dump of a patch named "Dump Lead"),
        "C Notes.txt" and the folder "More". */
    static void write_patch_files(Program& program, const juce::File& folder);

    /** The tree of a file browser that lists its files as a tree. */
    static juce::FileTreeComponent& tree_of(juce::FileBrowserComponent& browser);
    /** Clicks the row of the browser's tree that shows `name`; false when no row does. */
    static bool click_file(Program& program, juce::FileBrowserComponent& browser, const juce::String& name);

    /** A started program whose database indexed the library: started once to write it, then
        again to read it. */
    std::unique_ptr<Program> start() const;

    juce::File folder;
    std::vector<Patch> patches;
};
} // namespace tonvane_test
