/*
 * Plays the user's part in dialogs. A question is logged, then takes the front entry of `script`,
 * or its responder is parked in `waiting` until `answer_pending` calls it. Messages, links and
 * file reveals are logged without using the script. Progress work gets a thread of its own, and
 * its completion is posted back to the message thread, so the message loop must run before a run
 * counts as finished.
 */
#include "support/ScriptedDialogs.h"

#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

namespace tonvane_test
{
ScriptedDialogs::ScriptedDialogs()
{
    nep_app::Dialogs::set(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    nep_app::Dialogs::set(nullptr);
    // A run whose completion has not been delivered still owns a joinable thread, and destroying a
    // joinable `std::thread` ends the process.
    for (auto& run : runs)
    {
        if (!run->thread.joinable())
            continue;
        run->cancel();
        run->thread.join();
    }
}

void ScriptedDialogs::push_button(int index)
{
    script.push_back({ index, {}, {} });
}

void ScriptedDialogs::push_texts(int button, juce::StringArray texts)
{
    script.push_back({ button, std::move(texts), {} });
}

void ScriptedDialogs::push_escape()
{
    Answer a;
    a.escape = true;
    script.push_back(a);
}

void ScriptedDialogs::push_files(juce::Array<juce::File> files)
{
    // The button stays 0 because `choose_files` reads only the files; an empty array stands for a
    // cancelled chooser.
    script.push_back({ 0, {}, std::move(files) });
}

void ScriptedDialogs::note(Request request)
{
    // The callback comes before the log entry, so inside it `last()` and `count()` do not yet
    // include this request.
    if (on_request)
        on_request(request);
    log.push_back(std::move(request));
}

void ScriptedDialogs::respond(Request request, Responder responder)
{
    note(std::move(request));
    // An answer pushed after this point goes to the next request, not to this parked one.
    if (script.empty())
    {
        waiting.push_back(std::move(responder));
        return;
    }
    auto answer = script.front();
    script.pop_front();
    juce::MessageManager::callAsync([responder, answer] { responder(answer); });
}

bool ScriptedDialogs::answer_pending(const Answer& answer)
{
    if (waiting.empty())
        return false;
    // Taken off the queue before the call, since the responder may open another question that
    // changes `waiting`. Unlike a scripted answer, this one runs before the function returns.
    auto responder = std::move(waiting.front());
    waiting.pop_front();
    responder(answer);
    return true;
}

int ScriptedDialogs::count(Kind kind) const
{
    int n = 0;
    for (auto& r : log)
        n += r.kind == kind ? 1 : 0;
    return n;
}

void ScriptedDialogs::clear()
{
    // Parked responders are dropped uncalled, so their `done` never runs. Progress runs are kept.
    log.clear();
    script.clear();
    waiting.clear();
}

void ScriptedDialogs::show_message(Icon icon, const juce::String& title,
                                   const juce::String& message, std::function<void()> done)
{
    Request r { Kind::message };
    r.icon = icon;
    r.title = title;
    r.message = message;
    r.buttons = { "OK" };
    // Messages need no scripted answer: they are acknowledged at once.
    note(r);
    if (done)
        juce::MessageManager::callAsync(std::move(done));
}

void ScriptedDialogs::ask(Icon icon, const juce::String& title, const juce::String& message,
                          const juce::StringArray& buttons, std::function<void(int)> done)
{
    Request r { Kind::ask };
    r.icon = icon;
    r.title = title;
    r.message = message;
    r.buttons = buttons;
    respond(r, [done, buttons](const Answer& a) {
        // Escape is resolved against this question's own buttons, hence the captured copy.
        if (done)
            done(a.escape ? Dialogs::escape_button(buttons) : a.button);
    });
}

void ScriptedDialogs::ask_text(const juce::String& title, const juce::String& message,
                               const juce::Array<TextField>& fields,
                               const juce::StringArray& buttons,
                               std::function<void(int, juce::StringArray)> done)
{
    Request r { Kind::ask_text };
    r.title = title;
    r.message = message;
    r.fields = fields;
    r.buttons = buttons;
    respond(r, [done, buttons](const Answer& a) {
        if (done)
            done(a.escape ? Dialogs::escape_button(buttons) : a.button, a.texts);
    });
}

void ScriptedDialogs::choose_files(const FileRequest& request,
                                   std::function<void(juce::Array<juce::File>)> done)
{
    Request r { Kind::choose_files };
    r.title = request.title;
    r.file_request = request;
    // An Escape answer carries no files, so it arrives here as an empty choice.
    respond(r, [done](const Answer& a) {
        if (done)
            done(a.files);
    });
}

void ScriptedDialogs::ProgressRun::set_abort(std::function<void()> a)
{
    std::lock_guard<std::mutex> lock(abort_lock);
    abort = std::move(a);
}

void ScriptedDialogs::ProgressRun::cancel()
{
    exit_requested.store(true);
    // Holding the lock during the call keeps `set_abort` from replacing the callback while it
    // runs; the callback must therefore not call `set_abort` itself.
    std::lock_guard<std::mutex> lock(abort_lock);
    if (abort)
        abort();
}

void ScriptedDialogs::run_with_progress(const juce::String& title,
                                        std::function<void(Progress&)> work,
                                        std::function<void(bool)> done)
{
    Request r { Kind::progress };
    r.title = title;
    note(r);

    auto run = std::make_shared<ProgressRun>();
    runs.push_back(run);
    // The captured `run` keeps the flags and the lock alive for as long as the work uses them.
    run->thread = std::thread([run, work = std::move(work), done = std::move(done)] {
        if (work)
            work(*run);
        juce::MessageManager::callAsync([run, done] {
            // The join happens here because a thread cannot join itself; the destructor or
            // `end_progress` may already have done it.
            if (run->thread.joinable())
                run->thread.join();
            // Set before `done`, so that a `done` which asks `running_progress` no longer counts
            // this run.
            run->finished = true;
            if (done)
                done(run->exit_requested.load());
        });
    });
}

bool ScriptedDialogs::cancel_progress()
{
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
    {
        // A cancelled run stays unfinished until its completion is delivered, so a second call
        // before then picks the same run.
        if ((*it)->finished)
            continue;
        (*it)->cancel();
        return true;
    }
    return false;
}

bool ScriptedDialogs::end_progress(int limit_ms)
{
    for (auto& run : runs)
        if (!run->finished)
            run->cancel();
    const auto all_done = [this] { return running_progress() == 0; };
    if (run_messages_until(all_done, limit_ms))
        return true;
    // Told to stop, the work ends after its current step: wait for it, then run its `done`,
    // which it has posted by then.
    for (auto& run : runs)
        if (!run->finished && run->thread.joinable())
            run->thread.join();
    (void) run_messages_until(all_done, limit_ms);
    return false;
}

double ScriptedDialogs::progress_fraction() const
{
    // A finished run still counts as the newest and keeps its last fraction.
    return runs.empty() ? -1.0 : runs.back()->fraction.load();
}

int ScriptedDialogs::running_progress() const
{
    int n = 0;
    for (auto& run : runs)
        n += run->finished ? 0 : 1;
    return n;
}

bool ScriptedDialogs::open_url(const juce::URL& url)
{
    Request r { Kind::open_url };
    r.url = url;
    note(r);
    return url_opens;
}

void ScriptedDialogs::reveal_file(const juce::File& file)
{
    Request r { Kind::reveal_file };
    r.file = file;
    note(r);
}
} // namespace tonvane_test
