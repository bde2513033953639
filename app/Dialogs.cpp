#include "app/Dialogs.h"

#include "gui/widgets/CoverRepaint.h"
#include "gui/widgets/MessageWindow.h"
#include "gui/widgets/TonvaneDynamicAlertWindow.h"

#include <atomic>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <mutex>

namespace nep_app
{
namespace
{
// Return presses the first button; Escape the one `Dialogs::escape_button` names.
juce::KeyPress button_key(int i, int)
{
    return i == 0 ? juce::KeyPress(juce::KeyPress::returnKey) : juce::KeyPress();
}

juce::KeyPress escape_key(int i, const juce::StringArray& buttons)
{
    return i == Dialogs::escape_button(buttons) ? juce::KeyPress(juce::KeyPress::escapeKey) : juce::KeyPress();
}

// Button i of an alert returns i + 1, so 0 is a dismissal without a choice.
void add_buttons(juce::AlertWindow& window, const juce::StringArray& buttons)
{
    for (int i = 0; i < buttons.size(); ++i)
        window.addButton(buttons[i], i + 1, button_key(i, buttons.size()), escape_key(i, buttons));
}

// JUCE's progress window around a work function. It owns itself from its launch until `done`
// has run. The thread is never killed: Cancel signals it and runs the work's abort, and the
// window then waits for it to return.
class ProgressWindowTask : public juce::ThreadWithProgressWindow,
                           private juce::Thread::Listener,
                           private Dialogs::Progress
{
public:
    ProgressWindowTask(const juce::String& title, std::function<void(Dialogs::Progress&)> w,
                       std::function<void(bool)> d)
        : juce::ThreadWithProgressWindow(title, true, true, -1), work(std::move(w)), done(std::move(d))
    {
        addListener(this);
    }

    ~ProgressWindowTask() override { removeListener(this); }

private:
    void run() override
    {
        if (work)
            work(*this);
    }

    void threadComplete(bool cancelled) override
    {
        if (done)
            done(cancelled);
        delete this;
    }

    // Message thread (the window's timer), when Cancel was pressed.
    void exitSignalSent() override
    {
        std::lock_guard<std::mutex> lock(abort_lock);
        if (abort)
            abort();
    }

    bool should_exit() const override { return threadShouldExit(); }

    void set_progress(double fraction) override { setProgress(fraction); }

    void set_abort(std::function<void()> a) override
    {
        std::lock_guard<std::mutex> lock(abort_lock);
        abort = std::move(a);
    }

    std::function<void(Dialogs::Progress&)> work;
    std::function<void(bool)> done;
    std::mutex abort_lock;
    std::function<void()> abort;
};

// The patterns of a request, less the files it does not offer.
class Offered_Files : public juce::FileFilter
{
public:
    Offered_Files(const juce::String& file_patterns, const juce::String& folder_patterns,
                  std::function<bool(const juce::File&)> o)
        : juce::FileFilter({}), patterns(file_patterns, folder_patterns, {}), offers(std::move(o))
    {
    }

    bool isFileSuitable(const juce::File& file) const override
    {
        return patterns.isFileSuitable(file) && (!offers || offers(file));
    }

    bool isDirectorySuitable(const juce::File& folder) const override
    {
        return patterns.isDirectorySuitable(folder);
    }

private:
    juce::WildcardFileFilter patterns;
    std::function<bool(const juce::File&)> offers;
};

// The file chooser where the system offers none of its own: JUCE's dialog box, with the name
// field focused in a save dialog and the "New Folder" prompt the program's own (focused too).
// It owns itself from its launch until its answer has been given.
class ChooserWindow : public std::enable_shared_from_this<ChooserWindow>,
                      private juce::FocusChangeListener,
                      private juce::KeyListener
{
public:
    static constexpr const char* new_folder_title = "New Folder";
    static constexpr const char* new_folder_message = "Please enter the name for the folder";
    static constexpr const char* new_folder_field = "Folder Name";
    static constexpr const char* new_folder_failed = "Couldn't create the folder!";

    ChooserWindow(const juce::String& title, const juce::File& initial, const juce::String& patterns,
                  int flags, std::function<bool(const juce::File&)> offers,
                  std::function<void(juce::Array<juce::File>)> d)
        : filter((flags & juce::FileBrowserComponent::canSelectFiles) != 0 ? patterns : juce::String(),
                 (flags & juce::FileBrowserComponent::canSelectDirectories) != 0 ? "*" : juce::String(),
                 std::move(offers)),
          browser(flags, initial, &filter, nullptr),
          box(title, {}, browser, (flags & juce::FileBrowserComponent::warnAboutOverwriting) != 0,
              browser.findColour(juce::AlertWindow::backgroundColourId)),
          done(std::move(d))
    {
    }

    ~ChooserWindow() override
    {
        juce::Desktop::getInstance().removeFocusChangeListener(this);
        box.removeKeyListener(this);
        box.exitModalState(0);
    }

    void launch()
    {
        take_over_new_folder();
        box.centreWithDefaultSize(nullptr);
        self = shared_from_this();
        std::weak_ptr<ChooserWindow> ref = self;
        box.enterModalState(true, juce::ModalCallbackFunction::create([ref](int result) {
                                auto window = ref.lock();
                                if (window == nullptr)
                                    return;
                                juce::Array<juce::File> files;
                                if (result != 0)
                                    for (int i = 0; i < window->browser.getNumSelectedFiles(); ++i)
                                        files.add(window->browser.getSelectedFile(i));
                                auto answer = std::move(window->done);
                                // What the dialog covered is painted again now, before a report
                                // that follows stands over it.
                                window->box.setVisible(false);
                                nep_gui::Cover_Repaint::paint_now();
                                // The window goes once the modal manager has let go of it.
                                juce::MessageManager::callAsync([last = std::move(window->self)] {});
                                if (answer)
                                    answer(files);
                            }),
                            false);
        nep_gui::Cover_Repaint::watch(box);
        if (browser.isSaveMode())
            if (auto* name = name_field())
            {
                name->grabKeyboardFocus();
                name->selectAll();
                // From now on the field keeps its caret and selection when the focus comes back
                // to it, so that a focus that leaves and returns while a name is typed loses none
                // of it (the proposed name stays selected until a key replaces it).
                name->setSelectAllWhenFocused(false);
                juce::Desktop::getInstance().addFocusChangeListener(this);
                box.addKeyListener(this);
            }
    }

private:
    // While the save dialog is open, focus that goes back to the window behind it (as the menu
    // that opened the dialog hands it back when it goes) returns to the name field, so that a
    // name typed at once lands there and Return saves it.
    void globalFocusChanged(juce::Component* focused) override
    {
        if (focused == nullptr || !box.isCurrentlyModal() || focused == name_field())
            return;
        if (box.isParentOf(focused) && focused != box.getContentComponent())
            return; // a part of the dialog the user went to
        if (auto* name = name_field())
            name->grabKeyboardFocus();
    }

    // A key that reaches the dialog while the keyboard's focus is outside it (it went elsewhere
    // before the focus above could come back) goes to the name field. Keys from a part of the
    // dialog the user went to are left to the dialog.
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override
    {
        auto* name = name_field();
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (name == nullptr || origin != &box || (focused != nullptr && box.isParentOf(focused)))
            return false;
        name->grabKeyboardFocus();
        return name->keyPressed(key);
    }

    // The browser's only text editor is its file name field.
    juce::TextEditor* name_field()
    {
        for (auto* c : browser.getChildren())
            if (auto* editor = dynamic_cast<juce::TextEditor*>(c))
                return editor;
        return nullptr;
    }

    void take_over_new_folder()
    {
        std::function<juce::Button*(juce::Component&)> find = [&](juce::Component& c) -> juce::Button* {
            for (auto* child : c.getChildren())
            {
                if (auto* b = dynamic_cast<juce::TextButton*>(child);
                    b != nullptr && b->getButtonText() == new_folder_title)
                    return b;
                if (auto* b = find(*child))
                    return b;
            }
            return nullptr;
        };
        if (auto* button = find(box))
        {
            std::weak_ptr<ChooserWindow> ref = weak_from_this();
            button->onClick = [ref] {
                if (auto self = ref.lock())
                    self->ask_new_folder();
            };
        }
    }

    void ask_new_folder()
    {
        const auto parent = browser.getRoot();
        if (!parent.isDirectory())
            return;
        std::weak_ptr<ChooserWindow> ref = weak_from_this();
        Dialogs::get().ask_text(
            new_folder_title, new_folder_message, { { new_folder_field, {}, {}, 0 } },
            { "Create Folder", "Cancel" }, [ref, parent](int button, juce::StringArray texts) {
                const auto name = juce::File::createLegalFileName(texts[0]);
                if (button != 0 || name.isEmpty())
                    return;
                if (!parent.getChildFile(name).createDirectory())
                    Dialogs::get().show_message(Dialogs::Icon::warning, new_folder_title, new_folder_failed);
                if (auto self = ref.lock())
                    self->browser.refresh();
            });
    }

    Offered_Files filter;
    juce::FileBrowserComponent browser;
    juce::FileChooserDialogBox box;
    std::function<void(juce::Array<juce::File>)> done;
    std::shared_ptr<ChooserWindow> self; // from the launch until the answer
};

class JuceDialogs : public Dialogs
{
public:
    void show_message(Icon icon, const juce::String& title, const juce::String& message,
                      std::function<void()> done) override
    {
        ask(icon, title, message, { "OK" }, [done](int) {
            if (done)
                done();
        });
    }

    void ask(Icon icon, const juce::String& title, const juce::String& message,
             const juce::StringArray& buttons, std::function<void(int)> done) override
    {
        auto* window = new MessageWindow(title, message, icon_type(icon));
        // Above the main window even when it opens while that window is still being shown.
        window->setAlwaysOnTop(true);
        nep_gui::Cover_Repaint::watch(*window);
        add_buttons(*window, buttons);
        window->fit_text();
        window->enterModalState(true, juce::ModalCallbackFunction::create([done](int result) {
                                    if (done)
                                        done(result - 1);
                                }),
                                true);
    }

    void ask_text(const juce::String& title, const juce::String& message,
                  const juce::Array<TextField>& fields, const juce::StringArray& buttons,
                  std::function<void(int, juce::StringArray)> done) override
    {
        // The styled name prompt: its first field takes the focus, and it sits a little above
        // the middle of the main display.
        auto* window = new TonvaneDynamicAlertWindow(title, message);
        for (int i = 0; i < fields.size(); ++i)
        {
            const auto& f = fields.getReference(i);
            window->add_text_editor(f.name, f.initial, f.max_chars > 0 ? f.max_chars : -1, -1, i == 0,
                                    f.label);
            if (f.allowed_chars.isNotEmpty())
                window->limit_text(f.name, f.max_chars > 0 ? f.max_chars : -1, f.allowed_chars);
        }
        for (int i = 0; i < buttons.size(); ++i)
            window->add_button(buttons[i], i + 1, button_key(i, buttons.size()), escape_key(i, buttons));
        window->pre_launch();
        window->setAlwaysOnTop(true);
        nep_gui::Cover_Repaint::watch(*window);
        juce::Component::SafePointer<juce::AlertWindow> safe(window);
        auto names = juce::StringArray();
        for (auto& f : fields)
            names.add(f.name);
        // Not deleted by the modal manager, so the callback can still read the fields.
        window->enterModalState(true, juce::ModalCallbackFunction::create([done, safe, names](int result) {
                                    juce::StringArray texts;
                                    for (auto& n : names)
                                        texts.add(safe != nullptr ? safe->getTextEditorContents(n)
                                                                  : juce::String());
                                    juce::MessageManager::callAsync([safe] { delete safe.getComponent(); });
                                    if (done)
                                        done(result - 1, texts);
                                }),
                                false);
        // The name is ready to be typed over.
        if (auto* editor = window->focus_editor)
        {
            editor->grabKeyboardFocus();
            editor->selectAll();
        }
    }

    void choose_files(const FileRequest& request, std::function<void(juce::Array<juce::File>)> done) override
    {
        auto chooser = std::make_shared<juce::FileChooser>(
            request.title, request.initial, request.patterns.isEmpty() ? "*" : request.patterns);
        int flags = 0;
        switch (request.mode)
        {
        case FileRequest::Mode::open_file:
            flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
            break;
        case FileRequest::Mode::open_files:
            flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                    juce::FileBrowserComponent::canSelectMultipleItems;
            break;
        case FileRequest::Mode::save_file:
            flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
            if (request.warn_about_overwriting)
                flags |= juce::FileBrowserComponent::warnAboutOverwriting;
            break;
        case FileRequest::Mode::choose_folder:
            flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
            break;
        case FileRequest::Mode::choose_folder_to_save:
            // Its button says "Choose", not "Open".
            flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectDirectories;
            break;
        }
        if (!juce::FileChooser::isPlatformDialogAvailable())
        {
            std::make_shared<ChooserWindow>(request.title, request.initial,
                                            request.patterns.isEmpty() ? "*" : request.patterns, flags,
                                            request.offers, done)
                ->launch();
            return;
        }
        chooser->launchAsync(flags, [chooser, done](const juce::FileChooser& fc) {
            // The chooser's window may be the system's: its area is not known here. It is
            // painted over before a report that follows.
            nep_gui::Cover_Repaint::repaint_all();
            nep_gui::Cover_Repaint::paint_now();
            if (done)
                done(fc.getResults());
        });
    }

    void run_with_progress(const juce::String& title, std::function<void(Progress&)> work,
                           std::function<void(bool)> done) override
    {
        auto* task = new ProgressWindowTask(title, std::move(work), std::move(done));
        task->launchThread();
    }

    bool open_url(const juce::URL& url) override { return url.launchInDefaultBrowser(); }

    void reveal_file(const juce::File& file) override { file.revealToUser(); }
};

JuceDialogs& juce_dialogs()
{
    static JuceDialogs dialogs;
    return dialogs;
}

std::atomic<Dialogs*> installed{ nullptr };
} // namespace

juce::MessageBoxIconType Dialogs::icon_type(Icon icon)
{
    switch (icon)
    {
    case Icon::info:
        return juce::MessageBoxIconType::InfoIcon;
    case Icon::warning:
        return juce::MessageBoxIconType::WarningIcon;
    case Icon::question:
        return juce::MessageBoxIconType::QuestionIcon;
    case Icon::none:
        break;
    }
    return juce::MessageBoxIconType::NoIcon;
}

int Dialogs::escape_button(const juce::StringArray& buttons)
{
    const int cancel = buttons.indexOf("Cancel", true);
    if (cancel >= 0)
        return cancel;
    return buttons.size() > 1 ? buttons.size() - 1 : -1;
}

Dialogs& Dialogs::get()
{
    if (auto* d = installed.load(std::memory_order_acquire))
        return *d;
    return juce_dialogs();
}

void Dialogs::set(Dialogs* dialogs)
{
    installed.store(dialogs, std::memory_order_release);
    serve_prompts();
}

void Dialogs::serve_prompts()
{
    Prompts::set(&get());
}
} // namespace nep_app
