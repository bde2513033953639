#pragma once

#include <functional>
#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_app
{
/** Every dialog the program opens goes through here: alerts, questions, name prompts, file
    choosers, URL opening and file revealing. The program uses JUCE's asynchronous windows;
    tests install a scripted implementation that answers from a queue. All calls are made on
    the message thread and answer through their callback, never by blocking. */
class Dialogs
{
public:
    enum class Icon
    {
        none,
        info,
        warning,
        question
    };
    /** The icon an alert window draws for `icon`. */
    static juce::MessageBoxIconType icon_type(Icon icon);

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

    /** One text field of a prompt. */
    struct TextField
    {
        juce::String name;
        juce::String initial;
        juce::String label;
        int max_chars = 0;          // 0: no limit
        juce::String allowed_chars; // what can be typed; empty: any character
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

    virtual ~Dialogs() = default;

    /** An alert with one button; `done` (optional) runs when it is dismissed. */
    virtual void show_message(Icon icon, const juce::String& title, const juce::String& message,
                              std::function<void()> done = {}) = 0;

    /** A question with buttons; `done` receives the index of the pressed button (0 first) or -1
        when the window was dismissed without a choice. Escape presses `escape_button`. */
    virtual void ask(Icon icon, const juce::String& title, const juce::String& message,
                     const juce::StringArray& buttons, std::function<void(int)> done) = 0;

    /** A prompt with text fields and buttons; `done` receives the pressed button's index (or -1)
        and the fields' texts in order. */
    virtual void ask_text(const juce::String& title, const juce::String& message,
                          const juce::Array<TextField>& fields, const juce::StringArray& buttons,
                          std::function<void(int, juce::StringArray)> done) = 0;

    /** A file chooser; `done` receives the chosen files, empty when cancelled. */
    virtual void choose_files(const FileRequest& request,
                              std::function<void(juce::Array<juce::File>)> done) = 0;

    /** Runs `work` on a thread of its own behind a modal window with the title, a progress bar
        and a Cancel button. `done` runs on the message thread after the thread has ended, with
        true when the user cancelled. */
    virtual void run_with_progress(const juce::String& title, std::function<void(Progress&)> work,
                                   std::function<void(bool cancelled)> done) = 0;

    /** Opens a link in the user's browser; false when nothing could open it. */
    virtual bool open_url(const juce::URL& url) = 0;

    /** Shows a file in the file manager. */
    virtual void reveal_file(const juce::File& file) = 0;

    /** The button Escape presses: "Cancel" when there is one, else the last of several; -1
        (dismissed without a choice) for a single button. */
    static int escape_button(const juce::StringArray& buttons);

    /** The dialog service in use. */
    static Dialogs& get();

    /** Installs a service (not owned); nullptr restores JUCE's windows. */
    static void set(Dialogs* dialogs);
};
} // namespace nep_app
