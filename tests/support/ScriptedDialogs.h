#pragma once

#include "app/Dialogs.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tonvane_test
{
/** A dialog service that records every request and answers from a script. Installs itself
    for its lifetime. Answers are delivered through the message queue, as JUCE's windows do;
    a request with no scripted answer stays pending until `answer_pending`. */
class ScriptedDialogs : public nep_app::Dialogs
{
public:
    enum class Kind
    {
        message,
        ask,
        ask_text,
        choose_files,
        open_url,
        reveal_file,
        progress
    };

    struct Request
    {
        Kind kind;
        Icon icon = Icon::none;
        juce::String title, message;
        juce::StringArray buttons;
        juce::Array<TextField> fields;
        FileRequest file_request;
        juce::URL url;
        juce::File file;
    };

    struct Answer
    {
        int button = 0;
        juce::StringArray texts;
        juce::Array<juce::File> files;
        bool escape = false; // the user pressed Escape: the button the real windows give it
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Script the next answers, in order.
    void push_button(int index);
    void push_texts(int button, juce::StringArray texts);
    void push_files(juce::Array<juce::File> files);
    void push_cancel_files() { push_files({}); }
    /** The next question is closed with Escape. */
    void push_escape();

    /** Presses Cancel in the newest progress window that has not finished. False when none. */
    bool cancel_progress();

    /** The bar of the newest progress window (0 to 1); -1 when none was opened. */
    double progress_fraction() const;

    /** Progress windows whose `done` has not run yet. */
    int running_progress() const;

    /** Presses Cancel in every progress window that has not finished and runs the loop until
        their `done` has run; when that takes longer than `limit_ms` of a quiet machine, waits for
        their work to end and runs what it posted. False when the loop alone did not finish them.
        A rig whose test stopped at a failed wait calls it before anything the work uses goes. */
    bool end_progress(int limit_ms = 10000);

    /** Answers the oldest request still waiting. False when none waits. */
    bool answer_pending(const Answer& answer);

    const std::vector<Request>& requests() const { return log; }
    const Request* last() const { return log.empty() ? nullptr : &log.back(); }
    int count(Kind kind) const;
    int pending() const { return (int) waiting.size(); }
    void clear();

    bool url_opens = true;
    /** Called with every request as it arrives, before it is answered (tests look at what is
        on screen at that moment). */
    std::function<void(const Request&)> on_request;

    void show_message(Icon icon, const juce::String& title, const juce::String& message,
                      std::function<void()> done) override;
    void ask(Icon icon, const juce::String& title, const juce::String& message,
             const juce::StringArray& buttons, std::function<void(int)> done) override;
    void ask_text(const juce::String& title, const juce::String& message,
                  const juce::Array<TextField>& fields, const juce::StringArray& buttons,
                  std::function<void(int, juce::StringArray)> done) override;
    void choose_files(const FileRequest& request,
                      std::function<void(juce::Array<juce::File>)> done) override;
    void run_with_progress(const juce::String& title, std::function<void(Progress&)> work,
                           std::function<void(bool)> done) override;
    bool open_url(const juce::URL& url) override;
    void reveal_file(const juce::File& file) override;

private:
    void note(Request request);
    using Responder = std::function<void(const Answer&)>;
    void respond(Request request, Responder responder);

    // One progress window: its work runs on `thread`; `done` is posted when the work returns.
    struct ProgressRun : Progress
    {
        bool should_exit() const override { return exit_requested.load(); }
        void set_progress(double f) override { fraction.store(f); }
        void set_abort(std::function<void()> a) override;
        void cancel();

        std::atomic<bool> exit_requested { false };
        std::atomic<double> fraction { 0.0 };
        std::mutex abort_lock;
        std::function<void()> abort;
        std::thread thread;
        bool finished = false; // message thread
    };

    std::vector<Request> log;
    std::vector<std::shared_ptr<ProgressRun>> runs;
    std::deque<Answer> script;
    std::deque<Responder> waiting;
};
} // namespace tonvane_test
