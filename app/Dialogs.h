#pragma once

#include "app/Prompts.h"

#include <functional>
#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_app
{
/** Every dialog the program opens goes through here: the model's prompts (alerts, questions,
    file choosers, progress windows) and the windows only the GUI opens (name prompts, URL
    opening, file revealing). The program uses JUCE's asynchronous windows; tests install a
    scripted implementation that answers from a queue. The service in use is also the model's
    prompts. All calls are made on the message thread and answer through their callback, never
    by blocking. */
class Dialogs : public Prompts
{
public:
    /** The icon an alert window draws for `icon`. */
    static juce::MessageBoxIconType icon_type(Icon icon);

    /** One text field of a prompt. */
    struct TextField
    {
        juce::String name;
        juce::String initial;
        juce::String label;
        int max_chars = 0;          // 0: no limit
        juce::String allowed_chars; // what can be typed; empty: any character
    };

    /** Escape presses `escape_button` of the buttons. */
    void ask(Icon icon, const juce::String& title, const juce::String& message,
             const juce::StringArray& buttons, std::function<void(int)> done) override = 0;

    /** A prompt with text fields and buttons; `done` receives the pressed button's index (or -1)
        and the fields' texts in order. */
    virtual void ask_text(const juce::String& title, const juce::String& message,
                          const juce::Array<TextField>& fields, const juce::StringArray& buttons,
                          std::function<void(int, juce::StringArray)> done) = 0;

    /** Opens a link in the user's browser; false when nothing could open it. */
    virtual bool open_url(const juce::URL& url) = 0;

    /** Shows a file in the file manager. */
    virtual void reveal_file(const juce::File& file) = 0;

    /** The button Escape presses: "Cancel" when there is one, else the last of several; -1
        (dismissed without a choice) for a single button. */
    static int escape_button(const juce::StringArray& buttons);

    /** The dialog service in use. */
    static Dialogs& get();

    /** Installs a service (not owned); nullptr restores JUCE's windows. Either becomes the
        model's prompts too. */
    static void set(Dialogs* dialogs);

    /** Makes the service in use the model's prompts: the application does so at start. */
    static void serve_prompts();
};
} // namespace nep_app
