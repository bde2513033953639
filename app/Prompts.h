#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace nep_app
{
/** How the model asks the user: notices, questions, file choices and long work behind a
    progress window. The model owns this interface and knows nothing of windows; the
    application installs its dialog service (`Dialogs`) at start, and tests install their
    scripted one the same way. All calls are made on the message thread and answer through
    their callback, never by blocking. */
class Prompts
{
public:
    enum class Icon
    {
        none,
        info,
        warning,
        question
    };

    /** A file chooser request. */
    struct FileRequest
    {
        enum class Mode
        {
            open_file,
            open_files,
            save_file,
            choose_folder,
            choose_folder_to_save // a folder that files are written into
        };

        Mode mode = Mode::open_file;
        juce::String title;
        juce::File initial;
        juce::String patterns; // "*.xml;*.syx"; empty: all files
        bool warn_about_overwriting = true;
        /** Of the files the patterns match, those offered (none: all); a dialog of the system
            may not ask. */
        std::function<bool(const juce::File&)> offers;
    };

    /** What work behind a progress window sees of the window. Any thread. */
    class Progress
    {
    public:
        virtual ~Progress() = default;

        /** True once the user has pressed Cancel. */
        virtual bool should_exit() const = 0;

        /** Moves the bar: 0 to 1. */
        virtual void set_progress(double fraction) = 0;

        /** `abort` (empty: none) runs on the message thread when the user cancels, to wake work
            blocked in a read. The work clears it before what it aborts goes away. */
        virtual void set_abort(std::function<void()> abort) = 0;
    };

    virtual ~Prompts() = default;

    /** An alert with one button; `done` (optional) runs when it is dismissed. */
    virtual void show_message(Icon icon, const juce::String& title, const juce::String& message,
                              std::function<void()> done = {}) = 0;

    /** A question with buttons; `done` receives the index of the pressed button (0 first) or -1
        when the window was dismissed without a choice. */
    virtual void ask(Icon icon, const juce::String& title, const juce::String& message,
                     const juce::StringArray& buttons, std::function<void(int)> done) = 0;

    /** A file chooser; `done` receives the chosen files, empty when cancelled. */
    virtual void choose_files(const FileRequest& request,
                              std::function<void(juce::Array<juce::File>)> done) = 0;

    /** Runs `work` on a thread of its own behind a modal window with the title, a progress bar
        and a Cancel button. `done` runs on the message thread after the thread has ended, with
        true when the user cancelled. */
    virtual void run_with_progress(const juce::String& title, std::function<void(Progress&)> work,
                                   std::function<void(bool cancelled)> done) = 0;

    /** The prompts in use. Before any is installed (a model used without the application) no
        one is there to answer: messages are dismissed, questions and choosers answered as
        closed without a choice, and work behind a progress window runs on the calling thread. */
    static Prompts& get();

    /** Installs the prompts (not owned); nullptr leaves no one to ask. */
    static void set(Prompts* prompts);
};
} // namespace nep_app
