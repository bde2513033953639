#pragma once

// The browser pane's patch file view: a tree of the disk's folders that lists the single-patch
// XML files and patch dumps of the pane's set (the shared filter). Highlighting a file
// auditions it: it is read into the set's temporary patch, applied to the editor and sent to
// the synth. The pane's ">>" then copies the auditioned patch into a slot after a question.
//
// Threads: the directory list tests files on its scanning thread (see FileBrowserFilterState);
// everything else runs on the message thread.
#include "gui/patches/FileBrowserFilterState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nep_midi
{
class Preset;
class Presets;
} // namespace nep_midi

namespace nep_gui
{
class FileBrowserComponent : public FileBrowserFilterState, public juce::FileBrowserComponent
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A file was auditioned under this name. */
        virtual void afbl_patch_loaded(const juce::String& name) = 0;
        /** The auditioned patch was copied into a slot. */
        virtual void afbl_transfer_completed() = 0;
    };

    /** What the view asks of the program around it. */
    struct Hooks
    {
        /** Sends the patch's image to the synth's edit buffer. */
        std::function<void(nep_midi::Preset& patch, int category)> send;
        /** Keeps the folder last highlighted (the setting "audition_path"). */
        std::function<void(const juce::String& folder)> remember_folder;
        /** Saves the changed slot of the set. */
        std::function<void(int slot)> auto_save;
    };

    static constexpr const char* transfer_title = "Transfer";

    FileBrowserComponent();
    ~FileBrowserComponent() override;

    /** Binds the set whose temporary patch auditions files and whose slots receive transfers,
        sets the filter up for it and roots the view at `folder` (empty: refreshes where it is). */
    void prepare(nep_midi::Presets* set, Listener* listener, Hooks hooks, const juce::String& folder);

    // Which files the view offers is the filter state's answer, handed to the base as its file
    // filter: the scanning thread never calls into this class, which may be in destruction.
    void selectionChanged() override;

    /** Asks whether slot `slot` should take the auditioned patch and, on "Ok", copies it there. */
    void do_transfer(int slot);

    /** Auditions `file` as a highlight does. */
    void audition(const juce::File& file);

private:
    bool load_xml(const juce::File& file, nep_midi::Preset& temp, juce::String& name);
    bool load_dump(const juce::File& file, nep_midi::Preset& temp, juce::String& name);

    nep_midi::Presets* set = nullptr; // not owned
    Listener* listener = nullptr;
    Hooks hooks;
};
} // namespace nep_gui
